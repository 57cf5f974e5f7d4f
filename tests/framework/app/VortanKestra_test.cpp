// Tests of the application object's part in the loop: options written after drawn frames, the quit menu and the exit path.
#include <lua.hpp>

#include "AppTestSupport.h"
#include "framework/app/Engine.h"
#include "framework/app/Options.h"
#include "framework/app/VortanKestra.h"
#include "scripting/ScriptApi.h"

namespace vortan::testing {
namespace {

class VortanKestraTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    RegisterMeridianApi(LuaState());
    Run("function printIni(f) for s, t in pairs(options) do for k, v in pairs(t) do "
        "Meridian_WriteINILine(f, string.format('SetPrivateProfileString(%q, %q, %q)\\n', s, k, v)) end end end");
  }
  std::string OptionsPath() const { return UserFolder() + "/Vortan.lua"; }
};

TEST_F(VortanKestraTest, OptionsAreWrittenAfterTheNextDrawnFrameOnlyWhenChanged) {
  CVortanKestra app(0, nullptr);
  CVortanEngine screen;
  app.SelectEngine(&screen);
  app.DrawFrame();
  EXPECT_FALSE(std::filesystem::exists(OptionsPath()));
  SetOptionString("Window", "x", "40");
  EXPECT_FALSE(std::filesystem::exists(OptionsPath()));
  app.DrawFrame();
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), "SetPrivateProfileString(\"Window\", \"x\", \"40\")\n");
  std::filesystem::remove(OptionsPath());
  app.DrawFrame();
  EXPECT_FALSE(std::filesystem::exists(OptionsPath()));
}

TEST_F(VortanKestraTest, QuitRequestRaisesTheQuitMenuAndAnswersFalse) {
  CVortanKestra app(0, nullptr);
  Run("currentOverlayMenuName = 'OPTIONS'");
  LogCapture log;
  EXPECT_FALSE(app.ConfirmQuit());
  EXPECT_EQ(Eval("oldOverlayMenuName"), "OPTIONS");
  EXPECT_EQ(Eval("currentOverlayMenuName"), "QuitMenu");
  EXPECT_TRUE(log.Has("Meridian_SetOverlay: QuitMenu"));
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

TEST_F(VortanKestraTest, ShortGameNameFollowsTheEngineMode) {
  CVortanKestra app(0, nullptr);
  EXPECT_STREQ(app.GetShortGameName(), "Vortn");
  SetEngineMode(2);
  EXPECT_STREQ(app.GetShortGameName(), "Kelvh");
  EXPECT_EQ(app.GetSoundChannelCount(), 21);
}

TEST_F(VortanKestraTest, ExitWritesChangedOptionsAndEndsWithZero) {
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this test's HOME
  EXPECT_EXIT(
      {
        CVortanKestra app(0, nullptr);
        SetOptionString("Program Options", "Maximum Frame Rate", "45");
        app.Exit(-1, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, oldStyle);
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(std::string(text->begin(), text->end()).find("\"45\""), std::string::npos);
}

}  // namespace
}  // namespace vortan::testing
