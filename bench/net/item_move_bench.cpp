// One blocking item move on a chest that another process controls over ENet on loopback (the request, the owner's exchange through its dispatch, the answer) against a raw request and answer of the same sizes between the same two processes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "area/GameContainer.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "ForkedPeers.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/peer/PeerJoin.h"
#include "net/session/peer/PeerMachine.h"

namespace {

constexpr int kPort = 47652;
// An empty cursor on an empty slot: a 16-byte request, a 6-byte answer.
constexpr uint32_t kRequestSize = 3 + 16, kAnswerSize = 3 + 6;

using vortan::bench::NowUs;
using vortan::bench::ReapChild;

struct Machine {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  std::unique_ptr<vortan::testing::PeerMachine> peer = std::make_unique<vortan::testing::PeerMachine>(game.get());
  CMultiplayerSession& session = peer->session;
  CNetMessageHandler& handler = peer->handler;
  CNetMessageQueue& queue = peer->queue;
  CGameContainer* chest = nullptr;
  Machine() { game->m_sessionSettings.Reset(); }
  ~Machine() {
    session.Close();
    if (chest != nullptr && CObjectRegistry::Remove(chest->m_id) == CObjectRegistry::kFound) delete chest;
    game.reset();
    peer.reset();
  }
  // A chest in no area, registered here, that `owner` controls as `remote`.
  void MakeChest(int32_t owner, int32_t remote) {
    chest = new CGameContainer;
    chest->m_containerType = 1;
    int32_t id = -1;
    handler.m_bApplyingRemoteObjects = 1;
    CObjectRegistry::Add(id, chest);
    handler.m_bApplyingRemoteObjects = 0;
    chest->m_id = id;
    chest->m_remotePlayerId = owner;
    chest->m_remoteObjectId = remote == -1 ? id : remote;
  }
};

// The owner: tells the host its chest's ID ('Z' 'i'), answers item moves
// through its dispatch and raw requests ('Z' 'q') with raw answers ('Z' 'a')
// of the answer's size, until the host leaves.
int RunOwner() {
  vortan::testing::InstallBaseLua();
  Machine m;
  const uint64_t deadline = NowUs() + 300ull * 1000000;
  if (vortan::testing::HostOrJoin(m.session, false, kPort, "Owner", "127.0.0.1", deadline, NowUs) != 0) return 5;
  m.MakeChest(m.session.m_nLocalPlayerId, -1);
  const int32_t id = m.chest->m_id;
  const uint8_t idBytes[4] = {uint8_t(id), uint8_t(id >> 8), uint8_t(id >> 16), uint8_t(uint32_t(id) >> 24)};
  m.session.SendMessage(m.session.GetHostPlayerName(), 0, 'Z', 'i', idBytes, sizeof idBytes);
  std::vector<uint8_t> p;
  const std::vector<uint8_t> answer(kAnswerSize - 3, 0x5A);
  while (NowUs() < deadline && m.session.m_bSessionActive && !m.session.GetHostPlayerName().empty()) {
    m.session.Update();
    const std::string host = m.session.GetHostPlayerName();
    while (m.session.ReceiveMessageFrom(host, 'Z', 'q', p))
      m.session.SendMessage(host, 0, 'Z', 'a', answer.data(), uint32_t(answer.size()));
    m.queue.DispatchIncoming();
    usleep(100);
  }
  return 0;
}

struct Host {
  pid_t child = -1;
  std::unique_ptr<Machine> m;
  std::string owner;
  bool ready = false;
  Host() {
    child = fork();
    if (child == 0) _exit(RunOwner());
    vortan::testing::InstallBaseLua();
    m = std::make_unique<Machine>();
    const uint64_t deadline = NowUs() + 30ull * 1000000;
    if (vortan::testing::HostOrJoin(m->session, true, kPort, "Host", "127.0.0.1", deadline, NowUs) != 0) return;
    std::vector<uint8_t> p;
    while (NowUs() < deadline && !m->session.ReceiveMessageFrom("Owner", 'Z', 'i', p)) {
      m->session.Update();
      usleep(1000);
    }
    const int32_t slot = m->session.FindPlayerByName("Owner");
    if (slot < 0 || p.size() != 7) return;
    owner = "Owner";
    m->MakeChest(m->session.GetPlayerId(slot), int32_t(p[3] | p[4] << 8 | p[5] << 16 | uint32_t(p[6]) << 24));
    ready = Move();
  }
  bool Move() {
    CItemInstance* cursor = nullptr;
    int32_t result = 0;
    return m->handler.RequestItemMove('G', m->chest->m_id, 0, cursor, result, 1, 0, 0);
  }
  ~Host() {
    m.reset();
    ReapChild(child);
  }
};

Host& Shared() {
  static Host h;
  return h;
}

void BM_ItemMoveRoundTrip(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(h.Move());
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * (kRequestSize + kAnswerSize));
}

void BM_RawItemMoveSizes(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  CMultiplayerSession& s = h.m->session;
  const std::vector<uint8_t> request(kRequestSize - 3, 0x47);
  std::vector<uint8_t> answer;
  for (auto _ : state) {
    s.SendMessage(h.owner, 0, 'Z', 'q', request.data(), uint32_t(request.size()));
    while (!s.ReceiveMessageFrom(h.owner, 'Z', 'a', answer)) {
      s.Update();
      usleep(5);
    }
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(int64_t(state.iterations()) * (kRequestSize + kAnswerSize));
}

BENCHMARK(BM_ItemMoveRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_RawItemMoveSizes)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
