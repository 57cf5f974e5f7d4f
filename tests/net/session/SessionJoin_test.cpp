// The join over ENet between processes in a network namespace of their own: two clients fetch an area and the override
// strings over 'R', a client ends with the host's settings record, objects the host registers appear on a client under
// the same pairs, and the host fetches a character from its owner.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

// Every line of a log that starts with `prefix`, in order.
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

// A host and `clients` clients of the scenario; the host is group[0].
bool StartJoin(NetProcesses& group, const std::string& scenario, int clients) {
  const std::string players = std::to_string(clients + 1);
  if (group.Start(VORTAN_JOIN_PEER, {"host", "47640", "Host", players, "60", scenario}) == nullptr) return false;
  if (!group[0].WaitForLog("hosting 47640", 10000)) return false;
  for (int i = 1; i <= clients; ++i)
    if (group.Start(VORTAN_JOIN_PEER, {"client", "47640", "P" + std::to_string(i + 1), players, "60", scenario}) ==
        nullptr)
      return false;
  return true;
}

void StopAll(NetProcesses& group) {
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGTERM);
  for (size_t i = 0; i < group.size(); ++i) EXPECT_TRUE(group[i].Wait(10000)) << group[i].log();
  EXPECT_FALSE(group.WatchdogFired());
}

// Two clients ask for the same area and the override strings: each gets the
// host's bytes and text.
TEST(SessionJoin, TwoClientsFetchTheHostsAreaAndOverrideStrings) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(90000));
  ASSERT_TRUE(StartJoin(group, "resource", 2)) << group[0].log();
  ASSERT_TRUE(group[0].WaitForLog("area ", 10000)) << group[0].log();
  const std::vector<std::string> hostArea = Lines(group[0].log(), "area ");
  ASSERT_EQ(hostArea.size(), 1u);
  for (size_t i = 1; i < group.size(); ++i) {
    ASSERT_TRUE(group[i].WaitForLog("override ", 40000)) << group[i].log();
    EXPECT_EQ(Lines(group[i].log(), "area "), hostArea) << group[i].log();
    EXPECT_EQ(Lines(group[i].log(), "override "), (std::vector<std::string>{"override Kara 1"})) << group[i].log();
  }
  StopAll(group);
}

// The host's record reaches the client whole.
TEST(SessionJoin, AnAcceptedClientEndsWithTheHostsSettings) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(60000));
  ASSERT_TRUE(StartJoin(group, "settings", 1)) << group[0].log();
  ASSERT_TRUE(group[1].WaitForLog("players ", 30000)) << group[1].log();
  // The host's last record, once the client holds it too.
  std::string last;
  for (int i = 0; i < 200; ++i) {
    // Reads what each printed meanwhile.
    group[0].WaitForLog("\x01", 25);
    group[1].WaitForLog("\x01", 25);
    const auto host = Lines(group[0].log(), "settings ");
    const auto client = Lines(group[1].log(), "settings ");
    if (host.size() >= 2 && !client.empty() && client.back() == host.back()) {
      last = host.back();
      break;
    }
  }
  ASSERT_FALSE(last.empty()) << group[0].log() << group[1].log();
  const auto host = Lines(group[0].log(), "settings ");
  EXPECT_NE(host.front(), host.back());  // the changes were made and sent
  StopAll(group);
}

// A container and a creature the host registers are bound on the client
// under the host's pairs.
TEST(SessionJoin, ObjectsTheHostAnnouncesAppearOnTheClientUnderTheSamePairs) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(60000));
  ASSERT_TRUE(StartJoin(group, "objects", 1)) << group[0].log();
  ASSERT_TRUE(group[0].WaitForLog("objects 2", 30000)) << group[0].log();
  ASSERT_TRUE(group[1].WaitForLog("objects 2", 30000)) << group[1].log() << group[0].log();
  const auto host = Lines(group[0].log(), "object ");
  const auto client = Lines(group[1].log(), "object ");
  EXPECT_EQ(std::set<std::string>(host.begin(), host.end()), std::set<std::string>(client.begin(), client.end()));
  // One container (0x11 = 17) and one creature (0x31 = 49).
  ASSERT_EQ(host.size(), 2u);
  EXPECT_NE(host[0].substr(host[0].rfind(' ')), host[1].substr(host[1].rfind(' ')));
  StopAll(group);
}

// The host asks the slot's owner for its member and rebuilds it from the
// answer: the owner's state word, the owner's pair kept.
TEST(SessionJoin, TheHostFetchesACharacterFromItsOwner) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(60000));
  ASSERT_TRUE(StartJoin(group, "character", 1)) << group[0].log();
  ASSERT_TRUE(group[0].WaitForLog("fetched ", 40000)) << group[0].log() << group[1].log();
  const auto fetched = Lines(group[0].log(), "fetched ");
  ASSERT_EQ(fetched.size(), 1u);
  EXPECT_EQ(fetched[0].substr(0, 13), "fetched 4321 ") << fetched[0];
  EXPECT_NE(fetched[0].find(" progress 500000"), std::string::npos) << fetched[0];
  StopAll(group);
}

}  // namespace
}  // namespace vortan::testing
