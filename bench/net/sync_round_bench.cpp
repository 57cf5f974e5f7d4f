// One sync round (the host's request, every client's signal, the host's poll) with five clients over ENet on loopback,
// against five raw 3-byte requests and answers between the same six processes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/MerGame.h"
#include "ForkedPeers.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/peer/PeerJoin.h"
#include "net/session/peer/PeerMachine.h"

namespace {

// Forks five client processes and makes the calling process the host of a session on loopback,
// then times two kinds of round trip between them. The host object is built once, on first use,
// and both benchmarks share it. In one, the host sends a sync request and polls until the clients
// have signalled; in the other, it sends one raw message to all and collects an answer from each.
// A client handles both kinds in the same loop, so nothing is switched between benchmarks. A
// failed meeting leaves the ready flag false, and both then skip.
constexpr int kPort = 47670;
constexpr int kClients = 5;

using vortan::bench::NowUs;
using vortan::bench::ReapChild;

struct Machine {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  std::unique_ptr<vortan::testing::PeerMachine> peer = std::make_unique<vortan::testing::PeerMachine>(game.get());
  CMultiplayerSession& session = peer->session;
  CNetMessageHandler& handler = peer->handler;
  CNetMessageQueue& queue = peer->queue;
  Machine() { game->m_sessionSettings.Reset(); }
  // The session lives inside peer, so it is closed while peer still exists. The explicit resets
  // then destroy the game before peer; plain member destruction would run the other way round.
  ~Machine() {
    session.Close();
    game.reset();
    peer.reset();
  }
};

// A client: its dispatch answers the host's sync requests; raw requests
// ('Z' 'q') get a raw answer ('Z' 'a') at once, until the host leaves.
int RunClient(int index) {
  vortan::testing::InstallBaseLua();
  Machine m;
  // Five minutes is the upper limit on a client's life, should the end of the host's session go
  // unnoticed.
  const uint64_t deadline = NowUs() + 300ull * 1000000;
  const std::string name = "Client" + std::to_string(index);
  if (vortan::testing::HostOrJoin(m.session, false, kPort, name, "127.0.0.1", deadline, NowUs) != 0) return 5;
  std::vector<uint8_t> p;
  while (NowUs() < deadline && m.session.m_bSessionActive && !m.session.GetHostPlayerName().empty()) {
    m.session.Update();
    const std::string host = m.session.GetHostPlayerName();
    while (m.session.ReceiveMessageFrom(host, 'Z', 'q', p)) m.session.SendMessage(host, 0, 'Z', 'a', nullptr, 0);
    m.queue.DispatchIncoming();
    usleep(20);
  }
  return 0;
}

struct Host {
  pid_t children[kClients] = {};
  std::unique_ptr<Machine> m;
  std::vector<std::string> clients;
  bool ready = false;
  Host() {
    for (int i = 0; i < kClients; ++i) {
      children[i] = fork();
      // The child leaves through _exit so that it runs none of the exit handlers or static
      // destructors inherited from the host process.
      if (children[i] == 0) _exit(RunClient(i));
    }
    vortan::testing::InstallBaseLua();
    m = std::make_unique<Machine>();
    const uint64_t deadline = NowUs() + 60ull * 1000000;
    if (vortan::testing::HostOrJoin(m->session, true, kPort, "Host", "127.0.0.1", deadline, NowUs) != 0) return;
    for (int i = 0; i < kClients; ++i) clients.push_back("Client" + std::to_string(i));
    auto all = [&] {
      for (const std::string& c : clients)
        if (m->session.FindPlayerByName(c) < 0) return false;
      return true;
    };
    while (NowUs() < deadline && !all()) {
      m->session.Update();
      usleep(1000);
    }
    // Asked again because the loop also ends at the deadline, with some names perhaps still
    // absent.
    ready = all();
  }
  ~Host() {
    // The host's session closes first, which lets the clients fall out of their loops before they
    // are reaped.
    m.reset();
    for (pid_t child : children) ReapChild(child, 3000);
  }
};

Host& Shared() {
  static Host h;
  return h;
}

void BM_SyncRoundFiveClients(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the six sessions did not meet");
    return;
  }
  CNetMessageHandler& handler = h.m->handler;
  for (auto _ : state) {
    handler.SendSyncRequest('1');
    uint8_t done = 0;
    for (uint64_t end = NowUs() + 5000000; done == 0 && NowUs() < end;) {
      // Zero means keep polling; any other value ends the wait, and only 1 counts as success.
      done = handler.WaitForPlayersSync('S', '1');
      if (done == 0) usleep(5);
    }
    if (done != 1) state.SkipWithError("a client did not signal");
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}

void BM_RawRoundFiveClients(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the six sessions did not meet");
    return;
  }
  CMultiplayerSession& s = h.m->session;
  std::vector<uint8_t> answer;
  for (auto _ : state) {
    s.SendMessage(std::string(), CMultiplayerSession::kSendToAll, 'Z', 'q', nullptr, 0);
    // Answers are taken in client order, whatever order they arrive in: one from Client3 stays
    // queued while Client0 is awaited.
    for (const std::string& c : h.clients) {
      for (uint64_t end = NowUs() + 5000000; !s.ReceiveMessageFrom(c, 'Z', 'a', answer) && NowUs() < end;) {
        s.Update();
        usleep(5);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kClients);
}

BENCHMARK(BM_SyncRoundFiveClients)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RawRoundFiveClients)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
