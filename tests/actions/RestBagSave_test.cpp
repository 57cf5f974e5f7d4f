// A bag whose name would leave a folder: the rest recharges its contents into the save slot, and the save archive packs it without a file of its own anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "creature/CreatureAreaFixture.h"
#include "framework/core/Containers.h"
#include "framework/resources/ResourceTestEnv.h"
#include "framework/resources/SaveArchive.h"
#include "rules/records/CItemInstance.h"
#include "rules/tables/CStoreData.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// Every regular file under `root`, relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out.insert(fs::relative(e.path(), root).string());
  return out;
}

// A bag of one of these names holds a wand with one charge of five that
// rest recharges. The names come from a save or an archive, never from a
// file of the folders: none of them can form a file name.
TEST(RestBagSave, ABagNamedOutOfItsFolderIsPackedOnlyInsideTheSaveArchive) {
  for (const char* name : {"..\\X", "../X", "/TMP/X", "A\\..\\X", "C:X"}) {
    SCOPED_TRACE(name);
    ResourceTestEnv env;
    ASSERT_TRUE(dimmInitialize());
    ASSERT_GE(dimmGetSaveSlot(), 0);
    ASSERT_FALSE(dimmIsSafeResourceName(name));
    RegisterGeneratedRecord(name, CItemInstance::kResourceType, "itm", R"({"type": 36})");
    RegisterGeneratedRecord("T7WAND", CItemInstance::kResourceType, "itm",
                            R"({"type": 35, "abilities": [{"type": 3, "max_charges": 5, "flags": 2048}]})");
    RegisterGeneratedRecord(name, CStoreData::kResourceType, "sto",
                            R"({"type": 5, "sales": [{"name": "T7WAND", "usage": [1, 0, 0], "count": 1}]})");
    const std::set<std::string> before = FilesUnder(env.dir.path());

    {
      CreatureWorld w;
      w.game.m_worldTimer.m_active = 0;
      TestCreature* c = w.Make(100, 100);
      c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef(name), 0, 0, 0, 0, 1);
      c->Rest(false, false);
      c->m_equipment[20].reset();
    }
    // The recharged store now belongs to the save slot.
    CResource* store = dimmFindResource(CResRef(name), CStoreData::kResourceType, false);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_folderIndex, dimmGetSaveSlot());
    EXPECT_EQ(CStoreData(CResRef(name)).GetSaleEntry(0)->usage[0], 5);

    // The save packs it as an entry of its archive.
    const std::string archive = env / "docs/save/bag/VORTAN.SAV";
    fs::create_directories(fs::path(archive).parent_path());
    ASSERT_TRUE(dimmWriteSaveArchive(archive.c_str()));
    std::set<std::string> entries;
    std::optional<Bytes> bytes = ReadFile(archive);
    ASSERT_TRUE(bytes.has_value());
    ASSERT_TRUE(ReadSaveArchive(bytes->data(), bytes->size(), archive.c_str(),
                                [&](const char* entry, const char* ext, uint8_t* data, uint32_t) {
                                  entries.insert(std::string(entry) + "." + ext);
                                  delete[] data;
                                  return true;
                                }));
    EXPECT_EQ(entries.count(CResRef(name).ToString().GetString() + std::string(".sto")), 1u)
        << ::testing::PrintToString(entries);
    // The only new file of the whole tree is the archive; nothing was
    // written beside or above the save folder, nor at the absolute name.
    std::set<std::string> added;
    for (const std::string& f : FilesUnder(env.dir.path()))
      if (!before.count(f)) added.insert(f);
    EXPECT_EQ(added, (std::set<std::string>{"docs/save/bag/VORTAN.SAV"}));
    EXPECT_FALSE(fs::exists(env.dir.path().parent_path() / "X.STO"));
    EXPECT_FALSE(fs::exists("/TMP/X.STO"));
    EXPECT_FALSE(fs::exists("/TMP/X.sto"));
    // The resource writer refuses the name outright.
    const uint8_t image[4] = {'S', 'T', 'O', 'R'};
    const std::string folder = env / "docs/save/bag";
    EXPECT_FALSE(dimmWriteResourceFile(folder.c_str(), CResRef(name).ToString().GetString(),
                                       CStoreData::kResourceType, image, sizeof image));
    EXPECT_EQ(FilesUnder(fs::path(folder)), (std::set<std::string>{"VORTAN.SAV"}));

    // Loaded back, the recharged bag is a resource again, not a file.
    dimmResetSaveSlot();
    ASSERT_TRUE(dimmLoadSaveArchive(archive.c_str()));
    EXPECT_EQ(CStoreData(CResRef(name)).GetSaleEntry(0)->usage[0], 5);
  }
}

}  // namespace
}  // namespace vortan::testing
