// The effect factory's table, copies, equality and assignment.
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "game/TimerWorld.h"

namespace vortan::testing {
namespace {

// Builds effects through the factory from records whose dice words are 5 and 7, then checks where
// those words land and what copying, comparing and assigning do to the fields. The two values
// differ so that a swap shows: an opcode that rolls dice gets 5 as its dice count, while the
// others get 5 as maximum level, and opcode 127 shows 7 as minimum level. Each test owns its
// effects through unique pointers; the state they share is the global world timer, which a scoped
// guard sets and puts back.
ItemEffectRecord DiceRecord(uint16_t opcode, uint32_t param2 = 0, uint32_t special = 0) {
  ItemEffectRecord r;
  InitItemEffectRecord(r, opcode);
  r.param2 = param2;
  r.special = special;
  r.diceCount = 5, r.diceSides = 7;
  return r;
}

// Takes ownership of the raw pointer the factory returns; for an opcode without a class the result
// is an empty pointer, so callers sweeping opcodes must test it before use. The fixed source (1,
// 2), source ID 30 and target (3, 4) are what later checks compare with.
std::unique_ptr<CActiveEffect> Make(const ItemEffectRecord& r, int32_t creator = -1) {
  return std::unique_ptr<CActiveEffect>(
      CActiveEffect::CreateFromRecord(r, EffectSourcePoint(CPoint(1, 2)), 30, EffectTargetPoint(CPoint(3, 4)),
                                      creator));
}

// Holds the global game time at t for one scope. The old time is saved before the constructor body
// overwrites it and restored on leaving, even when a failed ASSERT returns early, so later tests
// see the timer unchanged.
struct TimeAt {
  explicit TimeAt(uint32_t t) : saved(GetWorldTimer().m_gameTime) { GetWorldTimer().m_gameTime = t; }
  ~TimeAt() { GetWorldTimer().m_gameTime = saved; }
  uint32_t saved;
};

// Opcodes 0..400: which have a class, which class, and whether the record's
// dice words land on the dice pair.
TEST(EffectFactory, TheTableGivesEachOpcodeItsClassAndDice) {
  // Dice use follows the opcode, not the class: 331 shares the class of 127, yet only 331 is
  // listed here.
  const std::set<uint32_t> dice = {12, 17, 18, 331, 333};
  // Each pair is an opcode and the opcode whose class it borrows, so 113 and 118 both report 110.
  // An opcode not listed must report itself.
  const std::set<std::pair<uint32_t, uint32_t>> shared = {
      {241, 5},   {317, 16},  {116, 47},  {113, 110}, {118, 110}, {121, 110}, {313, 110}, {338, 110},
      {360, 110}, {255, 122}, {149, 125}, {150, 125}, {319, 125}, {176, 126}, {331, 127}, {185, 175}, {324, 318}};
  int classes = 0;
  std::set<uint32_t> distinct;
  for (uint32_t op = 0; op <= 400; ++op) {
    const bool none = op >= 368 || (op >= 347 && op <= 359) || op == 364;
    const EffectClassInfo* info = FindEffectClass(op);
    std::unique_ptr<CActiveEffect> e = Make(DiceRecord(uint16_t(op)));
    if (none) {
      EXPECT_EQ(info, nullptr) << op;
      EXPECT_EQ(e, nullptr) << op;
      // Leaves before the checks below, which dereference both pointers.
      continue;
    }
    ++classes;
    ASSERT_NE(info, nullptr) << op;
    ASSERT_NE(e, nullptr) << op;
    distinct.insert(info->classOpcode);
    uint32_t cls = op;
    for (const auto& [o, c] : shared)
      if (o == op) cls = c;
    EXPECT_EQ(info->classOpcode, cls) << op;
    EXPECT_EQ(e->m_opcode, op);
    const bool usesDice = dice.count(op) != 0;
    EXPECT_EQ(e->m_diceCount, usesDice ? 5u : 0u) << op;
    EXPECT_EQ(e->m_maxLevel, usesDice ? 0u : 5u) << op;
    EXPECT_EQ(e->UsesDice() != 0, usesDice) << op;
  }
  // Of the 401 opcodes, 33 from 368 up, 13 from 347 to 359 and 364 itself have no class: 401 - 47
  // = 354.
  EXPECT_EQ(classes, 354);
  // The 17 borrowing opcodes add no class of their own: 354 - 17 = 337. A change to the shared
  // table must change this number too.
  EXPECT_EQ(distinct.size(), 337u);
}

TEST(EffectFactory, SummoningFromATableAndOpcode218DecideTheirDiceByTheirWords) {
  std::unique_ptr<CActiveEffect> summon = Make(DiceRecord(331));
  // The record's special word was 0, so the 1 is set while the effect is built; 127, of the same
  // class, keeps 0.
  EXPECT_EQ(summon->m_special, 1u);
  std::unique_ptr<CActiveEffect> table = Make(DiceRecord(127));
  EXPECT_EQ(table->m_special, 0u);
  EXPECT_EQ(table->m_minLevel, 7u);
  // For 218, parameter 2 picks the reading: 0 makes the 5 a maximum level, 3 makes it a dice
  // count.
  for (uint32_t param2 : {0u, 3u}) {
    std::unique_ptr<CActiveEffect> e = Make(DiceRecord(218, param2));
    EXPECT_EQ(e->m_diceCount, param2 ? 5u : 0u) << param2;
    std::unique_ptr<CActiveEffect> copy(e->Copy());
    EXPECT_EQ(copy->m_diceCount, param2 ? 5u : 0u) << param2;
    EXPECT_EQ(copy->m_maxLevel, param2 ? 0u : 5u) << param2;
    // Its copy decides from its own parameter 2.
    e->m_param2 = param2 ? 0 : 3;
    // The parameter was just flipped, so an effect built with 0 now holds 3 and its copy must use
    // dice, though the effect itself was built with a level range.
    std::unique_ptr<CActiveEffect> again(e->Copy());
    EXPECT_EQ(again->UsesDice() != 0, param2 == 0) << param2;
  }
  std::unique_ptr<CActiveEffect> summonCopy(summon->Copy());
  EXPECT_EQ(summonCopy->m_diceCount, 5u);
  // Whatever its special word, opcode 127 read a level range, and writes
  // it back and copies it as one; 331's dice stay dice.
  for (const uint16_t op : {127, 331}) {
    for (const uint32_t special : {0u, 2u}) {
      std::unique_ptr<CActiveEffect> e = Make(DiceRecord(op, 0, special));
      // The way back must undo either reading: for 127, maximum level 5 and minimum level 7 return
      // to the dice count and sides.
      const ItemEffectRecord back = e->ToItemEffectRecord();
      EXPECT_EQ(back.diceCount, 5u) << op << " " << special;
      EXPECT_EQ(back.diceSides, 7u) << op << " " << special;
      std::unique_ptr<CActiveEffect> copy(e->Copy());
      EXPECT_EQ(copy->m_maxLevel, op == 127 ? 5u : 0u) << op << " " << special;
      EXPECT_EQ(copy->m_diceCount, op == 127 ? 0u : 5u) << op << " " << special;
    }
  }
}

TEST(EffectFactory, EffectsCarryTheirCreatorAndTimeAndCopiesOnlyTheTime) {
  // Declared outside the block so that the effect outlives the guard that set its creation time.
  std::unique_ptr<CActiveEffect> e;
  {
    TimeAt at(900);
    e = Make(DiceRecord(12), 77);
  }
  EXPECT_EQ(e->m_creatorId, 77);
  EXPECT_EQ(e->m_creationTime, 900u);
  EXPECT_EQ(e->m_sourceId, 30);
  EXPECT_EQ(e->m_sourcePoint, CPoint(1, 2));
  EXPECT_EQ(e->m_targetPoint, CPoint(3, 4));
  // A converted duration stays, and becomes the copy's original one.
  e->m_duration = 4096 + 15;
  e->m_bSpent = e->m_bPermanent = e->m_bMatchOpcode = true;
  e->m_deliveryRole = 2;
  // Moves the clock on before copying; a copy stamped with the current time would show 2000
  // instead of 900.
  TimeAt later(2000);
  std::unique_ptr<CActiveEffect> copy(e->Copy());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(typeid(*copy), typeid(*e));
  EXPECT_EQ(copy->m_creatorId, -1);
  EXPECT_EQ(copy->m_creationTime, 900u);
  EXPECT_EQ(copy->m_sourceId, 30);
  EXPECT_EQ(copy->m_duration, 4096u + 15);
  EXPECT_EQ(copy->m_originalDuration, 4096u + 15);
  EXPECT_FALSE(copy->m_bSpent || copy->m_bPermanent || copy->m_bMatchOpcode);
  EXPECT_EQ(copy->m_deliveryRole, 0u);
  // Equality holds although creator, flags, delivery role and original duration now differ between
  // the two.
  EXPECT_TRUE(copy->IsEqual(*e));
}

TEST(EffectFactory, EqualityLooksAtItsFieldsOnly) {
  std::unique_ptr<CActiveEffect> a = Make(DiceRecord(20)), b = Make(DiceRecord(20));
  b->m_resource = CResRef("OTHER");
  b->m_school = 4;
  b->m_creatorId = 5;
  EXPECT_TRUE(a->IsEqual(*b));
  // Each entry changes one field of a fresh effect, so a failure names the field that equality
  // missed. The new value must differ from what Make gives, as source y 9 does from 2 and source
  // ID 9 from 30.
  struct Change {
    const char* what;
    void (*apply)(CActiveEffect&);
  } changes[] = {
      {"param1", [](CActiveEffect& e) { e.m_param1 = 1; }},
      {"duration", [](CActiveEffect& e) { e.m_duration = 1; }},
      {"source y", [](CActiveEffect& e) { e.m_sourcePoint.y = 9; }},
      {"source id", [](CActiveEffect& e) { e.m_sourceId = 9; }},
      {"probability 2", [](CActiveEffect& e) { e.m_probability2 = 9; }},
      {"power", [](CActiveEffect& e) { e.m_power = 9; }},
  };
  for (const Change& c : changes) {
    std::unique_ptr<CActiveEffect> d = Make(DiceRecord(20));
    c.apply(*d);
    EXPECT_FALSE(a->IsEqual(*d)) << c.what;
  }
}

TEST(EffectFactory, AssignmentKeepsTheOwnOriginalDurationAndResourceMatch) {
  std::unique_ptr<CActiveEffect> from = Make(DiceRecord(20), 8), to = Make(DiceRecord(21));
  from->m_bMatchResource = true;
  from->m_bMatchParam1 = true;
  from->m_originalDuration = 50;
  from->m_deliveryRole = 1;
  // Different from the 50 in the source, so the check can tell a kept value from an assigned one.
  to->m_originalDuration = 60;
  *to = *from;
  EXPECT_EQ(to->m_opcode, 20u);
  EXPECT_EQ(to->m_creatorId, 8);
  EXPECT_TRUE(to->m_bMatchParam1);
  EXPECT_FALSE(to->m_bMatchResource);
  EXPECT_EQ(to->m_originalDuration, 60u);
  EXPECT_EQ(to->m_deliveryRole, 0u);
}

// Damage is the class with a twelfth operation; maximum hit points the one
// with a field of its own, set on every new object and every copy.
TEST(EffectFactory, DamageAndMaximumHitPointsHaveTheirOwnClasses) {
  struct Louder : CEffect12 {
    using CEffect12::CEffect12;
    void DisplayDamage(CGameSprite&, int32_t resisted) override { shown = resisted; }
    // Starts at a value the call never passes, so 6 can only come from the override.
    int32_t shown = -1;
  };
  ItemEffectRecord r = DiceRecord(12);
  Louder louder(r, EffectSourcePoint(), -1, EffectTargetPoint(), true);
  // Calling through the base reference proves that the operation is virtual.
  CEffect12& asDamage = louder;
  CGameSprite target;
  asDamage.DisplayDamage(target, 6);
  EXPECT_EQ(louder.shown, 6);

  std::unique_ptr<CActiveEffect> damage = Make(DiceRecord(12));
  EXPECT_NE(dynamic_cast<CEffect12*>(damage.get()), nullptr);
  std::unique_ptr<CActiveEffect> damageCopy(damage->Copy());
  EXPECT_NE(dynamic_cast<CEffect12*>(damageCopy.get()), nullptr);

  std::unique_ptr<CActiveEffect> maximum = Make(DiceRecord(18));
  auto* heal = dynamic_cast<CEffect18*>(maximum.get());
  ASSERT_NE(heal, nullptr);
  EXPECT_EQ(heal->m_bHealOnce, 1u);
  // Cleared in the source first, so the 1 found in the copy must have been set anew rather than
  // copied.
  heal->m_bHealOnce = 0;
  std::unique_ptr<CActiveEffect> healCopy(maximum->Copy());
  auto* healAgain = dynamic_cast<CEffect18*>(healCopy.get());
  ASSERT_NE(healAgain, nullptr);
  EXPECT_EQ(healAgain->m_bHealOnce, 1u);
}

}  // namespace
}  // namespace vortan::testing
