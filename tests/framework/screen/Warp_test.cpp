// The framework's screen: timed objects at the frame rate's pace and the switch through the framework object's host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"
#include "framework/screen/Warp.h"

namespace vortan::testing {
namespace {

class CountingTimer : public TimedObject {
 public:
  void Fire() override { fired.push_back(tick); }
  int tick = 0;
  std::vector<int> fired;
};

TEST(TimedObjects, PeriodCountsFrameRateStepsAndKeepsTheRemainder) {
  int32_t saved = g_nMaxFrameRate;
  g_nMaxFrameRate = 30;  // 333 per tick
  CWarp screen;
  CountingTimer timer, exact;
  timer.m_nPeriod = 10000;
  exact.m_nPeriod = 999;  // three steps to the unit: due on the third tick
  screen.AddTimedObject(&timer);
  screen.AddTimedObject(&exact);
  for (int tick = 1; tick <= 31; ++tick) {
    timer.tick = exact.tick = tick;
    screen.TickTimers();
  }
  ASSERT_EQ(timer.fired, std::vector<int>({31}));  // 30 x 333 = 9990 is short of a second
  EXPECT_EQ(timer.m_nAccumulator, 323);
  EXPECT_EQ(exact.fired, std::vector<int>({3, 6, 9, 12, 15, 18, 21, 24, 27, 30}));
  EXPECT_EQ(exact.m_nAccumulator, 333);
  g_nMaxFrameRate = saved;
}

TEST(TimedObjects, EveryTickAndAutoRemove) {
  CWarp screen;
  CountingTimer every, once;
  every.m_bFireEveryTick = true;
  once.m_bFireEveryTick = true;
  once.m_bAutoRemove = true;
  screen.AddTimedObject(&every);
  screen.AddTimedObject(&once);
  screen.TickTimers();
  once.m_bRemoveNow = true;  // removed after its next action
  screen.TickTimers();
  screen.TickTimers();
  EXPECT_EQ(every.fired.size(), 3u);
  EXPECT_EQ(once.fired.size(), 2u);
  EXPECT_EQ(once.m_pOwnerList, nullptr);
  EXPECT_FALSE(once.m_bRemoveNow);
  EXPECT_EQ(screen.m_timedObjects.size(), 1u);
}

TEST(TimedObjects, ZeroPeriodFiresEachTickWithoutDividing) {
  CWarp screen;
  CountingTimer timer;  // period 0
  screen.AddTimedObject(&timer);
  screen.TickTimers();
  screen.TickTimers();
  EXPECT_EQ(timer.fired.size(), 2u);
  EXPECT_EQ(timer.m_nAccumulator, 0);
}

// A framework object's host that only notes what the screens ask of it.
class RecordingHost : public ScreenHost {
 public:
  RecordingHost() { SetScreenHost(this); }
  ~RecordingHost() override { SetScreenHost(nullptr); }
  CVortanEngine* ActiveEngine() override { return nullptr; }
  void SelectEngine(CVortanEngine* engine) override { selected.push_back(engine); }
  uint32_t LogicTicks() override { return 0; }
  std::vector<CVortanEngine*> selected;
};

TEST(WarpSwitch, GoesThroughTheFrameworkObjectAndNeedsATarget) {
  // A stand-in address: the framework's screen hands it on without looking.
  auto* target = reinterpret_cast<CVortanEngine*>(uintptr_t{0x1000});
  CWarp screen;
  ASSERT_EQ(GetScreenHost(), nullptr);
  screen.SwitchToEngine(target);  // no framework object: nothing to ask, nothing happens
  RecordingHost host;
  screen.SwitchToEngine(nullptr);
  EXPECT_TRUE(host.selected.empty());
  screen.SwitchToEngine(target);
  EXPECT_EQ(host.selected, std::vector<CVortanEngine*>({target}));
}

TEST(TimedObjects, ADestroyedObjectOrScreenLeavesNothingBehind) {
  CountingTimer kept;
  kept.m_bFireEveryTick = true;
  {
    CWarp screen;
    screen.AddTimedObject(&kept);
    {
      CountingTimer gone;
      gone.m_bFireEveryTick = true;
      screen.AddTimedObject(&gone);
      screen.AddTimedObject(&kept);  // added again: moved to the end, not doubled
    }
    EXPECT_EQ(screen.m_timedObjects, std::list<TimedObject*>({&kept}));
    screen.TickTimers();
    EXPECT_EQ(kept.fired.size(), 1u);
  }
  EXPECT_EQ(kept.m_pOwnerList, nullptr);  // the screen went first
}

}  // namespace
}  // namespace vortan::testing
