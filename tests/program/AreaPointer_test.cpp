// Whole program: the pointer of a private X server drags over two party creatures and clicks the ground; the area takes both through the world screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// Builds the party area once, then reports the selection and the queues
// whenever they change. The mouse comes from the X server only.
const char kScript[] =
    "n = 0\n"
    "last = ''\n"
    "function tick_cucumber()\n"
    "  n = n + 1\n"
    "  if n == 1 then TestHook_BuildPartyArea(640, 480) end\n"
    "  if n > 1 then\n"
    "    local s = TestHook_PartyState()\n"
    "    if s ~= last then print('party ' .. s) last = s end\n"
    "  end\n"
    "end\n";

TEST(AreaPointerProgram, XPointerEventsReachTheVisibleAreaThroughTheWorldScreen) {
  XServer x;
  // 1024 x 768 full screen: window pixels are virtual pixels, and the
  // party area's view shows world (0, 0) at the window's top left.
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "Pointer", "--user-folder",
                           home.str() + "/Documents/Pointer", "--option", "Program Options/Cucumber/1", "--cucumber",
                           kScript}),
            0);
  ProgramRunOptions options;
  options.installFolder = install.str();
  options.home = home.str();
  options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}};
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  const unsigned long window = x.FindWindow("Pointer - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: party 0 selected;", 120000)) << run.log();

  // The creatures stand at (160, 420) and (200, 420): a drag around both.
  // The first events may come while the window is still being mapped; a
  // drag repeated selects the same two.
  bool selected = false;
  for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Drag(window, 100, 380, 260, 460));
    selected = run.WaitForLogAfter(from, "LPRINT: party 2 selected;", attempt < 2 ? 10000 : 60000);
  }
  ASSERT_TRUE(selected) << "three drags round both creatures selected neither\n" << run.log();

  // A click on explored ground: each queue waits, walks, faces.
  const size_t from = run.log().size();
  ASSERT_TRUE(x.Click(window, 300, 100));
  ASSERT_TRUE(run.WaitForLogAfter(from, "LPRINT: party 2 selected; 83 23(300,100) 84 | 83 23(", 60000))
      << "the click on the ground queued no walks\n"
      << run.log().substr(from);
  EXPECT_NE(run.log().find("Ground order to (300,100) for 2 members"), std::string::npos);
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
