// The timed sub-effects: the periodic kinds' seconds, caps and stops, the guards, slowing down, the phase, the fade, the colour pulse, the death flashes, the push and the clones a statistics copy makes.
#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/TimedSubEffects.h"

namespace vortan::testing {
namespace {

// Keeps what it is handed instead of running the effects; a damage effect
// takes its amount off the hit points, so the stops can be seen.
class Receiver : public TestCreature {
 public:
  // Takes ownership of e and deletes it, so given keeps copies of the fields. Changing the hit
  // points during the call lets the loop inside Update see a bound reached by its own acts.
  void TakeEffect(CActiveEffect* e, uint8_t, bool, bool) override {
    given.push_back({e->m_opcode, int32_t(e->m_param1), e->m_param2, e->m_sourceId});
    if (e->m_opcode == 12) SetHitPoints(HitPoints() - int32_t(e->m_param1));
    if (e->m_opcode == 17) SetHitPoints(HitPoints() + int32_t(e->m_param1));
    delete e;
  }
  // The 16-bit field is read back as signed, so a total driven below zero shows as negative: a
  // stored 0xFFFF gives -1, not 65535.
  int32_t HitPoints() const { return int16_t(m_baseStats.U16(CCreatureFileHeader::kHitPoints)); }
  void SetHitPoints(int32_t hp) { m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(hp)); }
  struct Given {
    uint32_t opcode;
    int32_t amount;
    uint32_t param2;
    int32_t source;
  };
  std::vector<Given> given;
};

// A creature world with one registered Receiver standing in its area. The 5000 hit points leave
// room for small damage without reaching the lower stop.
struct SubEffectWorld : CreatureWorld {
  SubEffectWorld() {
    auto r = std::make_unique<Receiver>();
    int32_t id = -1;
    CObjectRegistry::Add(id, r.get());
    r->m_id = id;
    r->AddToArea(b.area.get(), {200, 200}, 0, 0);
    r->SetHitPoints(5000);
    c = r.get();
    creatures.push_back(std::move(r));
  }
  // Not an owner: creatures holds the Receiver. The pointer is taken before the move and stays
  // good because only the unique_ptr moves, not the object.
  Receiver* c;
};

// Amount and total start equal. SlowDown later changes one or the other depending on the type,
// which is how the tests tell them apart.
template <typename T>
T Periodic(uint16_t type, int16_t amount, int32_t remaining, int16_t period = 0) {
  T e;
  e.m_type = type, e.m_amount = amount, e.m_total = amount, e.m_remaining = remaining, e.m_period = period;
  return e;
}

// Seconds are counted from the ticks an update stands for: 15 ticks a
// second, at most 1000 acts in one update, the damage's counter running
// twice as fast.
TEST(TimedSubEffects, PeriodicKindsActPerSecondWithinTheCap) {
  // acts follows from ticks / 15, then the period and the cap. 135 ticks are 9 seconds, and with
  // period 3 that makes 3 acts; the long rest is 99999 seconds and is cut to 1000.
  struct Case {
    const char* what;
    uint16_t type;
    int16_t period;
    int32_t remaining, ticks, acts;
  } cases[] = {
      {"45 ticks: 3 seconds", 2, 0, 1000, 45, 3},
      {"a long rest stops at 1000", 2, 0, 100000 * 15, 100000 * 15 - 15, 1000},
      {"the last ticks", 2, 0, 30, 30, 2},
      {"every third second", 3, 3, 1000, 15 * 9, 3},
      {"period 0 acts every second", 3, 0, 1000, 45, 3},
      {"an unknown type does nothing", 7, 0, 1000, 45, 0},
  };
  for (const Case& k : cases) {
    SubEffectWorld w;
    auto e = Periodic<CSubEffectPeriodicHealing>(k.type, 2, k.remaining, k.period);
    // Leaves room for every act, since healing stops at the maximum in stat 1: 1000 acts of 2
    // raise 1 to 2001, far under 30000.
    w.c->SetHitPoints(1);
    w.c->GetLiveStats().SetStat(1, 30000);
    e.Update(w.c, k.ticks);
    EXPECT_EQ(int(w.c->given.size()), k.acts) << k.what;
  }
  // The damage: 0x200000 from the sub-effect's source, amount by type 2.
  SubEffectWorld w;
  auto d = Periodic<CSubEffectPeriodicDamage>(2, 4, 1000);
  d.m_sourceId = 77;
  d.Update(w.c, 30);
  ASSERT_EQ(w.c->given.size(), 2u);
  EXPECT_EQ(w.c->given[0].opcode, 12u);
  EXPECT_EQ(w.c->given[0].amount, 4);
  EXPECT_EQ(w.c->given[0].param2, 0x200000u);
  EXPECT_EQ(w.c->HitPoints(), 5000 - 8);
  EXPECT_FALSE(d.m_done);
  // The duration falls by the ticks of the update, 1000 - 30, not by the number of acts.
  EXPECT_EQ(d.m_remaining, 970);
}

TEST(TimedSubEffects, TheLoopStopsAtTheHitPointBounds) {
  SubEffectWorld w;
  w.c->SetHitPoints(3);
  auto d = Periodic<CSubEffectPeriodicDamage>(2, 1, 1000 * 15);
  // 100 seconds would allow 100 acts, but the hit points go 3, 2, 1, 0 and the loop ends after the
  // third.
  d.Update(w.c, 100 * 15);
  EXPECT_EQ(w.c->given.size(), 3u);  // stopped once below 1
  // Both halves share one receiver; without this the healing count would include the three damage
  // acts.
  w.c->given.clear();
  w.c->SetHitPoints(10);
  // From 10 with a maximum of 12, two acts of 1 reach the bound.
  w.c->GetLiveStats().SetStat(1, 12);
  auto h = Periodic<CSubEffectPeriodicHealing>(2, 1, 1000 * 15);
  h.Update(w.c, 100 * 15);
  EXPECT_EQ(w.c->given.size(), 2u);  // stopped at the maximum
}

TEST(TimedSubEffects, TimeStopAndCutscenesHoldThePeriodicKinds) {
  struct Case {
    const char* what;
    int32_t freeze, owner, immune, mode;
    bool held;
  } cases[] = {
      {"another's time stop", 10, -2, 0, -1, true},
      {"its own time stop", 10, 0, 0, -1, false},
      {"immune to time stop", 10, -2, 1, -1, false},
      {"time stop over", 0, -2, 0, -1, false},
      {"cutscene", 0, -2, 0, CMerGame::kModeCutscene, true},
      {"second cutscene mode", 0, -2, 0, CMerGame::kModeCutscene2, true},
  };
  for (const Case& k : cases) {
    SubEffectWorld w;
    w.game.m_nFreezeCountdown = k.freeze;
    // An owner of 0 in the table stands for the creature itself, whose id is only known once its
    // world is built.
    w.game.m_nFreezeOwnerId = k.owner == 0 ? w.c->m_id : k.owner;
    w.game.m_nInteractionMode = k.mode;
    w.c->GetLiveStats().SetStat(197, k.immune);
    auto d = Periodic<CSubEffectPeriodicDamage>(2, 1, 1000);
    d.Update(w.c, 30);
    // Being held also stops the clock: the duration stays at 1000 instead of falling by 30, so a
    // time stop uses up none of the effect.
    EXPECT_EQ(d.m_remaining, k.held ? 1000 : 970) << k.what;
    EXPECT_EQ(w.c->given.empty(), k.held) << k.what;
  }
}

TEST(TimedSubEffects, SlowingDownAndThePhase) {
  auto slowed = [](uint16_t type, int16_t amount, int16_t n) {
    auto e = Periodic<CSubEffectPeriodicDamage>(type, amount, 100, 2);
    e.SlowDown(n);
    return e;
  };
  const auto by2 = slowed(2, 3, 2), by5 = slowed(2, 3, 5), other = slowed(3, 7, 2), none = slowed(2, 3, 0);
  // Slowing by 2 divides the amount, 3 / 2 = 1, and multiplies the period, 2 * 2 = 4. Type 2
  // becomes 3, the type that acts by its period.
  EXPECT_EQ(by2.m_amount, 1);
  EXPECT_EQ(by2.m_period, 4);
  EXPECT_EQ(by2.m_type, 3);
  // 3 / 5 would round down to 0; the amount is kept at 1 at least.
  EXPECT_EQ(by5.m_amount, 1);
  EXPECT_EQ(by5.m_period, 10);
  // For type 3 it is the total that is divided, 7 / 2 = 3, while the amount stays 7.
  EXPECT_EQ(other.m_total, 3);
  EXPECT_EQ(other.m_amount, 7);
  EXPECT_EQ(other.m_period, 4);
  // A factor of 0 changes nothing.
  EXPECT_EQ(none.m_period, 2);
  EXPECT_EQ(none.m_type, 2);

  // Every entry of the kind that is not cancelled; the push never.
  std::list<std::unique_ptr<CSubObject>> list;
  list.push_back(std::make_unique<CSubEffectPeriodicDamage>(Periodic<CSubEffectPeriodicDamage>(2, 6, 100, 2)));
  list.push_back(std::make_unique<CSubEffectPeriodicDamage>(Periodic<CSubEffectPeriodicDamage>(2, 6, 100, 2)));
  list.back()->m_finished = true;
  list.push_back(std::make_unique<CSubEffectPush>());
  list.push_back(std::make_unique<CSubEffectPeriodicHealing>(Periodic<CSubEffectPeriodicHealing>(2, 6, 100, 2)));
  SlowDownEvery(list, CTimedSubEffect::kPush, 3);
  SlowDownEvery(list, CTimedSubEffect::kPeriodicDamage, 3);
  auto it = list.begin();
  // Only the first entry is slowed, 6 / 3 = 2. The second is finished and the healing is of
  // another kind, so both keep 6. The bare increment steps over the push, which must not be cast
  // to a periodic sub-effect.
  EXPECT_EQ(static_cast<CSubEffectPeriodic&>(**it++).m_amount, 2);
  EXPECT_EQ(static_cast<CSubEffectPeriodic&>(**it++).m_amount, 6);
  ++it;
  EXPECT_EQ(static_cast<CSubEffectPeriodic&>(**it).m_amount, 6);

  SubEffectWorld w;
  // The phase is measured against this game time, which p reads without being given the world: now
  // is second 100.
  w.game.m_worldTimer.m_gameTime = 15 * 100;
  auto p = Periodic<CSubEffectPeriodicHarm>(3, 1, 100, 0);
  p.m_periodCounter = 5;
  // A period of 0 gives no phase and clears the old counter, with no division by it.
  EXPECT_EQ(p.PhaseFromStart(0), 0u);
  EXPECT_EQ(p.m_periodCounter, 0);
  p.m_period = 30;
  EXPECT_EQ(p.PhaseFromStart(15 * 10), 3u);
  EXPECT_EQ(p.m_periodCounter, 0);
  // From second 3 to second 100 is 97 seconds: 3 whole periods of 30, and the 7 left over go into
  // the counter.
  EXPECT_EQ(p.PhaseFromStart(15 * 3), 3u);
  EXPECT_EQ(p.m_periodCounter, 7);
}

TEST(TimedSubEffects, AStatisticsCopyClonesTheTimedList) {
  CCreatureStats a;
  auto d = Periodic<CSubEffectPeriodicDamage>(3, 4, 321, 6);
  d.m_periodCounter = 5;
  d.m_sourceId = 9;
  a.m_subObjects.Add(std::make_unique<CSubEffectPeriodicDamage>(d));
  a.m_subObjects.Add(std::make_unique<CSubEffectColorPulse>());  // never copied
  CCreatureStats b;
  // Assigned on a line of its own so that the assignment operator runs; written as an initialiser
  // it would be the copy constructor.
  b = a;
  ASSERT_EQ(b.m_subObjects.GetCount(), 1);
  // The clone acts with the original's type, amount, period and source.
  SubEffectWorld w;
  b.m_subObjects.UpdateAll(w.c, 15 * 12);
  ASSERT_EQ(w.c->given.size(), 2u);
  EXPECT_EQ(w.c->given[0].amount, 4);
  EXPECT_EQ(w.c->given[0].source, 9);
  EXPECT_EQ(a.m_subObjects.GetCount(), 2);
}

TEST(TimedSubEffects, TheFadeClampsAndEnds) {
  SubEffectWorld w;
  CSubEffectFade up;
  up.m_direction = CSubEffectFade::kRising, up.m_level = 240, up.m_step = 10;
  // Each update applies the level and then steps it: 240 is shown and 250 stored. The second shows
  // 250, and 260 is clamped to 255, which ends the fade. So the header byte below reads 250 while
  // the level is already 255.
  up.Update(w.c, 0);
  EXPECT_EQ(w.c->m_derivedStats.GetStat(60), 240);
  EXPECT_FALSE(up.m_done);
  up.Update(w.c, 0);
  EXPECT_EQ(up.m_level, 255);
  EXPECT_TRUE(up.m_done);
  EXPECT_EQ(w.c->m_baseStats.U8(0x7E), 250);
  CSubEffectFade down;
  down.m_direction = 1, down.m_level = 5, down.m_step = 10;
  // 5 - 10 is clamped to 0, so a single update ends it.
  down.Update(w.c, 0);
  EXPECT_EQ(down.m_level, 0);
  EXPECT_TRUE(down.m_done);
}

TEST(TimedSubEffects, ColourPulsesUpOrDownAndBack) {
  struct Case {
    uint8_t mode, start;
    uint8_t middle;
  } cases[] = {{1, 0, 100}, {3, 100, 0}};
  for (const Case& k : cases) {
    SubEffectWorld w;
    CSubEffectColorPulse p;
    p.m_mode = k.mode, p.m_halfPeriod = 4;
    p.m_target[0] = p.m_target[1] = p.m_target[2] = 100;
    p.m_current[0] = p.m_current[1] = p.m_current[2] = k.start;
    for (int i = 0; i < 4; ++i) p.Update(w.c, 0);
    EXPECT_EQ(p.m_current[0], k.middle) << int(k.mode);
    for (int i = 0; i < 4; ++i) p.Update(w.c, 0);
    EXPECT_EQ(p.m_current[0], k.start) << int(k.mode);
    EXPECT_FALSE(p.m_done);
    // Four updates out and four back restore the start colour, but the pulse is only done on a
    // ninth.
    p.Update(w.c, 0);
    EXPECT_TRUE(p.m_done);
    EXPECT_EQ(w.c->m_bRefreshRequested, 1);
  }
}

TEST(TimedSubEffects, DeathFlashesCountDownAndKeepSequencesFiveAndNine) {
  for (int16_t sequence : {0, 5, 9}) {
    SubEffectWorld w;
    w.c->m_nSequence = sequence;
    SeedRand15(7);
    CSubEffectDeathBurn f;
    f.Update(w.c, 0);
    // Copied now because the first update picks the count and the later ones run it down.
    const int16_t count = f.m_count;
    EXPECT_GE(count, 4);
    EXPECT_LE(count, 9);
    // Starts at 1 for the update already made above. The limit of 100 only guards against a loop
    // without end, as a count of 9 needs 19.
    int updates = 1;
    while (!f.m_done && updates < 100) f.Update(w.c, 0), ++updates;
    EXPECT_TRUE(f.m_done);
    // The first update, one every second update while counting, the end.
    EXPECT_EQ(updates, 2 * count + 1) << sequence;
    const int posted = w.queue.Count(CNetMessageSetSequence::kKind, CNetMessageSetSequence::kSubtype);
    // With a count of 4 there are 9 updates and 6 messages: the first, four while counting and the
    // last. Sequences 5 and 9 post none.
    EXPECT_EQ(posted, sequence == 0 ? count + 2 : 0) << sequence;
  }
}

TEST(TimedSubEffects, ThePushMovesByItsRateAndThePullArrives) {
  SubEffectWorld w;
  CSubEffectPush push;
  push.m_mode = 1, push.m_rate = 10, push.m_x = 100, push.m_y = 200;
  // Pushed away from (100, 200), so to the right. The two ticks do not double the step: one update
  // moves it by the rate, 200 to 210.
  push.Update(w.c, 2);
  EXPECT_EQ(w.c->m_pos.x, 210);
  EXPECT_EQ(w.c->m_pos.y, 200);
  CSubEffectPush pull;
  // The creature now stands at 210, only 10 short of the point, so a rate of 20 must stop at 220
  // and not carry it past.
  pull.m_mode = 2, pull.m_rate = 20, pull.m_x = 220, pull.m_y = 200;
  pull.Update(w.c, 2);
  EXPECT_EQ(w.c->m_pos.x, 220);
}

}  // namespace
}  // namespace vortan::testing
