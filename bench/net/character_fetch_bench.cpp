// Fetching six characters (in no area) from their owner over ENet on loopback (request, answer, rebuild of each member) against
// sending requests and answers of the same sizes as raw packets between the same two processes.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ForkedPeers.h"
#include "net/session/peer/PeerJoin.h"
#include "net/session/peer/PeerMachine.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "creature/CreatureRecords.h"
#include "net/NetMessages.h"
#include "net/messages/NetMessageQueue.h"

namespace {

constexpr int kPort = 47650;
constexpr int kMembers = 6;

using vortan::bench::NowUs;
using vortan::bench::ReapChild;

// One machine's world: the game object and the peer machine's services,
// six party members in no area owned by `owner`.
struct Machine {
  std::unique_ptr<CMerGame> game = std::make_unique<CMerGame>();
  std::unique_ptr<vortan::testing::PeerMachine> peer = std::make_unique<vortan::testing::PeerMachine>(game.get());
  CMultiplayerSession& session = peer->session;
  CNetMessageHandler& handler = peer->handler;
  CNetMessageQueue& queue = peer->queue;
  Machine() { game->m_sessionSettings.Reset(); }
  ~Machine() {
    session.Close();
    handler.m_bApplyingRemoteObjects = 1;
    game.reset();
    peer.reset();
  }
  void MakeMembers(int32_t owner) {
    for (int32_t slot = 0; slot < kMembers; ++slot)
      peer->AddMember(*game, new CGameSprite(), slot, owner, nullptr, CPoint());
  }
};

// The client process: answers character requests through its dispatch and
// raw requests ('Z' 'q', u32 size) with raw answers ('Z' 'a') of that size,
// until the host leaves.
int RunClient() {
  vortan::testing::InstallBaseLua();
  Machine m;
  const uint64_t deadline = NowUs() + 300ull * 1000000;
  if (vortan::testing::HostOrJoin(m.session, false, kPort, "Owner", "127.0.0.1", deadline, NowUs) != 0) return 5;
  m.MakeMembers(m.session.m_nLocalPlayerId);
  std::vector<uint8_t> p;
  while (NowUs() < deadline && m.session.m_bSessionActive && !m.session.GetHostPlayerName().empty()) {
    m.session.Update();
    const std::string host = m.session.GetHostPlayerName();
    while (m.session.ReceiveMessageFrom(host, 'Z', 'q', p)) {
      const uint32_t n = p.size() >= 7 ? uint32_t(p[3] | p[4] << 8 | p[5] << 16 | uint32_t(p[6]) << 24) : 0;
      std::vector<uint8_t> answer(n > 3 ? n - 3 : 0, 0x5A);
      m.session.SendMessage(host, 0, 'Z', 'a', answer.data(), uint32_t(answer.size()));
    }
    m.queue.DispatchIncoming();
    usleep(100);
  }
  return 0;
}

struct Host {
  pid_t child = -1;
  std::unique_ptr<Machine> m;
  std::string owner;
  uint32_t answerSize = 0;  // bytes of one 'P' 'u' with its header
  bool ready = false;
  Host() {
    child = fork();
    if (child == 0) _exit(RunClient());
    vortan::testing::InstallBaseLua();
    m = std::make_unique<Machine>();
    const uint64_t deadline = NowUs() + 30ull * 1000000;
    if (vortan::testing::HostOrJoin(m->session, true, kPort, "Host", "127.0.0.1", deadline, NowUs) != 0) return;
    while (NowUs() < deadline && m->session.FindPlayerByName("Owner") < 0) {
      m->session.Update();
      usleep(1000);
    }
    const int32_t slot = m->session.FindPlayerByName("Owner");
    if (slot < 0) return;
    owner = "Owner";
    m->MakeMembers(m->session.GetPlayerId(slot));
    // The answer's size, as the owner builds it for a member like these:
    // statistics, no variables, "None", no overlays, record and image, no
    // name text, the draw-list kind.
    auto* c = dynamic_cast<CGameSprite*>(vortan::ResolveObject(m->game->GetPortraitId(0)));
    CSavedCharacterRecord record;
    uint8_t* image = nullptr;
    c->FillGameCharacterRecord(record, image, true);
    delete[] image;
    answerSize = 3 + 3 + CCreatureStats::kSize + 2 + 2 + 4 + 4 + 2 + CSavedCharacterRecord::kSize +
                 record.m_imageSize + 4 + 1;
    // The owner has made its members once a fetch brings them back.
    ready = m->handler.FetchCharacters(true, 0, false, false);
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

void BM_FetchSixCharacters(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(h.m->handler.FetchCharacters(true, 0, false, false));
  state.SetItemsProcessed(state.iterations() * kMembers);
  state.SetBytesProcessed(int64_t(state.iterations()) * kMembers * h.answerSize);
}

void BM_SixRawRequestsAndAnswers(benchmark::State& state) {
  Host& h = Shared();
  if (!h.ready) {
    state.SkipWithError("the two sessions did not meet");
    return;
  }
  CMultiplayerSession& s = h.m->session;
  const uint32_t n = h.answerSize;
  // The request as large as a character request ('P' 'U': 3 bytes).
  const uint8_t request[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  std::vector<uint8_t> answer;
  for (auto _ : state) {
    for (int c = 0; c < kMembers; ++c) {
      s.SendMessage(h.owner, 0, 'Z', 'q', request, sizeof request);
      while (!s.ReceiveMessageFrom(h.owner, 'Z', 'a', answer)) {
        s.Update();
        usleep(5);
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kMembers);
  state.SetBytesProcessed(int64_t(state.iterations()) * kMembers * n);
}

BENCHMARK(BM_FetchSixCharacters)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SixRawRequestsAndAnswers)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
