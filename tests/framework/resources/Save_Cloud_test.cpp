// Cloud copies: which copy wins, where it lands, when its version file is written, and names that could leave the user folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ResourceTestEnv.h"
#include "framework/resources/CloudSave.h"
#include "framework/resources/ResourceSources.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using vortan::testing::BytesOf;
using vortan::testing::ReadFile;
using vortan::testing::ResourceTestEnv;
using vortan::testing::RunFixtureGen;
using vortan::testing::WriteFile;

// An unreadable file comes back as "<missing>", so a comparison fails with a readable message and
// no empty result is dereferenced.
std::string Text(const fs::path& p) {
  auto b = ReadFile(p);
  return b ? std::string(b->begin(), b->end()) : "<missing>";
}

class CloudCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    home = dimmResolvePath("home:/");
    fs::create_directories(home / "cloudsave");
  }
  // A cloud copy of save/<save> holding both game files, at `version`.
  void Cloud(const std::string& name, uint64_t version, const std::string& marker = "cloud") {
    // Both game files hold the same marker, so reading either one later tells which copy it came
    // from. ASSERT_EQ leaves only this helper when it fails, so the calling test still runs on.
    ASSERT_EQ(RunFixtureGen({"zip", home / "cloudsave" / name, "VORTAN.gam=" + marker, "VORTAN.sav=" + marker}), 0);
    WriteFile(home / "cloudsave" / (name + ".meta"), std::to_string(version));
  }
  // The version file lies inside the save folder but carries the cloud copy's name. Without
  // `complete`, VORTAN.sav is left out while the version is still written.
  void Local(const std::string& folder, const std::string& cloudName, uint64_t version, bool complete) {
    WriteFile(home / folder / "VORTAN.gam", std::string("local"));
    if (complete) WriteFile(home / folder / "VORTAN.sav", std::string("local"));
    WriteFile(home / folder / (cloudName + ".meta"), std::to_string(version));
  }

  ResourceTestEnv env;
  fs::path home;
};

TEST_F(CloudCopy, TheNewerCopyWinsAndAnOlderLocalSaveIsKept) {
  struct Case {
    const char* what;
    bool local, complete;
    uint64_t localVersion;
    const char* gameIn;     // save folder that holds the cloud's game file
    const char* untouched;  // folder whose game file stays local ("" none)
  };
  // The cloud copy is at 200 in each row. Local 200 and 300 stay as they are, while local 100
  // stays too but the cloud's copy lands beside it in the _CLOUD_VERSION folder. Local 300 without
  // VORTAN.sav loses despite its higher number, and the cloud's files go into the plain folder.
  const Case cases[] = {
      {"no local save", false, false, 0, "save/Party One", ""},
      {"equal version", true, true, 200, "", "save/Party One"},
      {"newer local", true, true, 300, "", "save/Party One"},
      {"older local", true, true, 100, "save/Party One_CLOUD_VERSION", "save/Party One"},
      {"incomplete local", true, false, 300, "save/Party One", ""},
  };
  for (const Case& c : cases) {
    // Clears what the previous row unpacked, or a leftover _CLOUD_VERSION folder could decide the
    // next row's result.
    fs::remove_all(home / "save");
    Cloud("save_Party One.cloud", 200);
    if (c.local) Local("save/Party One", "save_Party One.cloud", c.localVersion, c.complete);
    dimmCopyFromCloud();
    if (*c.gameIn) {
      EXPECT_EQ(Text(home / c.gameIn / "VORTAN.gam"), "cloud") << c.what;
      EXPECT_EQ(Text(home / c.gameIn / "save_Party One.cloud.meta"), "200") << c.what;
    }
    if (*c.untouched) {
      EXPECT_EQ(Text(home / c.untouched / "VORTAN.gam"), "local") << c.what;
      // The path is passed without ".meta", which the reader adds itself. The local version has to
      // survive as well as the game file.
      EXPECT_EQ(dimmReadCloudMeta((home / c.untouched / "save_Party One.cloud").c_str()), c.localVersion) << c.what;
    }
    if (!*c.gameIn) {
      EXPECT_FALSE(fs::exists(home / "save/Party One_CLOUD_VERSION")) << c.what;
    }
  }
}

// A copy that cannot be unpacked gets no version file, so the next copy
// tries again instead of taking the missing save as up to date.
TEST_F(CloudCopy, NoVersionFileWithoutTheUnpackedSave) {
  // The name and the version file are well formed, so the unpacking is what fails here.
  WriteFile(home / "cloudsave/save_Broken.cloud", std::string("not a zip"));
  WriteFile(home / "cloudsave/save_Broken.cloud.meta", std::string("5"));
  dimmCopyFromCloud();
  EXPECT_FALSE(fs::exists(home / "save/Broken/save_Broken.cloud.meta"));
}

TEST_F(CloudCopy, NamesThatCouldLeaveTheUserFolderAreRefused) {
  // The part before the underscore names the folder and the rest, less ".cloud", the save:
  // "save_Party One.cloud" lands in save/Party One. So ".._evil.cloud" would mean ../evil,
  // "save_...cloud" would mean save/.., and "save_.cloud" the save folder itself.
  for (const char* name : {".._evil.cloud", "save_...cloud", "save_.cloud", "a:b_c.cloud", "nounderscore.cloud"}) {
    Cloud(name, 9);
  }
  dimmCopyFromCloud();
  EXPECT_FALSE(fs::exists(home.parent_path() / "evil"));
  EXPECT_FALSE(fs::exists(home / "save"));
  EXPECT_FALSE(fs::exists(home / "a:b"));

  EXPECT_TRUE(vortan::IsSafeCloudName("save_Party One.cloud"));
  for (const char* bad : {"", ".cloud", "a/b.cloud", "a\\b.cloud", "x:y.cloud", "a..cloud", "a.cloud."})
    EXPECT_FALSE(vortan::IsSafeCloudName(bad)) << bad;
}

TEST_F(CloudCopy, MetaFilesReadTheirLeadingDigits) {
  struct Case {
    std::string text;
    uint64_t version;
  };
  // With 255 zeros the 7 is byte 256 and still counts; with 256 zeros it is byte 257 and is
  // dropped.
  const Case cases[] = {
      {"12345xyz", 12345u},
      {"18446744073709551615", 18446744073709551615u},
      {"abc", 0u},
      // Only the first 256 bytes are read.
      {std::string(255, '0') + "7", 7u},
      {std::string(256, '0') + "7", 0u},
  };
  for (const Case& c : cases) {
    WriteFile(home / "v.meta", c.text);
    EXPECT_EQ(dimmReadCloudMeta((home / "v").c_str()), c.version) << c.text.size() << " bytes: " << c.text.substr(0, 20);
  }
  // A missing file gives 0, just as text without leading digits does, so the result alone can't
  // tell the two apart.
  EXPECT_EQ(dimmReadCloudMeta((home / "missing").c_str()), 0u);
}

}  // namespace
