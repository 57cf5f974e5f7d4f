// CParticle: one moving point of the sparkle, glow and weather effects, stepped per tick and drawn as a streak or a trail.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CVideo;

// A point above the isometric ground with a velocity, gravity and a number
// of landings. Positions and velocities have 10 fraction bits (1/1024
// pixel); the ground plane shows foreshortened to three quarters.
class CParticle {
 public:
  enum StepResult : int32_t { kMoving = 0, kLanded = 1, kFinished = 2 };
  static constexpr uint32_t kUnlimitedLife = 0x7FFFFFFF;

  CParticle() = default;
  CParticle(int32_t x, int32_t y, int32_t z, int32_t dx, int32_t dy, int32_t dz, uint32_t color, uint16_t bounces,
            int32_t gravity, uint16_t mode);
  CParticle(const CParticle& other);
  CParticle& operator=(const CParticle& other) = default;

  int32_t Step();
  // Style 0 streak, 1 points, 2 points of ParticlePointSize(size).
  void Render(const CPoint& origin, const CRect& clip, int32_t style, int32_t size) const;
  // The screen position of a ground-plane point.
  static CPoint Project(int64_t x, int64_t y, int64_t z, const CPoint& origin);

  uint16_t m_nSteps = 0;
  uint16_t m_nBounces = 0;
  uint16_t m_nSpare = 0;
  uint32_t m_color = 0;
  uint16_t m_nMode = 2;
  uint32_t m_nLife = kUnlimitedLife;
  uint32_t m_nSpareWord = 0;
  int32_t m_x = 0, m_y = 0;
  int32_t m_z = -1;
  int32_t m_dx = 0, m_dy = 0;
  int32_t m_dz = 0;
  int32_t m_gravity = 1024;
};

int32_t ParticlePointSize(int32_t size);

namespace vortan {
// The video object's DrawParticle: Render with its clip rectangle.
void DrawParticle(CVideo& video, const CParticle& particle, const CPoint& origin, int32_t style, int32_t size);
}  // namespace vortan
