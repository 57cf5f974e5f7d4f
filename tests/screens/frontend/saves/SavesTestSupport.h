// A user folder of the test's own with save folders, a game object over one area and the load and save screens linked to recorded screens.
#pragma once

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "game/MerGame.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "screens/frontend/SwitchingHost.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {

// The game's teardown only marks the game as gone: the test's area and
// creatures stay the test's.
class TornDownGame : public CMerGame {
 public:
  void DestroyGameWorld() override {
    ++teardowns;
    m_bGameLoaded = 0;
  }
  int32_t teardowns = 0;
};

class SavesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProcessContext();
    LuaStartup();
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    ComputeRoots("App");
    root = dir.path() / "docs" / "App" / "save";
    std::filesystem::create_directories(root);
    SetMenuEngine(&menus);
    SetApplicationTalkTable(&talk);
    game = std::make_unique<TornDownGame>();
    game->m_rules.Table(RuleTable::SAVENAME).LoadText("2DA V1.0\n-1\n NAME\n0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n");
    ScreenBaseLinks links;
    links.game = game.get();
    links.start = &start;
    links.createChar = &createChar;
    links.load = &load;
    links.save = &save;
    links.connection = &connection;
    links.options = &options;
    SetScreenBaseLinks(links);
    // The menus' data: the order script and the popup, each leaving a mark.
    Run("sortRuns = 0 function sortSaves() sortRuns = sortRuns + 1 end "
        "popups = {} function popupInfo(s) popups[#popups + 1] = s end");
  }
  void TearDown() override {
    SetScreenBaseLinks({});
    game.reset();
    SetApplicationTalkTable(nullptr);
    SetMenuEngine(nullptr);
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
    ResetProcessContext();
  }
  void Run(const std::string& code) {
    lua_State* L = LuaState();
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }
  std::string Eval(const std::string& expression) {
    lua_State* L = LuaState();
    if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != LUA_OK) return "error";
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  // A folder with a game file of the first version's header only (the
  // listing reads it as a save without texts); `expansion` marks it as an
  // expansion game.
  void MakeSave(const std::string& name, bool expansion = false) {
    std::filesystem::create_directories(root / name);
    ASSERT_TRUE(WriteFile(root / name / "VORTAN.gam", std::string("GAMEV2.0")));
    if (expansion) {
      ASSERT_TRUE(WriteFile(root / name / "CRXTEMP.bmp", std::string("BM")));
    }
  }
  bool Exists(const std::string& name) { return std::filesystem::exists(root / name / "VORTAN.gam"); }
  std::vector<std::string> Folders() {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  TempDir dir;
  std::filesystem::path root;
  RecordingMenus menus;
  CTalkTable talk;
  std::unique_ptr<TornDownGame> game;
  CScreenStart start;
  CScreenCreateChar createChar;
  CScreenLoad load;
  CScreenSave save;
  CScreenConnection connection;
  CScreenOptions options;
  SwitchingHost host;
};

}  // namespace vortan::testing
