// Weapon proficiency values of classes, kits and dual classes, and the class splitter the multi-class rules walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2CombatFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(Rules2Combat, WeaponProficiencyValuesOfClassKitAndDualClass) {
  // 60 class columns; row 89 gives MAGE 1, FIGHTER 2, FIGHTER_MAGE 5, KENSAI 3.
  std::string columns, row89 = "A", row90 = "B";
  for (int i = 0; i < 60; ++i) {
    columns += "C" + std::to_string(i) + " ";
    int v89 = i == 0 ? 89 : i == 3 ? 1 : i == 4 ? 2 : i == 11 ? 5 : i == 31 ? 3 : 0;
    int v90 = i == 0 ? 90 : i == 3 ? 1 : i == 4 ? 2 : 0;
    row89 += " " + std::to_string(v89);
    row90 += " " + std::to_string(v90);
  }
  Attach2DA("WeapProf", "0", columns, row89 + "\n" + row90 + "\n");
  Attach2DA("KitList", "*", "A B C D E F G H I",
            "0 NONE 0 0 0 * 0 0 0 0\n1 OWN 0 0 0 * 31 0 2 0\n2 OTHER 0 0 0 * 31 0 1 0\n");
  CGameRules rules;
  EXPECT_EQ(rules.FindWeapProfRow(2, 2, 2, 0, 89, 0x4), 3);
  EXPECT_EQ(rules.FindWeapProfRow(2, 2, 2, 0, 89, 0), 2);
  EXPECT_EQ(rules.FindWeapProfRow(2, 2, 2, 0, 91, 0), 0);        // no row of that id
  EXPECT_EQ(rules.FindWeapProfRow(2, 2, 2, 0, 89, 0x4001), 3);   // the kit list's own column
  EXPECT_EQ(rules.FindWeapProfRow(2, 2, 2, 0, 89, 0x4002), 2);   // a kit of another class
  EXPECT_EQ(rules.FindWeapProfRow(7, 1, 2, 0, 89, 16384), 1);    // dual flag clear: the new class
  EXPECT_EQ(rules.FindWeapProfRow(7, 1, 2, 1, 89, 16384), 2);    // best of new and former
  EXPECT_EQ(rules.FindWeapProfRow(7, 1, 2, 1, 90, 16384), 0);    // no combination value
  EXPECT_EQ(rules.FindWeapProfRow(7, 1, 2, 1, 89, 0x4), 3);    // a former fighter with a kit: its kit column
}

// The class splitter every multi-class rule walks: its components in their
// order of evaluation, and a lone fighter for anything it does not know.
TEST(Rules2BaseClasses, EachClassSplitsIntoItsComponents) {
  struct Case {
    uint8_t cls;
    std::vector<uint8_t> parts;
  } cases[] = {
      {1, {1}},        {6, {6}},          {11, {11}},        {12, {12}},   {19, {19}},      {20, {20}},
      {7, {2, 1}},     {8, {2, 3}},       {9, {2, 4}},       {10, {2, 1, 4}}, {13, {1, 4}}, {14, {3, 1}},
      {15, {3, 4}},    {16, {2, 11}},     {17, {2, 1, 3}},   {18, {3, 12}},
      {0, {2}},        {21, {2}},         {22, {2}},         {255, {2}},
  };
  for (const Case& c : cases) {
    uint8_t out[3] = {};
    int n = CGameRules::GetBaseClasses(c.cls, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + std::max(0, std::min(n, 3))), c.parts) << int(c.cls);
  }
}

}  // namespace
