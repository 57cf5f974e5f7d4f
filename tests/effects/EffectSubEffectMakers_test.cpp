// The effect bodies that start timed sub-effects: colour pulses, poison, fades, periodic harm and healing, push, the periodic resource and the death flashes, and how long their effects last.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "effects/TimedSubEffects.h"
#include "creature/CreatureFile.h"

namespace vortan::testing {
namespace {

// Checks what an effect leaves on a creature when its body runs: each case builds a fresh world,
// fills one effect's parameters by hand, applies it and reads back the sub-effect it made.
// Sub-effects land in one of two places, the creature's own visual list for pulses, fades and
// death flashes, or the timed list inside its derived stats for periodic entries and pushes.
// MakerWorld fixes the clock, the hit points and the effect's start and expiry, so the expected
// numbers in the later tables follow from those constants. Two tests call the arrival hook or the
// saving throw directly instead of applying the effect.
TEST(EffectSubEffectMakers, TheColourPulsesStartFromBlackOrFromTheirColour) {
  // The half period is the high word of parameter 2: 0x00070000 gives 7. A high word of 0 or
  // 0xFFFF gives 1, so the pulse never gets a period of zero here. The mode follows the opcode,
  // since the low word 3 and the low word 0 both give mode 3 for opcode 61.
  const struct {
    uint16_t opcode;
    uint32_t param2;
    uint16_t halfPeriod;
    uint8_t mode;
    bool fromColour;
  } cases[] = {
      {50, 0x00000000, 1, 1, false},
      {50, 0x00070000, 7, 1, false},
      {61, 0x00050003, 5, 3, true},
      {61, 0xFFFF0000, 1, 3, true},
  };
  for (const auto& c : cases) {
    CreatureWorld w;
    TestCreature* creature = w.Make(100, 100);
    std::unique_ptr<CActiveEffect> e(NewEffect(c.opcode));
    // The colour sits in the upper three bytes, lowest first: 0x3020100F gives 0x10, 0x20, 0x30.
    // The low byte 0x0F is set to show that it does not reach the colour.
    e->m_param1 = 0x30201000 | 0x0F;
    e->m_param2 = c.param2;
    EXPECT_EQ(e->ApplyEffect(*creature), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(creature->m_bTintRefresh, 1);
    ASSERT_EQ(creature->m_timedVisualEffects.size(), 1u) << c.opcode;
    auto* pulse = dynamic_cast<CSubEffectColorPulse*>(creature->m_timedVisualEffects.front().get());
    ASSERT_NE(pulse, nullptr);
    const uint8_t colour[3] = {0x10, 0x20, 0x30};
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(pulse->m_target[k], colour[k]) << c.opcode << " " << k;
      EXPECT_EQ(pulse->m_current[k], c.fromColour ? colour[k] : 0) << c.opcode << " " << k;
    }
    EXPECT_EQ(pulse->m_halfPeriod, c.halfPeriod) << c.opcode << " " << c.param2;
    EXPECT_EQ(pulse->m_mode, c.mode);
    EXPECT_EQ(pulse->m_restore, 1u);
    EXPECT_EQ(pulse->m_kind, CTimedSubEffect::kColour);
    // This destroys the pulse, so the raw pointer above must not be used after it.
    creature->m_timedVisualEffects.clear();
  }
}

// The timed list's periodic entries after one rebuild-style apply.
const CSubEffectPeriodic* OnlyPeriodic(const CGameSprite& c) {
  const auto& entries = c.m_derivedStats.m_subObjects.Entries();
  // Both no entry and several entries give null, so a caller's null check also proves that the
  // effect left exactly one.
  if (entries.size() != 1) return nullptr;
  // An entry of another class gives null as well. The list keeps ownership, so the result is good
  // only while the creature's list is unchanged.
  return dynamic_cast<const CSubEffectPeriodic*>(entries.front().get());
}

// Gives a creature with 40 base hit points at game time 3000. The percentage cases depend on the
// 40: 50 percent becomes 20. Time runs at 15 ticks a second, so changing any of these constants
// changes the expected columns of several tests.
struct MakerWorld {
  MakerWorld() {
    w.game.m_worldTimer.m_gameTime = kNow;
    creature = w.Make(100, 100);
    creature->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 40);
  }
  std::unique_ptr<CActiveEffect> Effect(uint16_t opcode, uint32_t p1, uint32_t p2) const {
    std::unique_ptr<CActiveEffect> e(NewEffect(opcode));
    e->m_param1 = p1, e->m_param2 = p2;
    e->m_duration = kNow + 600;    // 40 seconds left
    e->m_creationTime = kNow - 75;  // started 5 seconds ago
    e->m_sourceId = 77;
    return e;
  }
  static constexpr uint32_t kNow = 3000;
  CreatureWorld w;
  TestCreature* creature;
};

// Poison (25), harm (78) and healing (98) fill their sub-effect by mode;
// the phase follows the effect's start (5 seconds ago) and extra word 2
// slows it.
TEST(EffectSubEffectMakers, PeriodicEffectsFillTheirSubEffectByMode) {
  // Mode 0 puts parameter 1 in the total, mode 1 takes it as a percentage of hit points, mode 2
  // makes it the amount and mode 3 the period. Mode 4 uses it as the period and takes the amount
  // from extra word 1. In modes 3 and 4 the phase is the 5 elapsed seconds modulo the period:
  // period 3 gives 2, period 9 gives 5. An extra word 2 of 3 turns 6 each second into 2 with
  // period 3. Modes 7 and 9 still leave an entry, with total -1 and nothing remaining.
  const struct {
    uint16_t opcode;
    uint32_t p1, p2, extra1, extra2;
    uint16_t kind, type;
    int16_t total, amount, period, phase;
    int32_t remaining, source;
  } cases[] = {
      {25, 7, 0, 0, 0, 3, 0, 7, 1, 1, 0, 600, 77},
      {25, 50, 1, 0, 0, 3, 0, 20, 1, 1, 0, 600, 77},
      {25, 6, 2, 0, 0, 3, 2, 1, 6, 1, 0, 600, 77},
      {25, 3, 3, 0, 0, 3, 3, 1, 1, 3, 2, 600, 77},
      {25, 4, 4, 9, 0, 3, 3, 1, 9, 4, 1, 600, 77},
      {25, 4, 7, 0, 0, 3, 0, -1, 1, 1, 0, 0, 77},
      {25, 6, 2, 0, 3, 3, 3, 1, 2, 3, 2, 600, 77},
      {78, 7, 0, 0, 0, 4, 0, 7, 1, 1, 0, 600, 77},
      {78, 6, 2, 0, 2, 4, 3, 1, 3, 2, 0, 600, 77},
      {78, 9, 3, 0, 0, 4, 3, 1, 1, 9, 5, 600, 77},
      {98, 50, 1, 0, 0, 5, 0, 20, 1, 1, 0, 600, -1},
      {98, 6, 2, 0, 3, 5, 3, 1, 2, 3, 2, 600, -1},
      {98, 2, 4, 5, 0, 5, 3, 1, 5, 2, 1, 600, -1},
      {98, 2, 9, 0, 0, 5, 0, -1, 1, 1, 0, 0, -1},
      {98, 8, 0, 0, 5, 5, 0, 1, 1, 5, 0, 600, -1},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.opcode) + " mode " + std::to_string(c.p2) + " x" + std::to_string(c.extra2);
    MakerWorld m;
    std::unique_ptr<CActiveEffect> e = m.Effect(c.opcode, c.p1, c.p2);
    e->m_extraWord1 = c.extra1, e->m_extraWord2 = c.extra2;
    EXPECT_EQ(e->ApplyEffect(*m.creature), 1u) << what;
    // The effect has to stay alive, because the entry lives in the derived stats and comes from
    // applying the effect again.
    EXPECT_FALSE(e->m_bSpent) << what;
    const CSubEffectPeriodic* s = OnlyPeriodic(*m.creature);
    ASSERT_NE(s, nullptr) << what;
    EXPECT_EQ(s->m_kind, c.kind) << what;
    EXPECT_EQ(s->m_type, c.type) << what;
    EXPECT_EQ(s->m_total, c.total) << what;
    EXPECT_EQ(s->m_amount, c.amount) << what;
    EXPECT_EQ(s->m_period, c.period) << what;
    EXPECT_EQ(s->m_periodCounter, c.phase) << what;
    EXPECT_EQ(s->m_remaining, c.remaining) << what;
    EXPECT_EQ(s->m_sourceId, c.source) << what;
    // Only poison raises this state bit; harm and healing must leave it clear.
    EXPECT_EQ((m.creature->m_derivedStats.m_nState & 0x4000) != 0, c.opcode == 25) << what;
  }
}

// Harm's other modes: weakness in the bonus record, the slowed state, and
// the recurring spell (the parent's name with "B" when it names none).
TEST(EffectSubEffectMakers, HarmWeakensSlowsOrCastsARecurringSpell) {
  {
    MakerWorld m;
    std::unique_ptr<CActiveEffect> e = m.Effect(78, 2, 13);
    e->ApplyEffect(*m.creature);
    // Parameter 1 is subtracted from these three stats. Stat 41 lies between them and is checked
    // below to show that the numbers are picked singly, not as a range.
    for (int32_t stat : {36, 40, 42}) EXPECT_EQ(m.creature->m_bonusStats.GetStat(stat), -2) << stat;
    EXPECT_EQ(m.creature->m_bonusStats.GetStat(41), 0);
    EXPECT_NE(m.creature->m_derivedStats.m_nState & 0x10000, 0u);
    EXPECT_TRUE(m.creature->m_derivedStats.m_subObjects.Entries().empty());
    EXPECT_TRUE(m.creature->m_derivedStats.HasFlag256(250));
  }
  for (const char* resource : {"", "SPCUSTOM"}) {
    MakerWorld m;
    std::unique_ptr<CActiveEffect> e = m.Effect(78, 1, 12);
    e->m_resource = CResRef(resource);
    e->m_sourceRes = CResRef("SPPR301");
    e->ApplyEffect(*m.creature);
    // OnlyPeriodic may return null, and a dynamic_cast of null is null again, so the one check
    // below covers both casts.
    const auto* harm = dynamic_cast<const CSubEffectPeriodicHarm*>(OnlyPeriodic(*m.creature));
    ASSERT_NE(harm, nullptr) << resource;
    EXPECT_EQ(harm->m_type, 12);
    EXPECT_EQ(harm->m_total, 6);
    EXPECT_EQ(harm->m_period, 6);
    EXPECT_EQ(harm->m_spell, CResRef(*resource ? resource : "SPPR301B")) << resource;
    EXPECT_TRUE(m.creature->m_derivedStats.HasFlag256(46));
  }
  MakerWorld m;
  std::unique_ptr<CActiveEffect> e = m.Effect(78, 0, 11);
  e->ApplyEffect(*m.creature);
  // Mode 11 ends on its first application and leaves no entry to run.
  EXPECT_TRUE(e->m_bSpent);
  EXPECT_TRUE(m.creature->m_derivedStats.m_subObjects.Entries().empty());
}

// On arrival a mode with a total lasts only as long as the total needs,
// and the lasting modes of lasting effects practically for ever.
TEST(EffectSubEffectMakers, ArrivalCutsTheDurationToWhatTheModeNeeds) {
  // Each effect arrives with 900 ticks to go. Mode 0 needs parameter 1 times 15 ticks, so healing
  // 10 is cut to 150, while healing 100 would need 1500 and keeps its 900: the time is shortened,
  // not extended. Healing by 50 percent of 40 gives 20 * 15 = 300, but poison by the same
  // percentage is left with 20 ticks. Mode 12 takes 6 seconds a round, 3 * 6 * 15 = 270, and mode
  // 11 a fixed 90. An unlisted mode such as 5 changes nothing.
  const struct {
    uint16_t opcode;
    uint32_t p1, p2, timing;
    int64_t remaining;
  } cases[] = {
      {25, 2, 0, 0, 30},       {25, 50, 1, 0, 20},      {25, 1, 2, 1, 0x7FFFFFFF}, {25, 1, 3, 0, 900},
      {98, 10, 0, 0, 150},     {98, 50, 1, 0, 300},     {98, 100, 0, 0, 900},      {98, 1, 2, 9, 0x3FFFFFFF},
      {78, 1, 3, 2, 0x7FFFFFFF}, {78, 3, 12, 0, 270},   {78, 7, 11, 0, 90},        {78, 1, 5, 0, 900},
  };
  for (const auto& c : cases) {
    MakerWorld m;
    std::unique_ptr<CActiveEffect> e = m.Effect(c.opcode, c.p1, c.p2);
    e->m_duration = MakerWorld::kNow + 900;
    e->m_timing = c.timing;
    e->OnAddSpecific(*m.creature);
    // The subtraction is done in 64 bits because 3000 + 0x7FFFFFFF no longer fits a signed 32-bit
    // number.
    EXPECT_EQ(int64_t(e->m_duration) - MakerWorld::kNow, c.remaining) << c.opcode << " mode " << c.p2;
  }
}

// Translucency: mode 0 sets it (and the base when permanent); another mode
// leaves a fade from the base level in the visual list and ends.
TEST(EffectSubEffectMakers, TranslucencySetsOrFades) {
  for (uint32_t timing : {0u, 1u}) {
    MakerWorld m;
    m.creature->m_baseStats.SetU8(0x7E, 30);
    // Only the low byte of parameter 1 counts: 0x1C8 is stored as 0xC8.
    std::unique_ptr<CActiveEffect> e = m.Effect(66, 0x1C8, 0);
    e->m_timing = timing;
    e->ApplyEffect(*m.creature);
    EXPECT_EQ(m.creature->m_derivedStats.GetStat(60), 0xC8);
    // With timing 1 the level is written to the base stats and the effect can end. With timing 0
    // the base keeps 30, and the effect must stay to set the derived level again.
    EXPECT_EQ(m.creature->m_baseStats.U8(0x7E), timing == 1 ? 0xC8 : 30);
    EXPECT_EQ(e->m_bSpent, timing == 1);
    EXPECT_TRUE(m.creature->m_timedVisualEffects.empty());
  }
  MakerWorld m;
  m.creature->m_baseStats.SetU8(0x7E, 30);
  // Parameter 1 is now the step of the fade, not a level; the starting level 30 comes from the
  // base stats.
  std::unique_ptr<CActiveEffect> e = m.Effect(66, 20, 2);
  e->ApplyEffect(*m.creature);
  EXPECT_TRUE(e->m_bSpent);
  ASSERT_EQ(m.creature->m_timedVisualEffects.size(), 1u);
  const auto* fade = dynamic_cast<const CSubEffectFade*>(m.creature->m_timedVisualEffects.front().get());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->m_level, 30);
  EXPECT_EQ(fade->m_direction, CSubEffectFade::kRising);
  EXPECT_EQ(fade->m_step, 20);
  m.creature->m_timedVisualEffects.clear();
}

TEST(EffectSubEffectMakers, PushTakesItsPointByModeAndASpellPushFeelsResistance) {
  // Modes 1 and 3 use the effect's target point and no point id; modes 2 and 4 use the source
  // point and the source's id 77. The direction is 1 for the first two modes and 2 for the next
  // two, and mode 9 acts as mode 1. Resistance counts only when the parent is a spell, in either
  // letter case: 50 halves the rate from 10 to 5, while the item's push keeps 10.
  const struct {
    uint32_t mode;
    const char* parent;
    int32_t resistance;
    int32_t rate;
    uint16_t direction;
    CPoint point;
    int32_t pointId;
  } cases[] = {
      {1, "ITEM01", 50, 10, 1, {7, 8}, -1},
      {2, "ITEM01", 50, 10, 1, {5, 6}, 77},
      {3, "ITEM01", 50, 10, 2, {7, 8}, -1},
      {4, "ITEM01", 50, 10, 2, {5, 6}, 77},
      {9, "ITEM01", 50, 10, 1, {7, 8}, -1},
      {2, "SPWI517", 50, 5, 1, {5, 6}, 77},
      {3, "spwi517", 100, 0, 0, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    MakerWorld m;
    m.creature->m_derivedStats.SetStat(18, c.resistance);
    std::unique_ptr<CActiveEffect> e = m.Effect(235, 10, c.mode);
    e->m_sourceRes = CResRef(c.parent);
    e->m_sourcePoint = CPoint(5, 6), e->m_targetPoint = CPoint(7, 8);
    const uint32_t result = e->ApplyEffect(*m.creature);
    const auto& entries = m.creature->m_derivedStats.m_subObjects.Entries();
    // Full resistance leaves no rate, so the effect returns 0 and adds nothing. The remaining
    // columns of that row are not read, and the test must move on before it takes the front of an
    // empty list.
    if (c.rate == 0) {
      EXPECT_EQ(result, 0u);
      EXPECT_TRUE(entries.empty());
      continue;
    }
    EXPECT_EQ(result, 1u);
    ASSERT_EQ(entries.size(), 1u);
    const auto* push = dynamic_cast<const CSubEffectPush*>(entries.front().get());
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->m_rate, c.rate) << c.parent;
    EXPECT_EQ(push->m_mode, c.direction) << c.mode;
    EXPECT_EQ(CPoint(push->m_x, push->m_y), c.point) << c.mode;
    EXPECT_EQ(push->m_pointId, c.pointId) << c.mode;
    EXPECT_EQ(push->m_sourceId, 77);
  }
}

// The push's own saving throw: some shapes outside the party are never
// moved; a party member of such a shape, and any other shape, go on to the
// shared throw (no throw asked: it takes hold; a failed one: it does not).
TEST(EffectSubEffectMakers, PushPassesUnmovableShapesOutsideTheParty) {
  // The shapes are matched by exact ranges or values: 0x1208 is not moved, but its neighbour
  // 0x1209 is.
  const struct {
    uint16_t animation;
    bool party;
    uint32_t savingThrow;
    bool holds;
  } cases[] = {
      {0x1200, false, 0, false}, {0x1208, false, 0, false}, {0x7F32, false, 0, false}, {0xE0F0, false, 0, false},
      {0x1209, false, 0, true},  {0x7301, false, 0, true},  {0x6000, false, 0, true},  {0x1200, true, 0, true},
      {0x6000, false, 0x04, false},
  };
  for (const auto& c : cases) {
    MakerWorld m;
    m.creature->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, c.animation);
    // The comma joins both assignments into one statement, so the condition governs the party size
    // as well as the portrait slot.
    if (c.party) m.w.game.m_portraitOrder[0] = m.creature->m_id, m.w.game.m_nPartySize = 1;
    std::unique_ptr<CActiveEffect> e = m.Effect(235, 10, 1);
    e->m_savingThrowType = c.savingThrow;
    uint8_t die = 20, resistance = 0;
    EXPECT_EQ(e->CheckSave(*m.creature, &die, &die, &die, &die, &die, &resistance), c.holds)
        << std::hex << c.animation << " party " << c.party;
    m.w.game.m_portraitOrder[0] = -1, m.w.game.m_nPartySize = 0;
  }
}

TEST(EffectSubEffectMakers, ThePeriodicResourceRunsToItsExpiryOrForGood) {
  // Parameter 1 is 4 in each row and lands in the total, the amount or the period by mode, as it
  // does for poison; mode 4 takes its amount 9 from extra word 1. Timings 1 and 2 set the expiry
  // at time 0x7FFFFFFF, so what remains is that less the current 3000. Mode 6 still leaves an
  // entry, with its numbers at zero.
  const struct {
    uint32_t mode, timing;
    uint16_t type;
    int16_t total, amount, period;
    int32_t remaining;
  } cases[] = {
      {0, 4096, 0, 4, 1, 1, 600}, {2, 0, 2, 1, 4, 1, 600},  {3, 1, 3, 1, 1, 4, 0x7FFFFFFF - 3000},
      {4, 2, 3, 1, 9, 4, 0x7FFFFFFF - 3000}, {6, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    MakerWorld m;
    std::unique_ptr<CActiveEffect> e = m.Effect(272, 4, c.mode);
    e->m_timing = c.timing;
    e->m_extraWord1 = 9;
    e->m_resource = CResRef("EFFTICK");
    e->m_targetPoint = CPoint(3, 4);
    e->ApplyEffect(*m.creature);
    const auto* s = dynamic_cast<const CSubEffectPeriodicResource*>(OnlyPeriodic(*m.creature));
    ASSERT_NE(s, nullptr) << c.mode;
    EXPECT_EQ(s->m_type, c.type) << c.mode;
    EXPECT_EQ(s->m_total, c.total) << c.mode;
    EXPECT_EQ(s->m_amount, c.amount) << c.mode;
    EXPECT_EQ(s->m_period, c.period) << c.mode;
    EXPECT_EQ(s->m_remaining, c.remaining) << c.mode;
    EXPECT_EQ(s->m_resource, CResRef("EFFTICK"));
    EXPECT_EQ(s->m_makerTargetPoint, CPoint(3, 4));
    EXPECT_EQ(s->m_makerSourceId, 77);
  }
}

// Burning and electric deaths leave their flashes; every death cancels the
// poison and periodic harm in both lists.
TEST(EffectSubEffectMakers, DeathFlashesAndTheEndOfPeriodicHarm) {
  const struct {
    uint32_t kind;
    bool burn, shock;
  } cases[] = {{1, true, false}, {0x100, false, true}, {0, false, false}, {0x200, false, false}};
  for (const auto& c : cases) {
    MakerWorld m;
    m.w.game.m_options.m_gore = 1;
    // The harm goes in the visual list and the damage in the derived list, so that the death has
    // something to cancel in each. The healing beside the damage shows that the cancelling goes by
    // kind.
    m.creature->m_timedVisualEffects.push_back(std::make_unique<CSubEffectPeriodicHarm>());
    m.creature->m_derivedStats.m_subObjects.Add(std::make_unique<CSubEffectPeriodicDamage>());
    m.creature->m_derivedStats.m_subObjects.Add(std::make_unique<CSubEffectPeriodicHealing>());
    std::unique_ptr<CActiveEffect> death = m.Effect(13, 0, c.kind);
    death->ApplyEffect(*m.creature);
    int burns = 0, shocks = 0;
    for (const auto& entry : m.creature->m_timedVisualEffects) {
      if (dynamic_cast<const CSubEffectDeathBurn*>(entry.get())) ++burns;
      if (dynamic_cast<const CSubEffectDeathShock*>(entry.get())) ++shocks;
      // Cancelling marks an entry as finished and does not take it out of the list at once, so the
      // flag is what is read here.
      if (entry->m_kind == CTimedSubEffect::kPeriodicHarm) {
        EXPECT_TRUE(entry->m_finished) << c.kind;
      }
    }
    EXPECT_EQ(burns, c.burn ? 1 : 0) << c.kind;
    EXPECT_EQ(shocks, c.shock ? 1 : 0) << c.kind;
    // The expected flag comes from the entry's own kind: the damage entry must be finished and the
    // healing entry must still run, whatever the kind of death.
    for (const auto& entry : m.creature->m_derivedStats.m_subObjects.Entries())
      EXPECT_EQ(entry->m_finished, entry->m_kind == CTimedSubEffect::kPeriodicDamage) << c.kind;
    m.creature->m_timedVisualEffects.clear();
  }
}

}  // namespace
}  // namespace vortan::testing
