// One full fog step (five frames) against a bare 82 x 82 relaxation loop with the same ten sweeps.
#include <benchmark/benchmark.h>

#include <vector>

#include "area/weather/FogSolver.h"
#include "framework/core/Random.h"

namespace {

void BM_FogFullStep(benchmark::State& state) {
  vortan::SeedRand15(1);
  CFogSolver fog;
  uint32_t frame = 0;
  for (uint32_t i = 0; i < 50; ++i) fog.UpdateFog(frame++);
  for (auto _ : state) {
    for (int k = 0; k < 5; ++k) fog.UpdateFog(frame++);
    benchmark::DoNotOptimize(fog.m_dens.data());
  }
}
BENCHMARK(BM_FogFullStep);

// The baseline: one Gauss-Seidel relaxation of ten sweeps over the same grid,
// without bounds.
void BM_BareRelaxation(benchmark::State& state) {
  constexpr int N = CFogSolver::kN, S = CFogSolver::kSide;
  std::vector<float> x(S * S, 1.0f), x0(S * S, 0.5f);
  for (auto _ : state) {
    for (int sweep = 0; sweep < 10; ++sweep)
      for (int j = 1; j <= N; ++j)
        for (int i = 1; i <= N; ++i) {
          const int k = i + S * j;
          x[k] = (x0[k] + (x[k - 1] + x[k + 1] + x[k - S] + x[k + S])) / 4.0f;
        }
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_BareRelaxation);

}  // namespace
