// Whole program: an automation script orders the demo's party to a point in formation; each member gets its formation point, and the leader walks there by its own move action on one path request, its places logged.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

struct Walker {
  int id = 0, x = 0, y = 0, action = 0, n1 = 0, n2 = 0, paths = 0;
  std::string queue;
};

// The members of one "Party walk: id(x,y) action A(n1,n2) paths P queue Q;
// ..." line.
std::vector<Walker> WalkLine(const std::string& log, size_t at) {
  std::vector<Walker> out;
  std::string line = log.substr(at, log.find('\n', at) - at);
  line = line.substr(line.find("Party walk: ") + 12);
  for (size_t p = 0; p < line.size();) {
    size_t end = line.find("; ", p);
    if (end == std::string::npos) end = line.size();
    const std::string one = line.substr(p, end - p);
    Walker w;
    int used = 0;
    if (std::sscanf(one.c_str(), "%d(%d,%d) action %d(%d,%d) paths %d queue%n", &w.id, &w.x, &w.y, &w.action, &w.n1,
                    &w.n2, &w.paths, &used) != 7)
      break;
    w.queue = one.substr(size_t(used));
    out.push_back(w);
    p = end + 2;
  }
  return out;
}

std::vector<std::vector<Walker>> WalkLines(const std::string& log) {
  std::vector<std::vector<Walker>> out;
  for (size_t at = log.find("Party walk: "); at != std::string::npos; at = log.find("Party walk: ", at + 1))
    out.push_back(WalkLine(log, at));
  return out;
}

TEST(GroupWalkProgram, AGroupMoveGivesEachMemberItsFormationPointAndTheLeaderWalksThereOnOneSearch) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // The demo's new game: its two members stand at (380, 300) and (420, 300).
  // The leader's own move (action 23) walks it; the other member's order
  // stands behind a wait (action 83), whose handler the base does not have
  // yet, so only its queued move is checked.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then\n"
      "    print('new game ' .. tostring(TestHook_NewGame()))\n"
      "    TestHook_ShowArea('AR0100', 0, 0)\n"
      "  end\n"
      "  if n == 2 then TestHook_StartWorldTimer() end\n"
      "  if n == 5 then TestHook_PartyGroupMove(200, 450) end\n"
      "  if n == 6 then TestHook_LogPartyWalk() end\n"
      "  TestHook_UpdateWorldTimer()\n"
      "  TestHook_RunVisibleArea()\n"
      "  if n > 6 and n % 5 == 0 then TestHook_LogPartyWalk() end\n"
      "  if n == 600 then print('walked') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env.push_back({"CUCUMBER_TEST_ROOT", install.str()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walked", 240000)) << run.log();
  const std::string log = run.log();
  const std::vector<std::vector<Walker>> lines = WalkLines(log);
  ASSERT_GT(lines.size(), 100u) << log;
  // The orders travel as action messages, which the next step's dispatch
  // runs: then each member holds a move to its formation point,
  // the leader's the clicked point.
  const std::vector<Walker>& ordered = lines.front();
  ASSERT_EQ(ordered.size(), 2u) << log;
  int goals[2][2] = {};
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(std::sscanf(ordered[i].queue.c_str() + ordered[i].queue.find(" 23(") + 4, "%d,%d", &goals[i][0],
                          &goals[i][1]),
              2)
        << ordered[i].queue;
  EXPECT_EQ(goals[0][0], 200);
  EXPECT_EQ(goals[0][1], 450);
  const int dx = goals[1][0] - 200, dy = goals[1][1] - 450;
  EXPECT_GT(dx * dx + dy * dy, 30 * 30);
  // The leader stands in its goal's cell at the end, on one search.
  const Walker leader = lines.back()[0];
  EXPECT_EQ(leader.x / 16, goals[0][0] / 16) << log;
  EXPECT_EQ(leader.y / 12, goals[0][1] / 12) << log;
  EXPECT_EQ(leader.paths, 1);
  EXPECT_EQ(leader.action, 0);
  // Its one search was for the ordered point.
  EXPECT_EQ(log.find("Party path request: " + std::to_string(leader.id) + " to (200, 450)"),
            log.rfind("Party path request: " + std::to_string(leader.id) + " "));
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
