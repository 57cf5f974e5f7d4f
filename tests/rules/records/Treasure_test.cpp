// Random treasure: the column distributions over seeded builds, chained placeholders and the cell forms.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "RecordsFixture.h"
#include "framework/core/Random.h"
#include "rules/records/CItemInstance.h"

namespace {

using namespace vortan::testing;

class Treasure : public RecordsTest {
 protected:
  // A row "1" of cells C00..C<n-1>, each an item of its own.
  static std::string Row(const char* prefix, int n) {
    std::string columns, row = "1";
    for (int i = 0; i < n; ++i) {
      std::string name = prefix + std::string(i < 10 ? "0" : "") + std::to_string(i);
      columns += " K" + std::to_string(i);
      row += " " + name;
      AttachItem(name, "{}");
    }
    return "2DA V1.0\nDEFITEM\n" + columns + "\n" + row + "\n";
  }
  // Builds `n` items from the name and counts what they became.
  static std::map<std::string, int> Roll(const char* name, int n) {
    std::map<std::string, int> seen;
    for (int i = 0; i < n; ++i) {
      CItemInstance item(CResRef(name), 1, 1, 1, 0, 0);
      seen[item.GetResRef().ToString().GetString()]++;
    }
    return seen;
  }
  // Each share within five standard deviations of its expected count.
  static void ExpectShares(const std::map<std::string, int>& seen, const char* prefix, int n,
                           double (*share)(int), int total) {
    int sum = 0;
    for (int k = 0; k < n; ++k) {
      std::string name = prefix + std::string(k < 10 ? "0" : "") + std::to_string(k);
      auto it = seen.find(name);
      int got = it == seen.end() ? 0 : it->second;
      double p = share(k), mean = p * total, sigma = std::sqrt(total * p * (1 - p));
      EXPECT_NEAR(got, mean, 5 * sigma + 1) << name;
      sum += got;
    }
    EXPECT_EQ(sum, total);
  }
};

TEST_F(Treasure, PlaceholderColumnsFollowTheirRolls) {
  AttachItem("DEFITEM", "{}");
  AttachTable("RNDEQUIP", Row("EQ", 19));
  AttachTable("RNDWEP", Row("WP", 20));
  Rules();
  vortan::SeedRand15(1234);
  const int total = 20000;
  // Two rolls of 0..9 summed: a triangle over 0..18.
  ExpectShares(Roll("RNDEQU01", total), "EQ", 19, [](int k) { return (k <= 9 ? k + 1 : 19 - k) / 100.0; }, total);
  ExpectShares(Roll("RNDWEP01", total), "WP", 20, [](int) { return 1 / 20.0; }, total);
}

TEST_F(Treasure, SubstitutionRowsPickAFilledCellAndChainsResolveInOneBuild) {
  AttachItem("DEFITEM", "{}");
  for (const char* n : {"AAA", "BBB", "CCC", "DDD", "SCROLL1"}) AttachItem(n, "{}");
  AttachTable("RNDTRES", "2DA V1.0\n*\nA B C D E\nTRES1 AAA BBB CCC * DDD\nTRES2 * AAA\nTRES1 BBB\nTRES3 AAA BBB CCC * DDD\n");
  AttachTable("RNDEQUIP", "2DA V1.0\nRNDSCR01\nK\n");  // every cell: the default, a scroll placeholder
  AttachTable("RNDSCROL", "2DA V1.0\nSCROLL1\nK\n");
  Rules();
  vortan::SeedRand15(99);
  // The last row of that name is used; it has one filled cell.
  EXPECT_EQ(Roll("TRES1", 50), (std::map<std::string, int>{{"BBB", 50}}));
  // A row whose first cell is "*": the item ends up empty.
  EXPECT_EQ(Roll("TRES2", 5), (std::map<std::string, int>{{"", 5}}));
  // The cells before the first "*" share the rolls; the ones after never come.
  std::map<std::string, int> three = Roll("TRES3", 3000);
  EXPECT_EQ(three.size(), 3u);
  for (const char* n : {"AAA", "BBB", "CCC"}) EXPECT_NEAR(three[n], 1000, 150) << n;
  CItemInstance chained(CResRef("RNDEQU01"), 7, 1, 1, 0, 0);
  EXPECT_TRUE(chained.GetResRef() == "SCROLL1");
  ItemFileRecord r;
  chained.GetFileRecord(r);
  EXPECT_EQ(r.usage[0], 1);  // the placeholder's quantity
}

TEST_F(Treasure, CellForms) {
  for (const char* n : {"MISC07", "DEFITEM", "SW1H01", "PLAIN"}) AttachItem(n, "{}");
  AttachTable("RNDTRES", "2DA V1.0\n*\nA\nGOLD50 50\nGOLD300 300\nTHREE SW1H01*3\nNONE *\nQUOTE  SW1H01*x\n");
  AttachTable("RNDMAGIC", "2DA V1.0\nDEFITEM\nK0\n1 SW1H01\n");
  Rules();
  const struct {
    const char* name;
    const char* item;
    int quantity;
  } cases[] = {
      {"PLAIN", "PLAIN", 6},      // neither a row nor a placeholder: unchanged, quantity kept
      {"GOLD50", "MISC07", 50},   // a number: that much gold
      {"GOLD300", "MISC07", 44},  // kept to its low 8 bits
      {"THREE", "SW1H01", 3},     // name*count
      {"NONE", "", 6},            // "*": no item
      {"QUOTE", "SW1H01", 0},     // a count that is no number reads 0
      {"RNDMAG00", "DEFITEM", 1}, // eighth character '0': row -1, the default value
      {"RNDMAG", "DEFITEM", 1},   // shorter than eight characters: the default value too
      {"7", "MISC07", 7},
  };
  for (const auto& c : cases) {
    CItemInstance item(CResRef(c.name), 6, 1, 1, 0, 0);
    ItemFileRecord r;
    item.GetFileRecord(r);
    EXPECT_TRUE(item.GetResRef() == c.item) << c.name << " gave " << item.GetResRef().ToString().GetString();
    EXPECT_EQ(r.usage[0], c.quantity) << c.name;
  }
}

}  // namespace
