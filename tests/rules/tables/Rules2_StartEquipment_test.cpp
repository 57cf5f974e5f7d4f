// Starting equipment: the class and kit columns of the equipment table.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2StartEquipmentFixture.h"

namespace {

using namespace vortan::testing;

TEST_F(Rules2StartEquipment, ClassAndKitColumns) {
  Attach2DA("KitList", "*", "A B C D E F G H I",
            "0 NONE 0 0 0 * 0 0 0 0\n1 OWN 0 0 0 * 54 0 4 0\n2 OTHER 0 0 0 * 55 0 1 0\n");
  CGameRules rules;
  struct Case {
    uint8_t cls;
    uint32_t kit, want;
  } cases[] = {
      {1, 0, 3},      {19, 0, 3},  {21, 0, 59},  {20, 0, 50},  {0, 0, 0},          {22, 0, 0},
      {255, 0, 0},    {7, 0, 11},  {18, 0, 20},  {11, 0, 9},   {12, 0x10000, 36},  {1, 0x80000000, 52},
      {2, 0x40000000, 51}, {4, 0x100000, 40}, {6, 0x20, 34},
      {1, 0x1, 3},                  // another class's kit bit: the base column
      {4, 0x4001, 54},              // a kit list kit of the thief
      {4, 0x4002, 6},               // a kit list kit of the mage: the thief's own column
      {4, 0x4000, 6},               // no kit
  };
  for (const Case& c : cases)
    EXPECT_EQ(rules.GetClassKitColumn(c.cls, c.kit), c.want) << int(c.cls) << " " << std::hex << c.kit;
}

}  // namespace
