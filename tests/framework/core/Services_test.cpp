// Random generator, replaceable clock and the exit path.
#include <gtest/gtest.h>

#include "framework/core/Clock.h"
#include "framework/core/Exit.h"
#include "framework/core/Random.h"

namespace vortan {
namespace {

TEST(Random, FifteenBitRangeAndSeedReproduces) {
  SeedRand15(1234);
  std::vector<int> first;
  bool high = false;
  for (int i = 0; i < 20000; ++i) {
    int v = Rand15();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, kRandMax);
    // Draws above 28672 are about one in eight, so 20000 tries must show the top bits in use.
    if (v > 0x7000) high = true;
    if (i < 10) first.push_back(v);
  }
  EXPECT_TRUE(high);
  SeedRand15(1234);
  for (int v : first) EXPECT_EQ(Rand15(), v);
}

TEST(Clock, ManualClockReplacesTheRealOne) {
  ManualClock manual;
  manual.now = 1000;
  SetClock(&manual);
  EXPECT_EQ(ClockMilliseconds(), 1000u);
  ClockSleep(33);
  EXPECT_EQ(ClockMilliseconds(), 1033u);
  EXPECT_EQ(manual.slept, 33u);
  // The clock must let go of manual before this local is destroyed.
  SetClock(nullptr);
}

void WriteMarker() { fprintf(stderr, "exit step ran\n"); }

TEST(ExitDeathTest, RunsStepsAndEndsWithTheCode) {
  // The statement runs in a child process, and the pattern is matched against its stderr.
  EXPECT_EXIT(
      {
        RegisterExitStep(WriteMarker);
        ExitProgram(3);
      },
      ::testing::ExitedWithCode(3), "exit step ran");
}

}  // namespace
}  // namespace vortan
