// The base action dispatch: unknown ids, the flow ids, the 178 pre-step, the random forms and the target filters.
#include "ai/ActionDispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>

#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "support/TestAppHost.h"

namespace vortan {
namespace {

CScriptAction Action(uint16_t id, int32_t n1 = 0, int32_t n2 = 0, int32_t n3 = 0) {
  return CScriptAction(id, CScriptObjectSpec::ANYONE, n1, n2, n3);
}

// A door idle as constructed, with the given action current.
class DispatchTest : public ::testing::Test {
 protected:
  uint16_t Run(const CScriptAction& action) {
    door.SetCurrentAction(action);
    return door.DispatchAction();
  }
  void Queue(const CScriptAction& action) { door.m_actionQueue.push_back(new CScriptAction(action)); }

  CGameDoor door;
};

TEST_F(DispatchTest, UnknownIdsFailAndChangeNothing) {
  // Past the table, the top bit set (negative when read signed), and ids in
  // the table without a handler at this level.
  for (uint16_t id : {uint16_t(470), uint16_t(0xFFFF), uint16_t(0x8000), uint16_t(2), uint16_t(3), uint16_t(468)}) {
    SCOPED_TRACE(id);
    door.m_bNotInterruptible = 0;
    EXPECT_EQ(Run(Action(id, 7, 8, 9)), kActionFailed);
    EXPECT_EQ(door.m_nActionStatus, kActionFailed);
    EXPECT_EQ(door.m_bInDispatch, 0);
    EXPECT_EQ(door.m_curAction.m_id, id);
    EXPECT_EQ(door.m_curAction.m_number1, 7);
    EXPECT_EQ(door.m_curAction.m_number2, 8);
    EXPECT_EQ(door.m_curAction.m_number3, 9);
  }
  EXPECT_EQ(FindBaseAction(470), nullptr);
  EXPECT_EQ(FindBaseAction(-1), nullptr);
  EXPECT_STREQ(UnknownActionText(-1).GetString(), "Error: Action number: -1 not implemented");
  EXPECT_STREQ(UnknownActionText(470).GetString(), "Error: Action number: 470 not implemented");
}

TEST_F(DispatchTest, FlowIdsOnADoor) {
  // The no-action id never ends on a non-creature; 1 fails; Continue ends.
  EXPECT_EQ(Run(Action(0)), kActionStaysCurrent);
  EXPECT_EQ(door.m_nActionStatus, kActionStaysCurrent);
  EXPECT_EQ(door.m_curAction.m_id, 0);
  EXPECT_EQ(Run(Action(1)), kActionFailed);
  EXPECT_EQ(Run(Action(36)), kActionDone);

  EXPECT_EQ(Run(Action(86, 0)), kActionDone);
  EXPECT_EQ(door.m_bNotInterruptible, 1);
  EXPECT_EQ(Run(Action(86, 5)), kActionDone);
  EXPECT_EQ(door.m_bNotInterruptible, 0);
  EXPECT_EQ(Run(Action(86, -1)), kActionDone);
  EXPECT_EQ(door.m_bNotInterruptible, 0);
}

TEST_F(DispatchTest, ReplaceByNextWithAnEmptyQueueRunsTheNoActionAtOnce) {
  EXPECT_EQ(Run(Action(178)), kActionStaysCurrent);
  EXPECT_EQ(door.m_curAction.m_id, 0);
  EXPECT_EQ(door.m_nActionStatus, kActionStaysCurrent);
  EXPECT_EQ(DispatchScratchAction().m_id, 0);
}

TEST_F(DispatchTest, ReplaceByNextRunsTheQueuedActionInTheSameCall) {
  // An id-0 entry at the head is dropped; the next becomes current and its
  // handler answers for the call; the rest stays queued.
  Queue(Action(0));
  Queue(Action(86, 0));
  Queue(Action(1));
  EXPECT_EQ(Run(Action(178)), kActionDone);
  EXPECT_EQ(door.m_curAction.m_id, 86);
  EXPECT_EQ(door.m_bNotInterruptible, 1);
  ASSERT_EQ(door.m_actionQueue.size(), 1u);
  EXPECT_EQ(door.m_actionQueue[0]->m_id, 1);
  // The scratch record keeps nothing of the action it carried.
  EXPECT_EQ(DispatchScratchAction().m_id, 0);
  EXPECT_EQ(DispatchScratchAction().m_number1, 0);
}

TEST_F(DispatchTest, RandomWaitDrawsWithinBothNumbersAndBecomesAPlainWait) {
  SeedRand15(99);
  std::set<int32_t> seen;
  for (int i = 0; i < 200; ++i) {
    Run(Action(368, 5, 2));
    EXPECT_EQ(door.m_curAction.m_id, 63);
    // The plain wait turned the seconds into updates and counted the first.
    const int32_t drawn = (door.m_curAction.m_number1 + 1) / 15;
    EXPECT_EQ((door.m_curAction.m_number1 + 1) % 15, 0);
    EXPECT_GE(drawn, 2);
    EXPECT_LE(drawn, 5);
    EXPECT_EQ(door.m_curAction.m_number2, 2);
    seen.insert(drawn);
  }
  EXPECT_EQ(seen, (std::set<int32_t>{2, 3, 4, 5}));

  // Later updates of the same action run the plain wait with the value
  // drawn the first time.
  Run(Action(368, 5, 2));
  const int32_t left = door.m_curAction.m_number1;
  ++door.m_nActionRunCount;
  door.DispatchAction();
  EXPECT_EQ(door.m_curAction.m_id, 63);
  EXPECT_EQ(door.m_curAction.m_number1, left - 1);
}

TEST_F(DispatchTest, RandomFormsReachTheThirtyTwoBitEnds) {
  // The span of the whole 32-bit range does not fit 32 bits; the undefined
  // behaviour sanitizer stops the test on any overflow.
  SeedRand15(3);
  bool low = false, high = false;
  for (int i = 0; i < 100; ++i) {
    Run(Action(368, INT32_MAX, INT32_MIN));
    EXPECT_EQ(door.m_curAction.m_id, 63);
    low |= door.m_curAction.m_number1 < 0;
    high |= door.m_curAction.m_number1 >= 0;
  }
  EXPECT_TRUE(low && high);

  // The seconds in updates saturate, then the first update counts.
  Run(Action(368, INT32_MIN, INT32_MIN));
  EXPECT_EQ(door.m_curAction.m_number1, INT32_MIN);
  Run(Action(368, INT32_MAX, INT32_MAX));
  EXPECT_EQ(door.m_curAction.m_number1, INT32_MAX - 1);

  // The timer form draws number 2 between numbers 2 and 3 and becomes the
  // plain timer; number 1 (the timer id) is left alone.
  Run(Action(369, 4, INT32_MIN, INT32_MAX));
  EXPECT_EQ(door.m_curAction.m_id, 61);
  EXPECT_EQ(door.m_curAction.m_number1, 4);
  Run(Action(369, 4, 10, 10));
  EXPECT_EQ(door.m_curAction.m_number2, 10);
}

TEST_F(DispatchTest, EveryIdAnswersAStatusOnADoor) {
  // Every row runs (targets resolved where the row asks for one, with no
  // world objects to find), and the ids no dispatcher handles fail.
  const std::set<uint16_t> unhandled(kActionIdsWithoutHandler.begin(), kActionIdsWithoutHandler.end());
  for (int id = 0; id < kBaseActionCount; ++id) {
    SCOPED_TRACE(id);
    door.m_actionQueue.clear();
    const uint16_t answer = Run(Action(uint16_t(id), 1, 2, 3));
    EXPECT_TRUE(answer == kActionStaysCurrent || answer == kActionDone || answer == kActionFailed ||
                answer == kActionRunningYields || answer == kActionRunning)
        << answer;
    if (unhandled.count(uint16_t(id))) {
      EXPECT_EQ(answer, kActionFailed);
    }
    EXPECT_EQ(door.m_nActionStatus, answer);
    EXPECT_EQ(door.m_bInDispatch, 0);
  }
}

// The wait counts number 1 down in place and gives way while it runs: by
// one on a door and a plain creature, by two on a hastened creature, and on
// a slowed one only on frames whose parity is its ID's.
TEST(WaitTicks, CountsNumberOneDownAtTheActorsSpeed) {
  testing::TestAppHost host;
  struct Case {
    const char* name;
    bool creature;
    uint32_t state;
    int32_t ticks;
    int updates;  // the update on which the wait is done
  };
  const Case cases[] = {
      {"door", false, 0, 3, 3},          {"plain creature", true, 0, 3, 3},
      {"hastened", true, 0x10000, 6, 3}, {"hastened odd", true, 0x10000, 5, 3},
      {"slowed", true, 0x8000, 3, 6},    {"both bits: slowed", true, 0x18000, 3, 6},
      {"already out", true, 0, 0, 1},    {"negative", false, 0, -4, 1},
      {"at the floor", true, 0x10000, INT32_MIN + 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CScriptedObject> actor;
    if (c.creature) {
      auto sprite = std::make_unique<CGameSprite>();
      sprite->m_derivedStats.m_nState = c.state;
      sprite->m_id = 0x10001;  // odd: counts on odd frames when slowed
      actor = std::move(sprite);
    } else {
      actor = std::make_unique<CGameDoor>();
    }
    actor->SetCurrentAction(Action(83, c.ticks));
    int updates = 0;
    uint16_t answer = kActionRunningYields;
    while (answer == kActionRunningYields && updates < 20) {
      host.frameCounter = uint32_t(updates);
      answer = actor->DispatchAction();
      ++updates;
    }
    EXPECT_EQ(answer, kActionDone);
    EXPECT_EQ(updates, c.updates);
    EXPECT_LE(actor->m_curAction.m_number1, 0);
  }
}

TEST(ActionTargetFilter, ScriptedKindsOrExactlyOneKind) {
  struct Case {
    int16_t filter;
    uint8_t type;
    bool passes;
  };
  const Case cases[] = {
      {0x01, 0x11, true},  {0x01, 0x21, true},  {0x01, 0x31, true},  {0x01, 0x41, true},  {0x01, 0x61, true},
      {0x01, 0x71, true},  {0x01, 0x01, true},  {0x01, 0x10, false}, {0x01, 0x20, false}, {0x01, 0x30, false},
      {0x21, 0x21, true},  {0x21, 0x11, false}, {0x21, 0x01, false}, {0x31, 0x31, true},  {0x31, 0x21, false},
      {0x10, 0x10, true},  {0x10, 0x11, false}, {0x51, 0x51, true},  {0x20, 0x21, false},
      {kAnyObject, 0x10, true}, {kAnyObject, 0x31, true}, {kNoTarget, 0x31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "filter " << c.filter << " type " << int(c.type));
    CAreaObject object(c.type);
    EXPECT_EQ(PassesTargetFilter(c.filter, &object), c.passes);
  }
  EXPECT_FALSE(PassesTargetFilter(0x01, nullptr));
  EXPECT_FALSE(PassesTargetFilter(kAnyObject, nullptr));
}

}  // namespace
}  // namespace vortan
