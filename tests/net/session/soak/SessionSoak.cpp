// The session soak: six session processes, each in a network namespace of its own behind a link that loses 2 % of the
// packets and delays each by 40 ms each way, send game packets and chat for a while (VORTAN_SOAK_SECONDS, default
// 45); every reliable packet arrives once and in order, the player lists end equal, and the rates and round trips
// are reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/NetProcesses.h"

namespace vortan::testing {
namespace {

constexpr int kProcesses = 6;
constexpr int kRate = 20;  // game packets a second from each process to every other

std::string Line(const std::string& log, const std::string& head) {
  const size_t at = log.rfind(head);
  if (at == std::string::npos) return "";
  return log.substr(at, log.find('\n', at) - at);
}

// "from <name> <count>" lines of a log.
std::map<std::string, unsigned> Received(const std::string& log) {
  std::map<std::string, unsigned> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    char name[64];
    unsigned n = 0;
    if (std::sscanf(line.c_str(), "from %63s %u", name, &n) == 2) out[name] = n;
  }
  return out;
}

TEST(SessionSoak, SixProcessesOverLossyDelayedLinksDeliverEveryReliablePacketOnceAndInOrder) {
  const std::string refusal = NetProcesses::LinkRefusal();
  if (!refusal.empty()) {
    std::printf("skipped: %s\n", refusal.c_str());
    GTEST_SKIP() << refusal;
  }
  const char* env = std::getenv("VORTAN_SOAK_SECONDS");
  const int seconds = env != nullptr && std::atoi(env) > 0 ? std::atoi(env) : 45;
  NetProcesses group;
  ASSERT_TRUE(group.OpenLinked(kProcesses, 2, 40, (seconds + 60) * 1000));
  std::vector<std::string> names = {"Host"};
  for (int i = 2; i <= kProcesses; ++i) names.push_back("P" + std::to_string(i));
  const std::string lasts = std::to_string(seconds + 50);
  const std::string players = std::to_string(kProcesses), rate = std::to_string(kRate);
  ASSERT_NE(group.Start(VORTAN_SESSION_PEER, {"host", "47630", "Host", players, lasts, rate}), nullptr);
  ASSERT_TRUE(group[0].WaitForLog("hosting 47630", 10000)) << group[0].log();
  for (int i = 1; i < kProcesses; ++i)
    ASSERT_NE(group.Start(VORTAN_SESSION_PEER,
                          {"client", "47630", names[size_t(i)], players, lasts, rate, "10.77.0.1"}),
              nullptr);
  for (size_t i = 0; i < group.size(); ++i)
    ASSERT_TRUE(group[i].WaitForLog("players ", 30000)) << names[i] << "\n" << group[i].log();
  // The run, then the senders stop and what is under way arrives.
  // (The peers print nothing while they run: their pipes do not fill.)
  sleep(unsigned(seconds));
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGUSR1);
  sleep(5);
  for (size_t i = 0; i < group.size(); ++i) group[i].Signal(SIGTERM);
  std::map<std::string, unsigned> sent;
  std::vector<std::string> finals;
  for (size_t i = 0; i < group.size(); ++i) {
    ASSERT_TRUE(group[i].Wait(15000)) << group[i].log();
    const std::string stats = Line(group[i].log(), "stats ");
    ASSERT_FALSE(stats.empty()) << group[i].log();
    std::printf("%s: %s\n", names[i].c_str(), stats.c_str());
    unsigned long long s = 0, r = 0, disorder = 0, chats = 0;
    ASSERT_EQ(std::sscanf(stats.c_str(), "stats sent %llu received %llu disorder %llu chats %llu", &s, &r, &disorder,
                          &chats),
              4)
        << stats;
    sent[names[i]] = unsigned(s);
    EXPECT_EQ(disorder, 0u) << names[i];
    EXPECT_GT(chats, 0u) << names[i];
    finals.push_back(Line(group[i].log(), "final "));
  }
  for (size_t i = 0; i < group.size(); ++i) {
    // Every packet of every other sender, once and in order.
    const std::map<std::string, unsigned> got = Received(group[i].log());
    for (const auto& [from, count] : sent) {
      if (from == names[i]) continue;
      const auto it = got.find(from);
      ASSERT_NE(it, got.end()) << names[i] << " heard nothing from " << from;
      EXPECT_EQ(it->second, count) << names[i] << " from " << from;
    }
    EXPECT_EQ(finals[i], finals[0]) << names[i];
  }
  EXPECT_FALSE(group.WatchdogFired());
}

}  // namespace
}  // namespace vortan::testing
