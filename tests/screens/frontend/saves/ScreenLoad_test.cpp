// The load screen: the listing and its table, the loads and cancels of each mode, deletion and a load that fails.
#include <gtest/gtest.h>

#include "SavesTestSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;
using ScreenLoadTest = SavesFixture;

TEST_F(ScreenLoadTest, TheListingSkipsDefaultAndPublishesItsTable) {
  for (const char* name : {"000000001-Alpha", "000000002-Beta", "default", "Plain"}) MakeSave(name);
  fs::create_directories(root / "000000009-NoGame");  // no game file: no save
  load.StartLoad(0);
  EXPECT_EQ(load.m_nGameSlots, 3);
  EXPECT_EQ(load.m_nHighestSave, 2);
  EXPECT_EQ(load.m_nFirstShownSlot, 0);
  EXPECT_EQ(Eval("#gameSaves.files"), "3");
  EXPECT_EQ(Eval("gameSaves.isImporting"), "0");
  EXPECT_EQ(Eval("gameSaves.files[1].fileName"), "000000001-Alpha");
  EXPECT_EQ(Eval("gameSaves.files[1].slotName"), "Alpha");
  EXPECT_EQ(Eval("gameSaves.files[3].slotIndex"), "2");
  EXPECT_EQ(Eval("sortRuns"), "1");
  // Ten saves open on the last four.
  for (int i = 3; i <= 9; ++i) MakeSave("00000001" + std::to_string(i) + "-More");
  load.StartLoad(0);
  EXPECT_EQ(load.m_nGameSlots, 10);
  EXPECT_EQ(load.m_nFirstShownSlot, 6);
  EXPECT_EQ(load.m_nHighestSave, 19);
}

TEST_F(ScreenLoadTest, DeletingTheLastRecordLeavesAListOneShorter) {
  for (const char* name : {"000000001-Alpha", "000000002-Beta"}) MakeSave(name);
  load.StartLoad(0);
  load.DeleteGame(2);  // outside the list
  load.DeleteGame(-1);
  EXPECT_EQ(load.m_nGameSlots, 2);
  load.DeleteGame(1);
  EXPECT_EQ(load.m_nGameSlots, 1);
  EXPECT_FALSE(Exists("000000002-Beta"));
  EXPECT_EQ(Eval("#gameSaves.files"), "1");
}

// Where each mode's cancel goes; mode 5 tears the game world down first.
TEST_F(ScreenLoadTest, EachModesCancelGoesWhereItsTableSays) {
  struct Case {
    int32_t mode;
    CVortanEngine* target;
    bool worldTornDown;
  };
  const Case cases[] = {{0, &start, false}, {2, &start, false}, {5, &start, true},
                        {4, &createChar, false}, {1, &connection, false}, {3, &connection, false}};
  for (const Case& c : cases) {
    host.active = &load;
    game->m_bGameLoaded = 1;
    start.m_nEngineState = 3;
    createChar.m_nImportState = 2;
    load.StartLoad(c.mode);
    load.OnMainCancelButtonClick();
    EXPECT_EQ(host.active, c.target) << c.mode;
    EXPECT_EQ(game->m_bGameLoaded == 0, c.worldTornDown) << c.mode;
    if (c.target == &start) {
      EXPECT_EQ(start.m_nEngineState, 1) << c.mode;
    } else if (c.target == &createChar) {
      EXPECT_EQ(createChar.m_nImportState, 0);
    } else {
      EXPECT_EQ(connection.m_nShownNetworkText, CScreenConnection::kGenericNetworkText);
    }
  }
}

TEST_F(ScreenLoadTest, ImportModesListFullPathsAndHandTheSaveToCharacterGeneration) {
  MakeSave("000000001-Alpha");
  game->m_bExpansion = 1;  // imports come from the base game's saves
  load.StartLoad(4);
  EXPECT_EQ(Eval("gameSaves.isImporting"), "1");
  EXPECT_EQ(Eval("gameSaves.files[1].fileName"), "home:/save/000000001-Alpha");
  EXPECT_EQ(Eval("gameSaves.files[1].slotName"), "Alpha");
  host.active = &load;
  EXPECT_TRUE(load.LoadGame("home:/save/000000001-Alpha"));
  EXPECT_EQ(host.active, &createChar);
  EXPECT_EQ(createChar.LastCall(), "ImportFromSave(home:/save/000000001-Alpha)");
}

// Names from the menus: a folder without a game and a name that is no one
// folder load nothing and keep the list. A damaged game file is refused
// before anything goes: the running game, its save name and the list stay,
// and the popup says why. A save that fails once the world was torn down
// empties the list, names the missing content and says so too.
TEST_F(ScreenLoadTest, ALoadThatCannotStartKeepsTheListAndOneThatFailsEmptiesIt) {
  MakeSave("000000001-Alpha");  // a game file of a header's first bytes only
  Bytes file = GeneratedFixture("gamefile", "V20.gam");
  std::memcpy(file.data() + 0x58, "NOAREA\0\0", 8);  // a master area that is nowhere
  fs::create_directories(root / "000000002-Lost");
  ASSERT_TRUE(WriteFile(root / "000000002-Lost" / "VORTAN.gam", file));
  fs::create_directories(root / "Empty");
  load.StartLoad(0);
  ASSERT_EQ(load.m_slots.size(), 2u);
  host.active = &load;
  game->m_bGameLoaded = 1;
  game->m_saveName = "Running";
  game->m_sessionSettings.m_saveName = "Running";
  for (const char* name : {"Empty", "../save/000000001-Alpha", "", "Missing", "000000001-Alpha"}) {
    EXPECT_FALSE(load.LoadGame(name)) << name;
    EXPECT_EQ(load.m_slots.size(), 2u) << name;
    EXPECT_EQ(game->m_bGameLoaded, 1u) << name;
    EXPECT_EQ(game->teardowns, 0) << name;
    EXPECT_EQ(game->m_saveName, CString("Running")) << name;
    EXPECT_EQ(game->m_sessionSettings.m_saveName, "Running") << name;
    EXPECT_EQ(host.active, &load) << name;
  }
  // Only the damaged save was worth a word to the player.
  EXPECT_EQ(Eval("#popups"), "1");
  EXPECT_EQ(Eval("popups[1]"), std::to_string(CMerGame::kLoadFailedText));

  EXPECT_TRUE(load.LoadGame("000000002-Lost"));
  EXPECT_TRUE(load.m_slots.empty());
  EXPECT_EQ(game->m_bGameLoaded, 0u);
  EXPECT_GE(game->teardowns, 1);
  EXPECT_EQ(host.active, &load);
  CString token;
  EXPECT_TRUE(talk.m_tokens.Lookup("MISSING_CONTENT", token));
  EXPECT_EQ(token, CString("unknown"));
  EXPECT_EQ(Eval("#popups"), "2");
  EXPECT_EQ(Eval("popups[2]"), std::to_string(CMerGame::kLoadFailedText));
  game->CMerGame::DestroyGameWorld();  // what the half-built world made
}

// A whole save loads and the start screen's loads go on to the world.
TEST_F(ScreenLoadTest, AGoodSaveLoadsAndGoesToTheWorld) {
  Bytes file = GeneratedFixture("gamefile", "V20.gam");
  std::memset(file.data() + 0x58, 0, 8);  // no master area to load
  fs::create_directories(root / "000000004-Good");
  ASSERT_TRUE(WriteFile(root / "000000004-Good" / "VORTAN.gam", file));
  CScreenWorld world;
  ScreenBaseLinks links = GetScreenBaseLinks();
  links.world = &world;
  SetScreenBaseLinks(links);
  load.StartLoad(0);
  host.active = &load;
  EXPECT_TRUE(load.LoadGame("000000004-Good"));
  EXPECT_EQ(host.active, &world);
  EXPECT_EQ(game->m_saveName, CString("000000004-Good"));
  EXPECT_EQ(game->m_sessionSettings.m_saveName, "Good");
  EXPECT_EQ(game->m_bGameLoaded, 1u);
  game->CMerGame::DestroyGameWorld();
}

}  // namespace
}  // namespace vortan::testing
