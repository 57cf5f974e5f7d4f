// What the demo's connection dialogs and lobby look like in a 1024 x 768 window, and a click repeated until the program logs its effect.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing::lobbywindows {

// The connection dialogs (vgen/connectiondialogs.py): 400 x 200 centred on
// the 1024 x 768 window, the edit at (40, 70) 320 x 34, the buttons on the
// row at y 140 (three buttons: 20..130, 140..250, 260..370).
constexpr int kDialogX = 312, kDialogY = 284;
constexpr int kEditX = kDialogX + 200, kEditY = kDialogY + 87;
constexpr int kButtonY = kDialogY + 160;
constexpr int kFirstButtonX = kDialogX + 75, kSecondButtonX = kDialogX + 195;

// The lobby "MULTIPLAYER" (vgen/lobbymenus.py): 600 x 460 centred, its
// corner at (212, 154), player row i's name in 20 80+34(i-1) 130 30.
constexpr int kLobbyX = 212, kLobbyY = 154;
constexpr uint32_t kPanel = 0x182860;
// The middle of row i (1-based) of the lobby's player and character rows.
constexpr int RowY(int i) { return kLobbyY + 95 + 34 * (i - 1); }
// "MP_PICKPLAYER": 400 x 300 centred, player row i at 40 50+34(i-1) 320 30.
constexpr int kPickX = 312 + 200, kPickY = 234 + 65;

inline bool LobbyShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kLobbyX + 4, kLobbyY + 4) == kPanel &&
         p.At(kLobbyX + 595, kLobbyY + 455) == kPanel && p.At(kLobbyX - 4, kLobbyY - 4) != kPanel;
}

// The pixels of player row `row` (1-based) off the panel, top to bottom:
// the drawn name, compared across the two windows.
inline std::string PlayerRow(const ScreenPicture& p, int row) {
  std::string ink;
  const int top = kLobbyY + 80 + 34 * (row - 1);
  for (int y = top + 2; y < top + 28; ++y)
    for (int x = kLobbyX + 22; x < kLobbyX + 148; ++x) ink += p.At(x, y) != kPanel ? '#' : '.';
  return ink;
}
inline int Ink(const std::string& row) {
  int n = 0;
  for (char c : row) n += c == '#';
  return n;
}

// A connection dialog on the window (its fill at its corners, not the
// lobby's) and the pixels of its edit that are not the fill.
inline bool DialogShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.height >= 768 && p.At(kDialogX + 3, kDialogY + 3) == kPanel &&
         p.At(kDialogX + 396, kDialogY + 196) == kPanel && p.At(kDialogX - 4, kDialogY - 4) != kPanel &&
         !LobbyShown(p);
}
inline int EditInk(const ScreenPicture& p) {
  int n = 0;
  for (int y = kDialogY + 72; y < kDialogY + 102; ++y)
    for (int x = kDialogX + 42; x < kDialogX + 358; ++x) n += p.At(x, y) != kPanel;
  return n;
}

// Clicks (x, y) until the log shows `line`, a few times at most: the first
// click may come before the menu takes input. A click the menu took
// answers within a few of the program's ticks, so the first tries wait a
// shorter bound than the last.
inline bool ClickUntil(XServer& x, unsigned long window, int px, int py, ProgramRun& run, const std::string& line) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (!x.Click(window, px, py)) return false;
    if (run.WaitForLog(line, attempt < 3 ? 10000 : 60000)) return true;
  }
  return false;
}

// Two demo programs in one network namespace of their own, each on an X
// server of its own: the host "Hal", the client "Ann", each having used
// TCP/IP last time. `Start` writes their scenes, starts both and finds
// their windows; `HostAndJoin` walks both through the connection dialogs by
// clicks: the host's "Host", the game "Demo" typed into the create dialog,
// its "New"; the client's address typed, its "Join"; both in the lobby.
// The scenes print "TAG host: ..." and "TAG client: ..." lines for each
// step.
class TwoLobbyWindows : public ::testing::Test {
 protected:
  std::string logs() const { return "--- host\n" + host->log() + "\n--- client\n" + client->log(); }

  void Start(const std::string& hostScript, const std::string& clientScript, int watchdogMs,
             const std::vector<std::string>& options = {}) {
    ASSERT_TRUE(hostScreen.Start(1024, 768)) << "Xvfb could not be started";
    ASSERT_TRUE(clientScreen.Start(1024, 768)) << "Xvfb could not be started";
    const std::string demo = work.str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    ASSERT_TRUE(WriteFile(hostScene.str() + "/cucumber.lua", hostScript));
    ASSERT_TRUE(WriteFile(clientScene.str() + "/cucumber.lua", clientScript));
    ASSERT_TRUE(net.Open(watchdogMs));
    auto machine = [&](const TempDir& home, const TempDir& scene, const XServer& x, const std::string& name) {
      ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene.str());
      o.env.push_back({"DISPLAY", x.display()});
      o.args.insert(o.args.end(), {"--set", "Multiplayer", "Last Protocol Used", "2", "--set", "Multiplayer",
                                   "Player Name", name});
      o.args.insert(o.args.end(), options.begin(), options.end());
      return o;
    };
    host = net.StartWith(machine(hostHome, hostScene, hostScreen, "Hal"));
    ASSERT_NE(host, nullptr);
    client = net.StartWith(machine(clientHome, clientScene, clientScreen, "Ann"));
    ASSERT_NE(client, nullptr);
    hostWindow = hostScreen.FindWindow("Vortan - ", 120000);
    ASSERT_NE(hostWindow, 0u) << logs();
    clientWindow = clientScreen.FindWindow("Vortan - ", 120000);
    ASSERT_NE(clientWindow, 0u) << logs();
  }

  void HostAndJoin(const std::string& tag) {
    const std::string h = "LPRINT: " + tag + " host: ", c = "LPRINT: " + tag + " client: ";
    ASSERT_TRUE(host->WaitForLog(h + "address menu", 120000)) << "the host's start\n" << logs();
    ASSERT_TRUE(ClickUntil(hostScreen, hostWindow, kSecondButtonX, kButtonY, *host, h + "create menu"))
        << "the host's Host button\n"
        << logs();
    ASSERT_TRUE(hostScreen.Click(hostWindow, kEditX, kEditY));
    ASSERT_TRUE(hostScreen.Type(hostWindow, "Demo"));
    ASSERT_TRUE(host->WaitForLog(h + "session named", 60000)) << "the game's name typed\n" << logs();
    ASSERT_TRUE(hostScreen.Click(hostWindow, kFirstButtonX, kButtonY));
    ASSERT_TRUE(host->WaitForLog("connection screen: hosting \"Demo\" as Hal", 60000)) << "the host's New\n" << logs();
    ASSERT_TRUE(host->WaitForLog(h + "lobby", 60000)) << "the host's lobby\n" << logs();

    ASSERT_TRUE(client->WaitForLog(c + "address menu", 120000)) << "the client's start\n" << logs();
    ASSERT_TRUE(clientScreen.Click(clientWindow, kEditX, kEditY));
    ASSERT_TRUE(clientScreen.Type(clientWindow, "127.0.0.1"));
    ASSERT_TRUE(client->WaitForLog(c + "address typed", 60000)) << "the address typed\n" << logs();
    ASSERT_TRUE(clientScreen.Click(clientWindow, kFirstButtonX, kButtonY));
    ASSERT_TRUE(client->WaitForLog("connection screen: registered as Ann, player 2", 60000)) << "the client's Join\n"
                                                                                             << logs();
    ASSERT_TRUE(client->WaitForLog(c + "lobby", 60000)) << "the client's lobby\n" << logs();
  }

  XServer hostScreen, clientScreen;
  TempDir work, hostHome, clientHome, hostScene, clientScene;
  NetProcesses net;
  ProgramRun *host = nullptr, *client = nullptr;
  unsigned long hostWindow = 0, clientWindow = 0;
};

}  // namespace vortan::testing::lobbywindows
