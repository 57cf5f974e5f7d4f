// Whole program on the X server: a host's multiplayer lobby on the demo installation shows its menu "MULTIPLAYER" with the host in the first player row, and the options button opens "MP_OPTIONS".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/LobbyServers.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's "MULTIPLAYER" (vgen/lobbymenus.py), 600 x 460 centred on the
// 1024 x 768 window: its corner at (212, 154), the first player row's name
// in 20 80 130 30, the options button in 20 400 130 40.
constexpr int kLeft = 212, kTop = 154;
constexpr uint32_t kPanel = 0x182860;

bool PanelShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kLeft + 4, kTop + 4) == kPanel &&
         p.At(kLeft + 595, kTop + 455) == kPanel && p.At(kLeft - 4, kTop - 4) != kPanel;
}
int FirstPlayerInk(const ScreenPicture& p) {
  int ink = 0;
  for (int y = kTop + 82; y < kTop + 108; ++y)
    for (int x = kLeft + 22; x < kLeft + 148; ++x) ink += p.At(x, y) != kPanel ? 1 : 0;
  return ink;
}

// Hosts a session of its own, opens the lobby over the start screen and
// logs what the lobby's Lua mirror and menus hold.
constexpr char kScript[] = R"(
local n = 0
local options = false
function tick_cucumber()
  n = n + 1
  if n == 2 then print('lobby menus: hosting ' .. tostring(TestHook_StartTestSession('host', 47681, 30))) end
  if n == 4 then e:SelectEngine(multiplayerScreen) end
  if n == 40 then
    print('lobby menus: shown ' .. tostring(Meridian_IsMenuOnStack('MULTIPLAYER')) .. ', player 1 ' ..
          mpPlayerName(1) .. ', player 2 "' .. mpPlayerName(2) .. '", session ' .. mpSessionLine() ..
          ', import ' .. mpImportText(0))
  end
  if n > 40 and not options and Meridian_IsMenuOnStack('MP_OPTIONS') then
    options = true
    print('lobby menus: options')
  end
end
)";

TEST(LobbyMenusProgram, TheHostsLobbyShowsItsPlayerAndOpensItsOptions) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  if (!InPrivateNetwork()) return;
  TempDir work, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kScript;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: lobby menus: hosting true", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: lobby menus: shown", 60000)) << run.log();
  EXPECT_NE(run.log().find("LPRINT: lobby menus: shown 1, player 1 Host, player 2 \"\", session Travel, import [All]"),
            std::string::npos)
      << run.log();
  EXPECT_EQ(run.log().find("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("multiplayer lobby: "), std::string::npos) << run.log();
  // The X screen shows the lobby's panel with the host's name in its row.
  ScreenPicture shown;
  EXPECT_TRUE(run.WaitUntil([&] { return x.Capture(window, shown) && PanelShown(shown) && FirstPlayerInk(shown) > 30; },
                            60000, "the lobby's panel with the host's name"))
      << run.log();
  EXPECT_GT(FirstPlayerInk(shown), 30);
  bool opened = false;
  for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
    ASSERT_TRUE(x.Click(window, kLeft + 85, kTop + 420));
    opened = run.WaitForLog("LPRINT: lobby menus: options", attempt < 3 ? 10000 : 60000);
  }
  EXPECT_TRUE(opened) << run.log();
}

}  // namespace
}  // namespace vortan::testing
