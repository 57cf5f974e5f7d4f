// Whole program, six machines in one session over lossy, delayed links: every player's member walks, sets globals and chats while the host moves the party between areas; the report gives the message rate and latencies, and every sync point finds the same replicated state on all six.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "support/Fixtures.h"
#include "support/NetProcesses.h"
#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kMachines = 6;
constexpr int kPort = 47650;
constexpr int kLossPercent = 2, kDelayMs = 40;

// Machine k's scene (k = 0 hosts at 10.77.0.1, the others join it), player
// k + 1 owning member k of the six-member travel world. The host paces the
// rounds through the global LOADPHASE, which reaches the others as every
// global does: odd is busy (each machine walks its own member up and down,
// sets its global LOADPk every half second and chats every second), even is
// quiet; in a quiet phase, once everything has settled, the host moves its
// member to AR0200 and back, two sync points each. After `seconds` the host
// sets LOADPHASE to -1 and every machine says it is done.
std::string Scene(int k, int seconds) {
  const std::string role = k == 0 ? "host" : "client";
  return "k = " + std::to_string(k) + " role = '" + role + "' seconds = " + std::to_string(seconds) + "\n" +
         "n = 0 started = false ready = false said = {} start = 0 phase = 0 phaseAt = 0 step = 0\n"
         "nextWalk = 0 nextVar = 0 nextChat = 0 vars = 0 chats = 0 up = true\n"
         "function once(text) if not said[text] then said[text] = true print(text) end end\n"
         "function now() return TestHook_SteadyMilliseconds() end\n"
         "function setPhase(p) phase = p phaseAt = now() TestHook_SetMemberGlobal(0, 'LOADPHASE', p) end\n"
         "function busy(t)\n"
         "  if TestHook_MemberArea(k) ~= 'TRAVEL' then return end\n"
         "  if t >= nextWalk then\n"
         "    nextWalk = t + 2500 up = not up\n"
         "    TestHook_WalkMember(k, 80 + 90 * k, up and 240 or 312)\n"
         "  end\n"
         "  if t >= nextVar then nextVar = t + 500 vars = vars + 1 TestHook_SetMemberGlobal(k, 'LOADP' .. k, vars) end\n"
         "  if t >= nextChat and Meridian_SendChatMessage then\n"
         "    nextChat = t + 1000 chats = chats + 1 Meridian_SendChatMessage('load ' .. k .. ' ' .. chats)\n"
         "  end\n"
         "end\n"
         "function tick_cucumber()\n"
         "  n = n + 1\n"
         "  if n == 2 then\n"
         "    TestHook_BuildTravelWorld('VNJOIN', false, 6)\n"
         "    TestHook_ShowWorld()\n"
         "    TestHook_StartWorldTimer()\n"
         "    started = TestHook_StartTestSession(role, " + std::to_string(kPort) +
         ", 60, 'Player' .. (k + 1), '10.77.0.1')\n"
         "  end\n"
         "  if not started then return end\n"
         "  TestHook_RevealMembers()\n"
         "  TestHook_RunVisibleArea()\n"
         "  local e = TestHook_PumpSession()\n"
         "  local t = now()\n"
         "  if not ready then\n"
         "    if role == 'host' then\n"
         "      if TestHook_SessionPlayers() == 6 then ready = true start = t print('load start') setPhase(1) end\n"
         "    elseif e == 'joined' then ready = true print('client joined') end\n"
         "    return\n"
         "  end\n"
         "  if role == 'host' then\n"
         "    if phase > 0 and phase % 2 == 1 then\n"
         "      busy(t)\n"
         "      if t - phaseAt >= 6000 then setPhase(phase + 1) step = 0 end\n"
         "    elseif phase > 0 then\n"
         "      if step == 0 and t - phaseAt >= 5000 then\n"
         "        step = 1 TestHook_TransitionToArea(0, 'AR0200', 40, 100, 0) print('moved there ' .. phase)\n"
         "      elseif step == 1 and t - phaseAt >= 6500 then\n"
         "        step = 2 TestHook_TransitionToArea(0, 'TRAVEL', 80, 312, 0) print('moved back ' .. phase)\n"
         "      elseif step == 2 and t - phaseAt >= 8000 then\n"
         "        if t - start >= seconds * 1000 then setPhase(-1) once('load done') else setPhase(phase + 1) end\n"
         "      end\n"
         "    end\n"
         "  else\n"
         "    local p = TestHook_GlobalValue('LOADPHASE') or 0\n"
         "    if p > 0 and p % 2 == 1 then busy(t) end\n"
         "    if p == -1 then once('client done') end\n"
         "  end\n"
         "end\n";
}

// Every line of a log that holds `key`, from the key on.
std::vector<std::string> Lines(const std::string& log, const std::string& key) {
  std::vector<std::string> out;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
}

struct Sent {
  unsigned subtype = 0, hash = 0;
  long long ms = 0;
};
struct Received {
  unsigned hash = 0;
  int from = 0;
  long long ms = 0;
};

std::vector<Sent> SentLines(const std::string& log) {
  std::vector<Sent> out;
  for (const std::string& line : Lines(log, "Message sent C/")) {
    unsigned sub = 0, hash = 0;
    long long ms = 0;
    if (std::sscanf(line.c_str(), "Message sent C/%u #%x at %lld", &sub, &hash, &ms) == 3)
      out.push_back({sub, hash, ms});
  }
  return out;
}

std::vector<Received> ReceivedLines(const std::string& log) {
  std::vector<Received> out;
  for (const std::string& line : Lines(log, "Message received C/")) {
    unsigned sub = 0, hash = 0;
    int from = 0;
    long long ms = 0;
    if (std::sscanf(line.c_str(), "Message received C/%u #%x from player %d at %lld", &sub, &hash, &from, &ms) == 4)
      out.push_back({hash, from, ms});
  }
  return out;
}

// The latencies of every received message: its receipt time less the time
// its sender logged sending it. A message is named by its sender and the
// hash of its bytes; the same bytes sent again (an unchanged keep-alive, a
// player who joined after the first ones) take the last sending before the
// receipt.
std::vector<long long> Latencies(const std::vector<std::string>& logs, size_t& unmatched) {
  std::map<std::pair<int, unsigned>, std::vector<long long>> sent;
  for (size_t i = 0; i < logs.size(); ++i)
    for (const Sent& s : SentLines(logs[i])) sent[{int(i) + 1, s.hash}].push_back(s.ms);
  std::vector<long long> out;
  unmatched = 0;
  for (const std::string& log : logs) {
    for (const Received& r : ReceivedLines(log)) {
      const auto it = sent.find({r.from, r.hash});
      const auto before = it == sent.end() ? std::vector<long long>::const_iterator()
                                           : std::upper_bound(it->second.cbegin(), it->second.cend(), r.ms);
      if (it == sent.end() || before == it->second.cbegin()) {
        ++unmatched;
        continue;
      }
      out.push_back(r.ms - *(before - 1));
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

long long Percentile(const std::vector<long long>& sorted, double p) {
  if (sorted.empty()) return -1;
  const size_t i = std::min(sorted.size() - 1, size_t(p / 100.0 * double(sorted.size())));
  return sorted[i];
}

// The digests of a log's passed sync points, in order: "K S" and the
// digest text.
std::vector<std::pair<std::string, std::string>> SyncDigests(const std::string& log) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& line : Lines(log, "Sync point ")) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || line.size() < 15) continue;
    out.emplace_back(line.substr(11, 3), line.substr(colon + 2));
  }
  return out;
}

// Waits for `text` in machine `k`'s log while reading every machine's: a
// program whose output nobody reads blocks once its pipe is full, and its
// session partners then lose it.
bool WaitReadingAll(ProgramRun* const* run, int count, int k, const std::string& text, int timeoutMs) {
  std::string why;
  if (WaitUntilProgress([&] { return run[k]->log().find(text) != std::string::npos; }, timeoutMs,
                        [&](int ms) {
                          bool open = false;
                          for (int i = 0; i < count; ++i)
                            if (run[i] != nullptr) open = run[i]->ReadFor(std::max(1, ms / count)) || open;
                          if (!open) usleep(static_cast<useconds_t>(ms) * 1000);
                        },
                        &why))
    return true;
  std::fprintf(stderr, "wait for \"%s\" of machine %d gave up: %s\n", text.c_str(), k, why.c_str());
  return false;
}

// The run's length: VORTAN_LOAD_SECONDS (CI sets 90, scripts/session_load.sh
// 300); 0 when unset, and the test is skipped.
int LoadSeconds() {
  const char* v = std::getenv("VORTAN_LOAD_SECONDS");
  return v != nullptr ? std::atoi(v) : 0;
}

TEST(SessionLoadProgram, SixMachinesOverLossyLinksAgreeAtEverySyncPoint) {
  const int seconds = LoadSeconds();
  if (seconds <= 0) GTEST_SKIP() << "the load run: set VORTAN_LOAD_SECONDS (its own ctest entry does)";
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  const std::string refusal = NetProcesses::LinkRefusal();
  if (!refusal.empty()) GTEST_SKIP() << refusal;
  const int watchdogMs = (seconds + 240) * 1000;
  NetProcesses net;
  ASSERT_TRUE(net.OpenLinked(kMachines, kLossPercent, kDelayMs, watchdogMs));
  TempDir install[kMachines], home[kMachines];
  ProgramRun* run[kMachines] = {};
  for (int k = 0; k < kMachines; ++k) {
    ASSERT_EQ(RunFixtureGen({"demo", install[k].str()}), 0);
    ASSERT_EQ(RunFixtureGen({"install", install[k].str(), "--no-engine", "--start-area", "--user-folder",
                             home[k].str() + "/Documents/Vortan", "--option", "Program Options/Cucumber/1", "--option",
                             "Multiplayer/Log Message Times/1", "--option", "Multiplayer/Log Sync Digests/1",
                             "--cucumber", Scene(k, seconds)}),
              0);
    ProgramRunOptions o;
    o.installFolder = install[k].str();
    o.home = home[k].str();
    o.env.push_back({"CUCUMBER_TEST_ROOT", install[k].str()});
    run[k] = net.StartWith(o);
    ASSERT_NE(run[k], nullptr);
    // One at a time, so that machine k is player k + 1.
    const std::string formed = "Test session: " + std::string(k == 0 ? "host" : "client") + ", player " +
                               std::to_string(k + 1);
    ASSERT_TRUE(WaitReadingAll(run, k + 1, k, formed, 90000)) << run[k]->log();
  }
  auto logs = [&] {
    std::string all;
    // The end of each: whole logs of a long run are megabytes.
    for (int k = 0; k < kMachines; ++k) {
      const std::string& log = run[k]->log();
      all += "\n--- machine " + std::to_string(k) + "\n" + log.substr(log.size() > 6000 ? log.size() - 6000 : 0);
    }
    return all;
  };
  ASSERT_TRUE(WaitReadingAll(run, kMachines, 0, "LPRINT: load start", 60000)) << logs();
  ASSERT_TRUE(WaitReadingAll(run, kMachines, 0, "LPRINT: load done", (seconds + 120) * 1000)) << logs();
  for (int k = 1; k < kMachines; ++k)
    ASSERT_TRUE(WaitReadingAll(run, kMachines, k, "LPRINT: client done", 60000)) << logs();
  std::vector<std::string> text;
  for (int k = 0; k < kMachines; ++k) {
    run[k]->Signal(SIGKILL);
    run[k]->Wait(60000);
    text.push_back(run[k]->log());
  }

  // The sync points: the host passes ('S', '3') and each client ('C', '4')
  // once per transition; the n-th of every machine holds the same state.
  const auto host = SyncDigests(text[0]);
  ASSERT_GE(host.size(), 4u) << logs();
  for (const auto& [point, digest] : host) EXPECT_EQ(point, "S 3");
  for (int k = 1; k < kMachines; ++k) {
    const auto mine = SyncDigests(text[size_t(k)]);
    SCOPED_TRACE("machine " + std::to_string(k));
    ASSERT_EQ(mine.size(), host.size()) << text[size_t(k)];
    for (size_t i = 0; i < mine.size(); ++i) {
      EXPECT_EQ(mine[i].first, "C 4");
      EXPECT_EQ(mine[i].second, host[i].second) << "sync point " << i;
    }
  }
  // Every member and the globals are in the digest: six creatures, the
  // phase and six players' counters.
  EXPECT_NE(host.back().second.find("(6) digest"), std::string::npos) << host.back().second;
  EXPECT_NE(host.back().second.find("globals"), std::string::npos);

  // The traffic: game messages sent by all six, their rate over the run,
  // and the latencies of what was received.
  long long first = -1, last = -1, sentCount = 0, receivedCount = 0;
  std::map<unsigned, long long> bySubtype;
  for (const std::string& log : text) {
    for (const Sent& s : SentLines(log)) {
      ++sentCount;
      ++bySubtype[s.subtype];
      first = first < 0 ? s.ms : std::min(first, s.ms);
      last = std::max(last, s.ms);
    }
    receivedCount += static_cast<long long>(ReceivedLines(log).size());
  }
  ASSERT_GT(last, first);
  size_t unmatched = 0;
  const std::vector<long long> latency = Latencies(text, unmatched);
  ASSERT_FALSE(latency.empty());
  const double span = double(last - first) / 1000.0;
  std::printf("six machines, %d %% loss and %d ms each way, %.0f s: %lld game messages sent (%.1f a second), "
              "%lld received (%.1f a second); latency p50 %lld ms, p95 %lld ms, p99 %lld ms over %zu messages "
              "(%zu unmatched); %zu sync points with equal digests\n",
              kLossPercent, kDelayMs, span, sentCount, double(sentCount) / span, receivedCount,
              double(receivedCount) / span, Percentile(latency, 50), Percentile(latency, 95), Percentile(latency, 99),
              latency.size(), unmatched, host.size());
  std::printf("sent by subtype:");
  for (const auto& [subtype, count] : bySubtype) std::printf(" %u: %lld", subtype, count);
  std::printf("\n");
  // Each message crosses two delayed links (to the hub and from it).
  EXPECT_GE(Percentile(latency, 50), 2 * kDelayMs - 5);
  EXPECT_LT(unmatched * 20, latency.size()) << "a receipt that no sending explains is a rare exception";
  for (int k = 0; k < kMachines; ++k)
    EXPECT_EQ(Lines(text[size_t(k)], "dropped: no sync signal").size(), 0u) << "machine " << k;
}

}  // namespace
}  // namespace vortan::testing
