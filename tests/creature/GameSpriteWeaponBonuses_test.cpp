// Weapon attack bonuses: the breakdown texts, the number of attacks with a second hand, the attack override, the fighting style and the damage range.
#include <gtest/gtest.h>

#include <set>

#include "creature/StateFixture.h"

namespace vortan::testing {
namespace {

using F = CCreatureFileHeader;

// Answers proficiency levels from a table the test sets and keeps the
// style ids asked for.
class ArmedCreature : public StateCreature {
 public:
  // Ids 111 to 114 are recorded as a side effect of the lookup, so a test can see which fighting
  // style the code under test asked for. An id that is not in `levels` answers 0, so a test sets
  // just the proficiencies it needs.
  int32_t GetProficiency(int32_t id) const override {
    if (id >= 111 && id <= 114) styles.insert(id);
    auto it = levels.find(id);
    return it != levels.end() ? it->second : 0;
  }
  std::map<int32_t, int32_t> levels;
  // Mutable because the const lookup fills it. Nothing clears it, so a case that checks styles
  // needs a fresh creature.
  mutable std::set<int32_t> styles;
};

void AttachWeapon(const std::string& name, const std::string& spec) {
  AttachBytes(name, 1005, GenerateRecord("weapon", spec));
}

// Gives every test the same small rule tables and item records, so each expected bonus can be
// traced back to a number here.
struct ArmedWorld : StateWorld {
  ArmedWorld() {
    // Row 2 gives 1 to hit and 2 damage. A proficiency level of 2 therefore shows up as two
    // different numbers in the hit and damage texts.
    Table(RuleTable::WSPECIAL, "2DA V1.0\n0\n HIT DAMAGE\n0 0 0\n1 0 0\n2 1 2\n");
    // Of the 26 rows only row 16 has a HIT and DAMAGE bonus, 1 each; BASH is 0 and WEIGHT 500
    // throughout.
    Table(RuleTable::STRMOD, NumberTable(26, {"HIT", "DAMAGE", "BASH", "WEIGHT"},
                                         [](int r, int c) { return r == 16 && c < 2 ? 1 : c == 3 ? 500 : 0; }));
    // This is the one ability here with flags 1, and its expected hit text is the one with the STR
    // and STREX terms.
    AttachWeapon("C6SWORD", R"({"type": 20, "proficiency": 89, "abilities": [{"type": 1, "location": 1,
        "to_hit": 2, "dice_sides": 8, "dice_count": 1, "damage_bonus": 1, "flags": 1}]})");
    AttachWeapon("C6DAGGR", R"({"type": 16, "proficiency": 90, "abilities": [{"type": 1, "location": 1,
        "to_hit": 0, "dice_sides": 4, "dice_count": 1}]})");
    AttachWeapon("C6TWOHD", R"({"type": 20, "flags": 2, "abilities": [{"type": 1, "location": 1}]})");
    AttachWeapon("C6SHLD", R"({"type": 12, "abilities": []})");
    AttachWeapon("C6FIST", R"({"type": 28, "abilities": [{"type": 1, "location": 1, "dice_sides": 2,
        "dice_count": 1}]})");
    AttachWeapon("C6SURE", R"({"type": 20, "abilities": [{"type": 1, "location": 1, "to_hit": 32767}]})");
  }
  // The creature is registered and knows its id before it enters the area. `creatures` keeps
  // ownership; the returned pointer is valid as long as the world is.
  ArmedCreature* MakeArmed() {
    auto c = std::make_unique<ArmedCreature>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->AddToArea(b.area.get(), {100, 100}, 0, 0);
    for (int i = 0; i < 7; ++i) c->m_baseStats.SetU8(0x238 + i, 10);
    // Overwrites the first of the seven bytes just set to 10, which selects the STRMOD row with
    // the bonus.
    c->m_baseStats.SetU8(0x238, 16);  // strength
    c->m_baseStats.SetU16(F::kMaxHitPoints, 20);
    c->m_baseStats.SetU16(F::kHitPoints, 20);
    c->m_baseStats.SetU8(F::kAttacks, 1);
    ArmedCreature* raw = c.get();
    creatures.push_back(std::move(c));
    return raw;
  }
  // A null item empties the slot. The caller still has to choose the weapon slot and call Rebuild
  // before reading any derived value.
  static void Hold(CGameSprite& c, int slot, const char* item) {
    c.m_equipment[slot].reset(item ? new CItemInstance(CResRef(item), 0, 0, 0, 0, 0) : nullptr);
    c.SyncItemFields();
  }
};

TEST(CreatureWeaponBonuses, BreakdownTextsOfBothHands) {
  ArmedWorld w;
  ArmedCreature* c = w.MakeArmed();
  c->levels[89] = 2;
  ArmedWorld::Hold(*c, 35, "C6SWORD");
  ArmedWorld::Hold(*c, 9, "C6DAGGR");
  c->m_selectedWeapon = 35;
  StateWorld::Rebuild(*c);
  EXPECT_STREQ(c->m_sToHitTextRight.GetString(),
               "+Weapon Bonus 2+Proficiency 1+STR 1+STREX 0+Melee bonus 0+Racial 0+Effects 0");
  EXPECT_STREQ(c->m_sDamageTextRight.GetString(), "+Proficiency 2+Melee bonus 0+Effects 0");
  EXPECT_STREQ(c->m_sToHitTextLeft.GetString(), "+Weapon Bonus 0+Proficiency 0+Melee bonus 0+Racial 0+Effects 0");
  EXPECT_STREQ(c->m_sDamageTextLeft.GetString(), "+Melee bonus 0+Effects 0");
  EXPECT_EQ(c->m_derivedStats.GetStat(84), 4);  // weapon 2, proficiency 1, strength 1
  // Holds just the proficiency damage. The strength point is not in this stat, yet it counts in
  // the damage range below.
  EXPECT_EQ(c->m_derivedStats.GetStat(86), 2);
  EXPECT_EQ(c->m_derivedStats.GetStat(85), 0);
  EXPECT_EQ(c->m_derivedStats.GetStat(8), 2);
  // One hit of the sword: 1d8 + 1 + proficiency 2 + strength 1.
  EXPECT_EQ(c->GetMinDamage(0), 5);
  EXPECT_EQ(c->GetMaxDamage(0), 12);
  // The dagger is 1d4 with no bonus of its own, and the right hand's proficiency and strength do
  // not carry over: 4.
  EXPECT_EQ(c->GetMaxDamage(1), 4);
}

TEST(CreatureWeaponBonuses, SpecialWeaponValuesAndAnEmptyHand) {
  ArmedWorld w;
  struct Case {
    int32_t proficiency;
    const char* text;
    int32_t bonus;
  } cases[] = {
      // An item without a proficiency byte counts 1, above a negative legacy
      // proficiency: the penalty of -1 does not apply.
      {-1, "+Weapon Bonus 32767+Proficiency 0+Melee bonus 0+Racial 0+Effects 0", 0},
      {0, "+Weapon Bonus 32767+Proficiency 0+Melee bonus 0+Racial 0+Effects 0", 0},
  };
  for (const Case& k : cases) {
    ArmedCreature* c = w.MakeArmed();
    c->levels[0] = k.proficiency;
    ArmedWorld::Hold(*c, 35, "C6SURE");
    c->m_selectedWeapon = 35;
    StateWorld::Rebuild(*c);
    EXPECT_STREQ(c->m_sToHitTextRight.GetString(), k.text);
    // The text prints the to-hit value of 32767, but the stat stays at 0, so the two are checked
    // separately.
    EXPECT_EQ(c->m_derivedStats.GetStat(84), k.bonus);
    EXPECT_TRUE(c->m_sToHitTextLeft.IsEmpty());
    EXPECT_TRUE(c->m_sDamageTextLeft.IsEmpty());
    EXPECT_EQ(c->m_derivedStats.GetStat(85), 0);
    EXPECT_EQ(c->m_derivedStats.GetStat(8), 1);
  }
}

TEST(CreatureWeaponBonuses, ASecondHandAddsOneAttackUnlessOverridden) {
  ArmedWorld w;
  // The attack value does not simply grow by one: 1 becomes 2 and 7 becomes 8, but 5 stays 5 and
  // 10 drops to 5.
  for (auto [before, after] : {std::pair{1, 2}, {5, 5}, {7, 8}, {10, 5}}) {
    ArmedCreature* c = w.MakeArmed();
    c->m_baseStats.SetU8(F::kAttacks, uint8_t(before));
    ArmedWorld::Hold(*c, 35, "C6SWORD");
    ArmedWorld::Hold(*c, 9, "C6DAGGR");
    c->m_selectedWeapon = 35;
    StateWorld::Rebuild(*c);
    EXPECT_EQ(c->m_derivedStats.GetStat(8), after) << before;
  }
  // A shield or a two-handed weapon leaves one hand.
  for (auto [main, off] : {std::pair{"C6SWORD", "C6SHLD"}, {"C6TWOHD", "C6DAGGR"}}) {
    ArmedCreature* c = w.MakeArmed();
    ArmedWorld::Hold(*c, 35, main);
    ArmedWorld::Hold(*c, 9, off);
    c->m_selectedWeapon = 35;
    StateWorld::Rebuild(*c);
    EXPECT_EQ(c->m_derivedStats.GetStat(8), 1) << main;
    EXPECT_TRUE(c->m_sToHitTextLeft.IsEmpty()) << main;
  }
  ArmedCreature* c = w.MakeArmed();
  ArmedWorld::Hold(*c, 35, "C6SWORD");
  ArmedWorld::Hold(*c, 9, "C6DAGGR");
  c->m_selectedWeapon = 35;
  // The effect must be in the equipped list before Rebuild. The result is exactly its first
  // parameter, 4, with nothing added for the dagger.
  auto* fixed = new CActiveEffect();
  fixed->m_opcode = 1;
  fixed->m_param1 = 4;
  fixed->m_param2 = 3;
  fixed->m_timing = CActiveEffect::kTimingWhileEquipped;
  c->EquippedEffects().AddTail(fixed);
  StateWorld::Rebuild(*c);
  EXPECT_EQ(c->m_derivedStats.GetStat(8), 4);
}

// Slot matters as well as item: the sword with a dagger gives 114 from slot 35 but 113 from slot
// 34. The fist in slot 10 asks for no style, even beside a shield.
TEST(CreatureWeaponBonuses, TheFightingStyleFollowsTheHands) {
  ArmedWorld w;
  struct Case {
    const char* main;
    int mainSlot;
    const char* off;
    int32_t style;
  } cases[] = {
      {"C6TWOHD", 35, nullptr, 111}, {"C6SWORD", 35, "C6SHLD", 112}, {"C6SWORD", 35, nullptr, 113},
      {"C6SWORD", 35, "C6DAGGR", 114}, {"C6SWORD", 34, "C6DAGGR", 113}, {"C6FIST", 10, nullptr, 0},
      {"C6FIST", 10, "C6SHLD", 0},
  };
  for (const Case& k : cases) {
    ArmedCreature* c = w.MakeArmed();
    ArmedWorld::Hold(*c, k.mainSlot, k.main);
    if (k.off) ArmedWorld::Hold(*c, 9, k.off);
    c->m_selectedWeapon = int16_t(k.mainSlot);
    StateWorld::Rebuild(*c);
    std::set<int32_t> expect;
    if (k.style) expect.insert(k.style);
    // Compares the whole set, so asking for a second style fails as well; style 0 in a case means
    // that none may be asked for.
    EXPECT_EQ(c->styles, expect) << k.main << " " << (k.off ? k.off : "-") << " " << k.mainSlot;
  }
}

TEST(CreatureWeaponBonuses, HalfAttackRule) {
  ArmedWorld w;
  struct Case {
    int attacks;
    int stat185;
    int expect;
  } cases[] = {{1, 0, 1}, {2, 0, 7}, {2, 1, 1}, {7, 0, 1}, {8, 0, 7}};
  // Writes the derived stats directly and skips Rebuild, so weapons play no part. An attack value
  // of 2 becomes 7, but 1 once stat 185 is set; a value of 1 stays as it is.
  for (const Case& k : cases) {
    ArmedCreature* c = w.MakeArmed();
    c->m_derivedStats.m_nState = 0x8000;
    c->m_derivedStats.SetStat(8, k.attacks);
    c->m_derivedStats.SetStat(185, k.stat185);
    c->ApplyHalfAttackRule();
    EXPECT_EQ(c->m_derivedStats.GetStat(8), k.expect) << k.attacks << " " << k.stat185;
  }
}

}  // namespace
}  // namespace vortan::testing
