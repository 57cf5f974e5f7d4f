// Object ID lookups against a raw read of the same slots: what the three checks and the stale test cost.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "area/AreaObject.h"
#include "game/ObjectRegistrySeam.h"

namespace {

constexpr int kObjects = 30000;
constexpr size_t kLookups = 1000000;

struct Fixture {
  std::vector<std::unique_ptr<CAreaObject>> objects;
  std::vector<int32_t> ids;       // 10^6 live IDs, in a scattered order
  std::vector<CAreaObject*> raw;  // the same objects by slot
  std::vector<int32_t> slots;     // the slots of those IDs

  Fixture() {
    CObjectRegistry::ResetStatics();
    std::vector<int32_t> live;
    raw.resize(CObjectRegistry::kCapacity);
    for (int i = 0; i < kObjects; ++i) {
      objects.push_back(std::make_unique<CAreaObject>(uint8_t(0x41)));
      int32_t id = -1;
      CObjectRegistry::Add(id, objects.back().get(), true);
      live.push_back(id);
      raw[size_t(id >> 16)] = objects.back().get();
    }
    uint32_t x = 12345;
    for (size_t i = 0; i < kLookups; ++i) {
      x = x * 1103515245u + 12345u;
      ids.push_back(live[(x >> 8) % live.size()]);
      slots.push_back(ids.back() >> 16);
    }
  }
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_RegistryLookup(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (int32_t id : f.ids) {
      CAreaObject* o = nullptr;
      if (CObjectRegistry::Lookup(id, o) == CObjectRegistry::kFound) sum += reinterpret_cast<uintptr_t>(o);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLookups));
}
BENCHMARK(BM_RegistryLookup);

void BM_RawSlotRead(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (int32_t slot : f.slots) sum += reinterpret_cast<uintptr_t>(f.raw[size_t(slot)]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kLookups));
}
BENCHMARK(BM_RawSlotRead);

}  // namespace
