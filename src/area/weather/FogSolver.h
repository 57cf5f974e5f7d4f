// CFogSolver: the fog's stable-fluids grids and solver, and its five-frame step schedule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The fog simulation over an (N + 2)^2 grid with a one-cell border: density
// injected along the top and bottom rows (or at one point), moved by
// velocity, diffused, advected and kept divergence-free. One step is spread
// over five frames; the shown frame blends the last two density frames.
class CFogSolver {
 public:
  static constexpr int32_t kN = 80;
  static constexpr int32_t kSide = kN + 2;
  using Grid = std::vector<float>;

  CFogSolver();
  static int32_t IX(int32_t i, int32_t j) { return i + kSide * j; }
  void Clear();

  // The solver; N, dt, diffusion and viscosity from the members.
  void FluidAddSource(Grid& x, const Grid& s) const;
  void FluidSetBounds(int32_t b, Grid& x) const;
  void FluidLinearSolve(int32_t b, Grid& x, const Grid& x0, float a, float c) const;
  void FluidDiffuse(int32_t b, Grid& x, const Grid& x0, float rate) const;
  void FluidAdvect(int32_t b, Grid& d, const Grid& d0, const Grid& u, const Grid& v) const;
  void FluidProject(Grid& u, Grid& v, Grid& p, Grid& div) const;
  void FluidVelocityStepA();
  void FluidVelocityStepB();
  void FluidVelocityStepC();
  void FluidDensityStep();

  // One frame of the schedule: phase = frame mod 5.
  void UpdateFog(uint32_t frame);
  // A point source: strength per injection, steps it lasts, world position
  // and base velocity. Cells outside the interior are skipped when injected.
  void SetPointSource(int32_t strength, int32_t duration, int32_t x, int32_t y, float vx, float vy);

  // The texel alpha of a cell: trunc(density) times the contrast factor
  // ((contrast + 255) * 259 / ((259 - contrast) * 255), integers), at most
  // 200. The contrast is held to -255..258: 259 divides by zero and more
  // gives a negative opacity.
  static int32_t FogAlpha(float density, int32_t contrast);
  // While fading, each drawn frame takes 0.001 off the opacity, down to 0.
  void FadeOpacity();
  // The settings row: the area's name, or the FOG_TYPE value when the
  // variable exists.
  static std::string SettingsKey(const std::string& areaName, const int32_t* fogType);

  float m_opacity = 1.0f;
  float m_dt = 0.0005f;
  float m_diffusion = 0.0f;
  float m_viscosity = 0.0f;
  float m_force = 1.0f;
  float m_source = 200.0f;
  Grid m_prevFrame, m_shownFrame, m_nextFrame;
  Grid m_u, m_v, m_uPrev, m_vPrev, m_dens, m_densPrev;
  bool m_pointSource = false;
  int32_t m_sourceStrength = 0, m_sourceDuration = 0, m_sourceX = 0, m_sourceY = 0;
  float m_sourceVx = 0.0f, m_sourceVy = 0.0f;
  int32_t m_stepCounter = 0;
  bool m_fading = false;
  int32_t m_swirlX = -1, m_swirlY = -1;
};
