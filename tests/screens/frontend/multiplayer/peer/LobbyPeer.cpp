// One machine of the multi-process game-start tests: hosts or joins over ENet, sits in the pre-game lobby and starts the game through the lobby's own start, printing where it ended.
//
//   lobby_peer host|client PORT NAME PLAYERS SECONDS [TIMEOUT [silent|running]]
//
// The host makes one ready character per player (character slot i owned by
// the player of session slot i), hands the party to every client and
// presses start once every player has settled; a client sits in the lobby,
// whose logic step starts it once the host has begun. TIMEOUT is the
// client time-out in seconds (the option; 200 without it). With "silent"
// a client goes silent once the host has it settled: it neither steps nor
// answers from then on.
// Lines: "hosting PORT", "players N", "starting", then
// "ended world=<0|1> connection=<0|1> party=<ids> session=<0|1> waited=<ms>".
//
// With "running" the host's game is under way with its own character in
// slot 0 and the party being formed again; a client registers through the
// connection screen's `SetPlayerName`, as a player's join does, and its
// lobby takes the party over. The host prints "settled <ids>" once every
// player is on its settled list; the client "synchronised party=<ids>".
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "PeerJoin.h"
#include "PeerMachine.h"
#include "creature/CreatureFile.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessRoots.h"
#include "framework/screen/ScreenHost.h"
#include "game/TransitionsSession.h"
#include "net/transport/Transport.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "support/TestAppHost.h"

namespace {

uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

// Switches at once, as the framework object does between frames.
class PeerScreens : public vortan::ScreenHost {
 public:
  CVortanEngine* ActiveEngine() override { return active; }
  void SelectEngine(CVortanEngine* engine) override {
    if (active != nullptr) active->OnDeactivate();
    active = engine;
    if (active != nullptr) active->OnActivate();
  }
  uint32_t LogicTicks() override { return 0; }
  CVortanEngine* active = nullptr;
};

class LobbyHooks : public vortan::GameScreenHooks {
 public:
  explicit LobbyHooks(CScreenMultiPlayer& lobby) : m_lobby(lobby) {}
  bool MultiPlayerStartingGame() override { return m_lobby.m_bStartingGame != 0; }
  CScreenMultiPlayer& m_lobby;
};

CGameSprite* MakeCharacter() {
  auto* c = new CGameSprite();
  uint8_t* field = c->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset);
  std::memcpy(field, "PORT", 4);
  return c;
}

// The join into a game under way whose party is being formed (see the
// head of the file). 0 when this machine's part ended as it should.
int RunningGame(CMerGame& game, vortan::testing::PeerMachine& machine, CScreenMultiPlayer& lobby, CScreenWorld& world,
                CScreenConnection& connection, PeerScreens& screens, const vortan::testing::PeerArgs& a,
                uint64_t deadline) {
  CMultiplayerSession& session = machine.session;
  CSessionSettings& settings = game.m_sessionSettings;
  auto party = [&] {
    std::string ids;
    for (int32_t slot = 0; slot < CScreenMultiPlayer::kSlots; ++slot)
      ids += (slot != 0 ? "," : "") + std::to_string(game.GetPortraitId(slot) != -1 ? 1 : 0);
    return ids;
  };
  if (a.hosting) {
    machine.AddMember(game, MakeCharacter(), 0, session.m_nLocalPlayerId, nullptr, CPoint(0, 0));
    settings.m_bFromInGame = 1;
    settings.SetPlayerLoaded(session.m_nLocalPlayerId, true, false);
  } else {
    connection.SetPlayerName(a.name.c_str());
    // The new game the registration starts has read the override strings
    // afresh: the lobby's notice gets a text of its own from here on.
    if (CTalkTable* talk = vortan::ApplicationTalkTable()) talk->SetOverrideString(0xF0035E, CString("The party has arrived."));
    if (screens.active != &lobby) {
      std::printf("not registered\n");
      return 6;
    }
  }
  lobby.m_nMode = 1;
  if (a.hosting) screens.SelectEngine(&lobby);
  int32_t seen = 1;
  while (NowUs() < deadline && session.m_bSessionActive && !g_stop && screens.active == &lobby) {
    session.Update();
    machine.queue.DispatchIncoming();
    int32_t count = 0;
    for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) count += session.GetPlayerId(i) != 0;
    if (a.hosting && count > seen) {
      // The host tells a newcomer how things stand.
      machine.handler.SendSessionSettings(std::string());
    }
    seen = count;
    lobby.UpdateLogic();
    if (a.hosting && count >= a.players) {
      bool all = true;
      for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i)
        if (session.GetPlayerId(i) != 0 && !settings.IsPlayerLoaded(session.GetPlayerId(i))) all = false;
      if (all) {
        std::string ids;
        for (int32_t player : settings.m_loadedPlayers)
          if (player != 0) ids += (ids.empty() ? "" : ",") + std::to_string(player);
        std::printf("settled %s\n", ids.c_str());
        break;
      }
    }
    if (!a.hosting && settings.m_bAwaitingSettings == 0 && settings.IsPlayerLoaded(session.m_nLocalPlayerId)) {
      std::printf("synchronised party=%s\n", party().c_str());
      break;
    }
    usleep(2000);
  }
  // Both keep the session a moment for the other's last packets.
  for (int i = 0; i < 500 && !g_stop && session.m_bSessionActive; ++i) {
    session.Update();
    machine.queue.DispatchIncoming();
    usleep(2000);
  }
  (void)world;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vortan::testing::PeerArgs a;
  const char* usage = "lobby_peer host|client PORT NAME PLAYERS SECONDS [TIMEOUT [silent|running]]";
  if (!vortan::testing::ReadPeerArgs(argc, argv, usage, a)) return 2;
  const bool silent = argc > 7 && std::strcmp(argv[7], "silent") == 0;
  const bool running = argc > 7 && std::strcmp(argv[7], "running") == 0;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStop);
  char folder[] = "/tmp/lobby-peer-XXXXXX";
  if (mkdtemp(folder) == nullptr) return 3;
  setenv("XDG_DOCUMENTS_DIR", folder, 1);
  vortan::ComputeRoots("App");
  vortan::testing::InstallBaseLua();
  // The options live in the Lua state.
  if (argc > 6) SetOptionString("Multiplayer", "Client Timeout", argv[6]);
  vortan::testing::TestAppHost app;
  CTalkTable talk;
  talk.SetLuaState(vortan::LuaState());
  talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
  vortan::SetApplicationTalkTable(&talk);
  int code = 0;
  {
    CMerGame game;
    game.m_bGameLoaded = 1;
    game.m_bNewGame = 1;
    vortan::testing::PeerMachine machine(&game);
    CScreenWorld world;
    CScreenMultiPlayer lobby;
    CScreenConnection connection;
    LobbyHooks hooks(lobby);
    machine.services.world = &world;
    machine.services.screens = &hooks;
    vortan::SetGameServicesForTest(&machine.services);
    vortan::ScreenBaseLinks links;
    links.world = &world;
    links.multiPlayer = &lobby;
    links.connection = &connection;
    links.game = &game;
    vortan::SetScreenBaseLinks(links);
    PeerScreens screens;
    vortan::SetScreenHost(&screens);
    CMultiplayerSession& session = machine.session;
    CNetMessageHandler& handler = machine.handler;
    vortan::InstallSessionTravel(handler);
    game.m_sessionSettings.Reset();
    const uint64_t deadline = NowUs() + uint64_t(a.seconds) * 1000000;
    code = vortan::testing::HostOrJoin(session, a.hosting, a.port, a.name, "127.0.0.1", deadline, NowUs, !running);
    if (code == 0 && running) {
      code = RunningGame(game, machine, lobby, world, connection, screens, a, deadline);
    } else if (code == 0) {
      handler.ReadClientTimeout();
      // As the application does: the transport keeps a silent peer beyond
      // the session's own time-out, which decides when it is gone.
      if (CTransportBackend* backend = session.Transport().Backend())
        backend->SetPeerTimeout(uint32_t(handler.m_nClientTimeout) * 1000 + 30000);
      lobby.m_nMode = 1;
      screens.SelectEngine(&lobby);
      bool prepared = false, done = false;
      while (!done && NowUs() < deadline && session.m_bSessionActive && !g_stop) {
        session.Update();
        int32_t count = 0;
        for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) count += session.GetPlayerId(i) != 0;
        CSessionSettings& settings = game.m_sessionSettings;
        machine.queue.DispatchIncoming();
        bool listed = false;
        for (int32_t player : settings.m_loadedPlayers) listed = listed || player == session.m_nLocalPlayerId;
        if (silent && listed) {
          std::printf("silent\n");
          while (!g_stop && NowUs() < deadline) usleep(20000);
          break;
        }
        if (a.hosting && !prepared && count >= a.players) {
          prepared = true;
          std::printf("players %d\n", int(count));
          for (int32_t slot = 0; slot < a.players; ++slot) {
            machine.AddMember(game, MakeCharacter(), slot, session.GetPlayerId(slot), nullptr, CPoint(0, 0));
            settings.m_characterSlotReady[slot] = 1;
          }
          settings.m_bFromInGame = 1;
          settings.SetPlayerLoaded(session.m_nLocalPlayerId, true, false);
          handler.SendSessionSettings(std::string());
          handler.SendCharacterSlots(true, 0, false);
        }
        const uint64_t before = NowUs();
        bool startNow = false;
        if (a.hosting && prepared) {
          startNow = true;
          for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i)
            if (session.GetPlayerId(i) != 0 && !settings.IsPlayerLoaded(session.GetPlayerId(i))) startNow = false;
        }
        if (startNow) {
          std::printf("starting\n");
          lobby.OnMainDoneButtonClick(0);
        } else {
          lobby.UpdateLogic();
        }
        if (screens.active != &lobby) {
          std::string party;
          for (int32_t slot = 0; slot < CScreenMultiPlayer::kSlots; ++slot)
            party += (slot != 0 ? "," : "") + std::to_string(game.GetPortraitId(slot) != -1 ? 1 : 0);
          std::printf("ended world=%d connection=%d party=%s session=%d waited=%llu\n",
                      screens.active == &world ? 1 : 0, screens.active == &connection ? 1 : 0, party.c_str(),
                      int(session.m_bSessionActive), static_cast<unsigned long long>((NowUs() - before) / 1000));
          done = true;
        }
        usleep(2000);
      }
      // A started host keeps its session open a moment for the clients'
      // last packets.
      for (int i = 0; i < 500 && a.hosting && !g_stop && session.m_bSessionActive; ++i) {
        session.Update();
        usleep(2000);
      }
    }
    vortan::SetScreenHost(nullptr);
    vortan::SetScreenBaseLinks(vortan::ScreenBaseLinks{});
    game.DestroyGameWorld();
  }
  vortan::SetApplicationTalkTable(nullptr);
  vortan::ClearRoots();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return code;
}
