// The timing machine of every effect, the conversion of relative durations and the removal of expired effects.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"

namespace vortan::testing {
namespace {

// Counts what the timing machine calls of it.
class TimedProbe : public CActiveEffect {
 public:
  TimedProbe(uint32_t timing, uint32_t duration, uint32_t original = 0) {
    m_opcode = 300;
    m_timing = timing;
    m_duration = duration;
    m_originalDuration = original;
  }
  uint32_t ApplyEffect(CGameSprite&) override {
    ++applied;
    return 1;
  }
  uint32_t OnAddSpecific(CGameSprite&) override {
    ++added;
    return 1;
  }
  void DisplayFeedback(CGameSprite&) override { ++shown; }
  void OnRemove(CGameSprite&) override { ++removed; }
  int applied = 0, added = 0, shown = 0, removed = 0;
};

struct TimingWorld : CreatureWorld {
  TimingWorld() { creature = Make(100, 100); }
  void At(uint32_t now) { game.m_worldTimer.m_gameTime = now; }
  TestCreature* creature;
};

// One effect through a timeline: at each time the pass runs Process and
// tells whether the effect applied, what mode it is in and whether it ended.
TEST(EffectTiming, ModesThroughTheirTimelines) {
  struct Step {
    uint32_t now;
    int applied;  // applications so far
    uint32_t mode;
    bool done;
  };
  const struct Case {
    const char* what;
    uint32_t timing, duration, original;
    std::vector<Step> steps;
  } cases[] = {
      {"mode 0, duration 0: once, ends next pass", 0, 0, 0, {{1000, 1, 4096, false}, {1000, 1, 4096, true}}},
      {"mode 10, duration 1", 10, 1, 0, {{1000, 1, 4096, false}, {1000, 2, 4096, false}, {1001, 2, 4096, true}}},
      {"mode 3, 6 s delay then 6 s",
       3, 6, 6,
       {{1000, 0, 6, false}, {1089, 0, 6, false}, {1090, 1, 4096, false}, {1179, 2, 4096, false},
        {1180, 2, 4096, true}}},
      {"mode 3, original 0: once when the delay ends", 3, 6, 0, {{1000, 0, 6, false}, {1090, 1, 4096, false},
                                                                  {1090, 1, 4096, true}}},
      {"mode 4 becomes permanent", 4, 2, 0,
       {{1000, 0, 7, false}, {1029, 0, 7, false}, {1030, 1, 1, false}, {0xFFFFFFF0u, 2, 1, false}}},
      {"mode 5 becomes while-equipped", 5, 1, 0, {{1000, 0, 8, false}, {1015, 1, 2, false}}},
      {"mode 1 never ends", 1, 0, 0, {{1000, 1, 1, false}, {0xFFFFFFFFu, 2, 1, false}}},
      {"mode 9 never ends", 9, 5, 0, {{1000, 1, 9, false}, {0xFFFFFFFFu, 2, 9, false}}},
      {"an unknown mode applies", 77, 5, 0, {{1000, 1, 77, false}, {0xFFFFFFFFu, 2, 77, false}}},
      {"4096 ends at its time", 4096, 1010, 0, {{1009, 1, 4096, false}, {1010, 1, 4096, true}}},
      {"a negative duration ends at once", 0, uint32_t(-1), 0, {{1000, 1, 4096, false}, {1000, 1, 4096, true}}},
  };
  for (const Case& c : cases) {
    TimingWorld w;
    auto* e = new TimedProbe(c.timing, c.duration, c.original);
    w.creature->TimedEffectList().AddTail(e);
    int removed = 0;
    for (const Step& s : c.steps) {
      const std::string at = std::string(c.what) + " at " + std::to_string(s.now);
      w.At(s.now);
      // The pass destroys an ended effect: read its counters before.
      const bool willEnd = s.done;
      if (willEnd) {
        EXPECT_EQ(e->Process(*w.creature), 1u) << at;
        EXPECT_TRUE(e->m_bSpent) << at;
        EXPECT_EQ(e->applied, s.applied) << at;
        w.creature->TimedEffectList().RemoveAll();
        delete e;
        removed = 1;
        break;
      }
      w.creature->TimedEffectList().Process(*w.creature);
      EXPECT_EQ(e->applied, s.applied) << at;
      EXPECT_EQ(e->m_timing, s.mode) << at;
      EXPECT_FALSE(e->m_bSpent) << at;
    }
    if (!removed) w.creature->TimedEffectList().DeleteAll();
  }
}

// The delayed modes join the creature when their delay ends: on-add and
// feedback run then, once.
TEST(EffectTiming, DelayedEffectsJoinWhenTheDelayEnds) {
  TimingWorld w;
  auto* e = new TimedProbe(3, 2, 4);
  w.creature->TimedEffectList().AddTail(e);
  w.At(500);
  w.creature->TimedEffectList().Process(*w.creature);
  EXPECT_EQ(e->m_duration, 530u);
  EXPECT_EQ(e->added + e->shown, 0);
  w.At(530);
  w.creature->TimedEffectList().Process(*w.creature);
  EXPECT_EQ(e->added, 1);
  EXPECT_EQ(e->shown, 1);
  EXPECT_EQ(e->m_duration, 530u + 60u);
  w.At(531);
  w.creature->TimedEffectList().Process(*w.creature);
  EXPECT_EQ(e->added, 1);
}

// Durations in seconds are cut where their ticks still fit a signed word.
TEST(EffectTiming, LongDurationsAreCut) {
  for (uint32_t seconds : {143165576u, 143165577u, 0x7FFFFFFFu}) {
    TimingWorld w;
    w.At(7);
    TimedProbe e(0, seconds);
    e.Process(*w.creature);
    EXPECT_EQ(e.m_duration - 7u, 2147483640u) << seconds;
    TimedProbe delayed(6, 7, seconds);
    delayed.Process(*w.creature);
    EXPECT_EQ(delayed.m_originalDuration, 143165576u) << seconds;
    EXPECT_EQ(delayed.m_duration - 7u, 2147483640u) << seconds;
  }
  TimingWorld w;
  TimedProbe e(0, 143165575u);
  e.Process(*w.creature);
  EXPECT_EQ(e.m_duration, 143165575u * 15u);
}

// A creature that stands for no one takes nothing, and its pass stops at
// its first effect.
TEST(EffectTiming, PlaceholderCreatureStopsAtItsFirstEffect) {
  TimingWorld w;
  w.creature->m_liveTypeAI = CScriptObjectSpec::AREA_OBJECT;
  auto* a = new TimedProbe(0, 5);
  auto* b = new TimedProbe(1, 0);
  w.creature->TimedEffectList().AddTail(a);
  w.creature->TimedEffectList().AddTail(b);
  EXPECT_EQ(w.creature->TimedEffectList().Process(*w.creature), 0u);
  EXPECT_EQ(a->applied + b->applied, 0);
  EXPECT_EQ(a->m_timing, 0u);
  EXPECT_EQ(w.creature->TimedEffectList().GetCount(), 2);
  w.creature->m_liveTypeAI.m_Instance = 5;  // another identity: the pass runs
  EXPECT_EQ(w.creature->TimedEffectList().Process(*w.creature), 1u);
  EXPECT_EQ(a->applied + b->applied, 2);
}

TEST(EffectTiming, ConvertDurationsStopsAtTheFirstExpiredEffect) {
  TimingWorld w;
  w.At(100);
  CEffectList& list = w.creature->TimedEffectList();
  auto* seconds = new TimedProbe(0, 2);
  auto* ticks = new TimedProbe(10, 5);
  auto* running = new TimedProbe(4096, 101);
  list.AddTail(seconds), list.AddTail(ticks), list.AddTail(running);
  EXPECT_FALSE(list.ConvertDurations());
  EXPECT_EQ(seconds->m_timing, 4096u);
  EXPECT_EQ(seconds->m_duration, 130u);
  EXPECT_EQ(ticks->m_duration, 105u);
  EXPECT_EQ(seconds->applied, 0);  // converting applies nothing

  // An expired effect at the head: true before the mode-0 effect behind it
  // is touched.
  list.DeleteAll();
  for (uint32_t mode : {4096u, 6u, 7u, 8u}) {
    auto* expired = new TimedProbe(mode, 100);
    auto* behind = new TimedProbe(0, 3);
    list.AddTail(expired), list.AddTail(behind);
    EXPECT_TRUE(list.ConvertDurations()) << mode;
    EXPECT_EQ(behind->m_timing, 0u) << mode;
    EXPECT_EQ(behind->m_duration, 3u) << mode;
    list.DeleteAll();
  }
  // Not yet run out, and modes without an expiry, answer false.
  list.AddTail(new TimedProbe(6, 101));
  list.AddTail(new TimedProbe(1, 0));
  list.AddTail(new TimedProbe(2, 0));
  EXPECT_FALSE(list.ConvertDurations());
}

TEST(EffectTiming, RemoveExpiredWithItsLookAhead) {
  // The longest look-ahead reaches the end of time rather than wrapping
  // round to the past.
  for (uint32_t lookAhead : {0u, 1u, 0xFFFFFFFFu}) {
    TimingWorld w;
    w.At(200);
    CEffectList& list = w.creature->TimedEffectList();
    struct Entry {
      uint32_t mode, duration;
      bool gone;
    } entries[] = {{4096, 199, true},          {4096, 200, true}, {4096, 201, lookAhead != 0},
                   {4096, 0xFFFFFFFF, lookAhead == 0xFFFFFFFF},
                   {6, 200, true},             {6, 201, lookAhead != 0},
                   {7, 100, false},            {8, 100, false},   {1, 0, false},
                   {0, 0, false},              {10, 0, false}};
    std::vector<TimedProbe*> probes;
    for (const Entry& e : entries) {
      probes.push_back(new TimedProbe(e.mode, e.duration));
      list.AddTail(probes.back());
    }
    // Count removals through a probe that outlives its list entry.
    int left = 0;
    for (const Entry& e : entries) left += e.gone ? 0 : 1;
    list.RemoveExpired(*w.creature, lookAhead);
    EXPECT_EQ(list.GetCount(), left) << lookAhead;
    size_t i = 0;
    for (POSITION p = list.GetHeadPosition(); p != nullptr; ++i) {
      while (entries[i].gone) ++i;
      auto* e = static_cast<TimedProbe*>(list.GetNext(p));
      EXPECT_EQ(e->m_timing, entries[i].mode) << lookAhead << " entry " << i;
      EXPECT_EQ(e->m_duration, entries[i].duration) << lookAhead << " entry " << i;
    }
    // With look-ahead 0 it removes what this tick's pass would end (and the
    // waiting effects whose delay is over).
    if (lookAhead == 0) {
      CEffectList again;
      again.AddTail(new TimedProbe(4096, 200));
      again.AddTail(new TimedProbe(4096, 201));
      again.Process(*w.creature);
      EXPECT_EQ(again.GetCount(), 1);
    }
  }
}

// Removal runs OnRemove before destroying.
class RemovalCounter : public CActiveEffect {
 public:
  explicit RemovalCounter(int& log) : log(log) { m_timing = 4096; }
  void OnRemove(CGameSprite&) override { log += 1; }
  ~RemovalCounter() override { log += 10; }
  int& log;
};

TEST(EffectTiming, RemoveExpiredRunsOnRemoveAndDestroys) {
  TimingWorld w;
  int log = 0;
  w.creature->TimedEffectList().AddTail(new RemovalCounter(log));
  w.creature->TimedEffectList().RemoveExpired(*w.creature, 0);
  EXPECT_EQ(log, 11);
}

}  // namespace
}  // namespace vortan::testing
