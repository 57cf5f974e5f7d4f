// One machine of the multi-process game-message and admission tests: hosts or joins over ENet; the host checks the
// version and frame rate of each player that joins; once every player is there, each posts one display-text message
// through the message queue; every message the queue runs here, its own and the others', shows as a line, until it
// is asked to stop (SIGTERM) or its deadline passes.
//
//   message_peer host|client PORT NAME PLAYERS [SECONDS [VERSION [FRAME_RATE]]]
//
// Lines on standard output: "hosting PORT", "players <count>" once every
// player is there, "text <speaker>: <text>" for each display text run here,
// "refused <reason> host <value> here <value>" when the host refused this
// machine (which then ends).
#include <signal.h>
#include <unistd.h>


#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "PeerJoin.h"
#include "PeerMachine.h"
#include "game/GameServices.h"
#include "net/NetMessageDisplayText.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "support/TestAppHost.h"

namespace {

uint64_t NowUs() {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

// The world screen's message box of this machine: its lines go to standard
// output.
class PrintingHost : public vortan::testing::TestAppHost {
 public:
  void DisplayWorldText(const char* speaker, const char* text, int32_t) override {
    std::printf("text %s: %s\n", speaker, text);
  }
};

volatile sig_atomic_t g_stop = 0;
void OnStop(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
  vortan::testing::PeerArgs a;
  if (!vortan::testing::ReadPeerArgs(argc, argv,
                                     "message_peer host|client PORT NAME PLAYERS [SECONDS [VERSION [FRAME_RATE]]]", a))
    return 2;
  const bool hosting = a.hosting;
  const std::string name = a.name;
  const std::string version = argc > 6 ? argv[6] : "v2.6.6";
  const int32_t frameRate = argc > 7 ? std::atoi(argv[7]) : 30;
  if (frameRate < 1) {
    std::fprintf(stderr, "message_peer: bad arguments\n");
    return 2;
  }
  setvbuf(stdout, nullptr, _IOLBF, 0);
  signal(SIGTERM, OnStop);
  vortan::testing::InstallBaseLua();
  PrintingHost app;

  vortan::testing::PeerMachine machine;
  CMultiplayerSession& session = machine.session;
  CNetMessageHandler& handler = machine.handler;
  CNetMessageQueue& queue = machine.queue;
  handler.m_localAdmission = [&] { return CNetMessageHandler::LocalAdmission{version, frameRate, false}; };
  const uint64_t deadline = NowUs() + uint64_t(a.seconds) * 1000000;
  const int joined = vortan::testing::HostOrJoin(session, hosting, a.port, name, "127.0.0.1", deadline, NowUs);
  if (joined != 0) return joined;

  bool posted = false;
  std::string checked[CMultiplayerSession::kSlots];
  while (NowUs() < deadline && session.m_bSessionActive && !g_stop) {
    session.Update();
    int32_t count = 0;
    for (int32_t i = 0; i < CMultiplayerSession::kSlots; ++i) {
      count += session.GetPlayerId(i) != 0;
      // The host's check of each newcomer, as the application makes it.
      const std::string player = session.GetPlayerName(i);
      if (hosting && !player.empty() && player != checked[i] && player != name) {
        checked[i] = player;
        handler.SendVersionCheck(player);
      }
    }
    if (!posted && count >= a.players) {
      posted = true;
      std::printf("players %d\n", int(count));
      // Every machine runs it: the poster at its next dispatch, the others
      // when it arrives.
      queue.Add(std::make_unique<CNetMessageDisplayText>(name, "applied from " + name, 0xFFFFFFu, 0xFFFFFFu), 0);
    }
    queue.DispatchIncoming();
    if (handler.m_bRefused != 0) {
      std::printf("refused %d host %s here %s\n", int(handler.m_nRefusalReason), handler.m_sRefusalHostValue.c_str(),
                  handler.m_sRefusalOwnValue.c_str());
      break;
    }
    usleep(1000);
  }
  return 0;
}
