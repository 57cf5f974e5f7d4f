// The statistic-modifier effects through a creature's rebuild: modes, timing, bounds and the members with rules of their own.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/StatModifierFixture.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

using statmod::Fx;
using statmod::Make;
using statmod::Rebuild;

// A row can check a statistic, a base byte or both. Permanent effects use both, since the change
// must be stored in the base and also show in the statistic rebuilt from it.
struct Case {
  const char* name;
  std::function<void(CGameSprite&)> setUp;
  std::vector<Fx> effects;
  int32_t stat;  // 0: check only the base byte
  int32_t value;
  // With 0 meaning no check, the byte at offset 0 itself can't be tested through a row.
  int32_t baseOffset = 0;  // 0: no base check
  // Compared with an unsigned read, so negative bytes are written as patterns: -6 is 0xFA and -20
  // is 0xEC.
  int32_t baseValue = 0;
  int32_t effectsLeft = -1;  // -1: not checked
};

void SetByte(CGameSprite& c, uint16_t offset, uint8_t v) { c.m_baseStats.SetU8(offset, v); }

// A percentage is of the base alone, so order doesn't matter: 15 * 50 / 100 = 7, plus 4 is 11,
// where (15 + 4) / 2 would be 9. Armour class improves downwards, 5 - 2 = 3, and -18 - 5 = -23 is
// held at -20. Attacks are codes: a quarter of one attack gives code 6, yet an add treats codes as
// plain numbers, 1 + 6 = 7. Parameters read as signed bytes drop the higher bits: 0x1F0 is 0xF0,
// or -16, and 10 - 16 = -6.
TEST(StatModifiers, ModesTimingAndBounds) {
  const Case cases[] = {
      {"percentage of the base with an add", [](CGameSprite& c) { SetByte(c, 0x23C, 15); },
       {{15, 50, 2}, {15, 4, 0}}, 40, 11},
      {"add then percentage", [](CGameSprite& c) { SetByte(c, 0x23C, 15); }, {{15, 4, 0}, {15, 50, 2}}, 40, 11},
      {"permanent add stops at 25 and leaves", [](CGameSprite& c) { SetByte(c, 0x23E, 23); },
       {{6, 5, 0, 1}}, 42, 25, 0x23E, 25, 0},
      {"set then add", [](CGameSprite& c) { SetByte(c, 0x23D, 9); }, {{10, 12, 1}, {10, 3, 0}}, 41, 15},
      {"add then set", [](CGameSprite& c) { SetByte(c, 0x23D, 9); }, {{10, 3, 0}, {10, 12, 1}}, 41, 15},
      {"the later set wins", [](CGameSprite& c) { SetByte(c, 0x23A, 9); }, {{19, 12, 1}, {19, 7, 1}}, 38, 7},
      {"equipped sets come first", [](CGameSprite& c) { SetByte(c, 0x23A, 9); },
       {{19, 7, 1}, {19, 12, 1, 0, 0, true}}, 38, 7},
      {"a set below the bound of statistic 202", [](CGameSprite& c) {
         // 9 differs from both 0 and 1, so neither this row nor the next can pass if the set
         // doesn't happen.
         SetByte(c, 0x23E, 9);
         // With 1 here, the set of 0 is raised to 1; the next row is the same without it and gets
         // 0.
         c.m_derivedStats.SetStat(202, 1);
       },
       {{6, 0, 1}}, 42, 1},
      {"a set without statistic 202", [](CGameSprite& c) { SetByte(c, 0x23E, 9); }, {{6, 0, 1}}, 42, 0},
      {"an unknown mode stays and does nothing", [](CGameSprite& c) { SetByte(c, 0x23E, 9); }, {{6, 5, 4}}, 42, 9, 0,
       0, 1},
      {"armour class kind 16 sets a better value", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kArmorClass, 5); },
       {{0, 3, 16}}, 2, 3},
      {"armour class kind 16 keeps a better one", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kArmorClass, 1); },
       {{0, 3, 16}}, 2, 1},
      {"armour class improves by the amount", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kArmorClass, 5); },
       {{0, 2, 0}}, 2, 3},
      {"armour class kind 4", [](CGameSprite& c) { c.m_baseStats.SetU16(0x4E, 0); }, {{0, 2, 4}}, 5, -2},
      {"armour class permanent within -20", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kArmorClass, uint16_t(-18)); },
       {{0, 5, 0, 1}}, 2, -20, 0, 0, 0},
      {"armour class unknown kind", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kArmorClass, 5); }, {{0, 3, 3}}, 2,
       5},
      {"a quarter attack is half an attack", [](CGameSprite& c) { SetByte(c, F::kAttacks, 1); }, {{1, 25, 2}}, 8, 6},
      {"a fifth of an attack is one attack", [](CGameSprite& c) { SetByte(c, F::kAttacks, 1); }, {{1, 20, 2}}, 8, 1},
      {"attacks add codes as numbers", [](CGameSprite& c) { SetByte(c, F::kAttacks, 1); }, {{1, 6, 0}}, 8, 7},
      {"attacks set is held at 10", [](CGameSprite& c) { SetByte(c, F::kAttacks, 1); }, {{1, 12, 1}}, 8, 10},
      {"mode 3 silences every attacks effect", [](CGameSprite& c) { SetByte(c, F::kAttacks, 2); },
       {{1, 4, 1}, {1, 5, 3}}, 8, 2},
      {"permanent resistance stops at 127", [](CGameSprite& c) { SetByte(c, 0x5C, 120); }, {{27, 20, 0, 1}}, 17, 127,
       0x5C, 127, 0},
      {"permanent resistance reads a signed byte", [](CGameSprite& c) { SetByte(c, 0x5A, 10); },
       {{28, 0x1F0, 0, 1}}, 15, -6, 0x5A, 0xFA},
      {"luck set reads a signed byte", [](CGameSprite&) {}, {{22, 0xFE, 1}}, 32, -2},
      {"saving throws subtract", [](CGameSprite& c) { SetByte(c, 0x54, 10); }, {{33, 3, 0}}, 9, 7},
      {"saving throws permanent keep -20", [](CGameSprite& c) { SetByte(c, 0x55, 2); }, {{34, 30, 0, 1}}, 0, 0,
       0x55, 0xEC},
      // A save better than 0 is kept as a signed byte and rebuilt as it is.
      {"a permanent save set below 0", [](CGameSprite& c) { SetByte(c, 0x54, 5); }, {{33, -5, 1, 1}}, 9, -5,
       0x54, 0xFB, 0},
      {"a permanent save lowered from below 0", [](CGameSprite& c) { SetByte(c, 0x54, 0xFB); }, {{33, 3, 0, 1}}, 9,
       -8, 0x54, 0xF8, 0},
      {"all saves lowered from below 0", [](CGameSprite& c) { SetByte(c, 0x55, 0xFB); }, {{325, 3, 0, 1}}, 10, -8,
       0x55, 0xF8, 0},
      {"a save below 0 held at -20", [](CGameSprite& c) { SetByte(c, 0x56, 0xF0); }, {{35, 9, 0, 1}}, 11, -20, 0x56,
       0xEC, 0},
      {"saving throw mode 3 lowers once more", [](CGameSprite& c) { SetByte(c, 0x56, 10); }, {{35, 2, 3}}, 11, 6},
      {"morale with special 0 becomes 10 and leaves", [](CGameSprite& c) { SetByte(c, F::kMorale, 3); },
       {{23, 5, 0}}, 0, 0, F::kMorale, 10, 0},
      {"morale stays on a berserk creature", [](CGameSprite& c) {
         SetByte(c, F::kMorale, 3);
         // Without this bit, special 0 would make morale 10 and end the effect, as in the row
         // before. With it the effect leaves too, but the byte keeps its 3.
         c.m_derivedStats.m_nState = 0x2;
       },
       {{23, 5, 0}}, 0, 0, F::kMorale, 3, 0},
      {"morale with a special repeats and stops at 20", [](CGameSprite& c) { SetByte(c, F::kMorale, 18); },
       {{23, 5, 0, 0, 1}}, 0, 0, F::kMorale, 20, 1},
      {"dexterity rise never passes 20", [](CGameSprite& c) { SetByte(c, 0x23C, 20); }, {{15, 0, 3, 1}}, 40, 20,
       0x23C, 20, 0},
      {"dexterity rise above 20 does nothing", [](CGameSprite& c) { SetByte(c, 0x23C, 21); }, {{15, 0, 3, 1}}, 40,
       21, 0x23C, 21, 0},
      {"dexterity rise by at least 1", [](CGameSprite& c) { SetByte(c, 0x23C, 12); }, {{15, 0, 3, 1}}, 40, 13,
       0x23C, 13, 0},
  };
  for (const Case& k : cases) {
    SeedRand15(7);
    CGameSprite c;
    // Filled before setUp, so that the derived values some rows write, statistic 202 and the state
    // bits, are still there when Rebuild copies them.
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats);
    k.setUp(c);
    for (const Fx& f : k.effects) (f.equipped ? c.EquippedEffects() : c.TimedEffectList()).AddTail(Make(f));
    Rebuild(c);
    // Rows with 0 here, such as those for morale, look only at the base byte.
    if (k.stat != 0) {
      EXPECT_EQ(c.m_derivedStats.GetStat(k.stat), k.value) << k.name;
    }
    if (k.baseOffset != 0) {
      EXPECT_EQ(c.m_baseStats.U8(uint16_t(k.baseOffset)), k.baseValue) << k.name;
    }
    if (k.effectsLeft != -1) {
      EXPECT_EQ(c.TimedEffectList().GetCount() + c.EquippedEffects().GetCount(), k.effectsLeft) << k.name;
    }
  }
}

// The resistance of statistic 73 reads the snapshot: a lowering add waits
// while it stands at exactly 100, and the percentage is of the snapshot.
TEST(StatModifiers, SnapshotResistance) {
  // The creature's own resistance is 0, so an add shows as its bare amount. Only the first row
  // waits: at 99 and at 101 the same -10 applies, and so does a raise at 100. Mode 2 takes 50
  // percent of 100, and the set of 300 is held at 127.
  const struct {
    int32_t snapshot;
    int32_t param1;
    uint32_t mode;
    int32_t expect;
  } cases[] = {{100, -10, 0, 0}, {99, -10, 0, -10}, {101, -10, 0, -10}, {100, 10, 0, 10}, {100, 50, 2, 50}, {60, 300, 1, 127}};
  for (const auto& k : cases) {
    CGameSprite c;
    // Written to the derived statistics, which Rebuild copies to the snapshot before it works them
    // out again.
    c.m_derivedStats.SetStat(73, k.snapshot);
    c.TimedEffectList().AddTail(Make({31, k.param1, k.mode}));
    Rebuild(c);
    EXPECT_EQ(c.m_derivedStats.GetStat(73), k.expect) << k.snapshot << " " << k.param1 << " " << k.mode;
    // Holds for the waiting add too: it stays on the list instead of being used up.
    EXPECT_EQ(c.TimedEffectList().GetCount(), 1);
  }
}

// The saving-throw lowering of mode 3 happens once: the second rebuild
// keeps only the add.
TEST(StatModifiers, SaveLoweringIsOnce) {
  CGameSprite c;
  c.m_baseStats.SetU8(0x54, 10);
  c.TimedEffectList().AddTail(Make({33, 2, 3}));
  Rebuild(c);
  // 10 - 2 for the add and another 2 for the lowering of the first pass.
  EXPECT_EQ(c.m_derivedStats.GetStat(9), 6);
  Rebuild(c);
  // 10 - 2 = 8. The extra lowering must not have reached the base byte, or it would still count
  // here.
  EXPECT_EQ(c.m_derivedStats.GetStat(9), 8);
}

// A mode-3 attacks effect silences the attacks effects of the pass only
// while it is on the creature: one that runs out in the pass silenced those
// before it, not those after it, and every effect of the next pass counts.
TEST(StatModifiers, AnAttacksSilencerCountsOnlyWhileItIsOn) {
  // Fx can't describe an effect that runs out, as Make gives every effect a duration of 1000, so
  // the flag is kept beside it.
  struct Attacks {
    Fx fx;
    bool runsOut = false;
  };
  // Builds a new creature for each call and returns its attacks after the given number of
  // rebuilds, so that the checks below can compare whole scenarios with each other.
  auto attacks = [](const std::vector<Attacks>& list, int rebuilds) {
    CGameSprite c;
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats);
    // The base of 2 is what statistic 8 shows when every attacks effect is silenced.
    SetByte(c, F::kAttacks, 2);
    for (const Attacks& a : list) {
      CActiveEffect* e = Make(a.fx);
      // An absolute time of 0 has already passed, so the effect runs out in the first pass that
      // meets it. The comma keeps both assignments under the if.
      if (a.runsOut) e->m_timing = CActiveEffect::kTimingAbsolute, e->m_duration = 0;
      (a.fx.equipped ? c.EquippedEffects() : c.TimedEffectList()).AddTail(e);
    }
    for (int i = 0; i < rebuilds; ++i) Rebuild(c);
    return c.m_derivedStats.GetStat(8);
  };
  // silencer and runsOut are the same effect and differ only in whether it runs out.
  const Attacks before{{1, 4, 0}}, after{{1, 1, 0}}, silencer{{1, 5, 3}}, runsOut{{1, 5, 3}, true};
  const Attacks equippedAfter{{1, 1, 0, 0, 0, true}};
  // The two ASSERTs make the checks below mean something: after must change the base value, and
  // before must change the result once more, or silenced and counted effects would look alike.
  ASSERT_NE(attacks({after}, 1), 2);
  ASSERT_NE(attacks({before, after}, 1), attacks({after}, 1));
  // Back to the base 2: while it stays on, the silencer works on the effects on both sides of it.
  EXPECT_EQ(attacks({before, silencer, after}, 1), 2);
  // Equal to after alone: before was silenced when the pass reached it, while after came once the
  // silencer was gone.
  EXPECT_EQ(attacks({before, runsOut, after}, 1), attacks({after}, 1));
  // The first rebuild took the silencer off, so in the second both effects count.
  EXPECT_EQ(attacks({before, runsOut, after}, 2), attacks({before, after}, 1));
  // The equipped list's pass runs first: the silencer of the timed list
  // holds there until it runs out in the timed pass.
  EXPECT_EQ(attacks({equippedAfter, runsOut}, 1), 2);
  // In the second rebuild the silencer is gone before the equipped pass starts, so the equipped
  // effect counts just as it would on the timed list.
  EXPECT_EQ(attacks({runsOut, equippedAfter}, 2), attacks({after}, 1));
}

}  // namespace
}  // namespace vortan::testing
