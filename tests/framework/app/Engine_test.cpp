// The party game's screen base on the framework object: party-slot rules, the screen switch, the left panel and the cursor.
#include <gtest/gtest.h>
#include <lua.hpp>

#include "framework/screen/ScreenHost.h"
#include "screens/EngineLinks.h"
#include "framework/core/AppHost.h"
#include "game/MerGame.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenWorld.h"
#include "AppTestSupport.h"
#include "EngineTestSupport.h"

namespace vortan::testing {
namespace {

// The links to the application's cursor, game and world screen, set for one
// test and cleared after it.
class ScreenBaseTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    // Four members make slots 0 to 3 valid; the slot tests count on 4 being the first one out of
    // range.
    game.m_nPartySize = 4;
    SetScreenBaseLinks({&cursor, &game, &world});
  }
  void TearDown() override {
    // The links point at this fixture's members, so they are cleared here, before those members
    // are destroyed.
    SetScreenBaseLinks({});
    ProcessTest::TearDown();
  }
  CGameCursor cursor;
  CMerGame game;
  CScreenWorld world;
};

// The screens reach the framework object through the host it installs while
// it exists: the host answers from that object and is gone with it.
TEST_F(ScreenBaseTest, TheFrameworkObjectsScreenHostAnswersFromIt) {
  std::vector<std::string> journal;
  RecordingScreen first(&journal), second(&journal);
  EXPECT_EQ(GetScreenHost(), nullptr);
  {
    TestKestra kestra;
    ScreenHost* host = GetScreenHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->ActiveEngine(), nullptr);
    kestra.SelectEngine(&first);
    EXPECT_EQ(host->ActiveEngine(), &first);
    host->SelectEngine(&second);
    EXPECT_EQ(kestra.m_pActiveEngine, &second);
    EXPECT_EQ(second.m_pPreviousEngine, &first);
    kestra.m_nLogicTicks = 7;
    EXPECT_EQ(host->LogicTicks(), 7u);
  }
  EXPECT_EQ(GetScreenHost(), nullptr);
}

TEST_F(ScreenBaseTest, PartySlotsAreCorrectedOnRead) {
  CVortanEngine screen;
  EXPECT_EQ(screen.GetSelectedPartySlot(), 0);
  EXPECT_EQ(screen.GetChosenPartySlot(), -1);
  struct Case {
    int16_t set;
    int16_t selected;
    int16_t chosen;
  };
  // The two readings differ below zero. With four members 3 passes both; 4 and 5 read as 0
  // selected and -1 chosen; -2 reads as 0 selected but comes back unchanged as the chosen slot.
  for (Case c : {Case{3, 3, 3}, Case{4, 0, -1}, Case{5, 0, -1}, Case{-2, 0, -2}}) {
    screen.SetSelectedPartySlot(c.set);
    screen.SetChosenPartySlot(c.set);
    EXPECT_EQ(screen.GetSelectedPartySlot(), c.selected) << c.set;
    EXPECT_EQ(screen.GetChosenPartySlot(), c.chosen) << c.set;
  }
  screen.OnPortraitLClick(2);
  EXPECT_EQ(screen.GetSelectedPartySlot(), 2);
}

TEST_F(ScreenBaseTest, SwitchHandsOverAndPopsThePopupsInOrder) {
  std::vector<std::string> journal;
  RecordingMenus menus(&journal);
  TestKestra kestra;
  RecordingScreen from(&journal), to(&journal);
  kestra.SelectEngine(&from);
  from.handOverText = "hello";
  from.handOverValue = 7;
  journal.clear();
  // All three values differ from the reset state checked below (0, false, -1), so the test shows
  // that the switch itself resets the cursor.
  cursor.m_nKind = 5;
  cursor.m_bForced = true;
  cursor.m_nFrame = 2;

  from.SwitchToEngine(&to);

  // The order matters: the popups are popped before the old screen is deactivated, and the
  // hand-over comes after the new one's activation, so OnActivate cannot yet rely on the
  // handed-over values. The menu stack is empty here, so the pops are tried without a popup being
  // open.
  EXPECT_EQ(journal, std::vector<std::string>({"switch away", "pop POPUP_INFO", "pop POPUP_TWOBUTTON",
                                               "pop POPUP_THREEBUTTON", "pop POPUP_FOURBUTTON", "deactivate",
                                               "activate", "hand over hello 7"}));
  EXPECT_EQ(kestra.m_pActiveEngine, &to);
  EXPECT_EQ(to.m_pPreviousEngine, &from);
  EXPECT_EQ(cursor.m_nKind, 0);
  EXPECT_FALSE(cursor.m_bForced);
  EXPECT_EQ(cursor.m_nFrame, -1);

  journal.clear();
  to.SwitchToEngine(nullptr);  // a null screen changes nothing
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(kestra.m_pActiveEngine, &to);
}

TEST_F(ScreenBaseTest, JournalClosesWhenTheNewScreenDoesNotAllowIt) {
  std::vector<std::string> journal;
  RecordingMenus menus(&journal);
  TestKestra kestra;
  RecordingScreen from(&journal), to(&journal);
  kestra.SelectEngine(&from);
  Run("showJournal = 1");
  // The menu on the stack and the Lua flag showJournal are two records of one state; the switch
  // must change both.
  menus.stack = {"JOURNAL"};

  // Without a world screen or area map active the game does not allow it.
  from.SwitchToEngine(&to);
  EXPECT_FALSE(menus.IsMenuOnStack("JOURNAL"));
  EXPECT_EQ(Eval("showJournal"), "0");

  // Engine mode 2 keeps it open.
  SetEngineMode(2);
  Run("showJournal = 1");
  menus.stack = {"JOURNAL"};
  to.SwitchToEngine(&from);
  EXPECT_TRUE(menus.IsMenuOnStack("JOURNAL"));
  EXPECT_EQ(Eval("showJournal"), "1");
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

TEST_F(ScreenBaseTest, MenusGetTheVirtualScreenAndTheMenuDrawing) {
  std::vector<std::string> journal;
  RecordingMenus menus(&journal);
  // The virtual size is global and outlives the test, so it is put back at the end; the checks
  // between are EXPECTs, which do not return early and skip that.
  int16_t savedW = g_nVirtualWidth, savedH = g_nVirtualHeight;
  g_nVirtualWidth = 1365;
  g_nVirtualHeight = 768;
  CVortanEngine screen;
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  menus.takeType = SDL_MOUSEMOTION;
  EXPECT_TRUE(screen.SendEventToMenus(e, true));
  EXPECT_EQ(menus.lastRect, CRect(0, 0, 1365, 768));
  screen.DrawMenus();
  EXPECT_EQ(journal.back(), "draw menus");
  CWarp plain;
  EXPECT_FALSE(plain.SendEventToMenus(e, true));  // the framework's screen has no menus
  g_nVirtualWidth = savedW;
  g_nVirtualHeight = savedH;
}

TEST_F(ScreenBaseTest, FrameCounterAdvancesOnEvenLogicTicks) {
  TestKestra kestra;
  CVortanEngine screen;
  // The game's counter moves at half the logic rate: zero counts as even, so five ticks starting
  // at 0 give three steps.
  for (uint32_t tick = 0; tick < 5; ++tick) {
    kestra.m_nLogicTicks = tick;
    screen.PreUpdateLogic();
  }
  EXPECT_EQ(game.m_nFrameCounter, 3u);  // ticks 0, 2, 4
}

TEST_F(ScreenBaseTest, CursorKindFollowsTheGamesOverride) {
  CVortanEngine screen;
  screen.SetCursorKind(3);
  EXPECT_EQ(cursor.m_nKind, 3);
  // A set override replaces the requested kind: 3 is asked for and 6 reaches the cursor.
  game.m_nCursorOverride = 6;
  screen.SetCursorKind(3);
  EXPECT_EQ(cursor.m_nKind, 6);
  EXPECT_FALSE(cursor.m_bForced);
  EXPECT_EQ(cursor.m_nFrame, -1);
}

TEST_F(ScreenBaseTest, PauseOnlyARunningGameOutsideTheBlockedState) {
  CVortanEngine screen;
  // In this interaction mode PauseWorld leaves the world running; the same call works once the
  // mode is 0.
  game.m_nInteractionMode = 0x1016E;
  screen.PauseWorld();
  EXPECT_FALSE(world.m_bPaused);
  game.m_nInteractionMode = 0;
  screen.PauseWorld();
  screen.PauseWorld();  // already paused: not resumed
  EXPECT_TRUE(world.m_bPaused);
  // One toggle for two calls: PauseWorld has to take the paused state into account, since a blind
  // second toggle would resume the world.
  EXPECT_EQ(world.m_nPauseToggles, 1u);
}

TEST_F(ScreenBaseTest, PortraitUpdateTellsWhichSlotsAreInTheParty) {
  std::vector<std::string> journal;
  RecordingScreen screen(&journal);
  game.m_nPartySize = 2;
  screen.UpdatePortraits(9);
  // All six slots are told, whatever the party size; the last number is 1 for a slot below it.
  // With two members slots 0 and 1 get 1 and slots 2 to 5 get 0, and the 9 is passed on as it
  // came.
  EXPECT_EQ(journal, std::vector<std::string>({"portrait 9 0 1", "portrait 9 1 1", "portrait 9 2 0",
                                               "portrait 9 3 0", "portrait 9 4 0", "portrait 9 5 0"}));
}

// The options and inventory screens note which screen was active when the
// left panel ran their steps.
class PanelOptions : public CScreenOptions {
 public:
  // Runs the real step first, then notes the active screen through g_pKestra, which must exist by
  // then. Noting it here lets the test tell whether the clearing came before or after the switch.
  void ClearPanelField() override {
    CScreenOptions::ClearPanelField();
    activeAtClear = g_pKestra->m_pActiveEngine;
    ++clears;
  }
  CVortanEngine* activeAtClear = nullptr;
  uint32_t clears = 0;
};
class PanelInventory : public CScreenInventory {
 public:
  void ShowOpenNotice() override {
    CScreenInventory::ShowOpenNotice();
    ++m_nPanelSwitches;
    activeAtStep = g_pKestra->m_pActiveEngine;
  }
  CVortanEngine* activeAtStep = nullptr;
  uint32_t m_nPanelSwitches = 0;
};

// The application host of a framework object without the application
// object: the screen kind comes from the screen base's links (the world and
// the area map, the screens the game's rules ask about); everything else is
// the framework object's own host's answer.
class LinksScreenHost : public AppHost {
 public:
  // Keeps the host installed at this moment and takes its place; the destructor puts that one
  // back. The inner host is held by reference, so it must outlive this object, and nested hosts
  // must go in reverse order.
  LinksScreenHost() : inner_(GetAppHost()) { SetAppHost(this); }
  ~LinksScreenHost() override { SetAppHost(&inner_); }
  // Compares addresses, read afresh at each call, so a changed link or active screen counts at
  // once. A link that is not set matches nothing: with no links an active world screen is Other,
  // not World. None is kept for no active screen at all.
  ScreenKind ActiveScreenKind() override {
    const CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    if (active == nullptr) return ScreenKind::None;
    const ScreenBaseLinks& links = GetScreenBaseLinks();
    if (links.world != nullptr && active == static_cast<const CVortanEngine*>(links.world)) return ScreenKind::World;
    if (links.map != nullptr && active == links.map) return ScreenKind::Map;
    return ScreenKind::Other;
  }
  // From here on the calls pass through unchanged; one left out would not reach the framework's
  // own host.
  int16_t SelectedPartySlot() override { return inner_.SelectedPartySlot(); }
  int16_t ChosenPartySlot() override { return inner_.ChosenPartySlot(); }
  void OnCharacterChanged(int32_t id) override { inner_.OnCharacterChanged(id); }
  void OnContainerChanged(int32_t id, int32_t index, bool second) override { inner_.OnContainerChanged(id, index, second); }
  void OnCursorUpdate(const CRect* r) override { inner_.OnCursorUpdate(r); }
  void ClearModifierKeyStates() override { inner_.ClearModifierKeyStates(); }
  int32_t CreationSpriteId() override { return inner_.CreationSpriteId(); }
  bool IsTouchUI() override { return inner_.IsTouchUI(); }
  void StartTextInputIfScreenKeyboard() override { inner_.StartTextInputIfScreenKeyboard(); }
  void StopTextInputIfScreenKeyboard() override { inner_.StopTextInputIfScreenKeyboard(); }
  void SetWindowMode() override { inner_.SetWindowMode(); }
  void SetWindowSize(int32_t w, int32_t h) override { inner_.SetWindowSize(w, h); }
  bool IsWindowFullscreen() override { return inner_.IsWindowFullscreen(); }
  bool LastMousePosition(int32_t& x, int32_t& y) override { return inner_.LastMousePosition(x, y); }
  uint32_t FrameCounter() override { return inner_.FrameCounter(); }
  std::string VersionString() override { return inner_.VersionString(); }
  std::string ShortGameName() override { return inner_.ShortGameName(); }
  void OnVideoInitialized() override { inner_.OnVideoInitialized(); }
  void Hook40(int32_t v) override { inner_.Hook40(v); }
  void PlayInterfaceSound(const char* r) override { inner_.PlayInterfaceSound(r); }
  void CheckInterfaceSong() override { inner_.CheckInterfaceSong(); }
  void LoadSoundSettings() override { inner_.LoadSoundSettings(); }
  bool IsPositionalChannel(int32_t c) override { return inner_.IsPositionalChannel(c); }
  bool IsEnvironmentalAudio() override { return inner_.IsEnvironmentalAudio(); }
  bool IsInCutscene() override { return inner_.IsInCutscene(); }
  bool IsMultiplayer() override { return inner_.IsMultiplayer(); }
  void ClearOverlay() override { inner_.ClearOverlay(); }
  void OnSessionLeaving() override { inner_.OnSessionLeaving(); }
  void DisplayWorldText(const char* speaker, const char* text, int32_t flag) override {
    inner_.DisplayWorldText(speaker, text, flag);
  }
  bool HasAddOn(const char* n) override { return inner_.HasAddOn(n); }
  bool IsAddOnEnabled(const char* n) override { return inner_.IsAddOnEnabled(n); }

 private:
  AppHost& inner_;
};

class PanelTest : public ScreenBaseTest {
 protected:
  void SetUp() override {
    // The base links its own game first; the full set below replaces it, so the panel tests use
    // journalGame and changes to game have no effect on the screens.
    ScreenBaseTest::SetUp();
    menus = std::make_unique<RecordingMenus>(&journal);
    journalGame.m_nPartySize = 4;
    ScreenBaseLinks links{&cursor, &journalGame, &world};
    links.map = &map;
    links.inventory = &inventory;
    links.options = &options;
    links.multiPlayer = &lobby;
    SetScreenBaseLinks(links);
    kestra.SelectEngine(&world);
  }
  void TearDown() override {
    menus.reset();
    ScreenBaseTest::TearDown();
  }
  CVortanEngine* Active() const { return kestra.m_pActiveEngine; }

  std::vector<std::string> journal;
  std::unique_ptr<RecordingMenus> menus;
  TestKestra kestra;
  // Must come after kestra: it wraps the application host in place when it is built, and being
  // destroyed first it restores that host while the framework object still exists.
  LinksScreenHost host;
  // The real game object: its rule decides where the journal may stay open.
  CMerGame journalGame;
  CVortanEngine map;
  PanelInventory inventory;
  PanelOptions options;
  CScreenMultiPlayer lobby;
};

TEST_F(PanelTest, OptionsFieldIsClearedBeforeTheSwitchAndTheInventoryStepFollowsIt) {
  // A value other than 0, so that the clearing shows. Buttons are told apart by number: here 7
  // opens the options, 3 the inventory and 1 the map.
  options.m_nEngineState = 7;  // last opened from the start menus
  world.OnLeftPanelButtonClick(7);
  ASSERT_EQ(Active(), &options);
  EXPECT_EQ(options.m_nEngineState, 0);
  EXPECT_EQ(options.activeAtClear, &world);  // cleared while the world was still active
  options.OnLeftPanelButtonClick(7);         // the open screen's button: back, nothing cleared
  EXPECT_EQ(Active(), &world);
  EXPECT_EQ(options.clears, 1u);

  world.OnLeftPanelButtonClick(3);
  ASSERT_EQ(Active(), &inventory);
  EXPECT_EQ(inventory.m_nPanelSwitches, 1u);
  EXPECT_EQ(inventory.activeAtStep, &inventory);  // after the switch
  inventory.OnLeftPanelButtonClick(1);             // to the map: no inventory step
  EXPECT_EQ(inventory.m_nPanelSwitches, 1u);
  map.OnLeftPanelButtonClick(3);
  EXPECT_EQ(Active(), &inventory);
  EXPECT_EQ(inventory.m_nPanelSwitches, 2u);
  EXPECT_EQ(options.clears, 1u);
}

TEST_F(PanelTest, ButtonsHandOverTheSelectedMemberAndReturnToTheWorld) {
  world.OnLeftPanelButtonClick(3);
  ASSERT_EQ(Active(), &inventory);
  // Slot 2 lies inside the party of four; a slot of 4 or more would read back as 0 on the map and
  // hide a lost hand-over.
  inventory.SetSelectedPartySlot(2);
  inventory.OnLeftPanelButtonClick(1);
  ASSERT_EQ(Active(), &map);
  EXPECT_EQ(map.GetSelectedPartySlot(), 2);
  map.OnLeftPanelButtonClick(1);  // the open screen's button goes back
  EXPECT_EQ(Active(), &world);

  world.OnLeftPanelButtonClick(4);  // no character screen here: nothing
  world.OnLeftPanelButtonClick(9);
  EXPECT_EQ(Active(), &world);

  world.OnLeftPanelButtonClick(8);
  EXPECT_EQ(Active(), &lobby);
  EXPECT_EQ(lobby.m_nMode, 2);
  EXPECT_EQ(lobby.m_nLastNoticeKind, 2);
  lobby.OnLeftPanelButtonClick(0);
  EXPECT_EQ(Active(), &world);
}

TEST_F(PanelTest, JournalMenuOpenedOverTheWorldClosesOnTheInventory) {
  world.OnLeftPanelButtonClick(2);
  EXPECT_TRUE(menus->IsMenuOnStack("JOURNAL"));
  EXPECT_EQ(Eval("showJournal"), "1");
  // Below mode 2 the journal may stay open only over the world or the map, so leaving for the
  // inventory has to remove the menu and reset the Lua flag.
  world.OnLeftPanelButtonClick(3);
  EXPECT_EQ(Active(), &inventory);
  EXPECT_FALSE(menus->IsMenuOnStack("JOURNAL"));
  EXPECT_EQ(Eval("showJournal"), "0");
  inventory.OnLeftPanelButtonClick(2);  // not allowed over the inventory
  EXPECT_FALSE(menus->IsMenuOnStack("JOURNAL"));
}

TEST_F(PanelTest, TheJournalOpensInMode2AnywhereElseOverTheWorldOrTheAreaMapOnly) {
  CVortanEngine other;
  struct Case {
    CVortanEngine* active;
    const char* name;
    bool mode01;
  };
  const Case cases[] = {{&world, "world", true},       {&map, "area map", true},  {&inventory, "inventory", false},
                        {&options, "options", false},   {&lobby, "lobby", false}, {&other, "another screen", false},
                        {nullptr, "no screen", false}};
  // Modes 0 and 1 share one column, mode01; in mode 2 every row is expected to be openable, even
  // the one without a screen.
  for (int mode : {0, 1, 2}) {
    SetEngineMode(mode);
    for (const Case& c : cases) {
      // Set directly, so no screen is activated or switched and the null row can be tried.
      kestra.m_pActiveEngine = c.active;
      EXPECT_EQ(journalGame.GetJournalOpenable(), mode == 2 || c.mode01) << "mode " << mode << ", " << c.name;
    }
  }
  // Without the screens' links nothing but mode 2 opens it.
  SetScreenBaseLinks({});
  SetEngineMode(0);
  kestra.m_pActiveEngine = &world;
  // The world is active, yet the host can no longer recognise it and answers Other, which the
  // game's rule refuses.
  EXPECT_FALSE(journalGame.GetJournalOpenable());
}

TEST_F(PanelTest, WorldButtonClosesHelpOnTheWorld) {
  menus->stack = {"HELP"};
  world.OnLeftPanelButtonClick(0);
  EXPECT_FALSE(menus->IsMenuOnStack("HELP"));
  EXPECT_EQ(Active(), &world);
}

TEST_F(PanelTest, EngineMode2ClosesTheJournalMenuFirst) {
  SetEngineMode(2);
  menus->stack = {"JOURNAL"};
  // A plain switch in mode 2 keeps the journal open, so it is the panel button that has to close
  // it before the inventory opens.
  world.OnLeftPanelButtonClick(3);
  EXPECT_FALSE(menus->IsMenuOnStack("JOURNAL"));
  EXPECT_EQ(Active(), &inventory);
  // Over the inventory the journal menu was closed: pressing the open
  // screen's button then stays.
  menus->stack = {"JOURNAL"};
  // The press is spent on closing the journal; without that menu the open screen's own button
  // would lead back to the world.
  inventory.OnLeftPanelButtonClick(3);
  EXPECT_EQ(Active(), &inventory);
  menus->stack = {"JOURNAL"};
  inventory.OnLeftPanelButtonClick(2);  // the journal button: back to the world
  EXPECT_EQ(Active(), &world);
}

}  // namespace
}  // namespace vortan::testing
