// The statistic modifiers of the higher opcodes through a creature's rebuild: each table by opcode, mode and timing, the bundles and the members with bodies of their own.
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/StatModifierFixture.h"
#include "effects/TimedSubEffects.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "rules/tables/RulesFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

using statmod::Fx;
using statmod::Make;
using statmod::Rebuild;

// Ended effects are taken off their list, so 0 after a rebuild means nothing is left to apply on
// the next one. Both lists are counted, as a row may put its effects in either.
int32_t Left(CGameSprite& c) { return c.TimedEffectList().GetCount() + c.EquippedEffects().GetCount(); }

// One row: the creature's set-up, its effects, what to read after one
// rebuild and the value wanted; the effects left (-1: not checked).
struct Case {
  const char* name;
  // Must hold something callable, since RunCases calls it without a check and an empty
  // std::function throws. Rows that need no set-up pass Nothing.
  std::function<void(CGameSprite&)> setUp;
  std::vector<Fx> effects;
  // Called after the rebuild. The 64-bit result lets a row read an unsigned 32-bit value without
  // it turning negative.
  std::function<int64_t(CGameSprite&)> read;
  int64_t want;
  int32_t left = -1;
};

// Reads the finished statistic, in which sets and adds are already joined: for 305, an add of 3
// and a set of 10 read as 13.
std::function<int64_t(CGameSprite&)> Stat(int32_t id) {
  return [id](CGameSprite& c) { return c.m_derivedStats.GetStat(id); };
}
// Reads the separate store that some adds go to, which tells the two routes apart: a 233 add of 3
// to 89 shows here, while the same add to 92 leaves this at 0 and shows through Stat.
std::function<int64_t(CGameSprite&)> Bonus(int32_t id) {
  return [id](CGameSprite& c) { return c.m_bonusStats.GetStat(id); };
}
// Reads the byte unsigned, so a negative result must be wanted as its byte pattern or cast to
// int8_t first.
std::function<int64_t(CGameSprite&)> Byte(uint16_t offset) {
  return [offset](CGameSprite& c) { return c.m_baseStats.U8(offset); };
}
// Captures by value, because the row keeps the closure and calls it after this function has
// returned.
std::function<void(CGameSprite&)> SetByte(uint16_t offset, uint8_t v) {
  return [offset, v](CGameSprite& c) { c.m_baseStats.SetU8(offset, v); };
}
// Writes the derived value that Rebuild copies to m_tempStats before the passes run. This is how a
// row seeds the snapshot: 40 put in statistic 72 makes a 50 percent effect give 20.
std::function<void(CGameSprite&)> SetStat(int32_t id, int32_t v) {
  return [id, v](CGameSprite& c) { c.m_derivedStats.SetStat(id, v); };
}
void Nothing(CGameSprite&) {}

// Gives each row a creature of its own and a single rebuild, so no row sees the effects or values
// of another. The checks are EXPECT with the row's name, so a failing row is named and the rest
// still run.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    // Reseeded for each row, so adding or moving rows can't change the draws another row gets.
    SeedRand15(7);
    CGameSprite c;
    // Has to come before setUp, or it would overwrite what SetStat or a state bit put into the
    // derived statistics. A base byte written by setUp is therefore not in the first snapshot,
    // only in the base that the rebuild starts from.
    c.m_derivedStats.SetFromBaseStats(c.m_baseStats);
    k.setUp(c);
    // AddTail keeps the row's order within a list, which pairs such as the 167 set and add depend
    // on.
    for (const Fx& f : k.effects) (f.equipped ? c.EquippedEffects() : c.TimedEffectList()).AddTail(Make(f));
    Rebuild(c);
    EXPECT_EQ(k.read(c), k.want) << k.name;
    if (k.left != -1) {
      EXPECT_EQ(Left(c), k.left) << k.name;
    }
  }
}

// Saves and 54 subtract, so a negative amount raises: 10 - (-30) = 40, held at 25 for byte 0x57
// and at 20 for 0x58. Save mode 3 takes its amount twice on this first pass, 10 - 2 - 2 = 6. For
// 92, 65537 percent of 100 stops at 255, where the low byte alone would give 1. The 95 add wraps,
// 250 + 10 = 260, which is 4. For 104, 3000000000 * 2 wraps in 32 bits to 1705032704 before the
// division by 100 gives 17050327.
TEST(StatModifierRanges, OpcodesToOneThirtyFour) {
  RunCases({
      {"36 permanent add keeps to 0..25", SetByte(0x57, 10), {{36, -30, 0, 1}}, Byte(0x57), 25, 0},
      {"37 permanent add keeps to -20..20", SetByte(0x58, 10), {{37, -30, 0, 1}}, Byte(0x58), 20, 0},
      {"36 set keeps its sign", Nothing, {{36, -5, 1}}, Stat(12), -5, 1},
      {"36 set within -20", Nothing, {{36, -50, 1}}, Stat(12), -20},
      {"37 mode 3 lowers at once and adds", SetByte(0x58, 10), {{37, 2, 3}}, Stat(13), 6},
      {"90 under timing 9 goes to 176", SetByte(0x67, 7), {{90, 40, 0, 9}}, Stat(176), 40},
      {"90 under timing 9 leaves 26", SetByte(0x67, 7), {{90, 40, 0, 9}}, Stat(26), 7},
      {"90 otherwise adds to 26", SetByte(0x67, 7), {{90, 40, 0}}, Stat(26), 47},
      {"59 under timing 9 goes to 177", Nothing, {{59, 70000, 0, 9}}, Bonus(177), 70000},
      {"92 derived percentage reads all of P", SetByte(0x6A, 100), {{92, 0x10001, 2}}, Stat(29), 255},
      {"86 adds twice up to 100", Nothing, {{86, 80, 0}, {86, 80, 0}}, Bonus(21), 100},
      {"84 has no cap of 100", Nothing, {{84, 80, 0}, {84, 80, 0}}, Bonus(19), 160},
      {"86 set within 100", Nothing, {{86, 120, 1}}, Stat(21), 100},
      {"86 permanent reads a signed byte", SetByte(0x60, 10), {{86, 0xFB, 0, 1}}, Byte(0x60), 5, 0},
      {"95 permanent add wraps in a byte", SetByte(0x83, 250), {{95, 10, 0, 1}}, Byte(0x83), 4, 0},
      {"95 negative percentage becomes 0", SetByte(0x83, 50), {{95, -20, 2}}, Stat(33), 0},
      {"54 subtracts and keeps to 0..25", SetByte(0x52, 20), {{54, -10, 0, 1}}, Byte(0x52), 25, 0},
      {"104 percentage of the unsigned product",
       [](CGameSprite& c) { c.m_baseStats.SetU32(0x18, 3000000000u); }, {{104, 2, 2}},
       [](CGameSprite& c) { return int64_t(uint32_t(c.m_derivedStats.GetStat(44))); }, 17050327},
      {"104 adds all 32 bits", Nothing, {{104, 100000, 0}}, Stat(44), 100000},
      {"106 set stops at 20", Nothing, {{106, 30, 1}}, Stat(46), 20, 1},
      {"106 does nothing on a berserk creature",
       [](CGameSprite& c) {
         // The base 5 differs from the 10 that the effect would set, so the wanted 5 shows that
         // the set was skipped.
         c.m_baseStats.SetU8(0x240, 5);
         // The same bit that opcode 247 sets. It is put in the derived statistics, so Rebuild
         // carries it into the snapshot.
         c.m_derivedStats.m_nState = 0x2;
       },
       {{106, 10, 1}}, Stat(46), 5, 1},
      {"108 set keeps to 10..200", Nothing, {{108, 5, 1}}, Stat(48), 10, 1},
      {"108 unknown mode stays", Nothing, {{108, 5, 6}}, Left, 1},
      {"131 twice adds once", Nothing, {{131, 3, 0}, {131, 3, 0}}, Stat(32), 3},
      {"131 and 133 add both", Nothing, {{131, 3, 0}, {133, 2, 0}}, Stat(32), 5},
      {"132 adds a byte to three attributes", SetByte(0x23C, 10), {{132, 2, 0}, {132, 2, 0}}, Stat(40), 12},
      {"129 at 0 hit points does nothing", Nothing, {{129, 3, 0}}, Stat(50), 0},
      {"129 with hit points", [](CGameSprite& c) { c.m_baseStats.SetU16(F::kHitPoints, 5); },
       {{129, 3, 0}, {129, 3, 0}}, Stat(50), 3},
      {"130 lowers 7 and raises morale", SetByte(F::kMorale, 5), {{130, 2, 0}}, Byte(F::kMorale), 7},
      {"73 set", Nothing, {{73, 100, 1}}, Stat(50), 100, 1},
      {"60 mode 5 adds to 194", Nothing, {{60, 0x1FF, 5}}, Stat(194), 255},
      {"60 mode 5 sets 196", Nothing, {{60, 1, 5}}, Stat(196), 1},
      {"99 mode 1 sets 54", Nothing, {{99, 3, 1}}, Stat(54), 3},
      {"99 mode 2 sets the word after 74", Nothing, {{99, 7, 2}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_unnamed194); }, 7},
      {"114 sets 61", Nothing, {{114, 0, 0}}, Stat(61), 1},
      {"66 mode 0 permanent writes the base and goes", Nothing, {{66, 0x180, 0, 1}}, Byte(0x7E), 0x80, 0},
  });
}

// The exceptional strength of the rise: base 17 with a rise of 4 on a die
// of 10 stops at 18 and spills 30 into creature-file byte 0x239.
TEST(StatModifierRanges, StrengthRiseSpillsIntoTheExceptionalStrength) {
  // Declared before the game, so it is also destroyed after it.
  RulesResources resources;
  // The rows are identical, 0 and 10, so the die is 10 whichever of them is looked up.
  Attach2DA("CLSSPLAB", "0", "A B", "R0 0 10\nR1 0 10\nR2 0 10\n");
  CMerGame game;
  // The first draw of the seeded generator gives a rise of 4 on a die of 10.
  uint32_t seed = 0;
  // Searches for a seed instead of fixing one, so the test names the roll it needs. A rise of 4
  // needs a first draw from 9831 to 13107, as only there does draw * 10 >> 15 give 3.
  for (;; ++seed) {
    SeedRand15(seed);
    // Has to scale the draw as the effect's own roll does; with another formula the seed found
    // here would give a different rise.
    if (1 + ((Rand15() * 10) >> 15) == 4) break;
  }
  // Timing 1 must write the result into the creature's base bytes, while timing 0 is read from the
  // rebuilt statistics 36 and 37. The numbers are the same: 17 + 4 = 21 is three points past 18,
  // and the wanted 30 is ten for each of them.
  for (uint32_t timing : {1u, 0u}) {
    CGameSprite c;
    c.m_baseStats.SetU8(0x238, 17);
    c.TimedEffectList().AddTail(Make({44, 0, 3, timing}));
    // Seeded again right before the rebuild, because the search and the first turn of this loop
    // have used up draws, and the rise must get the first one.
    SeedRand15(seed);
    Rebuild(c);
    if (timing == 1) {
      EXPECT_EQ(c.m_baseStats.U8(0x238), 18);
      EXPECT_EQ(c.m_baseStats.U8(0x239), 30);
    } else {
      EXPECT_EQ(c.m_derivedStats.GetStat(36), 18);
      EXPECT_EQ(c.m_derivedStats.GetStat(37), 30);
    }
  }
  // Above 18 there is nothing to rise: the effect goes.
  CGameSprite strong;
  strong.m_baseStats.SetU8(0x238, 19);
  strong.TimedEffectList().AddTail(Make({44, 0, 3}));
  Rebuild(strong);
  EXPECT_EQ(strong.m_derivedStats.GetStat(36), 19);
  // An effect with timing 0 would otherwise stay on the list, so the count shows that it ended
  // itself.
  EXPECT_EQ(strong.TimedEffectList().GetCount(), 0);
}

// The party's reputation as the game stores it (times 10, within 10..200).
TEST(StatModifierRanges, ReputationModesSetTheParty) {
  // The creature is never handed this object, yet the effects change it, so it has to exist before
  // the first rebuild and through the last.
  CMerGame game;
  // Mode 3 adds in units of ten: 100 + 5 * 10 = 150. Mode 5 is a percentage, 150 percent of 120
  // being 180, but 50 percent ends at 100 and not at the plain 60. In mode 4 a parameter of 500
  // stops at 200.
  const struct {
    uint32_t mode;
    int32_t param1;
    int32_t start;
    int32_t want;
  } cases[] = {{4, 500, 100, 200}, {4, 0, 100, 100}, {3, 5, 100, 150}, {5, 50, 120, 100}, {5, 150, 120, 180}};
  for (const auto& k : cases) {
    // Set for each row, since the one game is shared and still holds the result of the row before.
    game.m_nReputation = int16_t(k.start);
    CGameSprite c;
    c.TimedEffectList().AddTail(Make({108, k.param1, k.mode}));
    Rebuild(c);
    EXPECT_EQ(game.m_nReputation, k.want) << k.mode << " " << k.param1;
    // The effect must leave after one application; if it stayed, each later rebuild would change
    // the reputation again.
    EXPECT_EQ(Left(c), 0);
  }
}

TEST(StatModifierRanges, FadeModeHandsOverToASubEffect) {
  CGameSprite c;
  // The base byte is where the fade starts: the sub-effect is expected to take over this 40 as its
  // level.
  c.m_baseStats.SetU8(0x7E, 40);
  // The first parameter, 5, becomes the step of the fade, and mode 2 makes it rise.
  c.TimedEffectList().AddTail(Make({66, 5, 2}));
  Rebuild(c);
  // ASSERT and not EXPECT, because front() on an empty container is undefined.
  ASSERT_EQ(c.m_timedVisualEffects.size(), 1u);
  // The cast gives null for any other kind of sub-effect, which the next check catches before fade
  // is used.
  auto* fade = dynamic_cast<CSubEffectFade*>(c.m_timedVisualEffects.front().get());
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->m_level, 40);
  EXPECT_EQ(fade->m_direction, CSubEffectFade::kRising);
  EXPECT_EQ(fade->m_step, 5);
  // From here the sub-effect carries the change alone; the effect itself is off the list.
  EXPECT_EQ(Left(c), 0);
}

// The paired rows fix how order counts. For 167 a set drops the adds before it and takes those
// after it, 7 + 5 = 12. For 189 a set also blocks the later adds, and mode 2 holds against a later
// set. The 166 add is 120 + 20 = 140, held at 127. For 190 only the low byte of 0x1FE counts,
// 0xFE, which is -2 when signed. Indexes 15 and 3 are the last that 144 and 145 accept here.
TEST(StatModifierRanges, OpcodesToTwoSixteen) {
  RunCases({
      {"137 twice lowers once", Nothing, {{137, 2, 0}, {137, 2, 0}}, Stat(32), -2, 2},
      {"167 add before a set is lost", Nothing, {{167, 5, 0}, {167, 7, 1}}, Stat(72), 7},
      {"167 set then add", Nothing, {{167, 7, 1}, {167, 5, 0}}, Stat(72), 12},
      {"167 percentage of the snapshot", SetStat(72, 40), {{167, 50, 2}}, Stat(72), 20},
      {"189 add before a set is lost", Nothing, {{189, 5, 0}, {189, 7, 1}}, Stat(77), 7},
      {"189 set blocks the adds after it", Nothing, {{189, 7, 1}, {189, 5, 0}}, Stat(77), 7},
      {"189 forced set beats a later set", Nothing, {{189, 3, 2}, {189, 7, 1}}, Stat(77), 3},
      {"189 adds add", Nothing, {{189, 3, 0}, {189, 4, 9}}, Stat(77), 7},
      {"173 large stops at 100", Nothing, {{173, 30000, 0}}, Stat(74), 100},
      {"173 negative lowers", Nothing, {{173, -100, 0}}, Stat(74), -100},
      {"166 permanent add stops at 127 and goes", SetByte(0x5D, 120), {{166, 20, 0, 1}}, Byte(0x5D), 127, 0},
      {"166 set within -128", Nothing, {{166, -500, 1}}, Stat(18), -128, 1},
      {"166 unknown mode", Nothing, {{166, 5, 2}}, Stat(18), 0, 1},
      {"144 index 16 changes nothing", Nothing, {{144, 0, 16}},
       [](CGameSprite& c) {
         // Joins all entries, so a write that lands in the wrong entry is caught as well.
         uint32_t any = 0;
         for (uint32_t v : c.m_derivedStats.m_disabledButtonTypes) any |= v;
         return int64_t(any);
       },
       0},
      {"144 index 15", Nothing, {{144, 0, 15}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_disabledButtonTypes[15]); }, 1},
      {"145 index 4 changes nothing", Nothing, {{145, 0, 4}},
       [](CGameSprite& c) {
         uint32_t any = 0;
         for (uint32_t v : c.m_derivedStats.m_spellTypeDisabled) any |= v;
         return int64_t(any);
       },
       0},
      {"145 index 3", Nothing, {{145, 0, 3}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_spellTypeDisabled[3]); }, 1},
      {"184 stores parameter 2", Nothing, {{184, 9, 70000}}, Stat(75), 70000, 1},
      {"190 stores the signed byte", Nothing, {{190, 0x1FE, 0}}, Stat(78), -2},
      {"191 mode 1 goes to 80", Nothing, {{191, 4, 1}}, Stat(80), 4},
      {"191 mode 2 writes nothing", Nothing, {{191, 4, 2}}, Stat(79), 0},
      {"208 stores parameter 1", Nothing, {{208, 70000, 3}}, Stat(83), 70000},
      {"165 sets 70", Nothing, {{165, 0, 0}}, Stat(70), 1},
  });
}

// The sets of 276 and 281 keep one byte: 300 becomes 44 and 0x1FF becomes 255. The 275 percentage
// is of the base byte, 80 * 50 / 100 = 40, while that of 263 is of the value set just before it,
// 10 * 50 / 100 = 5. The second parameter of 233 packs two things: the low word is the statistic
// and 0x10000 turns the set into an add, with 134 accepted and 135 refused.
TEST(StatModifierRanges, OpcodesFromTwoSeventeen) {
  // Copies the first four bytes with memcpy, so they can be read as one 32-bit value whatever the
  // element type of m_words636 is.
  const auto field636 = [](CGameSprite& c) {
    uint32_t v;
    std::memcpy(&v, c.m_derivedStats.m_words636, sizeof v);
    return int64_t(v);
  };
  RunCases({
      {"284 set wipes an add before it", Nothing, {{284, 3, 0}, {284, 10, 1}}, Stat(166), 10},
      {"305 add survives a later set", Nothing, {{305, 3, 0}, {305, 10, 1}}, Stat(85), 13},
      {"284 percentage of the snapshot", SetStat(166, 40), {{284, 50, 2}}, Stat(166), 20},
      {"276 set keeps the low byte", Nothing, {{276, 300, 1}}, Stat(136), 44},
      {"276 under timing 9 goes to 181", Nothing, {{276, 7, 0, 9}}, Stat(181), 7},
      {"276 under timing 9 leaves 136", Nothing, {{276, 7, 0, 9}}, Stat(136), 0},
      {"275 percentage of creature-file byte 0x45", SetByte(0x45, 80), {{275, 50, 2}}, Stat(135), 40},
      {"262 set", Nothing, {{262, 5, 1}}, Stat(147), 5},
      {"263 percentage of its own value", Nothing, {{263, 10, 1}, {263, 50, 2}}, Stat(56), 5},
      {"263 never writes the base", Nothing, {{263, 10, 0, 1}}, Stat(56), 10, 1},
      {"278 unknown mode still stays", Nothing, {{278, 10, 5}}, Stat(151), 0, 1},
      {"281 set keeps the low byte", Nothing, {{281, 0x1FF, 1}}, Stat(154), 255},
      {"282 mode 45 writes nothing", Nothing, {{282, 9, 45}}, Stat(200), 0},
      {"282 mode 44 writes 200", Nothing, {{282, 9, 44}}, Stat(200), 9},
      {"282 mode 18 writes the unnumbered field", Nothing, {{282, 9, 18}}, field636, 9},
      {"282 mode 18 leaves 174", Nothing, {{282, 9, 18}}, Stat(174), 0},
      {"282 mode 19 writes 174", Nothing, {{282, 9, 19}}, Stat(174), 9},
      {"282 mode 33 writes 189", Nothing, {{282, 9, 33}}, Stat(189), 9},
      {"290 keeps the special beside 173", Nothing, {{290, 4, 1, 0, 77}}, field636, 77},
      {"250 adds under rebuild", Nothing, {{250, 4, 0}, {250, 5, 0}}, Stat(145), 9},
      {"367 stores the mode in 202", Nothing, {{367, 0, 1}}, Stat(202), 1},
      {"292 sets flag 40", Nothing, {{292, 0, 3}}, [](CGameSprite& c) { return int64_t(c.m_derivedStats.HasFlag256(40)); },
       1},
      {"271 mode 1 sets 188", Nothing, {{271, 0, 1}}, Stat(188), 1},
      {"233 set", Nothing, {{233, 3, 89}}, Stat(89), 3},
      {"233 add", Nothing, {{233, 3, 0x10000 | 89}}, Bonus(89), 3},
      {"233 add to 92 goes under rebuild", Nothing, {{233, 3, 0x10000 | 92}}, Bonus(92), 0},
      {"233 add to 92", Nothing, {{233, 3, 0x10000 | 92}}, Stat(92), 3},
      {"233 set outside the range", Nothing, {{233, 3, 135}}, Stat(135), 0, 1},
      {"233 add to the last of the range", Nothing, {{233, 3, 0x10000 | 134}}, Bonus(134), 3, 1},
      {"332 adds to an entry", Nothing, {{332, 25, 10}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_damageBonusPercents[10]); }, 25},
      {"346 adds to a school", Nothing, {{346, 3, 0, 0, 11}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_schoolSaveBonuses[11]); }, 3},
      {"323 sets the bonus of 55", Nothing, {{323, 4, 1}, {323, 2, 1}}, Bonus(55), 2},
      {"247 sets the berserk bit", Nothing, {{247, 0, 3}},
       [](CGameSprite& c) { return int64_t(c.m_derivedStats.m_nState & 0x2); }, 2},
  });
}

// All five saving throws: mode 3 drops them by twice its amount on the
// first pass and by the amount on every later one.
TEST(StatModifierRanges, AllSavesModeThreeLowersOnce) {
  CGameSprite c;
  // Bytes 0x54 to 0x58 feed statistics 9 to 13 in the same order.
  for (uint16_t off = 0x54; off <= 0x58; ++off) c.m_baseStats.SetU8(off, 10);
  c.TimedEffectList().AddTail(Make({325, 2, 3}));
  Rebuild(c);
  // 10 less twice the amount of 2.
  for (int32_t s = 9; s <= 13; ++s) EXPECT_EQ(c.m_derivedStats.GetStat(s), 6) << s;
  // The same effect runs again on the unchanged base of 10, now without the extra lowering: 10 - 2
  // = 8.
  Rebuild(c);
  for (int32_t s = 9; s <= 13; ++s) EXPECT_EQ(c.m_derivedStats.GetStat(s), 8) << s;
  CGameSprite p;
  for (uint16_t off = 0x54; off <= 0x58; ++off) p.m_baseStats.SetU8(off, 2);
  p.TimedEffectList().AddTail(Make({325, 30, 0, 1}));
  Rebuild(p);
  // 2 - 30 = -28 is held at -20. The byte is stored as 0xEC, so without the cast it would read as
  // 236.
  for (uint16_t off = 0x54; off <= 0x58; ++off) EXPECT_EQ(int8_t(p.m_baseStats.U8(off)), -20) << off;
  EXPECT_EQ(Left(p), 0);
}

// The amount of an add with the special field is fixed at the first pass.
TEST(StatModifierRanges, ProficiencyAddIsFixedAtTheFirstPass) {
  CGameSprite c;
  // The wanted 3 is the amount 5 less this 2.
  c.m_derivedStats.SetStat(90, 2);
  c.TimedEffectList().AddTail(Make({233, 5, 0x10000 | 89, 0, 1}));
  Rebuild(c);
  EXPECT_EQ(c.m_bonusStats.GetStat(89), 3);
  // Worked out afresh, the amount would now be 5 - 4 = 1; the 3 below shows that the first result
  // was kept.
  c.m_derivedStats.SetStat(90, 4);
  Rebuild(c);
  EXPECT_EQ(c.m_bonusStats.GetStat(89), 3);
}

// An index that can never fit ends its effect with a log line, writes
// nothing, and the effects behind it apply on this and later passes.
TEST(StatModifierRanges, BadIndexesWriteNothingAndLetLaterEffectsApply) {
  const struct {
    const char* name;
    Fx bad;
    bool endsPass;  // the pass it is found in ends at it
  } cases[] = {
      {"233 add outside its range", {233, 3, 0x10000 | 135}, true},
      {"346 school 12", {346, 3, 0, 0, 12}, true},
      {"328 flag 256", {328, 0, 256, 0, 1}, false},
      {"328 table index -1", {328, 0, uint32_t(-1), 0, 0}, false},
  };
  for (const auto& k : cases) {
    CGameSprite c;
    // The bad effect goes in first, so that the good one stands behind it in the pass.
    c.TimedEffectList().AddTail(Make(k.bad));
    c.TimedEffectList().AddTail(Make({131, 3, 0}));
    Rebuild(c);
    // Where the pass ends at the bad effect, the 131 behind it isn't reached until the next
    // rebuild. In the other rows it counts at once.
    EXPECT_EQ(c.m_derivedStats.GetStat(32), k.endsPass ? 0 : 3) << k.name;
    // One left means that only the 131 remains; two means that the bad effect is still on the list
    // after this pass.
    EXPECT_EQ(Left(c), k.endsPass ? 1 : 2) << k.name;
    // By now the 131 has applied in every row, and it gives 3, not 6, where it had applied before.
    Rebuild(c);
    EXPECT_EQ(c.m_derivedStats.GetStat(32), 3) << k.name;
    EXPECT_EQ(c.m_derivedStats.GetFlagMask(), 0u) << k.name;
    // Checks every flag, so an index that was wrapped or cut down to fit would show up too.
    for (int32_t n = 0; n < 256; ++n) EXPECT_FALSE(c.m_derivedStats.HasFlag256(n)) << k.name << " " << n;
    uint32_t any = 0;
    for (int16_t v : c.m_derivedStats.m_schoolSaveBonuses) any |= uint16_t(v);
    EXPECT_EQ(any, 0u) << k.name;
  }
}

// The skins: rolled once from the dice, gone at once on a creature with
// base state bit 0x800, gone with a sound at 0.
TEST(StatModifierRanges, Skins) {
  // Twenty seeds try the range with different rolls and make it unlikely that a second roll would
  // match the first by chance.
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    SeedRand15(seed);
    CGameSprite c;
    CActiveEffect* e = Make({218, 0, 1});
    // Fx has no dice fields, so they are set on the effect itself. Two dice of 4 give 2 to 8.
    e->m_diceCount = 2;
    e->m_diceSides = 4;
    c.TimedEffectList().AddTail(e);
    Rebuild(c);
    const int32_t skins = c.m_derivedStats.GetStat(88);
    EXPECT_GE(skins, 2);
    EXPECT_LE(skins, 8);
    Rebuild(c);
    // The generator has moved on since the first pass, so an equal count means that the roll was
    // stored.
    EXPECT_EQ(c.m_derivedStats.GetStat(88), skins);
  }
  {
    // As a loaded game holds it: rolled before it was saved, flag clear.
    CGameSprite loaded;
    CActiveEffect* e = Make({218, 3, 3});
    e->m_diceCount = 2;
    e->m_diceSides = 6;
    // With the flag clear the stored 3 must be taken as it is; a new roll of the two dice could
    // replace it with anything from 2 to 12.
    e->m_firstApplication = 0;
    loaded.TimedEffectList().AddTail(e);
    Rebuild(loaded);
    EXPECT_EQ(loaded.m_derivedStats.GetStat(88), 3);
    EXPECT_EQ(e->m_param1, 3u);
    EXPECT_EQ(e->m_firstApplication, 0u);
  }
  CGameSprite dead;
  dead.m_baseStats.SetU32(F::kState, 0x800);
  // Both effects still have 5 left, so it is the state bit and not an empty count that ends them.
  dead.TimedEffectList().AddTail(Make({218, 5, 0}));
  dead.TimedEffectList().AddTail(Make({314, 5, 0}));
  Rebuild(dead);
  EXPECT_EQ(Left(dead), 0);
  CGameSprite none;
  // This creature lacks the state bit, so the count of 0 alone has to end the effect.
  none.TimedEffectList().AddTail(Make({314, 0, 0}));
  Rebuild(none);
  EXPECT_EQ(Left(none), 0);
}

}  // namespace
}  // namespace vortan::testing
