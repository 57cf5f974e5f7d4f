// Class names of creatures with their tokens and schools, the identity's class queries and the creature's kit.
#include <gtest/gtest.h>

#include <string>

#include "creature/GameSprite.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesClassFixture.h"
#include "rules/tables/creature/RulesCreatureFixture.h"

namespace {

using namespace vortan::testing;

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
