// Class and kit keys, class text columns, class ability tables and alignments.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesClassFixture.h"

namespace {

using namespace vortan::testing;

// Looks up class, kit and alignment data in the minimal rule set attached by the fixture, mostly
// through tables of cases. A kit value is either a single bit or 0x4000 plus a row of the kit
// list, and a kit that does not belong to the class falls back to the class itself. The same rule
// returns in the keys, the text columns and the ability tables. Alignment codes are checked
// against names, masks and tables that use the resulting keys.
TEST_F(GameRulesClass, ClassAndKitKeys) {
  CGameRules rules;
  // Kit 0x4001 is 0x4000 | 1, row 1 of the list. Class 2 gets DRAGONBORN from it, class 1 only its
  // base key MAGE. Kit 0x5 has two bits set and names no single kit, so FIGHTER stays. Classes 0
  // and 22 are out of range and give an empty key.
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
  // 0x4024 is 0x4000 | 36, so row 36 of the list supplies class 2.
  EXPECT_EQ(rules.GetKitClass(0x4024), 2u);
  // No kit is found for this value and the answer is 0, which is no class.
  EXPECT_EQ(rules.GetKitClass(0x9999), 0u);
}

TEST_F(GameRulesClass, ClassTextSearch) {
  CGameRules rules;
  // The flags choose among rows of one class: column 2 of class 1 is 100 without flags and 110
  // with 0x200. Column 4 gives up with -1 when kit 0x80 has no row for the flag, while column 5
  // drops the kit and finds 113.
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
    // Each column has its own method, so the case number is turned into a call here; a number not
    // named in the chain goes to column 8.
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
  // The row for class 6 ends in 8, but the fixed text wins. Class 12 has no row and gets its text
  // all the same, while class 2 has neither and falls to the default -1.
  EXPECT_EQ(narrow.GetClassTextColumn8(6, 0, 0), 0xF00090);
  EXPECT_EQ(narrow.GetClassTextColumn8(12, 0, 0), 0xF00091);
  EXPECT_EQ(narrow.GetClassTextColumn8(2, 0, 0), -1);
}

TEST_F(GameRulesClass, ClassAbilityTables) {
  TempDir full;
  // Each table's default value is its own name, which lets the loop below recognise a table by
  // m_default.
  ASSERT_EQ(RunFixtureGen({"rules-full", full / "f", "--defaults", "names"}), 0);
  AttachFolder(full.path() / "f");
  AttachFolder(dir_.path() / "min");  // the kit list over the empty one
  CGameRules rules;
  // For class 20 the kit rows 36 and 37 have tables of their own, CLABMO02 and CLABMO03, while row
  // 35 gets the base table. A kit bit of another class, such as 0x4 for class 1, also leads to the
  // base table.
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
      // Leaves before the checks below, which would read through the null pointer.
      continue;
    }
    ASSERT_NE(t, nullptr) << int(c.cls) << " " << std::hex << c.kit;
    EXPECT_EQ(std::string(t->m_default), c.table) << int(c.cls) << " " << std::hex << c.kit;
  }
}

TEST_F(GameRulesClass, Alignments) {
  CGameRules rules;
  // The high digit runs lawful, neutral, chaotic and the low digit good, neutral, evil, so 0x23 is
  // "N_E". The keys below stand in the same order.
  const uint8_t codes[] = {0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x31, 0x32, 0x33};
  const char* keys[] = {"L_G", "L_N", "L_E", "N_G", "N_N", "N_E", "C_G", "C_N", "C_E"};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(std::string(CGameRules::GetAlignmentString(codes[i])), keys[i]);
  EXPECT_EQ(std::string(CGameRules::GetAlignmentString(0)), "");
  EXPECT_EQ(CGameRules::GetAlignmentNameStrref(0x22), 0xF004C7);
  EXPECT_EQ(CGameRules::GetAlignmentDescriptionStrref(0x31), 0xF00126);
  // The low digit 4 lies outside 1 to 3, so there is no name and the answer is -1.
  EXPECT_EQ(CGameRules::GetAlignmentNameStrref(0x14), -1);
  EXPECT_EQ(CGameRules::GetAlignmentDescriptionStrref(0x00), -1);

  // Each mask bit refuses one row or column of the nine. 0x14 is 0x10 | 0x4: 0x10 refuses the
  // lawful three, 0x4 the good three, and as 0x11 is in both, five codes remain refused.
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
  // Even with all these bits set a code that is no alignment is let through, so a caller cannot
  // use this to validate codes.
  EXPECT_TRUE(CGameRules::IsAlignmentAllowedByMask(0xFF, 0x44));  // unknown code

  EXPECT_EQ(rules.IsAlignmentAllowed(6, 0x11, 0), 1);
  EXPECT_EQ(rules.IsAlignmentAllowed(6, 0x33, 0), 0);
  EXPECT_EQ(rules.IsAlignmentAllowed(2, 0x33, 0x4), 0);  // the kensai has no row: default 0
  EXPECT_EQ(rules.IsAlignmentAllowed(2, 0x33, 0), 1);
  EXPECT_EQ(rules.GetStartingReputation(0x11), 12);
  // 300 - 256 = 44. Together with the -2 in the next check this shows a signed byte.
  EXPECT_EQ(rules.GetStartingReputation(0x33), 44);  // 300 keeps its low byte
  EXPECT_EQ(rules.GetStartingReputation(0x22), -2);
  EXPECT_EQ(rules.GetStartingReputation(0x00), 10);  // empty key: the default value
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x40), 1);
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x4000), 9);
  // 0x4040 has two bits set, so it names no single school and gives 0.
  EXPECT_EQ(CGameRules::GetSpecialistSchool(0x4040), 0);
}

}  // namespace
