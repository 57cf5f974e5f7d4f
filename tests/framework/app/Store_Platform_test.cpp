// Store platform: behaviour without the library, and the cloud, workshop and achievement flows over a scriptable fake backend.
#include <SDL.h>
#include <unistd.h>

#include <cstdarg>
#include <filesystem>
#include <map>
#include <set>

#include "AppTestSupport.h"
#include "framework/core/Options.h"
#include "framework/app/StorePlatform.h"
#include "framework/resources/CloudSave.h"
#include "framework/resources/ResourceSources.h"
#include "support/Fixtures.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The platform as the tests script it: cloud files, quota, subscribed items
// and published pages; asynchronous calls finish at the next pump, and only
// bound ones are delivered.
class FakeStore : public StoreBackend {
 public:
  struct CloudFile {
    std::string name, data;
    int64_t stamp = 0;
  };
  struct Finished {
    uint64_t handle;
    int32_t callbackId;
    StoreCallResult result;
    bool ioFailure;
  };

  bool Init() override { return initAnswer; }
  // Noted in the journal as well, because calls dies with the fake when the platform is destroyed.
  void Shutdown() override {
    calls.push_back("Shutdown");
    if (journal) journal->push_back("Shutdown");
  }
  void RunCallbacks(StoreResultSink& sink) override {
    // The queue is swapped out before delivery: a callback that starts another call pushes into
    // finished, which would otherwise invalidate this loop and could deliver the new answer in the
    // same pump. Chained calls therefore advance one step per pump.
    std::vector<Finished> now;
    now.swap(finished);
    // The binding is looked up at the moment of delivery, so an unbind made by an earlier callback
    // of the same batch still counts. An unbound answer is lost, not queued again.
    for (const Finished& f : now)
      if (bound.count({f.handle, f.callbackId})) sink.OnCallResult(f.handle, f.callbackId, f.result, f.ioFailure);
  }
  void RegisterCallResult(uint64_t handle, int32_t id, uint32_t size) override {
    bound.insert({handle, id});
    sizes[id] = size;
  }
  void UnregisterCallResult(uint64_t handle, int32_t id) override {
    bound.erase({handle, id});
    calls.push_back("Unbind " + std::to_string(id));
    if (journal) journal->push_back("Unbind " + std::to_string(id));
  }
  StoreMiniDumpWriter MiniDumpWriter() override { return nullptr; }

  // The low 32 bits, 0x00ABCDEF, are the account number that CreateUserItemsQuery expects to be
  // asked for.
  uint64_t UserId() override { return 0x0110000100ABCDEFull; }
  void RequestCurrentStats() override { calls.push_back("RequestCurrentStats"); }
  void SetAchievement(const char* id) override { calls.push_back(std::string("SetAchievement ") + id); }
  void StoreStats() override { calls.push_back("StoreStats"); }
  void ResetAllStats(bool a) override { calls.push_back(a ? "ResetAllStats+achievements" : "ResetAllStats"); }

  int32_t FileCount() override { return int32_t(cloud.size()); }
  std::string FileNameAndSize(int32_t i, int32_t& size) override {
    size = int32_t(cloud[size_t(i)].data.size());
    return cloud[size_t(i)].name;
  }
  int32_t FileRead(const char* name, void* buffer, int32_t size) override {
    for (const CloudFile& f : cloud)
      if (f.name == name) {
        int32_t n = std::min(size, int32_t(f.data.size()));
        memcpy(buffer, f.data.data(), size_t(n));
        return n;
      }
    return 0;
  }
  // Appends without looking for an older file of that name, while the lookups return the first
  // match. A test that writes one name twice must clear cloud in between, or it goes on seeing the
  // old data and stamp.
  bool FileWrite(const char* name, const void* data, int32_t size) override {
    if (!writeAnswer) return false;
    cloud.push_back({name, std::string(static_cast<const char*>(data), size_t(size)), nextStamp});
    return true;
  }
  bool FileDelete(const char* name) override {
    calls.push_back(std::string("FileDelete ") + name);
    return true;
  }
  int64_t FileTimestamp(const char* name) override {
    for (const CloudFile& f : cloud)
      if (f.name == name) return f.stamp;
    return 0;
  }
  bool Quota(uint64_t& t, uint64_t& a) override {
    t = total;
    a = available;
    return true;
  }

  uint32_t SubscribedItems(uint64_t* ids, uint32_t max) override {
    uint32_t n = std::min<uint32_t>(max, uint32_t(subscribed.size()));
    for (uint32_t i = 0; i < n; ++i) ids[i] = subscribed[i];
    return n;
  }
  uint64_t RequestItemDetails(uint64_t id, uint32_t maxAge) override {
    detailsAsked.push_back(id);
    EXPECT_EQ(maxAge, 60u);
    StoreCallResult r;
    r.result = failedDetails.count(id) ? 2 : 1;
    r.itemId = id;
    return Finish(3402, r);
  }
  bool ItemInstallFolder(uint64_t id, std::string& folder) override {
    folder = contentRoot + "/";
    (void)id;
    return true;
  }
  // The query handle carries its page: 5000 plus the page number, counted from 1, so SendQuery and
  // QueryResult can work it out again. Page 2 becomes 5002 and reads pages[1].
  uint64_t CreateUserItemsQuery(uint32_t account, int32_t list, int32_t kind, int32_t sort, uint32_t creator,
                                uint32_t consumer, uint32_t page) override {
    EXPECT_EQ(account, 0x00ABCDEFu);
    EXPECT_EQ(list | kind | sort, 0);
    EXPECT_EQ(creator, CStorePlatform::kStoreApplicationId);
    EXPECT_EQ(consumer, CStorePlatform::kStoreApplicationId);
    pagesAsked.push_back(page);
    return 5000 + page;
  }
  uint64_t SendQuery(uint64_t query) override {
    size_t page = size_t(query - 5000);
    StoreCallResult r;
    r.result = 1;
    r.queryHandle = query;
    // A page past the end answers with no results rather than an error. The total is scripted
    // separately, so it need not agree with the pages.
    r.resultCount = page <= pages.size() ? uint32_t(pages[page - 1].size()) : 0;
    r.totalMatching = totalPublished;
    return Finish(3401, r);
  }
  bool QueryResult(uint64_t query, uint32_t index, StoreItemSummary& out) override {
    size_t page = size_t(query - 5000);
    if (page > pages.size() || index >= pages[page - 1].size()) return false;
    out = pages[page - 1][index];
    return true;
  }
  void ReleaseQuery(uint64_t) override {}
  uint64_t CreateItem(uint32_t app, int32_t type) override {
    calls.push_back("CreateItem " + std::to_string(app) + " " + std::to_string(type));
    StoreCallResult r;
    r.result = 1;
    r.itemId = newItemId;
    return Finish(3403, r);
  }
  uint64_t StartItemUpdate(uint32_t, uint64_t id) override {
    calls.push_back("StartItemUpdate " + std::to_string(id));
    return 77;
  }
  bool SetItemTitle(uint64_t, const char* title) override {
    calls.push_back(std::string("SetItemTitle ") + title);
    return true;
  }
  bool SetItemContent(uint64_t, const char* folder) override {
    calls.push_back(std::string("SetItemContent ") + folder);
    return true;
  }
  // The note is logged in quotes so that an empty one stays visible as ''. With submitIoFailure
  // the result code is still 1, so only the I/O flag tells the platform of the failure.
  uint64_t SubmitItemUpdate(uint64_t, const char* note) override {
    calls.push_back(std::string("Submit '") + note + "'");
    StoreCallResult r;
    r.result = 1;
    return Finish(3404, r, submitIoFailure);
  }

  // Queues the answer and returns its handle. Handles start at 1, so 0 stays free to mean that a
  // slot waits for nothing.
  uint64_t Finish(int32_t callbackId, const StoreCallResult& r, bool io = false) {
    uint64_t h = nextHandle++;
    finished.push_back({h, callbackId, r, io});
    return h;
  }

  bool initAnswer = true;
  bool writeAnswer = true;
  bool submitIoFailure = false;
  int64_t nextStamp = 1700000000;
  uint64_t total = 1000, available = 1000;
  std::vector<CloudFile> cloud;
  std::vector<uint64_t> subscribed;
  std::set<uint64_t> failedDetails;
  std::string contentRoot;
  std::vector<std::vector<StoreItemSummary>> pages;
  uint32_t totalPublished = 0;
  uint64_t newItemId = 0x1234500000000007ull;
  // Queries and detail requests are not logged here but in pagesAsked and detailsAsked, and file
  // writes show only in cloud; exact comparisons of this list rely on that.
  std::vector<std::string> calls;
  std::vector<uint64_t> detailsAsked;
  std::vector<uint32_t> pagesAsked;
  std::set<std::pair<uint64_t, int32_t>> bound;
  std::map<int32_t, uint32_t> sizes;
  std::vector<Finished> finished;
  uint64_t nextHandle = 1;
  std::vector<std::string>* journal = nullptr;  // outlives the fake
};

// Global because the message callback is a plain function that gets no context argument; SetUp
// empties it for each test.
std::vector<std::string> g_messages;
void CaptureMessage(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  g_messages.push_back(text);
}

// Takes the waiting cloud events out of the SDL queue, oldest first, and returns their codes.
// Reading empties the queue, so each check sees only what was posted since the one before.
std::vector<int32_t> TakeCloudEvents() {
  std::vector<int32_t> codes;
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, CStorePlatform::kCloudEventType, CStorePlatform::kCloudEventType) == 1)
    codes.push_back(e.user.code);
  return codes;
}

// A missing file reads as "<missing>", which keeps it apart from an empty one; the fetch test
// depends on that for its zero-byte save.
std::string Text(const fs::path& p) {
  auto b = ReadFile(p);
  return b ? std::string(b->begin(), b->end()) : "<missing>";
}

class StorePlatformTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    TakeCloudEvents();
    oldCwd_ = fs::current_path();
    install = home.dir().path() / "install";
    fs::create_directories(install);
    // The install folder must be current before the roots are computed and a platform is made: the
    // tests expect the staging and workshop folders under it.
    fs::current_path(install);
    ComputeRoots();
    dimmSetRoots();
    cloudDir = fs::path(UserFolder()) / "cloudsave";
    g_messages.clear();
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ProcessTest::TearDown();
  }
  // A platform over a fresh fake; the fake stays reachable through `fake`.
  std::unique_ptr<CStorePlatform> Make() {
    auto backend = std::make_unique<FakeStore>();
    // Taken before the move below. The platform owns the fake, so this pointer is good only while
    // the platform lives, and a second Make() replaces it.
    fake = backend.get();
    fake->contentRoot = (home.dir().path() / "content").string();
    auto p = std::make_unique<CStorePlatform>(std::move(backend));
    p->SetMessageCallback(&CaptureMessage);
    return p;
  }
  void Pump(CStorePlatform& p, int times = 10) {
    for (int i = 0; i < times; ++i) p.RunPlatformCallbacks();
  }

  FakeStore* fake = nullptr;
  fs::path install, cloudDir;

 private:
  fs::path oldCwd_;
};

// No library here: one log line, and every call answers as for an absent
// platform. A platform that refuses to initialise answers the same.
TEST_F(StorePlatformTest, WithoutTheLibraryEverythingAnswersUninitialised) {
  LogCapture log;
  CStorePlatform absent;
  int notFound = 0;
  for (const std::string& line : log.lines) notFound += line == "Steam not found";
  EXPECT_EQ(notFound, 1);

  auto refused = std::make_unique<FakeStore>();
  refused->initAnswer = false;
  FakeStore* refusedFake = refused.get();
  CStorePlatform refusing(std::move(refused));
  EXPECT_EQ(refusedFake->calls, std::vector<std::string>{});

  for (CStorePlatform* p : {&absent, &refusing}) {
    p->SetMessageCallback(&CaptureMessage);
    g_messages.clear();
    EXPECT_FALSE(p->IsPlatformInitialised());
    p->FetchCloudSaves();
    EXPECT_EQ(p->m_nCloudLoadState, -1);
    // Done even though nothing ran, so a caller that loops until the sync is over is not left
    // waiting.
    EXPECT_TRUE(p->IsWorkshopSyncDone());
    p->StartWorkshopSync();
    EXPECT_TRUE(p->IsWorkshopSyncDone());
    p->UploadWorkshopMod("My Mod");
    EXPECT_EQ(g_messages, std::vector<std::string>{"ERROR: A connection to steam is required to upload to the workshop."});
    p->SyncCloudSave("save_x");
    p->DeleteCloudSave("save_x");
    p->UnlockAchievement("ACH_ONE");
    p->ResetAchievements();
    p->RunPlatformCallbacks();
    EXPECT_EQ(p->GetMiniDumpWriter(), nullptr);
    EXPECT_EQ(p->m_userId, 0u);
  }
  EXPECT_EQ(refusedFake->calls, std::vector<std::string>{});
  EXPECT_TRUE(TakeCloudEvents().empty());
  EXPECT_FALSE(fs::exists(cloudDir));
}

TEST_F(StorePlatformTest, FetchWritesLocalCopiesAndTheirVersions) {
  auto p = Make();
  EXPECT_TRUE(p->IsPlatformInitialised());
  EXPECT_EQ(p->m_userId, 0x0110000100ABCDEFull);
  EXPECT_EQ(p->m_stagingFolder.GetString(), install.string() + "/mod_staging");
  // The first stamp needs more than 32 bits, which shows that the version is written in full.
  // x.cloudy only contains the extension and ..cloud has nothing but a dot before it, so both are
  // skipped; the last entry checks that an empty save still gets its files.
  fake->cloud = {{"save_Party.cloud", "zipbytes", 1234567890123ll},
                 {"x.cloudy", "skipped", 1},
                 {"..cloud", "dots", 2},
                 {"mpsave_Second.cloud", "", 42}};
  p->FetchCloudSaves();
  EXPECT_EQ(p->m_nCloudLoadState, 0);
  EXPECT_EQ(Text(cloudDir / "save_Party.cloud"), "zipbytes");
  EXPECT_EQ(Text(cloudDir / "save_Party.cloud.meta"), "1234567890123");
  EXPECT_EQ(Text(cloudDir / "mpsave_Second.cloud"), "");
  EXPECT_EQ(Text(cloudDir / "mpsave_Second.cloud.meta"), "42");
  EXPECT_FALSE(fs::exists(cloudDir / "x.cloudy"));
  EXPECT_FALSE(fs::exists(cloudDir / "..cloud"));
  EXPECT_TRUE(TakeCloudEvents().empty());

  // A version file that cannot be written ends the fetch with event 2; a
  // local copy that cannot be written, with event 1.
  fs::remove(cloudDir / "save_Party.cloud.meta");
  // A folder with the file's name makes the write fail whatever the user's rights are.
  fs::create_directories(cloudDir / "save_Party.cloud.meta");
  p->FetchCloudSaves();
  EXPECT_EQ(p->m_nCloudLoadState, -1);
  EXPECT_EQ(TakeCloudEvents(), std::vector<int32_t>{2});
  fs::remove_all(cloudDir);
  // With a plain file at cloudDir no copy can be created inside it, so the fetch stops before it
  // gets to a version file.
  WriteFile(cloudDir, std::string("a file where the folder belongs"));
  p->FetchCloudSaves();
  EXPECT_EQ(p->m_nCloudLoadState, -1);
  EXPECT_EQ(TakeCloudEvents(), std::vector<int32_t>{1});
}

// From the platform to the save folders: a newer cloud copy replaces an
// incomplete local save, an older one leaves a complete newer save alone.
TEST_F(StorePlatformTest, FetchedCopiesReachTheSaveFoldersByVersion) {
  auto p = Make();
  fs::path zip = home.dir().path() / "party.zip";
  ASSERT_EQ(RunFixtureGen({"zip", zip.string(), "VORTAN.gam=cloud", "VORTAN.sav=cloud"}), 0);
  std::string zipBytes = Text(zip);
  fs::path save = fs::path(UserFolder()) / "save";
  // 500 against the local 400 and 100 against the local 200: one copy on either side of the
  // comparison, both with the same contents, so only versions and completeness decide the outcome.
  fake->cloud = {{"save_Newer.cloud", zipBytes, 500}, {"save_Older.cloud", zipBytes, 100}};
  WriteFile(save / "Newer/VORTAN.gam", std::string("local"));  // incomplete
  WriteFile(save / "Newer/save_Newer.cloud.meta", std::string("400"));
  for (const char* f : {"VORTAN.gam", "VORTAN.sav"}) WriteFile(save / "Older" / f, std::string("local"));
  WriteFile(save / "Older/save_Older.cloud.meta", std::string("200"));

  p->FetchCloudSaves();
  // The fetch fills only the cloudsave folder; this second step unpacks the copies into the save
  // folders. The order matters, as it works from what the fetch left there.
  dimmCopyFromCloud();
  EXPECT_EQ(Text(save / "Newer/VORTAN.sav"), "cloud");
  EXPECT_EQ(Text(save / "Newer/save_Newer.cloud.meta"), "500");
  EXPECT_EQ(Text(save / "Older/VORTAN.sav"), "local");
  EXPECT_EQ(Text(save / "Older/save_Older.cloud.meta"), "200");
  EXPECT_FALSE(fs::exists(save / "Older_CLOUD_VERSION"));
}

// Uploads against the quota and the size limit; a completed upload writes
// the platform's time stamp beside the local copy and into the save folder.
TEST_F(StorePlatformTest, SyncHonoursTheQuotaAndWritesBothVersionFiles) {
  auto p = Make();
  fake->total = 5000;
  fake->available = 300;
  // The second version file goes here, and the folder has to exist already: save_Gone below shows
  // that it is not created on demand.
  fs::create_directories(fs::path(UserFolder()) / "save/Party");
  struct Case {
    const char* what;
    size_t size;
    std::vector<int32_t> events;
    bool uploaded;
  };
  const Case cases[] = {
      {"one byte more", 301, {6}, false},
      {"exactly the available bytes", 300, {}, true},
  };
  for (const Case& c : cases) {
    fake->cloud.clear();
    fs::remove(cloudDir / "save_Party.cloud.meta");
    WriteFile(cloudDir / "save_Party.cloud", std::string(c.size, 'z'));
    LogCapture log;
    p->SyncCloudSave("save_Party");
    // Used over total: 5000 - 300 = 4700.
    EXPECT_TRUE(log.Has("Steam Cloud Quota: 4700 / 5000 bytes")) << c.what;
    EXPECT_EQ(TakeCloudEvents(), c.events) << c.what;
    EXPECT_EQ(fake->cloud.size(), size_t(c.uploaded)) << c.what;
    EXPECT_EQ(fs::exists(cloudDir / "save_Party.cloud.meta"), c.uploaded) << c.what;
  }
  EXPECT_EQ(Text(cloudDir / "save_Party.cloud.meta"), "1700000000");
  EXPECT_EQ(Text(fs::path(UserFolder()) / "save/Party/save_Party.cloud.meta"), "1700000000");

  // Missing copy: 5. The size limit (7) holds whatever the quota says.
  p->SyncCloudSave("save_Missing");
  EXPECT_EQ(TakeCloudEvents(), std::vector<int32_t>{5});
  fake->available = 1u << 30;
  {
    std::FILE* f = std::fopen((cloudDir / "save_Huge.cloud").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), 100000000), 0);
    std::fclose(f);
  }
  p->SyncCloudSave("save_Huge");
  EXPECT_EQ(TakeCloudEvents(), std::vector<int32_t>{7});
  // The second version file's folder is missing: event 2.
  WriteFile(cloudDir / "save_Gone.cloud", std::string("g"));
  p->SyncCloudSave("save_Gone");
  EXPECT_EQ(TakeCloudEvents(), std::vector<int32_t>{2});
  // The upload and the first version file were already done when the second one failed, and the
  // first version file stays.
  EXPECT_EQ(Text(cloudDir / "save_Gone.cloud.meta"), "1700000000");
  // Names whose halves could leave the user folder are not uploaded.
  size_t before = fake->cloud.size();
  // The name is split at the underscore into folder and save name, as save_Party becomes
  // save/Party. Here one half is .. in turn, which would lead up out of the folder.
  p->SyncCloudSave(".._x");
  p->SyncCloudSave("save_..");
  EXPECT_EQ(fake->cloud.size(), before);

  p->DeleteCloudSave("save_Party");
  EXPECT_EQ(fake->calls.back(), "FileDelete save_Party.cloud");
}

// Of 20 subscribed items only 16 are examined, one result per pump; options
// follow the subscriptions and each examined item's mod is copied in.
TEST_F(StorePlatformTest, WorkshopSyncExaminesAtMostSixteenItems) {
  auto p = Make();
  // The low 32 bits of each id are i, and the high half is 9. Options and mod files go by the low
  // half: 0x900000003 is item "3" and would bring 3.mod.
  for (uint64_t i = 1; i <= 20; ++i) fake->subscribed.push_back(0x100000000ull * 9 + i);
  // Its mod file is still written below, so a missing copy can only be due to the failed details.
  fake->failedDetails = {0x100000000ull * 9 + 3};
  for (uint64_t i = 1; i <= 16; ++i) {
    std::string id = std::to_string(i);
    WriteFile(fs::path(fake->contentRoot) / (id + "/" + id + ".mod"), "mod " + id);
  }
  SetOptionString("Workshop Enabled", "2", "0");
  SetOptionString("Workshop Enabled", "4", "1");
  SetOptionString("Workshop Enabled", "999", "1");
  SetOptionString("Workshop Enabled", "18", "0");

  p->StartWorkshopSync();
  EXPECT_EQ(GetOptionInt("Workshop Enabled", "2", -1), 1);
  EXPECT_EQ(GetOptionInt("Workshop Enabled", "999", -1), 0);
  EXPECT_EQ(GetOptionInt("Workshop Enabled", "18", -1), 0);  // past the first 16
  EXPECT_EQ(p->m_nSubscribedCount, 16u);
  int pumps = 0;
  while (!p->IsWorkshopSyncDone() && pumps < 100) {
    p->RunPlatformCallbacks();
    ++pumps;
  }
  // Each answer starts the request for the next item, and the fake holds that one back until the
  // next pump. The failed item 3 takes its turn like the others.
  EXPECT_EQ(pumps, 16);
  EXPECT_EQ(fake->detailsAsked.size(), 16u);
  EXPECT_EQ(fake->sizes[3402], 9784u);
  EXPECT_EQ(Text(install / "workshop/1.mod"), "mod 1");
  EXPECT_EQ(Text(install / "workshop/16.mod"), "mod 16");
  EXPECT_FALSE(fs::exists(install / "workshop/3.mod"));  // details failed
  EXPECT_FALSE(fs::exists(install / "workshop/17.mod"));
  EXPECT_EQ(GetOptionInt("Workshop Enabled", "1", -1), 1);
  // -1 is the default passed in, so the option was never created. Starting the sync changes
  // entries that exist, as with item 2, but added none for this item; item 3 would have gained one
  // only from successful details.
  EXPECT_EQ(GetOptionInt("Workshop Enabled", "3", -1), -1);
}

TEST_F(StorePlatformTest, UploadFindsCreatesOrUpdatesTheItem) {
  struct Case {
    const char* what;
    std::vector<std::vector<StoreItemSummary>> pages;
    uint32_t total;
    bool ioFailure;
    std::vector<uint32_t> pagesAsked;
    std::string stagedAs;
    std::vector<std::string> messages;
  };
  const std::string done =
      "Your mod has been uploaded. Thank-you for contributing to the Vortan's Reach Renewal Cut modding community!";
  // Staged files are named by this text rather than by the plain number that StartItemUpdate gets:
  // the id 0xFFFFFFFF of the last case appears as "-1", its 32 bits read as a signed value.
  const std::string newId = StoreItemIdText(0x1234500000000007ull).GetString();
  // The titles of the second case differ from My Mod in capitals and by a trailing space, so the
  // match has to be exact. Paging follows the total: 2 results of 3 lead to page 2, then 3 of 3
  // end the search.
  const Case cases[] = {
      {"no published items", {{}}, 0, false, {1}, newId, {"Uploading your mod: My Mod.", done}},
      {"two pages without the title",
       {{{1, "Other"}, {2, "my mod"}}, {{3, "My Mod "}}},
       3,
       false,
       {1, 2},
       newId,
       {"Uploading your mod: My Mod.", done}},
      {"the title on the second page",
       {{{1, "Other"}}, {{0xFFFFFFFFull, "My Mod"}}},
       2,
       true,
       {1, 2},
       "-1",
       {"Uploading your mod: My Mod.",
        "You already have a mod on Workshop with this name. Updating your mod with new files.", "Mod upload failed."}},
  };
  for (const Case& c : cases) {
    auto p = Make();
    fake->pages = c.pages;
    fake->totalPublished = c.total;
    fake->submitIoFailure = c.ioFailure;
    g_messages.clear();
    fs::path staging = install / "mod_staging";
    WriteFile(staging / "My Mod.mod", std::string("mod"));
    p->UploadWorkshopMod("My Mod");
    // Watch the staged file's new name before the submission removes it.
    bool renamed = false;
    for (int i = 0; i < 10 && !renamed; ++i) {
      p->RunPlatformCallbacks();
      renamed = fs::exists(staging / (c.stagedAs + ".mod"));
    }
    EXPECT_TRUE(renamed) << c.what;
    Pump(*p);
    EXPECT_EQ(fake->pagesAsked, c.pagesAsked) << c.what;
    EXPECT_EQ(g_messages, c.messages) << c.what;
    EXPECT_FALSE(fs::exists(staging)) << c.what;
    bool created = c.stagedAs == newId;
    std::vector<std::string> tail;
    if (created) {
      tail = {"CreateItem " + std::to_string(CStorePlatform::kStoreApplicationId) + " 0",
              "StartItemUpdate " + std::to_string(0x1234500000000007ull), "SetItemTitle My Mod",
              "SetItemContent " + staging.string(), "Submit ''"};
    } else {
      tail = {"StartItemUpdate " + std::to_string(0xFFFFFFFFull), "SetItemContent " + staging.string(),
              "Submit 'Content update.'"};
    }
    // The whole log is compared, starting with the request made on construction. It holds no
    // Unbind, so a slot whose answer has arrived is free for the next page without being unbound
    // first.
    EXPECT_EQ(fake->calls, [&] {
      std::vector<std::string> all = {"RequestCurrentStats"};
      all.insert(all.end(), tail.begin(), tail.end());
      return all;
    }()) << c.what;
  }
}

// A result for a handle the slot no longer waits for is ignored; a new call
// unbinds the previous one; the destructor unbinds what is still pending.
TEST_F(StorePlatformTest, CallResultSlotsWaitForOneCallEach) {
  auto p = Make();
  // One empty page: the surviving query finds no item and goes on to create one.
  fake->pages = {{}};
  p->UploadWorkshopMod("A");
  uint64_t first = p->m_publishedQuery.pending;
  p->UploadWorkshopMod("B");
  EXPECT_NE(p->m_publishedQuery.pending, first);
  EXPECT_EQ(fake->calls.back(), "Unbind 3401");
  StoreCallResult stale;
  // Were this answer accepted, its total of 0 would lead to a new item; the log still ending in
  // the Unbind shows that it was dropped.
  stale.totalMatching = 0;
  p->OnCallResult(first, 3401, stale, false);
  EXPECT_TRUE(fake->calls.back() == "Unbind 3401");
  p->RunPlatformCallbacks();  // the current query: creates the item
  EXPECT_EQ(fake->calls.back().rfind("CreateItem", 0), 0u);
  EXPECT_NE(p->m_itemCreation.pending, 0u);
  std::vector<std::string> journal;
  fake->journal = &journal;
  p.reset();
  // The backend must still take the unbind after its Shutdown, so it has to outlive that call.
  // Only the item creation is left to release, as the query has been answered.
  EXPECT_EQ(journal, (std::vector<std::string>{"Shutdown", "Unbind 3403"}));
}

TEST_F(StorePlatformTest, AchievementsReachTheStatistics) {
  auto p = Make();
  p->UnlockAchievement("ACH_FIRST");
  p->ResetAchievements();
  // Unlocking stores the statistics at once, while the reset is not followed by a store of its
  // own.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"RequestCurrentStats", "SetAchievement ACH_FIRST", "StoreStats",
                                                   "ResetAllStats+achievements"}));
}

}  // namespace
}  // namespace vortan::testing
