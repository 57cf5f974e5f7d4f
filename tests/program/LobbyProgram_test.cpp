// Whole program over the lobby, the demo's lobby scene: its chat service (prosody) and two programs in a network namespace of their own; the host's game appears as a row of the client's connection list on the X screen, and the client joins it.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/LobbyServers.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The demo interface's "CONNECTION" (vgen/connectionmenus.py), 400 x 300
// centred on the 1024 x 768 window: its first row at (40, 60), 320 x 34.
constexpr int kListX = 312, kListY = 234;
constexpr uint32_t kPanel = 0x182860;
// The first row's pixels that are not the list's fill: its text.
int RowInk(const ScreenPicture& p) {
  if (p.width < 1024 || p.height < 768) return -1;
  int ink = 0;
  for (int y = kListY + 62; y < kListY + 92; ++y)
    for (int x = kListX + 42; x < kListX + 358; ++x) ink += p.At(x, y) != kPanel ? 1 : 0;
  return ink;
}
bool ListShown(const ScreenPicture& p) {
  return p.width >= 1024 && p.At(kListX + 4, kListY + 4) == kPanel && p.At(kListX + 395, kListY + 295) == kPanel;
}

// The scene as run.sh plays it (its prosody.cfg.lua, then the host and the
// peer), here inside the test's own network namespace: the host on the
// display the test runs under, the client on an X server of its own.
TEST(LobbyProgram, TheHostsGameIsARowOfTheClientsConnectionListAndTheClientJoinsIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  if (!InPrivateNetwork()) return;
  TempDir work, hostHome, clientHome;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = demo + "/scenes/lobby";
  ProgramRun chat;
  ProgramRunOptions p;
  p.program = "/usr/bin/prosody";
  p.home = work.str();
  p.args = {"--config", scene + "/prosody.cfg.lua", "-F"};
  ASSERT_TRUE(chat.Start(p));
  const bool listening = chat.WaitUntil([] { return ChatService::PortOpen(5222); }, 60000, "the chat service's port");
  ASSERT_TRUE(listening) << chat.log();
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ProgramRun host;
  ASSERT_TRUE(host.Start(DemoRunOptions(demo, hostHome.str(), scene)));
  ASSERT_TRUE(host.WaitForLog("LPRINT: lobby Hal: hosting true", 120000)) << host.log() << chat.log();

  ProgramRunOptions c = DemoRunOptions(demo, clientHome.str(), scene + "/peer");
  c.env.push_back({"DISPLAY", x.display()});
  ProgramRun client;
  ASSERT_TRUE(client.Start(c));
  ASSERT_TRUE(client.WaitForLog("LPRINT: lobby Ann: list shown", 120000)) << client.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << client.log();
  // The list before the lobby is asked: its first row is empty.
  ScreenPicture before;
  ASSERT_TRUE(client.WaitUntil([&] { return x.Capture(window, before) && ListShown(before); },
      60000, "the game list on the screen"))
      << client.log();
  const bool askedAlready = client.log().find("lobby Ann: listing") != std::string::npos;
  const int emptyInk = RowInk(before);
  if (!askedAlready) {
    EXPECT_LT(emptyInk, 20) << "the first row holds text before any game was listed";
  }

  ASSERT_TRUE(client.WaitForLog("LPRINT: lobby Ann: listed Demo", 60000)) << client.log() << "\n--- host\n"
                                                                          << host.log();
  // The row appears on the X screen: the game's name drawn in it.
  ScreenPicture listed;
  int listedInk = -1;
  EXPECT_TRUE(client.WaitUntil(
      [&] {
        listedInk = x.Capture(window, listed) && ListShown(listed) ? RowInk(listed) : -1;
        return listedInk > 50;
      }, 60000, "the listed game's name in the first row"))
      << "row ink " << listedInk << "\n" << client.log();
  const auto lobbyLog = [](const TempDir& home, const std::string& name) {
    const std::optional<Bytes> bytes = ReadFile(home.str() + "/Documents/" + name + "/jingle.log");
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(no jingle.log)");
  };
  EXPECT_TRUE(client.WaitForLog("LPRINT: lobby Ann: join joined", 60000))
      << client.log() << "\n--- client's lobby\n" << lobbyLog(clientHome, "Vortan") << "\n--- host's lobby\n"
      << lobbyLog(hostHome, "Vortan");
  EXPECT_TRUE(client.WaitForLog("LPRINT: lobby Ann: players 2", 60000)) << client.log();
  EXPECT_TRUE(host.WaitForLog("LPRINT: lobby Hal: players 2", 60000)) << host.log();
  chat.Signal(SIGKILL);
  chat.Wait(5000);
}

}  // namespace
}  // namespace vortan::testing
