// The fog solver against an independent python step, and the injection frame's sources.
#include "area/weather/FogSolver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "framework/core/Random.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

using namespace vortan::testing;

namespace {
constexpr int32_t N = CFogSolver::kN;
constexpr int32_t S = CFogSolver::kSide;

// The same start grids as the generator's initial_state().
void FillStart(CFogSolver& f) {
  for (int32_t j = 0; j < S; ++j) {
    for (int32_t i = 0; i < S; ++i) {
      const int32_t k = CFogSolver::IX(i, j);
      f.m_u[k] = float(((i * 13 + j * 7) % 17 - 8) * 5);
      f.m_v[k] = float(((i * 5 + j * 11) % 19 - 9) * 5);
      f.m_uPrev[k] = float(((i + j) % 5 - 2) * 100);
      f.m_vPrev[k] = float(((i * 3 + j) % 7 - 3) * 100);
      f.m_dens[k] = float(((i * 7 + j * 3) % 11) * 20);
      f.m_densPrev[k] = float(((i + 2 * j) % 3) * 50);
    }
  }
}
}  // namespace

TEST(FogSolver, OneFullStepMatchesTheIndependentStep) {
  TempDir dir;
  ASSERT_EQ(RunFixtureGen({"fog-step", dir.str()}), 0);
  auto bytes = ReadFile(dir / "fog_step.bin");
  const size_t cells = size_t(S) * S;
  ASSERT_TRUE(bytes && bytes->size() == 3 * cells * 4);
  std::vector<float> ref(3 * cells);
  std::memcpy(ref.data(), bytes->data(), bytes->size());

  CFogSolver f;
  FillStart(f);
  for (uint32_t frame = 1; frame <= 4; ++frame) f.UpdateFog(frame);
  const std::vector<float>* grids[3] = {&f.m_u, &f.m_v, &f.m_dens};
  for (int g = 0; g < 3; ++g) {
    float scale = 0;
    for (size_t k = 0; k < cells; ++k) scale = std::max(scale, std::fabs(ref[g * cells + k]));
    int bad = 0;
    for (size_t k = 0; k < cells; ++k) {
      const float want = ref[g * cells + k], got = (*grids[g])[k];
      // Relative to the grid's largest value: the reference works in double
      // precision, so cells that come out of cancellation near 0 differ by
      // the float solver's rounding of the large values around them.
      const float tol = 1e-4f * scale;
      if (std::fabs(got - want) > tol && ++bad < 5) ADD_FAILURE() << "grid " << g << " cell " << k << ": " << got << " vs " << want;
    }
    EXPECT_EQ(bad, 0) << "grid " << g;
  }
}

// The relaxation gives, bit for bit, what the plain sweep dividing by the
// weight gives, for the weights the fog uses (4, and 1 with no viscosity or
// diffusion) and for others.
TEST(FogSolver, RelaxationMatchesThePlainDivisionSweepBitForBit) {
  struct Weights {
    float a, c;
  };
  for (const Weights w : {Weights{1.0f, 4.0f}, Weights{0.0f, 1.0f}, Weights{0.3f, 2.2f}, Weights{2.0f, 9.0f},
                          Weights{0.5f, 0.5f}}) {
    CFogSolver f;
    FillStart(f);
    CFogSolver::Grid x = f.m_u, want = f.m_u;
    const CFogSolver::Grid& x0 = f.m_dens;
    f.FluidLinearSolve(1, x, x0, w.a, w.c);
    for (int sweep = 0; sweep < 10; ++sweep) {
      for (int32_t j = 1; j <= N; ++j)
        for (int32_t i = 1; i <= N; ++i) {
          const int32_t k = CFogSolver::IX(i, j);
          want[k] = (x0[k] + w.a * (want[k - 1] + want[k + 1] + want[k - S] + want[k + S])) / w.c;
        }
      f.FluidSetBounds(1, want);
    }
    EXPECT_EQ(std::memcmp(x.data(), want.data(), x.size() * sizeof(float)), 0) << w.a << " " << w.c;
  }
}

TEST(FogSolver, InjectionFrameSourcesAndPointSource) {
  vortan::SeedRand15(9);
  CFogSolver f;
  f.UpdateFog(0);
  EXPECT_EQ(f.m_stepCounter, 1);
  for (int32_t i = 1; i <= N; i += 4) {
    EXPECT_EQ(f.m_dens[CFogSolver::IX(i, 1)], 200.0f) << i;
    EXPECT_EQ(f.m_dens[CFogSolver::IX(i, N)], 200.0f) << i;
  }
  EXPECT_EQ(f.m_dens[CFogSolver::IX(2, 1)], 0.0f);
  EXPECT_EQ(f.m_nextFrame, f.m_dens);
  // The next frames blend the shown frame toward the new one.
  f.UpdateFog(1);
  EXPECT_NEAR(f.m_shownFrame[CFogSolver::IX(1, 1)], 40.0f, 1e-4);
  // Fading injects nothing and the density drops by 0.2 per step.
  f.m_fading = true;
  const float before = f.m_dens[CFogSolver::IX(1, 1)];
  f.UpdateFog(5);
  EXPECT_NEAR(f.m_dens[CFogSolver::IX(1, 1)], std::max(before - 0.2f, 0.0f), 1e-4);

  // A point source of duration 0 injects nothing.
  CFogSolver p;
  p.SetPointSource(50, 0, 1000, 1000, 1.0f, 2.0f);
  p.UpdateFog(0);
  float total = 0;
  for (float d : p.m_dens) total += d;
  EXPECT_EQ(total, 0.0f);
  // Within its duration it adds to a 4 x 4 block around its cell.
  CFogSolver q;
  q.SetPointSource(50, 5, 1000, 1000, 1.0f, 2.0f);  // cell (17, 25)
  EXPECT_EQ(q.m_sourceX, 17);
  EXPECT_EQ(q.m_sourceY, 25);
  q.UpdateFog(0);
  EXPECT_EQ(q.m_dens[CFogSolver::IX(15, 23)], 50.0f);
  EXPECT_EQ(q.m_dens[CFogSolver::IX(18, 26)], 50.0f);
  EXPECT_EQ(q.m_dens[CFogSolver::IX(19, 26)], 0.0f);
  // A far-off source writes nothing outside the grids (and nothing at all).
  CFogSolver far;
  far.SetPointSource(50, 5, 100000, -100000, 0.0f, 0.0f);
  far.UpdateFog(0);
  total = 0;
  for (float d : far.m_dens) total += d;
  EXPECT_EQ(total, 0.0f);
}

TEST(FogSolver, AlphaOpacityFadeAndSettingsKey) {
  struct {
    float density;
    int32_t contrast, alpha;
  } cases[] = {
      {50.7f, 0, 50}, {150.0f, 128, 200}, {60.0f, 128, 120}, {80.0f, -255, 0},
      // 259 and beyond act as 258: a large factor, capped, never a division by 0.
      {10.0f, 259, 200}, {0.5f, 100000, 0}, {300.0f, 0, 200}, {1.0f, -100000, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(CFogSolver::FogAlpha(c.density, c.contrast), c.alpha) << c.contrast;
  CFogSolver f;
  f.m_opacity = 0.0025f;
  f.FadeOpacity();
  EXPECT_FLOAT_EQ(f.m_opacity, 0.0025f);  // not fading
  f.m_fading = true;
  f.FadeOpacity();
  EXPECT_NEAR(f.m_opacity, 0.0015f, 1e-6);
  f.FadeOpacity();
  EXPECT_NEAR(f.m_opacity, 0.0005f, 1e-6);
  f.FadeOpacity();
  EXPECT_EQ(f.m_opacity, 0.0f);
  const int32_t three = 3;
  EXPECT_EQ(CFogSolver::SettingsKey("AR0100", &three), "3");
  EXPECT_EQ(CFogSolver::SettingsKey("AR0100", nullptr), "AR0100");
}
