// Whole program: the start area's creature joins the party and walks with no load, with 110 and 130 percent of its weight allowance and with the load dropped; its positions, logged each frame, show full, half, no and full speed again.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

struct Pos {
  int x = 0, y = 0;
};

// The positions logged after each "leg N" line, one list per leg.
std::vector<std::vector<Pos>> Legs(const std::string& log) {
  std::vector<std::vector<Pos>> legs;
  size_t at = 0;
  while ((at = log.find('\n', at)) != std::string::npos) {
    ++at;
    int leg = 0, id = 0;
    Pos p;
    const char* line = log.c_str() + at;
    const char* mark = std::strstr(line, "LPRINT: leg ");
    const char* end = std::strchr(line, '\n');
    if (mark != nullptr && (end == nullptr || mark < end) && std::sscanf(mark, "LPRINT: leg %d", &leg) == 1) {
      legs.emplace_back();
      continue;
    }
    const char* pos = std::strstr(line, "Position ");
    if (pos != nullptr && (end == nullptr || pos < end) && !legs.empty() &&
        std::sscanf(pos, "Position %d: (%d, %d)", &id, &p.x, &p.y) == 3)
      legs.back().push_back(p);
  }
  return legs;
}

// The longest way covered in any `frames` consecutive frames.
double Speed(const std::vector<Pos>& ps, size_t frames) {
  double best = 0;
  for (size_t i = 0; i + frames < ps.size(); ++i)
    best = std::max(best, std::hypot(ps[i + frames].x - ps[i].x, ps[i + frames].y - ps[i].y));
  return best;
}

TEST(LoadedWalkProgram, HalfSpeedAbove100PercentNoneAbove120AndFullOnceTheLoadIsDropped) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // Five legs of 60 frames: the first takes the creature to a row it then
  // walks along, east and west, in the other four; before each of those the
  // load (stones of weight 1 against an allowance of 100) is set.
  const std::string script =
      "n = 0\n"
      "id = -1\n"
      "leg = 0\n"
      "goals = {{120, 246}, {600, 246}, {120, 246}, {600, 246}, {120, 246}}\n"
      "loads = {0, 0, 110, 130, 0}\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then TestHook_LoadArea('AR0100') end\n"
      "  if n == 3 then TestHook_StartWorldTimer() TestHook_ExploreShownArea() end\n"
      "  if n > 3 and (n - 4) % 60 == 0 and leg < 5 then\n"
      "    leg = leg + 1\n"
      "    if id ~= -1 then TestHook_CarryLoad(id, 'DEMOSTN', loads[leg]) end\n"
      "    local walker = TestHook_WalkCreature(goals[leg][1], goals[leg][2])\n"
      "    if id == -1 then id = walker print('joined ' .. tostring(TestHook_JoinCreature(id))) end\n"
      "    print('leg ' .. leg .. ' walker ' .. walker)\n"
      "  end\n"
      "  if n > 3 then TestHook_UpdateWorldTimer() TestHook_UpdateShownArea() TestHook_LogPosition(id) end\n"
      "  if n == 4 + 300 then TestHook_LogCreature(id) print('walked') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Load", script, {"--start-area", "--demo-items"}));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walked", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: joined true"), std::string::npos) << log;
  const std::vector<std::vector<Pos>> legs = Legs(log);
  ASSERT_EQ(legs.size(), 5u) << log;
  for (const auto& leg : legs) ASSERT_GE(leg.size(), 50u) << log;
  const double free = Speed(legs[1], 10), half = Speed(legs[2], 10), over = Speed(legs[3], 10),
               dropped = Speed(legs[4], 10);
  EXPECT_GT(free, 20) << log;
  EXPECT_NEAR(half, free / 2, free / 10) << log;
  EXPECT_EQ(over, 0) << log;
  EXPECT_NEAR(dropped, free, free / 10) << log;
  EXPECT_NE(log.find("carries 110 of 100"), std::string::npos) << log;
  EXPECT_NE(log.find("carries 130 of 100, move scale 0"), std::string::npos) << log;
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
