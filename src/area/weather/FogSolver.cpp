// The fog's solver (sources, bounds, Gauss-Seidel relaxation, advection, projection) and its frame schedule.
#include "area/weather/FogSolver.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Random.h"

namespace {
// Moves fog density along a velocity field and hands out a blended frame to show. UpdateFog
// spreads one step over five frames: phase 0 decays the density, injects sources and takes
// snapshots, phases 1 to 3 work out the velocity, and phase 4 carries the density along it. Each
// phase builds on the grids the one before it left, so frames have to arrive in sequence.
constexpr int32_t N = CFogSolver::kN;
}  // namespace

CFogSolver::CFogSolver() { Clear(); }

// Source settings, opacity and the fading flag survive a clear. A swirl of -1 means no position
// has been rolled yet.
void CFogSolver::Clear() {
  const size_t n = size_t(kSide) * kSide;
  for (Grid* g : {&m_prevFrame, &m_shownFrame, &m_nextFrame, &m_u, &m_v, &m_uPrev, &m_vPrev, &m_dens, &m_densPrev})
    g->assign(n, 0.0f);
  m_stepCounter = 0;
  m_swirlX = m_swirlY = -1;
}

void CFogSolver::FluidAddSource(Grid& x, const Grid& s) const {
  for (size_t k = 0; k < x.size(); ++k) x[k] += m_dt * s[k];
}

// b chooses the wall: 0 copies the neighbour, 1 negates it at the left and right, 2 at the top and
// bottom. A horizontal speed of 3 beside the left wall puts -3 in the border, so the flow averages
// to 0 there.
void CFogSolver::FluidSetBounds(int32_t b, Grid& x) const {
  for (int32_t i = 1; i <= N; ++i) {
    x[IX(0, i)] = b == 1 ? -x[IX(1, i)] : x[IX(1, i)];
    x[IX(N + 1, i)] = b == 1 ? -x[IX(N, i)] : x[IX(N, i)];
    x[IX(i, 0)] = b == 2 ? -x[IX(i, 1)] : x[IX(i, 1)];
    x[IX(i, N + 1)] = b == 2 ? -x[IX(i, N)] : x[IX(i, N)];
  }
  x[IX(0, 0)] = 0.5f * (x[IX(1, 0)] + x[IX(0, 1)]);
  x[IX(0, N + 1)] = 0.5f * (x[IX(1, N + 1)] + x[IX(0, N)]);
  x[IX(N + 1, 0)] = 0.5f * (x[IX(N, 0)] + x[IX(N + 1, 1)]);
  x[IX(N + 1, N + 1)] = 0.5f * (x[IX(N, N + 1)] + x[IX(N + 1, N)]);
}

void CFogSolver::FluidLinearSolve(int32_t b, Grid& x, const Grid& x0, float a, float c) const {
  // Each cell waits for the one before it in the row, so the division's
  // latency sets the sweep's pace. Dividing by a power of two gives exactly
  // what multiplying by its reciprocal gives, and the solver's weights are
  // such powers (4 for the projection, 1 while viscosity and diffusion are
  // 0): those sweeps multiply.
  int exponent = 0;
  const bool powerOfTwo = c > 0.0f && std::frexp(c, &exponent) == 0.5f;
  const float inverse = 1.0f / c;
  auto sweeps = [&](auto weigh) {
    for (int32_t sweep = 0; sweep < 10; ++sweep) {
      for (int32_t j = 1; j <= N; ++j)
        for (int32_t i = 1; i <= N; ++i)
          x[IX(i, j)] =
              weigh(x0[IX(i, j)] + a * (x[IX(i - 1, j)] + x[IX(i + 1, j)] + x[IX(i, j - 1)] + x[IX(i, j + 1)]));
      FluidSetBounds(b, x);
    }
  };
  if (powerOfTwo) sweeps([inverse](float v) { return v * inverse; });
  else sweeps([c](float v) { return v / c; });
}

// At rate 0 the weights are a = 0 and c = 1, and the solve just copies x0's interior into x and
// sets the border.
void CFogSolver::FluidDiffuse(int32_t b, Grid& x, const Grid& x0, float rate) const {
  const float a = m_dt * rate * float(N) * float(N);
  FluidLinearSolve(b, x, x0, a, 1.0f + 4.0f * a);
}

// Follows each cell's velocity backwards and blends the four cells around that point. With the
// default m_dt, dt0 is 0.04, so at i = 10 a speed of 40 reads from x = 8.4: 0.6 of column 8 and
// 0.4 of column 9. d and d0 must be different grids.
void CFogSolver::FluidAdvect(int32_t b, Grid& d, const Grid& d0, const Grid& u, const Grid& v) const {
  const float dt0 = m_dt * float(N);
  for (int32_t j = 1; j <= N; ++j) {
    for (int32_t i = 1; i <= N; ++i) {
      float x = float(i) - dt0 * u[IX(i, j)];
      float y = float(j) - dt0 * v[IX(i, j)];
      // Written so that a velocity that is not a number lands on the edge.
      x = x >= 0.5f ? std::min(x, float(N) + 0.5f) : 0.5f;
      // The limits 0.5 and N + 0.5 keep i0 and j0 within 0..80 and i1 and j1 within 1..81, the
      // grid's last index.
      y = y >= 0.5f ? std::min(y, float(N) + 0.5f) : 0.5f;
      const int32_t i0 = int32_t(x), j0 = int32_t(y), i1 = i0 + 1, j1 = j0 + 1;
      const float s1 = x - float(i0), s0 = 1.0f - s1, t1 = y - float(j0), t0 = 1.0f - t1;
      d[IX(i, j)] = s0 * (t0 * d0[IX(i0, j0)] + t1 * d0[IX(i0, j1)]) + s1 * (t0 * d0[IX(i1, j0)] + t1 * d0[IX(i1, j1)]);
    }
  }
  FluidSetBounds(b, d);
}

// Takes the pressure gradient out of u and v so that little divergence remains. p and div are
// overwritten, and p starts at 0 as the solver's first guess.
void CFogSolver::FluidProject(Grid& u, Grid& v, Grid& p, Grid& div) const {
  for (int32_t j = 1; j <= N; ++j) {
    for (int32_t i = 1; i <= N; ++i) {
      div[IX(i, j)] = -0.5f * (u[IX(i + 1, j)] - u[IX(i - 1, j)] + v[IX(i, j + 1)] - v[IX(i, j - 1)]) / float(N);
      p[IX(i, j)] = 0.0f;
    }
  }
  FluidSetBounds(0, div);
  FluidSetBounds(0, p);
  FluidLinearSolve(0, p, div, 1.0f, 4.0f);
  for (int32_t j = 1; j <= N; ++j) {
    for (int32_t i = 1; i <= N; ++i) {
      u[IX(i, j)] -= 0.5f * float(N) * (p[IX(i + 1, j)] - p[IX(i - 1, j)]);
      v[IX(i, j)] -= 0.5f * float(N) * (p[IX(i, j + 1)] - p[IX(i, j - 1)]);
    }
  }
  FluidSetBounds(1, u);
  FluidSetBounds(2, v);
}

void CFogSolver::FluidVelocityStepA() {
  FluidAddSource(m_u, m_uPrev);
  FluidAddSource(m_v, m_vPrev);
  FluidDiffuse(1, m_uPrev, m_u, m_viscosity);
}

void CFogSolver::FluidVelocityStepB() { FluidDiffuse(2, m_vPrev, m_v, m_viscosity); }

// Needs both diffused velocities in the Prev pair. m_u and m_v hold only pressure and divergence
// until the advections refill them, and both advections read the Prev pair, so the new u cannot
// disturb v.
void CFogSolver::FluidVelocityStepC() {
  FluidProject(m_uPrev, m_vPrev, m_u, m_v);
  FluidAdvect(1, m_u, m_uPrev, m_uPrev, m_vPrev);
  FluidAdvect(2, m_v, m_vPrev, m_uPrev, m_vPrev);
  FluidProject(m_u, m_v, m_uPrev, m_vPrev);
}

void CFogSolver::FluidDensityStep() {
  FluidAddSource(m_dens, m_densPrev);
  FluidDiffuse(0, m_densPrev, m_dens, m_diffusion);
  FluidAdvect(0, m_dens, m_densPrev, m_u, m_v);
}

// Turns the world position into a cell of 68 pixels counted from (-164, -700): x = 1000 gives 1164
// / 68 = 17.
void CFogSolver::SetPointSource(int32_t strength, int32_t duration, int32_t x, int32_t y, float vx, float vy) {
  m_pointSource = true;
  m_sourceStrength = strength;
  m_sourceDuration = duration;
  // Wide sums: a far-off position from the table must not overflow.
  m_sourceX = int32_t((int64_t(x) + 164) / 68);
  m_sourceY = int32_t((int64_t(y) + 700) / 68);
  m_sourceVx = vx;
  m_sourceVy = vy;
}

void CFogSolver::UpdateFog(uint32_t frame) {
  const int32_t phase = int32_t(frame % 5);
  if (phase != 0) {
    const float f = float(phase) / 5.0f;
    for (size_t k = 0; k < m_shownFrame.size(); ++k)
      m_shownFrame[k] = m_prevFrame[k] * (1.0f - f) + m_nextFrame[k] * f;
    switch (phase) {
      case 1:
        FluidVelocityStepA();
        break;
      case 2:
        FluidVelocityStepB();
        break;
      case 3:
        FluidVelocityStepC();
        break;
      default:
        FluidDensityStep();
        break;
    }
    return;
  }
  ++m_stepCounter;
  // Has to come before m_nextFrame is replaced below: the blend ended near the old one, so the
  // picture goes on without a jump.
  m_prevFrame = m_nextFrame;
  for (float& d : m_dens) d = std::max(d - 0.2f, 0.0f);
  if (!m_fading) {
    if (!m_pointSource) {
      for (int32_t i = 1; i <= N; i += 4) {
        m_dens[IX(i, 1)] = m_source;
        m_v[IX(i, 1)] = 200.0f;
        m_u[IX(i, 1)] = 40.0f;
        m_dens[IX(i, N)] = m_source;
        m_v[IX(i, N)] = -200.0f;
        m_u[IX(i, N)] = -40.0f;
      }
      if (m_stepCounter % 300 < 21) m_v[IX(N, N)] = 1000.0f, m_u[IX(N, N)] = -1000.0f;
      if (m_stepCounter % 150 < 21) m_v[IX(1, N)] = 1000.0f, m_u[IX(1, N)] = 1000.0f;
      if (m_stepCounter % 40 < 1) {
        const int32_t r = vortan::Rand15() % N;
        m_v[IX(N, r)] = 0.0f;
        m_u[IX(N, r)] = -5000.0f;
      }
      if (m_swirlX < 0) {
        m_swirlX = vortan::Rand15() % N;
        m_swirlY = vortan::Rand15() % N;
      } else if (m_stepCounter % 5 == 0) {
        m_swirlX = 1 + vortan::Rand15() % (N - 1);
        m_swirlY = 1 + vortan::Rand15() % (N - 1);
      }
      const int32_t sx = m_swirlX, sy = m_swirlY;
      const int32_t offs[5][2] = {{0, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
      for (const auto& o : offs) {
        const int32_t x = sx + o[0], y = sy + o[1];
        // A swirl centre of 0 reaches -1 with its offsets, outside the grid; the border cells 0
        // and N + 1 are allowed.
        if (x < 0 || y < 0 || x > N + 1 || y > N + 1) continue;
        m_u[IX(x, y)] = 100.0f;
        m_v[IX(x, y)] = 100.0f;
      }
    } else if (m_stepCounter < m_sourceDuration) {
      // The random part is -3 to 2 around the base velocity, one roll for the whole 4 x 4 block.
      // The counter is 1 on the first step, so a duration of 10 injects on 9 steps.
      const float du = float(vortan::Rand15() % 6) + m_sourceVx - 3.0f;
      const float dv = float(vortan::Rand15() % 6) + m_sourceVy - 3.0f;
      for (int32_t a = -2; a <= 1; ++a) {
        for (int32_t b = -2; b <= 1; ++b) {
          const int32_t x = m_sourceX + a, y = m_sourceY + b;
          // A far-off source position would write outside the grids.
          if (x < 1 || y < 1 || x > N || y > N) continue;
          m_dens[IX(x, y)] += float(m_sourceStrength);
          m_u[IX(x, y)] = du;
          m_v[IX(x, y)] = dv;
        }
      }
    }
  }
  m_shownFrame = m_prevFrame;
  // Taken before the solver runs, so what phases 1 to 4 move first enters a snapshot at the next
  // phase 0.
  m_nextFrame = m_dens;
}

// The factor is a whole number, so contrast acts in jumps: 85 gives 88060 / 44370 = 1, 86 gives 2,
// and below 0 it is 0 and the fog vanishes.
int32_t CFogSolver::FogAlpha(float density, int32_t contrast) {
  const int64_t c = std::clamp(contrast, -255, 258);
  const int64_t factor = ((c + 255) * 259) / ((259 - c) * 255);
  // A density beyond the cap (or not a number) shows as the cap; below 0,
  // as nothing.
  if (!(density < 1.0e6f)) return factor > 0 ? 200 : 0;
  const int64_t a = int64_t(density) * factor;
  return int32_t(std::clamp<int64_t>(a, 0, 200));
}

void CFogSolver::FadeOpacity() {
  if (!m_fading) return;
  m_opacity = m_opacity > 0.001f ? m_opacity - 0.001f : 0.0f;
}

std::string CFogSolver::SettingsKey(const std::string& areaName, const int32_t* fogType) {
  return fogType != nullptr ? std::to_string(*fogType) : areaName;
}
