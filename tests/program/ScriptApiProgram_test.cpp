// The script API driving the whole program: the demo's menus worked only through Meridian_ calls, an option kept across runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <string>

#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// One step a tick until it answers true. Where the test looks at the
// screen, the script holds still for 150 ticks (5 s or more) after saying so.
const char kDriveScript[] = R"(
local held = 0
local function hold()
  held = held + 1
  if held < 150 then return false end
  held = 0
  return true
end
local steps = {
  function() return Meridian_GetCurrentScreenName() == 'START' end,
  function() if held == 0 then print('ready') end return hold() end,
  function()
    local item = Meridian_FindItemWithText('Clicks: 0')
    if item then Meridian_ClickItem(item) end
    return item ~= nil
  end,
  function() return startClicks == 1 end,
  function() Meridian_EnterEdit('hero', 'startName') return startName == 'hero' end,
  function()
    print('clicked ' .. startClicks .. ' name ' .. startName)
    Meridian_SetINIValue('Demo', 'Hero', startName)
    Meridian_TransitionMenu('START_MORE')
    return Meridian_GetTransitionInProgress()
  end,
  function() return not Meridian_GetTransitionInProgress() end,
  function() Meridian_TakeScreenshot() return true end,
  function() held = held + 1 return held > 5 end,
  function()
    if held == 6 then print('faded to ' .. Meridian_GetCurrentScreenName()) end
    return hold()
  end,
  function() Meridian_PressKeyboardButton('Escape') return true end,
  function() return Meridian_GetCurrentScreenName() == '' end,
  function() print('closed') Meridian_ShutdownGame() return true end,
}
local step = 1
function tick_cucumber()
  if steps[step] and steps[step]() then step = step + 1 end
end
)";

const char kReadBack[] = R"(
function tick_cucumber()
  print('hero=' .. Meridian_GetINIString('Demo', 'Hero', 'none'))
  Meridian_ShutdownGame()
end
)";

TEST(ScriptApiProgram, ScriptsDriveTheMenusThroughTheApiAndTheOptionOutlivesTheRun) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/ApiRun";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--menus", "--start-files", "--name", "ApiRun", "--user-folder", user, "--option",
                           "Program Options/Cucumber/1", "--cucumber", kDriveScript}),
            0);
  {
    ProgramRun run;
    ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
    const unsigned long window = x.FindWindow("ApiRun - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: ready", 120000)) << run.log();
    // The second menu's green fill lies at the top left, away from the
    // centred start menu: not there before the fade.
    ScreenPicture before;
    ASSERT_TRUE(x.Capture(window, before));
    EXPECT_NE(before.At(100, 150) & 0xFFFFFF, 0x00FF00u);
    ASSERT_TRUE(run.WaitForLog("LPRINT: clicked 1 name hero", 60000)) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: faded to START_MORE", 60000)) << run.log();
    ScreenPicture after;
    ASSERT_TRUE(x.Capture(window, after));
    EXPECT_EQ(after.At(100, 150) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(after.At(10, 10) & 0xFFFFFF, 0x00FF00u);
    // The start menu went with the fade: its centre shows what lies below.
    EXPECT_NE(after.At(512, 384), before.At(512, 384));
    // The program's own screenshot shows the second menu too.
    const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
    ASSERT_EQ(shots.size(), 1u) << run.log();
    ScreenPicture shot;
    ASSERT_TRUE(ReadPng(shots[0], shot)) << shots[0];
    EXPECT_EQ(shot.At(100, 150) & 0xFFFFFF, 0x00FF00u);
    ASSERT_TRUE(run.WaitForLog("LPRINT: closed", 60000)) << run.log();
    ASSERT_TRUE(run.Wait(60000)) << run.log();
    EXPECT_EQ(run.termSignal(), 0) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();
  }
  // The options file the first run wrote at its exit holds the value.
  std::ofstream(install.str() + "/cucumber.lua", std::ios::trunc) << kReadBack;
  ProgramRun second;
  ASSERT_TRUE(second.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(second.WaitForLog("LPRINT: hero=", 120000)) << second.log();
  EXPECT_NE(second.log().find("LPRINT: hero=hero"), std::string::npos) << second.log();
  ASSERT_TRUE(second.Wait(60000)) << second.log();
  EXPECT_EQ(second.exitCode(), 0) << second.log();
}

}  // namespace
}  // namespace vortan::testing
