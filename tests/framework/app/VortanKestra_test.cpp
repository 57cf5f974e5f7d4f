// Tests of the application object's part in the loop: options written after drawn frames, the quit menu and the exit path.
#include <SDL.h>
#include <lua.hpp>

#include "AppTestSupport.h"
#include "ai/CScript.h"
#include "ai/ScriptCache.h"
#include "EngineTestSupport.h"
#include "screens/Engine.h"
#include "framework/core/Options.h"
#include "framework/app/VortanKestra.h"
#include "game/MerGame.h"
#include "render/font/TextLayout.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuEngine.h"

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

TEST_F(VortanKestraTest, TheScriptCacheIsTheApplicationsForItsLifetime) {
  {
    CVortanKestra app(0, nullptr);
    EXPECT_EQ(GetScriptCache(), &app.m_scriptCache);
    EXPECT_EQ(app.m_scriptCache.GetSlotCount(), 512);
    CScript missing(CResRef("NOSCRIPT"), false);
    EXPECT_NE(app.m_scriptCache.Find(CResRef("NOSCRIPT")), nullptr);
  }
  EXPECT_EQ(GetScriptCache(), nullptr);
}

TEST_F(VortanKestraTest, FramedTextsStandOnTheMenuEnginesBorderBoxesForItsLifetime) {
  EXPECT_EQ(GetFontFrameDrawer(), nullptr);
  {
    CVortanKestra app(0, nullptr);
    EXPECT_EQ(GetFontFrameDrawer(), &DrawBorderBox);
  }
  EXPECT_EQ(GetFontFrameDrawer(), nullptr);
}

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

// With a menu engine that knows the quit menu, the confirmation stands: the
// overlay is asked for and, since this engine does not show overlays itself,
// the menu is pushed. An engine that shows the overlay gets no push.
TEST_F(VortanKestraTest, QuitRequestRaisesTheQuitMenuAndAnswersFalse) {
  CVortanKestra app(0, nullptr);
  {
    std::vector<std::string> journal;
    RecordingMenus menus(&journal);
    Run("currentOverlayMenuName = 'OPTIONS'");
    LogCapture log;
    EXPECT_FALSE(app.ConfirmQuit());
    EXPECT_EQ(Eval("oldOverlayMenuName"), "OPTIONS");
    EXPECT_EQ(journal, std::vector<std::string>{"push QuitMenu"});
    EXPECT_EQ(lua_gettop(LuaState()), 0);
  }
  struct OverlayMenus : RecordingMenus {
    using RecordingMenus::RecordingMenus;
    const char* GetOverlayMenuName() override { return "QuitMenu"; }
  };
  std::vector<std::string> journal;
  OverlayMenus overlay(&journal);
  EXPECT_FALSE(app.ConfirmQuit());
  EXPECT_EQ(journal, std::vector<std::string>{});
}

// No quit menu anywhere: the request ends the program in order, exit code 0
// with the options written, instead of waiting on a menu nobody sees.
TEST_F(VortanKestraTest, QuitRequestWithoutAQuitMenuLeavesInOrder) {
  EXPECT_EXIT(
      {
        CVortanKestra app(0, nullptr);
        SetOptionString("Test", "Key", "written at exit");
        app.ConfirmQuit();
      },
      ::testing::ExitedWithCode(0), "");
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(std::string(text->begin(), text->end()).find("\"written at exit\""), std::string::npos);
}

// The window's close button goes through the same confirmation: the menu
// opens and the program keeps running until the menu's own choice.
TEST_F(VortanKestraTest, ClosingTheWindowRaisesTheQuitMenuAndTheProgramGoesOn) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    std::vector<std::string> journal;
    RecordingMenus menus(&journal);
    CVortanKestra app(0, nullptr);
    CVortanEngine screen;
    app.SelectEngine(&screen);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    app.ProcessFrame();
    EXPECT_TRUE(menus.IsMenuOnStack("QuitMenu"));
    EXPECT_TRUE(app.m_bRunning);
    EXPECT_EQ(app.m_pActiveEngine, &screen);
  }
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(VortanKestraTest, LoadOptionsHoldsValuesToTheirRanges) {
  struct Case {
    const char* key;
    const char* value;
    int32_t CGameOptions::*field;
    int32_t expected;
  } cases[] = {
      {"Brightness Correction", "41", &CGameOptions::m_nBrightness, 0},
      {"Brightness Correction", "40", &CGameOptions::m_nBrightness, 40},
      {"String Buffer", "0", &CGameOptions::m_nStringBuffer, 256},
      {"String Buffer", "32767", &CGameOptions::m_nStringBuffer, 32767},
      {"Volume Music", "150", &CGameOptions::m_nVolumeMusic, 100},
      {"Volume SFX", "-1", &CGameOptions::m_nVolumeSFX, 100},
      {"Volume Voices", "0", &CGameOptions::m_nVolumeVoices, 0},
      {"Tooltips", "100", &CGameOptions::m_nTooltipDelay, 60},
      {"Tooltips", "-1", &CGameOptions::m_nTooltipDelay, 60},
      {"Tooltips", "2147483647", &CGameOptions::m_nTooltipDelay, 2147483647},
      {"Tooltips", "99", &CGameOptions::m_nTooltipDelay, 99},
  };
  for (const Case& c : cases) {
    CVortanKestra app(0, nullptr);
    CMerGame game;
    app.m_pGame = &game;
    SetOptionString("Program Options", c.key, c.value);
    app.LoadOptions();
    EXPECT_EQ(game.m_options.*c.field, c.expected) << c.key << "=" << c.value;
    app.m_pGame = nullptr;
  }
  CVortanKestra app(0, nullptr);
  CMerGame game;
  app.m_pGame = &game;
  SetOptionString("Program Options", "SR Curve Radius", "3000");
  SetOptionString("Program Options", "Cloud Saves Enabled", "1");
  app.LoadOptions();
  EXPECT_EQ(app.m_nSRCurveRadius, 2048);
  EXPECT_EQ(game.m_options.m_nVolumeMovie, 90);  // defaults where nothing is set
  EXPECT_EQ(game.m_options.m_nFontZoom, 112);
  EXPECT_FLOAT_EQ(game.m_options.m_fSpriteBlur, 5.0f);
  EXPECT_EQ(Eval("cloudEnabled"), "1");
  app.m_pGame = nullptr;
}

TEST_F(VortanKestraTest, ShortGameNameFollowsTheEngineMode) {
  CVortanKestra app(0, nullptr);
  EXPECT_STREQ(app.GetShortGameName(), "Vortn");
  SetEngineMode(2);
  EXPECT_STREQ(app.GetShortGameName(), "Kelvh");
  EXPECT_EQ(app.GetSoundChannelCount(), 21);
  // The fixed names are the process-wide constants themselves.
  EXPECT_EQ(app.GetIconResourceName(), g_iconResourceName.GetString());
  EXPECT_STREQ(app.GetIconResourceName(), "IDI_QUENLIN");
  CString campaign;
  app.TextQuery42(campaign);
  EXPECT_STREQ(campaign, "ax8nnqwn");
}

TEST_F(VortanKestraTest, ExitWritesChangedOptionsAndEndsWithZero) {
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must share this test's HOME
  EXPECT_EXIT(
      {
        SetOptionString("Program Options", "Font Name", "MyFont");
        CVortanKestra app(0, nullptr);
        g_nMaxFrameRate = 45;
        app.Exit(-1, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, oldStyle);
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  std::string written(text->begin(), text->end());
  EXPECT_NE(written.find("\"Maximum Frame Rate\", \"45\""), std::string::npos) << written;
  // A font of the player's own turns the drop capitals off, whatever the option said.
  EXPECT_NE(written.find("\"Drop Capitals\", \"0\""), std::string::npos) << written;
  EXPECT_NE(written.find("\"3D Acceleration\", \"1\""), std::string::npos) << written;
  // Without a game object the record holds no player values to write back.
  EXPECT_EQ(written.find("Volume Music"), std::string::npos) << written;
  EXPECT_NE(written.find("\"Path Search Nodes\", \"32000\""), std::string::npos) << written;
}

}  // namespace
}  // namespace vortan::testing
