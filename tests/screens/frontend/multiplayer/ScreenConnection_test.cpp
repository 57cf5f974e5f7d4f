// The connection screen: its address check, the network error popup and its pending error, the provider wait and the last protocol.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "framework/core/CTalkTable.h"
#include "framework/core/Options.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/LuaScope.h"
#include "support/TestAppHost.h"
#include "game/GameServices.h"
#include "net/transport/SessionList.h"

namespace vortan::testing {
namespace {

// Looks for a recorded call by the start of its line. The "(" added to the name keeps "JoinGame"
// from matching a line such as "JoinGameIPAddress(...", and `rfind` with position 0 tests only the
// beginning of the line.
bool Called(const StandInCalls& screen, const std::string& name) {
  for (const std::string& line : screen.m_calls)
    if (line.rfind(name + "(", 0) == 0) return true;
  return false;
}

// Each row pins one edge: a leading zero passes, while a port, a sign, a blank, a missing or extra
// part, or a trailing quote fails. 255 is the last value taken and 256 the first refused;
// 99999999999 does not fit 32 bits and must fail, not wrap into range.
TEST(ScreenConnection, IsValidAddressTakesFourNumbersFrom0To255AndNothingElse) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"127.0.0.1", true},          {"0.0.0.0", true},         {"255.255.255.255", true},
      {"010.1.1.1", true},          {"127.0.0.1:47630", false}, {"256.0.0.1", false},
      {"1.2.3.256", false},         {"1.2.3", false},          {"-1.2.3.4", false},
      {"1.2.3.-4", false},          {"1.2.3.4 ", false},       {" 1.2.3.4", false},
      {"1. 2.3.4", false},          {"+1.2.3.4", false},       {"1.2.3.4.", false},
      {"1..3.4", false},            {"", false},               {"99999999999.1.1.1", false},
      {"1.2.3.4\"", false},
  };
  CScreenConnection connection;
  for (const Case& c : cases) EXPECT_EQ(connection.IsValidAddress(c.text), c.valid) << '"' << c.text << '"';
  EXPECT_FALSE(connection.IsValidAddress(nullptr));
}

// Hands out the address of its own `error`, so the popup code clears `pending` in the very object
// the test looks at afterwards.
struct ErrorHost : TestAppHost {
  PendingNetworkError* NetworkError() override { return &error; }
  PendingNetworkError error;
};

// The members are built before the constructor's body runs, so `LuaState()` is already there for
// the talk table. The destructor's body takes the two global pointers back before `menus` and
// `talk` go; `lua`, declared first, is destroyed last.
struct PopupFixture {
  PopupFixture() {
    SetMenuEngine(&menus);
    talk.SetLuaState(LuaState());
    SetApplicationTalkTable(&talk);
  }
  ~PopupFixture() {
    SetApplicationTalkTable(nullptr);
    SetMenuEngine(nullptr);
  }
  // Gives -2 when the global holds no number, because -1 is itself an expected text for unknown
  // kinds. `lua_type` is used since `lua_isnumber` would also accept a numeric string.
  double PopupText() {
    lua_getglobal(LuaState(), "TEXT_popup_info");
    const double value = lua_type(LuaState(), -1) == LUA_TNUMBER ? lua_tonumber(LuaState(), -1) : -2;
    lua_pop(LuaState(), 1);
    return value;
  }
  ScopedLuaState lua;
  RecordingMenus menus;
  CTalkTable talk;
  ErrorHost host;
  CScreenConnection connection;
};

TEST(ScreenConnection, NetworkErrorPopupShowsThePendingErrorOnceByItsKind) {
  // The texts count down as the kind goes up: kind 1 gives 0xF004D0 and kind 4 gives 0xF004CD.
  // Kinds outside 1 to 4 still open the popup, with -1 as the text.
  struct Case {
    int32_t kind;
    double text;
  } cases[] = {{1, 0xF004D0}, {2, 0xF004CF}, {3, 0xF004CE}, {4, 0xF004CD}, {5, -1}, {0, -1}};
  for (const Case& c : cases) {
    // A pending error is shown whichever way the flag is set; the flag matters only when nothing
    // is pending.
    for (int32_t generic : {0, 1}) {
      PopupFixture f;
      f.host.error = {true, c.kind, "v2.5.17", "v2.5.18"};
      f.connection.ShowNetworkErrorPopup(generic);
      EXPECT_EQ(f.PopupText(), c.text) << c.kind;
      EXPECT_EQ(f.menus.stack, std::vector<std::string>{"POPUP_INFO"}) << c.kind;
      CString server, client;
      EXPECT_TRUE(f.talk.m_tokens.Lookup("SERVERVERSION", server));
      EXPECT_TRUE(f.talk.m_tokens.Lookup("CLIENTVERSION", client));
      EXPECT_STREQ(server.GetString(), "v2.5.17");
      EXPECT_STREQ(client.GetString(), "v2.5.18");
      // Shown once: the error is gone, the next call is the generic one.
      EXPECT_FALSE(f.host.error.pending);
      // Take the popup off the stack, so the second call starts with none open.
      f.menus.stack.clear();
      f.connection.ShowNetworkErrorPopup(1);
      EXPECT_EQ(f.PopupText(), double(CScreenConnection::kGenericNetworkText));
    }
  }
}

TEST(ScreenConnection, WithoutPendingErrorOnlyTheGenericCallShowsAPopup) {
  PopupFixture f;
  f.connection.ShowNetworkErrorPopup(0);
  EXPECT_TRUE(f.menus.stack.empty());
  EXPECT_EQ(f.connection.m_nShownNetworkText, 0u);
  f.connection.ShowNetworkErrorPopup(1);
  EXPECT_EQ(f.PopupText(), double(0xF004A2));
  EXPECT_EQ(f.menus.stack, std::vector<std::string>{"POPUP_INFO"});
}

// The option's first character decides: "21" counts as 2, while "x2", an empty value and a missing
// option fall back to protocol 1. Protocol 1 wants provider 1, protocol 2 wants provider 8.
TEST(ScreenConnection, LastProtocolUsedChoosesTheWantedProvider) {
  struct Case {
    const char* option;  // nullptr: missing
    int32_t protocol, provider;
  } cases[] = {{nullptr, 1, 1}, {"2", 2, 8}, {"1", 1, 1}, {"21", 2, 8}, {"", 1, 1}, {"x2", 1, 1}};
  ScopedLuaState lua;  // the options live in it
  for (const Case& c : cases) {
    // Clears what the row before left behind; without this the `nullptr` row would not test a
    // missing option.
    RemoveOption("Multiplayer", "Last Protocol Used");
    if (c.option != nullptr) SetOptionString("Multiplayer", "Last Protocol Used", c.option);
    CScreenConnection connection;
    connection.ChooseLastProtocol();
    EXPECT_EQ(connection.m_nProtocol, c.protocol) << (c.option ? c.option : "(missing)");
    EXPECT_EQ(connection.m_nWantedProvider, c.provider) << (c.option ? c.option : "(missing)");
  }
  RemoveOption("Multiplayer", "Last Protocol Used");
}

TEST(ScreenConnection, ProviderIsTakenAfterStep29AndGivenUpAtStep5000) {
  PopupFixture f;
  RemoveOption("Multiplayer", "Last Protocol Used");
  SetOptionString("Multiplayer", "Last Protocol Used", "2");
  f.connection.ChooseLastProtocol();
  // Removed again before the wait, so the "2" found after step 30 can only have been written when
  // the provider was taken.
  RemoveOption("Multiplayer", "Last Protocol Used");
  // Ready from the start, yet taken only at step 30.
  for (int step = 1; step <= 29; ++step)
    ASSERT_EQ(f.connection.StepProviderWait(true), CScreenConnection::kProviderWaiting) << step;
  EXPECT_EQ(f.connection.StepProviderWait(true), CScreenConnection::kProviderReady);
  EXPECT_STREQ(GetOptionRaw("Multiplayer", "Last Protocol Used"), "2");
  EXPECT_EQ(f.connection.m_nWantedProvider, 0);
  EXPECT_TRUE(Called(f.connection, "JoinGame"));
  EXPECT_EQ(f.connection.StepProviderWait(true), CScreenConnection::kProviderWaiting);  // the wait is over
  RemoveOption("Multiplayer", "Last Protocol Used");

  // With the option gone this screen falls back to protocol 1. Steps 1 to 4999 wait and the 5000th
  // gives up, which must leave the option unwritten.
  CScreenConnection never;
  never.ChooseLastProtocol();
  for (int step = 1; step < 5000; ++step)
    ASSERT_EQ(never.StepProviderWait(false), CScreenConnection::kProviderWaiting) << step;
  EXPECT_EQ(never.StepProviderWait(false), CScreenConnection::kProviderGaveUp);
  EXPECT_TRUE(Called(never, "ClearSessions"));
  EXPECT_FALSE(Called(never, "JoinGame"));
  EXPECT_EQ(f.PopupText(), double(CScreenConnection::kProviderFailedText));
  EXPECT_EQ(GetOptionRaw("Multiplayer", "Last Protocol Used"), nullptr);
  // A provider that turns ready late is still taken.
  CScreenConnection late;
  late.ChooseLastProtocol();
  // 4998 steps without a provider; the ready one below is step 4999, the last before the wait is
  // given up.
  for (int step = 1; step < 4999; ++step) late.StepProviderWait(false);
  EXPECT_EQ(late.StepProviderWait(true), CScreenConnection::kProviderReady);
  RemoveOption("Multiplayer", "Last Protocol Used");
}

// The outer blanks are trimmed and the rest is kept byte for byte. Two rows hold quotes and
// brackets that would end a Lua string, so the global `injected` staying nil shows that the typed
// text was stored as a value and never run as code.
TEST(ScreenConnection, JoinByAddressKeepsTheAddressAsTextInSessionZero) {
  ScopedLuaState lua;
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"  10.0.0.7 ", "10.0.0.7"},
      {"1.2.3.4\"; injected = 1; x = \"", "1.2.3.4\"; injected = 1; x = \""},
      {"host\\\"]] injected = 1 --", "host\\\"]] injected = 1 --"},
  };
  for (const Case& c : cases) {
    CScreenConnection connection;  // TCP/IP from the start
    connection.JoinGameIPAddress(c.typed);
    std::string name, password;
    int32_t port = 0;
    EXPECT_TRUE(sessions::GetString(0, "name", name));
    EXPECT_EQ(name, c.kept);
    EXPECT_TRUE(sessions::GetInt(0, "port", port));
    EXPECT_EQ(port, 47630);
    EXPECT_TRUE(sessions::GetString(0, "password", password));
    EXPECT_EQ(password, "");
    lua_getglobal(LuaState(), "injected");
    EXPECT_TRUE(lua_isnil(LuaState(), -1)) << c.typed;
    lua_pop(LuaState(), 1);
    EXPECT_STREQ(GetOptionRaw("Multiplayer", "TCP/IP Address"), c.kept);
    // The join is not finished here: session 0 is chosen and the wait for it is left as a pending
    // command.
    EXPECT_EQ(connection.m_nChosenSession, 0);
    EXPECT_TRUE(connection.m_bCommandPending);
    EXPECT_EQ(connection.m_nCommand, CScreenConnection::kWaitForSession);
  }
  RemoveOption("Multiplayer", "TCP/IP Address");
  sessions::ResetTables();
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(ScreenConnection, CurrentPlayersAreNumberedFromOneWithoutHoles) {
  ScopedLuaState lua;
  PlayersSession session;
  // Id 0 marks an empty slot. The players in slots 0, 2 and 5 must become entries 1, 2 and 3,
  // since a hole would make Lua's `#` unreliable.
  session.players = {{1, "Hal"}, {0, ""}, {3, "Ann"}, {0, ""}, {0, ""}, {6, "Bo"}};
  GameServices services;
  services.session = &session;
  SetGameServicesForTest(&services);
  CScreenConnection connection;
  connection.UpdateCurrentPlayers();
  // Taken back before the `ASSERT_EQ` below, which leaves the test on failure and would otherwise
  // keep a global pointer to the local `services`.
  SetGameServicesForTest(nullptr);
  ASSERT_EQ(luaL_dostring(LuaState(), "local t = connection.currentPlayers "
                                      "return #t .. ':' .. t[1].name .. ',' .. t[2].name .. ',' .. t[3].name .. ',' .. tostring(t[4])"),
            0);
  EXPECT_STREQ(lua_tostring(LuaState(), -1), "3:Hal,Ann,Bo,nil");
  lua_pop(LuaState(), 1);
}

}  // namespace
}  // namespace vortan::testing
