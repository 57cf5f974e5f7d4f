// Weapon choice: the best melee score, the fighting styles scored, launchers and their ammunition, the magic slot, locked items and the proficiency with an item.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "creature/StateFixture.h"

namespace vortan::testing {
namespace {

// Answers proficiency levels the test sets, keeps the styles asked for and
// the feedback kinds shown.
class Chooser : public StateCreature {
 public:
  int32_t GetProficiency(int32_t id) const override {
    if (id >= 111 && id <= 114) styles.insert(id);
    auto it = levels.find(id);
    return it != levels.end() ? it->second : 0;
  }
  void BuildFeedbackText(int32_t kind, int32_t, int32_t, int32_t, int32_t, int32_t, const CString&) override {
    feedback.push_back(kind);
  }
  std::map<int32_t, int32_t> levels;
  mutable std::set<int32_t> styles;
  std::vector<int32_t> feedback;
};

struct WeaponWorld : StateWorld {
  WeaponWorld() {
    Weapon("S3SWORD", R"({"type": 20, "abilities": [{"type": 1, "dice_sides": 8, "dice_count": 1}]})");
    Weapon("S3DAGGR", R"({"type": 16, "abilities": [{"type": 1, "dice_sides": 4, "dice_count": 1}]})");
    Weapon("S3TWOHD", R"({"type": 20, "flags": 2, "abilities": [{"type": 1, "dice_sides": 4, "dice_count": 1}]})");
    Weapon("S3SHLD", R"({"type": 12, "abilities": []})");
    Weapon("S3FIST", R"({"type": 28, "abilities": [{"type": 1, "dice_sides": 2, "dice_count": 1}]})");
    Weapon("S3BOW", R"({"type": 15, "abilities": [{"type": 4, "dice_sides": 2, "dice_count": 1}]})");
    Weapon("S3ARROW", R"({"type": 5, "abilities": [{"type": 2, "launcher": 1, "dice_sides": 6, "dice_count": 1}]})");
    Weapon("S3BOLT", R"({"type": 31, "abilities": [{"type": 2, "launcher": 2, "dice_sides": 6, "dice_count": 1}]})");
    Weapon("S3BOUND", R"({"type": 20, "flags": 16, "abilities": [{"type": 1, "dice_sides": 8, "dice_count": 1}]})");
    Weapon("S3MAGIC", R"({"type": 20, "abilities": [{"type": 1, "dice_sides": 8, "dice_count": 1}]})");
    // Strength 18/50 adds 3 + 2 to an ability with the strength flag.
    Weapon("S3STRONG", R"({"type": 20, "abilities": [{"type": 1, "dice_sides": 2, "dice_count": 1, "flags": 1}]})");
    Table(RuleTable::STRMOD, NumberTable(26, {"HIT", "DAMAGE"}, [](int r, int c) { return r == 18 && c == 1 ? 3 : 0; }));
    Table(RuleTable::STRMODEX, NumberTable(101, {"HIT", "DAMAGE"}, [](int r, int c) { return r == 50 && c == 1 ? 2 : 0; }));
  }
  // Each description runs the generator once per process.
  static void Weapon(const char* name, const std::string& spec) {
    static std::map<std::string, Bytes> made;
    auto it = made.find(spec);
    if (it == made.end()) it = made.emplace(spec, GenerateRecord("weapon", spec)).first;
    AttachBytes(name, 1005, it->second);
  }
  Chooser* Make() {
    auto c = std::make_unique<Chooser>();
    int32_t id = -1;
    CObjectRegistry::Add(id, c.get());
    c->m_id = id;
    c->AddToArea(b.area.get(), {100, 100}, 0, 0);
    Chooser* raw = c.get();
    creatures.push_back(std::move(c));
    Hold(*raw, 10, "S3FIST");
    return raw;
  }
  static void Hold(CGameSprite& c, int slot, const char* item) {
    c.m_equipment[slot].reset(item ? new CItemInstance(CResRef(item), 1, 0, 0, 0, 0) : nullptr);
    c.SyncItemFields();
  }
};

TEST(CreatureWeaponChoice, BestMeleeScoreWinsAndLaterSlotsWinTies) {
  struct Case {
    const char* slots[4];
    int16_t expected;
  } cases[] = {
      {{"S3SWORD", "S3DAGGR", nullptr, nullptr}, 35},  // 8 beats 4
      {{"S3DAGGR", "S3SWORD", nullptr, nullptr}, 36},
      {{"S3SWORD", nullptr, "S3SWORD", nullptr}, 37},  // a tie goes to the later slot
      {{nullptr, nullptr, nullptr, nullptr}, 10},      // nothing: the fist
      {{"S3STRONG", "S3DAGGR", nullptr, nullptr}, 35},  // 2 + 3 + 2 strength beats 4
  };
  for (const Case& k : cases) {
    WeaponWorld w;
    Chooser* c = w.Make();
    c->m_derivedStats.m_nSTR = 18;
    c->m_derivedStats.m_nSTRExtra = 50;
    for (int i = 0; i < 4; ++i) WeaponWorld::Hold(*c, 35 + i, k.slots[i]);
    EXPECT_EQ(c->SelectBestMeleeWeapon(), -1);
    EXPECT_EQ(c->m_selectedWeapon, k.expected) << k.slots[0];
    EXPECT_EQ(c->m_selectedWeaponAbility, 0);
  }
}

TEST(CreatureWeaponChoice, StylesScoredByTheOffHand) {
  struct Case {
    const char* weapon;
    const char* offHand;
    int32_t style;
  } cases[] = {
      {"S3TWOHD", "S3SHLD", 111},  // two-handed whatever the off-hand holds
      {"S3SWORD", "S3SHLD", 112},
      {"S3SWORD", nullptr, 113},
      {"S3SWORD", "S3DAGGR", 114},
  };
  for (const Case& k : cases) {
    WeaponWorld w;
    Chooser* c = w.Make();
    WeaponWorld::Hold(*c, 35, k.weapon);
    WeaponWorld::Hold(*c, 9, k.offHand);
    c->styles.clear();
    c->SelectBestMeleeWeapon();
    EXPECT_EQ(c->styles, std::set<int32_t>{k.style}) << k.weapon << " " << (k.offHand ? k.offHand : "-");
  }
}

TEST(CreatureWeaponChoice, MagicSlotBlocksEveryChoice) {
  WeaponWorld w;
  Chooser* c = w.Make();
  WeaponWorld::Hold(*c, 34, "S3MAGIC");
  WeaponWorld::Hold(*c, 35, "S3SWORD");
  c->m_selectedWeapon = 34;
  EXPECT_EQ(c->SelectBestMeleeWeapon(), -2);
  EXPECT_EQ(c->SelectRangedWeapon(), 0xFFFE);
  EXPECT_EQ(c->SelectWeaponAbility(35, 0, 1, 1), 0);
  EXPECT_EQ(c->m_selectedWeapon, 34);
  // An off-hand weapon that cannot be put away blocks the ranged choice.
  WeaponWorld::Hold(*c, 34, nullptr);
  WeaponWorld::Hold(*c, 9, "S3BOUND");
  EXPECT_EQ(c->SelectRangedWeapon(), 0xFFFE);
}

TEST(CreatureWeaponChoice, LaunchersShootFittingAmmunitionOrFallBack) {
  WeaponWorld w;
  Chooser* c = w.Make();
  WeaponWorld::Hold(*c, 36, "S3SWORD");
  WeaponWorld::Hold(*c, 35, "S3BOW");
  ASSERT_EQ(c->SelectWeaponAbility(36, 0, 1, 1), 1);
  // No arrows: restoring brings back the sword, otherwise the fist.
  EXPECT_EQ(c->SelectWeaponAbility(35, 0, 1, 1), 0);
  EXPECT_EQ(c->m_selectedWeapon, 36);
  EXPECT_EQ(c->SelectWeaponAbility(35, 0, 1, 0), 0);
  EXPECT_EQ(c->m_selectedWeapon, 10);
  // Bolts do not fit a bow; arrows in the second quiver do.
  WeaponWorld::Hold(*c, 11, "S3BOLT");
  WeaponWorld::Hold(*c, 12, "S3ARROW");
  EXPECT_EQ(c->SelectWeaponAbility(35, 0, 1, 1), 1);
  EXPECT_EQ(c->m_selectedWeapon, 12);
  // The ranged choice takes the arrows with their bow.
  c->SelectWeaponAbility(36, 0, 1, 1);
  EXPECT_EQ(c->SelectRangedWeapon(), 0xFFFF);
  EXPECT_EQ(c->m_selectedWeapon, 12);
}

TEST(CreatureWeaponChoice, ItemThatCannotBePutAwayKeepsItsPlace) {
  WeaponWorld w;
  Chooser* c = w.Make();
  WeaponWorld::Hold(*c, 35, "S3BOUND");
  WeaponWorld::Hold(*c, 36, "S3SWORD");
  ASSERT_EQ(c->SelectWeaponAbility(35, 0, 1, 1), 1);
  EXPECT_EQ(c->SelectWeaponAbility(36, 0, 1, 1), 0);
  EXPECT_EQ(c->m_selectedWeapon, 35);
  EXPECT_EQ(c->feedback, std::vector<int32_t>{12});
  // Without the check the switch is made.
  EXPECT_EQ(c->SelectWeaponAbility(36, 0, 0, 1), 1);
  EXPECT_EQ(c->m_selectedWeapon, 36);
}

TEST(CreatureWeaponChoice, SlotsOutsideTheInventoryFallBackToTheFist) {
  WeaponWorld w;
  Chooser* c = w.Make();
  WeaponWorld::Hold(*c, 35, "S3SWORD");
  c->SelectWeaponAbility(35, 0, 1, 1);
  EXPECT_EQ(c->SelectWeaponAbility(39, 0, 1, 1), 1);
  EXPECT_EQ(c->m_selectedWeapon, 10);
  c->SelectWeaponAbility(35, 0, 1, 1);
  c->SelectWeaponAbility(-1, 0, 1, 1);
  EXPECT_EQ(c->m_selectedWeapon, 10);
}

TEST(CreatureWeaponChoice, ProficiencyWithAnItem) {
  struct Case {
    const char* spec;
    int32_t level;  // of the legacy proficiency 0 and of statistic 89
    int32_t expected;
  } cases[] = {
      {R"({"type": 5})", 0, 0},                      // ammunition without a proficiency
      {R"({"type": 14})", 3, 0},
      {R"({"type": 20})", 0, 1},                     // no proficiency byte: 1
      {R"({"type": 20})", 3, 3},                     // the legacy one when better
      {R"({"type": 28})", 0, 1},                     // the fist
      {R"({"type": 36, "proficiency": 89})", 2, 2},  // by the statistic
      {R"({"type": 36, "proficiency": 200})", 5, 0},  // neither
  };
  for (const Case& k : cases) {
    WeaponWorld w;
    Chooser* c = w.Make();
    c->levels[0] = k.level;
    c->levels[89] = k.level;
    WeaponWorld::Weapon("S3PROF", k.spec);
    CItemInstance item(CResRef("S3PROF"), 0, 0, 0, 0, 0);
    EXPECT_EQ(c->GetItemProficiency(&item), k.expected) << k.spec;
  }
}

TEST(CreatureWeaponChoice, FightingStyleOfTheSelection) {
  WeaponWorld w;
  Chooser* c = w.Make();
  c->levels[112] = 2;
  WeaponWorld::Hold(*c, 35, "S3SWORD");
  WeaponWorld::Hold(*c, 9, "S3SHLD");
  int32_t level = -1;
  EXPECT_EQ(c->GetFightingStyle(level), -1);  // the fist
  c->SelectWeaponAbility(35, 0, 1, 1);
  EXPECT_EQ(c->GetFightingStyle(level), 112);
  EXPECT_EQ(level, 2);
  WeaponWorld::Hold(*c, 9, "S3DAGGR");
  EXPECT_EQ(c->GetWeaponStyle(level), 114);
}

}  // namespace
}  // namespace vortan::testing
