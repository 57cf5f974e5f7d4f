// Class and kit keys, class texts and names, class ability tables, alignments and the identity's class queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesFixture.h"

namespace {

using namespace vortan::testing;

class GameRulesClass : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunFixtureGen({"rules-minimal", dir_ / "min"}), 0);
    AttachFolder(dir_.path() / "min");
  }
  RulesResources res_;
  TempDir dir_;
};

TEST_F(GameRulesClass, ClassAndKitKeys) {
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint32_t kit;
    const char* key;
  } cases[] = {
      {2, 0x4, "KENSAI"},         {1, 0x4, "MAGE"},  // the bit belongs to another class
      {1, 0x80000000, "WILDMAGE"}, {2, 0x40000000, "BARBARIAN"}, {7, 0x4, "FIGHTER_MAGE"},
      {2, 0x4001, "DRAGONBORN"},  {1, 0x4001, "MAGE"},  // kit list row 1 is of class 2
      {1, 0x4002, "SPELLWARD"},   {2, 0x4000, "FIGHTER"}, {2, 0, "FIGHTER"}, {2, 0x5, "FIGHTER"},
      {0, 0, ""},                 {22, 0, ""},           {21, 0, "SHAMAN"}, {12, 0x10000, "STALKER"},
      {2, 0x4000 | 9999, "FIGHTER"},  // a row the list lacks
  };
  for (const Case& c : cases)
    EXPECT_EQ(std::string(rules.GetClassString(c.cls, c.kit)), c.key) << int(c.cls) << " " << std::hex << c.kit;
  EXPECT_EQ(rules.GetKitClass(0x4002), 1u);
  EXPECT_EQ(rules.GetKitClass(0x4024), 2u);
  EXPECT_EQ(rules.GetKitClass(0x9999), 0u);
}

TEST_F(GameRulesClass, ClassTextSearch) {
  CGameRules rules;
  struct Case {
    int column;
    uint8_t cls;
    uint32_t kit, flags;
    int32_t want;
  } cases[] = {
      {2, 1, 0, 0, 100},          {2, 1, 16384, 0, 100},    {2, 1, 0x4000, 0, 100},  // 0x4000 is 16384, no kit
      {2, 1, 0, 0x200, 110},      {3, 1, 0, 0x400, 111},    {2, 1, 0x80, 0, 120},
      {2, 2, 0x4001, 0, 210},     {4, 1, 0x80, 0x200, -1},  // no flagged conjurer row
      {5, 1, 0x80, 0x200, 113},   // searched again without the kit
      {7, 2, 0x4, 0, 207},        {8, 6, 0x40, 0, 608},     {5, 9, 0, 0, -1},
  };
  for (const Case& c : cases) {
    int32_t got = c.column == 2   ? rules.GetClassTextColumn2(c.cls, c.kit, c.flags)
                  : c.column == 3 ? rules.GetClassTextColumn3(c.cls, c.kit, c.flags)
                  : c.column == 4 ? rules.GetClassTextColumn4(c.cls, c.kit, c.flags)
                  : c.column == 5 ? rules.GetClassTextColumn5(c.cls, c.kit, c.flags)
                  : c.column == 7 ? rules.GetClassTextColumn7(c.cls, c.kit, c.flags)
                                  : rules.GetClassTextColumn8(c.cls, c.kit, c.flags);
    EXPECT_EQ(got, c.want) << "column " << c.column << " class " << int(c.cls) << " kit " << std::hex << c.kit;
  }
  // Nine columns: column 8 names the two engine texts whatever the rows say.
  Attach2DA("CLASTEXT", "-1", "A B C D E F G H", "PALADIN 6 16384 1 2 3 4 0 7 8\n");
  CGameRules narrow;
  EXPECT_EQ(narrow.GetClassTextColumn8(6, 0, 0), 0xF00090);
  EXPECT_EQ(narrow.GetClassTextColumn8(12, 0, 0), 0xF00091);
  EXPECT_EQ(narrow.GetClassTextColumn8(2, 0, 0), -1);
}

TEST_F(GameRulesClass, ClassNamesExpandTokens) {
  // Entries 1300 on carry tokens; generated entries ending in 5 read "Sound <n>".
  TestTalkTable talk(1300, {"Fighter type", "<FIGHTERTYPE>/<MAGESCHOOL> mage", "Row name", "Own name", "Conjuration"});
  ASSERT_TRUE(talk.ok());
  // The name texts stand in columns 2 and 4; "LOWER" and "MIXED" (5 and 7) hold the school texts.
  Attach2DA("CLASTEXT", "-1", "CLASSID KITID NAME1 NAME2 NAME3 LOWER FLAG MIXED C8 EXTRA",
            "MAGE 1 16384 1301 0 1301 0 0 0 0 0\n"
            "CONJURER 1 128 1301 0 1301 1304 0 1304 0 0\n");
  CGameRules rules;
  CString name;

  // Without a creature: the engine texts for the fighter type and the school.
  EXPECT_EQ(rules.GetClassNameLower(1, 0, 0, name, nullptr), 0u);
  EXPECT_EQ(std::string(name), "Sound 715/Sound 655 mage");  // 0xF002CB, 0xF0028F
  rules.GetClassNameMixed(1, 0, 0, name, nullptr);
  EXPECT_EQ(std::string(name), "Entry 1121/Entry 1064 mage");  // 0xF00461, 0xF00428

  // An elf without a fighter-type table; MGSRCREQ's row "0x80" is the first
  // with "1" in the elf's column, so its kit and school name win.
  TestCreature elf(60, 2, 1);
  Attach2DA("MGSRCREQ", "*", "A B C", "0 x y 0\n0x80 CONJURER z 1\n");
  CGameRules withSchools;
  EXPECT_EQ(withSchools.GetClassNameLower(1, 0, 0, name, &elf.sprite), 0x80u);
  EXPECT_EQ(std::string(name), "Sound 715/Conjuration mage");

  // The creature's own class name wins unless it is limited to another class.
  elf.sprite.m_derivedStats.m_nClassNameLower = 1303;
  elf.sprite.m_kit = 0x40;
  EXPECT_EQ(withSchools.GetClassNameLower(1, 0, 0, name, &elf.sprite), 0x40u);
  EXPECT_EQ(std::string(name), "Own name");
  elf.sprite.m_derivedStats.m_nClassNameLowerClass = 2;
  withSchools.GetClassNameLower(1, 0, 0, name, &elf.sprite);
  EXPECT_EQ(std::string(name), "Sound 715/Conjuration mage");
}

// A race whose first MGSRCREQ row reads "1": the school comes from the
// class-1 text of the kit, or from the engine text when the kit has none.
TEST_F(GameRulesClass, SchoolOfAMageRace) {
  TestTalkTable talk(1300, {"unused", "<FIGHTERTYPE>/<MAGESCHOOL> mage", "unused", "unused", "Conjuration"});
  ASSERT_TRUE(talk.ok());
  Attach2DA("CLASTEXT", "-1", "CLASSID KITID NAME1 NAME2 NAME3 LOWER FLAG MIXED C8 EXTRA",
            "MAGE 1 16384 1301 0 1301 0 0 0 0 0\n"
            "CONJURER 1 128 1304 0 1304 0 0 0 0 0\n");
  Attach2DA("MGSRCREQ", "*", "A B C D E F G", "0 x x x x x x 1\n");
  CGameRules rules;
  TestCreature gnome(62, 6, 1);
  CString name, school;
  EXPECT_EQ(rules.GetClassNameLower(1, 0x80, 0, name, &gnome.sprite), 0x80u);
  EXPECT_EQ(std::string(name), "Conjuration");
  ASSERT_TRUE(talk.table().m_tokens.Lookup("MAGESCHOOL", school));
  EXPECT_EQ(std::string(school), "Conjuration");
  rules.GetClassNameLower(1, 0, 0, name, &gnome.sprite);
  EXPECT_EQ(std::string(name), "Sound 715/Sound 655 mage");
}

TEST_F(GameRulesClass, FighterTypeFromTheRaceTable) {
  TestTalkTable talk(1300, {"Sworn blade", "<FIGHTERTYPE> of <MAGESCHOOL>", "ROWKEY"});
  ASSERT_TRUE(talk.ok());
  talk.MapEngine(0xF00253, 1302);
  Attach2DA("KitTable", "*", "DWARF", "ROWKEY FTYPES\n");
  Attach2DA("FTYPES", "*", "V", "0 7\n");
  Attach2DA("MGSRCREQ", "*", "A B C D E", "0 x y z w 0\n");
  Attach2DA("CLASTEXT", "-1", "CLASSID KITID LOWER MIXED HELP FALLEN FLAG DESCA DESCB EXTRA",
            "FIGHTER 2 16384 1301 1301 0 0 0 0 0 0\n"
            "WARRIOR 0 7 1300 1300 0 0 0 0 0 0\n");
  CGameRules rules;
  TestCreature dwarf(61, 4, 2);
  CString name;
  rules.GetClassNameLower(2, 0, 0, name, &dwarf.sprite);
  // MGSRCREQ's race cell reads "0": the school is the engine text.
  EXPECT_EQ(std::string(name), "Sworn blade of Sound 655");
}

TEST_F(GameRulesClass, ClassAbilityTables) {
  TempDir full;
  ASSERT_EQ(RunFixtureGen({"rules-full", full / "f", "--defaults", "names"}), 0);
  AttachFolder(full.path() / "f");
  AttachFolder(dir_.path() / "min");  // the kit list over the empty one
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint32_t kit;
    const char* table;  // null: no table
  } cases[] = {
      {1, 0x80, "CLABMA06"},  {1, 0x1000, "CLABMA03"}, {1, 0x80000000, "CLABMA01"}, {1, 0x4, "CLABMA01"},
      {19, 0x40, "CLABMA01"}, {2, 0x40000000, "CLABFI05"}, {7, 0, nullptr},        {0, 0, nullptr},
      {22, 0, nullptr},       {20, 0, "CLABMO01"},     {21, 0, "CLABSH01"},         {12, 0x20000, "CLABRN04"},
      {2, 0x4001, "CLABKIT1"},  // the kit's own table even though the class has one
      {1, 0x4001, "CLABMA01"},  // a kit of another class falls back to the base table
      {20, 0x4000 | 36, "CLABMO02"}, {20, 0x4000 | 37, "CLABMO03"}, {20, 0x4000 | 35, "CLABMO01"},
  };
  for (const Case& c : cases) {
    const C2DATable* t = rules.GetClassAbilityTable(c.cls, c.kit);
    if (!c.table) {
      EXPECT_EQ(t, nullptr) << int(c.cls);
      continue;
    }
    ASSERT_NE(t, nullptr) << int(c.cls) << " " << std::hex << c.kit;
    EXPECT_EQ(std::string(t->m_default), c.table) << int(c.cls) << " " << std::hex << c.kit;
  }
}

TEST_F(GameRulesClass, Alignments) {
  CGameRules rules;
  const uint8_t codes[] = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
  const char* keys[] = {"L_G", "L_N", "L_E", "N_G", "N_N", "N_E", "C_G", "C_N", "C_E"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::string(CGameRules::GetAlignmentString(codes[i])), keys[i]);
  EXPECT_EQ(std::string(CGameRules::GetAlignmentString(0)), "");
  EXPECT_EQ(CGameRules::GetAlignmentNameStrref(0x22), 0xF004C7);
  EXPECT_EQ(CGameRules::GetAlignmentDescriptionStrref(0x31), 0xF00126);
  EXPECT_EQ(CGameRules::GetAlignmentNameStrref(0x14), -1);
  EXPECT_EQ(CGameRules::GetAlignmentDescriptionStrref(0x00), -1);

  struct Mask {
    uint32_t mask;
    std::vector<uint8_t> refused;
  } masks[] = {{0x14, {0x11, 0x12, 0x13, 0x21, 0x31}}, {0x4, {0x11, 0x21, 0x31}}, {0x8, {0x12, 0x22, 0x32}},
               {0x2, {0x13, 0x23, 0x33}}, {0x20, {0x21, 0x22, 0x23}}, {0x1, {0x31, 0x32, 0x33}}, {0x0, {}}};
  for (const Mask& m : masks)
    for (uint8_t code : codes) {
      bool refused = std::find(m.refused.begin(), m.refused.end(), code) != m.refused.end();
      EXPECT_EQ(CGameRules::IsAlignmentAllowedByMask(m.mask, code), !refused) << std::hex << m.mask << " " << int(code);
    }
  EXPECT_TRUE(CGameRules::IsAlignmentAllowedByMask(0xFF, 0x44));  // unknown code

  EXPECT_EQ(rules.IsAlignmentAllowed(6, 0x11, 0), 1);
  EXPECT_EQ(rules.IsAlignmentAllowed(6, 0x33, 0), 0);
  EXPECT_EQ(rules.IsAlignmentAllowed(2, 0x33, 0x4), 0);  // the kensai has no row: default 0
  EXPECT_EQ(rules.IsAlignmentAllowed(2, 0x33, 0), 1);
  EXPECT_EQ(rules.GetStartingReputation(0x11), 12);
  EXPECT_EQ(rules.GetStartingReputation(0x33), 44);  // 300 keeps its low byte
  EXPECT_EQ(rules.GetStartingReputation(0x22), -2);
  EXPECT_EQ(rules.GetStartingReputation(0x00), 10);  // empty key: the default value
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x40), 1);
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x4000), 9);
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x4040), 0);
}

TEST_F(GameRulesClass, IdentityClassPairAndMembership) {
  // A fighter who became a mage: class FIGHTER_MAGE marked with the former fighter.
  TestCreature dual(70, 1, 7);
  dual.sprite.m_dwFlags = CGameSprite::kFormerFighter;
  dual.sprite.m_derivedStats.m_nLevel1 = 9;  // fighter
  dual.sprite.m_derivedStats.m_nLevel2 = 5;  // mage
  uint8_t first = 0, second = 0;
  const CScriptObjectSpec& identity = dual.sprite.GetAIType();
  identity.GetClassPair(first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_TRUE(identity.IsClass(1, 1));
  EXPECT_FALSE(identity.IsClass(2, 1));  // the former class waits for the new one to pass it
  dual.sprite.m_derivedStats.m_nLevel2 = 10;
  EXPECT_TRUE(identity.IsClass(2, 1));
  EXPECT_FALSE(identity.IsClass(4, 1));

  TestCreature multi(71, 1, 10);
  multi.sprite.GetAIType().GetClassPair(first, second);
  EXPECT_EQ(first, 10);
  EXPECT_EQ(second, 10);
  for (uint8_t c : {2, 1, 4}) EXPECT_TRUE(multi.sprite.GetAIType().IsClass(c, 1)) << int(c);
  EXPECT_FALSE(multi.sprite.GetAIType().IsClass(3, 1));
  CScriptObjectSpec unregistered(0, 0, 1, 7, 0, 1, 0x22, 999);
  EXPECT_TRUE(unregistered.IsClass(1, 1));  // no creature behind it: a plain fighter-mage
  CScriptObjectSpec single(0, 0, 1, 2, 0, 1, 0x22, 999);
  EXPECT_TRUE(single.IsClass(2, 1));

  // The experience cap takes the pair's first class.
  Attach2DA("xpcap", "0", "VALUE", "MAGE 5000\nFIGHTER 9000\nFIGHTER_MAGE 7000\n");
  CGameRules rules;
  EXPECT_EQ(rules.GetExperienceCap(dual.sprite), 5000u);
  EXPECT_EQ(rules.GetExperienceCap(multi.sprite), 0u);  // no row: the default value
  TestCreature none(72, 1, 0);
  EXPECT_EQ(rules.GetExperienceCap(none.sprite), 161000u);  // the program-wide cap
}

TEST_F(GameRulesClass, CreatureKitThroughTheKitList) {
  CGameRules rules;
  CGameSprite c;
  c.m_kit = 0x4001;
  EXPECT_EQ(c.GetKit(), 0x40000u);  // column 6, hexadecimal
  c.m_kit = 0x4000;
  EXPECT_EQ(c.GetKit(), 0x4000u);
  c.m_kit = 0x80;
  EXPECT_EQ(c.GetKit(), 0x80u);
}

}  // namespace
