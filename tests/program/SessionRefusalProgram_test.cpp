// Whole program, two machines in a network namespace of their own: a client whose maximum frame rate differs from the
// host's is refused by the host's version check when it joins, with reason 3 and both rates, and its connection screen
// takes the refusal (the stand-in logs the line its message box shows).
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

// A machine of the given maximum frame rate.
ProgramRunOptions Machine(const TempDir& install, const TempDir& home, const std::string& name, const char* frameRate,
                          std::vector<std::string> args) {
  return SessionMachine(install, home, name, "function tick_cucumber() end\n", std::move(args),
                        {std::string("Program Options/Maximum Frame Rate/") + frameRate});
}

TEST(SessionRefusalProgram, AClientWithAnotherFrameRateIsRefusedWithBothRates) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(150000));
  TempDir hostInstall, hostHome, clientInstall, clientHome;
  ProgramRun* host = group.StartWith(Machine(hostInstall, hostHome, "Hal", "30", {"+host", "Demo", "+name", "Hal"}));
  ASSERT_NE(host, nullptr);
  ASSERT_TRUE(host->WaitForLog("Command-line start: hosting \"Demo\" as Hal, player 1", 60000)) << host->log();
  ProgramRun* client = group.StartWith(
      Machine(clientInstall, clientHome, "Ann", "60", {"+connect", "127.0.0.1:47630", "+name", "Ann"}));
  ASSERT_NE(client, nullptr);
  EXPECT_TRUE(client->WaitForLog("refused by the host (reason 3): host 30, here 60", 60000))
      << client->log() << "\n--- host\n" << host->log();
  // The fixture's talk table has no text for the reason: the line is the
  // two values alone.
  EXPECT_TRUE(client->WaitForLog("Connection refused (reason 3): host 30, here 60\n", 20000)) << client->log();
  EXPECT_EQ(client->log().find("reason 1"), std::string::npos) << client->log();  // the versions agree
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
