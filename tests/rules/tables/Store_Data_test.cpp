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

// Generates store images from JSON descriptions, attaches them as resources of type 1014 and
// checks what CStoreData makes of them. Most tests follow one path: build a store by resource
// name, query or change it, call Write, then compare the resource's bytes with the generated file,
// with BuildImage or with a second store loaded from them. The rest feed it cut-short,
// inconsistent or client-marked images, which must give empty lists. The resource table is the
// state these steps share, so a name written by one store is what the next store of that name
// loads.
const char* kFullStore = R"({"type": 1, "name": 5000, "flags": 8323, "sell": 150, "buy": 40, "depreciation": 5,
  "steal": 30, "capacity": 100, "lore": 25, "id_price": 120, "drink_dialog": "RUMORS", "donation_dialog": "TEMPLE",
  "rooms": 15, "room_prices": [1, 2, 3, 4], "fill": 165,
  "sales": [{"name": "SW1H01", "wear": 300, "usage": [1, 2, 3], "flags": 1, "count": 4, "infinite": 0},
            {"name": "POTN08", "usage": [5, 0, 0], "count": 0, "infinite": 1}],
  "types": [1, 2, 20],
  "drinks": [{"kept": "ALE", "name": 77, "price": 3, "chance": 40}, {"name": 78, "price": 9, "chance": 0}],
  "cures": [{"spell": "SPPR103", "price": 50}, {"spell": "SPPR212", "price": 300}]})";

// Returns a copy, so the bytes stay valid after the resource is rewritten or the save slot is
// reset. GetData is called before m_data and m_size are read. A missing resource, or one whose
// data is refused, gives an empty vector, which a comparison with a real image then reports.
Bytes ResourceBytes(const char* name) {
  CResource* r = dimmFindResource(CResRef(name), 1014, false);
  if (!r || !r->GetData()) return {};
  return Bytes(r->m_data, r->m_data + r->m_size);
}

class StoreData : public RecordsTest {};

TEST_F(StoreData, WrittenBackByteForByte) {
  Bytes file = GenerateRecord("sto", kFullStore);
  // 156 header bytes, 28 per sale entry, 4 per bought type, 20 per drink and 12 per cure: 156 + 56
  // + 12 + 40 + 24 = 288.
  ASSERT_EQ(file.size(), 156u + 2 * 28 + 3 * 4 + 2 * 20 + 2 * 12);
  AttachBytes("SHOP01", 1014, file);
  CStoreData store(CResRef("SHOP01"));
  EXPECT_EQ(std::memcmp(store.GetSignature(), "STOR", 4), 0);
  EXPECT_EQ(std::memcmp(store.GetVersion(), "V1.0", 4), 0);
  EXPECT_FALSE(store.FromFolder());
  ASSERT_EQ(store.GetSaleCount(), 2);
  EXPECT_EQ(store.HeaderWord(0x14), 150u);
  // One header word carries two 16-bit values: the steal value 30 in the low half and the capacity
  // 100 in the high half.
  EXPECT_EQ(store.HeaderWord(0x20), 30u | (100u << 16));
  uint32_t name = 0, price = 0, chance = 0;
  ASSERT_TRUE(store.GetDrink(1, name, price, chance));
  // The second drink has name 78, price 9 and chance 0, hence a sum of 87.
  EXPECT_EQ(name + price + chance, 78u + 9u);
  // There are two drinks, so index 2 is the first one past the end; it must be refused just like a
  // negative index.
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
  // Write leaves the resource assigned to the save slot's folder, which is how a changed store
  // gets into the save archive in SurvivesTheSaveArchive.
  EXPECT_EQ(r->m_folderIndex, dimmGetSaveSlot());
}

TEST_F(StoreData, SectionsOutOfOrderAreWrittenCanonically) {
  Bytes canonical = GenerateRecord("sto", kFullStore);
  // Same content as the canonical file, but with the sections in another order and a gap of 6
  // requested. The loader therefore has to follow the positions in the header instead of assuming
  // a fixed layout.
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
  // A negative slot would mean there is no folder for Write to put the store in.
  ASSERT_GE(dimmGetSaveSlot(), 0);
  Bytes file = GenerateRecord("sto", kFullStore);
  AttachBytes("SHOP03", 1014, file);
  {
    // The inner scope destroys this store before the archive is written, so the count read at the
    // end can only have travelled through the resource.
    CStoreData store(CResRef("SHOP03"));
    // The pointer leads into the store's own list, so setting the count through it changes what
    // Write puts out.
    StoreSaleEntry* e = store.GetSaleEntry(0);
    ASSERT_NE(e, nullptr);
    e->count = 9;  // the party bought and sold
    store.Write();
  }
  Bytes changed = ResourceBytes("SHOP03");
  std::string path = env / "STORES.SAV";
  ASSERT_TRUE(dimmWriteSaveArchive(path.c_str()));
  // Resetting the slot between writing and loading makes the bytes compared next come from the
  // archive, not from the copy that Write left behind.
  dimmResetSaveSlot();
  ASSERT_TRUE(dimmLoadSaveArchive(path.c_str()));
  EXPECT_EQ(FirstDifference(ResourceBytes("SHOP03"), changed), -1);
  CStoreData loaded(CResRef("SHOP03"));
  EXPECT_EQ(loaded.GetSaleItemCount(0), 9u);
  // The counterpart of WrittenBackByteForByte, where a store loaded from a merely attached
  // resource answers false.
  EXPECT_TRUE(loaded.FromFolder());
}

// The index must name an existing entry, as the pointer is used unchecked. An infinite entry would
// survive a count of 0. After the removal later entries move down by one, which is why the "all
// removed" run can empty index 0 six times.
void EmptyEntry(CStoreData& store, int32_t index) {
  store.GetSaleEntry(index)->count = 0;
  store.RemoveEmptyEntries();
}

// Copies the name without its terminator, so the bytes after it keep the value a new
// StoreSaleEntry has. The name must fit the entry's name field.
void AppendEntry(CStoreData& store, const char* name, uint32_t count) {
  StoreSaleEntry e;
  std::memcpy(e.name, name, std::strlen(name));
  e.count = count;
  store.AppendSaleEntry(e);
}

std::vector<std::string> SaleNames(const CStoreData& store) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < store.GetSaleCount(); ++i) out.push_back(store.GetSaleItemResRef(i).ToString().GetString());
  return out;
}

// The written sale section holds the list's entries in list order, whatever
// changed since the load: entries changed in place, appended, replaced or
// removed at the front, in the middle or at the end of the loaded ones.
TEST_F(StoreData, ChangedStockIsWrittenInListOrder) {
  // Six entries with differing names, counts and first charges, so that a swapped entry shows; i =
  // 2 gives name A2, count 3 and usage 2, 2, 3. One bought type and one cure follow, to show that
  // later sections move with the stock.
  std::string description = R"({"sales": [)";
  for (int i = 0; i < 6; ++i)
    description += std::string(i ? ", " : "") + R"({"name": "A)" + std::to_string(i) + R"(", "count": )" +
                   std::to_string(i + 1) + R"(, "usage": [)" + std::to_string(i) + ", 2, 3]}";
  description += R"(], "types": [4], "cures": [{"spell": "SPPR103", "price": 50}]})";
  const Bytes file = GenerateRecord("sto", description);
  ASSERT_FALSE(file.empty());

  using Names = std::vector<std::string>;
  // The expected names are those after this step and all earlier ones of its run. The changes
  // capture nothing, so a plain function pointer can hold them.
  struct Step {
    const char* what;
    void (*change)(CStoreData&);
    Names expected;
  };
  // Each run starts from the loaded store and takes its steps in turn.
  const std::vector<std::vector<Step>> runs = {
      {{"loaded", [](CStoreData&) {}, {"A0", "A1", "A2", "A3", "A4", "A5"}},
       {"changed in place", [](CStoreData& s) { s.GetSaleEntry(2)->count = 40; }, {"A0", "A1", "A2", "A3", "A4", "A5"}},
       {"appended", [](CStoreData& s) { AppendEntry(s, "B0", 1); }, {"A0", "A1", "A2", "A3", "A4", "A5", "B0"}},
       {"replaced in the middle", [](CStoreData& s) { s.ReplaceSaleItemResRef(3, CResRef("C3")); },
        {"A0", "A1", "A2", "C3", "A4", "A5", "B0"}},
       {"removed in the middle", [](CStoreData& s) { EmptyEntry(s, 1); }, {"A0", "A2", "C3", "A4", "A5", "B0"}},
       {"removed at the front", [](CStoreData& s) { EmptyEntry(s, 0); }, {"A2", "C3", "A4", "A5", "B0"}}},
      {{"appended and removed", [](CStoreData& s) { AppendEntry(s, "B0", 0), s.RemoveEmptyEntries(); },
        {"A0", "A1", "A2", "A3", "A4", "A5"}},
       {"last replaced", [](CStoreData& s) { s.ReplaceSaleItemResRef(5, CResRef("C5")); },
        {"A0", "A1", "A2", "A3", "A4", "C5"}},
       {"last removed, its place reused", [](CStoreData& s) { EmptyEntry(s, 5), AppendEntry(s, "D0", 2); },
        {"A0", "A1", "A2", "A3", "A4", "D0"}}},
      {{"all removed", [](CStoreData& s) { for (int32_t i = 0; i < 6; ++i) EmptyEntry(s, 0); }, {}},
       {"appended to the emptied store", [](CStoreData& s) { AppendEntry(s, "B1", 1); }, {"B1"}}},
  };
  for (const auto& run : runs) {
    // Write replaces this resource at each step, so every run attaches the original file again
    // before loading.
    AttachBytes("SHOP06", 1014, file);
    CStoreData store(CResRef("SHOP06"));
    for (const Step& step : run) {
      SCOPED_TRACE(step.what);
      step.change(store);
      EXPECT_EQ(SaleNames(store), step.expected);
      // The image against the entries as the list hands them out; the
      // written resource and a reload against the image.
      const Bytes image = store.BuildImage();
      const int32_t count = store.GetSaleCount();
      // Six entries give 156 + 168 + 4 + 12 = 340 bytes, and each entry more or less moves that by
      // 28.
      ASSERT_EQ(image.size(), 156u + 28u * uint32_t(count) + 4 + 12);
      EXPECT_EQ(image[0x38] | image[0x39] << 8, count);
      for (int32_t i = 0; i < count; ++i)
        EXPECT_EQ(std::memcmp(image.data() + 156 + 28 * i, store.GetSaleEntry(i), 28), 0) << "entry " << i;
      // Directly after the last sale entry come the bought type 4 as a little-endian word and the
      // cure's eight name bytes. The cure's price lies beyond these 12 bytes.
      EXPECT_EQ(std::memcmp(image.data() + 156 + 28 * count, "\4\0\0\0SPPR103\0", 12), 0);
      // The same store goes on to the next step after this, so changes made after a Write are
      // covered too.
      store.Write();
      EXPECT_EQ(ResourceBytes("SHOP06"), image);
      CStoreData again(CResRef("SHOP06"));
      EXPECT_EQ(SaleNames(again), step.expected);
      EXPECT_EQ(again.BuildImage(), image);
    }
  }
}

TEST_F(StoreData, CutShortAndMarkedImagesLoadEmpty) {
  Bytes file = GenerateRecord("sto", kFullStore);
  // Tries every length from 0 to one byte short of the full file. Even a cut that only touches the
  // last cure must empty all four lists, not just the damaged one.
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
    // Little-endian 0x7FFFFFFF: the largest positive signed count, and far more entries than the
    // image holds.
    bad[0x38] = 0xFF, bad[0x39] = 0xFF, bad[0x3A] = 0xFF, bad[0x3B] = 0x7F;  // sale count
    // 0x40000000 types of 4 bytes make exactly 2^32, which is 0 in 32 bits, so a wrapped product
    // would seem to fit the file.
    bad[0x30] = 0x00, bad[0x31] = 0x00, bad[0x32] = 0x00, bad[0x33] = 0x40;  // bought-type count
    AttachBytes("BAD", 1014, bad);
    CStoreData store(CResRef("BAD"));
    EXPECT_EQ(store.GetSaleCount(), 0);
  }

  Bytes marked = file;
  // Turns the signature STOR into STOO and leaves the rest of the image whole, so the empty list
  // below is due to the mark alone.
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
  // Outside the first folder the answer is the resource object itself and its bytes stay unmarked;
  // for the first folder, below, it is a pointer to image bytes.
  EXPECT_EQ(CStoreData::DemandResource(CResRef("SHOP04")), elsewhere);
  EXPECT_EQ(ResourceBytes("SHOP04"), file);

  // A read-only image of the first folder, as a mapped file would give it.
  CResource* mapped = dimmFindResource(CResRef("SHOP05"), 1014, true);
  // 64 KiB is a multiple of the usual page sizes and far more than the 288 bytes needed.
  const size_t page = 1 << 16;
  void* view = mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(view, MAP_FAILED);
  std::memcpy(view, file.data(), file.size());
  // The bytes are copied in before write access is withdrawn. From here on, marking the image in
  // place would crash the test.
  ASSERT_EQ(mprotect(view, page, PROT_READ), 0);
  mapped->m_data = static_cast<uint8_t*>(view);
  mapped->m_size = uint32_t(file.size());
  // The test unmaps the memory itself, so the resource must not count it as its own.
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
