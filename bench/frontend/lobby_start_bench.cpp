// The lobby's game start to the world screen for 2, 4 and 6 players (the clients forked processes over ENet on loopback) against a save plus load of the same game alone.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../net/ForkedPeers.h"
#include "creature/CreatureFile.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "framework/screen/ScreenHost.h"
#include "game/TransitionsSession.h"
#include "net/session/peer/PeerJoin.h"
#include "net/session/peer/PeerMachine.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"

namespace {

using vortan::bench::NowUs;
using vortan::bench::ReapChild;

constexpr int kBasePort = 47690;

class Screens : public vortan::ScreenHost {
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

// One machine: its own save root, game, session, lobby and world screen.
struct Machine {
  char folder[32] = "/tmp/lobby-bench-XXXXXX";
  CTalkTable talk;
  std::unique_ptr<CMerGame> game;
  std::unique_ptr<vortan::testing::PeerMachine> peer;
  CScreenWorld world;
  CScreenMultiPlayer lobby;
  CScreenConnection connection;
  LobbyHooks hooks{lobby};
  Screens screens;
  Machine() {
    if (mkdtemp(folder) == nullptr) std::strcpy(folder, "/tmp");
    setenv("XDG_DOCUMENTS_DIR", folder, 1);
    vortan::ComputeRoots("App");
    vortan::testing::InstallBaseLua();
    talk.SetLuaState(vortan::LuaState());
    talk.ReadOverrideStrings(nullptr, 0, nullptr, 0);
    vortan::SetApplicationTalkTable(&talk);
    game = std::make_unique<CMerGame>();
    game->m_bGameLoaded = 1;
    game->m_bNewGame = 1;
    peer = std::make_unique<vortan::testing::PeerMachine>(game.get());
    peer->services.world = &world;
    peer->services.screens = &hooks;
    vortan::SetGameServicesForTest(&peer->services);
    vortan::ScreenBaseLinks links;
    links.world = &world;
    links.multiPlayer = &lobby;
    links.connection = &connection;
    links.game = game.get();
    vortan::SetScreenBaseLinks(links);
    vortan::SetScreenHost(&screens);
    vortan::InstallSessionTravel(peer->handler);
    game->m_sessionSettings.Reset();
  }
  ~Machine() {
    vortan::SetScreenHost(nullptr);
    vortan::SetScreenBaseLinks(vortan::ScreenBaseLinks{});
    game->DestroyGameWorld();
    // The services name this machine's session and queue, which go now.
    vortan::SetGameServicesForTest(nullptr);
    peer.reset();
    game.reset();
    vortan::SetApplicationTalkTable(nullptr);
    vortan::ClearRoots();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
  // The switch deactivates the screen it leaves, which takes the lobby's
  // mode away: the mode is set once the lobby is the active screen.
  void BackToLobby() {
    if (screens.active != &lobby) screens.SelectEngine(&lobby);
    lobby.m_nMode = 1;
  }
};

// A client: back in the lobby after every start, whose logic step follows
// the host into the next one, until the host leaves.
int RunClient(int port, int index) {
  Machine m;
  CMultiplayerSession& s = m.peer->session;
  const uint64_t deadline = NowUs() + 600ull * 1000000;
  // Appended, not "P" + number: GCC 12 warns of an overlap (-Wrestrict)
  // that cannot happen.
  std::string name = "P";
  name += std::to_string(index);
  if (vortan::testing::HostOrJoin(s, false, port, name, "127.0.0.1", deadline, NowUs) != 0) return 5;
  m.BackToLobby();
  while (NowUs() < deadline && s.m_bSessionActive && !s.GetHostPlayerName().empty()) {
    s.Update();
    m.peer->queue.DispatchIncoming();
    m.lobby.UpdateLogic();
    if (m.screens.active != &m.lobby) m.BackToLobby();
    usleep(500);
  }
  return 0;
}

CGameSprite* MakeCharacter() {
  auto* c = new CGameSprite();
  uint8_t* field = c->m_baseStats.m_bytes + (CCreatureFileHeader::kPortraitSmall - CCreatureFileHeader::kImageOffset);
  std::memcpy(field, "PORT", 4);
  return c;
}

// The host of `players` machines, its clients forked before it opens.
struct Host {
  int players = 0;
  std::vector<pid_t> children;
  std::unique_ptr<Machine> m;
  bool ready = false;
  explicit Host(int n) : players(n) {
    const int port = kBasePort + n;
    for (int i = 1; i < n; ++i) {
      const pid_t child = fork();
      if (child == 0) _exit(RunClient(port, i + 1));
      children.push_back(child);
    }
    m = std::make_unique<Machine>();
    CMultiplayerSession& s = m->peer->session;
    const uint64_t deadline = NowUs() + 60ull * 1000000;
    if (vortan::testing::HostOrJoin(s, true, port, "Hal", "127.0.0.1", deadline, NowUs) != 0) return;
    auto count = [&] {
      int c = 0;
      for (int i = 0; i < CMultiplayerSession::kSlots; ++i) c += s.GetPlayerId(i) != 0;
      return c;
    };
    while (NowUs() < deadline && count() < n) {
      s.Update();
      usleep(1000);
    }
    if (count() < n) return;
    CSessionSettings& settings = m->game->m_sessionSettings;
    for (int32_t slot = 0; slot < n; ++slot) {
      m->peer->AddMember(*m->game, MakeCharacter(), slot, s.GetPlayerId(slot), nullptr, CPoint(0, 0));
      settings.m_characterSlotReady[slot] = 1;
    }
    settings.m_bFromInGame = 1;
    settings.SetPlayerLoaded(s.m_nLocalPlayerId, true, false);
    m->peer->handler.SendSessionSettings(std::string());
    m->peer->handler.SendCharacterSlots(true, 0, false);
    m->BackToLobby();
    // Every player settles in the lobby before the first start.
    auto settled = [&] {
      for (int i = 0; i < CMultiplayerSession::kSlots; ++i)
        if (s.GetPlayerId(i) != 0 && !settings.IsPlayerLoaded(s.GetPlayerId(i))) return false;
      return true;
    };
    while (NowUs() < deadline && !settled()) {
      s.Update();
      m->peer->queue.DispatchIncoming();
      m->lobby.UpdateLogic();
      usleep(1000);
    }
    ready = settled();
  }
  ~Host() {
    m.reset();
    for (pid_t child : children) ReapChild(child, 5000);
  }
};

// Each run makes its own host and clients and ends them with it: a host
// kept for the whole process would stand unattended while the other
// benchmarks' repetitions run between its own, and its sessions would time
// out.
void BM_LobbyStartToWorld(benchmark::State& state) {
  Host h(int(state.range(0)));
  if (!h.ready) {
    state.SkipWithError("the sessions did not meet");
    return;
  }
  Machine& m = *h.m;
  vortan::SetGameServicesForTest(&m.peer->services);
  for (auto _ : state) {
    m.BackToLobby();
    m.lobby.OnMainDoneButtonClick(0);
    if (m.screens.active != &m.world) state.SkipWithError("the start did not reach the world screen");
  }
}

// The same game saved and loaded again by the host with nobody else: what
// the start costs beyond its own save and load is the session's.
void BM_SaveAndLoadAlone(benchmark::State& state) {
  Host h(2);
  if (!h.ready) {
    state.SkipWithError("the sessions did not meet");
    return;
  }
  Machine& m = *h.m;
  vortan::GameServices alone = m.peer->services;
  alone.session = nullptr;
  vortan::SetGameServicesForTest(&alone);
  for (auto _ : state) {
    m.game->m_saveName = "alone";
    if (m.game->SaveGame(1, 0, 0, 0) != 1 || !m.game->LoadGame(1, 0)) state.SkipWithError("save or load failed");
  }
  vortan::SetGameServicesForTest(&m.peer->services);
}

}  // namespace

BENCHMARK(BM_LobbyStartToWorld)->Arg(2)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SaveAndLoadAlone)->Unit(benchmark::kMillisecond)->Iterations(5);
