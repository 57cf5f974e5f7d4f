// A client's screens when the host announces party forming: away in the game it comes back to the pre-game lobby; busy in the front end it stays.
#include <gtest/gtest.h>

#include <string>

#include "net/NetMessages.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/frontend/saves/ScreenLoad.h"
#include "screens/ingame/world/WorldTestSupport.h"

namespace vortan::testing {
namespace {

struct PartyForming : WorldFixture {
  PartyForming() {
    SetRole(2);
    ScreenBaseLinks links;
    links.world = &world;
    links.multiPlayer = &lobby;
    links.load = &load;
    links.createChar = &chargen;
    links.connection = &connection;
    links.game = game.get();
    SetScreenBaseLinks(links);
  }
  ~PartyForming() { SetScreenBaseLinks(ScreenBaseLinks{}); }
  CScreenMultiPlayer lobby;
  CScreenLoad load;
  CScreenCreateChar chargen;
  CScreenConnection connection;
  CVortanEngine journal;
  SwitchingHost screens;
};

TEST(LobbyPartyForming, PartyFormingBringsTheLobbyUnlessAFrontEndScreenIsBusy) {
  enum Screen { kWorld, kJournal, kLoad, kChargen, kConnection, kLobby };
  const struct {
    const char* what;
    Screen active;
    int32_t mode;
    uint8_t value;
    Screen after;
    int32_t modeAfter;
    uint8_t cursorAfter;
  } cases[] = {
      {"world", kWorld, 2, 1, kLobby, 1, 4},
      {"another game screen", kJournal, 0, 1, kLobby, 1, 4},
      {"load", kLoad, 0, 1, kLoad, 0, 7},
      {"character generation", kChargen, 0, 1, kChargen, 0, 7},
      {"connection", kConnection, 0, 1, kConnection, 0, 7},
      {"in-game lobby", kLobby, 2, 1, kLobby, 1, 7},
      {"in-game lobby, forming off", kLobby, 2, 0, kLobby, 1, 7},
      {"pre-game lobby", kLobby, 1, 1, kLobby, 1, 7},
      {"world, forming off", kWorld, 2, 0, kWorld, 2, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PartyForming f;
    CVortanEngine* screens[] = {&f.world, &f.journal, &f.load, &f.chargen, &f.connection, &f.lobby};
    f.screens.active = screens[c.active];
    f.lobby.m_nMode = c.mode;
    f.lobby.m_nLastNoticeKind = -1;
    f.game->m_nCursorOverride = 7;
    f.lobby.OnFromInGame(c.value);
    EXPECT_EQ(f.screens.active, screens[c.after]);
    EXPECT_EQ(f.lobby.m_nMode, c.modeAfter);
    EXPECT_EQ(f.game->m_nCursorOverride, c.cursorAfter);
    // Notices with the import flag whenever the lobby's mode was set.
    EXPECT_EQ(f.lobby.m_nLastNoticeKind, c.modeAfter != c.mode ? 1 : -1);
  }
}

// The client's receiver of the host's 'l' hands the value on to the hook
// the application installs, after the settings took it.
TEST(LobbyPartyForming, TheClientsReceiverTellsTheScreensAfterTheSettings) {
  PartyForming f;
  f.session.m_slots[0] = {"Hostia", 1, 1, 1};
  f.session.m_nHostSlot = 0;
  int32_t told = -1;
  uint8_t settingsThen = 9;
  f.handler.m_fromInGameAnnounced = [&](uint8_t value) {
    told = value;
    settingsThen = f.game->m_sessionSettings.m_bFromInGame;
  };
  const uint8_t packet[] = {0xFF, 'M', 'l', 1};
  EXPECT_TRUE(f.handler.OnSettingsRequest(0, packet, sizeof packet));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(settingsThen, 1);
  told = -1;
  const uint8_t tooLong[] = {0xFF, 'M', 'l', 1, 0};
  EXPECT_FALSE(f.handler.OnSettingsRequest(0, tooLong, sizeof tooLong));
  EXPECT_EQ(told, -1);
}

}  // namespace
}  // namespace vortan::testing
