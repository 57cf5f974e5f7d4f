// The options screen: the pause it holds, the escape menu by engine state, its keys over the game's key map, the rest button and the escape menu's save, load and quit.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "area/AreaTestSupport.h"
#include "framework/core/Options.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenStandIns.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/world/WorldTestSupport.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

// A world screen over a game whose visible area is the test's.
struct OptionsWorld : WorldFixture {
  OptionsWorld() {
    game->m_gameAreas[0] = area.area.get();
    game->SetVisibleAreaIndex(0);
    ScreenBaseLinks links;
    links.game = game.get();
    links.world = &world;
    links.options = &options;
    links.map = &map;
    links.save = &save;
    links.load = &load;
    links.start = &start;
    SetScreenBaseLinks(links);
    host.active = &options;
  }
  ~OptionsWorld() {
    SetScreenBaseLinks({});
    game->m_gameAreas[0] = nullptr;
  }
  AreaBuilder area;
  CScreenOptions options;
  CVortanEngine map;
  CScreenSave save;
  CScreenLoad load;
  CScreenStart start;
  SwitchingHost host;
};

TEST(ScreenOptions, ARunningGamePausesWhileItIsOpenAndAPausedOneStaysPaused) {
  OptionsWorld w;
  ASSERT_FALSE(w.world.CheckIfPaused());
  w.options.OnActivate();
  EXPECT_TRUE(w.world.CheckIfPaused());
  EXPECT_EQ(w.menus.stack, Strings{"ESC_MENU"});
  w.clock.now += 5000;
  w.options.OnDeactivate();
  EXPECT_FALSE(w.world.CheckIfPaused());
  EXPECT_TRUE(w.menus.stack.empty());

  w.world.TogglePauseGame(1, 1, 0, 1, 0);
  ASSERT_TRUE(w.world.CheckIfPaused());
  w.clock.now += 5000;
  w.options.OnActivate();
  w.clock.now += 5000;
  w.options.OnDeactivate();
  EXPECT_TRUE(w.world.CheckIfPaused());
}

TEST(ScreenOptions, ASessionIsNeverPausedByTheScreen) {
  OptionsWorld w;
  w.SetRole(1);
  w.options.OnActivate();
  EXPECT_FALSE(w.world.CheckIfPaused());
  w.options.OnDeactivate();
}

// Opened from the start menus: no escape menu and no hot key of the game.
TEST(ScreenOptions, FromTheStartMenusNoEscapeMenuAndNoKeyOfTheKeyMap) {
  OptionsWorld w;
  w.game->m_keyBindings.keys[4] = 'm';  // entry 4: the area map
  w.options.m_nEngineState = 2;
  w.options.OnActivate();
  w.game->m_keyBindings.keys[4] = 'm';  // the entry's own "loadBindings()" is absent here
  w.options.GetPressedKeyBuffer()[0] = 'm';
  w.options.OnKeyDown(1);
  EXPECT_EQ(w.host.active, &w.options);
  w.options.OnDeactivate();
  EXPECT_TRUE(w.menus.calls.empty());

  w.options.m_nEngineState = 0;
  w.options.OnKeyDown(1);
  EXPECT_EQ(w.host.active, &w.map);
}

TEST(ScreenOptions, TheKeyMapsEntriesMatchKeyAndCtrlAndTheSessionOnlyEntry) {
  OptionsWorld w;
  w.game->m_nPartySize = 3;
  struct Case {
    int32_t entry;
    bool ctrl;
    bool ctrlHeld;
    bool toMap;
    int16_t selected;
  };
  const Case cases[] = {{4, false, false, true, 0}, {4, true, false, false, 0}, {4, true, true, true, 0},
                        {8, false, false, false, 0}, {57, false, false, false, 2}, {60, false, false, false, 0}};
  for (const Case& c : cases) {
    w.host.active = &w.options;
    w.options.m_nSelectedSlot = 0;
    w.game->m_keyBindings = CKeyBindingTable{};
    w.game->m_keyBindings.keys[c.entry] = 'k';
    w.game->m_keyBindings.second[c.entry] = c.ctrl ? 1 : 0;
    w.options.SetCtrlKeyState(c.ctrlHeld);
    w.options.GetPressedKeyBuffer()[0] = 'k';
    w.options.OnKeyDown(1);
    EXPECT_EQ(w.host.active == &w.map, c.toMap) << c.entry << c.ctrl << c.ctrlHeld;
    EXPECT_EQ(w.options.m_nSelectedSlot, c.selected) << c.entry;
  }
  // Escape goes back to the world.
  w.host.active = &w.options;
  w.options.GetPressedKeyBuffer()[0] = 27;
  w.options.OnKeyDown(1);
  EXPECT_EQ(w.host.active, &w.world);
}

// A refused rest shows its refusal and rests no one, whatever the
// confirmation option says; a refused save likewise.
TEST(ScreenOptions, RefusalsShowTheirTextInThePopup) {
  for (const char* confirm : {"0", "1"}) {
    OptionsWorld w;
    SetOptionString("Game Options", "Over Confirm Everything", confirm);
    w.game->m_bGameLoaded = 0;  // no game to rest in
    w.options.OnRestButtonClick();
    RemoveOption("Game Options", "Over Confirm Everything");
    EXPECT_EQ(w.menus.stack, Strings{"POPUP_INFO"}) << confirm;
    lua_getglobal(LuaState(), "TEXT_popup_info");
    EXPECT_EQ(lua_type(LuaState(), -1), LUA_TNUMBER);
    lua_pop(LuaState(), 1);
    EXPECT_EQ(w.game->m_worldTimer.m_gameTime, 0u);
  }
}

// The escape menu's save needs a running game: opened from the start menus
// (no game world, or no area on the screen) it is refused with the popup
// and the save screen never opens; there Escape goes back to the start
// screen, not to a world that is not there.
TEST(ScreenOptions, WithoutARunningGameNoSaveAndEscapeGoesBackToTheStart) {
  OptionsWorld w;
  const struct {
    uint32_t loaded;
    int32_t visible;
    bool opens;
  } cases[] = {{0, 0, false}, {1, 1, false}, {1, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.loaded * 10 + c.visible);
    w.menus.stack.clear();
    w.host.active = &w.options;
    w.game->m_bGameLoaded = c.loaded;
    w.game->SetVisibleAreaIndex(c.visible);
    w.options.SaveGame(0);
    EXPECT_EQ(w.host.active == &w.save, c.opens);
    if (c.opens) continue;
    EXPECT_EQ(w.menus.stack, Strings{"POPUP_INFO"});
    lua_getglobal(LuaState(), "TEXT_popup_info");
    EXPECT_EQ(lua_tonumber(LuaState(), -1), double(0xF0037A));
    lua_pop(LuaState(), 1);
  }
  w.host.active = &w.options;
  w.options.m_nEngineState = 1;
  w.options.GetPressedKeyBuffer()[0] = 27;
  w.options.OnKeyDown(1);
  EXPECT_EQ(w.host.active, &w.start);
  w.options.m_nEngineState = 0;
}

// Leaving the screen writes the game's options; a game that reads them
// back has the same values (changed ones of each kind: numbers with their
// own ranges, flags, bit sets).
TEST(ScreenOptions, TheOptionsWrittenOnExitReadBackEqual) {
  OptionsWorld w;
  CGameOptions& o = w.game->m_options;
  o.m_scrollSpeed = 77;
  o.m_guiFeedBackLevel = 2;
  o.m_nLocatorFeedbackLevel = 6;
  o.m_nCommandSoundsFrequency = 3;
  o.m_nKeyBoardScrollAmount = 90;
  o.m_nAutoPauseState = 0x25;
  o.m_nEffectTextLevel = 7;
  o.m_bWeatherEnabled = 0;
  o.m_bHPOverHead = 1;
  w.options.OnActivate();
  w.options.OnDeactivate();
  CMerGame back;
  back.ReadOptions();
  const CGameOptions& r = back.m_options;
  EXPECT_EQ(r.m_scrollSpeed, 77u);
  EXPECT_EQ(r.m_guiFeedBackLevel, 2);
  EXPECT_EQ(r.m_nLocatorFeedbackLevel, 6);
  EXPECT_EQ(r.m_nCommandSoundsFrequency, 3);
  EXPECT_EQ(r.m_nKeyBoardScrollAmount, 90);
  EXPECT_EQ(r.m_nAutoPauseState, 0x25);
  EXPECT_EQ(r.m_nEffectTextLevel, 7);
  EXPECT_EQ(r.m_bWeatherEnabled, 0);
  EXPECT_EQ(r.m_bHPOverHead, 1);
}

TEST(ScreenOptions, QuitGoesToTheStartScreenAndLoadToTheLoadScreen) {
  {
    OptionsWorld w;
    w.options.m_bFromStartScreen = 1;
    w.game->m_bTutorial = 1;
    w.options.QuitGame();
    EXPECT_EQ(w.host.active, &w.start);
    EXPECT_EQ(w.start.m_nEngineState, 3);
    EXPECT_EQ(w.options.m_bFromStartScreen, 0);
    EXPECT_EQ(w.game->m_bGameLoaded, 0u);
    w.game->m_gameAreas[0] = nullptr;
    (void)w.area.area.release();  // the teardown freed it
  }
  OptionsWorld w;
  w.options.LoadGame();
  EXPECT_EQ(w.host.active, &w.load);
  EXPECT_EQ(w.load.m_nMode, 2);
  (void)w.area.area.release();
}

}  // namespace
}  // namespace vortan::testing
