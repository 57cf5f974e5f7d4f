// The connection screen's command-line start: "+host" up to the create menu, "+connect" up to the join with its port, password and name, and the missing TCP/IP provider.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "game/GameServices.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/LogCapture.h"
#include "support/LuaScope.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

struct CommandLineHost : TestAppHost {
  CommandLineSessionStart* CommandLineStart() override { return &start; }
  void RequestFrameDraw() override { ++draws; }
  CommandLineSessionStart start;
  int draws = 0;
};

// The screen entered from the start screen with a pending command-line
// start, over a session layer whose transport lists its providers (TCP/IP
// among them) unless `tcpIp` is off.
struct CommandLineFixture {
  explicit CommandLineFixture(bool tcpIp = true) : tcpIp(tcpIp) {
    SetMenuEngine(&menus);
    services.session = &session;
    SetGameServicesForTest(&services);
    app.start.pending = true;
  }
  ~CommandLineFixture() {
    SetGameServicesForTest(nullptr);
    SetMenuEngine(nullptr);
    for (const char* key : {"Player Name", "Session Name", "Last Protocol Used", "TCP/IP Address"})
      RemoveOption("Multiplayer", key);
    RemoveOption("GameSpy", "Location");
  }
  // Entry, the two frames of the countdown (the providers are listed in
  // the first), and the logic step of the start-up choice.
  void Enter() {
    connection.ResetForEntry();
    EXPECT_EQ(connection.m_bInputEnabled, 0);
    connection.OnActivate();
    connection.Draw();
    connection.Draw();
    if (!tcpIp) session.m_nProviderCount = 0;
    connection.UpdateLogic();
  }
  bool OnStack(const std::string& menu) const {
    for (const std::string& m : menus.stack)
      if (m == menu) return true;
    return false;
  }
  bool tcpIp;
  ScopedLuaState lua;
  RecordingMenus menus;
  CMultiplayerSession session;
  GameServices services;
  CommandLineHost app;
  CScreenConnection connection;
};

std::string Option(const char* section, const char* key) {
  char text[80];
  return GetOptionString(section, key, "(missing)", text, sizeof text);
}

TEST(ConnectionCommandLine, ConnectMakesSessionZeroOfTheAddressAndItsPortAndJoinsIt) {
  struct Case {
    const char* address;
    const char* port;
    const char* password;
    const char* name;       // session 0's, which the transport connects to
    int32_t sessionPort;
    uint8_t joinKind;       // 9: protected, the command line's password
  } cases[] = {
      {"127.0.0.1", "", "", "127.0.0.1", 47630, 8},
      {" 10.0.0.2 ", "5000", "", "10.0.0.2:5000", 5000, 8},
      {"10.0.0.2", "65535", "", "10.0.0.2:65535", 65535, 8},
      {"10.0.0.2", "65536", "", "10.0.0.2:47630", 47630, 8},
      {"10.0.0.2", "0", "", "10.0.0.2:47630", 47630, 8},
      {"10.0.0.2", "12x", "", "10.0.0.2:47630", 47630, 8},
      {"127.0.0.1", "", "secret", "127.0.0.1", 47630, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.address) + " port '" + c.port + "'");
    CommandLineFixture f;
    f.app.start.connect = true;
    f.app.start.address = c.address;
    f.app.start.port = c.port;
    f.app.start.password = c.password;
    f.Enter();
    EXPECT_FALSE(f.app.start.pending);
    EXPECT_EQ(f.connection.m_bInputEnabled, 1);
    EXPECT_EQ(f.connection.m_nWantedProvider, 0);  // no wait for the lobby provider
    EXPECT_FALSE(f.OnStack("CONNECTION_WAITING_FOR_PROVIDER"));
    int32_t provider = 0;
    EXPECT_TRUE(f.session.GetProviderType(f.session.m_nSelectedProvider, provider));
    EXPECT_EQ(provider, 8);
    EXPECT_EQ(f.connection.m_nProtocol, 2);
    EXPECT_EQ(Option("Multiplayer", "Last Protocol Used"), "2");
    EXPECT_EQ(Option("Multiplayer", "TCP/IP Address"), c.address[0] == ' ' ? "10.0.0.2" : c.address);
    EXPECT_EQ(f.app.draws, 1);
    std::string name;
    int32_t port = 0;
    EXPECT_TRUE(sessions::GetString(0, "name", name));
    EXPECT_TRUE(sessions::GetInt(0, "port", port));
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(port, c.sessionPort);
    EXPECT_EQ(f.session.m_nSelectedSession, 0);
    ASSERT_TRUE(f.connection.m_bCommandPending);
    EXPECT_EQ(f.connection.m_nCommand, CScreenConnection::kJoinSession);
    // The next drawn frame's logic step joins session 0.
    f.connection.Draw();
    f.connection.UpdateLogic();
    EXPECT_TRUE(f.connection.m_bJoinPending);
    EXPECT_EQ(f.connection.m_nJoinKind, c.joinKind);
    EXPECT_EQ(f.session.m_sSessionPassword, c.password);
    EXPECT_FALSE(f.OnStack("CONNECTION_PASSWORD"));
  }
}

// "+name" is the name the join registers; without it the options' name
// stays, and with no name at all the start takes one of its own.
TEST(ConnectionCommandLine, TheJoinRegistersTheCommandLinesName) {
  struct Case {
    const char* commandLine;
    const char* option;  // "Player Name"; nullptr: missing
    const char* registered;
  } cases[] = {{"Bob", "Ann", "Bob"}, {" Bob ", nullptr, "Bob"}, {"", "Ann", "Ann"}, {"", nullptr, "Player"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.commandLine);
    CommandLineFixture f;
    world::SetGlobalString("connectionPlayerNameEdit", "");
    if (c.option != nullptr) SetOptionString("Multiplayer", "Player Name", c.option);
    f.app.start.connect = true;
    f.app.start.address = "127.0.0.1";
    f.app.start.playerName = c.commandLine;
    f.Enter();
    f.connection.Draw();
    f.connection.UpdateLogic();
    ASSERT_TRUE(f.connection.m_bJoinPending);
    // The host answered and listed its players.
    f.connection.m_bJoinSucceeded = 1;
    f.connection.m_bJoinFinished = 1;
    f.connection.UpdateLogic();
    EXPECT_EQ(world::GetGlobalString("connectionPlayerNameEdit"), c.registered);
    EXPECT_EQ(Option("Multiplayer", "Player Name"), c.registered);
  }
}

TEST(ConnectionCommandLine, HostOpensTheCreateMenuWithTheGamesNameAndTheLocation) {
  CommandLineFixture f;
  world::SetGlobalString("connectionPlayerNameEdit", "");
  f.app.start.host = true;
  f.app.start.sessionName = " demo ";
  f.app.start.playerName = "Hal";
  f.app.start.locationGiven = true;
  f.app.start.location = "Harbour";
  f.Enter();
  EXPECT_FALSE(f.app.start.pending);
  EXPECT_EQ(f.connection.m_bInputEnabled, 1);
  EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION", "CONNECTION_CREATE"}));
  EXPECT_EQ(world::GetGlobalString("connectionSessionNameEdit"), "demo");
  EXPECT_EQ(world::GetGlobalString("connectionPlayerNameEdit"), "Hal");
  EXPECT_EQ(Option("GameSpy", "Location"), "Harbour");
  EXPECT_EQ(Option("Multiplayer", "Last Protocol Used"), "2");
  EXPECT_FALSE(f.connection.m_bCommandPending);  // the player picks a new or a saved game
  // Its New opens the session under that name with that host, for as
  // many players as "+maxplayers" allowed.
  f.session.m_nMaxPlayerSetting = 3;
  f.connection.OnNewGameButtonClick();
  EXPECT_EQ(f.session.m_sSessionName, "demo");
  EXPECT_EQ(f.session.m_sLocalPlayerName, "Hal");
  EXPECT_EQ(f.session.m_nMaxPlayers, 3);
  EXPECT_EQ(f.connection.m_nCommand, CScreenConnection::kHostNewGame);
}

// Without a location the option is left alone; without a TCP/IP provider
// either start shows 0xF00462 and stops, and the player has the screen.
TEST(ConnectionCommandLine, WithoutATcpIpProviderEitherStartShowsItsTextAndStops) {
  for (bool host : {true, false}) {
    SCOPED_TRACE(host ? "host" : "connect");
    CommandLineFixture f(false);
    f.app.start.host = host;
    f.app.start.connect = !host;
    f.app.start.sessionName = "demo";
    f.app.start.address = "127.0.0.1";
    f.Enter();
    EXPECT_FALSE(f.app.start.pending);
    EXPECT_EQ(f.connection.m_bInputEnabled, 1);
    EXPECT_EQ(world::GetGlobalNumber("TEXT_popup_info"), double(0xF00462));
    EXPECT_EQ(f.menus.stack, (std::vector<std::string>{"CONNECTION", "POPUP_INFO"}));
    EXPECT_FALSE(f.connection.m_bCommandPending);
    EXPECT_EQ(f.connection.m_nWantedProvider, 0);
    EXPECT_EQ(Option("GameSpy", "Location"), "(missing)");
    EXPECT_FALSE(sessions::HasField(0, "name"));
  }
}

}  // namespace
}  // namespace vortan::testing
