// Marshal and unmarshal of 10^6 add-action and add-effect messages against a memcpy of their bytes; posting and running 10^6 local messages against a bare deque.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/EffectNetMessages.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/messages/NetMessageQueue.h"

namespace {

// Every iteration handles this many messages, so a time in milliseconds reads directly as
// nanoseconds per message.
constexpr int kMessages = 1000000;

struct Fixture {
  Fixture() {
    CObjectRegistry::ResetStatics();
    int32_t id = -1;
    // `id` is passed by reference and read back afterwards. The creature, the action's target and
    // the effect all use the registered value, so this must come first.
    CObjectRegistry::Add(id, &creature);
    creature.m_id = id;
    // Equal local and remote IDs make the creature its own counterpart.
    creature.m_remoteObjectId = id;
    action = CScriptAction(23, CPoint(320, 240), 7, 0);
    action.m_target.m_Instance = id;
    action.m_string1 = "DOOR01";
    ItemEffectRecord r;
    InitItemEffectRecord(r, 12);
    CResRef("SPWI101").CopyTo(r.resource);
    r.diceCount = 6, r.diceSides = 2;
    // The fixture owns this effect. The benchmarks give their messages copies, so it stays usable
    // for the next one.
    effect.reset(CActiveEffect::CreateFromRecord(r, EffectSourcePoint(), id, EffectTargetPoint(), -1));
  }
  // The creature leaves the registry before it goes, so that the game
  // object's table does not meet it again.
  ~Fixture() { CObjectRegistry::Remove(creature.m_id); }
  // Members are destroyed in reverse order, so the effect, action and creature go while the game
  // object still exists. Keep `game` first.
  CMerGame game;
  CGameSprite creature;
  CScriptAction action;
  std::unique_ptr<CActiveEffect> effect;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// Three header bytes precede the payload, so a payload of 50 bytes makes a packet of 53. The
// marshal benchmarks leave the same room, which keeps the byte counts comparable.
std::vector<uint8_t> PacketOf(uint8_t subtype, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> p{0xFF, 'C', subtype};
  p.insert(p.end(), payload.begin(), payload.end());
  return p;
}

void BM_AddActionMarshalUnmarshal(benchmark::State& state) {
  Fixture& f = Shared();
  // The message is built once, outside the timing. Only marshalling, the copy into the packet and
  // unmarshalling repeat.
  CNetMessageAddAction m(f.creature.m_id, f.action);
  std::vector<uint8_t> payload, packet(3 + 200);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      m.Marshal(payload);
      // Resizing fits the packet to this payload. Shrinking keeps the capacity, so once the buffer
      // is large enough the resize does not allocate. The first three bytes keep their initial
      // zeros, as only the payload is written.
      packet.resize(3 + payload.size());
      std::memcpy(packet.data() + 3, payload.data(), payload.size());
      // A new receiver each time means no state carries over from the message before, and its
      // construction and destruction are part of the measured cost.
      CNetMessageAddAction back;
      benchmark::DoNotOptimize(back.Unmarshal(packet));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_AddActionMarshalUnmarshal)->Unit(benchmark::kMillisecond);

void BM_AddEffectMarshalUnmarshal(benchmark::State& state) {
  Fixture& f = Shared();
  // The message takes ownership of its effect, so it gets a copy and the shared fixture keeps the
  // original.
  CNetMessageAddEffect m(f.creature.m_id, std::unique_ptr<CActiveEffect>(f.effect->Copy()), 0);
  std::vector<uint8_t> payload, packet(3 + 200);
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      m.Marshal(payload);
      packet.resize(3 + payload.size());
      std::memcpy(packet.data() + 3, payload.data(), payload.size());
      CNetMessageAddEffect back;
      benchmark::DoNotOptimize(back.Unmarshal(packet));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_AddEffectMarshalUnmarshal)->Unit(benchmark::kMillisecond);

// The baseline: the same bytes copied out and back once per message.
void Memcpy(benchmark::State& state, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out(bytes.size()), in(bytes.size());
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) {
      std::memcpy(out.data(), bytes.data(), bytes.size());
      // Without this barrier the compiler could merge or drop copies whose results nobody reads.
      benchmark::ClobberMemory();
      std::memcpy(in.data(), out.data(), out.size());
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_AddActionMemcpy(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  // The temporary message is gone after this statement, but the payload it wrote remains.
  // Marshalling happens once, ahead of the timed loop.
  CNetMessageAddAction(f.creature.m_id, f.action).Marshal(payload);
  Memcpy(state, PacketOf(0, payload));
}
BENCHMARK(BM_AddActionMemcpy)->Unit(benchmark::kMillisecond);

void BM_AddEffectMemcpy(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  CNetMessageAddEffect(f.creature.m_id, std::unique_ptr<CActiveEffect>(f.effect->Copy()), 0).Marshal(payload);
  Memcpy(state, PacketOf(1, payload));
}
BENCHMARK(BM_AddEffectMemcpy)->Unit(benchmark::kMillisecond);

// A local message whose run only counts.
class CountingMessage : public CGameMessage<200, MSG_DELIVER_LOCAL> {
 public:
  // The counter is held by reference and must outlive every run of the message.
  explicit CountingMessage(uint64_t& runs) : m_runs(runs) {}
  void Run() override { ++m_runs; }
  uint64_t& m_runs;
};

// Add of 10^6 category 6 messages, then the dispatch that runs and frees
// them (outside a session: nothing is read).
void BM_QueueAddDispatch(benchmark::State& state) {
  CNetMessageQueue queue;
  uint64_t runs = 0;
  for (auto _ : state) {
    // The whole batch is queued before anything runs, so the queue grows to a million entries.
    // Allocating each message is timed here and in the deque baseline alike, so the difference
    // between the two comes from the queue.
    for (int i = 0; i < kMessages; ++i) queue.Add(std::make_unique<CountingMessage>(runs));
    queue.DispatchIncoming();
  }
  // Using the count keeps the compiler from discarding the increments.
  benchmark::DoNotOptimize(runs);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_QueueAddDispatch)->Unit(benchmark::kMillisecond);

// The baseline: the same messages through a bare deque.
void BM_BareDequeAddRun(benchmark::State& state) {
  // Holding base-class pointers matches how a queue of mixed messages works, and Run is called
  // through the base type.
  std::deque<std::unique_ptr<CNetMessage>> queue;
  uint64_t runs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i) queue.push_back(std::make_unique<CountingMessage>(runs));
    while (!queue.empty()) {
      // Ownership moves out before the pop, which then removes only an empty pointer. The message
      // runs and is freed at the end of each round, not in one sweep at the end.
      std::unique_ptr<CNetMessage> m = std::move(queue.front());
      queue.pop_front();
      m->Run();
    }
  }
  benchmark::DoNotOptimize(runs);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_BareDequeAddRun)->Unit(benchmark::kMillisecond);

}  // namespace
