// Three machines in one network namespace of their own over ENet: a client that shows an area refuses to let it go, so it stays loaded everywhere; the host's end of the game takes every machine to the end credits and out of the session.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

// Starts the host and two clients of `scenarios` (the host's first) on
// port 47640.
void StartThree(NetProcesses& group, const std::vector<std::string>& scenarios) {
  ASSERT_TRUE(group.Open(90000));
  const char* names[] = {"Host", "P2", "P3"};
  ASSERT_NE(group.Start(VORTAN_POLL_PEER, {"host", "47640", names[0], "3", "40", scenarios[0]}), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47640", 10000)) << group[0].log();
  for (size_t i = 1; i < 3; ++i)
    ASSERT_NE(group.Start(VORTAN_POLL_PEER, {"client", "47640", names[i], "3", "40", scenarios[i]}), nullptr);
}

TEST(PollProcesses, AnAreaAClientShowsStaysLoadedEverywhere) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_NO_FATAL_FAILURE(StartThree(group, {"unload", "unload", "unload-shown"}));
  ASSERT_TRUE(group[0].WaitForLog("result 0", 40000)) << group[0].log() << group[1].log() << group[2].log();
  // The idle client agreed, the one showing the area did not; one no keeps
  // the area everywhere, marked as refused.
  EXPECT_TRUE(group[1].WaitForLog("Polls: may AR0200 be unloaded? yes", 10000)) << group[1].log();
  EXPECT_TRUE(group[2].WaitForLog("Polls: may AR0200 be unloaded? no", 10000)) << group[2].log();
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(group[i].WaitForLog("refused AR0200", 10000)) << i << "\n" << group[i].log();
  }
  for (size_t i = 0; i < 3; ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(group[i].Wait(10000)) << group[i].log();
  EXPECT_FALSE(group.WatchdogFired());
}

TEST(PollProcesses, AnAreaEveryClientLetsGoIsUnloaded) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_NO_FATAL_FAILURE(StartThree(group, {"unload", "unload", "unload"}));
  ASSERT_TRUE(group[0].WaitForLog("result 1", 40000)) << group[0].log() << group[1].log() << group[2].log();
  for (size_t i = 0; i < 3; ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(group[i].Wait(10000)) << group[i].log();
    EXPECT_EQ(group[i].log().find("refused AR0200"), std::string::npos) << group[i].log();
  }
}

TEST(PollProcesses, TheEndOfTheGameRunsIntoTheEndCreditsEverywhere) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_NO_FATAL_FAILURE(StartThree(group, {"end", "end", "end"}));
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(group[i].WaitForLog("end credits", 40000)) << i << "\n" << group[i].log();
    EXPECT_TRUE(group[i].WaitForLog("world destroyed", 10000)) << i << "\n" << group[i].log();
    EXPECT_TRUE(group[i].WaitForLog("left", 10000)) << i << "\n" << group[i].log();
  }
  for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(group[i].Wait(10000)) << group[i].log();
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
