// The item comparison: the weighted score, the copy that wears the held item, the ammunition and scroll answers and tempStats.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>

#include "creature/InventoryCursor.h"
#include "creature/ItemCheckSeam.h"
#include "framework/core/ProcessContext.h"
#include "screens/ScreenInventory.h"
#include "ui/exports/ItemComparison.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/SheetFixture.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {

// Answers the scroll question as the test sets it, and counts it.
class ScrollLearning : public ItemCheckServices {
 public:
  ScrollLearning() { SetItemCheckServices(this); }
  ~ScrollLearning() override { SetItemCheckServices(nullptr); }
  bool CanLearnSpellFromEffect(CGameSprite&, const CActiveEffect& effect) override {
    ++asked;
    lastOpcode = effect.m_opcode;
    return learns;
  }
  bool learns = false;
  int asked = 0;
  uint32_t lastOpcode = 0;
};

// The sheet's world with STATS names and STATVAL weights, a held item and
// an empty tempStats.
struct Comparison : ::testing::Test {
  SheetWorld w;
  int32_t registered = 0;
  Comparison() {
    AttachWeapon("U9SCROL", R"({"type": 11, "name": 320, "ident_name": 420, "abilities": [{"type": 3, "location": 3},
        {"type": 3, "location": 3, "effects": [{"opcode": 147, "param1": 0, "param2": 0}]}]})");
    // A shield that averts critical hits and a dagger, both movable.
    AttachWeapon("U9SHLD", R"({"type": 12, "name": 322, "ident_name": 422, "flags": 33554436, "abilities": []})");
    AttachWeapon("U9DAGGR", R"({"type": 16, "name": 323, "ident_name": 423, "flags": 4, "proficiency": 90,
        "abilities": [{"type": 1, "location": 1, "dice_sides": 4, "dice_count": 1, "flags": 1}]})");
    AttachWeapon("U9SLING", R"({"type": 18, "name": 324, "ident_name": 424, "flags": 4,
        "abilities": [{"type": 4, "location": 1, "launcher": 3}]})");
    AttachWeapon("U9XBOW", R"({"type": 27, "name": 325, "ident_name": 425, "flags": 4,
        "abilities": [{"type": 4, "location": 1, "launcher": 2}]})");
    AttachWeapon("U9POTN", R"({"type": 9, "name": 321, "ident_name": 421, "abilities": [{"type": 3, "location": 3}]})");
    const_cast<CIdsList&>(w.game.m_rules.Ids(RuleIds::STATS))
        .LoadText("IDS V1.0\n1 MAXHITPOINTS\n2 ARMORCLASS\n36 STR\n", true);
    // Every type may go where its own rules put it.
    w.Table(RuleTable::ITEMTYPE, "2DA V1.0\n-1\n SLOT\n");
    // Maximum hit points weigh nothing here: the copy, built from the
    // creature's image, takes its constitution bonus afresh.
    Weights(0, -2, 0, 3, 5, 7, 11);
    SetTempStats();
    EngineModeWas = EngineMode();
  }
  ~Comparison() override {
    InventoryCursor().SetCursorItem(nullptr);
    SetEngineMode(EngineModeWas);
    lua_State* L = LuaState();
    lua_pushnil(L);
    lua_setglobal(L, "tempStats");
  }
  void SetUp() override { registered = CObjectRegistry::Count(); }
  void TearDown() override { 
    EXPECT_EQ(CObjectRegistry::Count(), registered + int32_t(w.creatures.size())) << "a copy stayed registered";
  }
  void Weights(float hp, float ac, float str, float dmin, float dmax, float avert, float move) {
    char t[512];
    std::snprintf(t, sizeof t,
                  "2DA V1.0\n0\n VALUE\nMAXHITPOINTS %g\nARMORCLASS %g\nSTR %g\nDAMAGE_MIN %g\nDAMAGE_MAX %g\n"
                  "AVERT_CRIT %g\nMOVEMENT_SCALE %g\n",
                  hp, ac, str, dmin, dmax, avert, move);
    w.Table(RuleTable::STATVAL, t);
  }
  static void SetTempStats() {
    lua_State* L = LuaState();
    lua_newtable(L);
    lua_setglobal(L, "tempStats");
  }
  static void Hold(const char* item, uint16_t count = 0, uint32_t flags = 1) {
    InventoryCursor().SetCursorItem(std::make_unique<CItemInstance>(CResRef(item), count, 0, 0, 0, flags));
  }
  // tempStats[id][key] as a number (NaN when absent) or text.
  static double Number(int32_t id, const char* key) {
    lua_State* L = LuaState();
    StackCheck check(L);
    lua_getglobal(L, "tempStats");
    lua_rawgeti(L, -1, id);
    double v = std::nan("");
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key);
      if (lua_isnumber(L, -1)) v = lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return v;
  }
  static std::string Text(int32_t id, const char* key) {
    lua_State* L = LuaState();
    StackCheck check(L);
    lua_getglobal(L, "tempStats");
    lua_rawgeti(L, -1, id);
    std::string v = "<none>";
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, key);
      if (lua_isstring(L, -1)) v = lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return v;
  }
  static bool HasEntry(int32_t id) { return !std::isnan(Number(id, "maxHP")); }
  SheetCreature* Member() {
    SheetCreature* c = w.MakeSheet();
    StateWorld::Rebuild(*c);
    return c;
  }
  int32_t EngineModeWas = 0;
};

TEST_F(Comparison, ScoreWeighsEveryTermInOrder) {
  SheetCreature* c = Member();
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  StateWorld::Rebuild(*c);
  c->anim->m_currentMoveScale = 11;  // 3 above the base 8
  const CCreatureStats& s = c->GetLiveStats();
  const float expected = -2.0f * float(s.GetStat(2)) + 3.0f * float(c->GetMinDamage(0)) +
                         5.0f * float(c->GetMaxDamage(0)) + 11.0f * 3.0f;
  EXPECT_GT(c->GetMaxDamage(0), c->GetMinDamage(0));
  EXPECT_FLOAT_EQ(ComputeStatValueScore(*c), expected);
  // Averted critical hits add their weight once.
  SheetWorld::Hold(*c, 6, "U7PLATE");  // no bit 25 on a helmet slot item: averts
  EXPECT_TRUE(c->IsProtectedFromCriticalHits());
  EXPECT_FLOAT_EQ(ComputeStatValueScore(*c), expected + 7.0f);
  // A statistic id without a name reads the empty row: the table's default.
  w.Table(RuleTable::STATVAL, "2DA V1.0\n0.5\n VALUE\nNOTHING 0\n");
  float sum = 0;
  for (int32_t id = 0; id < 255; ++id) sum += 0.5f * float(s.GetStat(id));
  sum += 0.5f * float(c->GetMinDamage(0));
  sum += 0.5f * float(c->GetMaxDamage(0));
  sum += 0.5f;
  sum += 0.5f * 3.0f;
  EXPECT_FLOAT_EQ(ComputeStatValueScore(*c), sum);
}

TEST_F(Comparison, SlotMinusOneAnswersZeroAndFalse) {
  SheetCreature* c = Member();
  Hold("U7SWORD");
  float score = 42;
  EXPECT_FALSE(ExportCombatStats(*c, score, -1));
  EXPECT_EQ(score, 0.0f);
  EXPECT_FALSE(HasEntry(c->m_id));
  InventoryCursor().SetCursorItem(nullptr);
  score = 42;
  EXPECT_FALSE(ExportCombatStats(*c, score, 35));  // nothing held
  EXPECT_EQ(score, 42.0f);
}

TEST_F(Comparison, AmmunitionAsksForItsLauncherWithoutACopy) {
  struct Case {
    const char* ammunition;
    const char* launcher;  // in weapon slot 36, or none
    float expected;
  } cases[] = {{"U7ARROW", "U7BOW", 1}, {"U7ARROW", nullptr, 0}, {"U7ARROW", "U7SWORD", 0},
               {"U7BULL", nullptr, 0},    {"U7BULL", "U7BOW", 0},   {"U7BULL", "U9SLING", 1},
               {"U7BOLT", nullptr, 0},    {"U7BOLT", "U9SLING", 0}, {"U7BOLT", "U9XBOW", 1}};
  for (const Case& k : cases) {
    SheetCreature* c = Member();
    if (k.launcher != nullptr) SheetWorld::Hold(*c, 36, k.launcher);
    Hold(k.ammunition, 20);
    const int32_t before = CObjectRegistry::Count();
    float score = -5;
    EXPECT_TRUE(ExportCombatStats(*c, score, 11)) << k.ammunition;
    EXPECT_EQ(score, k.expected) << k.ammunition << " " << (k.launcher ? k.launcher : "none");
    EXPECT_EQ(CObjectRegistry::Count(), before);
    EXPECT_FALSE(HasEntry(c->m_id)) << "ammunition writes no figures";
  }
}

TEST_F(Comparison, TwoHandedWeaponIsScoredWithoutTheShield) {
  SheetCreature* shielded = Member();
  SheetWorld::Hold(*shielded, 9, "U9SHLD");  // averts critical hits: weight 7
  SheetCreature* bare = Member();
  ASSERT_TRUE(shielded->IsProtectedFromCriticalHits());
  // A one-handed sword: the copy keeps the shield, so both gain alike.
  Hold("U7SWORD");
  float withShield = 0, without = 0;
  ASSERT_TRUE(ExportCombatStats(*shielded, withShield, 35));
  ASSERT_TRUE(ExportCombatStats(*bare, without, 35));
  EXPECT_EQ(withShield, without);
  // A two-handed weapon: the shielded member's copy loses the shield.
  Hold("U7TWOHD");
  ASSERT_TRUE(ExportCombatStats(*shielded, withShield, 35));
  ASSERT_TRUE(ExportCombatStats(*bare, without, 35));
  EXPECT_EQ(withShield, without - 7.0f);
  EXPECT_EQ(Number(shielded->m_id, "dmgMax"), Number(bare->m_id, "dmgMax"));
  ASSERT_NE(shielded->m_equipment[9], nullptr) << "the member keeps its shield";
  EXPECT_TRUE(shielded->IsProtectedFromCriticalHits());
}

TEST_F(Comparison, TempStatsHoldsTheCopysFiguresAndBothNames) {
  SheetCreature* c = Member();
  SheetWorld::Hold(*c, 35, "U9DAGGR");
  c->m_selectedWeapon = 35;
  StateWorld::Rebuild(*c);
  Hold("U7SWORD");
  c->m_bGlobal = 1;  // the party-record flag, off only while the copy is made
  float score = 0;
  ASSERT_TRUE(ExportCombatStats(*c, score, 35));
  EXPECT_EQ(c->m_bGlobal, 1);
  // 1d8+1 against 1d4: min 1 -> 2, max 4 -> 9 (strength 17 adds 1 to both).
  EXPECT_EQ(Number(c->m_id, "dmgMin"), 3);
  EXPECT_EQ(Number(c->m_id, "dmgMax"), 10);
  EXPECT_FLOAT_EQ(score, 3.0f * (3 - c->GetMinDamage(0)) + 5.0f * (10 - c->GetMaxDamage(0)));
  // The copy is built from the creature's image as a fighter of level 3 with
  // constitution 16: 2 hit points a level more than the figures set here.
  EXPECT_EQ(Number(c->m_id, "maxHP"), 36);
  EXPECT_EQ(Number(c->m_id, "currentHP"), 31);
  EXPECT_EQ(Number(c->m_id, "AC"), int16_t(c->GetLiveStats().GetStat(2)));
  EXPECT_FALSE(std::isnan(Number(c->m_id, "THAC0")));
  EXPECT_EQ(Text(c->m_id, "tempItem"), "s401");
  // The stand-in screen suits no slot: nothing worn to compare with.
  EXPECT_EQ(Text(c->m_id, "equippedItem"), "No Item");
  // The member itself is untouched.
  EXPECT_EQ(c->m_equipment[35]->GetResRef(), CResRef("U9DAGGR"));
  EXPECT_EQ(c->m_selectedWeapon, 35);
}

TEST_F(Comparison, QuickItemTriesFifteenThenSixteenThenSeventeen) {
  for (int blocked = 0; blocked <= 3; ++blocked) {
    SheetCreature* c = Member();
    for (int s = 15; s < 15 + blocked; ++s) SheetWorld::Hold(*c, s, "U7RING");  // not movable: the slot refuses
    Hold("U9POTN");
    float score = -1;
    EXPECT_EQ(ExportCombatStats(*c, score, 15), blocked < 3) << blocked << " slots blocked";
    EXPECT_EQ(HasEntry(c->m_id), blocked < 3);
    EXPECT_EQ(score, blocked < 3 ? 0.0f : -1.0f);
  }
  // Only slot 15 moves on to the others.
  SheetCreature* c = Member();
  SheetWorld::Hold(*c, 16, "U7RING");
  Hold("U9POTN");
  float score = -1;
  EXPECT_FALSE(ExportCombatStats(*c, score, 16));
}

TEST_F(Comparison, ZeroWeightsScoreEveryItemZero) {
  w.Table(RuleTable::STATVAL, "2DA V1.0\n0\n VALUE\nMAXHITPOINTS 0\n");
  for (const char* item : {"U7SWORD", "U7TWOHD", "U7PLATE", "U7RING"}) {
    SheetCreature* c = Member();
    Hold(item);
    float score = -1;
    const int32_t slot = std::string(item) == "U7PLATE" ? 1 : std::string(item) == "U7RING" ? 7 : 35;
    EXPECT_TRUE(ExportCombatStats(*c, score, slot)) << item;
    EXPECT_EQ(score, 0.0f) << item;
  }
}

TEST_F(Comparison, EngineModeTwoLeavesTempStatsAlone) {
  SheetCreature* c = Member();
  Hold("U7SWORD");
  SetEngineMode(2);
  float score = 0;
  EXPECT_TRUE(ExportCombatStats(*c, score, 35));
  EXPECT_FALSE(HasEntry(c->m_id));
  EXPECT_GT(score, 0.0f);
  SetEngineMode(1);
  EXPECT_TRUE(ExportCombatStats(*c, score, 35));
  EXPECT_TRUE(HasEntry(c->m_id));
}

TEST_F(Comparison, ScrollsAskWhetherTheSpellCanBeLearnt) {
  ScrollLearning learning;
  SheetCreature* c = Member();
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = c->m_id;
  w.game.m_nPartySize = 1;
  Hold("U9SCROL");
  // The member is the one the inventory shows (party slot 0): its copy
  // leaves the cursor's item in place.
  ASSERT_EQ(InventoryCursor().GetSelectedPartySlot(), 0);
  CItemInstance* held = InventoryCursor().GetCursorItem();
  for (bool learns : {false, true}) {
    learning.learns = learns;
    float score = -1;
    EXPECT_TRUE(ExportCombatStats(*c, score, 15));
    EXPECT_EQ(InventoryCursor().GetCursorItem(), held);
    EXPECT_EQ(score, learns ? 1.0f : 0.0f);
    EXPECT_EQ(learning.lastOpcode, 147u) << "the second ability's first effect";
    EXPECT_FALSE(HasEntry(c->m_id));
  }
  // A member who may not use it at all: false, the score untouched.
  w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = -1;
  w.game.m_nPartySize = 0;
  learning.asked = 0;
  float score = -1;
  EXPECT_FALSE(ExportCombatStats(*c, score, 15));
  EXPECT_EQ(score, -1.0f);
  EXPECT_EQ(learning.asked, 0);
}

TEST_F(Comparison, ManyComparisonsLeaveNoCopyBehind) {
  LogCapture log;
  SheetCreature* c = Member();
  SheetWorld::Hold(*c, 9, "U9SHLD");
  SheetWorld::Hold(*c, 15, "U7RING");
  SheetWorld::Hold(*c, 16, "U7RING");
  SheetWorld::Hold(*c, 17, "U7RING");
  SheetWorld::Hold(*c, 35, "U7BOW");
  const char* items[] = {"U7SWORD", "U7TWOHD", "U9POTN", "U7ARROW", "U7BOW", "U7PLATE"};
  const int32_t slots[] = {35, 36, 15, 11, 35, 1};
  int evaluated = 0;
  for (int i = 0; i < 1000; ++i) {
    if (i == 500) {
      lua_pushnil(LuaState());
      lua_setglobal(LuaState(), "tempStats");
    }
    Hold(items[i % 6], 10);
    float score = 0;
    evaluated += ExportCombatStats(*c, score, slots[i % 6]);
  }
  EXPECT_EQ(CObjectRegistry::Count(), registered + 1);  // the member alone
  EXPECT_GT(evaluated, 0);
  EXPECT_LT(evaluated, 1000) << "the blocked quick slots fail";
  EXPECT_TRUE(log.Has("tempStats is not a table"));
  EXPECT_EQ(c->m_equipment[9]->GetResRef(), CResRef("U9SHLD"));
}

TEST_F(Comparison, PickingAnItemUpTintsThePortraitsByGain) {
  // Two bare members gain alike from the sword, a third cannot take it
  // (its weapon slot holds a ring that does not come off), a fourth
  // already wields a dagger and gains less.
  SheetCreature* bare1 = Member();
  SheetCreature* bare2 = Member();
  SheetCreature* blocked = Member();
  SheetWorld::Hold(*blocked, 35, "U7RING");
  SheetCreature* armed = Member();
  SheetWorld::Hold(*armed, 35, "U9DAGGR");
  armed->m_selectedWeapon = 35;
  StateWorld::Rebuild(*armed);
  const SheetCreature* party[] = {bare1, bare2, blocked, armed};
  for (int p = 0; p < 4; ++p) w.game.m_characterSlots[p] = w.game.m_portraitOrder[p] = party[p]->m_id;
  w.game.m_nPartySize = 4;
  // The sheet's sword, movable so that the screen's move can take it out.
  AttachWeapon("U9MSWRD", R"({"type": 20, "name": 301, "ident_name": 401, "proficiency": 89, "flags": 4,
      "abilities": [{"type": 1, "location": 1, "to_hit": 2, "dice_sides": 8, "dice_count": 1, "damage_bonus": 1,
      "flags": 1}]})");
  SheetWorld::Hold(*bare1, 20, "U9MSWRD");
  CScreenInventory screen;
  screen.SetSelectedPartySlot(0);
  screen.m_portraitTints[3] = {0x12345678u, true};  // a mark of an earlier move goes
  ASSERT_TRUE(screen.SwapSlot(32, 1, 0xFFFF, 0));
  ASSERT_NE(InventoryCursor().GetCursorItem(), nullptr);
  ASSERT_GE(screen.GetSlotForItem(InventoryCursor().GetCursorItem()), 0);
  const CScreenInventory::PortraitTint expected[] = {
      {0x5500FFFFu, true}, {0x5500FFFFu, true}, {0xAA000000u, true}, {0x12345678u, false}};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(screen.m_portraitTints[p].shown, expected[p].shown) << p;
    // The members' portraits carry the same marks.
    EXPECT_EQ(party[p]->m_bPortraitHighlight != 0, expected[p].shown) << p;
    if (expected[p].shown) {
      EXPECT_EQ(screen.m_portraitTints[p].color, expected[p].color) << p;
      EXPECT_EQ(party[p]->m_rgbPortraitHighlight, expected[p].color) << p;
    }
  }
  EXPECT_TRUE(HasEntry(bare2->m_id)) << "each member's figures for the menus";
  // Putting it down clears the marks; an unidentified item sets none.
  ASSERT_TRUE(screen.SwapSlot(32, 1, 0xFFFF, 0));
  for (const auto& tint : screen.m_portraitTints) EXPECT_FALSE(tint.shown);
  for (const SheetCreature* c : party) EXPECT_EQ(c->m_bPortraitHighlight, 0);
  bare1->m_equipment[20]->SetFlags(0);
  ASSERT_TRUE(screen.SwapSlot(32, 1, 0xFFFF, 0));
  for (const auto& tint : screen.m_portraitTints) EXPECT_FALSE(tint.shown);
  InventoryCursor().SetCursorItem(nullptr);
  for (int p = 0; p < 4; ++p) w.game.m_characterSlots[p] = w.game.m_portraitOrder[p] = -1;
  w.game.m_nPartySize = 0;
}

}  // namespace
}  // namespace vortan::testing
