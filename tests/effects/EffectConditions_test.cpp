// The condition bodies: charm, the state bits and their cures, sleep, holds and identity changes, colours, healing, maximum hit points, item release and raising.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "area/GameContainer.h"
#include "area/PiledItems.h"
#include "creature/CreatureAreaFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/TimedSubEffects.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageSpriteVisualState.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// An animation that keeps what the colour effects tell it.
class ColourAnimation : public TestAnimation {
 public:
  void SetColorRange(uint8_t range, uint8_t colour) override { ranges.push_back({range, colour}); }
  void SetColorRangeAll(uint8_t colour) override { all = colour; }
  void SetColorEffect(uint8_t kind, uint8_t range, uint32_t colour, int32_t speed) override {
    tints.push_back({kind, range, colour, speed});
  }
  // A call for all ranges is kept as one tint with range 0xFF. The cases below use that to tell it
  // from a call for a single range.
  void SetColorEffectAll(uint8_t kind, uint32_t colour, int32_t speed) override { tints.push_back({kind, 0xFF, colour, speed}); }
  struct Range {
    uint8_t range, colour;
  };
  struct Tint {
    uint8_t kind, range;
    uint32_t colour;
    int32_t speed;
  };
  std::vector<Range> ranges;
  std::vector<Tint> tints;
  // The value -1 lies outside uint8_t, so it can only mean that the call was not made.
  int32_t all = -1;
};

// One creature with 15 of 30 hit points under a stopped clock. Tests either call ApplyEffect on a
// loose effect or put effects on the creature's lists and rebuild; the first shows one body alone,
// the second how bodies act on one another in list order.
struct World : CreatureWorld {
  World() {
    // The timer is halted at a known time, so durations counted from it can be compared exactly.
    game.m_worldTimer.m_active = 0;
    game.m_worldTimer.m_gameTime = kNow;
    c = Make(100, 100, 255);
    SetHp(*c, 15, 30);
  }
  static constexpr uint32_t kNow = 3000;
  // The current hit points are stored in the base record only, while the maximum is also statistic
  // 1 of both statistics blocks and must agree in all three. Negative values pass through the
  // unsigned field and come back by the int16_t cast in Hp.
  static void SetHp(CGameSprite& k, int16_t hp, int16_t max) {
    k.m_baseStats.SetU16(F::kHitPoints, uint16_t(hp));
    k.m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(max));
    k.m_derivedStats.SetStat(1, max);
    k.m_tempStats.SetStat(1, max);
  }
  // Makes an effect the caller owns until it is added to a list. Timing 0 is given a duration of
  // 60; other timings start with 0, and tests that need an end set it afterwards.
  CActiveEffect* Effect(uint16_t opcode, uint32_t p1, uint32_t p2, uint32_t timing = 0) const {
    CActiveEffect* e = NewEffect(opcode);
    e->m_param1 = p1, e->m_param2 = p2, e->m_timing = timing;
    e->m_duration = timing == 0 ? 60 : 0;
    return e;
  }
  // The rebuild as the state refresh runs it.
  void Rebuild(CGameSprite& k) {
    // The last result is copied to the temporary statistics first, and with the live flag down the
    // effects read that copy. A body that asks about the current state therefore sees the previous
    // pass, while its changes go to the new result. The flag must go up again at the end.
    k.m_tempStats = k.m_derivedStats;
    k.m_bStatsLive = 0;
    k.RebuildDerivedStats();
    k.m_bStatsLive = 1;
  }
  // Keeps the effect on the timed list and rebuilds.
  void Hold(CActiveEffect* e) {
    // The list owns the effect from here on, and the rebuild may already remove and delete it if
    // it is spent.
    c->TimedEffectList().AddTail(e);
    Rebuild(*c);
  }
  int32_t Hp() const { return int16_t(c->m_baseStats.U16(F::kHitPoints)); }
  // Base is the state stored in the creature's record, which lasts; State is the result of the
  // latest pass. Comparing the two tells a permanent change from a passing one.
  uint32_t Base() const { return c->m_baseStats.U32(F::kState); }
  uint32_t State() const { return c->m_derivedStats.m_nState; }
  int Count(uint16_t opcode) const {
    int n = 0;
    // Both lists are counted, because the cures have to clear worn effects as well as timed ones.
    for (CEffectList* list : {&c->TimedEffectList(), &c->EquippedEffects()})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;)
        n += static_cast<CActiveEffect*>(list->GetNext(p))->m_opcode == opcode;
    return n;
  }
  ~World() {
    // Effects still on a list are deleted here. One that has been added to a list must therefore
    // not be held by a unique_ptr as well.
    for (auto& k : creatures) k->TimedEffectList().DeleteAll(), k->EquippedEffects().DeleteAll();
  }
  TestCreature* c;
};

// ---- charm

TEST(CharmEffect, TheCharmersSideGivesTheNewAllegiance) {
  // ea is the allegiance during the charm, fileEa the one left in the file identity, and overlay
  // -1 means none. The sender's side is good up to EA 30 and not from 31. Modes 1, 3 and 4 already
  // write another value to the file identity while the effect runs, for instance 7 now and 200
  // later in mode 1. Mode 1002 gives the same allegiance as mode 2 with overlay 43 instead of 1.
  struct Case {
    const char* what;
    uint32_t p1, p2, timing;
    uint8_t sourceEa, general;
    uint8_t ea, fileEa;
    bool spent;
    int32_t overlay;
  } cases[] = {
      {"filter misses", 4, 0, 0, 2, 1, 255, 255, false, -1},
      {"good charmer", 0, 0, 0, 2, 1, 7, 255, false, 0},
      {"permanent", 0, 0, 1, 2, 1, 7, 7, true, 0},
      {"evil charmer", 0, 0, 0, 255, 1, 254, 255, false, 0},
      {"charmer at EA 30 is good", 0, 0, 0, 30, 1, 7, 255, false, 0},
      {"charmer at EA 31 is not", 0, 0, 0, 31, 1, 254, 255, false, 0},
      {"mode 2 evil", 0, 2, 0, 255, 1, 255, 255, false, 1},
      {"mode 2 good", 0, 2, 0, 2, 1, 5, 255, false, 1},
      {"mode 1 turns after", 0, 1, 0, 2, 1, 7, 200, false, 0},
      {"mode 3 by evil turns to good", 0, 3, 0, 200, 1, 255, 30, false, 1},
      {"silent mode 2", 0, 1002, 0, 2, 1, 5, 255, false, 43},
      {"mode 4 no overlay", 0, 4, 0, 2, 1, 5, 200, false, -1},
      {"mode 5", 0, 5, 0, 2, 1, 255, 255, false, 0},
      {"filter matches", 1, 0, 0, 2, 1, 7, 255, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    // The filter value goes into all three identities, so it does not matter which of them the
    // effect compares or copies from.
    w.c->m_liveTypeAI.m_General = w.c->m_fileSpec.m_General = w.c->m_liveSpec.m_General = k.general;
    w.c->m_liveSpec.m_EnemyAlly = 255;
    TestCreature* source = w.Make(200, 100, k.sourceEa);
    CActiveEffect* e = w.Effect(5, k.p1, k.p2, k.timing);
    e->m_sourceId = source->m_id;
    // The on-add step comes before the first pass, in the order in which an arriving effect meets
    // the two.
    e->OnAddSpecific(*w.c);
    // A first parameter of 0 accepts any creature; otherwise it must equal the general type, so 4
    // against 1 misses and the state bit stays clear.
    const bool passes = k.p1 == 0 || k.p1 == k.general;
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_EQ(w.c->m_liveTypeAI.m_EnemyAlly, k.ea);
    EXPECT_EQ(w.c->m_liveSpec.m_EnemyAlly, k.ea);
    EXPECT_EQ(w.c->m_fileSpec.m_EnemyAlly, k.fileEa);
    EXPECT_EQ(e->m_bSpent, k.spent);
    EXPECT_EQ((w.State() & 0x2000) != 0, passes);
    // The bit enters the stored state only for the permanent timing.
    EXPECT_EQ((w.Base() & 0x2000) != 0, passes && k.timing == 1);
    EXPECT_EQ(w.c->m_derivedStats.GetStat(149), k.p2 == 5 ? 1 : 0);
    for (int32_t overlay : {0, 1, 43}) EXPECT_EQ(w.c->HasStateOverlay(overlay) != 0, overlay == k.overlay) << overlay;
    delete e;
  }
}

// Every pass restores the identity from the original, so a charm holds by
// applying again; the charmer's side is looked up once, and the text only
// goes out for the loud modes.
TEST(CharmEffect, HoldsWhileItLastsAndSpeaksUnlessSilent) {
  World w;
  TestCreature* source = w.Make(200, 100, 2);
  CActiveEffect* e = w.Effect(241, 0, 0);
  e->m_sourceId = source->m_id;
  e->OnAddSpecific(*w.c);
  w.Hold(e);
  EXPECT_EQ(w.c->GetEA(), 7);
  EXPECT_EQ(e->m_diceCount, 0u);
  source->m_liveTypeAI.m_EnemyAlly = 255;  // no second look-up
  w.Rebuild(*w.c);
  EXPECT_EQ(w.c->GetEA(), 7);
  // With the effect gone nothing applies the allegiance again, and the next pass returns to the
  // original 255.
  w.c->TimedEffectList().DeleteAll();
  w.Rebuild(*w.c);
  EXPECT_EQ(w.c->GetEA(), 255);

  for (uint32_t p2 : {0u, 2u, 4u, 1002u, 9u}) {
    World v;
    // The feedback is called on a loose effect that was never applied, so the text depends on the
    // mode alone. 0 stands for no text, as expected for the silent 1002 and the unknown 9.
    std::unique_ptr<CActiveEffect> f(v.Effect(5, 0, p2));
    f->DisplayFeedback(*v.c);
    uint32_t text = 0;
    for (const auto& m : v.queue.pending)
      if (auto* t = dynamic_cast<CNetMessageDisplayTextRef*>(m.get())) text = t->m_text;
    const uint32_t expected = p2 == 0 ? 0xF0001F : p2 == 2 ? 0xF00020 : p2 == 4 ? 0xF00025 : 0;
    EXPECT_EQ(text, expected) << p2;
  }
}

// ---- state bits below 36

TEST(StateEffects, SetAndCureTheirBits) {
  // The starting state goes into both the rebuild and the base, so a difference at the end shows
  // which one the effect wrote. Haste over a slow clears the passing state but leaves the base at
  // 0x10000. Permanent panic does the opposite and sets the base alone. Waking takes bit 0x1 out
  // of 0x21 and leaves 0x20.
  struct Case {
    const char* what;
    uint16_t opcode;
    uint32_t p2, timing;
    uint32_t before;     // state under rebuild and base before
    uint32_t liveBefore; // the live statistics' state
    uint32_t state, base;
    bool spent;
  } cases[] = {
      {"2 wakes", 2, 0, 0, 0x21, 0, 0x20, 0x20, true},
      {"3 berserk", 3, 0, 0, 0, 0, 0x2, 0, false},
      {"3 berserk for good", 3, 0, 1, 0, 0, 0x2, 0x2, true},
      {"4 calms", 4, 0, 0, 0x2, 0, 0, 0, true},
      {"11 cures poison", 11, 0, 0, 0x4004, 0, 0x4, 0x4, true},
      {"14 without stone", 14, 0, 0, 0x8, 0, 0x8, 0x8, true},
      {"14 unfreezes", 14, 0, 0, 0x48, 0, 0x8, 0x8, true},
      {"16 hastes", 16, 0, 0, 0, 0, 0x8000, 0, false},
      {"317 hastes for good", 317, 0, 1, 0, 0, 0x8000, 0x8000, true},
      {"16 cancels a slow", 16, 0x10000, 0, 0x10000, 0, 0, 0x10000, false},
      {"24 panics", 24, 0, 0, 0, 0, 0x4, 0, false},
      {"24 for good: base only", 24, 0, 1, 0, 0, 0, 0x4, true},
      {"24 under berserk", 24, 0, 0, 0, 0x2, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    w.c->m_derivedStats.m_nState = k.before;
    w.c->m_baseStats.SetU32(F::kState, k.before);
    // The live statistics get a state of their own. In the last case berserk stands only there,
    // and panic still holds back.
    w.c->m_tempStats.m_nState = k.liveBefore;
    w.c->m_bStatsLive = 0;  // the live statistics are the snapshot
    // The live identity differs from the current one, so an unfreezing that restores the identity
    // shows up as 9.
    if (k.opcode == 14) w.c->m_liveSpec.m_General = 9;
    std::unique_ptr<CActiveEffect> e(w.Effect(k.opcode, 0, k.opcode == 16 ? 0 : k.p2, k.timing));
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_EQ(w.State(), k.state);
    EXPECT_EQ(w.Base(), k.base);
    EXPECT_EQ(e->m_bSpent, k.spent);
    if (k.opcode == 14) {
      // Coming back from the frozen state leaves a single hit point; with no frozen bit to clear
      // the 15 stay.
      EXPECT_EQ(w.Hp(), k.before & 0x40 ? 1 : 15);
    }
    if (k.opcode == 14) {
      EXPECT_EQ(w.c->m_liveTypeAI.m_General, k.before & 0x40 ? 9 : 0);
    }
  }
}

// The cures take away the effects that cause their condition.
TEST(StateEffects, CuresRemoveTheirCauses) {
  // Each cure must take away the effects listed as its causes and leave a related one alone: 11
  // removes 25 and keeps 78, while 79 removes 78 and keeps 25.
  struct Case {
    uint16_t cure;
    std::vector<uint16_t> causes;
    std::vector<uint16_t> kept;
  } cases[] = {
      {2, {39}, {3}}, {4, {3}, {39}}, {11, {25}, {78}}, {46, {45, 109}, {38}}, {47, {20}, {69}},
      {116, {20}, {69}}, {48, {38}, {63}}, {64, {63}, {38}}, {70, {69}, {20}}, {75, {74}, {76}},
      {77, {76}, {78}}, {79, {78, 76}, {25}}, {81, {80}, {79}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.cure);
    World w;
    for (uint16_t op : k.causes) w.c->TimedEffectList().AddTail(w.Effect(op, 0, 0));
    // The same causes are worn as well, so each cure has two copies to find, one on either list.
    for (uint16_t op : k.causes) w.c->EquippedEffects().AddTail(w.Effect(op, 0, 0, 2));
    for (uint16_t op : k.kept) w.c->TimedEffectList().AddTail(w.Effect(op, 0, 0));
    std::unique_ptr<CActiveEffect> e(w.Effect(k.cure, 0, 0));
    e->ApplyEffect(*w.c);
    for (uint16_t op : k.causes) EXPECT_EQ(w.Count(op), 0) << op;
    for (uint16_t op : k.kept) EXPECT_EQ(w.Count(op), 1) << op;
    EXPECT_TRUE(e->m_bSpent);
  }
}

TEST(StateEffects, PoisonCuresCancelTheirSubEffects) {
  World w;
  for (uint16_t kind : {3, 4}) {
    // Both branches are given the base pointer type, because the conditional operator needs one
    // common type.
    auto s = kind == 3 ? std::unique_ptr<CSubEffectPeriodic>(new CSubEffectPeriodicDamage())
                       : std::unique_ptr<CSubEffectPeriodic>(new CSubEffectPeriodicHarm());
    w.c->m_derivedStats.m_subObjects.Add(std::move(s));
  }
  // The temporary owner deletes the cure at the end of the statement. The sub-effects are marked
  // finished and stay in the list, which is why two entries are still there; opcode 11 ends the
  // first kind and 79 the second.
  std::unique_ptr<CActiveEffect>(w.Effect(11, 0, 0))->ApplyEffect(*w.c);
  const auto& entries = w.c->m_derivedStats.m_subObjects.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.front()->m_finished);
  EXPECT_FALSE(entries.back()->m_finished);
  std::unique_ptr<CActiveEffect>(w.Effect(79, 0, 0))->ApplyEffect(*w.c);
  EXPECT_TRUE(entries.back()->m_finished);
}

// Haste and slow: the overlays, the statistics by the second parameter,
// and a second slow in the same pass that slows once the haste is gone.
TEST(StateEffects, HasteAndSlowCancelEachOther) {
  struct Case {
    uint32_t p2;
    int32_t overlay, s155, s185;
  } cases[] = {{0, 38, 0, 0}, {1, 110, 1, 0}, {2, 38, 0, 1}};
  for (const Case& k : cases) {
    World w;
    // Both statistics start at 7 to tell an untouched value from a written 0. With second
    // parameter 0 statistic 155 keeps its 7 and 185 is cleared; with 1 and 2 both are written.
    w.c->m_derivedStats.SetStat(155, 7), w.c->m_derivedStats.SetStat(185, 7);
    std::unique_ptr<CActiveEffect>(w.Effect(16, 0, k.p2))->ApplyEffect(*w.c);
    EXPECT_TRUE(w.c->HasStateOverlay(k.overlay)) << k.p2;
    EXPECT_EQ(w.c->m_derivedStats.GetStat(155), k.s155 == 0 && k.p2 == 0 ? 7 : k.s155) << k.p2;
    EXPECT_EQ(w.c->m_derivedStats.GetStat(185), k.s185) << k.p2;
  }
  World w;
  w.c->TimedEffectList().AddTail(w.Effect(16, 0, 0));
  // Effects run in list order. Haste sets its bit, this slow only cancels it, and neither bit is
  // left. The slow added below then finds no haste in the same pass and sets 0x10000 with its
  // overlay.
  w.c->TimedEffectList().AddTail(w.Effect(40, 0, 0));
  w.Rebuild(*w.c);
  EXPECT_EQ(w.State() & 0x18000, 0u);
  EXPECT_FALSE(w.c->HasStateOverlay(38));
  w.c->TimedEffectList().AddTail(w.Effect(40, 0, 0));
  w.Rebuild(*w.c);
  EXPECT_EQ(w.State() & 0x18000, 0x10000u);
  EXPECT_TRUE(w.c->HasStateOverlay(41));
  // Haste on a slowed creature only cancels the slow.
  World v;
  v.c->m_derivedStats.m_nState = 0x10000;
  v.c->AddStateOverlay(41);
  std::unique_ptr<CActiveEffect>(v.Effect(16, 0, 0))->ApplyEffect(*v.c);
  EXPECT_EQ(v.State(), 0u);
  EXPECT_FALSE(v.c->HasStateOverlay(41));
  EXPECT_FALSE(v.c->HasStateOverlay(38));
}

// Panic waits while berserk lasts and takes hold at the first pass after.
TEST(StateEffects, PanicWaitsForBerserkToEnd) {
  World w;
  CActiveEffect* berserk = w.Effect(3, 0, 0);
  w.c->TimedEffectList().AddTail(berserk);
  w.Hold(w.Effect(24, 0, 0));
  // The second pass matters: in the first one the copied statistics date from before berserk
  // began, so panic could not see it yet.
  w.Rebuild(*w.c);
  EXPECT_EQ(w.State() & 0x6, 0x2u);
  CEffectList& list = w.c->TimedEffectList();
  // The effect is unlinked before it is deleted, so the list does not keep a dead pointer.
  list.RemoveAt(list.Find(berserk));
  delete berserk;
  w.Rebuild(*w.c);
  // After the removal the first pass still reads berserk from the copied statistics. The second
  // copies a state without it, and bit 0x4 replaces 0x2.
  w.Rebuild(*w.c);
  EXPECT_EQ(w.State() & 0x6, 0x4u);
}

// ---- colours

TEST(ColourEffects, RangesAndTintsAreToldAndRecorded) {
  // The second parameter's low byte is the place, with the location in the high digit and the
  // range 0 to 6 in the low one. Its high word is the speed for opcode 9: 0x00050012 means place
  // 0x12 at speed 5. Exactly 255 asks opcode 8 for all places, while 0x100FF is taken as the
  // single place 0xFF. A place outside the 28 is recorded but not passed to the animation.
  struct Case {
    const char* what;
    uint16_t opcode;
    uint32_t p1, p2;
    int32_t word9C;
    size_t records;
    uint8_t location;  // the one record's, and the animation's
    int32_t speed;
    bool toAnimation;
  } cases[] = {
      {"7 all grey", 7, 72, 255, -1, 28, 0, 0, true},
      {"7 one range", 7, 72, 0x13, -1, 1, 0x13, 0, true},
      {"7 remapped", 7, 72, 0x13, 9, 1, 0x23, 0, true},
      {"7 outside the 28", 7, 72, 0x47, -1, 1, 0x47, 0, false},
      {"9 pulse", 9, 0x00FF0000, 0x00050012, -1, 1, 0x12, 5, true},
      {"9 pulse remapped", 9, 0x00FF0000, 0x00050012, 9, 1, 0x22, 5, true},
      {"9 all", 9, 0x00FF0000, 0x000300FF, -1, 28, 0, 3, true},
      {"8 all", 8, 0x00FF0000, 255, -1, 28, 0, 1, true},
      {"8 not all", 8, 0x00FF0000, 0x100FF, -1, 1, 0xFF, 1, false},
      {"9 range 7 is outside", 9, 0x00FF0000, 0x00010017, -1, 1, 0x17, 1, false},
      {"8 one", 8, 0x00FF0000, 0x36, -1, 1, 0x36, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    auto* anim = new ColourAnimation();
    // The old animation is deleted by hand, as replacing the pointers would lose it. Both pointers
    // are set, since the creature uses one and the fixture the other.
    delete w.c->m_pAnimation;
    w.c->m_pAnimation = w.c->anim = anim;
    std::unique_ptr<CActiveEffect> e(w.Effect(k.opcode, k.p1, k.p2));
    // With -1 the place stays as given. With 9 its high digit changes and the range is kept, so
    // 0x13 is recorded and shown as 0x23.
    e->m_reserved9C = k.word9C;
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    // Colour effects are not used up, because the records have to be made again in every pass.
    EXPECT_FALSE(e->m_bSpent);
    const CCreatureStats& d = w.c->m_derivedStats;
    if (k.opcode == 7) {
      EXPECT_EQ(w.c->m_bColoursChanged, 1);
      ASSERT_EQ(d.m_byteEntries.size(), k.records);
      if (k.records == 28) {
        EXPECT_EQ(anim->all, 72);
        // The 28 records run through four locations of seven ranges. Index 7 is the start of the
        // second location, 0x10, and index 27 is the last range of the last one, 0x36.
        EXPECT_EQ(d.m_byteEntries[7].key, 0x10);
        EXPECT_EQ(d.m_byteEntries[27].key, 0x36);
      } else {
        EXPECT_EQ(d.m_byteEntries[0].key, k.location);
        EXPECT_EQ(d.m_byteEntries[0].value, 72);
        ASSERT_EQ(anim->ranges.size(), k.toAnimation ? 1u : 0u);
        if (k.toAnimation) {
          EXPECT_EQ(anim->ranges[0].range, k.location);
        }
      }
      // Opcode 7 keeps plain colours in its own list; the checks below are for the tints of 8 and
      // 9.
      continue;
    }
    EXPECT_EQ(w.c->m_bColourEffectsChanged, 1);
    ASSERT_EQ(d.m_colourEntries.size(), k.records);
    // The first word packs the fixed 1 in its low byte and the place in the next one. For all
    // places the last record must be 0x36.
    const uint32_t word0 = d.m_colourEntries.back().words[0];
    EXPECT_EQ(word0 & 0xFF, 1u);
    EXPECT_EQ(d.m_colourEntries.back().words[1], 0xFF00u);
    EXPECT_EQ(d.m_colourEntries.back().words[2], uint32_t(k.speed));
    if (k.records == 28) {
      EXPECT_EQ((word0 >> 8) & 0xFF, 0x36u);
      // Although 28 records are made, the animation gets a single call for the whole body.
      ASSERT_EQ(anim->tints.size(), 1u);
      EXPECT_EQ(anim->tints[0].range, 0xFF);
    } else {
      EXPECT_EQ((word0 >> 8) & 0xFF, k.location);
      const bool told = k.toAnimation;
      ASSERT_EQ(anim->tints.size(), told ? 1u : 0u);
      if (told) {
        EXPECT_EQ(anim->tints[0].range, k.location);
      }
      if (told) {
        EXPECT_EQ(anim->tints[0].speed, k.speed);
      }
    }
  }
}

// Of the three colour opcodes only 8 raises the flag when it leaves.
TEST(ColourEffects, ATintLeavingAsksForTheTintsAgain) {
  for (uint16_t opcode : {7, 8, 9}) {
    World w;
    std::unique_ptr<CActiveEffect> e(w.Effect(opcode, 0, 0));
    e->OnRemove(*w.c);
    EXPECT_EQ(w.c->m_bColourEffectsChanged, opcode == 8 ? 1 : 0) << opcode;
  }
}

// ---- healing and maximum hit points

TEST(HealingEffect, ModesAndFlags) {
  // The low word of the second parameter is the mode and the high word holds the flags. Adding and
  // setting stop at the maximum: 15 + 20 ends at 30. The percentage is taken of the maximum and
  // does not stop: 50 % of 30 is 15, and 25 + 15 gives 40. With the raise flag the creature first
  // gets 1 hit point and then the 10, which makes 11.
  struct Case {
    const char* what;
    uint32_t p1, p2;
    int16_t hp, max;
    uint32_t state;
    int32_t after;
    uint32_t stateAfter;
  } cases[] = {
      {"add", 10, 0, 15, 30, 0, 25, 0},
      {"add to the maximum", 20, 0, 15, 30, 0, 30, 0},
      {"set", 20, 1, 15, 30, 0, 20, 0},
      {"set above the maximum", 40, 1, 15, 30, 0, 30, 0},
      {"percentage passes the maximum", 50, 2, 25, 30, 0, 40, 0},
      {"unknown mode", 10, 3, 15, 30, 0, 15, 0},
      {"at 0 does nothing", 10, 0, 0, 30, 0x800, 0, 0x800},
      {"raised first", 10, 0x10000, 0, 30, 0x800, 11, 0},
      {"cured", 10, 0x20000, 15, 30, 0x4000, 25, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    World::SetHp(*w.c, k.hp, k.max);
    w.c->m_derivedStats.m_nState = k.state;
    w.c->m_tempStats.m_nState = k.state;
    w.c->m_baseStats.SetU32(F::kState, k.state);
    std::unique_ptr<CActiveEffect> e(w.Effect(17, k.p1, k.p2));
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.Hp(), k.after);
    EXPECT_EQ(w.Base(), k.stateAfter);
  }
}

// A cure takes every other effect of the timed list away, but for those
// that last beyond death, and cancels poison and harm.
TEST(HealingEffect, ACureEndsTheRunningEffects) {
  World w;
  w.c->TimedEffectList().AddTail(w.Effect(25, 1, 0));
  w.c->TimedEffectList().AddTail(w.Effect(38, 0, 0, 9));
  // The cure stands in the middle of the list, so the removal has to reach an effect before it and
  // one after it. It also goes itself once spent, and only the effect with timing 9 remains.
  w.c->TimedEffectList().AddTail(w.Effect(17, 5, 0x20000));
  w.c->TimedEffectList().AddTail(w.Effect(63, 0, 0));
  w.Rebuild(*w.c);
  EXPECT_EQ(w.Count(25), 0);
  EXPECT_EQ(w.Count(63), 0);
  EXPECT_EQ(w.Count(38), 1);
  EXPECT_EQ(w.Count(17), 0);
  EXPECT_EQ(w.Hp(), 20);
}

TEST(MaximumHitPoints, ModesByTimingAndHealOnce) {
  // Setting keeps the number of missing points: 15 of 30 lacks 15, so a maximum of 20 leaves 5. A
  // rise to 150 % gives 45 and heals the 15 gained. Modes 3 to 5 change the maximum without
  // touching the hit points, and mode 4 uses the low byte alone, so 0x104 becomes 4. A permanent
  // set or percentage writes the base and leaves this pass's statistic at 30, while a permanent
  // add changes both.
  struct Case {
    const char* what;
    uint32_t p1, p2, timing;
    int32_t hp, stat1, base;
    bool spent, permanent;
  } cases[] = {
      {"add heals once", 10, 0, 0, 25, 40, 30, false, false},
      {"set keeps the distance", 20, 1, 0, 5, 20, 30, false, false},
      {"percentage", 150, 2, 0, 30, 45, 30, false, false},
      {"add without healing", 10, 3, 0, 15, 40, 30, false, false},
      {"set one byte", 0x104, 4, 0, 15, 4, 30, false, false},
      {"percentage without healing", 50, 5, 0, 15, 15, 30, false, false},
      {"unknown", 10, 9, 0, 15, 30, 30, false, false},
      {"permanent add", 10, 0, 1, 25, 40, 40, true, true},
      {"permanent set", 20, 1, 1, 5, 30, 20, true, true},
      {"permanent set by mode 4 timing", 20, 1, 4, 5, 30, 20, true, true},
      {"permanent percentage", 200, 2, 9, 45, 30, 60, true, true},
      {"permanent add without healing", 10, 3, 7, 15, 40, 40, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    CActiveEffect* e = w.Effect(18, k.p1, k.p2, k.timing);
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_EQ(w.Hp(), k.hp);
    EXPECT_EQ(w.c->m_derivedStats.GetStat(1), k.stat1);
    EXPECT_EQ(int16_t(w.c->m_baseStats.U16(F::kMaxHitPoints)), k.base);
    EXPECT_EQ(e->m_bSpent, k.spent);
    EXPECT_EQ(e->m_bPermanent, k.permanent);
    // The low bit of m_special is set by the first application whatever the mode, even an unknown
    // one. It goes with the rule that the healing happens once.
    EXPECT_EQ(e->m_special & 1, 1u);
    delete e;
  }
}

// A lasting +10: heals 10 once, later passes raise only the maximum, and
// the end takes back what is above the maximum, not below it.
TEST(MaximumHitPoints, ALastingRiseHealsOnceAndTakesItBack) {
  World w;
  World::SetHp(*w.c, 28, 30);
  // Nine and a die of one side: 10, rolled once.
  CActiveEffect* e = w.Effect(18, 9, 0);
  // A die with one side has a single result, so the rolled amount is fixed: 9 + 1 = 10.
  e->m_diceCount = 1, e->m_diceSides = 1;
  e->m_timing = CActiveEffect::kTimingAbsolute;
  e->m_duration = World::kNow + 30;
  w.Hold(e);
  EXPECT_EQ(w.Hp(), 38);
  EXPECT_EQ(w.c->m_derivedStats.GetStat(1), 40);
  w.Rebuild(*w.c);
  // The pass has raised the maximum to 40 again but must not heal again, or the 38 would grow.
  EXPECT_EQ(w.Hp(), 38);
  EXPECT_EQ(w.c->m_derivedStats.GetStat(1), 40);
  // The clock moves ten ticks beyond the end at 3030, so this pass drops the effect. Taking back
  // all 10 would give 28, but the loss stops at the maximum of 30.
  w.game.m_worldTimer.m_gameTime = World::kNow + 40;
  w.Rebuild(*w.c);
  EXPECT_EQ(w.Count(18), 0);
  EXPECT_EQ(w.Hp(), 30);
  // No effect on a dead or stone creature.
  World v;
  v.c->m_tempStats.m_nState = 0x40;
  std::unique_ptr<CActiveEffect> f(v.Effect(18, 10, 0));
  f->ApplyEffect(*v.c);
  EXPECT_TRUE(f->m_bSpent);
  EXPECT_EQ(v.c->m_derivedStats.GetStat(1), 30);
}

// Leaving, only the rises that healed (modes below 3) and do not last for
// good take back what is above the maximum, never below it.
TEST(MaximumHitPoints, LeavingTakesBackOnlyWhatItGave) {
  // With a maximum of 30 and a rise of 10, 45 falls to 35, 33 falls to 30 and 25 stays. Mode 3
  // gave no hit points and timing 1 does not end, so both leave the 45 alone.
  struct Case {
    uint32_t p2, timing;
    int16_t hp;
    int32_t after;
  } cases[] = {{0, 0, 45, 35}, {0, 0, 33, 30}, {2, 0, 45, 35}, {3, 0, 45, 45}, {0, 1, 45, 45}, {0, 0, 25, 25}};
  for (const Case& k : cases) {
    World w;
    World::SetHp(*w.c, k.hp, 30);
    std::unique_ptr<CActiveEffect> e(w.Effect(18, 10, k.p2, k.timing));
    e->OnRemove(*w.c);
    EXPECT_EQ(w.Hp(), k.after) << k.p2 << "/" << k.timing << " at " << k.hp;
  }
}

// ---- item release


// Released items go to the first free backpack slot of a party member, the
// last free slot of anyone else, or to the ground when nothing is free.
TEST(ItemRelease, MarkedItemsLeaveForTheBackpackOrTheGround) {
  // Both items carry flag 4 and the first one 16 as well (20 = 16 + 4). That bit is the only
  // difference between them, and it lets the item go.
  AttachItem("E7FREE", R"({"type": 2, "flags": 20})");
  AttachItem("E7KEPT", R"({"type": 2, "flags": 4})");
  struct Case {
    const char* what;
    bool party, fullBackpack;
    int to;  // -1: on the ground
  } cases[] = {
      {"party member", true, false, 18},
      {"other creature", false, false, 34},
      {"full backpack", true, true, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    if (k.party) {
      ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
    }
    w.c->m_equipment[1] = std::make_unique<CItemInstance>(CResRef("E7FREE"), 1, 0, 0, 0, 0);
    w.c->m_equipment[2] = std::make_unique<CItemInstance>(CResRef("E7KEPT"), 1, 0, 0, 0, 0);
    if (k.fullBackpack) {
      // Slots 18 to 33 are filled with items that stay. A party member then has no place left,
      // even though another creature would use slot 34.
      for (int s = 18; s <= 33; ++s) w.c->m_equipment[s] = std::make_unique<CItemInstance>(CResRef("E7KEPT"), 1, 0, 0, 0, 0);
    }
    // Opcode 283 is on the list only to be removed: applying opcode 26 must clear it together with
    // the items.
    w.c->TimedEffectList().AddTail(w.Effect(283, 0, 0));
    std::unique_ptr<CActiveEffect> e(w.Effect(26, 0, 0));
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.c->m_equipment[1], nullptr);
    ASSERT_NE(w.c->m_equipment[2], nullptr);
    EXPECT_EQ(w.Count(283), 0);
    if (k.to != -1) {
      ASSERT_NE(w.c->m_equipment[k.to], nullptr);
      EXPECT_EQ(w.c->m_equipment[k.to]->GetItemName(), CResRef("E7FREE"));
      EXPECT_TRUE(PiledItems(*w.b.area).empty());
    } else {
      EXPECT_EQ(PiledItems(*w.b.area), std::vector<std::string>{"E7FREE"});
    }
  }
}

// ---- raising

TEST(RaisingEffect, TheDeadRiseAtOneHitPoint) {
  // Outside the party a creature at -5 can be raised and one at -10 cannot; for a party member -10
  // is no obstacle.
  struct Case {
    const char* what;
    bool party;
    int16_t hp;
    uint32_t p2;
    bool raised;
  } cases[] = {
      {"outside the party", false, -5, 0, true},
      {"outside the party at -10", false, -10, 0, false},
      {"party member at -10", true, -10, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    if (k.party) {
      ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
    }
    World::SetHp(*w.c, k.hp, 30);
    // A second bit stands beside the dead bit 0x800, so the test can see that raising clears that
    // one and keeps 0x1.
    w.c->m_baseStats.SetU32(F::kState, 0x800 | 0x1);
    w.c->m_derivedStats.m_nState = w.c->m_tempStats.m_nState = 0x800;
    // The general type differs from the current one. A raised creature gets the 4 back from here,
    // one that stays dead keeps 0.
    w.c->m_liveSpec.m_General = 4;
    std::unique_ptr<CActiveEffect> e(w.Effect(32, 0, k.p2, 1));
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.Hp(), k.raised ? 1 : k.hp);
    EXPECT_EQ(w.Base(), k.raised ? 0x1u : 0x801u);
    EXPECT_EQ(w.c->m_liveTypeAI.m_General, k.raised ? 4 : 0);
    EXPECT_EQ(w.c->m_bStandUpRequested, k.raised ? 1 : 0);
  }
  // The living are not changed.
  World w;
  std::unique_ptr<CActiveEffect> e(w.Effect(32, 0, 0, 1));
  e->ApplyEffect(*w.c);
  EXPECT_EQ(w.Hp(), 15);
  EXPECT_EQ(w.c->m_bStandUpRequested, 0);
}

// A party member in no area joins its leader; without a leader the effect
// waits for the next pass.
TEST(RaisingEffect, APartyMemberInNoAreaJoinsItsLeader) {
  World w;
  TestCreature* member = w.Make(0, 0, 2, false);
  ASSERT_TRUE(w.game.AddCharacterToParty(member->m_id, -1));
  World::SetHp(*member, 0, 30);
  member->m_baseStats.SetU32(F::kState, 0x800);
  member->m_tempStats.m_nState = 0x800;
  std::unique_ptr<CActiveEffect> e(w.Effect(32, 0, 0, 1));
  // The member is the only one in the party here, so there is no leader to join. The 0 returned
  // keeps the effect for later and the dead bit stays, which is why the same object can be applied
  // again in the second world.
  EXPECT_EQ(e->ApplyEffect(*member), 0u);
  EXPECT_EQ(member->m_baseStats.U32(F::kState), 0x800u);
  World v;
  // The creature that already stands in the area joins first and so leads the member added after
  // it.
  ASSERT_TRUE(v.game.AddCharacterToParty(v.c->m_id, -1));
  member = v.Make(0, 0, 2, false);
  ASSERT_TRUE(v.game.AddCharacterToParty(member->m_id, -1));
  World::SetHp(*member, 0, 30);
  member->m_baseStats.SetU32(F::kState, 0x800);
  member->m_tempStats.m_nState = 0x800;
  EXPECT_EQ(e->ApplyEffect(*member), 1u);
  EXPECT_EQ(member->m_pArea, v.c->m_pArea);
  EXPECT_EQ(int16_t(member->m_baseStats.U16(F::kHitPoints)), 1);
  // The position is the centre of a 16 by 12 search cell, so the remainders are half of each: 8
  // and 6.
  EXPECT_EQ(member->m_pos.x % 16, 8);
  EXPECT_EQ(member->m_pos.y % 12, 6);
}

// The raised member is placed as the area's own placings are, under the
// game's placement flag, which is down again once it stands there.
TEST(RaisingEffect, TheRaisedMemberIsPlacedUnderThePlacementFlag) {
  // Notes the game's placement flag at the moment of placing, before the real work is done. The
  // initial -1 would show that the creature was never placed.
  struct Placed : TestCreature {
    void AddToArea(CGameArea* area, const CPoint& pos, int32_t height, uint8_t kind) override {
      if (const CMerGame* g = GetGame()) flag = g->m_bAreaLoadPlacement;
      TestCreature::AddToArea(area, pos, height, kind);
    }
    int flag = -1;
  };
  World w;
  ASSERT_TRUE(w.game.AddCharacterToParty(w.c->m_id, -1));
  // The fixture's Make builds plain test creatures, so this one is set up by hand: it is
  // registered to get an id and then handed to the world, which owns it. The raw pointer stays
  // valid because the world keeps the object.
  auto own = std::make_unique<Placed>();
  Placed* member = own.get();
  int32_t id = -1;
  CObjectRegistry::Add(id, member);
  member->m_id = id;
  member->m_liveTypeAI.m_EnemyAlly = member->m_fileSpec.m_EnemyAlly = 2;
  w.creatures.push_back(std::move(own));
  ASSERT_TRUE(w.game.AddCharacterToParty(member->m_id, -1));
  World::SetHp(*member, 0, 30);
  member->m_baseStats.SetU32(F::kState, 0x800);
  member->m_derivedStats.m_nState = member->m_tempStats.m_nState = 0x800;
  member->AddEffect(w.Effect(32, 0, 0, 1), 1, true, true);
  EXPECT_EQ(member->m_pArea, w.c->m_pArea);
  EXPECT_EQ(member->flag, 1);
  EXPECT_EQ(w.game.m_bAreaLoadPlacement, 0);
}

// Healing with the raise flag raises a creature outside the party only
// above -10; below, it still heals, and the creature stays dead.
TEST(RaisingEffect, HealingThatRaisesUsesTheSameRule) {
  for (int16_t hp : {-9, -10}) {
    World w;
    World::SetHp(*w.c, hp, 30);
    w.c->m_baseStats.SetU32(F::kState, 0x800);
    w.c->m_tempStats.m_nState = 0x800;
    std::unique_ptr<CActiveEffect> e(w.Effect(17, 5, 0x10000));
    e->ApplyEffect(*w.c);
    // At -9 the creature is raised to 1 and healed by 5, giving 6. At -10 only the 5 are added,
    // which gives -5, and the dead bit stays.
    EXPECT_EQ(w.Hp(), hp == -9 ? 6 : -5) << hp;
    EXPECT_EQ(w.Base() & 0x800, hp == -9 ? 0u : 0x800u) << hp;
  }
}

// ---- conditions of the higher range

TEST(Conditions, SettersByTiming) {
  // A passing effect sets its bit for the pass and nothing in the base; a permanent one usually
  // writes both and is spent. Two rows differ: 76 stays in force even with the permanent timing
  // and leaves the base alone, and 45 sets 0x28 for the pass but only 0x8 in the base.
  struct Case {
    uint16_t opcode;
    uint32_t p2, timing;
    uint32_t state, base;
    bool spent;
    int32_t overlay;
  } cases[] = {
      {38, 0, 0, 0x1000, 0, false, -1},
      {38, 0, 1, 0x1000, 0x1000, true, -1},
      {63, 0, 1, 0x20000, 0x20000, true, -1},
      {69, 0, 0, 0x200000, 0, false, -1},
      {76, 0, 1, 0x100000, 0, false, -1},
      {128, 0, 0, 0x80000000, 0, false, -1},
      {128, 0, 1, 0x80000000, 0x80000000, true, -1},
      {45, 0, 0, 0x28, 0, false, 55},
      {45, 0, 1, 0x28, 0x8, true, 55},
      {65, 0, 0, 0x20000000, 0, false, -1},
      {40, 0, 0, 0x10000, 0, false, 41},
      {74, 0, 0, 0x40000, 0, false, 8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.opcode);
    World w;
    std::unique_ptr<CActiveEffect> e(w.Effect(k.opcode, 0, k.p2, k.timing));
    EXPECT_EQ(e->ApplyEffect(*w.c), 1u);
    EXPECT_EQ(w.State(), k.state);
    EXPECT_EQ(w.Base(), k.base);
    EXPECT_EQ(e->m_bSpent, k.spent);
    if (k.overlay != -1) {
      EXPECT_TRUE(w.c->HasStateOverlay(k.overlay));
    }
    if (k.opcode == 45) {
      // The stun also sets statistic 58, the one the hold of opcode 109 sets.
      EXPECT_EQ(w.c->m_derivedStats.GetStat(58), 1);
    }
    if (k.opcode == 76) {
      EXPECT_EQ(w.c->m_derivedStats.GetStat(38), 3);
    }
  }
}

TEST(Conditions, DeadCreaturesAreNotStunnedNorBlurred) {
  World w;
  // The dead bit is put where the effects read the current state, not into the result of the pass.
  // State therefore stays 0 if they do nothing.
  w.c->m_tempStats.m_nState = 0x800;
  w.c->m_baseStats.SetU32(F::kState, 0x800);
  std::unique_ptr<CActiveEffect>(w.Effect(45, 0, 0))->ApplyEffect(*w.c);
  std::unique_ptr<CActiveEffect>(w.Effect(65, 0, 0))->ApplyEffect(*w.c);
  EXPECT_EQ(w.State(), 0u);
  EXPECT_FALSE(w.c->HasStateOverlay(55));
  EXPECT_TRUE(w.queue.pending.empty());
  // The living are blurred on every machine once.
  World v;
  std::unique_ptr<CActiveEffect>(v.Effect(65, 0, 0))->ApplyEffect(*v.c);
  ASSERT_EQ(v.queue.pending.size(), 1u);
  auto* m = dynamic_cast<CNetMessageSpriteVisualState*>(v.queue.pending.front().get());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->m_code, 0);
  EXPECT_EQ(m->m_on, 1);
  // Applying the effect only posts the message. The creature's blur mark changes when the message
  // is delivered, and the next application then posts nothing more.
  v.queue.Flush();
  EXPECT_EQ(v.c->m_bBlur, 1);
  v.c->m_bStatsLive = 0;
  std::unique_ptr<CActiveEffect>(v.Effect(65, 0, 0))->ApplyEffect(*v.c);
  EXPECT_TRUE(v.queue.pending.empty());
}

// A cure of invisibility is held off by the protection of opcode 69,
// except during the countdown after a cutscene starts.
TEST(Conditions, InvisibilityCureAndTheProtection) {
  for (uint32_t countdown : {0u, 10u}) {
    World w;
    w.game.m_nCutsceneCountdown = countdown;
    w.c->m_derivedStats.m_nState = 0x400010;
    w.c->m_baseStats.SetU32(F::kState, 0x400010);
    // The protection bit stands in the current statistics, the invisibility bits in the result and
    // the base. While it holds, the cure is spent without clearing the bits or removing the
    // causing effect; with a countdown of 10 it does both.
    w.c->m_tempStats.m_nState = 0x200000;
    w.c->TimedEffectList().AddTail(w.Effect(20, 0, 0));
    std::unique_ptr<CActiveEffect> e(w.Effect(47, 0, 0));
    e->ApplyEffect(*w.c);
    EXPECT_TRUE(e->m_bSpent);
    EXPECT_EQ(w.State(), countdown ? 0u : 0x400010u) << countdown;
    EXPECT_EQ(w.Count(20), countdown ? 0 : 1) << countdown;
  }
}

// Opcode 64 clears only its own bit; bits set earlier in the pass stay.
TEST(Conditions, ACureClearsOnlyItsBit) {
  World w;
  w.c->TimedEffectList().AddTail(w.Effect(38, 0, 0));
  w.c->TimedEffectList().AddTail(w.Effect(63, 0, 0));
  // A worn copy is added so that the cure has to look beyond the timed list. The cure is last on
  // that list and finds its bit already set in the same pass.
  w.c->EquippedEffects().AddTail(w.Effect(63, 0, 0, 2));
  w.c->TimedEffectList().AddTail(w.Effect(64, 0, 0));
  w.Rebuild(*w.c);
  EXPECT_EQ(w.State(), 0x1000u);
  EXPECT_EQ(w.Count(63), 0);
  EXPECT_EQ(w.Count(64), 0);
}

TEST(Conditions, SleepLiesDownAndBringsItsWaking) {
  World w;
  // A leftover wake counter must be reset when sleep begins, so the check below expects 0.
  w.c->m_nWakeCounters[0] = 5;
  CActiveEffect* e = w.Effect(39, 0, 1);
  e->m_timing = CActiveEffect::kTimingAbsolute;
  e->m_duration = World::kNow + 150;
  w.Hold(e);
  EXPECT_EQ(w.State() & 0x21, 0x21u);
  EXPECT_TRUE(w.c->m_derivedStats.HasFlag256(36));
  EXPECT_EQ(w.c->m_nSequence, 16);
  EXPECT_EQ(w.c->m_bLieDownRequested, 1);
  EXPECT_EQ(w.c->m_bAsleep, 1);
  EXPECT_EQ(w.c->m_nWakeCounters[0], 0);
  EXPECT_TRUE(w.c->HasStateOverlay(14));
  CActiveEffect* wake = w.c->TimedEffectList().FindByOpcode(138);
  ASSERT_NE(wake, nullptr);
  // The waking effect takes over the second parameter of the sleep and names the sleeper itself as
  // its source.
  EXPECT_EQ(wake->m_param2, 1u);
  EXPECT_EQ(wake->m_sourceId, w.c->m_id);
  // One waking effect only, however many passes.
  w.Rebuild(*w.c);
  EXPECT_EQ(w.Count(138), 1);
  // Waking clears the sleep and stands the sleeper up.
  std::unique_ptr<CActiveEffect>(w.Effect(2, 0, 0))->ApplyEffect(*w.c);
  EXPECT_EQ(w.Count(39), 0);
  EXPECT_EQ(w.State() & 0x1, 0u);
  EXPECT_EQ(w.c->m_bStandUpRequested, 1);
  EXPECT_EQ(w.c->m_bAsleep, 0);
}

TEST(Conditions, HoldByCreatureType) {
  // The second parameter chooses what is compared: 2 the EA, 8 the alignment, 9 the kit and 12
  // accepts anyone. For the alignment a zero digit is ignored, so 0x20 matches 0x21 but not 0x31,
  // 3 matches 0x23, and 0x21 needs both digits.
  struct Case {
    const char* what;
    uint32_t p1, p2;
    uint8_t alignment;
    bool held;
  } cases[] = {
      {"EA", 255, 2, 0x11, true},
      {"EA other", 2, 2, 0x11, false},
      {"alignment high nibble", 0x20, 8, 0x21, true},
      {"alignment other nibble", 0x20, 8, 0x31, false},
      {"alignment low nibble", 3, 8, 0x23, true},
      {"alignment exact", 0x21, 8, 0x21, true},
      {"kit", 0x40000001, 9, 0x11, true},
      {"kit other", 0x40000002, 9, 0x11, false},
      {"any", 5, 12, 0x11, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    w.c->m_liveTypeAI.m_Alignment = k.alignment;
    // The kit is stored as two halves with the high one first: 0x4000 and 0x0001 are compared as
    // 0x40000001.
    w.c->m_baseStats.SetU16(0x244, 0x4000);
    w.c->m_baseStats.SetU16(0x246, 0x0001);
    std::unique_ptr<CActiveEffect> e(w.Effect(109, k.p1, k.p2));
    e->ApplyEffect(*w.c);
    EXPECT_EQ(w.State(), k.held ? 0x20u : 0u);
    EXPECT_EQ(w.c->m_derivedStats.GetStat(58), k.held ? 1 : 0);
    EXPECT_FALSE(e->m_bSpent);
  }
  World w;
  w.c->m_bDropFlag = 1;
  std::unique_ptr<CActiveEffect> e(w.Effect(109, 0, 2));
  // With m_special set, a raised drop flag is used up and adds 0x80 to the hold's 0x20, giving
  // 0xA0. A first parameter of 0 fits any creature.
  e->m_special = 1;
  e->ApplyEffect(*w.c);
  EXPECT_EQ(w.State(), 0xA0u);
  EXPECT_EQ(w.c->m_bDropFlag, 0);
}

TEST(Conditions, IdentityChanges) {
  // Opcode 56 swaps the two alignment digits: 19 is 0x13 and becomes 0x31, which is 49, while 20
  // is left alone. For 72 the second parameter picks the identity byte and the first is its new
  // value. An index of 7 changes nothing, yet the effect is still spent.
  struct Case {
    const char* what;
    uint16_t opcode;
    uint32_t p1, p2, timing;
    uint8_t alignment, fileAlignment, race, fileRace;
    bool spent;
  } cases[] = {
      {"56 mirrors", 56, 0, 0, 0, 49, 19, 1, 1, false},
      {"56 leaves 20", 56, 0, 0, 1, 20, 20, 1, 1, true},
      {"57 sets", 57, 0, 0x33, 0, 0x33, 19, 1, 1, false},
      {"57 for good", 57, 0, 0x33, 1, 0x33, 0x33, 1, 1, true},
      {"72 race", 72, 6, 2, 0, 19, 19, 6, 1, false},
      {"72 race for good", 72, 6, 2, 1, 19, 19, 6, 6, true},
      {"72 beyond the bytes", 72, 6, 7, 1, 19, 19, 1, 1, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    CScriptObjectSpec spec = w.c->m_liveTypeAI;
    // The name is compared as a std::string, since comparing two char pointers would compare
    // addresses.
    spec.m_Alignment = k.what == std::string("56 leaves 20") ? 20 : 19;
    spec.m_Race = 1;
    // All three identities start equal, so a change that reaches the file identity can only come
    // from the permanent timing.
    w.c->m_liveTypeAI = w.c->m_liveSpec = w.c->m_fileSpec = spec;
    std::unique_ptr<CActiveEffect> e(w.Effect(k.opcode, k.p1, k.p2, k.timing));
    e->ApplyEffect(*w.c);
    EXPECT_EQ(w.c->m_liveTypeAI.m_Alignment, k.alignment);
    EXPECT_EQ(w.c->m_liveSpec.m_Alignment, k.alignment);
    EXPECT_EQ(w.c->m_fileSpec.m_Alignment, k.fileAlignment);
    EXPECT_EQ(w.c->m_liveTypeAI.m_Race, k.race);
    EXPECT_EQ(w.c->m_fileSpec.m_Race, k.fileRace);
    EXPECT_EQ(e->m_bSpent, k.spent);
  }
}

TEST(Conditions, BlindnessPenaltiesAndRolledLength) {
  World w;
  // Starting at 1 shows that the penalty of 4 is added to the statistic and does not replace it.
  w.c->m_derivedStats.SetStat(7, 1);
  CActiveEffect* e = w.Effect(74, 0, 0, 1);
  e->ApplyEffect(*w.c);
  EXPECT_EQ(w.Base() & 0x40000, 0x40000u);
  EXPECT_EQ(int8_t(w.c->m_baseStats.U8(0x52)), 4);
  EXPECT_EQ(w.c->m_baseStats.U16(0x46), 4);
  EXPECT_EQ(w.c->m_derivedStats.GetStat(7), 5);
  EXPECT_TRUE(e->m_bSpent);
  // A second pass of the base finds it set and adds nothing more.
  e->ApplyEffect(*w.c);
  EXPECT_EQ(int8_t(w.c->m_baseStats.U8(0x52)), 4);
  e->OnRemove(*w.c);
  EXPECT_FALSE(w.c->HasStateOverlay(8));
  delete e;
  // Three dice of one side: 300 ticks; without the second parameter the
  // duration stays.
  for (uint32_t p2 : {0u, 1u}) {
    // The low word is the number of dice and the high word their sides: 3 dice of 1 give 3, at 100
    // ticks each. The end is then the game time plus 300, which is 3300.
    std::unique_ptr<CActiveEffect> f(w.Effect(74, 0x00010003, p2));
    f->m_duration = 77;
    f->OnAddSpecific(*w.c);
    EXPECT_EQ(f->m_duration, p2 ? World::kNow + 300 : 77u) << p2;
  }
}

TEST(Conditions, TheBoostStaysAloneAndReapplies) {
  World w;
  w.c->TimedEffectList().AddTail(w.Effect(80, 0, 0));
  w.c->TimedEffectList().AddTail(w.Effect(80, 0, 0));
  w.Rebuild(*w.c);
  // Two boosts on the list must not add up: after one pass a single effect is left, with 50 in
  // statistic 51. The second pass shows that the survivor does not remove itself.
  EXPECT_EQ(w.Count(80), 1);
  EXPECT_EQ(w.c->m_derivedStats.GetStat(51), 50);
  EXPECT_TRUE(w.c->m_derivedStats.HasFlag256(38));
  w.Rebuild(*w.c);
  EXPECT_EQ(w.Count(80), 1);
}

}  // namespace
}  // namespace vortan::testing
