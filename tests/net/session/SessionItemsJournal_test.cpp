// Three processes over ENet in a network namespace of their own: a client's journal entry reaches every journal only through the host's echo, and a client's drop onto the host's chest waits for the host's answer.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

std::vector<std::string> Lines(const std::string& log, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < log.size()) {
    const size_t end = log.find('\n', at);
    const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// The host and the clients P2 and P3 of join_peer's scenario.
bool StartThree(NetProcesses& group, const std::string& scenario) {
  if (group.Start(VORTAN_JOIN_PEER, {"host", "47644", "Host", "3", "60", scenario}) == nullptr) return false;
  if (!group[0].WaitForLog("hosting 47644", 10000)) return false;
  for (const char* name : {"P2", "P3"})
    if (group.Start(VORTAN_JOIN_PEER, {"client", "47644", name, "3", "60", scenario}) == nullptr) return false;
  return true;
}

void StopAll(NetProcesses& group) {
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < group.size(); ++i) EXPECT_TRUE(group[i].Wait(10000)) << group[i].log();
  EXPECT_FALSE(group.WatchdogFired());
}

std::string All(NetProcesses& group) {
  std::string out;
  for (size_t i = 0; i < group.size(); ++i) out += "--- machine " + std::to_string(i) + "\n" + group[i].log();
  return out;
}

// P2's written entry is not in its own journal when the request leaves; the
// host's announcement brings it to every machine, P2's included.
TEST(SessionItemsJournal, AClientsJournalEntryAppearsEverywhereOnlyAfterTheHostsEcho) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(90000));
  ASSERT_TRUE(StartThree(group, "journal")) << All(group);
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(group[i].WaitForLog("journal 1", 40000)) << All(group);
  const std::vector<std::string> asker = Lines(group[1].log(), "");
  const auto asked = std::find(asker.begin(), asker.end(), "asked 0");
  ASSERT_NE(asked, asker.end()) << group[1].log();
  // Its count was 0 when it asked and turns 1 only afterwards.
  EXPECT_NE(std::find(asked, asker.end(), "journal 1"), asker.end()) << group[1].log();
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(Lines(group[i].log(), "journal "), (std::vector<std::string>{"journal 0", "journal 1"})) << All(group);
  StopAll(group);
}

// P2's drop onto the chest the host controls returns only with the host's
// answer (which the host gives after 300 ms): the chest holds the dagger,
// P2's cursor is empty.
TEST(SessionItemsJournal, AClientsDropOnTheHostsChestBlocksUntilTheAnswer) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(90000));
  ASSERT_TRUE(StartThree(group, "drop")) << All(group);
  ASSERT_TRUE(group[1].WaitForLog("dropped ", 40000)) << All(group);
  ASSERT_TRUE(group[0].WaitForLog("chest DAGG01 1", 10000)) << All(group);
  const auto dropped = Lines(group[1].log(), "dropped ");
  ASSERT_EQ(dropped.size(), 1u);
  int waited = -1;
  char cursor[16] = {};
  unsigned success = 9;
  ASSERT_EQ(std::sscanf(dropped[0].c_str(), "dropped %u %*d %15s waited %d", &success, cursor, &waited), 3)
      << dropped[0];
  EXPECT_EQ(success, 1u);
  EXPECT_EQ(std::string(cursor), "none");
  EXPECT_GE(waited, 300) << dropped[0];
  EXPECT_EQ(Lines(group[0].log(), "answering").size(), 1u);
  EXPECT_TRUE(Lines(group[2].log(), "dropped ").empty());
  StopAll(group);
}

}  // namespace
}  // namespace vortan::testing
