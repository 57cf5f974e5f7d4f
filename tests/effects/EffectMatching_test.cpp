// The shared property and class tests of effects, the expected amount, the opposite alignment and the shared dice.
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "creature/GameSprite.h"
#include "creature/ItemCheckSeam.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"

namespace vortan::testing {
namespace {

// Opcode 20 is just a carrier here. The tests give param2 the role of selector or mode and param1
// that of value, and the returned pointer owns the effect.
std::unique_ptr<CActiveEffect> Effect(uint32_t param1, uint32_t param2, uint32_t power = 1) {
  std::unique_ptr<CActiveEffect> e(NewEffect(20));
  e->m_param1 = param1;
  e->m_param2 = param2;
  e->m_power = power;
  return e;
}

TEST(EffectMatching, TargetTypeSelectors) {
  CGameSprite c;
  // Selectors 2 to 8 read these arguments in order, so 2 compares with 30 and 8 with 0x11.
  c.m_liveTypeAI = CScriptObjectSpec(30, 1, 2, 3, 4, 5, 0x11, -1);
  // The kit is compared with its 16-bit halves swapped: stored 0x00004000 matches the value
  // 0x40000000 and not 0x4000.
  c.m_baseStats.SetU32(CCreatureFileHeader::kKit, 0x00004000);
  c.m_baseStats.SetU32(CCreatureFileHeader::kLongName, 777);
  std::memcpy(c.m_scriptName, "Guard1", 6);
  const struct {
    uint32_t selector, value, power;
    bool pass;
  } cases[] = {
      {2, 30, 1, true},  {2, 31, 1, false}, {2, 31, 0, true},  {3, 1, 1, true},   {4, 2, 1, true},
      {5, 3, 1, true},   {6, 4, 1, true},   {7, 5, 1, true},   {8, 0x11, 1, true}, {8, 0x11, 2, false},
      {9, 0x40000000, 1, true}, {9, 0x4000, 1, false}, {10, 777, 1, true}, {12, 0, 1, false}, {12, 0, 0, true},
      {1, 30, 1, false},
  };
  // Power states the wanted outcome: 1 passes a match and 0 a mismatch, so 31 against 30 passes
  // with 0. Power 2 fails even on a match, and an unknown selector such as 12 counts as a
  // mismatch.
  for (const auto& k : cases)
    EXPECT_EQ(Effect(k.value, k.selector, k.power)->MatchesTargetType(c), k.pass)
        << k.selector << " " << k.value << " " << k.power;
  // Selector 11 compares the resource with the script name regardless of case, so GUARD1 matches
  // "Guard1".
  auto byName = Effect(0, 11);
  byName->m_resource = CResRef("GUARD1");
  EXPECT_TRUE(byName->MatchesTargetType(c));
  byName->m_resource = CResRef("GUARD2");
  EXPECT_FALSE(byName->MatchesTargetType(c));
  // The item checks ask the effect itself.
  EXPECT_FALSE(GetItemCheckServices().UsabilityEffectAccepts(*byName, c));
}

TEST(EffectMatching, TargetClass) {
  const CScriptObjectSpec mage(0, 0, 0, 1, 0, 0, 0, -1);
  // Pattern 0 accepts any class here, 1 needs the mage's own value and 2 is refused.
  EXPECT_TRUE(Effect(0, 0)->MatchesTargetClass(mage));
  EXPECT_TRUE(Effect(1, 0)->MatchesTargetClass(mage));
  EXPECT_FALSE(Effect(2, 0)->MatchesTargetClass(mage));
  // Only the low byte is the pattern.
  EXPECT_TRUE(Effect(0x101, 0)->MatchesTargetClass(mage));
}

TEST(EffectMatching, AverageAmount) {
  const struct {
    uint32_t count, sides, param1, param2;
    int32_t base, expect;
  } cases[] = {{2, 6, 3, 0, 0, 11},  {2, 6, 3, 1, 0, 11},        {2, 6, 3, 2, 50, 5}, {2, 7, 3, 0, 0, 11},
               {2, 6, 3, 3, 0, 0},   {2, 6, 3, 0x10000, 0, 0},   {2, 6, 3, 0x20000, 0, 11},
               {0, 0, uint32_t(-4), 2, 50, -2}};
  // A die counts as half its sides, rounded down, plus one: 2d6+3 gives 2*4+3 = 11, and 2d7+3 the
  // same. Mode 2 takes that as a percentage of the base, so 11% of 50 is cut to 5 and -4% gives
  // -2.
  for (const auto& k : cases) {
    auto e = Effect(k.param1, k.param2);
    e->m_diceCount = k.count;
    e->m_diceSides = k.sides;
    EXPECT_EQ(e->GetAverageAmount(k.base), k.expect) << k.count << "d" << k.sides << " " << k.param2;
  }
}

TEST(EffectMatching, InvertAlignment) {
  const struct {
    uint8_t in, out;
  } cases[] = {{0x11, 0x33}, {0x33, 0x11}, {0x12, 0x32}, {0x32, 0x12}, {0x13, 0x31}, {0x31, 0x13},
               {0x21, 0x23}, {0x23, 0x21}, {0x22, 0x22}, {0, 0},       {0x44, 0x44}};
  // In each hex digit 1 and 3 change places and 2 stays, so 0x12 becomes 0x32; 0 and 0x44 come
  // back unchanged.
  for (const auto& k : cases) EXPECT_EQ(InvertAlignment(k.in), k.out) << int(k.in);
}

// Dice: 1 per die at least, pushed by the offset, and a huge count is cut.
TEST(EffectMatching, Dice) {
  // The seed only fixes the last roll, as the offsets of 100 push each die to its limit whatever
  // is drawn.
  SeedRand15(5);
  EXPECT_EQ(RollDice(3, 6, -100), 3);
  EXPECT_EQ(RollDice(3, 6, 100), 18);
  EXPECT_EQ(RollDice(0, 6, 0), 0);
  // A die without sides still counts 1, so two of them give 2.
  EXPECT_EQ(RollDice(2, 0, 0), 2);
  EXPECT_EQ(RollDice(0xFFFFFFFFu, 2, 100), int32_t(2 * kMaxDicePerRoll));
  const int32_t r = RollDice(10, 4, 0);
  EXPECT_GE(r, 10);
  EXPECT_LE(r, 40);
}

}  // namespace
}  // namespace vortan::testing
