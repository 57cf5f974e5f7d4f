// A list pass over 1,000 effects that do nothing, against 1,000 virtual calls that do nothing, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"

namespace {

constexpr int kEffects = 1000;

class NoOpEffect : public CActiveEffect {
 public:
  uint32_t ApplyEffect(CGameSprite&) override { return 1; }
};

// The baseline: the same number of calls through one virtual slot, kept a
// real call (no inlining, no folding of its constant answer).
struct NoOp {
  virtual ~NoOp() = default;
  [[gnu::noipa]] virtual uint32_t Run(CGameSprite&) { return 1; }
};

void BM_ListPass1000Effects(benchmark::State& state) {
  CGameSprite holder;
  CEffectList list;
  for (int i = 0; i < kEffects; ++i) list.AddTail(new NoOpEffect);
  for (auto _ : state) benchmark::DoNotOptimize(list.Process(holder));
  state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_ListPass1000Effects);

void BM_VirtualCalls1000(benchmark::State& state) {
  CGameSprite holder;
  std::vector<std::unique_ptr<NoOp>> objects;
  for (int i = 0; i < kEffects; ++i) objects.push_back(std::make_unique<NoOp>());
  for (auto _ : state) {
    uint32_t sum = 0;
    for (auto& o : objects) {
      // The pointer escapes, so the call stays a call through the vtable:
      // with one class in sight the compiler would otherwise fold it away.
      NoOp* p = o.get();
      benchmark::DoNotOptimize(p);
      sum += p->Run(holder);
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_VirtualCalls1000);

}  // namespace

BENCHMARK_MAIN();
