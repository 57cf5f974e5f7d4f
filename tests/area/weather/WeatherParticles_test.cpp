// The weather's rain and snow particles over the view and its fog: spread, fall, respawn, wrap, density, the fog's settings, ticks, fade and texels.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "area/weather/AreaWeather.h"
#include "framework/core/Random.h"

namespace {

WeatherAreaFacts Area(const char* name = "AR0001") {
  WeatherAreaFacts a;
  a.weatherFlag = true;
  a.name = name;
  return a;
}

// Rain at its full level over a view at (200, 300), as a client gets it.
CAreaWeather FullRain(CRecordingWeatherServices& s, const CRect& view) {
  CAreaWeather w(&s);
  w.SetView(view);
  WeatherAreaFacts a = Area();
  w.ReceiveState(&a, nullptr, 100, 0x0D);
  return w;
}

float MaxDensity(const CAreaWeather& w, int32_t j0, int32_t j1) {
  float m = 0;
  for (int32_t j = j0; j <= j1; ++j)
    for (int32_t i = 1; i <= CFogSolver::kN; ++i) m = std::max(m, w.m_fog.m_shownFrame[size_t(CFogSolver::IX(i, j))]);
  return m;
}

}  // namespace

TEST(WeatherParticles, RainIsSpreadOverTheViewFallsAndFallsAgainFromAbove) {
  vortan::SeedRand15(11);
  CRecordingWeatherServices s;
  const CRect view(200, 300, 1224, 1068);
  CAreaWeather w = FullRain(s, view);
  ASSERT_EQ(w.m_kind, CAreaWeather::kRain);
  EXPECT_EQ(w.m_rainDensity, 250);
  ASSERT_EQ(w.m_rain.particles.size(), 750u);
  EXPECT_EQ(w.m_rain.Active(w.m_rainDensity), 750);
  EXPECT_EQ(w.m_rain.Active(50), 150);
  for (const CParticle& p : w.m_rain.particles) {
    const int32_t r = p.m_z >> 10;  // the one draw lifts and lowers alike
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 100);
    ASSERT_GE(p.m_x >> 10, 200);
    ASSERT_LT(p.m_x >> 10, 1224);
    ASSERT_GE((p.m_y >> 10) - r, 400);  // view top x 4/3
    ASSERT_LT((p.m_y >> 10) - r, 400 + 1024);
  }
  // Frames fall: every drop lands within 100 pixels' fall and starts again
  // at 100 pixels, inside the view across and below its top.
  WeatherAreaFacts a = Area();
  for (int f = 0; f < 30; ++f) w.Tick(100, &a, nullptr);
  int high = 0;
  for (const CParticle& p : w.m_rain.particles) {
    ASSERT_GE(p.m_x >> 10, 200);
    ASSERT_LT(p.m_x >> 10, 1224);
    ASSERT_GE(p.m_y >> 10, 400 + 100);
    ASSERT_LE(p.m_dz, 0);
    high += p.m_z > 50 * 1024;
  }
  EXPECT_GT(high, 0);
}

TEST(WeatherParticles, DropsThatLeaveAMovedViewWrapAndSnowDrifts) {
  vortan::SeedRand15(5);
  CRecordingWeatherServices s;
  CAreaWeather w = FullRain(s, CRect(0, 0, 1000, 750));
  w.SetView(CRect(300, 0, 1300, 750));
  WeatherAreaFacts a = Area();
  w.Tick(100, &a, nullptr);
  for (const CParticle& p : w.m_rain.particles) {
    ASSERT_GE(p.m_x >> 10, 300);
    ASSERT_LT(p.m_x >> 10, 1300);
  }
  // Only the active share steps: at density 50 the rest stands still.
  w.m_rainDensity = 50;
  const std::vector<CParticle> before = w.m_rain.particles;
  w.Tick(100, &a, nullptr);
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) moved += before[i].m_z != w.m_rain.particles[i].m_z;
  EXPECT_LE(moved, 150);
  EXPECT_GT(moved, 100);

  CAreaWeather snow(&s);
  snow.SetView(CRect(0, 0, 800, 600));
  snow.ReceiveState(&a, nullptr, 100, 0x0E);
  ASSERT_EQ(snow.m_snow.particles.size(), 250u);
  for (const CParticle& p : snow.m_snow.particles) {
    ASSERT_EQ(std::abs(p.m_dx), 1024);
    ASSERT_EQ(p.m_gravity, 500);
    ASSERT_EQ(p.m_nMode & 1, 1);
    ASSERT_GE(p.m_nSpare, 5);
    ASSERT_LT(p.m_nSpare, 10);
  }
  // Ending frees both systems.
  w.EndWeather(&a, nullptr, 200);
  snow.EndWeather(&a, nullptr, 200);
  EXPECT_TRUE(w.m_rain.particles.empty());
  EXPECT_TRUE(snow.m_snow.particles.empty());
}

TEST(WeatherFog, StartsWithTheAreaSettingsMovesEachFrameFadesAndEnds) {
  vortan::SeedRand15(2);
  CRecordingWeatherServices s;
  s.fog.opacity = 0.5f;
  s.fog.preDisperseSeconds = 2;
  CAreaWeather w(&s);
  WeatherAreaFacts a = Area("FOGGY");
  w.SetWeather(&a, nullptr, 1000, CAreaWeather::kFog);
  ASSERT_EQ(w.m_kind, CAreaWeather::kFog);
  ASSERT_TRUE(w.IsFogActive());
  ASSERT_EQ(s.fogKeys, std::vector<std::string>{"FOGGY"});
  EXPECT_FLOAT_EQ(w.m_fog.m_opacity, 0.5f);
  EXPECT_EQ(w.m_fogFrame, 0u) << "a script's fog has no warm-up";
  // Each frame is a fifth of a step, also between ticks; row sources
  // after the first frame.
  w.Tick(1001, &a, nullptr);
  EXPECT_EQ(w.m_fog.m_stepCounter, 1);
  EXPECT_FLOAT_EQ(w.m_fog.m_nextFrame[size_t(CFogSolver::IX(1, 1))], 200.0f);
  for (int f = 0; f < 9; ++f) w.Tick(1001, &a, nullptr);
  EXPECT_EQ(w.m_fog.m_stepCounter, 2);
  WeatherAreaFacts dry = a;
  dry.weatherFlag = false;
  w.Tick(1001, &dry, nullptr);
  EXPECT_EQ(w.m_fogFrame, 10u) << "no fog work outside weather areas";
  // Fading from 500 ticks before the end; the opacity falls as it is drawn.
  w.Tick(w.m_endTime - 500, &a, nullptr);
  EXPECT_FALSE(w.m_fog.m_fading);
  w.Tick(w.m_endTime - 499, &a, nullptr);
  EXPECT_TRUE(w.m_fog.m_fading);
  w.Tick(w.m_endTime + 2, &a, nullptr);
  EXPECT_EQ(w.m_kind, CAreaWeather::kNone);
  EXPECT_FALSE(w.IsFogActive());

  // A restored fog warms up: settings' seconds x 30 frames.
  CAreaWeather r(&s);
  r.ReceiveState(&a, nullptr, 5000, 0x07);
  ASSERT_TRUE(r.IsFogActive());
  EXPECT_EQ(r.m_fogFrame, 60u);
  EXPECT_EQ(r.m_fog.m_stepCounter, 12);
  // Without "Enable Fog" no fog starts.
  CRecordingWeatherServices off;
  off.fogOn = false;
  CAreaWeather n(&off);
  n.SetWeather(&a, nullptr, 1000, CAreaWeather::kFog);
  EXPECT_EQ(n.m_kind, CAreaWeather::kNone);
  EXPECT_FALSE(n.IsFogActive());
}

TEST(WeatherFog, ThePointSourceComesFromTheSettings) {
  CRecordingWeatherServices s;
  s.fog.pointSource = true;
  s.fog.amount = 30;
  s.fog.duration = 3;
  s.fog.x = 1000;
  s.fog.y = 500;
  CAreaWeather w(&s);
  WeatherAreaFacts a = Area();
  w.SetWeather(&a, nullptr, 1000, CAreaWeather::kFog);
  EXPECT_TRUE(w.m_fog.m_pointSource);
  EXPECT_EQ(w.m_fog.m_sourceX, (1000 + 164) / 68);
  EXPECT_EQ(w.m_fog.m_sourceY, (500 + 700) / 68);
  w.Tick(1001, &a, nullptr);
  EXPECT_FLOAT_EQ(w.m_fog.m_nextFrame[size_t(CFogSolver::IX(w.m_fog.m_sourceX, w.m_fog.m_sourceY))], 30.0f);
  EXPECT_FLOAT_EQ(w.m_fog.m_nextFrame[size_t(CFogSolver::IX(1, 1))], 0.0f) << "no row sources";
}

TEST(WeatherFog, ARestoredFogWarmsUpIntoTheViewOfTheAreaCorner) {
  // The row sources lie off the view of an area's top-left corner; a warm-up
  // of 30 seconds brings the fog into it, a few frames do not.
  vortan::SeedRand15(9);
  CRecordingWeatherServices s;
  s.fog.preDisperseSeconds = 30;
  CAreaWeather w(&s);
  WeatherAreaFacts a = Area();
  w.ReceiveState(&a, nullptr, 1000, 0x07);
  ASSERT_EQ(w.m_fogFrame, 900u);
  // Rows 11 to 21 lie under a view at (0, 0) of 1024 x 768.
  EXPECT_GT(MaxDensity(w, 11, 21), 20.0f);
  CAreaWeather cold(&s);
  cold.SetWeather(&a, nullptr, 1000, CAreaWeather::kFog);
  for (int f = 0; f < 20; ++f) cold.Tick(1001, &a, nullptr);
  EXPECT_LT(MaxDensity(cold, 11, 21), 1.0f);
}
