// Store stock and prices: merging, taking, expiry, counts, selling and buying prices, bought types and identifying.
#include <gtest/gtest.h>

#include <string>

#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"

namespace {

using namespace vortan::testing;

class StoreStock : public RecordsTest {
 protected:
  StoreStock() {
    // Reputation 10 and charisma 12 add up to 100: the markup as stored.
    std::string rep = "2DA V1.0\n0\n", cha = "2DA V1.0\n0\n", repRow = "0", chaRow = "0";
    for (int i = 1; i <= 20; ++i) rep += "R" + std::to_string(i) + " ", repRow += i == 10 ? " 40" : " 90";
    for (int i = 1; i <= 25; ++i) cha += "C" + std::to_string(i) + " ", chaRow += i == 12 ? " 60" : " 10";
    AttachTable("REPMODST", rep + "\n" + repRow + "\n");
    AttachTable("CHRMODST", cha + "\n" + chaRow + "\n");
    AttachItem("SW1H01", R"({"type": 20, "price": 100, "lore": 10, "replacement": "SW1H02"})");
    AttachItem("SW1H02", R"({"type": 20, "price": 40})");
    AttachItem("BREAD", R"({"type": 20, "price": 5})");
    AttachItem("ARROW", R"({"type": 31, "price": 2, "max_stack": 40})");
    AttachItem("FREE", R"({"type": 31, "price": 0, "max_stack": 30})");
    AttachItem("WAND", R"({"type": 35, "price": 300, "lore": 40,
      "abilities": [{"type": 3, "max_charges": 10}, {"type": 3, "max_charges": 10, "flags": 2048}]})");
    AttachItem("GEM", R"({"type": 34, "price": 50})");
    AttachItem("TORCH", R"({"type": 20, "price": 8, "max_stack": 1})");  // a stack of one is no stack
    AttachItem("SACK", R"({"type": 36, "price": 10})");
    AttachItem("CROWN", R"({"type": 20, "price": 100000000})");
    AttachItem("PEARL", R"({"type": 31, "price": 200000000, "max_stack": 40})");
    AttachItem("STAFF", R"({"type": 35, "price": 100000000, "abilities": [{"type": 3, "max_charges": 100}]})");
    Rules();
  }
  static CStoreData* Store(uint32_t type, uint32_t sell = 100, uint32_t buy = 50, uint32_t dep = 10) {
    auto* s = new CStoreData;
    s->SetHeaderWord(0x08, type);
    s->SetHeaderWord(0x14, sell);
    s->SetHeaderWord(0x18, buy);
    s->SetHeaderWord(0x1C, dep);
    return s;
  }
  static CItemInstance Item(const char* name, uint16_t c0 = 1, uint16_t c1 = 0, uint32_t flags = 1) {
    return CItemInstance(CResRef(name), c0, c1, 0, 0, flags);
  }
};

TEST_F(StoreStock, EntriesCountsAndRemoval) {
  std::unique_ptr<CStoreData> shop(Store(0)), bag(Store(CStoreData::kTypeBag));
  StoreSaleEntry sold;
  std::memcpy(sold.name, "SW1H01", 6);
  StoreSaleEntry endless = sold;
  endless.infinite = 1;
  StoreSaleEntry three = sold;
  three.count = 3;
  for (CStoreData* s : {shop.get(), bag.get()}) {
    s->AppendSaleEntry(sold);
    s->AppendSaleEntry(endless);
    s->AppendSaleEntry(three);
    s->RemoveEmptyEntries();
    ASSERT_EQ(s->GetSaleCount(), 2);
    EXPECT_EQ(s->GetSaleItemCount(0), 65535u);
    EXPECT_EQ(s->GetSaleItemCount(1), 3u);
    EXPECT_EQ(s->GetSaleItemCount(2), 0u);
    EXPECT_FALSE(s->GetSaleItemResRef(5).IsValid());
    EXPECT_EQ(s->GetSaleEntry(-1), nullptr);
  }
  EXPECT_EQ(shop->CountStock(), 0x7FFFFFFFu);
  EXPECT_EQ(bag->CountStock(), 4u);

  EXPECT_TRUE(shop->DecrementSaleItem(0, false));  // infinite: unchanged
  EXPECT_EQ(shop->GetSaleItemCount(0), 65535u);
  EXPECT_TRUE(shop->DecrementSaleItem(1, false));
  EXPECT_EQ(shop->GetSaleItemCount(1), 2u);
  EXPECT_TRUE(shop->DecrementSaleItem(0, true));
  EXPECT_EQ(shop->GetSaleItemCount(0), 0u);
  EXPECT_FALSE(shop->DecrementSaleItem(0, false));
  EXPECT_FALSE(shop->DecrementSaleItem(7, false));

  EXPECT_EQ(shop->FindSaleItem(CResRef("SW1H01"), false, false), 0);
  EXPECT_EQ(shop->FindSaleItem(CResRef("SW1H01"), true, true), CStoreData::kNoEntry);
  EXPECT_EQ(shop->FindSaleItem(CResRef("BREAD"), false, false), CStoreData::kNoEntry);
  shop->GetSaleEntry(1)->usage[0] = 7;
  shop->GetSaleEntry(1)->usage[2] = 9;
  shop->GetSaleEntry(1)->wear = 400;
  EXPECT_EQ(shop->ReplaceSaleItemResRef(1, CResRef("BREAD")), 0);
  const StoreSaleEntry* renamed = shop->GetSaleEntry(1);
  EXPECT_TRUE(CResRef(renamed->name) == "BREAD");
  EXPECT_EQ(renamed->usage[0] + renamed->usage[2], 7);  // only the first charge word moves
  EXPECT_EQ(renamed->wear, 400);
  EXPECT_EQ(renamed->count, 2u);
}

TEST_F(StoreStock, InsertMergesAndTakeHandsOut) {
  std::unique_ptr<CStoreData> shop(Store(0)), bag(Store(CStoreData::kTypeBag));
  CItemInstance none;
  EXPECT_EQ(shop->InsertItem(none), 0);
  EXPECT_EQ(shop->GetSaleCount(), 0);

  // Three stacks of five arrows into an entry whose unit is ten pieces.
  StoreSaleEntry unit;
  std::memcpy(unit.name, "ARROW", 5);
  unit.usage[0] = 10;
  unit.count = 1;
  shop->AppendSaleEntry(unit);
  for (int i = 0; i < 3; ++i) {
    CItemInstance arrows = Item("ARROW", 5);
    EXPECT_EQ(shop->InsertItem(arrows), 0);
  }
  EXPECT_EQ(shop->GetSaleItemCount(0), 4u);

  CItemInstance free = Item("FREE", 45);  // worthless stacks are stocked in full stacks
  EXPECT_EQ(shop->InsertItem(free), 1);
  EXPECT_EQ(shop->GetSaleEntry(1)->usage[0], 30);
  EXPECT_EQ(shop->GetSaleItemCount(1), 2u);

  CItemInstance wand = Item("WAND", 4, 6, 0);
  EXPECT_EQ(shop->InsertItem(wand), 2);  // a shop restocks full charges
  EXPECT_EQ(shop->GetSaleEntry(2)->usage[0] + shop->GetSaleEntry(2)->usage[1], 20);
  EXPECT_EQ(bag->InsertItem(wand), 0);  // a bag keeps what is left
  EXPECT_EQ(bag->GetSaleEntry(0)->usage[0] + bag->GetSaleEntry(0)->usage[1], 10);
  CItemInstance fuller = Item("WAND", 5, 6, 0);
  EXPECT_EQ(bag->InsertItem(fuller), 1);  // other charges: an entry of its own
  CItemInstance same = Item("WAND", 4, 6, 0);
  EXPECT_EQ(bag->InsertItem(same), 0);
  EXPECT_EQ(bag->GetSaleItemCount(0), 2u);

  CItemInstance sword = Item("SW1H01", 1, 0, 0);
  EXPECT_EQ(shop->AddItem(sword, 3), 3);
  EXPECT_EQ(shop->GetSaleItemCount(3), 65535u);
  // Without the infinite bit the count becomes the item's first charge word
  // in units of the entry's first charge word (at least 1), rounded down.
  CItemInstance worthless = Item("FREE", 45);
  EXPECT_EQ(shop->AddItem(worthless, 2), 1);
  EXPECT_EQ(shop->GetSaleItemCount(1), 1u);
  StoreSaleEntry loaves;
  std::memcpy(loaves.name, "BREAD", 5);
  loaves.count = 1;
  loaves.usage[0] = 0;
  shop->AppendSaleEntry(loaves);
  CItemInstance bread = Item("BREAD", 7);
  EXPECT_EQ(shop->AddItem(bread, 2), 4);
  EXPECT_EQ(shop->GetSaleItemCount(4), 7u);

  CItemInstance out;
  ASSERT_TRUE(shop->TakeItem(2, out));
  EXPECT_TRUE(out.GetResRef() == "WAND");
  EXPECT_EQ(out.GetUsageCount(0), 10);
  EXPECT_EQ(out.GetFlags(), 0u);  // lore 40: left unidentified
  ASSERT_TRUE(shop->TakeItem(3, out));
  EXPECT_EQ(out.GetFlags(), 1u);  // infinite stock is known stock
  EXPECT_EQ(shop->GetSaleItemCount(3), 65535u);
  EXPECT_FALSE(shop->TakeItem(9, out));
}

TEST_F(StoreStock, ExpiredEntries) {
  std::unique_ptr<CStoreData> shop(Store(0));
  clock_.time = 4500 * 100;  // hour 100
  StoreSaleEntry e;
  e.count = 2;
  e.wear = 100 + 255;  // expires this hour
  std::memcpy(e.name, "BREAD", 5);
  shop->AppendSaleEntry(e);
  std::memcpy(e.name, "SW1H01", 6);
  shop->AppendSaleEntry(e);
  e.wear = 101 + 255;
  shop->AppendSaleEntry(e);
  e.wear = 3;  // a day count: becomes a mark on the item
  shop->AppendSaleEntry(e);
  e.wear = 255;  // the largest day count, not a mark that has passed
  shop->AppendSaleEntry(e);

  CItemInstance out;
  EXPECT_FALSE(shop->TakeItem(0, out));  // no replacement: the unit spoils
  EXPECT_EQ(shop->GetSaleItemCount(0), 1u);
  ASSERT_TRUE(shop->TakeItem(1, out));
  EXPECT_TRUE(out.GetResRef() == "SW1H02");
  EXPECT_EQ(out.GetWear(), 0);
  EXPECT_EQ(shop->GetSaleItemCount(1), 2u);
  ASSERT_TRUE(shop->TakeItem(2, out));
  EXPECT_TRUE(out.GetResRef() == "SW1H01");
  EXPECT_EQ(out.GetWear(), 101 + 255);
  ASSERT_TRUE(shop->TakeItem(3, out));
  EXPECT_EQ(out.GetWear(), 100 + 72 + 255);
  ASSERT_TRUE(shop->TakeItem(4, out));
  EXPECT_TRUE(out.GetResRef() == "SW1H01");
  EXPECT_EQ(out.GetWear(), 100 + 255 * 24 + 255);
  EXPECT_FALSE(shop->TakeItem(0, out));
  EXPECT_EQ(shop->GetSaleCount(), 4);  // the spoilt entry is gone
}

TEST_F(StoreStock, SellingPrices) {
  std::unique_ptr<CStoreData> shop(Store(0, 150)), bag(Store(CStoreData::kTypeBag, 0)),
      free(Store(0, 0));
  CItemInstance arrows = Item("ARROW", 20), none, wand = Item("WAND", 5, 10);
  EXPECT_EQ(shop->GetSellPrice(arrows, 12, 10), 2 * 20 * 150 / 100);
  EXPECT_EQ(shop->GetSellPrice(arrows, 12, 4), 2 * 20 * (150 * 150 / 100) / 100);  // (90 + 60) percent
  shop->SetHeaderWord(0x10, 0x2000);  // reputation does not count
  EXPECT_EQ(shop->GetSellPrice(arrows, 12, 4), 60);
  EXPECT_EQ(shop->GetSellPrice(none, 12, 10), 0);
  EXPECT_EQ(shop->GetSellPrice(wand, 12, 10), int32_t(15 * 300 / 20 * 150 / 100));  // charges left of 20
  CItemInstance torches = Item("TORCH", 3);
  EXPECT_EQ(shop->GetSellPrice(torches, 12, 10), 8 * 150 / 100);  // maximum stack 1: one item, whatever its count
  EXPECT_EQ(free->GetSellPrice(arrows, 12, 10), 1);
  EXPECT_EQ(bag->GetSellPrice(arrows, 12, 10), 0);
  // Charisma 0 reads column -1: the table's default value, 0.
  EXPECT_EQ(shop->GetSellPrice(arrows, 0, 0), 40 * (40 * 150 / 100) / 100);
}

TEST_F(StoreStock, BuyingPrices) {
  std::unique_ptr<CStoreData> shop(Store(0, 100, 50, 10)), low(Store(0, 100, 15, 10)), bag(Store(5, 100, 0, 0));
  CItemInstance sword = Item("SW1H01");
  EXPECT_EQ(shop->GetBuyPrice(sword), 50);
  StoreSaleEntry held;
  std::memcpy(held.name, "SW1H01", 6);
  held.count = 3;
  shop->AppendSaleEntry(held);
  low->AppendSaleEntry(held);
  EXPECT_EQ(shop->GetBuyPrice(sword), 20);  // 50 - 10 x 3
  shop->GetSaleEntry(0)->count = 9;
  EXPECT_EQ(shop->GetBuyPrice(sword), 20);  // the floor
  EXPECT_EQ(low->GetBuyPrice(sword), 15);   // a markup below the floor is the floor
  shop->GetSaleEntry(0)->infinite = 1;
  shop->GetSaleEntry(0)->count = 0;
  EXPECT_EQ(shop->GetBuyPrice(sword), 20);

  CItemInstance gem = Item("GEM");  // gems are never marked down
  StoreSaleEntry gems;
  std::memcpy(gems.name, "GEM", 3);
  gems.count = 4;
  shop->AppendSaleEntry(gems);
  EXPECT_EQ(shop->GetBuyPrice(gem), 25);

  CItemInstance unknown = Item("SW1H01", 1, 0, 0);
  EXPECT_EQ(shop->GetBuyPrice(unknown), 1);
  EXPECT_EQ(bag->GetBuyPrice(unknown), 0);
  CItemInstance free = Item("FREE", 10), none;
  EXPECT_EQ(shop->GetBuyPrice(free), 0);
  EXPECT_EQ(shop->GetBuyPrice(none), 0);
  CItemInstance arrows = Item("ARROW", 20);
  std::unique_ptr<CStoreData> fresh(Store(0, 100, 50, 10));
  EXPECT_EQ(fresh->GetBuyPrice(arrows), 1);  // one piece: 50 percent of 2
  EXPECT_EQ(fresh->GetSellPrice(arrows, 12, 10), 40);
  // The second ability is always charged: 0 + 10 of 20 charges.
  CItemInstance wand = Item("WAND", 0, 0);
  EXPECT_EQ(fresh->GetBuyPrice(wand), 50 * (10 * 300 / 20) / 100);
  CItemInstance bread = Item("BREAD");
  EXPECT_EQ(bag->GetBuyPrice(bread), 0);
  // A held entry of an item of maximum stack 1 counts once, whatever its
  // first charge word.
  StoreSaleEntry torches;
  std::memcpy(torches.name, "TORCH", 5);
  torches.count = 1;
  torches.usage[0] = 3;
  fresh->AppendSaleEntry(torches);
  CItemInstance torch = Item("TORCH");
  EXPECT_EQ(fresh->GetBuyPrice(torch), (50 - 10) * 8 / 100);
}

// Prices of dear items are worked past 32 bits: the product of a price and
// a count or markup does not wrap, and a result beyond the answer's range
// is held at its largest value.
TEST_F(StoreStock, DearItemsKeepTheirPrices) {
  std::unique_ptr<CStoreData> shop(Store(0, 150, 50, 10));
  CItemInstance crown = Item("CROWN"), pearls = Item("PEARL", 40), staff = Item("STAFF", 90);
  EXPECT_EQ(shop->GetBuyPrice(crown), 50000000);
  EXPECT_EQ(shop->GetBuyPrice(pearls), 100000000);  // one piece
  EXPECT_EQ(shop->GetBuyPrice(staff), 45000000);    // 90 of 100 charges
  EXPECT_EQ(shop->GetSellPrice(crown, 12, 10), 150000000);
  EXPECT_EQ(shop->GetSellPrice(staff, 12, 10), 135000000);
  EXPECT_EQ(shop->GetSellPrice(pearls, 12, 10), INT32_MAX);  // 40 pieces: 12 billion
  // A depreciation whose product with the stock passes 2^32 still marks the
  // item down to the floor.
  std::unique_ptr<CStoreData> dear(Store(0, 100, 50, 0x80000005u));
  StoreSaleEntry held;
  std::memcpy(held.name, "CROWN", 5);
  held.count = 2;
  dear->AppendSaleEntry(held);
  EXPECT_EQ(dear->GetBuyPrice(crown), 20000000);
}

TEST_F(StoreStock, BoughtTypesAndIdentifying) {
  std::unique_ptr<CStoreData> shop(Store(0)), bag(Store(CStoreData::kTypeBag)), sage(Store(0));
  shop->BoughtTypes() = {20, 36};
  bag->BoughtTypes() = {20, 36};
  shop->SetHeaderWord(0x3C, 40);
  sage->SetHeaderWord(0x10, 0x80);
  sage->SetHeaderWord(0x3C, 39);
  CItemInstance sword = Item("SW1H01", 1, 0, 0), sack = Item("SACK"), wand = Item("WAND", 1, 1, 0), none;
  EXPECT_TRUE(shop->BuysItemType(sword));
  EXPECT_TRUE(shop->BuysItemType(sack));
  EXPECT_FALSE(bag->BuysItemType(sack));  // no bag in a bag
  EXPECT_FALSE(shop->BuysItemType(wand));
  EXPECT_FALSE(shop->BuysItemType(none));
  EXPECT_TRUE(shop->CanIdentifyItem(sword));
  EXPECT_FALSE(shop->CanIdentifyItem(wand));  // not a type it deals in
  EXPECT_TRUE(sage->CanIdentifyItem(sword));
  EXPECT_FALSE(sage->CanIdentifyItem(wand));  // lore 40 is beyond it
  sage->SetHeaderWord(0x3C, 40);
  EXPECT_TRUE(sage->CanIdentifyItem(wand));  // and just within this one
  sword.SetFlags(1);
  EXPECT_FALSE(shop->CanIdentifyItem(sword));
  EXPECT_FALSE(sage->CanIdentifyItem(none));
}

}  // namespace
