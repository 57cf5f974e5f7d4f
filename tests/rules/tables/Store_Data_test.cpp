// Stores: byte-exact write-back, the canonical layout, the save archive, cut-short files and the client mark.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstring>
#include <string>

#include "framework/resources/ResourceTestEnv.h"
#include "framework/resources/SaveArchive.h"
#include "rules/records/RecordsFixture.h"
#include "rules/tables/CStoreData.h"

namespace {

using namespace vortan::testing;

const char* kFullStore = R"({"type": 1, "name": 5000, "flags": 8323, "sell": 150, "buy": 40, "depreciation": 5,
  "steal": 30, "capacity": 100, "lore": 25, "id_price": 120, "drink_dialog": "RUMORS", "donation_dialog": "TEMPLE",
  "rooms": 15, "room_prices": [1, 2, 3, 4], "fill": 165,
  "sales": [{"name": "SW1H01", "wear": 300, "usage": [1, 2, 3], "flags": 1, "count": 4, "infinite": 0},
            {"name": "POTN08", "usage": [5, 0, 0], "count": 0, "infinite": 1}],
  "types": [1, 2, 20],
  "drinks": [{"kept": "ALE", "name": 77, "price": 3, "chance": 40}, {"name": 78, "price": 9, "chance": 0}],
  "cures": [{"spell": "SPPR103", "price": 50}, {"spell": "SPPR212", "price": 300}]})";

Bytes ResourceBytes(const char* name) {
  CResource* r = dimmFindResource(CResRef(name), 1014, false);
  if (!r || !r->GetData()) return {};
  return Bytes(r->m_data, r->m_data + r->m_size);
}

class StoreData : public RecordsTest {};

TEST_F(StoreData, WrittenBackByteForByte) {
  Bytes file = GenerateRecord("sto", kFullStore);
  ASSERT_EQ(file.size(), 156u + 2 * 28 + 3 * 4 + 2 * 20 + 2 * 12);
  AttachBytes("SHOP01", 1014, file);
  CStoreData store(CResRef("SHOP01"));
  EXPECT_EQ(std::memcmp(store.GetSignature(), "STOR", 4), 0);
  EXPECT_EQ(std::memcmp(store.GetVersion(), "V1.0", 4), 0);
  EXPECT_FALSE(store.FromFolder());
  ASSERT_EQ(store.GetSaleCount(), 2);
  EXPECT_EQ(store.HeaderWord(0x14), 150u);
  EXPECT_EQ(store.HeaderWord(0x20), 30u | (100u << 16));
  uint32_t name = 0, price = 0, chance = 0;
  ASSERT_TRUE(store.GetDrink(1, name, price, chance));
  EXPECT_EQ(name + price + chance, 78u + 9u);
  EXPECT_FALSE(store.GetDrink(2, name, price, chance));
  EXPECT_FALSE(store.GetDrink(-1, name, price, chance));
  CResRef spell;
  ASSERT_TRUE(store.GetCure(0, spell, price));
  EXPECT_TRUE(spell == "SPPR103");
  EXPECT_EQ(price, 50u);
  EXPECT_FALSE(store.GetCure(2, spell, price));

  store.Write();
  EXPECT_EQ(FirstDifference(ResourceBytes("SHOP01"), file), -1);
  CResource* r = dimmFindResource(CResRef("SHOP01"), 1014, false);
  EXPECT_EQ(r->m_folderIndex, dimmGetSaveSlot());
}

TEST_F(StoreData, SectionsOutOfOrderAreWrittenCanonically) {
  Bytes canonical = GenerateRecord("sto", kFullStore);
  AttachBytes("SHOP02", 1014, GenerateRecord("sto", kFullStore, {"--order", "cures,drinks,types,sales", "--gap", "6"}));
  CStoreData store(CResRef("SHOP02"));
  ASSERT_EQ(store.GetSaleCount(), 2);
  store.Write();
  EXPECT_EQ(FirstDifference(ResourceBytes("SHOP02"), canonical), -1);
  CStoreData again(CResRef("SHOP02"));
  EXPECT_EQ(again.BuildImage(), store.BuildImage());
  EXPECT_TRUE(again.GetSaleItemResRef(1) == "POTN08");
  EXPECT_EQ(again.GetBoughtTypes(), (std::vector<uint32_t>{1, 2, 20}));
}

TEST_F(StoreData, SurvivesTheSaveArchive) {
  ResourceTestEnv env;
  ASSERT_TRUE(dimmInitialize());
  ASSERT_GE(dimmGetSaveSlot(), 0);
  Bytes file = GenerateRecord("sto", kFullStore);
  AttachBytes("SHOP03", 1014, file);
  {
    CStoreData store(CResRef("SHOP03"));
    StoreSaleEntry* e = store.GetSaleEntry(0);
    ASSERT_NE(e, nullptr);
    e->count = 9;  // the party bought and sold
    store.Write();
  }
  Bytes changed = ResourceBytes("SHOP03");
  std::string path = env / "STORES.SAV";
  ASSERT_TRUE(dimmWriteSaveArchive(path.c_str()));
  dimmResetSaveSlot();
  ASSERT_TRUE(dimmLoadSaveArchive(path.c_str()));
  EXPECT_EQ(FirstDifference(ResourceBytes("SHOP03"), changed), -1);
  CStoreData loaded(CResRef("SHOP03"));
  EXPECT_EQ(loaded.GetSaleItemCount(0), 9u);
  EXPECT_TRUE(loaded.FromFolder());
}

TEST_F(StoreData, CutShortAndMarkedImagesLoadEmpty) {
  Bytes file = GenerateRecord("sto", kFullStore);
  for (size_t n = 0; n < file.size(); ++n) {
    AttachBytes("CUT", 1014, Bytes(file.begin(), file.begin() + long(n)));
    CStoreData store(CResRef("CUT"));
    EXPECT_EQ(store.GetSaleCount() + store.GetBoughtTypes().size() + store.Drinks().size() + store.Cures().size(),
              0u)
        << n;
  }
  // Counts that reach past the end, or wrap when multiplied.
  for (const char* description : {R"({"sales": [{"name": "A"}]})", R"({"types": [1]})"}) {
    Bytes bad = GenerateRecord("sto", description);
    bad[0x38] = 0xFF, bad[0x39] = 0xFF, bad[0x3A] = 0xFF, bad[0x3B] = 0x7F;  // sale count
    bad[0x30] = 0x00, bad[0x31] = 0x00, bad[0x32] = 0x00, bad[0x33] = 0x40;  // bought-type count
    AttachBytes("BAD", 1014, bad);
    CStoreData store(CResRef("BAD"));
    EXPECT_EQ(store.GetSaleCount(), 0);
  }

  Bytes marked = file;
  marked[3] = 'O';
  CResource* r = AttachBytes("CLIENT", 1014, marked);
  EXPECT_NE(r->GetData(), nullptr);  // the resource check accepts the mark
  CStoreData client(CResRef("CLIENT"));
  EXPECT_EQ(client.GetSaleCount(), 0);
  EXPECT_EQ(std::memcmp(client.GetSignature(), "STOO", 4), 0);
}

TEST_F(StoreData, DemandResourceMarksFirstFolderImagesOnly) {
  EXPECT_EQ(CStoreData::DemandResource(CResRef("NONE")), nullptr);
  Bytes file = GenerateRecord("sto", kFullStore);
  CResource* elsewhere = AttachBytes("SHOP04", 1014, file);
  EXPECT_EQ(CStoreData::DemandResource(CResRef("SHOP04")), elsewhere);
  EXPECT_EQ(ResourceBytes("SHOP04"), file);

  // A read-only image of the first folder, as a mapped file would give it.
  CResource* mapped = dimmFindResource(CResRef("SHOP05"), 1014, true);
  const size_t page = 1 << 16;
  void* view = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(view, MAP_FAILED);
  std::memcpy(view, file.data(), file.size());
  ASSERT_EQ(mprotect(view, page, PROT_READ), 0);
  mapped->m_data = static_cast<uint8_t*>(view);
  mapped->m_size = uint32_t(file.size());
  mapped->m_owned = false;
  mapped->m_parsed = false;
  mapped->m_folderIndex = 0;
  const void* image = CStoreData::DemandResource(CResRef("SHOP05"));
  ASSERT_NE(image, nullptr);
  EXPECT_NE(image, static_cast<const void*>(mapped));
  EXPECT_EQ(std::memcmp(image, "STOO", 4), 0);
  EXPECT_EQ(std::memcmp(view, "STOR", 4), 0);  // the mapping is untouched
  EXPECT_EQ(mapped->m_folderIndex, 0);
  CStoreData client(CResRef("SHOP05"));
  EXPECT_EQ(client.GetSaleCount(), 0);
  munmap(view, page);
}

}  // namespace
