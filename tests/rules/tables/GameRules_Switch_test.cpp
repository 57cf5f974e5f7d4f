// Switch tables: the column walk by criterion, its end at the table width, and lists of names.
#include <gtest/gtest.h>

#include <vector>

#include "rules/tables/CGameRules.h"
#include "rules/tables/GameRulesSwitchFixture.h"

namespace {

using namespace vortan::testing;

std::vector<int32_t> Numbers(const CSwitchNumberList& list) {
  std::vector<int32_t> out;
  for (POSITION p = list.GetHeadPosition(); p;) out.push_back(CSwitchNumberList::Number(list.GetNext(p)));
  return out;
}

TEST_F(GameRulesSwitch, ResolvesColumnsByCriterion) {
  Attach2DA("CHAP1", "*", "0 1 2 3",
            "SWITCH RACE CLASS REPUTATION NONE\n"
            "DEFAULT 1 2 3 4\n"
            "ELF 11 12 13 14\n"
            "FIGHTER 21 22 23 24\n"
            "GOOD_REPUTATION 31 32 33 34\n"
            "BAD_REPUTATION 41 42 43 44\n"
            "GOOD_POWER NONE GPOW1 GPOW2 x\n"
            "BAD_POWER BPOW0 BPOW1 x x\n");
  Attach2DA("CHAP2", "*", "0 1", "SWITCH RACE NONE\nELF 5 6\nDWARF 7 8\n");
  Attach2DA("CHAP3", "*", "0 1", "SWITCH DEFAULT SOMETHING\nDEFAULT 9 10\n");
  CGameRules rules;
  CResRef power;
  struct Case {
    const char* table;
    uint8_t race, cls;
    uint16_t reputation;
    std::vector<int32_t> want;
    const char* power;
  } cases[] = {
      {"CHAP1", 2, 2, 10, {11, 22, 33}, "GPOW1"},  // column 0's power "NONE": the next column's
      {"CHAP1", 2, 2, 9, {11, 22, 43}, "BPOW0"},   // any other text of column 0 stays
      {"CHAP1", 1, 3, 10, {0, 0, 33}, "GPOW1"},    // rows the table lacks read the default "*" as 0
      {"CHAP2", 4, 2, 10, {7}, "*"},               // power rows missing: the default value stays
      {"CHAP3", 1, 2, 10, {9}, "*"},               // an unknown criterion ends the walk
  };
  for (const Case& c : cases) {
    auto list = rules.ResolveSwitchTable(CResRef(c.table), c.race, c.cls, c.reputation, power);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Numbers(*list), c.want) << c.table << " " << c.reputation;
    EXPECT_TRUE(power == c.power) << c.table << " " << power.ToString().GetString();
  }
}

// A table whose default value is a criterion: the walk would read "DEFAULT"
// past the last column for ever; it stops at the table's width instead.
TEST_F(GameRulesSwitch, WalkStopsAtTheTableWidth) {
  Attach2DA("LOOPY", "DEFAULT", "0", "SWITCH DEFAULT\nDEFAULT 5\nBMP PIC0\n");
  Attach2DA("SONGS", "*", "0", "SONG 12\n");
  CGameRules rules;
  CResRef power;
  auto list = rules.ResolveSwitchTable(CResRef("LOOPY"), 1, 2, 10, power);
  EXPECT_EQ(Numbers(*list), std::vector<int32_t>{5});
  EXPECT_EQ(rules.GetSongFromTable(CResRef("SONGS")), 12);
  EXPECT_EQ(rules.GetSongFromTable(CResRef("LOOPY")), -1);  // no "SONG" row: the default value
}

TEST_F(GameRulesSwitch, ListOfNames) {
  Attach2DA("DREAM", "*none", "0 1 2", "SWITCH DEFAULT RACE NONE\nDEFAULT 0 0 0\nELF 0 0 0\nBMP PIC0 *none PIC2\n");
  Attach2DA("PLAIN", "none", "0", "SWITCH DEFAULT\nBMP PIC0\n");
  CGameRules rules;
  CPtrList names;
  CResRef name;
  rules.ResolveSwitchTableList(CResRef("DREAM"), 2, 2, 10, name, names);
  ASSERT_EQ(names.GetCount(), 1);  // column 1's cell equals the default value; column 2 is past "NONE"
  CResRef* first = static_cast<CResRef*>(names.GetHead());
  EXPECT_TRUE(*first == "PIC0");
  delete first;
  names.RemoveAll();
  EXPECT_FALSE(name.IsValid());
  rules.ResolveSwitchTableList(CResRef("PLAIN"), 2, 2, 10, name, names);
  EXPECT_EQ(names.GetCount(), 0);  // the default value does not begin with "*"
  CResRef kept("KEEPME");
  rules.ResolveSwitchTableList(CResRef("PLAIN"), 2, 2, 10, kept, names);
  EXPECT_TRUE(kept == "KEEPME");
}

}  // namespace
