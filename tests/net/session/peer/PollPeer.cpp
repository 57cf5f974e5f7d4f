// One machine of the multi-process poll tests: hosts or joins over ENet with the areas "AR0100" (the shown one) and "AR0200" loaded; once every player is there the host asks whether "AR0200" may go, or ends the game, through the message handler's polls, while every machine dispatches what arrives.
//
//   poll_peer host|client PORT NAME PLAYERS SECONDS SCENARIO
//
// SCENARIO: "unload" (AR0200 lies idle here), "unload-shown" (this machine
// shows AR0200) or "end" (the host ends the game). Lines on standard output:
// "players <count>", "result <0|1>" (the host's poll), "refused AR0200"
// (the area's mark here), "end credits", "world destroyed" and "left" (the
// end of the game here).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "PeerJoin.h"
#include "PeerMachine.h"
#include "area/GameArea.h"
#include "framework/core/Clock.h"
#include "game/AreaUnload.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/TestAppHost.h"

namespace {

uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The game object whose tear-down is only reported: the peer owns its areas.
class PeerGame : public CMerGame {
 public:
  void DestroyGameWorld() override {
    if (!destroyed) std::printf("world destroyed\n");
    destroyed = true;
  }
  bool destroyed = false;
};

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  vortan::testing::PeerArgs a;
  const char* usage = "poll_peer host|client PORT NAME PLAYERS SECONDS SCENARIO";
  if (!vortan::testing::ReadPeerArgs(argc, argv, usage, a)) return 2;
  if (argc < 7) {
    std::fprintf(stderr, "usage: %s\n", usage);
    return 2;
  }
  const std::string scenario = argv[6];
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStop);
  vortan::testing::InstallBaseLua();
  vortan::testing::TestAppHost app;

  auto game = std::make_unique<PeerGame>();
  CGameArea* areas[2] = {new CGameArea(0), new CGameArea(1)};
  areas[0]->m_resRef = CResRef("AR0100");
  areas[1]->m_resRef = CResRef("AR0200");
  for (uint8_t i = 0; i < 2; ++i) {
    areas[i]->m_pGame = game.get();
    game->m_gameAreas[i] = areas[i];
  }
  game->SetVisibleAreaIndex(scenario == "unload-shown" ? 1 : 0);
  game->m_nPartySize = 1;
  areas[0]->m_nPartyPresence = 1;
  game->m_pMasterArea = areas[0];

  vortan::testing::PeerMachine machine(game.get());
  CMultiplayerSession& session = machine.session;
  CNetMessageHandler& handler = machine.handler;
  CNetMessageQueue& queue = machine.queue;
  handler.m_requestEndCredits = [] { std::printf("end credits\n"); };
  const uint64_t deadline = NowUs() + uint64_t(a.seconds) * 1000000;
  const int joined = vortan::testing::HostOrJoin(session, a.hosting, a.port, a.name, "127.0.0.1", deadline, NowUs);
  if (joined != 0) return joined;

  bool started = false, decided = false, refused = false;
  uint64_t everyoneAt = 0;
  while (NowUs() < deadline && session.m_bSessionActive && !g_stop) {
    session.Update();
    queue.DispatchIncoming();
    int32_t count = 0;
    for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) count += session.GetPlayerId(i) != 0;
    if (everyoneAt == 0 && count >= a.players) {
      everyoneAt = NowUs();
      std::printf("players %d\n", int(count));
    }
    if (!refused && game->m_gameAreas[1] != nullptr && game->m_gameAreas[1]->m_bUnloadRefused != 0) {
      refused = true;
      std::printf("refused AR0200\n");
    }
    // The host starts once every player had a moment to settle in.
    if (a.hosting && everyoneAt != 0 && !started && NowUs() > everyoneAt + 500000) {
      started = true;
      if (scenario == "end") {
        handler.RunEndOfGamePoll();
        game->DestroyGameWorld();
        break;
      }
      handler.StartUnloadPoll("AR0200", 0);
    }
    // The host's world update: the poll decides once every player answered.
    if (a.hosting && started && !decided && handler.m_bUnloadPollActive != 0) {
      if (handler.IsUnloadPollComplete()) {
        decided = true;
        CGameArea* area = game->m_gameAreas[1];
        const bool unload =
            handler.IsUnloadPollUnanimous() && area != nullptr && vortan::AreaMayBeUnloaded(*game, *area);
        handler.SendUnloadPollResult("AR0200", unload ? 1 : 0);
        std::printf("result %d\n", unload ? 1 : 0);
        if (!unload && area != nullptr) area->m_bUnloadRefused = 1;
      } else if (vortan::ClockMilliseconds() > handler.m_nUnloadPollDeadline) {
        handler.StartUnloadPoll("AR0200", 1);
      }
    }
    if (game->destroyed) break;
    usleep(1000);
  }
  if (!session.m_bSessionActive) std::printf("left\n");
  for (CGameArea*& area : game->m_gameAreas) area = nullptr;
  for (CGameArea* area : areas) delete area;
  return 0;
}
