// The class level table: single, multi- and dual-classed characters, the next-level figures and their tokens.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "ui/exports/ClassLevels.h"
#include "ui/exports/RecordTexts.h"
#include "ui/exports/SheetFixture.h"

namespace vortan::testing {
namespace {

std::string Str(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

struct ClassLevelTest : ::testing::Test {
  SheetWorld w;
  lua_State* L = LuaState();
  void SetUp() override { lua_newtable(L); }
  void TearDown() override {
    lua_pop(L, 1);
    SetEngineMode(0);
  }
  // Levels per component and total experience, set after the rebuild.
  SheetCreature* Make(uint8_t cls, std::vector<std::pair<uint8_t, uint16_t>> levels, uint32_t xp,
                      uint32_t flags = 0) {
    SheetCreature* c = w.MakeSheet(cls);
    c->m_baseStats.SetU32(CCreatureFileHeader::kFlags, flags);
    c->m_dwFlags = flags;
    StateWorld::Rebuild(*c);
    for (auto [component, level] : levels) c->m_derivedStats.SetClassLevel(cls, component, level);
    c->m_derivedStats.m_nXP = xp;
    return c;
  }
  std::string Export(CGameSprite& c) {
    StackCheck check(L);
    return Str(ExportClassLevels(L, c));
  }
  // classlevel.<entry>.<field> (or level.<field> with entry null) as a
  // number, a string or "nil".
  std::string Get(const char* entry, const char* field) {
    if (entry) {
      lua_getfield(L, -1, "classlevel");
      lua_getfield(L, -1, entry);
    } else {
      lua_getfield(L, -1, "level");
      lua_pushvalue(L, -1);
    }
    std::string out = "nil";
    if (lua_istable(L, -1)) {
      lua_getfield(L, -1, field);
      if (lua_isboolean(L, -1))
        out = lua_toboolean(L, -1) ? "true" : "false";
      else if (lua_type(L, -1) == LUA_TNUMBER)
        out = std::to_string(int64_t(lua_tonumber(L, -1)));
      else if (lua_isstring(L, -1))
        out = lua_tostring(L, -1);
      lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return out;
  }
  std::string Token(const char* name) {
    CString v;
    return w.talkTable.talk.m_tokens.Lookup(name, v) ? Str(v) : "<unset>";
  }
};

TEST_F(ClassLevelTest, ASingleClassHasFirstOnlyAndNoHeading) {
  SheetCreature* c = Make(2, {{2, 3}}, 4100);
  EXPECT_EQ(Export(*c), "#F003D0 s1102 L3 X4100 N8000\n ");
  EXPECT_EQ(Get("first", "details"), "#F003D0 s1102 L3 X4100 N8000");
  EXPECT_EQ(Get("first", "xp"), "4100");
  EXPECT_EQ(Get("first", "nextLvlXp"), "8000");
  EXPECT_EQ(Get("first", "active"), "nil");
  EXPECT_EQ(Get("second", "xp"), "nil");
  EXPECT_EQ(Get(nullptr, "current"), "3");
  EXPECT_EQ(Get(nullptr, "xp"), "4100");
  EXPECT_EQ(Get(nullptr, "nextLvlXp"), "8000");
  EXPECT_EQ(Token("CLASS"), "s1102");
  EXPECT_EQ(Token("NEXTLEVEL"), "8000");
}

TEST_F(ClassLevelTest, GoldenFighterMageThief) {
  // 9000 experience, 3000 a class: the fighter (level 3, next 8000) needs
  // 5000, the mage (level 2, next 5000) 2000, the thief (level 2, next
  // 2500) is past its threshold and needs 4294966796 as an unsigned number;
  // the thief has the smallest threshold.
  SheetCreature* c = Make(10, {{2, 3}, {1, 2}, {4, 2}}, 9000);
  const std::string text = Export(*c);
  std::ifstream in(std::string(VORTAN_TEST_SOURCE_DIR) + "/tests/ui/exports/golden/fighter_mage_thief.txt");
  std::stringstream want;
  want << in.rdbuf();
  const auto expected = Lines(want.str()), got = Lines(text + "\n");
  ASSERT_EQ(got.size(), expected.size()) << text;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(Get("first", "details"), "#F003D0 s1102 L3 X3000 N8000");
  EXPECT_EQ(Get("second", "details"), "#F003D0 s1101 L2 X3000 N5000");
  EXPECT_EQ(Get("third", "details"), "#F003D0 s1104 L2 X3000 N2500");
  EXPECT_EQ(Get("third", "nextLvlXp"), "2500");
  EXPECT_EQ(Get("first", "active"), "nil");
  EXPECT_EQ(Get("second", "active"), "true");
  EXPECT_EQ(Get("third", "active"), "true");
  EXPECT_EQ(Get(nullptr, "current"), "3");
  EXPECT_EQ(Get(nullptr, "xp"), "3000");
  EXPECT_EQ(Get(nullptr, "nextLvlXp"), "2500");
}

TEST_F(ClassLevelTest, HighestLevelAndLeastNeededAmongTwoClasses) {
  struct Case {
    uint16_t fighter, mage;
    uint32_t xp;
    const char* level;
    const char* nextLvlXp;
  } cases[] = {
      {2, 2, 1000, "2", "4000"},
      {2, 1, 3000, "2", "2500"},
      {1, 3, 0, "3", "2000"},
      {4, 1, 0, "4", "2500"},
  };
  for (const Case& k : cases) {
    SheetCreature* c = Make(7, {{2, k.fighter}, {1, k.mage}}, k.xp);
    Export(*c);
    EXPECT_EQ(Get(nullptr, "current"), k.level) << k.fighter << "/" << k.mage;
    EXPECT_EQ(Get(nullptr, "nextLvlXp"), k.nextLvlXp) << k.fighter << "/" << k.mage;
    EXPECT_EQ(Get(nullptr, "xp"), std::to_string(k.xp / 2));
  }
}

TEST_F(ClassLevelTest, GoldenDualClassedRangerUnderOpcodes130And216) {
  // A cleric who was a ranger (flag 0x100): the pair is cleric, ranger.
  // Cleric 4 over ranger 3: the old class still counts.
  SheetCreature* c = Make(18, {{3, 4}, {12, 3}}, 6200, CGameSprite::kFormerRanger);
  c->levels = {{89, 2}, {113, 1}};
  SheetWorld::Hold(*c, 35, "U7SWORD");
  c->m_selectedWeapon = 35;
  c->m_derivedStats.m_nState |= 0x800000;
  c->TimedEffectList().AddTail(NewEffect(216));
  CActiveEffect* bonus = NewEffect(130);
  bonus->m_param1 = 3;
  c->TimedEffectList().AddTail(bonus);
  std::string doc = "[levels]\n" + Export(*c);
  RecordTextsOf t;
  BuildRecordInformationText(*c, t.ac, t.hp, t.toHit, t.damage);
  doc += "[AC]\n" + Str(t.ac) + "\n[HP]\n" + Str(t.hp) + "\n[THAC0]\n" + Str(t.toHit) + "\n[damage]\n" + Str(t.damage) + "\n";
  const std::string path = std::string(VORTAN_TEST_SOURCE_DIR) + "/tests/ui/exports/golden/dual_ranger.txt";
  if (std::getenv("VORTAN_WRITE_GOLDEN")) std::ofstream(path) << doc;
  std::ifstream in(path);
  std::stringstream want;
  want << in.rdbuf();
  const auto expected = Lines(want.str()), got = Lines(doc);
  ASSERT_EQ(got.size(), expected.size()) << doc;
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(Get("second", "active"), "false");
  EXPECT_EQ(Get("first", "active"), "nil");
  EXPECT_EQ(Get(nullptr, "current"), "4");
}

TEST_F(ClassLevelTest, DualClassedOldClassTextsWithoutOpcode216) {
  // Cleric 3 under ranger 4: the old class does not count yet; its
  // experience is its level's threshold.
  SheetCreature* c = Make(18, {{3, 3}, {12, 4}}, 6200, CGameSprite::kFormerRanger);
  EXPECT_EQ(Export(*c), "#F003C8\n \n#F003D0 s1103 L3 X6200 N6000\n \n#F004CB s1112 L4 X9000\n");
  EXPECT_EQ(Get("second", "details"), "#F004CB s1112 L4 X9000");
  EXPECT_EQ(Get("second", "xp"), "6200");
  EXPECT_EQ(Get("second", "nextLvlXp"), "99999999");
  EXPECT_EQ(Get("first", "nextLvlXp"), "6000");
  EXPECT_EQ(Get(nullptr, "current"), "3");
  EXPECT_EQ(Get(nullptr, "nextLvlXp"), "6000");
  // Cleric 5 over ranger 4: it counts again.
  c->m_derivedStats.SetClassLevel(18, 3, 5);
  Export(*c);
  EXPECT_EQ(Get("second", "details"), "#F00403 s1112 L4 X9000");
}

TEST_F(ClassLevelTest, TheLastLevelShowsItsTextInEngineModeTwoOnly) {
  SheetCreature* c = Make(2, {{2, 4}}, 9000);
  for (int32_t mode : {0, 1, 2}) {
    SetEngineMode(mode);
    Export(*c);
    EXPECT_EQ(Get("first", "details"), mode == 2 ? "#F003D0 s1102 L4 X9000 N#F00534" : "#F003D0 s1102 L4 X9000 N99999999")
        << mode;
    EXPECT_EQ(Get("first", "nextLvlXp"), "99999999");
  }
}

TEST_F(ClassLevelTest, Opcode216HidesEveryNextLevel) {
  SheetCreature* c = Make(7, {{2, 2}, {1, 2}}, 3000);
  c->TimedEffectList().AddTail(NewEffect(216));
  EXPECT_EQ(Export(*c), "#F0045B\n \n#F003D1 s1102 L2 X1500\n#F00447\n \n#F003D1 s1101 L2 X1500\n#F00447\n ");
  EXPECT_EQ(Get("first", "nextLvlXp"), "4000");
  // A former class that does not count yet gets the plain text and note.
  SheetCreature* d = Make(18, {{3, 3}, {12, 4}}, 6200, CGameSprite::kFormerRanger);
  d->TimedEffectList().AddTail(NewEffect(216));
  Export(*d);
  EXPECT_EQ(Get("second", "details"), "#F003D1 s1112 L4 X9000\n#F00447");
}

TEST_F(ClassLevelTest, ClassNamesOfFlaggedCreatures) {
  // Flags 0x600 name a single- or multi-classed creature by its class byte
  // (a fighter/mage has no name row of its own here).
  SheetCreature* c = Make(7, {{2, 2}, {1, 2}}, 3000, 0x200);
  Export(*c);
  EXPECT_EQ(Get("first", "details"), "#F003D0  L2 X1500 N4000");
  // A dual-classed creature keeps its components' names; with a former
  // ranger the flags are cleared for every class but the ranger.
  SheetCreature* d = Make(18, {{3, 4}, {12, 3}}, 6200, CGameSprite::kFormerRanger | 0x200);
  Export(*d);
  EXPECT_EQ(Get("first", "details"), "#F003D0 s1103 L4 X6200 N99999999");
  EXPECT_EQ(Get("second", "details"), "#F00403 s1142 L3 X4500");
}

TEST_F(ClassLevelTest, AClassOutsideTheTable) {
  SheetCreature* c = Make(22, {}, 500);
  EXPECT_EQ(Export(*c), "");
  EXPECT_EQ(Get("first", "details"), "");
  EXPECT_EQ(Get("first", "xp"), "0");
  EXPECT_EQ(Get("first", "nextLvlXp"), "0");
  EXPECT_EQ(Get(nullptr, "current"), "0");
  EXPECT_EQ(Get(nullptr, "xp"), "0");
  EXPECT_EQ(Get(nullptr, "nextLvlXp"), "0");
}

}  // namespace
}  // namespace vortan::testing
