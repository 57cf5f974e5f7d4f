// Whole program, two machines in a network namespace of their own: the host's pause stops both clocks, and the client's rest is asked of the host, which rests, announces it and moves both clocks to the same time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "program/SessionScene.h"
#include "program/TwoMachines.h"

namespace vortan::testing {
namespace {

constexpr int kPort = 47655;

// Both machines build the played travel world and join; the host gives the
// client's slot the rest permission and lets its area be rested in. Counted from the moment each is ready,
// the host pauses at frame 150; both log their clocks at 240
// ("paused") and 270 ("still"); the client rests at 300 and both log their
// clocks at 480 ("rested").
std::string Scene(const std::string& role) {
  return SessionScene{
      .role = role, .port = kPort, .timer = true, .area = "VNTRVA",
      .functions = "function mark(name) TestHook_LogWorldTime(0) print('mark ' .. name) end\n",
      .onReady = "      if role == 'host' then TestHook_SetSessionPermission(1, 6, true) TestHook_SetLeaderAreaFlags(0, 1) end\n",
      .body = "  local k = n - ready\n"
              "  if role == 'host' and k == 150 then worldScreen:TogglePauseGame(true) once('host paused') end\n"
              "  if k == 240 then print('paused ' .. tostring(worldScreen:CheckIfPaused())) mark('paused') end\n"
              "  if k == 270 then mark('still') end\n"
              "  if role == 'client' and k == 300 then once('client rests') TestHook_RestParty(1) end\n"
              "  if k == 480 then mark('rested') end\n"}
      .Lua();
}

// The world time logged just before "mark NAME".
long long TimeAt(const std::string& log, const std::string& name) {
  const size_t mark = log.find("LPRINT: mark " + name);
  if (mark == std::string::npos) return -1;
  const size_t line = log.rfind("World time: ", mark);
  long long ticks = -1;
  if (line == std::string::npos || std::sscanf(log.c_str() + line, "World time: %lld ticks", &ticks) != 1) return -1;
  return ticks;
}

TEST(WorldEventsProgram, ThePauseStopsBothClocksAndAClientsRestMovesBothToTheHostsTime) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SKIP_WITHOUT_NAMESPACES();
  TwoMachines m;
  ASSERT_NO_FATAL_FAILURE(m.Start([](const std::string& role) { return Scene(role); }));
  ASSERT_TRUE(m.host().WaitForLog("LPRINT: mark rested", 180000)) << m.Logs();
  ASSERT_TRUE(m.client().WaitForLog("LPRINT: mark rested", 60000)) << m.Logs();
  const std::string host = m.host().log(), client = m.client().log();
  // The host's pause reached the client; neither clock moved while paused.
  EXPECT_NE(host.find("LPRINT: paused true"), std::string::npos) << m.Logs();
  EXPECT_NE(client.find("LPRINT: paused true"), std::string::npos) << m.Logs();
  EXPECT_EQ(TimeAt(host, "paused"), TimeAt(host, "still")) << m.Logs();
  EXPECT_EQ(TimeAt(client, "paused"), TimeAt(client, "still")) << m.Logs();
  // The client's rest went to the host, which honoured it and announced it.
  const size_t request = host.find("World events: rest request of slot ");
  ASSERT_NE(request, std::string::npos) << m.Logs();
  EXPECT_EQ(host.substr(request, host.find('\n', request) - request).substr(35, 7), "1 taken") << m.Logs();
  EXPECT_NE(client.find("World events: the host's rest applied"), std::string::npos) << m.Logs();
  EXPECT_NE(client.find(", a jump"), std::string::npos) << m.Logs();
  // The rest moved the host's clock on, and the jump put the client's on
  // the host's tick. A rest in the field lets a paused game go, so both
  // clocks run on from there.
  const long long before = TimeAt(host, "still"), after = TimeAt(host, "rested");
  ASSERT_GE(before, 0) << m.Logs();
  EXPECT_GT(after, before + 900) << m.Logs();
  long long jump = -1;
  const size_t jumped = client.rfind("World events: world time ", client.find(", a jump"));
  ASSERT_NE(jumped, std::string::npos) << m.Logs();
  ASSERT_EQ(std::sscanf(client.c_str() + jumped, "World events: world time %lld from the host", &jump), 1);
  EXPECT_GT(jump, before + 900) << m.Logs();
  EXPECT_LE(jump, after) << m.Logs();
  EXPECT_GE(TimeAt(client, "rested"), jump) << m.Logs();
  std::printf("host clock %lld -> %lld, client %lld -> %lld\n", before, after, TimeAt(client, "still"),
              TimeAt(client, "rested"));
}

}  // namespace
}  // namespace vortan::testing
