// Dropped-file import: targets by extension and engine mode, numbered save folders, and archives or names that would leave their folder.
#include <filesystem>

#include "AppTestSupport.h"
#include "framework/app/DropImport.h"
#include "framework/core/ReplacingFile.h"
#include "framework/resources/ResourceSources.h"
#include "support/Fixtures.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

class DropImportTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    dimmSetRoots();
    user = UserFolder();
    drops = home.dir().path() / "drops";
    fs::create_directories(drops);
  }
  // A dropped archive holding one file "note.txt" (and the given extra entries).
  std::string Drop(const std::string& fileName, std::vector<std::string> extra = {}) {
    std::string path = (drops / fileName).string();
    std::vector<std::string> args = {"zip", path, "note.txt=" + fileName};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(RunFixtureGen(args), 0);
    return path;
  }
  void TearDown() override {
    SetEngineMode(0);
    ProcessTest::TearDown();
  }

  fs::path user, drops;
};

TEST_F(DropImportTest, ArchivesLandInTheFolderOfTheirExtension) {
  struct Case {
    const char* file;
    int32_t mode;
    const char* folder;  // under the user folder
  };
  const Case cases[] = {
      {"Party One.KMRSAVE", 0, "save/100000000-Party One"},
      {"Second.vn1save", 0, "save/100000000-Second"},
      {"Tour.trnsave", 1, "importsave/100000000-Tour"},
      {"Tour.trnsave", 0, "trnsave/100000000-Tour"},
      {"Px.vn1pxsave", 1, "importpxsave/100000000-Px"},
      {"Px.vn2pxsave", 1, "pxsave/100000000-Px"},
      {"Mp.trnmpsave", 0, "mptrnsave/100000000-Mp"},
      {"Mp.kmrmpsave", 2, "mpsave/100000000-Mp"},
      {"Face.kmrPortrait", 0, "portraits"},
      {"Hero.vn2character", 0, "characters"},
      {"Data.vn1data", 0, ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(user);
    SetEngineMode(c.mode);
    std::string dropped = Drop(c.file);
    ImportDroppedFile(dropped.c_str());
    EXPECT_EQ(ReadFile(user / c.folder / "note.txt"), BytesOf(c.file)) << c.file << " in mode " << c.mode;
    EXPECT_FALSE(fs::exists(dropped)) << c.file;
  }
}

TEST_F(DropImportTest, SavesTakeTheFirstFreeNumber) {
  fs::create_directories(user / "save/100000000-Party One");  // empty: free
  ImportDroppedFile(Drop("Party One.kmrsave").c_str());
  EXPECT_TRUE(fs::exists(user / "save/100000000-Party One/note.txt"));
  WriteFile(user / "save/100000001-Party One/other", std::string("x"));
  ImportDroppedFile(Drop("Party One.kmrsave").c_str());
  EXPECT_TRUE(fs::exists(user / "save/100000002-Party One/note.txt"));
  EXPECT_EQ(ReadFile(user / "save/100000001-Party One/other"), BytesOf("x"));

  // A full range is refused rather than merging into a save.
  const std::string pattern = (user / "save/%d-%s").string();
  for (int n : {7, 8}) WriteFile(user / ("save/" + std::to_string(n) + "-Full/x"), std::string("x"));
  EXPECT_EQ(ChooseNumberedFolder(pattern.c_str(), "Full", 7, 9), (user / "save/9-Full").string());
  EXPECT_EQ(ChooseNumberedFolder(pattern.c_str(), "Full", 7, 8), std::nullopt);
}

TEST_F(DropImportTest, NothingIsWrittenOutsideTheTarget) {
  // An entry climbing out of the folder is skipped, so the save is not
  // whole: its new folder goes again and the dropped file stays.
  std::string climbing = Drop("Climb.kmrsave", {"../../../escaped.txt=evil", "../x=evil"});
  ImportDroppedFile(climbing.c_str());
  EXPECT_FALSE(fs::exists(user / "save/100000000-Climb"));
  EXPECT_TRUE(fs::exists(climbing));
  // Into a folder that is not new, what could be written stays.
  std::string portrait = Drop("Climb.kmrportrait", {"../escaped.txt=evil"});
  ImportDroppedFile(portrait.c_str());
  EXPECT_TRUE(fs::exists(user / "portraits/note.txt"));
  EXPECT_TRUE(fs::exists(portrait));
  for (const auto& e : fs::recursive_directory_iterator(home.dir().path()))
    EXPECT_NE(e.path().filename(), "escaped.txt") << e.path();
  EXPECT_FALSE(fs::exists(user / "save/x"));

  // A base name with '\' would turn into folder steps.
  std::string sneaky = Drop("..\\..\\..\\evil.kmrsave");
  ImportDroppedFile(sneaky.c_str());
  EXPECT_TRUE(fs::exists(sneaky));
  for (const auto& e : fs::recursive_directory_iterator(home.dir().path()))
    if (e.path() != sneaky) {
      EXPECT_EQ(e.path().string().find("evil"), std::string::npos) << e.path();
    }

  // Unknown extensions, paths without '/' and unreadable archives stay.
  std::string unknown = Drop("notes.zip");
  ImportDroppedFile(unknown.c_str());
  EXPECT_TRUE(fs::exists(unknown));
  ImportDroppedFile("C:\\drops\\Party.kmrsave");
  ImportDroppedFile("Party.kmrsave");
  ImportDroppedFile("/nodot");
  ImportDroppedFile(nullptr);
  WriteFile(drops / "Broken.kmrsave", std::string("not a zip"));
  ImportDroppedFile((drops / "Broken.kmrsave").c_str());
  EXPECT_TRUE(fs::exists(drops / "Broken.kmrsave"));
  EXPECT_FALSE(fs::exists(user / "save/100000000-Broken"));
}

// A full disk midway through the unpack keeps the dropped file as it was
// (it may be the user's only copy) and says why; the same file imports and
// goes once the disk has room.
TEST_F(DropImportTest, FullDiskKeepsTheDroppedFile) {
  const std::string dropped = Drop("Big.kmrsave", {"big.bin=" + std::string(100000, 'b'), "z.txt=last"});
  const auto before = ReadFile(dropped);
  ASSERT_TRUE(before.has_value());
  for (size_t room : {size_t(0), size_t(10), size_t(50000)}) {
    LogCapture log;
    SetWriteFaultAfter(room);
    ImportDroppedFile(dropped.c_str());
    SetWriteFaultAfter(SIZE_MAX);
    EXPECT_EQ(ReadFile(dropped), before) << room;
    EXPECT_TRUE(log.Has("No space left on device")) << log.All();
    EXPECT_TRUE(log.Has("the dropped file is kept")) << log.All();
  }
  // No half save was left among the saves.
  EXPECT_FALSE(fs::exists(user / "save/100000000-Big"));
  ImportDroppedFile(dropped.c_str());
  EXPECT_FALSE(fs::exists(dropped));
  EXPECT_EQ(ReadFile(user / "save/100000000-Big/big.bin"), BytesOf(std::string(100000, 'b')));
  EXPECT_EQ(ReadFile(user / "save/100000000-Big/z.txt"), BytesOf("last"));
}

}  // namespace
}  // namespace vortan::testing
