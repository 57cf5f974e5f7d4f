// Spell protection relations: every relation code, compared unsigned.
#include <gtest/gtest.h>

#include <cstdint>

#include "rules/tables/CGameRules.h"
#include "rules/tables/Rules2SpellProtectionFixture.h"

namespace {

using namespace vortan::testing;

// Feeds pairs of numbers straight to the static relation test and compares its answer with the
// expected one, without reading any table row.
TEST_F(Rules2SpellProtection, RelationsCompareUnsigned) {
  struct Case {
    uint32_t a, b;
    // Codes 6 to 11 compare bits, not size: 1 and 3 pass code 6 because 1 has no bit outside 3,
    // while 4 and 3 fail it.
    int32_t relation;
    bool want;
  } cases[] = {
      {5, 5, 0, true},   {6, 5, 0, false}, {5, 5, 1, true},   {4, 5, 2, true},  {5, 5, 2, false},
      {6, 5, 3, true},   {5, 5, 3, false}, {5, 5, 4, true},  {4, 5, 5, true},   {1, 3, 6, true},  {4, 3, 6, false},
      {3, 1, 7, true},   {1, 3, 7, false}, {2, 3, 8, true},   {4, 3, 8, false}, {4, 3, 9, true},
      {4, 3, 10, true},  {1, 3, 10, false}, {1, 3, 11, true}, {3, 1, 11, false},
      {0xFFFFFFFF, 10, 0, false},  // -1 is the largest unsigned number
      {0, 0xFFFFFFFF, 2, true},    {5, 5, 12, false},  {5, 5, -1, false}, {5, 5, 0x7FFFFFFF, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CGameRules::TestRelation(c.a, c.b, c.relation), c.want) << c.a << " " << c.b << " r" << c.relation;
}

}  // namespace
