// Whole program: an automation script builds a two-creature test area, runs 60 frames and logs the update counts per mask.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Turns among the frames first..last for an object of that ID and mask.
uint32_t Turns(uint32_t first, uint32_t last, uint32_t id, uint32_t mask) {
  uint32_t n = 0;
  // With mask 3 and ID 5 the low bits to match are 01, so frames 1 to 8 give two turns, frames 1
  // and 5.
  for (uint32_t f = first; f <= last; ++f) n += (f & mask) == (id & mask) ? 1 : 0;
  return n;
}

TEST(AreaUpdateProgram, SixtyFramesFollowTheUpdateMaskRule) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  // The build and the first update share the first tick, as n is tested before it is raised. The
  // counts are logged before the area is released, and "ran" is printed last, so waiting for it
  // ensures they are in the log.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  if n == 0 then TestHook_StartWorldTimer() TestHook_BuildTestArea(640, 480) end\n"
      "  n = n + 1\n"
      "  if n <= 60 then TestHook_UpdateTestArea() end\n"
      "  if n == 60 then TestHook_LogTestArea() TestHook_ReleaseTestArea() print('ran') end\n"
      "end\n";
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Areas", script));
  ASSERT_TRUE(run.WaitForLog("LPRINT: ran", 120000)) << run.log();
  const std::string log = run.log();
  for (uint32_t mask : {1u, 3u}) {
    SCOPED_TRACE(mask);
    const std::string tag = " mask " + std::to_string(mask) + ": ";
    size_t at = log.find(tag);
    ASSERT_NE(at, std::string::npos) << log;
    // Both creatures' lines open with the same words, so the search runs backwards from the mask
    // to reach the start of its own line.
    size_t start = log.rfind("Test area updates: ", at);
    ASSERT_NE(start, std::string::npos);
    unsigned frames = 0, first = 0, last = 0, updates = 0;
    int id = -1;
    unsigned m = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + start, "Test area updates: %u frames (%u..%u), creature %d mask %u: %u", &frames,
                          &first, &last, &id, &m, &updates),
              6)
        << log.substr(start, 120);
    EXPECT_EQ(frames, 60u);
    EXPECT_EQ(last - first + 1, 60u) << "one area update per frame";
    EXPECT_EQ(m, mask);
    EXPECT_EQ(updates, Turns(first, last, uint32_t(id), mask));
    // 60 divides evenly by 2 and by 4, so the count is 30 or 15 whatever the ID and the first
    // frame.
    EXPECT_EQ(updates, 60u / (mask + 1));
  }
  // The script never quits the program, so the test has to end it.
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
