// Weapon slots, fighting style bonuses and weapon proficiency rows.
#include <gtest/gtest.h>

#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2ProficiencyFixture.h"

namespace {

using namespace vortan::testing;

// Attaches three small tables and checks the slot, style and proficiency getters against them,
// including keys that have no row.
TEST_F(Rules2Proficiency, WeaponSlotsStylesAndProficiencyRows) {
  Attach2DA("NUMWSLOT", "0", "SLOTS", "MAGE 1\n");
  // The default of -7 appears in no cell, so reading it back proves that a lookup missed.
  Attach2DA("STYLBONU", "-7",
            "DAMAGE_RIGHT DAMAGE_LEFT THAC0_RIGHT THAC0_LEFT AC_BASE AC_MISSILE SPEED CRITICALROLL",
            "TWOHANDED-2 1 2 3 4 5 6 7 8\nTWOWEAPON-1 0 -4 -2 -6 0 0 0 0\n");
  Attach2DA("WeapProf", "0", "ID VALUE DESC", "A 89 2 1500\nB 90 0 0\n");
  CGameRules rules;
  EXPECT_EQ(rules.GetNumWeaponSlots(1, 0, 0, 0, 0), 1);
  // This 4 cannot come from the table, whose default is 0.
  EXPECT_EQ(rules.GetNumWeaponSlots(0, 0, 0, 0, 0), 4);   // no class key
  EXPECT_EQ(rules.GetNumWeaponSlots(22, 0, 0, 0, 0), 4);

  int32_t out[8];
  // Style 111 at level 2 selects row TWOHANDED-2, whose cells run 1 to 8 in the order of the
  // outputs.
  rules.GetWeaponStyleBonus(111, 2, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], i + 1);
  int32_t thac0Left = 0;
  // Outputs the caller does not want may be null.
  rules.GetWeaponStyleBonus(114, 1, nullptr, nullptr, nullptr, &thac0Left, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(thac0Left, -6);
  rules.GetWeaponStyleBonus(115, 2, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5], &out[6], &out[7]);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], -7);

  // The argument is a row index from zero, so 1 is row B.
  EXPECT_EQ(rules.GetWeapProfId(1), 90);
  EXPECT_EQ(rules.GetWeapProfValue(89), 2);
  EXPECT_EQ(rules.GetWeapProfValue(90), -1);  // 0 reads as none
  EXPECT_EQ(rules.GetWeapProfValue(91), -1);
  EXPECT_EQ(rules.GetWeapProfDescription(89), 1500);
}

}  // namespace
