// Whole program, two machines: "+host" (and New pressed in its create menu) and "+connect" on the command line bring
// programs, each with its own HOME, into one session over ENet in a network namespace of their own; all list the same
// players and chat both ways.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "program/SessionMachine.h"
#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Every two seconds the machine says hello through the script API's chat
// call, in the session or not (outside one the line stays here); a "+host"
// machine presses New in the create menu its command line opened.
std::string ChatScript(const std::string& name) {
  return PressNewScript("Demo") +
         "n = 0\n"
         "function tick_cucumber()\n"
         "  pressNew()\n"
         "  n = n + 1\n"
         "  if n % 60 == 0 then Meridian_SendChatMessage('hello from " + name + "', false) end\n"
         "end\n";
}

ProgramRunOptions Machine(const TempDir& install, const TempDir& home, const std::string& name,
                          std::vector<std::string> args) {
  return SessionMachine(install, home, name, ChatScript(name), std::move(args));
}

// The last "Session players: ..." line of a log.
std::string LastPlayers(const std::string& log) {
  const size_t at = log.rfind("Session players: ");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

TEST(SessionCommandLineProgram, HostAndConnectOnTheCommandLineMeetAndChat) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const std::string refusal = NetProcesses::Refusal();
  if (!refusal.empty()) {
    std::printf("skipped: %s\n", refusal.c_str());
    GTEST_SKIP() << refusal;
  }
  NetProcesses group;
  ASSERT_TRUE(group.Open(150000));
  TempDir hostInstall, hostHome, clientInstall, clientHome;
  ProgramRun* host = group.StartWith(Machine(hostInstall, hostHome, "Hal", {"+host", "Demo", "+name", "Hal"}));
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForLog("connection screen: hosting \"Demo\" as Hal, player 1", 120000)) << host->log();
  ProgramRun* client = group.StartWith(
      Machine(clientInstall, clientHome, "Ann", {"+connect", "127.0.0.1:47630", "+name", "Ann"}));
  ASSERT_NE(client, nullptr);
  ASSERT_TRUE(client->WaitForLog("connection screen: registered as Ann, player 2", 120000))
      << client->log() << "\n--- host\n" << host->log();
  EXPECT_TRUE(client->WaitForLog("connection screen: connecting to 127.0.0.1:47630 from the command line", 60000));
  // The address alone takes the session's usual port.
  TempDir thirdInstall, thirdHome;
  ProgramRun* third = group.StartWith(Machine(thirdInstall, thirdHome, "Bo", {"+connect", "127.0.0.1", "+name", "Bo"}));
  ASSERT_NE(third, nullptr);
  ASSERT_TRUE(third->WaitForLog("connection screen: registered as Bo, player 3", 120000))
      << third->log() << "\n--- host\n" << host->log();
  EXPECT_TRUE(host->WaitForLog("Session players: Hal, Ann, Bo", 60000)) << host->log();
  EXPECT_TRUE(client->WaitForLog("Session players: Hal, Ann, Bo", 60000)) << client->log();
  EXPECT_TRUE(host->WaitForLog("Chat line: Ann: hello from Ann", 60000)) << host->log();
  EXPECT_TRUE(client->WaitForLog("Chat line: Hal: hello from Hal", 60000)) << client->log();
  EXPECT_EQ(LastPlayers(host->log()), LastPlayers(client->log()));
  EXPECT_EQ(host->log().find("no TCP/IP provider"), std::string::npos) << host->log();
  EXPECT_EQ(client->log().find("the join failed"), std::string::npos) << client->log();
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
