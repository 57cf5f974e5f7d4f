// The start screen: its first tick and menus, the campaign choices, the last save and the buttons that leave it.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "StartTestSupport.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/RecordsFixture.h"
#include "screens/FrontDoorTestHooks.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

void SetLuaTrue(const char* name) {
  lua_pushboolean(LuaState(), 1);
  lua_setglobal(LuaState(), name);
}

TEST(ScreenStart, TheFirstTickPlaysTheLogoAndTheNextPushesTheStartMenu) {
  FrontDoor f;
  f.start.OnActivate();
  EXPECT_TRUE(f.menus.stack.empty());  // before the first tick
  EXPECT_FALSE(f.cursor.m_bVisible);
  f.start.UpdateLogic();
  EXPECT_EQ(f.projector.m_playedMovies, Strings{"LOGO"});
  EXPECT_TRUE(f.projector.m_queuedMovies.empty());
  EXPECT_TRUE(f.menus.stack.empty());
  EXPECT_FALSE(f.cursor.m_bVisible);
  f.start.UpdateLogic();
  EXPECT_EQ(f.menus.stack, Strings{"START"});
  EXPECT_TRUE(f.cursor.m_bVisible);
  f.start.UpdateLogic();
  EXPECT_EQ(f.menus.Count("push START"), 1);
  // No campaign is chosen until a button is pressed.
  EXPECT_EQ(f.start.m_nEngineState, 3);
  // Later visits push the menu at once; leaving pops it.
  f.start.OnDeactivate();
  EXPECT_TRUE(f.menus.stack.empty());
  f.start.OnActivate();
  EXPECT_EQ(f.menus.stack, Strings{"START"});
}

TEST(ScreenStart, TheOneTimePopupShowsOnceWhenItsOptionIsZero) {
  FrontDoor f;
  SetOptionString("Game Options", "One Time Popup", "0");
  f.start.UpdateLogic();
  EXPECT_EQ(f.menus.stack, Strings{"POPUP_INFO"});
  EXPECT_EQ(GetOptionInt("Game Options", "One Time Popup", 0), 1);
  lua_getglobal(LuaState(), "TEXT_popup_info");
  EXPECT_EQ(lua_type(LuaState(), -1), LUA_TSTRING);
  lua_pop(LuaState(), 1);
}

// The tournament start menu picks the stored campaign behind the logo and
// asks for a campaign once, unless told never to.
TEST(ScreenStart, TheTournamentMenuChoosesTheStoredCampaignWithoutAClick) {
  struct Case {
    const char* active;
    const char* nuisance;
    Strings queued;
    uint32_t arena;
    bool asks;
  };
  const Case cases[] = {{"0", "0", {"INTRO"}, 0, true}, {"1", "0", {"ASHVAULT"}, 1, true}, {"1", "1", {"ASHVAULT"}, 1, false}};
  for (const Case& c : cases) {
    FrontDoor f;
    SetLuaTrue("usingTRNStartMenu");
    SetOptionString("Program Options", "Active Campaign", c.active);
    SetOptionString("Program Options", "Never Show Nuisance TRN", c.nuisance);
    f.game->m_options.m_nActiveCampaign = GetOptionInt("Program Options", "Active Campaign", 0);
    f.start.UpdateLogic();
    EXPECT_EQ(f.projector.m_playedMovies, Strings{"LOGO"}) << c.active;
    EXPECT_EQ(f.projector.m_queuedMovies, c.queued) << c.active;
    EXPECT_EQ(f.game->m_bArenaCampaign, c.arena) << c.active;
    EXPECT_EQ(f.start.m_nEngineState, 0) << c.active;
    f.start.UpdateLogic();
    EXPECT_EQ(f.menus.IsMenuOnStack("START_CAMPAIGN_SELECT"), c.asks) << c.active << c.nuisance;
    if (c.asks) {
      f.start.DismissChooseCampaignPopup();
      EXPECT_FALSE(f.menus.IsMenuOnStack("START_CAMPAIGN_SELECT"));
      EXPECT_EQ(GetOptionInt("Program Options", "Never Show Nuisance TRN", 0), 1);
    }
  }
}

TEST(ScreenStart, TheCampaignChoicesSetTheirFlagsMoviesAndActiveCampaign) {
  struct Case {
    void (CScreenStart::*choice)(bool);
    bool movie;
    Strings played;
    uint32_t expansion, arena;
    int32_t active;  // -1: left as it was
  };
  const Case cases[] = {
      {&CScreenStart::OnMRVButtonClick, true, {"INTRO"}, 0, 0, 0},
      {&CScreenStart::OnMRVButtonClick, false, {}, 0, 0, 0},
      {&CScreenStart::OnTPXButtonClick, true, {"ASHVAULT"}, 0, 1, 1},
      {&CScreenStart::OnCRXButtonClick, true, {"FENSEER"}, 1, 0, -1},
      // Without its movie the expansion keeps the arena flag and the option.
      {&CScreenStart::OnCRXButtonClick, false, {}, 1, 1, -1},
  };
  for (const Case& c : cases) {
    FrontDoor f;
    SetOptionString("Program Options", "Active Campaign", "7");
    f.game->m_bArenaCampaign = 1;
    f.game->m_bTutorial = 1;
    (f.start.*c.choice)(c.movie);
    EXPECT_EQ(f.projector.m_playedMovies, c.played) << f.start.LastCall();
    EXPECT_EQ(f.game->m_bExpansion, c.expansion) << f.start.LastCall();
    EXPECT_EQ(f.game->m_bArenaCampaign, c.arena) << f.start.LastCall();
    EXPECT_EQ(f.game->m_bTutorial, 0u) << f.start.LastCall();
    EXPECT_EQ(GetOptionInt("Program Options", "Active Campaign", -1), c.active == -1 ? 7 : c.active)
        << f.start.LastCall();
    EXPECT_EQ(f.start.m_nEngineState, 0);
  }
}

TEST(ScreenStart, GetCampaignAnswersANamedCampaignBeforeTheArena) {
  FrontDoor f;
  EXPECT_EQ(f.start.GetCampaign(), 1);
  f.game->m_bArenaCampaign = 1;
  EXPECT_EQ(f.start.GetCampaign(), 2);
  f.game->m_bCampaignSet = 1;
  EXPECT_EQ(f.start.GetCampaign(), 3);
}

// Continue reads the running campaign's key only: another campaign's last
// save is not this one's.
TEST(ScreenStart, ContinueReadsOnlyTheRunningCampaignsLastSave) {
  FrontDoor f;
  SetOptionString("Game Options", "Last Save FEN", "000000003-Other");
  EXPECT_EQ(f.start.GetLastSaveName(), CString(""));
  EXPECT_FALSE(f.start.HasGameToContinue());
  EXPECT_FALSE(f.start.OnContinueGame());
  EXPECT_TRUE(f.load.m_calls.empty());

  f.game->m_bExpansion = 1;
  EXPECT_EQ(f.start.GetLastSaveName(), CString("000000003-Other"));
  // The folder holds no game: nothing to continue, but the load is asked.
  EXPECT_FALSE(f.start.HasGameToContinue());
  EXPECT_TRUE(f.start.OnContinueGame());
  EXPECT_EQ(f.load.m_calls, Strings({"StartLoad(0)", "LoadSelectedGame(000000003-Other)"}));
  f.start.ClearLastSave();
  EXPECT_EQ(f.start.GetLastSaveName(), CString(""));
}

TEST(ScreenStart, QuitEndsTheProgramOnTheNextFrameUnlessEverythingIsConfirmed) {
  {
    FrontDoor f;
    f.start.OnQuitButtonClick();
    EXPECT_TRUE(f.app.requests.empty());
    f.start.Draw();
    EXPECT_EQ(f.app.requests, Strings{"exit"});
  }
  FrontDoor f;
  SetOptionString("Game Options", "Over Confirm Everything", "1");
  f.start.OnQuitButtonClick();
  f.start.Draw();
  EXPECT_TRUE(f.app.requests.empty());
  EXPECT_EQ(f.menus.stack, Strings{"QuitMenu"});
}

// Each button prepares its screen and switches to it.
TEST(ScreenStart, TheButtonsPrepareAndSwitchToTheirScreens) {
  {
    FrontDoor f;
    AttachBytes("CHARBASE", 1009, GenerateRecord("cre", "{}"));
    f.start.OnNewGameButtonClick();
    EXPECT_EQ(f.createChar.m_calls, Strings{"ResetToCharBase(0, 1)"});
    EXPECT_EQ(f.host.active, &f.createChar);
    if (CGameSprite* c = f.createChar.Creature())
      if (CObjectRegistry::Remove(c->m_id) == CObjectRegistry::kFound) delete c;
    dimmUnloadResource(dimmFindResource(CResRef("CHARBASE"), 1009, false));
  }
  {
    // The arena campaign starts in party creation.
    FrontDoor f;
    f.game->m_bArenaCampaign = 1;
    f.start.OnNewGameButtonClick();
    EXPECT_TRUE(f.createChar.m_calls.empty());
    EXPECT_EQ(f.createParty.m_calls, Strings{"FillArenaParty(0)"});
    EXPECT_EQ(f.host.active, &f.createParty);
  }
  {
    FrontDoor f;
    f.start.OnPreGenerateButtonClick();
    EXPECT_EQ(f.createChar.m_calls, Strings{"ResetToCharBase(-1, 4)"});
  }
  {
    FrontDoor f;
    f.start.OnImportCharacterButtonClick();
    EXPECT_EQ(f.createChar.m_calls, Strings({"ResetToCharBase(0, 7)", "OnImportSaveButtonClick()"}));
  }
  {
    FrontDoor f;
    f.game->m_bArenaGame = 1;
    f.start.OnLoadGameButtonClick();
    EXPECT_EQ(f.load.m_calls, Strings{"StartLoad(0)"});
    EXPECT_EQ(f.host.active, &f.load);
    EXPECT_EQ(f.game->m_bArenaGame, 0u);
    EXPECT_EQ(f.start.m_nEngineState, 0);
  }
  {
    FrontDoor f;
    f.start.OnMultiPlayerButtonClick();
    EXPECT_EQ(f.connection.m_calls, Strings{"ResetForEntry()"});
    EXPECT_EQ(f.host.active, &f.connection);
  }
  {
    FrontDoor f;
    f.start.OnOptionsButtonClick();
    EXPECT_EQ(f.options.m_bFromStartScreen, 1);
    EXPECT_EQ(f.host.active, &f.options);
  }
}

// The game's requests: end credits open the chapter screen's text screen,
// a splash request the splash screen.
TEST(ScreenStart, TheEndCreditsAndSplashRequestsLeaveOnTheNextTick) {
  FrontDoor f;
  f.start.RequestEndCredits();
  f.start.UpdateLogic();
  EXPECT_EQ(f.chapter.m_nKind, 3);
  EXPECT_EQ(f.chapter.m_resTextScreen, CResRef("25ECRED"));
  EXPECT_EQ(f.host.selected.front(), &f.chapter);
  EXPECT_EQ(f.start.m_bEndCreditsRequest, 0);
  f.host.active = &f.start;
  f.start.RequestSplash();
  f.start.UpdateLogic();
  EXPECT_EQ(f.host.active, &f.splash);
  EXPECT_EQ(f.start.m_bSplashRequest, 0);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// An automation run's seed replaces the time of day, so two runs draw the
// same numbers.
TEST(ScreenStart, TheAutomationSeedReplacesTheTimeOfDay) {
  std::vector<int> runs[2];
  for (std::vector<int>& drawn : runs) {
    FrontDoor f;
    RegisterFrontDoorTestHooks(LuaState());
    ASSERT_EQ(luaL_dostring(LuaState(), "TestHook_SeedRandom(4242)"), LUA_OK);
    (void)Rand15();  // whatever ran between the hook and the first tick
    f.start.UpdateLogic();
    for (int i = 0; i < 4; ++i) drawn.push_back(Rand15());
  }
  EXPECT_EQ(runs[0], runs[1]);
  SeedRand15(4242);
  std::vector<int> expected;
  for (int i = 0; i < 4; ++i) expected.push_back(Rand15());
  EXPECT_EQ(runs[0], expected);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The application's command-line session start as the screens ask for it.
struct CommandLineHost : TestAppHost {
  CommandLineSessionStart* CommandLineStart() override { return &start; }
  CommandLineSessionStart start;
};

// "+host" or "+connect" goes to the connection screen in the first logic
// step, with neither logo nor menu and the connection screen's input off;
// once the connection screen has run it (here without a session layer, so
// without a TCP/IP provider), a later visit is the usual one. Any other
// command line is forgotten on the first activation.
TEST(ScreenStart, ACommandLineSessionStartGoesToTheConnectionScreenOnce) {
  struct Case {
    bool host, connect, handover;
  } cases[] = {{true, false, true}, {false, true, true}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host ? "host" : c.connect ? "connect" : "neither"));
    FrontDoor f;
    CommandLineHost app;
    app.start.pending = true;
    app.start.host = c.host;
    app.start.connect = c.connect;
    app.start.sessionName = "demo";
    app.start.address = "127.0.0.1";
    f.start.OnActivate();
    EXPECT_EQ(app.start.pending, c.handover);
    f.start.UpdateLogic();
    if (!c.handover) {
      EXPECT_EQ(f.projector.m_playedMovies, Strings{"LOGO"});
      EXPECT_EQ(f.host.active, &f.start);
      continue;
    }
    EXPECT_TRUE(f.projector.m_playedMovies.empty());
    EXPECT_EQ(f.host.active, &f.connection);
    EXPECT_EQ(f.connection.m_bInputEnabled, 0);
    EXPECT_EQ(f.menus.Count("push START"), 0);
    f.start.OnDeactivate();
    f.connection.OnActivate();
    f.connection.Draw();
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_FALSE(app.start.pending);
    EXPECT_EQ(f.connection.m_bInputEnabled, 1);
    const int pushesBefore = f.menus.Count("push CONNECTION_CREATE");
    // Back on the start screen: its menu, and no second hand-over.
    f.connection.OnDeactivate();
    f.host.active = &f.start;
    f.start.OnActivate();
    f.start.UpdateLogic();
    EXPECT_EQ(f.host.active, &f.start);
    EXPECT_EQ(f.menus.Count("push START"), 1);
    f.connection.ResetForEntry();
    EXPECT_EQ(f.connection.m_bInputEnabled, 1);
    EXPECT_EQ(f.menus.Count("push CONNECTION_CREATE"), pushesBefore);
  }
}

}  // namespace
}  // namespace vortan::testing
