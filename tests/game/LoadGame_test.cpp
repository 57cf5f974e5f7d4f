// Loading a save: the game file checked before the running game goes, the teardown run twice, the per-game state started.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "area/AreaTestSupport.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "game/GameTestSupport.h"
#include "game/MerGame.h"
#include "game/SaveFolders.h"
#include "game/SaveGameTestHooks.h"
#include "support/Fixtures.h"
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
  game->DestroyGameWorld();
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

}  // namespace vortan::testing
