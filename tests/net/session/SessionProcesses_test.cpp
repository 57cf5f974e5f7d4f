// Two to four session processes in one network namespace of their own over ENet: they meet with equal player lists,
// chat and game packets reach every other one, a game message posted on each runs on all of them, and a killed client
// empties its slot with one notice everywhere.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

int Count(const std::string& log, const std::string& line) {
  int n = 0;
  for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
  return n;
}

// The last "players ..." line of a log, without its newline.
std::string LastPlayers(const std::string& log) {
  const size_t at = log.rfind("players ");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

TEST(SessionProcesses, TwoToFourProcessesMeetTalkAndSeeAKilledClientGoOnce) {
  SKIP_WITHOUT_NAMESPACES();
  for (int n = 2; n <= 4; ++n) {
    SCOPED_TRACE("players: " + std::to_string(n));
    NetProcesses group;
    ASSERT_TRUE(group.Open(90000));
    std::vector<std::string> names = {"Host"};
    for (int i = 2; i <= n; ++i) names.push_back("P" + std::to_string(i));
    ASSERT_NE(group.Start(VORTAN_SESSION_PEER, {"host", "47630", "Host", std::to_string(n), "40"}), nullptr);
    ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
    for (int i = 1; i < n; ++i)
      ASSERT_NE(group.Start(VORTAN_SESSION_PEER, {"client", "47630", names[size_t(i)], std::to_string(n), "40"}),
                nullptr);
    // Everyone meets, hears everyone else's chat line and game packet.
    for (size_t i = 0; i < group.size(); ++i) {
      for (size_t j = 0; j < group.size(); ++j) {
        if (i == j) continue;
        const std::string& other = names[j];
        EXPECT_TRUE(group[i].WaitForLog("chat " + other + ": hello from " + other, 30000))
            << names[i] << " never heard " << other << "\n" << group[i].log();
        EXPECT_TRUE(group[i].WaitForLog("game " + other + " 0", 30000)) << group[i].log();
      }
    }
    const std::string together = LastPlayers(group[0].log());
    EXPECT_EQ(Count(together, ","), n - 1) << together;
    for (size_t i = 1; i < group.size(); ++i) EXPECT_EQ(LastPlayers(group[i].log()), together) << group[i].log();

    // The last client is killed: its slot empties everywhere, one notice each.
    const std::string gone = names.back();
    group[group.size() - 1].Signal(SIGKILL);
    group[group.size() - 1].Wait(5000);
    for (size_t i = 0; i + 1 < group.size(); ++i) {
      EXPECT_TRUE(group[i].WaitForLog("left " + gone, 40000)) << group[i].log();
    }
    for (size_t i = 0; i + 1 < group.size(); ++i) group[i].Signal(SIGTERM);
    std::string final0;
    for (size_t i = 0; i + 1 < group.size(); ++i) {
      ASSERT_TRUE(group[i].Wait(10000)) << group[i].log();
      const std::string& log = group[i].log();
      EXPECT_EQ(Count(log, "left " + gone + "\n"), 1) << log;
      const size_t at = log.find("final ");
      ASSERT_NE(at, std::string::npos) << log;
      const std::string final = log.substr(at, log.find('\n', at) - at);
      EXPECT_EQ(final.find(gone), std::string::npos) << final;
      EXPECT_EQ(Count(final, ","), n - 2) << final;
      if (i == 0) final0 = final;
      EXPECT_EQ(final, final0);
    }
    EXPECT_FALSE(group.WatchdogFired());
  }
}

// A display-text message posted by each of three machines runs on every
// one of them: its poster's own at the next dispatch, the others' as they
// arrive.
TEST(SessionProcesses, AGameMessageRunsOnEveryMachine) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(60000));
  const std::vector<std::string> names = {"Host", "P2", "P3"};
  ASSERT_NE(group.Start(VORTAN_MESSAGE_PEER, {"host", "47630", "Host", "3", "30"}), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
  for (size_t i = 1; i < names.size(); ++i)
    ASSERT_NE(group.Start(VORTAN_MESSAGE_PEER, {"client", "47630", names[i], "3", "30"}), nullptr);
  for (size_t i = 0; i < group.size(); ++i)
    for (const std::string& poster : names)
      EXPECT_TRUE(group[i].WaitForLog("text " + poster + ": applied from " + poster, 30000))
          << names[i] << " never ran " << poster << "'s message\n" << group[i].log();
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < group.size(); ++i) {
    ASSERT_TRUE(group[i].Wait(10000)) << group[i].log();
    // Each message ran once here.
    for (const std::string& poster : names)
      EXPECT_EQ(Count(group[i].log(), "text " + poster + ": applied from " + poster + "\n"), 1) << group[i].log();
  }
  EXPECT_FALSE(group.WatchdogFired());
}

// The host checks each newcomer: another version is refused with reason 1,
// another frame rate with reason 3, each with both values; a matching
// player stays.
TEST(SessionProcesses, TheHostRefusesAnotherVersionOrFrameRate) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(60000));
  ASSERT_NE(group.Start(VORTAN_MESSAGE_PEER, {"host", "47630", "Host", "6", "30"}), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
  const struct {
    const char* name;
    const char* version;
    const char* rate;
    const char* line;
  } cases[] = {
      {"Old", "v2.6.5", "30", "refused 1 host v2.6.6 here v2.6.5"},
      {"Fast", "v2.6.6", "60", "refused 3 host 30 here 60"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(group.Start(VORTAN_MESSAGE_PEER, {"client", "47630", c.name, "6", "30", c.version, c.rate}), nullptr);
    EXPECT_TRUE(group[group.size() - 1].WaitForLog(c.line, 20000)) << group[group.size() - 1].log();
    EXPECT_TRUE(group[group.size() - 1].Wait(10000));
  }
  ASSERT_NE(group.Start(VORTAN_MESSAGE_PEER, {"client", "47630", "Same", "6", "30"}), nullptr);
  ProgramRun& same = group[group.size() - 1];
  // Past the check it stays in the session.
  EXPECT_FALSE(same.WaitForLog("refused", 3000)) << same.log();
  EXPECT_FALSE(same.exited()) << same.log();
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < group.size(); ++i) group[i].Wait(10000);
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
