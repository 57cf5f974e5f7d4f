// The store platform over its library: the backend forwards each call to the library's functions and delivers call results from its pump (a stand-in library of ours).
#include <SDL.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "framework/app/StorePlatform.h"
#include "framework/core/StoreBackend.h"
#include "framework/resources/ResourceSources.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> g_libraryMessages;
void CaptureLibraryMessage(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_libraryMessages.emplace_back(text);
}

// The stand-in's own scripting and inspection functions.
struct StandIn {
  explicit StandIn(void* library) : library(library) {}
  template <typename F>
  F Fn(const char* name) const {
    return reinterpret_cast<F>(SDL_LoadFunction(library, name));
  }
  void* library;
};

class StoreLibraryTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    oldCwd_ = fs::current_path();
    install_ = home.dir().path() / "install";
    fs::create_directories(install_);
    fs::current_path(install_);
    ComputeRoots();
    dimmSetRoots();
    // A second handle on the library the loader opens: the same object.
    library_ = SDL_LoadObject(VORTAN_STORE_STAND_IN);
    ASSERT_NE(library_, nullptr) << SDL_GetError();
    g_libraryMessages.clear();
  }
  void TearDown() override {
    if (library_) SDL_UnloadObject(library_);
    fs::current_path(oldCwd_);
    ProcessTest::TearDown();
  }
  StandIn standIn() const { return StandIn(library_); }
  std::unique_ptr<CStorePlatform> Make(bool initAnswer = true) {
    standIn().Fn<void (*)(bool)>("StandIn_Reset")(initAnswer);
    auto p = std::make_unique<CStorePlatform>(LoadStoreLibrary({"no-such-store-library.so", VORTAN_STORE_STAND_IN}));
    p->SetMessageCallback(&CaptureLibraryMessage);
    return p;
  }
  std::string Log() const { return standIn().Fn<const char* (*)()>("StandIn_Log")(); }

  fs::path install_;
  void* library_ = nullptr;

 private:
  fs::path oldCwd_;
};

// A save copied to the cloud comes back through a fetch, byte for byte, with
// the platform's time stamp as its version.
TEST_F(StoreLibraryTest, CloudFileIsWrittenAndReadBack) {
  auto p = Make();
  ASSERT_TRUE(p->IsPlatformInitialised());
  EXPECT_EQ(p->m_userId, 0x0110000100ABCDEFull);
  EXPECT_NE(Log().find("stats requested;"), std::string::npos);
  fs::path cloud = fs::path(UserFolder()) / "cloudsave";
  std::string saved = std::string("SAV V1.0\0\x01\x02 party", 17);
  ASSERT_TRUE(WriteFile(cloud / "save_000000001-Quick.cloud", saved));
  p->SyncCloudSave("save_000000001-Quick");
  std::string stamp = "1700000001";
  auto meta = ReadFile(cloud / "save_000000001-Quick.cloud.meta");
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(std::string(meta->begin(), meta->end()), stamp);

  fs::remove(cloud / "save_000000001-Quick.cloud");
  fs::remove(cloud / "save_000000001-Quick.cloud.meta");
  p->FetchCloudSaves();
  EXPECT_EQ(p->m_nCloudLoadState, 0);
  auto back = ReadFile(cloud / "save_000000001-Quick.cloud");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(std::string(back->begin(), back->end()), saved);
  meta = ReadFile(cloud / "save_000000001-Quick.cloud.meta");
  ASSERT_TRUE(meta.has_value());
  EXPECT_EQ(std::string(meta->begin(), meta->end()), stamp);

  p->DeleteCloudSave("save_000000001-Quick");
  fs::remove_all(cloud);
  p->FetchCloudSaves();
  EXPECT_FALSE(fs::exists(cloud / "save_000000001-Quick.cloud"));
}

TEST_F(StoreLibraryTest, AchievementIsSetAndStored) {
  auto p = Make();
  auto has = standIn().Fn<bool (*)(const char*)>("StandIn_HasAchievement");
  p->UnlockAchievement("ACH_FIRST_STEP");
  EXPECT_TRUE(has("ACH_FIRST_STEP"));
  EXPECT_EQ(standIn().Fn<int (*)()>("StandIn_StoredStats")(), 1);
  p->ResetAchievements();
  EXPECT_FALSE(has("ACH_FIRST_STEP"));
}

// The upload's query of the user's published items is answered through a
// call result from the pump: a match updates that item, and its submission
// (another call result) finishes the upload.
TEST_F(StoreLibraryTest, WorkshopQueryIsAnsweredThroughACallResult) {
  auto p = Make();
  standIn().Fn<void (*)(uint64_t, const char*)>("StandIn_Publish")(7001, "Other Mod");
  standIn().Fn<void (*)(uint64_t, const char*)>("StandIn_Publish")(7002, "My Mod");
  fs::create_directories(install_ / "mod_staging");
  ASSERT_TRUE(WriteFile(install_ / "mod_staging" / "My Mod.mod", std::string("mod bytes")));

  p->UploadWorkshopMod("My Mod");
  EXPECT_NE(p->m_publishedQuery.pending, 0u);
  EXPECT_EQ(g_libraryMessages, std::vector<std::string>{"Uploading your mod: My Mod."});
  EXPECT_NE(Log().find("query account 11259375 page 1;"), std::string::npos) << Log();
  p->RunPlatformCallbacks();  // the query's page
  EXPECT_EQ(p->m_publishedQuery.pending, 0u);
  EXPECT_EQ(p->m_publishedId, 7002u);
  EXPECT_NE(Log().find("update 7002;submit 1007002 'Content update.';"), std::string::npos) << Log();
  EXPECT_TRUE(fs::exists(install_ / "mod_staging" / "7002.mod"));
  p->RunPlatformCallbacks();  // the submission
  EXPECT_EQ(p->m_itemSubmission.pending, 0u);
  ASSERT_EQ(g_libraryMessages.size(), 3u);
  EXPECT_EQ(g_libraryMessages[1], "You already have a mod on Workshop with this name. Updating your mod with new files.");
  EXPECT_EQ(g_libraryMessages[2],
            "Your mod has been uploaded. Thank-you for contributing to the Vortan's Reach Renewal Cut modding community!");
  EXPECT_FALSE(fs::exists(install_ / "mod_staging"));
  EXPECT_EQ(standIn().Fn<int (*)()>("StandIn_BoundCount")(), 0);

  // A title nobody published: the last page leads to a new item, whose
  // creation result names the item the update then goes to.
  ASSERT_TRUE(WriteFile(install_ / "mod_staging" / "New Mod.mod", std::string("new")));
  p->UploadWorkshopMod("New Mod");
  p->RunPlatformCallbacks();
  EXPECT_NE(p->m_itemCreation.pending, 0u);
  p->RunPlatformCallbacks();
  EXPECT_EQ(p->m_publishedId, 5000u);
  EXPECT_NE(Log().find("update 5000;title New Mod;"), std::string::npos) << Log();
  p->RunPlatformCallbacks();
  EXPECT_EQ(g_libraryMessages.back(),
            "Your mod has been uploaded. Thank-you for contributing to the Vortan's Reach Renewal Cut modding community!");
}

// A library that refuses to start leaves the platform uninitialised: no
// service is reached.
TEST_F(StoreLibraryTest, RefusedStartReachesNoService) {
  auto p = Make(false);
  EXPECT_FALSE(p->IsPlatformInitialised());
  p->UnlockAchievement("ACH_FIRST_STEP");
  EXPECT_FALSE(standIn().Fn<bool (*)(const char*)>("StandIn_HasAchievement")("ACH_FIRST_STEP"));
  EXPECT_EQ(Log(), "");
}

// Result records are read field by field, and only at their kind's size.
TEST(StoreCallResultRecord, ReadsEachKindAndRefusesOtherSizes) {
  uint8_t query[24] = {0x11, 0x22, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 9, 0, 0, 0};
  StoreCallResult r;
  ASSERT_TRUE(ReadStoreCallResult(3401, query, sizeof query, r));
  EXPECT_EQ(r.queryHandle, 0x2211u);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.resultCount, 3u);
  EXPECT_EQ(r.totalMatching, 9u);
  uint8_t created[24] = {1, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x13, 0, 0, 0, 0, 0, 1};
  ASSERT_TRUE(ReadStoreCallResult(3403, created, sizeof created, r));
  EXPECT_EQ(r.itemId, 0x0100000000001388ull);
  EXPECT_FALSE(ReadStoreCallResult(3403, created, 23, r));
  EXPECT_EQ(r.itemId, 0u);
  EXPECT_FALSE(ReadStoreCallResult(3404, created, sizeof created, r));
  EXPECT_FALSE(ReadStoreCallResult(9999, created, sizeof created, r));
  EXPECT_FALSE(ReadStoreCallResult(3404, nullptr, 8, r));
}

}  // namespace
}  // namespace vortan::testing
