// The layer-0 y sort of 1,000 objects against std::stable_sort of the same keys, shuffled and nearly sorted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "area/GameArea.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Compares the area's own sort with a library sort of plain pairs. Both benchmarks start from the
// same seed and call Move once a round, so they see the same positions. All preparation is done
// with the timer paused, which leaves only the sort in the measurement.
constexpr int kObjects = 1000;

struct Fixture {
  std::unique_ptr<CGameArea> area = std::make_unique<CGameArea>(0);
  std::vector<std::unique_ptr<CAreaObject>> objects;
  // Kept apart from the objects, so Move never shifts it and it has no key in the baseline.
  std::unique_ptr<CAreaObject> trigger = std::make_unique<CAreaObject>(uint8_t(0x30));
  int32_t triggerId = -1;
  uint32_t seed = 12345;

  Fixture() {
    CObjectRegistry::ResetStatics();
    area->m_bAreaLoaded = 1;
    for (int i = 0; i < kObjects; ++i) {
      objects.push_back(std::make_unique<CAreaObject>(uint8_t(0x30)));
      int32_t id = -1;
      CObjectRegistry::Add(id, objects.back().get(), true);
      objects.back()->m_id = id;
      objects.back()->AddToArea(area.get(), {0, i}, 0, 0);
    }
    CObjectRegistry::Add(triggerId, trigger.get(), true);
    trigger->m_id = triggerId;
    area->SortObjectsByY();
  }
  ~Fixture() { CObjectRegistry::ResetStatics(); }
  // The unsigned product wraps at 32 bits by design. Callers use the upper half, because the low
  // bits of such a generator repeat after short periods.
  uint32_t Next() { return seed = seed * 1103515245u + 12345u; }
  // Shuffled: every y new; nearly sorted: a few objects move a little, as
  // in play.
  void Move(bool shuffled) {
    // Shuffled positions fall in 0 to 3999. Otherwise about one object in 50 moves by -3 to 3, and
    // these moves add up over the rounds.
    for (auto& o : objects)
      if (shuffled)
        o->m_pos.y = int32_t(Next() >> 16) % 4000;
      else if ((Next() >> 16) % 50 == 0)
        o->m_pos.y += int32_t((Next() >> 16) % 7) - 3;
  }
};

void BM_SortObjectsByY(benchmark::State& state) {
  Fixture f;
  const bool shuffled = state.range(0) != 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.Move(shuffled);
    // One arrival makes the full re-sort due; it leaves again at once.
    f.area->AddObject(f.triggerId, 0);
    state.ResumeTiming();
    f.area->SortObjectsByY();
    state.PauseTiming();
    f.area->RemoveObject(f.trigger->GetDrawListPos(), 0, f.triggerId);
    f.trigger->SetDrawListPos(nullptr);
    // Settles the removal outside the timing, so the next round again starts with 1,000 objects.
    f.area->SortObjectsByY();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SortObjectsByY)->Arg(1)->Arg(0);

void BM_StableSortKeys(benchmark::State& state) {
  Fixture f;
  const bool shuffled = state.range(0) != 0;
  std::vector<std::pair<int32_t, int32_t>> keys(kObjects);
  for (auto _ : state) {
    state.PauseTiming();
    f.Move(shuffled);
    // Refilled in creation order each round; otherwise the sort would get its own sorted output
    // back.
    for (int i = 0; i < kObjects; ++i) keys[size_t(i)] = {f.objects[size_t(i)]->m_pos.y, f.objects[size_t(i)]->m_id};
    state.ResumeTiming();
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(keys.data());
  }
}
BENCHMARK(BM_StableSortKeys)->Arg(1)->Arg(0);

}  // namespace
