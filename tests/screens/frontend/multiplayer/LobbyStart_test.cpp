// The lobby's game start: the host's signals, saves and serving, the wait for the clients bounded by the client time-out, a client that gives up, and the start condition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"
#include "creature/CreatureFile.h"
#include "framework/app/Startup.h"
#include "framework/core/Options.h"
#include "framework/core/Paths.h"
#include "framework/core/SharedHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/ingame/world/WorldTestSupport.h"

namespace vortan::testing {
namespace {

// The seam through which the save and the area load learn that the lobby
// starts the game, answered from the lobby itself as the application does.
class LobbyHooks : public GameScreenHooks {
 public:
  explicit LobbyHooks(CScreenMultiPlayer& lobby) : m_lobby(lobby) {}
  bool MultiPlayerStartingGame() override { return m_lobby.m_bStartingGame != 0; }
  CScreenMultiPlayer& m_lobby;
};

// A pre-game lobby with a save root of its own, the world and connection
// screens linked, and the session's players as each test seats them.
struct Start : WorldFixture {
  Start() {
    setenv("XDG_DOCUMENTS_DIR", (saves / "docs").c_str(), 1);
    ComputeRoots("App");
    ScreenBaseLinks links;
    links.world = &world;
    links.multiPlayer = &lobby;
    links.connection = &connection;
    links.game = game.get();
    SetScreenBaseLinks(links);
    GameServices s;
    s.session = &session;
    s.handler = &handler;
    s.world = &world;
    s.queue = &queue;
    s.game = game.get();
    s.progress = &progress;
    s.screens = &hooks;
    SetGameServicesForTest(&s);
    lobby.m_nMode = 1;
    host.SelectEngine(&lobby);
  }
  ~Start() {
    RemoveOption("Multiplayer", "Client Timeout");
    game->m_selectionGroup.RemoveAll();
    SetScreenBaseLinks(ScreenBaseLinks{});
    ClearRoots();
    unsetenv("XDG_DOCUMENTS_DIR");
    ClearPathCache();
  }
  // role 1 host, 2 client; `players` 1 (the host alone) or 2 (with Cleo).
  void Seat(int role, int players) {
    SetRole(role);
    session.players = {{1, "Hostia"}};
    for (auto& slot : session.m_slots) slot = {};
    session.m_slots[0] = {"Hostia", 1, 1, 1};
    if (players > 1) {
      session.players.push_back({2, "Cleo"});
      session.m_slots[1] = {"Cleo", 2, 1, 1};
    }
    session.m_nHostSlot = 0;
  }
  // A ready party member with its portrait in character slot `slot`.
  // Registered only, in no area: the start's reload tears the world down
  // and the registry frees them.
  CGameSprite* Character(int16_t slot) {
    auto* c = new CGameSprite();
    int32_t id = -1;
    CObjectRegistry::Add(id, c);
    uint8_t* field = c->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset);
    std::memcpy(field, "PORT", 4);
    EXPECT_TRUE(game->AddCharacterToParty(c->m_id, slot));
    game->m_sessionSettings.m_characterSlotStatus[slot] = 1;
    game->m_sessionSettings.m_characterSlotReady[slot] = 1;
    return c;
  }
  // The option and the handler's copy of it (the save and the load read
  // the options again).
  void SetClientTimeout(int seconds) {
    SetOptionString("Multiplayer", "Client Timeout", std::to_string(seconds).c_str());
    handler.ReadClientTimeout();
  }
  // A packet from the player of session slot `slot`, waiting to be read.
  void Arrive(int32_t slot, std::vector<uint8_t> bytes) {
    CPlayerPacket p;
    p.m_nSender = session.GetPlayerId(slot);
    p.m_nReceiver = session.m_nLocalPlayerId;
    p.m_bytes = std::move(bytes);
    session.Queue(slot).m_received.push_back(std::move(p));
  }
  int Sent(const std::string& prefix) const {
    int n = 0;
    for (const std::string& line : handler.m_sent) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  // The handler's sent lines that name a sync signal, in order.
  std::vector<std::string> Signals() const {
    std::vector<std::string> out;
    for (const std::string& line : handler.m_sent)
      if (line.rfind("sync ", 0) == 0) out.push_back(line);
    return out;
  }
  TempDir saves;
  CScreenMultiPlayer lobby;
  CScreenConnection connection;
  CPlayerProgressTable progress;
  LobbyHooks hooks{lobby};
  SwitchingHost host;
};

// The host alone: nothing is served, nobody is awaited; the start's save
// is written, the signals go out in their order and the world screen takes
// over with the full progress of a host's start.
TEST(LobbyStart, AHostAloneServesNothingPassesTheClientsSignalAtOnceAndReachesTheWorld) {
  Start f;
  f.Seat(1, 1);
  f.Character(0);
  ASSERT_TRUE(f.lobby.IsDoneButtonClickable());
  const uint64_t before = f.clock.now;
  f.lobby.OnMainDoneButtonClick(0);
  EXPECT_EQ(f.Signals(), (std::vector<std::string>{"sync C @", "sync C C", "sync C B"}));
  EXPECT_EQ(f.lobby.m_nServedRequests, 0);
  EXPECT_EQ(f.lobby.m_nServePasses, 0);
  // No wait for the clients' signal: well inside one second.
  EXPECT_LT(f.clock.now - before, 1000u);
  EXPECT_EQ(f.host.active, &f.world);
  EXPECT_NE(f.game->GetPortraitId(0), -1) << "no party after the reload";
  EXPECT_EQ(f.lobby.m_bStartingGame, 0);
  EXPECT_EQ(f.lobby.m_bSynchronising, 0);
  const int32_t total = 2 * 3000000 + 3 * 5000000;
  EXPECT_EQ(f.progress.m_b, total);
  EXPECT_EQ(f.progress.m_a, total);
  EXPECT_EQ(f.progress.m_d, 0xF001F6);
  EXPECT_TRUE(std::filesystem::exists(f.saves / "docs/App/mpsave/default/VORTAN.gam"));
  // Joining is open again after the start, not broadcast.
  EXPECT_TRUE(f.game->m_sessionSettings.GetListenToJoin());
  EXPECT_EQ(f.game->m_sessionSettings.m_bFromInGame, 0);
}

// A client that never answers: the host serves for its hundred passes,
// waits out the client time-out, has the silent player dropped and starts.
TEST(LobbyStart, ASilentClientEndsTheHostsWaitAfterTheClientTimeOut) {
  Start f;
  f.Seat(1, 2);
  f.Character(0);
  f.SetClientTimeout(31);
  const uint64_t before = f.clock.now;
  f.lobby.OnMainDoneButtonClick(0);
  EXPECT_EQ(f.lobby.m_nServePasses, CScreenMultiPlayer::kServePasses);
  EXPECT_EQ(f.lobby.m_nServedRequests, 0);
  const uint64_t waited = f.clock.now - before;
  EXPECT_GE(waited, 31000u);
  EXPECT_LT(waited, 2 * 31000u + 5000u);
  bool dropped = false;
  for (const std::string& line : f.handler.m_sent) dropped = dropped || line.find("Cleo") != std::string::npos;
  EXPECT_TRUE(dropped) << "the silent player was never dropped";
  EXPECT_EQ(f.Signals().back(), "sync C B");
  EXPECT_EQ(f.host.active, &f.world);
}

// A client whose host never signals gives up after the client time-out,
// leaves the session and ends on the connection screen with the generic
// network message.
TEST(LobbyStart, AClientWhoseHostNeverSignalsGivesUpAfterTheTimeOut) {
  Start f;
  f.Seat(2, 2);
  f.Character(0);
  f.Character(1);
  f.game->m_sessionSettings.m_characterSlotOwner[1] = 2;
  f.SetClientTimeout(31);
  const uint64_t before = f.clock.now;
  f.lobby.OnMainDoneButtonClick(0);
  const uint64_t waited = f.clock.now - before;
  EXPECT_GE(waited, 31000u);
  EXPECT_LT(waited, 40000u);
  EXPECT_EQ(f.session.m_bSessionActive, 0);
  EXPECT_EQ(f.host.active, &f.connection);
  EXPECT_EQ(f.lobby.m_nMode, 0);
  EXPECT_EQ(f.lobby.m_bStartingGame, 0);
  // A client's start counts one load and two saves.
  EXPECT_EQ(f.progress.m_b, 3000000 + 2 * 5000000);
  EXPECT_EQ(f.progress.m_d, 0xF001F7);
  EXPECT_TRUE(f.Signals().empty());
}

// The start condition, each rule on its own.
TEST(LobbyStart, TheStartConditionNeedsEveryRule) {
  struct Case {
    const char* name;
    int role;
    void (*change)(Start&);
    bool clickable;
  };
  const Case cases[] = {
      {"host, all ready", 1, [](Start&) {}, true},
      {"client, party forming off", 2, [](Start&) {}, true},
      {"client, party forming on", 2, [](Start& f) { f.game->m_sessionSettings.m_bFromInGame = 1; }, false},
      {"host, party forming on", 1, [](Start& f) { f.game->m_sessionSettings.m_bFromInGame = 1; }, true},
      {"a member not ready", 1, [](Start& f) { f.game->m_sessionSettings.m_characterSlotReady[1] = 0; }, false},
      {"a slot being created", 1, [](Start& f) { f.game->m_sessionSettings.m_characterSlotStatus[4] = 2; }, false},
      {"settings awaited", 2, [](Start& f) { f.game->m_sessionSettings.m_bAwaitingSettings = 1; }, false},
      {"a player not settled", 1,
       [](Start& f) {
         f.game->m_sessionSettings.m_bLoadedListKept = true;
         f.game->m_sessionSettings.m_loadedPlayers[0] = 1;
       },
       false},
      {"every player settled", 1,
       [](Start& f) {
         f.game->m_sessionSettings.m_bLoadedListKept = true;
         f.game->m_sessionSettings.m_loadedPlayers[0] = 1;
         f.game->m_sessionSettings.m_loadedPlayers[1] = 2;
       },
       true},
      {"position 0 empty", 1, [](Start& f) { f.game->ClearPortraitSlot(0); }, false},
      {"the in-game lobby", 1,
       [](Start& f) {
         f.lobby.m_nMode = 2;
         f.game->m_sessionSettings.m_characterSlotReady[0] = 0;
       },
       true},
      {"the lobby not in use", 1, [](Start& f) { f.lobby.m_nMode = 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start f;
    f.Seat(c.role, 2);
    f.Character(0);
    f.Character(1);
    c.change(f);
    EXPECT_EQ(f.lobby.IsDoneButtonClickable(), c.clickable);
  }
}

// The lobby over a running game only goes back to the world screen; with
// position 0 empty nothing happens at all.
TEST(LobbyStart, TheInGameLobbyOnlyReturnsToTheWorld) {
  Start f;
  f.Seat(1, 1);
  f.Character(0);
  f.lobby.m_nMode = 2;
  f.lobby.OnMainDoneButtonClick(0);
  EXPECT_EQ(f.host.active, &f.world);
  EXPECT_TRUE(f.Signals().empty());
  EXPECT_EQ(f.progress.m_b, 0);
}

// A client in the pre-game lobby never starts by itself while the host
// forms the party.
TEST(LobbyStart, AClientDoesNotStartByItselfWhileThePartyIsFormed) {
  Start f;
  f.Seat(2, 2);
  f.Character(0);
  f.game->m_sessionSettings.m_bFromInGame = 1;
  f.lobby.UpdateLogic();
  EXPECT_EQ(f.host.active, &f.lobby);
  EXPECT_EQ(f.progress.m_b, 0);
}

// A client that joined while the host forms the party asks the host for
// each character slot once (every answer here says the slot is empty) and
// settles in the lobby.
TEST(LobbyStart, AJoiningClientFetchesEverySlotFromTheHost) {
  Start f;
  f.Seat(2, 2);
  f.game->m_sessionSettings.m_bAwaitingSettings = 1;
  f.game->m_sessionSettings.m_bFromInGame = 1;
  for (uint8_t slot = 0; slot < 6; ++slot) f.Arrive(0, {0xFF, 'P', 'd', slot, 0, 0});
  f.lobby.UpdateLogic();
  EXPECT_EQ(f.Sent("character request "), 6);
  for (int slot = 0; slot < 6; ++slot) EXPECT_EQ(f.Sent("character request " + std::to_string(slot) + " "), 1);
  EXPECT_EQ(f.game->m_sessionSettings.m_bAwaitingSettings, 0);
  // Not the failure's way out. (The session layer's new list of players
  // comes from the transport, which this test session has not: it ends the
  // session after the synchronisation.)
  EXPECT_EQ(f.host.active, &f.lobby);
  EXPECT_NE(f.lobby.m_nMode, 0);
}

// Without the host's answers a slot is asked three times, 5000 ms each;
// then the client leaves and ends on the connection screen.
TEST(LobbyStart, AJoiningClientWithoutAnswersAsksThreeTimesAndLeaves) {
  Start f;
  f.Seat(2, 2);
  f.game->m_sessionSettings.m_bAwaitingSettings = 1;
  f.game->m_sessionSettings.m_bFromInGame = 1;
  const uint64_t before = f.clock.now;
  f.lobby.UpdateLogic();
  EXPECT_EQ(f.Sent("character request 0 "), 3);
  EXPECT_EQ(f.Sent("character request 1 "), 0);
  const uint64_t waited = f.clock.now - before;
  EXPECT_GE(waited, 15000u);
  EXPECT_LT(waited, 16000u);
  EXPECT_EQ(f.session.m_bSessionActive, 0);
  EXPECT_EQ(f.host.active, &f.connection);
  EXPECT_EQ(f.lobby.m_nMode, 0);
}

}  // namespace
}  // namespace vortan::testing
