// The lobby's game start across processes over ENet in a network namespace of their own: host and clients reach the world with one party, and a client that never answers holds the host only for the client time-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

// The "ended " line of a log, without its newline.
std::string Ended(const std::string& log) {
  const size_t at = log.find("ended ");
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

TEST(LobbyStartProcesses, HostAndClientsReachTheWorldWithOneParty) {
  SKIP_WITHOUT_NAMESPACES();
  for (int n : {2, 3}) {
    SCOPED_TRACE("players: " + std::to_string(n));
    NetProcesses group;
    ASSERT_TRUE(group.Open(120000));
    ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, {"host", "47630", "Hal", std::to_string(n), "60"}), nullptr);
    ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
    for (int i = 1; i < n; ++i)
      ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, {"client", "47630", "P" + std::to_string(i + 1), std::to_string(n), "60"}),
                nullptr);
    std::string party;
    for (int i = 1; i < n; ++i) party += ",1";
    for (int i = n; i < 6; ++i) party += ",0";
    const std::string expected = "ended world=1 connection=0 party=1" + party + " session=1";
    for (size_t i = 0; i < group.size(); ++i) {
      ASSERT_TRUE(group[i].WaitForLog("ended ", 60000)) << group[i].log();
      EXPECT_EQ(Ended(group[i].log()).substr(0, expected.size()), expected) << group[i].log();
    }
    EXPECT_NE(group[0].log().find("starting"), std::string::npos);
    EXPECT_FALSE(group.WatchdogFired());
  }
}

// A client that settled and then went silent: the host's wait for its
// loaded signal ends after the client time-out (31 s), the player is
// dropped, and the host starts with the party it has.
TEST(LobbyStartProcesses, ASilentClientHoldsTheHostOnlyForTheClientTimeOut) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(150000));
  const std::vector<std::string> host = {"host", "47630", "Hal", "2", "120", "31"};
  ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, host), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
  ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, {"client", "47630", "P2", "2", "120", "31", "silent"}), nullptr);
  ASSERT_TRUE(group[1].WaitForLog("silent", 30000)) << group[1].log();
  ASSERT_TRUE(group[0].WaitForLog("ended ", 110000)) << group[0].log();
  const std::string line = Ended(group[0].log());
  EXPECT_EQ(line.rfind("ended world=1 connection=0 party=1,", 0), 0u) << line;
  const size_t at = line.find("waited=");
  ASSERT_NE(at, std::string::npos) << line;
  const long waited = std::stol(line.substr(at + 7));
  EXPECT_GE(waited, 31000) << line;
  EXPECT_LT(waited, 70000) << line;
  EXPECT_NE(group[0].log().find("dropped"), std::string::npos) << group[0].log();
  EXPECT_FALSE(group.WatchdogFired());
}

// A client joins a game under way whose party is being formed again: its
// registration marks it as awaiting the host's settings, and its lobby then
// asks the host for every character slot, shows that the party is here and
// puts the client on the host's settled list.
TEST(LobbyStartProcesses, AClientJoiningWhileThePartyIsFormedTakesItOverAndSettles) {
  SKIP_WITHOUT_NAMESPACES();
  NetProcesses group;
  ASSERT_TRUE(group.Open(90000));
  ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, {"host", "47630", "Hal", "2", "60", "200", "running"}), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
  ASSERT_NE(group.Start(VORTAN_LOBBY_PEER, {"client", "47630", "P2", "2", "60", "200", "running"}), nullptr);
  ASSERT_TRUE(group[1].WaitForLog("synchronised ", 60000)) << group[1].log();
  ASSERT_TRUE(group[0].WaitForLog("settled ", 60000)) << group[0].log();
  const std::string client = group[1].log();
  EXPECT_NE(client.find("the party is here: The party has arrived."), std::string::npos) << client;
  EXPECT_NE(client.find("synchronised party=1,0,0,0,0,0"), std::string::npos) << client;
  EXPECT_NE(group[0].log().find("settled 1,2"), std::string::npos) << group[0].log();
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
