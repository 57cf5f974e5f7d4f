// Loading a save: the game file checked before the running game goes, the teardown run twice, the per-game state started.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <sched.h>
#include <sys/mount.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "area/AreaTestSupport.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "framework/core/ReplacingFile.h"
#include "game/GameTestSupport.h"
#include "game/GameFile.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "game/SaveGameTestHooks.h"
#include "game/TransitionRecords.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// A user folder whose mode-0 root holds the generator's save tree and
// "Mine", the generator's V2.0 game file without a master area.
class LoadGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ComputeRoots("App");
    home = dir.path() / "docs" / "App";
    ASSERT_EQ(RunFixtureGen({"savetree", home.string()}), 0);
    Bytes file = GeneratedFixture("gamefile", "V20.gam");
    std::memset(file.data() + 0x58, 0, 8);
    fs::create_directories(home / "save" / "Mine");
    std::ofstream(home / "save" / "Mine" / "VORTAN.gam", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    game = std::make_unique<CMerGame>();
  }
  void TearDown() override {
    game.reset();
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
    ResetProcessContext();
  }
  // A running game: gold, a registered object and a variable.
  void StartRunningGame() {
    game->m_bGameLoaded = 1;
    game->m_nPartyGold = 42;
    int32_t id = -1;
    CObjectRegistry::Add(id, new CountedObject(0x41, &deaths));
    CGameVariable v;
    v.SetName("RUNNING");
    v.m_intValue = 7;
    game->m_variables.SetVariable(v);
  }
  bool RunningGameIntact() {
    return game->m_bGameLoaded == 1 && game->m_nPartyGold == 42 && deaths == 0 &&
           game->m_variables.FindVariable("RUNNING") != nullptr;
  }
  TempDir dir;
  fs::path home;
  std::unique_ptr<CMerGame> game;
  int deaths = 0;
};

}  // namespace

TEST_F(LoadGameTest, ABrokenOrMissingSaveLeavesTheRunningGame) {
  StartRunningGame();
  for (const char* name : {"Broken", "NoGame", "Absent", "../save/Mine", ""}) {
    game->m_saveName = name;
    EXPECT_FALSE(game->LoadGame(0, 0)) << name;
    EXPECT_TRUE(RunningGameIntact()) << name;
  }
}

TEST_F(LoadGameTest, ASaveReplacesTheRunningGame) {
  StartRunningGame();
  game->m_saveName = "Mine";
  ASSERT_TRUE(game->LoadGame(0, 0));
  EXPECT_EQ(deaths, 1);  // the old world went
  EXPECT_EQ(game->m_variables.FindVariable("RUNNING"), nullptr);
  EXPECT_EQ(game->m_nPartyGold, 500u);
  EXPECT_EQ(game->m_worldTimer.m_gameTime, 1234u * 15);
  EXPECT_EQ(game->m_nPartySize, 2);
  EXPECT_EQ(game->m_keptCreatures.GetCount(), 1);
  EXPECT_EQ(game->m_bLoadingGame, 0);
  EXPECT_EQ(game->m_bGameLoaded, 1u);
  EXPECT_EQ(game->GetSaveWorldMapName(), CString("WORLD"));

  // Tearing down twice leaves the same empty world; nothing goes twice
  // (the sanitizer sees a second delete).
  for (int pass = 0; pass < 2; ++pass) {
    game->DestroyGameWorld();
    EXPECT_EQ(game->m_nPartySize, 0) << pass;
    EXPECT_EQ(game->m_characterSlots[0], -1) << pass;
    EXPECT_TRUE(game->m_keptCreatures.IsEmpty()) << pass;
    EXPECT_TRUE(game->m_savedLocations2.IsEmpty()) << pass;
    EXPECT_TRUE(game->m_familiars[0].IsEmpty()) << pass;
    EXPECT_EQ(game->m_bGameLoaded, 0u) << pass;
    EXPECT_EQ(game->m_nProtagonist, -1) << pass;
  }
}

TEST_F(LoadGameTest, InitializingTurnsPartyAiOn) {
  lua_State* L = LuaState();
  ASSERT_EQ(luaL_dostring(L, "aiButtonToggle = 0"), 0);
  game->m_bPartyAI = 0;
  game->InitializeGameState();
  EXPECT_EQ(game->m_bPartyAI, 1);
  lua_getglobal(L, "aiButtonToggle");
  EXPECT_EQ(lua_tonumber(L, -1), 1.0);
  lua_pop(L, 1);
  EXPECT_EQ(game->m_bGameLoaded, 1u);
  EXPECT_EQ(game->m_worldTimer.m_gameTime, 1u);
  // The game's script compiler lives from the start to the teardown;
  // without a video object there are no texture slots to list.
  EXPECT_NE(game->m_pScriptCompiler, nullptr);
  EXPECT_EQ(game->m_nTextureCount, 0);
  game->DestroyGameWorld();
  EXPECT_EQ(game->m_pScriptCompiler, nullptr);
}

TEST_F(LoadGameTest, SavingWritesAFreshFolderThatLoadsBack) {
  const fs::path folder = home / "save" / "test1";
  {
    AreaBuilder b;
    game->m_gameAreas[0] = b.area.get();
    game->SetVisibleAreaIndex(0);
    game->m_bGameLoaded = 1;
    CGameSprite* c = b.Creature(100, 100);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
    ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    game->m_nPartyGold = 321;
    game->m_worldTimer.m_gameTime = 15 * 77;

    // A name that is no single folder name deletes and writes nothing.
    for (const char* bad : {"", "../save/Mine", "a/b", ".."}) {
      game->m_saveName = bad;
      EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 0) << bad;
    }
    EXPECT_TRUE(fs::exists(home / "save" / "Mine" / "VORTAN.gam"));

    // An old save of the name loses every file the new one does not write.
    fs::create_directories(folder);
    std::ofstream(folder / "PORTRT5.bmp") << "old";
    game->m_saveName = "test1";
    EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    EXPECT_FALSE(fs::exists(folder / "PORTRT5.bmp"));
    EXPECT_TRUE(fs::exists(folder / "VORTAN.gam"));
    EXPECT_TRUE(fs::exists(folder / "VORTAN.SAV"));
    EXPECT_EQ(game->m_bPendingSave, 1u);
    EXPECT_STREQ(game->m_pendingSaveName.GetString(), "TESTAREA");
    char buffer[64];
    EXPECT_STREQ(GetOptionString("Game Options", "Last Save", "", buffer, sizeof buffer), "test1");

    // In a session no "Last Save" key is written.
    TestServices services;
    services.SetRole(1);
    SetOptionString("Game Options", "Last Save", "before");
    EXPECT_EQ(game->SaveGame(1, 0, 0, 0), 1);
    EXPECT_STREQ(GetOptionString("Game Options", "Last Save", "", buffer, sizeof buffer), "before");
    game->m_gameAreas[0] = nullptr;
    game->m_bGameLoaded = 0;
    // The builder's creature stays the builder's: the party only forgets it.
    for (int i = 0; i < CMerGame::kPartySlots; ++i) game->m_characterSlots[i] = game->m_portraitOrder[i] = -1;
    game->m_nPartySize = 0;
    game->m_selectionGroup.RemoveAll();
  }
  // The save loads back into a running game.
  StartRunningGame();
  game->m_saveName = "test1";
  ASSERT_TRUE(game->LoadGame(0, 0));
  EXPECT_EQ(game->m_nPartyGold, 321u);
  EXPECT_EQ(game->m_worldTimer.m_gameTime, 15u * 77);
  EXPECT_EQ(game->m_nPartySize, 1);
  game->DestroyGameWorld();
}

namespace {

// Every file of a folder with its bytes; empty when there is no folder.
std::map<std::string, Bytes> FolderBytes(const fs::path& folder) {
  std::map<std::string, Bytes> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    out[it->path().filename().string()] = ReadFile(it->path()).value_or(Bytes{});
  return out;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// A really full disk: a small file system of its own over `folder`,
// mounted in a mount namespace of the calling thread only (so nothing of
// it reaches the machine), filled to the last byte once the old save is
// copied in. Needs root; Mounted() answers whether it could be made.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return;
    mounted_ = mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~FullDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  void Fill() {
    std::ofstream filler(folder_ / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
    }
  }
  void Unfill() { fs::remove(folder_ / "filler"); }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

}  // namespace

// A save that fails on the way, over an old save of its name or under a
// new name: the file layer's writes fail after no byte, after 1 KB, after
// half the game file and inside the archive, or the disk is really full. The old save
// stays byte for byte (and loads), a new name leaves no folder, nothing of
// the failed save is left beside them, and the log says it failed.
TEST_F(LoadGameTest, AFailedSaveLeavesThePreviousSaveByteForByte) {
  const fs::path root = home / "save";
  std::map<std::string, Bytes> old;
  {
    AreaBuilder b;
    // The builder's area and creature stay the builder's, whatever fails.
    struct Forget {
      CMerGame& game;
      ~Forget() {
        game.m_gameAreas[0] = nullptr;
        game.m_bGameLoaded = 0;
        for (int i = 0; i < CMerGame::kPartySlots; ++i) game.m_characterSlots[i] = game.m_portraitOrder[i] = -1;
        game.m_nPartySize = 0;
        game.m_selectionGroup.RemoveAll();
      }
    } forget{*game};
    game->m_gameAreas[0] = b.area.get();
    game->SetVisibleAreaIndex(0);
    game->m_bGameLoaded = 1;
    CGameSprite* c = b.Creature(100, 100);
    ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    game->m_nPartyGold = 111;
    game->m_saveName = "test1";
    ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);
    old = FolderBytes(root / "test1");
    ASSERT_TRUE(old.count("VORTAN.gam") && old.count("VORTAN.SAV"));
    game->m_nPartyGold = 222;

    const size_t gameFile = old["VORTAN.gam"].size();
    ASSERT_GT(gameFile, 1024u) << "each write fault should fall inside the game file";
    struct Case {
      const char* what;
      size_t room;  // bytes the file layer may still write; SIZE_MAX: a full disk
    } cases[] = {{"no byte", 0},
                 {"1 KB", 1024},
                 {"half the game file", gameFile / 2},
                 {"the game file and a byte of the archive", gameFile + 1},
                 {"a full disk", SIZE_MAX}};
    for (const Case& c : cases) {
      std::optional<FullDisk> disk;
      if (c.room == SIZE_MAX) {
        // The old save copied onto the small disk, then every byte taken.
        disk.emplace(root);
        if (!disk->Mounted()) {
          std::fprintf(stderr, "the full-disk case needs root to mount a small file system; not run\n");
          continue;
        }
        fs::create_directories(root / "test1");
        for (const auto& [name, bytes] : old) ASSERT_TRUE(WriteFile(root / "test1" / name, bytes));
        disk->Fill();
      }
      const std::set<std::string> before = Names(root);
      for (const char* name : {"test1", "fresh"}) {
        LogCapture log;
        game->m_saveName = name;
        if (c.room != SIZE_MAX) SetWriteFaultAfter(c.room);
        EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 0) << c.what << ", " << name;
        SetWriteFaultAfter(SIZE_MAX);
        EXPECT_TRUE(log.Has("Save game \"" + std::string(name) + "\" failed")) << c.what << ", " << name;
        EXPECT_EQ(game->m_bPendingSave, 0u) << "no pictures go into the old save: " << c.what;
      }
      EXPECT_TRUE(FolderBytes(root / "test1") == old) << c.what;
      EXPECT_EQ(Names(root), before) << c.what << ": the failed save's folders are gone";
      // Space again: the next save of the name is written.
      if (disk) disk->Unfill();
      game->m_saveName = "test1";
      EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 1) << c.what;
      EXPECT_NE(FolderBytes(root / "test1")["VORTAN.gam"], old["VORTAN.gam"]) << c.what;
      fs::remove_all(root / "test1");
      for (const auto& [file, bytes] : old) ASSERT_TRUE(WriteFile(root / "test1" / file, bytes));
    }
    // A file where the folder belongs: the new folder cannot take its place.
    ASSERT_TRUE(WriteFile(root / "plain", std::string("not a folder")));
    game->m_saveName = "plain";
    EXPECT_EQ(game->SaveGame(1, 0, 1, 0), 0);
    const std::optional<Bytes> kept = ReadFile(root / "plain");
    EXPECT_TRUE(kept && std::string(kept->begin(), kept->end()) == "not a folder");
    fs::remove(root / "plain");
    char buffer[64];
    EXPECT_STREQ(GetOptionString("Game Options", "Last Save", "", buffer, sizeof buffer), "test1");
  }
  // The kept bytes are a save that loads.
  game->m_saveName = "test1";
  ASSERT_TRUE(game->LoadGame(0, 0));
  EXPECT_EQ(game->m_nPartyGold, 111u);
  EXPECT_EQ(game->m_nPartySize, 1);
  game->DestroyGameWorld();
}

TEST_F(LoadGameTest, PendingSaveMakesTheCloudCopyAndDeferredObjectsGo) {
  // Without a pending save the deferred objects still go on the frame.
  game->AddDeferredMessage(new CountedObject(0x41, &deaths));
  game->ProcessPendingSave();
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(game->m_deferredDeletions.IsEmpty());

  struct Cloud : ISaveCloud {
    bool IsActive() const override { return true; }
    void DeleteCloudSave(const char*) override {}
    void SyncCloudSave(const char* name) override { synced.emplace_back(name); }
    std::vector<std::string> synced;
  } cloud;
  SetSaveCloud(&cloud);
  game->m_saveName = "Mine";
  const std::string name = std::string(game->GetCloudSavePrefix().GetString()) + "Mine";
  const fs::path copy = fs::path(ResolvePath((home / "cloudsave").string() + "/" + name + ".cloud"));
  for (int on : {0, 1}) {
    game->m_options.m_bCloudSaves = on;
    game->m_bPendingSave = 1;
    game->m_pendingSaveName = "AR0100";
    game->ProcessPendingSave();
    EXPECT_EQ(game->m_bPendingSave, 0u);
    EXPECT_TRUE(game->m_pendingSaveName.IsEmpty());
    EXPECT_EQ(fs::exists(copy), on == 1) << on;
    EXPECT_EQ(cloud.synced.size(), size_t(on)) << on;
  }
  ASSERT_EQ(cloud.synced.size(), 1u);
  EXPECT_EQ(cloud.synced[0], name);
  std::ifstream zip(copy, std::ios::binary);
  char magic[2] = {};
  zip.read(magic, 2);
  EXPECT_EQ(std::string(magic, 2), "PK");  // a zip of the save folder
  SetSaveCloud(nullptr);
}

TEST_F(LoadGameTest, TheAutomationHooksLoadAndSaveByName) {
  lua_State* L = LuaState();
  RegisterSaveGameTestHooks(L);
  StartRunningGame();
  ASSERT_EQ(luaL_dostring(L, "assert(TestHook_LoadGame('Broken') == false)"), 0) << lua_tostring(L, -1);
  EXPECT_TRUE(RunningGameIntact());
  ASSERT_EQ(luaL_dostring(L, "assert(TestHook_LoadGame('Mine') == true)"), 0) << lua_tostring(L, -1);
  EXPECT_EQ(game->m_nPartyGold, 500u);
  ASSERT_EQ(luaL_dostring(L, "assert(TestHook_SaveGame('hooked') == true)"), 0) << lua_tostring(L, -1);
  EXPECT_TRUE(fs::exists(home / "save" / "hooked" / "VORTAN.gam"));
  // The screens' names for the same calls.
  ASSERT_EQ(luaL_dostring(L, "assert(SaveGame('named') == true and LoadGame('named') == true)"), 0)
      << lua_tostring(L, -1);
  EXPECT_TRUE(fs::exists(home / "save" / "named" / "VORTAN.gam"));
  EXPECT_EQ(game->m_nPartyGold, 500u);
  game->DestroyGameWorld();
}

namespace {

// The players confirm the save once the clock reaches `confirmAt`; the
// session ends at `endAt`. Each pass of the wait moves the clock 10 s.
class SaveWaits : public ISessionWaits {
 public:
  bool PlayersSignalled(char kind, char step) override {
    signals = std::string(1, kind) + step;
    return clock >= confirmAt;
  }
  uint64_t Now() override { return clock; }
  bool SessionLasts() override { return clock < endAt; }
  void Pump() override {
    if (duringWait) duringWait();
    clock += 10000;
  }
  uint64_t clock = 0;
  uint64_t confirmAt = 0;
  uint64_t endAt = std::numeric_limits<uint64_t>::max();
  std::string signals;
  std::function<void()> duringWait;
};

}  // namespace

TEST_F(LoadGameTest, ASessionSaveHoldsTheGameUntilThePlayersConfirm) {
  const uint64_t never = std::numeric_limits<uint64_t>::max();
  struct Case {
    const char* what;
    int role;
    bool pausedBefore;
    uint64_t confirmAt, endAt;
    std::vector<std::string> sent;
    size_t replyChecks;
  };
  // The save's character collection is the handler's fetch of every slot.
  const std::vector<std::string> hostSends = {"character all waiting", "fetch characters all 0 1 0", "take over left",
                                              "party characters all waiting", "sync request 1"};
  std::vector<std::string> askedTwice = hostSends;
  askedTwice.insert(askedTwice.end(), {"take over left", "take over left"});
  // The host tells the clients when the hold pauses and when it resumes.
  auto paused = [](std::vector<std::string> sent, bool resumed) {
    sent.insert(sent.begin(), "pause A 9");
    if (resumed) sent.push_back("pause A 9");
    return sent;
  };
  const Case cases[] = {
      {"host, confirmed", 1, false, 10000, never, paused(hostSends, true), 0},
      {"host, paused before", 1, true, 10000, never, hostSends, 0},
      // Asked again at 60 s and 120 s; confirmed at 130 s.
      {"host, silent players", 1, false, 130000, never, paused(askedTwice, true), 2},
      {"host, the session ends", 1, false, never, 30000, paused(hostSends, false), 0},
      // Only the host asks for the confirmations.
      {"client", 2, false, 10000, never,
       {"character all waiting", "fetch characters all 0 1 0", "take over left", "party characters all waiting"}, 0},
  };
  for (const Case& c : cases) {
    TestServices services;
    services.SetRole(c.role);
    SaveWaits waits;
    waits.confirmAt = c.confirmAt;
    waits.endAt = c.endAt;
    SetSessionWaits(&waits);
    services.world.m_bPaused = c.pausedBefore;
    game->m_sessionSettings.m_bListenToJoin = 1;  // open, as a client's copy from its host says
    bool heldDuringWait = true;
    int passes = 0;
    waits.duringWait = [&] {
      ++passes;
      if (waits.clock >= c.confirmAt) return;  // the pass that ends the hold
      const bool held = game->m_bProgressWaiting == 1 && game->m_nProgressWaitingText == 0xF001F4u &&
                        services.world.m_bPaused && services.world.m_bHardPaused == 1 &&
                        // A client's closing goes to the host as a request.
                        (c.role == 2) == game->m_sessionSettings.GetListenToJoin();
      if (!held)
        ADD_FAILURE() << c.what << " pass " << passes << ": waiting " << int(game->m_bProgressWaiting) << " paused "
                      << services.world.m_bPaused << " held " << int(services.world.m_bHardPaused) << " listen "
                      << game->m_sessionSettings.GetListenToJoin();
      heldDuringWait = heldDuringWait && held;
    };
    game->m_saveName = "mp1";
    EXPECT_EQ(game->SaveGame(1, 0, 0, 0), 1) << c.what;
    SetSessionWaits(nullptr);
    EXPECT_EQ(services.handler.m_sent, c.sent) << c.what;
    EXPECT_EQ(waits.replyChecks.size(), c.replyChecks) << c.what;
    EXPECT_GT(passes, 0) << c.what;
    EXPECT_TRUE(heldDuringWait) << c.what;
    EXPECT_EQ(waits.signals, "S1") << c.what;
    if (c.endAt != never) {
      // The save ends with the session: the hold and the waiting text stay
      // for the session's end to clear.
      EXPECT_EQ(services.world.m_bHardPaused, 1) << c.what;
      EXPECT_EQ(game->m_bProgressWaiting, 1) << c.what;
      continue;
    }
    EXPECT_EQ(services.world.m_bHardPaused, 0) << c.what;
    EXPECT_EQ(services.world.m_bPaused, c.pausedBefore) << c.what;
    EXPECT_TRUE(game->m_sessionSettings.GetListenToJoin()) << c.what;
    EXPECT_EQ(game->m_bProgressWaiting, 0) << c.what;
  }
  game->m_bProgressWaiting = 0;
}

TEST_F(LoadGameTest, ASessionSaveThatCannotBeWrittenEndsTheHold) {
  TestServices services;
  services.SetRole(1);
  SaveWaits waits;
  SetSessionWaits(&waits);
  game->m_sessionSettings.SetListenToJoin(true, 0);
  // A file where the session's save folders belong: no folder can be made.
  fs::remove_all(home / "mpsave");
  std::ofstream(home / "mpsave") << "x";
  game->m_saveName = "mp1";
  EXPECT_EQ(game->SaveGame(1, 0, 0, 0), 0);
  SetSessionWaits(nullptr);
  EXPECT_EQ(services.world.m_bHardPaused, 0);
  EXPECT_FALSE(services.world.m_bPaused);
  EXPECT_TRUE(game->m_sessionSettings.GetListenToJoin());
  fs::remove(home / "mpsave");
}

TEST_F(LoadGameTest, AClientAnswersTheHostsSaveRequest) {
  CNetMessageHandler handler;
  const uint8_t step[2] = {'1', '1'};
  handler.OnSyncRequest(0, step, 2);  // not one byte: dropped
  handler.OnSyncRequest(0, nullptr, 1);
  EXPECT_TRUE(handler.m_sent.empty());
  handler.OnSyncRequest(0, step, 1);
  EXPECT_EQ(handler.m_sent, std::vector<std::string>{"sync S 1"});
}

TEST_F(LoadGameTest, TheTouchInterfaceZipsTheSaveBesideItsFolder) {
  game->m_saveName = "touch";
  EXPECT_EQ(game->SaveGame(1, 0, 0, 1), 1);
  EXPECT_FALSE(fs::exists(home / "save" / "touch.vn1save")) << "the desktop makes no copy";
  CMerGame::SetTouchUIForTest(1);
  EXPECT_EQ(game->SaveGame(1, 0, 0, 0), 1);
  EXPECT_FALSE(fs::exists(home / "save" / "touch.vn1save")) << "only a caller that asks gets one";
  EXPECT_EQ(game->SaveGame(1, 0, 0, 1), 1);
  CMerGame::SetTouchUIForTest(-1);
  std::optional<Bytes> zip = ReadFile(home / "save" / "touch.vn1save");
  ASSERT_TRUE(zip.has_value());
  const std::string text(zip->begin(), zip->end());
  EXPECT_EQ(text.substr(0, 2), "PK");
  EXPECT_NE(text.find("VORTAN.gam"), std::string::npos);
  EXPECT_NE(text.find("VORTAN.SAV"), std::string::npos);

  // The name tells the game and the campaign the copy belongs to.
  struct Name {
    int32_t mode;
    bool arena, campaign, session;
    const char* name;
  };
  for (const Name& n : {Name{0, false, false, false, "F.vn1save"}, Name{0, true, true, false, "F.vn1pxsave"},
                        Name{0, false, true, true, "F.trnmpsave"}, Name{2, true, false, true, "F.kmrmpsave"},
                        Name{1, true, false, false, "F.vn2pxsave"}, Name{3, false, true, true, "F.vn2mpsave"}}) {
    SetEngineMode(n.mode);
    game->m_bArenaCampaign = n.arena;
    game->m_activeCampaignName = n.campaign ? "SOA" : "";
    EXPECT_STREQ(game->GetZippedCopyName(CString("F"), n.session).GetString(), n.name) << n.name;
  }
  SetEngineMode(0);
}

}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// Shows the builder's area and saves under `name`.
void SaveShowing(CMerGame& game, AreaBuilder& b, const char* name) {
  game.m_gameAreas[0] = b.area.get();
  game.SetVisibleAreaIndex(0);
  game.m_bGameLoaded = 1;
  game.m_saveName = name;
  EXPECT_EQ(game.SaveGame(1, 0, 1, 0), 1) << name;
  game.m_gameAreas[0] = nullptr;
}

}  // namespace

// Save, load and save again: the second game file equals the first but for
// the play time. The file keeps the game time in whole seconds, so a time
// between two seconds loads as the second before it.
TEST_F(LoadGameTest, ASaveLoadedAndSavedAgainWritesTheSameGameFileButForThePlayTime) {
  {
    AreaBuilder b;
    CGameSprite* c = b.Creature(100, 100);
    c->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, 10);
    ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    game->m_nPartyGold = 321;
    game->m_worldTimer.m_gameTime = 15 * 77 + 7;
    game->m_nFrameCounter = 1000;
    CGameVariable v;
    v.SetName("KEPT");
    v.m_intValue = 9;
    game->m_variables.SetVariable(v);
    ASSERT_NO_FATAL_FAILURE(SaveShowing(*game, b, "zero"));
    // The builder's creature stays the builder's: the party only forgets it.
    for (int i = 0; i < CMerGame::kPartySlots; ++i) game->m_characterSlots[i] = game->m_portraitOrder[i] = -1;
    game->m_nPartySize = 0;
    game->m_selectionGroup.RemoveAll();
    game->m_bGameLoaded = 0;
  }
  // A loaded game is what a player saves: the load adds the game's own
  // variables (the difficulty's) to the test's.
  game->m_saveName = "zero";
  ASSERT_TRUE(game->LoadGame(0, 0));
  EXPECT_EQ(game->m_worldTimer.m_gameTime, 15u * 77);
  // The loaded game has no area of its own here (the save has none).
  game->m_saveName = "first";
  ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);

  game->m_saveName = "first";
  ASSERT_TRUE(game->LoadGame(0, 0));
  game->m_nFrameCounter = 5000;  // played on before the second save
  game->m_saveName = "second";
  ASSERT_EQ(game->SaveGame(1, 0, 1, 0), 1);

  const std::optional<Bytes> first = ReadFile(home / "save" / "first" / "VORTAN.gam");
  const std::optional<Bytes> second = ReadFile(home / "save" / "second" / "VORTAN.gam");
  ASSERT_TRUE(first && second);
  ASSERT_EQ(first->size(), second->size());
  CGameFileHeader h1, h2;
  ASSERT_TRUE(h1.Read(*first));
  ASSERT_TRUE(h2.Read(*second));
  EXPECT_EQ(h1.m_playTime, 1000u);
  EXPECT_EQ(h2.m_playTime, 5000u);
  EXPECT_EQ(h2.m_gameTime, 77u);
  h2.m_playTime = h1.m_playTime;
  Bytes same = *second;
  h2.Write(same.data());
  EXPECT_TRUE(same == *first);
  game->DestroyGameWorld();
}

// The load screen's import mode is asked only in a session: there the
// expansion's step runs with the expansion's tables and areas off, and both
// come back as the save had them; elsewhere the step keeps the game.
TEST_F(LoadGameTest, ASessionImportRunsTheExpansionStepAndKeepsTheSavesTablesAndAreas) {
  const int32_t mode = EngineMode();
  SetEngineMode(2);
  {
    AreaBuilder b;
    CGameSprite* c = b.Creature(100, 100);
    ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    CGameVariable v;
    v.SetName("KEPT");
    v.m_intValue = 9;
    game->m_variables.SetVariable(v);
    game->m_bExpansion = 1;
    game->m_bExpansionTables = game->m_bExpansionAreas = 1;
    ASSERT_NO_FATAL_FAILURE(SaveShowing(*game, b, "exp"));
    for (int i = 0; i < CMerGame::kPartySlots; ++i) game->m_characterSlots[i] = game->m_portraitOrder[i] = -1;
    game->m_nPartySize = 0;
    game->m_selectionGroup.RemoveAll();
    game->m_bGameLoaded = 0;
  }
  // A session loads from the session's own save folders.
  fs::create_directories(home / "mpsave");
  fs::copy(home / "save" / "exp", home / "mpsave" / "exp", fs::copy_options::recursive);
  struct Case {
    int role;
    bool importing;
    bool kept;
  };
  for (const Case& k : {Case{1, true, false}, Case{1, false, true}, Case{0, true, true}}) {
    TestServices services;
    services.SetRole(k.role);
    services.screens.importing = k.importing;
    game->m_bExpansion = 1;
    game->m_saveName = "exp";
    ASSERT_TRUE(game->LoadGame(0, 0)) << k.role << k.importing;
    EXPECT_NE(game->m_bExpansionTables, 0u) << k.role << k.importing;
    EXPECT_NE(game->m_bExpansionAreas, 0u) << k.role << k.importing;
    EXPECT_EQ(game->m_variables.FindVariable("KEPT") != nullptr, k.kept) << k.role << k.importing;
    game->DestroyGameWorld();
  }
  SetEngineMode(mode);
}

namespace {

uint32_t U32At(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
void PutU32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// The header of a game file, changed and written back.
void EditHeader(Bytes& gam, const std::function<void(CGameFileHeader&)>& edit) {
  CGameFileHeader h;
  ASSERT_TRUE(h.Read(gam));
  edit(h);
  h.Write(gam.data());
}

}  // namespace

// Saves that cannot give back what was saved, beside the whole one they
// were made from: each load is refused with its reason in the log before
// the running game or the save slot lose anything, and the save folder
// keeps its bytes. The whole save then loads; a save that fails only after
// the teardown leaves no half-built world.
TEST_F(LoadGameTest, ADamagedSaveIsRefusedAndNothingChanges) {
  const Bytes gam = *ReadFile(home / "save" / "Mine" / "VORTAN.gam");
  // A resource table with its save slot, over a user folder of its own.
  ResourceTestEnv env;
  ASSERT_TRUE(dimmInitialize());
  ASSERT_GE(dimmGetSaveSlot(), 0);
  const fs::path saves = dimmResolvedPath("home:/save");
  const fs::path mine = saves / "Mine";
  fs::create_directories(mine);
  ASSERT_TRUE(WriteFile(mine / "VORTAN.gam", gam));
  ASSERT_EQ(RunFixtureGen({"savearchive", (mine / "VORTAN.SAV").string(), "AR0100.are=saved area",
                           "STORE1.sto=store bytes"}),
            0);
  const Bytes sav = *ReadFile(mine / "VORTAN.SAV");
  CGameFileHeader header;
  ASSERT_TRUE(header.Read(gam));
  const size_t firstMember = header.m_partyOffset;
  // The first entry: name length, "AR0100.are" and its zero, both lengths.
  const size_t unpackedField = 8 + 4 + 11, packedField = unpackedField + 4;
  ASSERT_EQ(U32At(sav, 8), 11u);

  struct Case {
    const char* what;
    std::function<void(Bytes& gam, Bytes& sav)> damage;
    const char* logged;
  };
  const Case cases[] = {
      {"the archive cut inside its first entry", [](Bytes&, Bytes& a) { a.resize(8 + 10); },
       "cut short inside the entry at 8"},
      {"the archive cut inside its second entry", [](Bytes&, Bytes& a) { a.resize(a.size() - 3); },
       "cut short inside the entry at"},
      {"the archive's signature", [](Bytes&, Bytes& a) { a[4] = 'W'; }, "not a save archive"},
      {"an entry's unpacked size", [&](Bytes&, Bytes& a) { PutU32(a, unpackedField, U32At(a, unpackedField) + 1); },
       "entry AR0100.are could not be unpacked"},
      {"an entry's packed size past the end", [&](Bytes&, Bytes& a) { PutU32(a, packedField, 0x7FFFFFF0u); },
       "cut short inside the entry at 8"},
      {"an entry's name length past the end", [](Bytes&, Bytes& a) { PutU32(a, 8, 0xFFFFFFF0u); },
       "has a name length of"},
      {"an entry of no known type", [](Bytes&, Bytes& a) { std::memcpy(a.data() + 8 + 4 + 7, "zzq", 3); },
       "entry AR0100.zzq names no resource type"},
      {"the game file cut", [](Bytes& g, Bytes&) { g.resize(g.size() - 30); }, "run past the end"},
      {"the game file cut inside its header", [](Bytes& g, Bytes&) { g.resize(100); }, "shorter than its header"},
      {"a party image of size 0", [&](Bytes& g, Bytes&) { PutU32(g, firstMember + 8, 0); },
       "party record 0 holds no creature image"},
      {"a party image at offset 0", [&](Bytes& g, Bytes&) { PutU32(g, firstMember + 4, 0); },
       "party record 0 holds no creature image"},
      {"a party image past the end", [&](Bytes& g, Bytes&) { PutU32(g, firstMember + 8, uint32_t(g.size())); },
       "party record 0: its image runs past the end"},
      {"a party member named nowhere", [&](Bytes& g, Bytes&) { std::memcpy(g.data() + firstMember + 12, "NOSUCH\0\0", 8); },
       "names the creature NOSUCH, which is nowhere"},
      {"seven party records", [](Bytes& g, Bytes&) { EditHeader(g, [](CGameFileHeader& h) { h.m_partyCount = 7; }); },
       "7 party records, more than a party holds"},
      {"the party count past the end",
       [](Bytes& g, Bytes&) { EditHeader(g, [&](CGameFileHeader& h) { h.m_partyOffset = uint32_t(g.size()) - 400; }); },
       "party records run past the end"},
      {"the variables' count past the end",
       [](Bytes& g, Bytes&) { EditHeader(g, [](CGameFileHeader& h) { h.m_variablesCount = 0x10000000u; }); },
       "the variables run past the end"},
      {"the journal's count past the end",
       [](Bytes& g, Bytes&) { EditHeader(g, [](CGameFileHeader& h) { h.m_journalCount = 1000; }); },
       "the journal runs past the end"},
  };
  // A running game whose area lives in the save slot.
  const Bytes running = BytesOf("the running game's area");
  CResource* runningArea = dimmFindResource(CResRef("RUNAREA"), 1010, true);
  ASSERT_NE(runningArea, nullptr);
  dimmAttachData(runningArea, const_cast<uint8_t*>(running.data()), uint32_t(running.size()), true, true);
  StartRunningGame();
  const fs::path damaged = saves / "Damaged";
  for (const Case& c : cases) {
    Bytes g = gam, a = sav;
    c.damage(g, a);
    fs::remove_all(damaged);
    fs::create_directories(damaged);
    ASSERT_TRUE(WriteFile(damaged / "VORTAN.gam", g));
    ASSERT_TRUE(WriteFile(damaged / "VORTAN.SAV", a));
    const std::map<std::string, Bytes> before = FolderBytes(damaged);
    game->m_saveName = "Damaged";
    LogCapture log;
    EXPECT_EQ(game->LoadSavedGame(0, 0), CMerGame::LoadResult::kDamaged) << c.what << "\n" << log.All();
    EXPECT_TRUE(log.HasLineWith({"Load game: ", c.logged, "the game is left as it was"})) << c.what << "\n" << log.All();
    EXPECT_TRUE(RunningGameIntact()) << c.what;
    EXPECT_EQ(game->m_bLoadingGame, 0) << c.what;
    EXPECT_EQ(FolderBytes(damaged), before) << c.what;
    EXPECT_EQ(runningArea->m_folderIndex, dimmGetSaveSlot()) << c.what;
    EXPECT_TRUE(runningArea->m_data != nullptr &&
                Bytes(runningArea->m_data, runningArea->m_data + runningArea->m_size) == running)
        << c.what;
    EXPECT_EQ(dimmFindResource(CResRef("STORE1"), 1014, false), nullptr) << c.what;
  }

  // The whole save: its archive replaces the running game's slot.
  game->m_saveName = "Mine";
  ASSERT_EQ(game->LoadSavedGame(0, 0), CMerGame::LoadResult::kLoaded);
  EXPECT_EQ(deaths, 1);
  EXPECT_NE(runningArea->m_folderIndex, dimmGetSaveSlot());
  const CResource* store = dimmFindResource(CResRef("STORE1"), 1014, false);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->m_folderIndex, dimmGetSaveSlot());
  EXPECT_EQ(game->m_nPartySize, 2);

  // A master area that is nowhere fails after the teardown: the world that
  // was being built goes again, and so does the archive it brought.
  Bytes lost = gam;
  std::memcpy(lost.data() + 0x58, "NOAREA\0\0", 8);
  fs::create_directories(saves / "Lost");
  ASSERT_TRUE(WriteFile(saves / "Lost" / "VORTAN.gam", lost));
  ASSERT_TRUE(WriteFile(saves / "Lost" / "VORTAN.SAV", sav));
  game->m_saveName = "Lost";
  EXPECT_EQ(game->LoadSavedGame(0, 0), CMerGame::LoadResult::kFailed);
  EXPECT_EQ(game->m_bGameLoaded, 0u);
  EXPECT_EQ(game->m_bLoadingGame, 0);
  EXPECT_EQ(game->m_nPartySize, 0);
  EXPECT_TRUE(game->m_keptCreatures.IsEmpty());
  EXPECT_EQ(dimmFindResource(CResRef("STORE1"), 1014, false)->m_folderIndex, -1);
}

// A folder with the game file alone (what a session's client receives from
// its host, and what a first start has before anything was saved) loads
// the game data's areas and says so as information, not as an error.
TEST_F(LoadGameTest, AGameFileWithoutAnArchiveLoadsAndSaysSo) {
  game->m_saveName = "Mine";
  LogCapture log;
  ASSERT_EQ(game->LoadSavedGame(0, 0), CMerGame::LoadResult::kLoaded);
  EXPECT_TRUE(log.HasLineWith({"Mine has no save archive yet"})) << log.All();
  EXPECT_FALSE(log.Has("cannot open the save archive")) << log.All();
  game->DestroyGameWorld();
}

}  // namespace vortan::testing
