// The connection screen's join and registration: the password asked per protected session and never kept, the join's outcome, the player-name codes and the deferred commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "framework/core/Clock.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "net/transport/SessionList.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/frontend/multiplayer/Connection_local.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/FreeUdpPort.h"
#include "support/LogCapture.h"
#include "support/LuaScope.h"

namespace vortan::testing {
namespace {

bool Called(const StandInCalls& screen, const std::string& name) {
  for (const std::string& line : screen.m_calls)
    if (line.rfind(name + "(", 0) == 0) return true;
  return false;
}

// The screen over a session layer of its own (no provider behind it) and
// recorded menus; the session list holds a protected game at 1 and 2 and
// an open one at 3.
struct JoinFixture {
  JoinFixture() {
    SetMenuEngine(&menus);
    services.session = &session;
    SetGameServicesForTest(&services);
    ListGames();
    world::SetGlobalString("connectionPlayerNameEdit", "Ann");
    connection.m_nStartupCountdown = -1;
    connection.m_nWantedProvider = 0;
  }
  ~JoinFixture() {
    SetGameServicesForTest(nullptr);
    SetMenuEngine(nullptr);
    for (const char* key : {"Player Name", "Session Name", "Last Protocol Used"}) RemoveOption("Multiplayer", key);
  }
  // The provider's list; a failed join starts the screen again, which
  // empties it until the provider lists the games anew.
  void ListGames() {
    for (int32_t n = 1; n <= 3; ++n) {
      sessions::NewEntry(n);
      sessions::SetString(n, "name", "Game " + std::to_string(n));
      sessions::SetInt(n, "flags", n < 3 ? 2 : 0);
    }
  }
  // The join button on session n, as Meridian_JoinMultiplayerGame presses it.
  void Join(int32_t n) {
    connection.m_nChosenSession = n;
    connection.OnJoinGameButtonClick();
  }
  // The password menu's answer: the typed text, then the join again.
  void AnswerPassword(const std::string& typed) {
    world::SetGlobalString("connectionPasswordPasswordEdit", typed);
    connection.OnJoinGameButtonClick();
  }
  std::string EntryPassword(int32_t n) {
    std::string out = "(missing)";
    sessions::GetString(n, "password", out);
    return out;
  }
  ScopedLuaState lua;
  RecordingMenus menus;
  CMultiplayerSession session;
  GameServices services;
  CScreenConnection connection;
};

TEST(ConnectionJoin, EachProtectedSessionAsksForItsPasswordWhichGoesOnlyToItsJoin) {
  JoinFixture f;
  f.Join(1);
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_PASSWORD"});
  EXPECT_FALSE(f.connection.m_bJoinPending);
  f.AnswerPassword("  secret-one ");
  EXPECT_TRUE(f.connection.m_bJoinPending);
  EXPECT_EQ(f.connection.m_nJoinKind, 9);
  EXPECT_EQ(f.session.m_sSessionPassword, "secret-one");
  EXPECT_EQ(f.EntryPassword(1), "secret-one");  // the transport reads it there
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_WAITING_FOR_SERVER"});

  // The attempt ends (no provider here): nothing of the password is kept.
  f.connection.Draw();
  f.connection.UpdateLogic();
  EXPECT_FALSE(f.connection.m_bJoinPending);
  EXPECT_EQ(f.session.m_sSessionPassword, "");
  EXPECT_EQ(world::GetGlobalString("connectionPasswordPasswordEdit"), "");
  f.ListGames();
  EXPECT_EQ(f.EntryPassword(1), "(missing)");

  // A second protected session asks again, and so does the first one.
  for (int32_t n : {2, 1}) {
    f.menus.stack.clear();
    f.Join(n);
    EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_PASSWORD"}) << n;
    EXPECT_FALSE(f.connection.m_bJoinPending) << n;
    EXPECT_EQ(f.session.m_sSessionPassword, "") << n;
  }
  // The password menu open for session 1 does not answer for session 2.
  f.menus.stack.clear();
  f.Join(2);
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_PASSWORD"});

  // An open session joins without a password and without the menu.
  f.menus.stack.clear();
  f.Join(3);
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_WAITING_FOR_SERVER"});
  EXPECT_EQ(f.connection.m_nJoinKind, 8);
  EXPECT_EQ(f.session.m_sSessionPassword, "");
}

TEST(ConnectionJoin, TheCommandLinePasswordServesOneJoinAndIsNeverLogged) {
  LogCapture log;
  {
    JoinFixture f;
    f.connection.SetCommandLinePassword("cmd-secret-7");
    f.Join(1);
    EXPECT_TRUE(f.connection.m_bJoinPending);
    EXPECT_TRUE(f.menus.stack == std::vector<std::string>{"CONNECTION_WAITING_FOR_SERVER"});
    EXPECT_EQ(f.session.m_sSessionPassword, "cmd-secret-7");
    f.connection.Draw();
    f.connection.UpdateLogic();
    f.ListGames();
    // The next protected session, even the same one, asks.
    f.menus.stack.clear();
    f.Join(1);
    EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_PASSWORD"});
    f.AnswerPassword("typed-secret-9");
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_EQ(f.session.m_sSessionPassword, "");
    EXPECT_EQ(GetOptionRaw("Multiplayer", "Password"), nullptr);
  }
  EXPECT_TRUE(log.Has("join failed")) << log.All();
  EXPECT_FALSE(log.Has("cmd-secret-7")) << log.All();
  EXPECT_FALSE(log.Has("typed-secret-9")) << log.All();
}

TEST(ConnectionJoin, AFailedJoinShowsItsCodesText) {
  struct Case {
    int32_t code;
    uint8_t kind;
    double text;
  } cases[] = {
      {4, 8, 0xF00406}, {4, 9, 0xF00406}, {6, 8, 0xF00496}, {6, 9, 0xF00366}, {3, 8, 0xF00366}, {7, 9, 0xF00366},
  };
  for (const Case& c : cases) {
    JoinFixture f;
    f.connection.m_bJoinPending = 1;
    f.connection.m_bJoinFinished = 1;
    f.connection.m_nJoinKind = c.kind;
    f.connection.m_nJoinResult = c.code;
    f.connection.UpdateLogic();
    EXPECT_EQ(world::GetGlobalNumber("TEXT_popup_info"), c.text) << c.code << " kind " << int(c.kind);
    ASSERT_FALSE(f.menus.stack.empty());
    EXPECT_EQ(f.menus.stack.back(), "POPUP_INFO");
    // The screen starts again: its provider wait is back.
    EXPECT_TRUE(f.menus.IsMenuOnStack("CONNECTION_WAITING_FOR_PROVIDER")) << c.code;
    EXPECT_FALSE(f.connection.m_bJoinPending);
  }
}

// A join by address over ENet that cannot reach its host ends on the
// failure popup: a name that does not resolve (the session never becomes
// active) and a loopback port nobody listens on (the connect time-out).
TEST(ConnectionJoin, AnAddressThatCannotBeReachedEndsOnTheFailurePopup) {
  for (const std::string& address : {std::string("nosuch.invalid"), "127.0.0.1:" + std::to_string(FreeLoopbackUdpPort())}) {
    SCOPED_TRACE(address);
    JoinFixture f;
    f.session.EnumerateProviders();
    ASSERT_TRUE(f.session.SelectProvider(0));
    f.connection.JoinGameIPAddress(address.c_str());
    bool shown = false;
    for (int frame = 0; frame < 6000 && !shown; ++frame) {
      f.session.Update();
      f.connection.Draw();
      f.connection.UpdateLogic();
      shown = f.menus.IsMenuOnStack("POPUP_INFO");
      usleep(3000);
    }
    ASSERT_TRUE(shown);
    EXPECT_EQ(world::GetGlobalNumber("TEXT_popup_info"), 0xF00366);
    EXPECT_FALSE(f.connection.m_bJoinPending);
    EXPECT_EQ(f.session.m_bSessionActive, 0);
    RemoveOption("Multiplayer", "TCP/IP Address");
  }
}

// Joining through the lobby provider starts the host's silence count;
// over TCP/IP the join has not begun yet and nothing is stamped.
TEST(ConnectionJoin, AJoinOverTheLobbyStampsTheHostsLastHeardTime) {
  for (const int32_t protocol : {1, 2}) {
    SCOPED_TRACE(protocol);
    JoinFixture f;
    CNetMessageHandler handler;
    f.services.handler = &handler;
    SetGameServicesForTest(&f.services);
    ManualClock clock;
    clock.now = 70000;
    SetClock(&clock);
    f.connection.m_nProtocol = protocol;
    f.connection.JoinGame();
    SetClock(nullptr);
    EXPECT_EQ(handler.m_lastHeard[0], protocol == 1 ? 70000u : 0u);
    for (int32_t slot = 1; slot < CNetMessageHandler::kSlots; ++slot) EXPECT_EQ(handler.m_lastHeard[slot], 0u);
  }
}

TEST(ConnectionJoin, PlayerNameCodesChooseTheErrorMenus) {
  // Not in a session: refused (code 2).
  {
    JoinFixture f;
    f.connection.SetPlayerName(" Ann ");
    EXPECT_EQ(f.connection.m_nPlayerResult, 2);
    EXPECT_EQ(world::GetGlobalNumber("CONNECTION_ERROR_MESSAGE"), double(0xF00367));
    EXPECT_EQ(f.menus.stack, std::vector<std::string>{"CONNECTION_ERROR"});
    EXPECT_STREQ(GetOptionRaw("Multiplayer", "Player Name"), "Ann");
  }
  // The name is taken in the session (code 1): the name menu, then the
  // error over it.
  {
    JoinFixture f;
    f.session.m_bSessionActive = 1;
    f.session.AddPlayer(7, "Hal", true, 1);
    f.connection.SetPlayerName("Hal");
    EXPECT_EQ(f.connection.m_nPlayerResult, 1);
    EXPECT_EQ(world::GetGlobalNumber("CONNECTION_ERROR_MESSAGE"), double(0xF00470));
    EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION_PLAYERNAME", "CONNECTION_ERROR"}));
    f.session.m_bSessionActive = 0;
  }
  // A free name: the player is made and the lobby opens in its pre-game
  // state.
  {
    JoinFixture f;
    SwitchingHost host;
    CScreenMultiPlayer lobby;
    ScreenBaseLinks links;
    links.multiPlayer = &lobby;
    SetScreenBaseLinks(links);
    f.session.m_bSessionActive = 1;
    f.session.AddPlayer(7, "Hal", true, 1);
    f.connection.SetPlayerName("Ann");
    SetScreenBaseLinks(ScreenBaseLinks());
    EXPECT_EQ(f.connection.m_nPlayerResult, 0);
    EXPECT_EQ(f.session.m_sLocalPlayerName, "Ann");
    EXPECT_EQ(lobby.m_nMode, 1);
    EXPECT_EQ(host.active, &lobby);
    EXPECT_TRUE(f.menus.stack.empty());
    f.session.m_bSessionActive = 0;
  }
}

TEST(ConnectionJoin, DeferredCommandsRunInTheFirstLogicStepAfterADrawnFrame) {
  JoinFixture f;
  f.connection.ScheduleCommand(CScreenConnection::kWaitForSession, 1);
  f.connection.UpdateLogic();
  f.connection.UpdateLogic();
  EXPECT_TRUE(f.connection.m_bCommandPending);
  EXPECT_FALSE(f.connection.m_bCommandDrawn);
  f.connection.Draw();
  // The session is not active yet: the wait is scheduled again and needs
  // another frame.
  EXPECT_TRUE(f.connection.RunDeferredCommand());
  EXPECT_EQ(f.connection.m_nCommand, CScreenConnection::kWaitForSession);
  EXPECT_FALSE(f.connection.RunDeferredCommand());
  f.session.m_bSessionActive = 1;
  f.connection.Draw();
  f.connection.UpdateLogic();
  EXPECT_EQ(f.connection.m_nCommand, CScreenConnection::kJoinSession);
  EXPECT_TRUE(f.connection.m_bCommandPending);
  f.session.m_bSessionActive = 0;
  // Over the lobby the join waits for the player's choice.
  f.connection.m_nProtocol = 1;
  f.connection.Draw();
  f.connection.UpdateLogic();
  EXPECT_EQ(f.connection.m_nCommand, CScreenConnection::kJoinSession);
  EXPECT_TRUE(f.connection.m_bCommandPending);
  EXPECT_FALSE(Called(f.connection, "OnJoinGameButtonClick"));
  // Over TCP/IP it joins the chosen session.
  f.connection.m_nProtocol = 2;
  f.connection.m_nChosenSession = 3;
  f.connection.Draw();
  f.connection.UpdateLogic();
  EXPECT_FALSE(f.connection.m_bCommandPending);
  EXPECT_TRUE(Called(f.connection, "OnJoinGameButtonClick"));
  EXPECT_TRUE(f.connection.m_bJoinPending);
}

TEST(ConnectionJoin, ActivationWaitsForTheLobbyProviderAndTheStartUpChoiceFollowsTheCountdown) {
  JoinFixture f;
  f.connection.OnActivate();
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION", "CONNECTION_WAITING_FOR_PROVIDER"}));
  EXPECT_EQ(f.connection.m_nWantedProvider, 1);
  EXPECT_EQ(f.connection.m_nStartupCountdown, 2);
  SetOptionString("Multiplayer", "Last Protocol Used", "2");
  f.connection.UpdateLogic();  // countdown still 2: no choice yet
  EXPECT_EQ(f.connection.m_nWantedProvider, 1);
  f.connection.Draw();  // 1: the providers are listed
  EXPECT_TRUE(f.session.m_bProvidersEnumerated);
  f.connection.Draw();  // 0
  f.connection.UpdateLogic();
  EXPECT_EQ(f.connection.m_nStartupCountdown, -1);
  EXPECT_EQ(f.connection.m_nProtocol, 2);
  EXPECT_EQ(f.connection.m_nWantedProvider, 8);
  // Escape goes back to the start screen and forgets the selection.
  f.session.m_nSelectedSession = 4;
  f.connection.GetPressedKeyBuffer()[0] = 27;
  f.connection.OnKeyDown(1);
  EXPECT_TRUE(Called(f.connection, "OnMainCancelButtonClick"));
  EXPECT_EQ(f.session.m_nSelectedSession, -1);
}

TEST(ConnectionJoin, GameTypeTextNamesTheVariantAndTheGame) {
  struct Case {
    int32_t variant;
    uint32_t arena, expansion;
    const char* campaign;
    const char* text;
  } cases[] = {
      {0, 0, 0, "", "VNRC-MAIN-v2.5.17"},  {0, 1, 0, "TRN", "VNRC-PX-v2.5.17"},
      {0, 0, 1, "TRN", "VNRC-TRN-v2.5.17"}, {1, 0, 0, "", "VN2RC-MAIN-v2.5.17"},
      {1, 1, 1, "", "VN2RC-PX-v2.5.17"},   {1, 0, 1, "", "VN2RC-CRX-v2.5.17"},
      {2, 1, 0, "", "KMR-MAIN-v2.5.17"},   {2, 0, 1, "", "KMR-FEN-v2.5.17"},
      {3, 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    CMerGame game;
    game.m_bArenaGame = c.arena;
    game.m_bExpansion = c.expansion;
    game.m_activeCampaignName = c.campaign;
    EXPECT_EQ(connection::GameTypeText(c.variant, &game), c.text) << c.variant << c.arena << c.expansion;
  }
  EXPECT_EQ(connection::GameTypeText(0, nullptr), "VNRC-MAIN-v2.5.17");
  // The session layer gets it with every preparation of the session data.
  JoinFixture f;
  f.connection.SelectServiceProvider(2);
  EXPECT_EQ(f.connection.m_nWantedProvider, 8);
  EXPECT_EQ(f.session.m_sGameType, "VNRC-MAIN-v2.5.17");
  f.connection.SelectServiceProvider(1);
  EXPECT_EQ(f.connection.m_nWantedProvider, 1);
  f.connection.SelectServiceProvider(3);
  EXPECT_EQ(f.connection.m_nWantedProvider, 2);
}

}  // namespace
}  // namespace vortan::testing

#include "support/FakeTransport.h"

namespace vortan::testing {
namespace {

TEST(ConnectionHost, HostingOpensTheSessionThenMakesTheHostInTwoDrawnSteps) {
  // A session layer that cannot open: a saved game's hosting does nothing.
  {
    JoinFixture f;
    world::SetGlobalString("connectionSessionNameEdit", "Demo");
    f.connection.OnLoadGameButtonClick();
    EXPECT_FALSE(f.connection.m_bCommandPending);
    EXPECT_EQ(f.session.m_sSessionName, "");
    EXPECT_FALSE(f.session.m_bJoined);
  }
  // The host's step on a machine that joined someone else's session does
  // nothing.
  {
    JoinFixture f;
    f.session.m_bSessionActive = 1;
    f.session.m_sLocalPlayerName = "Ann";
    f.connection.ScheduleCommand(CScreenConnection::kHostNewGame, 2);
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_FALSE(f.session.m_bLocalPlayerCreated);
    EXPECT_TRUE(f.session.m_bSessionActive);
    f.session.m_bSessionActive = 0;
  }
  for (const bool newGame : {true, false}) {
    JoinFixture f;
    FakeBackend::Calls calls;
    f.session.Transport().SetBackend(std::make_unique<FakeBackend>(&calls), 2);
    world::SetGlobalString("connectionSessionNameEdit", " Demo ");
    world::SetGlobalString("connectionSessionPasswordEdit", "host-secret");
    world::SetGlobalString("connectionPlayerNameEdit", "Hal");
    sessions::ResetTables();
    if (newGame) {
      f.connection.OnNewGameButtonClick();
    } else {
      f.connection.OnLoadGameButtonClick();
    }
    EXPECT_TRUE(f.connection.m_bCommandPending) << newGame;
    EXPECT_EQ(f.connection.m_nCommand, newGame ? CScreenConnection::kHostNewGame : CScreenConnection::kHostSavedGame);
    EXPECT_EQ(f.connection.m_nCommandArgument, 1);
    EXPECT_EQ(f.session.m_sSessionName, "Demo");
    EXPECT_EQ(f.session.m_sLocalPlayerName, "Hal");
    EXPECT_STREQ(GetOptionRaw("Multiplayer", "Session Name"), "Demo");
    // Nothing opens before a frame has been drawn.
    f.connection.UpdateLogic();
    EXPECT_EQ(calls.hosts, 0);
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_EQ(calls.hosts, 1) << newGame;
    EXPECT_TRUE(f.session.m_bHosting);
    std::string name, password;
    EXPECT_TRUE(sessions::GetString(f.session.m_nSelectedSession, "name", name));
    EXPECT_TRUE(sessions::GetString(f.session.m_nSelectedSession, "password", password));
    EXPECT_EQ(name, "Demo");
    EXPECT_EQ(password, "host-secret");
    EXPECT_EQ(f.connection.m_nCommandArgument, 2);
    EXPECT_FALSE(f.session.m_bLocalPlayerCreated);
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_TRUE(f.session.m_bLocalPlayerCreated) << newGame;
    EXPECT_FALSE(f.connection.m_bCommandPending);
    f.session.Close();
  }
}

}  // namespace
}  // namespace vortan::testing
