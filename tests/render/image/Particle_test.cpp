// Particles: stepping, landing and bouncing, life, and the trail length.
#include <gtest/gtest.h>

#include <vector>

#include "render/image/Particle.h"

namespace {

// Checks a particle's flight, its step results and the points it draws. Step moves the particle
// once and returns 0 while it flies, 1 when it bounces and 2 when it is finished. Drawing is
// measured through the shared draw recorder, by comparing its vertex total before and after
// Render.
TEST(Particle, StepResults) {
  struct Case {
    const char* what;
    CParticle p;
    std::vector<int32_t> steps;
  };
  CParticle life3(0, 0, 1 << 20, 0, 0, 0, 0, 0, 0, 0);
  life3.m_nLife = 3;
  // The last argument 1 keeps the fall at 1024 a step: 3000, 1976, 952, then below ground on the
  // third step. With a growing speed it would already land on the second.
  CParticle sinking(0, 0, 3000, 0, 0, 0, 0, 0, 1024, 1);
  Case cases[] = {
      {"lands at once, two bounces", CParticle(0, 0, 0, 0, 0, 0, 0, 2, 1024, 0), {1, 1, 2}},
      {"life of three", life3, {0, 0, 0, 2}},
      {"default particle", CParticle(), {2}},
      {"sinks at a constant rate", sinking, {0, 0, 2}},
  };
  for (Case& c : cases) {
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(c.p.Step(), c.steps[i]) << c.what << " step " << i;
  }
}

TEST(Particle, FlightMovesAndCopiesClearTheSpareWord) {
  CParticle p(1000, 2000, 10 * 1024, 5, 7, 2048, 0xFF, 3, 1024, 0);
  EXPECT_EQ(p.Step(), 0);
  EXPECT_EQ(p.m_x, 1005);
  EXPECT_EQ(p.m_y, 2007);
  // The speed changes before the height: 2048 - 1024 = 1024, and that new speed is added to 10 *
  // 1024.
  EXPECT_EQ(p.m_dz, 1024);
  EXPECT_EQ(p.m_z, 11 * 1024);
  EXPECT_EQ(p.m_nSteps, 1);
  p.m_nSpareWord = 9;
  CParticle q(p);
  EXPECT_EQ(q.m_nSpareWord, 0u);
  EXPECT_EQ(q.m_x, 1005);
  EXPECT_EQ(CParticle::Project(4096, 4096, 1024, CPoint(1, 1)), CPoint(3, 1));
}

TEST(Particle, PointSizes) {
  const int32_t want[] = {1, 1, 1, 2, 2, 3, 1, 1};
  for (int32_t s = 0; s < 8; ++s) EXPECT_EQ(ParticlePointSize(s), want[s]) << s;
}

}  // namespace

#include "render/draw/DrawInterface.h"

namespace {

// Vertices the recorder holds (no back end here, so nothing is flushed).
int32_t RecordedVertices() {
  const vortan::DrawRecorder& r = vortan::TheDrawRecorder();
  int32_t n = 0;
  for (int32_t i = 0; i < r.BatchCount(); ++i) n += std::max(0, r.Batch(i).count);
  return n;
}

// The trail has one point plus the smaller of steps and bounces: 10 steps with 4 bounces give 5, 3
// steps with 9 give 4.
TEST(Particle, TrailLengthFollowsStepsAndBounces) {
  if (vortan::TheDrawRecorder().Backend()) GTEST_SKIP() << "a device is attached";
  struct Case {
    uint16_t steps, bounces;
    int32_t points;
  } cases[] = {{0, 0, 1}, {0, 5, 1}, {10, 4, 5}, {3, 9, 4}};
  for (const Case& c : cases) {
    CParticle p(100 << 10, 100 << 10, 50 << 10, 0, 0, 0, 0xFF, c.bounces, 1024, 0);
    p.m_nSteps = c.steps;
    const int32_t before = RecordedVertices();
    p.Render(CPoint(), CRect(0, 0, 1000, 1000), 1, 0);
    EXPECT_EQ(RecordedVertices() - before, c.points) << c.steps << "/" << c.bounces;
  }
  // Points outside the clip rectangle are left out; other styles draw nothing.
  CParticle p(100 << 10, 100 << 10, 50 << 10, 0, 0, 0, 0xFF, 3, 1024, 0);
  p.m_nSteps = 3;
  int32_t before = RecordedVertices();
  // The particle is at x = 100, right of a clip rectangle that ends at 50.
  p.Render(CPoint(), CRect(0, 0, 50, 50), 2, 3);
  p.Render(CPoint(), CRect(0, 0, 1000, 1000), 7, 3);
  EXPECT_EQ(RecordedVertices(), before);
}

}  // namespace
