// The owner's snapshot Marshal of 1,000 creatures a tick, unchanged and walking, against a memcpy of the bytes a walking tick makes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteUpdate.h"

namespace {

constexpr int kCreatures = 1000;
constexpr int kPathSteps = 20;

// 1,000 creatures in the registry, each in one area (only its name is
// read), each with a path of 20 steps and the walk sequence, and each
// already sent once: what a tick then sends is the delta.
struct Fixture {
  Fixture() : area(0) {
    CObjectRegistry::ResetStatics();
    area.m_resRef = "AR0100";
    for (int i = 0; i < kCreatures; ++i) {
      auto c = std::make_unique<CGameSprite>();
      int32_t id = -1;
      CObjectRegistry::Add(id, c.get());
      c->m_id = id;
      c->m_remotePlayerId = 1;
      c->m_remoteObjectId = id;
      c->m_pArea = &area;
      c->m_pos = CPoint(100 + i % 50 * 20, 100 + i / 50 * 20);
      c->m_nSequence = CNetMessageSpriteUpdate::kWalkSequence;
      c->m_pPath = new int32_t[kPathSteps];
      c->m_nPathLength = kPathSteps;
      for (int s = 0; s < kPathSteps; ++s) c->m_pPath[s] = (319 - 20) * 320 + 10 + s;
      c->m_ptDestination = CPoint(c->m_pos.x + 200, c->m_pos.y);
      creatures.push_back(std::move(c));
    }
    std::vector<uint8_t> payload;
    for (auto& c : creatures) CNetMessageSpriteUpdate(*c, c->m_id, c->m_id).Marshal(payload);
  }
  // The creatures leave the area and the registry before they go.
  ~Fixture() {
    for (auto& c : creatures) {
      c->m_pArea = nullptr;
      CObjectRegistry::Remove(c->m_id);
    }
  }
  // One walking tick: every creature takes a step and its path moves on by
  // one cell (a new last cell), so that its motion groups go (the most a
  // walking creature sends in a tick).
  void Walk() {
    ++tick;
    for (auto& c : creatures) {
      c->m_pos.x += 1;
      for (int s = 0; s < kPathSteps; ++s) c->m_pPath[s] = (319 - 20) * 320 + 10 + s + tick;
    }
  }
  int tick = 0;
  CMerGame game;
  CGameArea area;
  std::vector<std::unique_ptr<CGameSprite>> creatures;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

// Builds and marshals every creature's snapshot; answers the bytes made.
size_t MarshalAll(Fixture& f, std::vector<uint8_t>& payload) {
  size_t bytes = 0;
  for (auto& c : f.creatures) {
    CNetMessageSpriteUpdate m(*c, c->m_id, c->m_id);
    m.Marshal(payload);
    bytes += payload.size();
    benchmark::DoNotOptimize(payload.data());
  }
  return bytes;
}

void BM_SnapshotMarshalUnchanged(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  size_t bytes = 0;
  for (auto _ : state) bytes += MarshalAll(f, payload);
  state.SetItemsProcessed(state.iterations() * kCreatures);
  state.counters["bytes_per_tick"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_SnapshotMarshalUnchanged)->Unit(benchmark::kMicrosecond);

void BM_SnapshotMarshalWalking(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> payload;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Walk();
    state.ResumeTiming();
    bytes += MarshalAll(f, payload);
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
  state.counters["bytes_per_tick"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_SnapshotMarshalWalking)->Unit(benchmark::kMicrosecond);

// The baseline: the bytes of one walking tick, each creature's snapshot
// copied out once.
void BM_SnapshotMemcpyWalking(benchmark::State& state) {
  Fixture& f = Shared();
  f.Walk();
  std::vector<std::vector<uint8_t>> snapshots;
  for (auto& c : f.creatures) {
    snapshots.emplace_back();
    CNetMessageSpriteUpdate(*c, c->m_id, c->m_id).Marshal(snapshots.back());
  }
  std::vector<uint8_t> out(4096);
  size_t bytes = 0;
  for (auto _ : state) {
    for (const std::vector<uint8_t>& s : snapshots) {
      std::memcpy(out.data(), s.data(), s.size());
      benchmark::ClobberMemory();
      bytes += s.size();
    }
  }
  state.SetItemsProcessed(state.iterations() * kCreatures);
  state.counters["bytes_per_tick"] = double(bytes) / double(state.iterations());
}
BENCHMARK(BM_SnapshotMemcpyWalking)->Unit(benchmark::kMicrosecond);

}  // namespace
