// Whole program: an automation script drag-selects two party creatures on a walkable area and clicks the ground; both queue wait, move, face.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

TEST(PartyOrdersProgram, ADragSelectsBothAndAClickQueuesWaitMoveFace) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then TestHook_BuildPartyArea(640, 480) end\n"
      "  if n == 2 then TestHook_AreaMouse('down', 100, 380) TestHook_AreaMouse('move', 260, 460)"
      " TestHook_AreaMouse('up', 260, 460) end\n"
      "  if n == 3 then TestHook_AreaMouse('down', 300, 100) TestHook_AreaMouse('up', 300, 100) end\n"
      "  if n == 4 then TestHook_LogPartyQueues() TestHook_ReleasePartyArea() print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Party", script));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 60000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("2 selected"), std::string::npos) << log;
  // The built members wear the walking monster, so their orders walk them.
  const size_t built = log.find(", move scale ");
  ASSERT_NE(built, std::string::npos) << log;
  EXPECT_GT(std::atoi(log.c_str() + built + 13), 0) << log;
  int found = 0;
  struct {
    int x = 0, y = 0;
  } targets[2];
  for (size_t at = log.find("Party queue "); at != std::string::npos; at = log.find("Party queue ", at + 1)) {
    int id = 0, selected = 0, wait = 0, move = 0, x = 0, y = 0, face = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Party queue %d selected %d: %d %d(%d,%d) %d", &id, &selected, &wait, &move,
                          &x, &y, &face),
              7)
        << log.substr(at, 120);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(wait, 83);
    EXPECT_EQ(move, 23);
    EXPECT_EQ(face, 84);
    if (found < 2) targets[found] = {x, y};
    ++found;
  }
  ASSERT_EQ(found, 2) << log;
  EXPECT_EQ(targets[0].x, 300);  // the leader goes where the click was
  EXPECT_EQ(targets[0].y, 100);
  // The second member stands 4 cells beside it, turned with the move.
  int dx = targets[1].x - 300, dy = targets[1].y - 100;
  EXPECT_GT(dx * dx + dy * dy, 30 * 30);
  EXPECT_LT(dx * dx + dy * dy, 70 * 70);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
