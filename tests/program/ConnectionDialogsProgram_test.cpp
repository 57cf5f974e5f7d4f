// Whole program on the connection screen's dialogs of the demo interface: the provider wait, the address menu after it, a protected game's password typed into its dialog on the X screen and joined by its button, and the waiting dialog's cancel; the typed password reaches no log.
#include <gtest/gtest.h>

#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The dialogs (vgen/connectiondialogs.py) are 400 x 200, centred on the
// 1024 x 768 window: the title line at (10, 10), the edit at (40, 70), the
// buttons on the row at y 140 (two buttons: 20..190 and 200..370).
constexpr int kDialogX = 312, kDialogY = 284;
constexpr uint32_t kPanel = 0x182860;

int TitleInk(const ScreenPicture& p) {
  if (p.width < 1024 || p.height < 768) return -1;
  int ink = 0;
  for (int y = kDialogY + 12; y < kDialogY + 58; ++y)
    for (int x = kDialogX + 12; x < kDialogX + 388; ++x) ink += p.At(x, y) != kPanel ? 1 : 0;
  return ink;
}

// The scene: the connection screen of a player who used TCP/IP last; once
// its address menu is up, a protected game is listed and its join pressed.
constexpr const char* kScene = R"(
local t, state, typed = 0, "start", 0
function tick_cucumber()
  t = t + 1
  if state == "start" and t == 5 then
    -- A player who used TCP/IP last time.
    TestHook_SetOption("Multiplayer", "Last Protocol Used", "2")
    e:SelectEngine(connectionScreen)
    state = "waiting"
  elseif state == "waiting" and Meridian_IsMenuOnStack("CONNECTION_WAITING_FOR_PROVIDER") then
    print("dialogs: provider wait shown")
    state = "wait shown"
  elseif state == "wait shown" and Meridian_IsMenuOnStack("CONNECTION_IP") then
    print("dialogs: address menu shown")
    Meridian_PopMenu("CONNECTION_IP")
    mp_sessions[1] = { name = "", flags = 2, port = 47630 }
    Meridian_JoinMultiplayerGame(1)
    state = "password"
  elseif state == "password" and Meridian_IsMenuOnStack("CONNECTION_PASSWORD") then
    print("dialogs: password dialog shown")
    state = "typing"
  elseif state == "typing" and #(connectionPasswordPasswordEdit or "") > typed then
    typed = #connectionPasswordPasswordEdit
    if typed == 10 then print("dialogs: password typed, 10 characters") end
  elseif state == "typing" and Meridian_IsMenuOnStack("CONNECTION_WAITING_FOR_SERVER") then
    print("dialogs: joining, password edit now " .. #(connectionPasswordPasswordEdit or "") .. " characters")
    state = "joining"
  elseif state == "joining" and not Meridian_IsMenuOnStack("CONNECTION_WAITING_FOR_SERVER") and
         Meridian_IsMenuOnStack("CONNECTION_WAITING_FOR_PROVIDER") then
    print("dialogs: join cancelled, the provider wait again")
    state = "done"
  end
end
)";

TEST(ConnectionDialogsProgram, ThePasswordDialogTakesTheTypedPasswordItsButtonJoinsAndTheWaitCancels) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home, scene;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ASSERT_TRUE(WriteFile(scene.str() + "/cucumber.lua", std::string(kScene)));
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene.str());
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialogs: provider wait shown", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialogs: password dialog shown", 60000)) << run.log();
  // The dialog on the X screen: its title line drawn on the panel.
  ScreenPicture shown;
  int ink = -1;
  EXPECT_TRUE(run.WaitUntil([&] { return x.Capture(window, shown) && (ink = TitleInk(shown)) > 50; }, 60000,
                            "the password dialog's title on the screen"))
      << "title ink " << ink << "\n"
      << run.log();
  // Typed into the edit and joined by the dialog's own button.
  ASSERT_TRUE(x.Click(window, kDialogX + 200, kDialogY + 87));
  ASSERT_TRUE(x.Type(window, "typed-pw-3"));
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialogs: password typed, 10 characters", 60000)) << run.log();
  ASSERT_TRUE(x.Click(window, kDialogX + 105, kDialogY + 160));
  // The join runs with the password, which the edit no longer holds; the
  // waiting dialog's own button cancels it and the screen starts again.
  ASSERT_TRUE(run.WaitForLog("LPRINT: dialogs: joining, password edit now 0 characters", 60000)) << run.log();
  ASSERT_TRUE(x.Click(window, kDialogX + 195, kDialogY + 160));
  EXPECT_TRUE(run.WaitForLog("LPRINT: dialogs: join cancelled, the provider wait again", 60000)) << run.log();
  EXPECT_EQ(run.log().find("typed-pw-3"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vortan::testing
