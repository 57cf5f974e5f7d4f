// The journal screen: its pause in single play, its menu, its keys over the game's key map, and the logic and draw steps the in-game screens share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/InGameSteps.h"
#include "screens/ingame/world/WorldTestSupport.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

// A journal over a running single-player game whose visible area is the
// test's, with the left panel's other screens as plain ones.
struct JournalWorld : WorldFixture {
  JournalWorld() {
    game->m_gameAreas[0] = area.area.get();
    game->SetVisibleAreaIndex(0);
    game->m_nPartySize = 3;
    ScreenBaseLinks links;
    links.game = game.get();
    links.world = &world;
    links.journal = &journal;
    links.map = &map;
    links.character = &character;
    links.wizSpell = &wizSpell;
    links.priestSpell = &priestSpell;
    links.options = &options;
    links.multiPlayer = &multiPlayer;
    SetScreenBaseLinks(links);
    host.active = &journal;
  }
  ~JournalWorld() {
    SetScreenBaseLinks({});
    game->m_gameAreas[0] = nullptr;
  }
  // Presses `key` on the journal with the Ctrl state given.
  void Press(int32_t key, bool ctrl = false) {
    host.active = &journal;
    journal.SetCtrlKeyState(ctrl);
    journal.GetPressedKeyBuffer()[0] = key;
    journal.OnKeyDown(1);
  }
  // Binds `key` to key-map id `id` (1-based) alone.
  void Bind(int32_t id, int32_t key, bool ctrl = false) {
    game->m_keyBindings = CKeyBindingTable{};
    game->m_keyBindings.keys[id - 1] = key;
    game->m_keyBindings.second[id - 1] = ctrl ? 1 : 0;
  }
  AreaBuilder area;
  CScreenJournal journal;
  CVortanEngine map, character, wizSpell, priestSpell;
  CScreenOptions options;
  CScreenMultiPlayer multiPlayer;
  SwitchingHost host;
};

TEST(ScreenJournal, PausesARunningGameWhileOpenAndLeavesAPausedOnePaused) {
  JournalWorld w;
  ASSERT_FALSE(w.world.CheckIfPaused());
  w.journal.OnActivate();
  EXPECT_TRUE(w.world.CheckIfPaused());
  EXPECT_EQ(w.menus.stack, Strings{"JOURNAL"});
  w.clock.now += 5000;
  w.journal.OnDeactivate();
  EXPECT_FALSE(w.world.CheckIfPaused());
  EXPECT_TRUE(w.menus.stack.empty());

  w.world.TogglePauseGame(1, 1, 0, 1, 0);
  ASSERT_TRUE(w.world.CheckIfPaused());
  w.clock.now += 5000;
  w.journal.OnActivate();
  EXPECT_EQ(w.journal.m_bPausedOnEntry, 1);
  w.clock.now += 5000;
  w.journal.OnDeactivate();
  EXPECT_TRUE(w.world.CheckIfPaused());

  // Unpaused by the player while it was open, the game is not paused
  // again on leaving.
  w.world.TogglePauseGame(1, 1, 0, 1, 0);
  w.clock.now += 5000;
  w.journal.OnActivate();
  w.clock.now += 5000;
  w.world.TogglePauseGame(1, 1, 0, 1, 0);
  ASSERT_FALSE(w.world.CheckIfPaused());
  w.clock.now += 5000;
  w.journal.OnDeactivate();
  EXPECT_FALSE(w.world.CheckIfPaused());
}

TEST(ScreenJournal, ASessionRunsOnBehindTheJournal) {
  for (int role : {1, 2}) {
    JournalWorld w;
    w.SetRole(role);
    w.journal.OnActivate();
    EXPECT_FALSE(w.world.CheckIfPaused()) << role;
    EXPECT_EQ(w.menus.stack, Strings{"JOURNAL"});
    w.journal.OnDeactivate();
    EXPECT_FALSE(w.world.CheckIfPaused()) << role;
  }
}

TEST(ScreenJournal, TheKeyMapsIdsSwitchScreens) {
  JournalWorld w;
  // 1 (the inventory) is left out: no inventory screen is linked here.
  const std::pair<int32_t, CVortanEngine*> cases[] = {
      {2, &w.character},   {3, &w.world},       {4, &w.world},   {5, &w.map},       {6, &w.wizSpell},
      {7, &w.priestSpell}, {8, &w.options},     {9, &w.journal}, {10, &w.journal},  {62, &w.journal}};
  for (const auto& [id, expected] : cases) {
    w.Bind(id, 'k');
    w.Press('k');
    EXPECT_EQ(w.host.active, expected) << "id " << id;
  }
  // The multiplayer screen only in a session.
  w.SetRole(1);
  w.Bind(9, 'k');
  w.Press('k');
  EXPECT_EQ(w.host.active, &w.multiPlayer);
  w.SetRole(0);
  // The binding's Ctrl flag must match the screen's Ctrl state.
  w.Bind(5, 'k', true);
  w.Press('k', false);
  EXPECT_EQ(w.host.active, &w.journal);
  w.Press('k', true);
  EXPECT_EQ(w.host.active, &w.map);
  // Only the first id bound to the key acts.
  w.game->m_keyBindings = CKeyBindingTable{};
  w.game->m_keyBindings.keys[4] = 'k';   // id 5, the area map
  w.game->m_keyBindings.keys[59] = 'k';  // id 60, portrait 5
  w.Press('k');
  EXPECT_EQ(w.host.active, &w.map);
  EXPECT_EQ(w.journal.m_nSelectedSlot, 0);
}

TEST(ScreenJournal, EscapeClosesTheJournal) {
  JournalWorld w;
  w.game->m_keyBindings = CKeyBindingTable{};
  w.Press(27);
  EXPECT_EQ(w.host.active, &w.world);
}

TEST(ScreenJournal, PortraitKeysSelectOnlyMembersOfTheParty) {
  JournalWorld w;  // three members
  const std::pair<int32_t, int16_t> cases[] = {{58, 2}, {56, 0}, {57, 1}, {59, 1}, {61, 1}};
  for (const auto& [id, selected] : cases) {
    w.Bind(id, 'p');
    w.Press('p');
    EXPECT_EQ(w.journal.m_nSelectedSlot, selected) << "id " << id;
    EXPECT_EQ(w.host.active, &w.journal);
  }
}

// The shared steps: the world update behind the screen, and the draw step's
// shade over the whole virtual screen once an area is shown.
class SharedDrawSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
  }
  void TearDown() override {
    rec().SetBackend(nullptr);
    g_nVirtualWidth = 640;
    g_nVirtualHeight = 480;
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }
  DrawRecordingBackend dev;
};

TEST_F(SharedDrawSteps, TheAreaIsShadedOverTheWholeScreenOnlyWhenOneIsShown) {
  JournalWorld w;
  rec().ResetRecording();
  w.journal.Draw();
  ASSERT_GE(rec().BatchCount(), 1);
  const int32_t last = rec().BatchCount() - 1;
  const DrawBatch& batch = rec().Batch(last);
  ASSERT_EQ(batch.count, 6);
  int32_t first = 0;
  for (int32_t i = 0; i < last; ++i) first += std::max(0, rec().Batch(i).count);
  int32_t minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
  for (int32_t i = first; i < first + 6; ++i) {
    const DrawVertexRecord& v = rec().VertexAt(i);
    EXPECT_EQ(v.r | v.g | v.b, 0);
    EXPECT_EQ(v.a, 0xB0);
    minX = std::min<int32_t>(minX, v.x), minY = std::min<int32_t>(minY, v.y);
    maxX = std::max<int32_t>(maxX, v.x), maxY = std::max<int32_t>(maxY, v.y);
  }
  EXPECT_EQ(minX, 0);
  EXPECT_EQ(minY, 0);
  EXPECT_EQ(maxX, 1024);
  EXPECT_EQ(maxY, 768);

  w.game->m_gameAreas[0] = nullptr;
  rec().ResetRecording();
  w.journal.Draw();
  EXPECT_EQ(rec().BatchCount(), 0);
}

// The other screens over the running world share the shade.
TEST_F(SharedDrawSteps, TheRecordStoreBooksAndLoadScreensShadeTheArea) {
  JournalWorld w;
  CScreenCharacter record;
  CScreenStore store;
  CScreenWizSpell mage;
  CScreenPriestSpell priest;
  CScreenLoad load;
  CVortanEngine* screens[] = {&record, &store, &mage, &priest, &load};
  for (CVortanEngine* screen : screens) {
    rec().ResetRecording();
    screen->Draw();
    ASSERT_GE(rec().BatchCount(), 1);
    int32_t first = 0;
    for (int32_t i = 0; i + 1 < rec().BatchCount(); ++i) first += std::max(0, rec().Batch(i).count);
    EXPECT_EQ(rec().VertexAt(first).a, 0xB0);
  }
  const uint32_t before = w.world.m_nWorldUpdates;
  record.UpdateLogic();
  store.UpdateLogic();
  EXPECT_EQ(w.world.m_nWorldUpdates, before + 2);
}

TEST(ScreenJournal, TheLogicStepRunsTheWorldAsAnotherScreen) {
  JournalWorld w;
  const uint32_t before = w.world.m_nWorldUpdates;
  w.journal.UpdateLogic();
  EXPECT_EQ(w.world.m_nWorldUpdates, before + 1);
}

}  // namespace
}  // namespace vortan::testing
