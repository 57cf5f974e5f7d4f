// The viewport's weather display: lightning after a storm starts, strikes, the bolt and its points.
#include "area/weather/WeatherDisplay.h"

#include <gtest/gtest.h>

#include "framework/core/Random.h"

TEST(WeatherDisplay, StormStrikesOnTheNextUpdateThenRearms) {
  vortan::SeedRand15(11);
  CRecordingLightningServices s;
  CWeatherDisplay d(&s);
  CAreaWeather w;
  WeatherAreaFacts a;
  a.weatherFlag = true;
  a.lightningProbability = 40;
  w.SetWeather(&a, &d, 100, CAreaWeather::kRain);
  EXPECT_EQ(d.m_stormDensity, 0x80);
  EXPECT_EQ(d.m_lightningTimer, 0);
  EXPECT_TRUE(d.m_rainShown);
  d.Update();
  EXPECT_EQ(d.m_strikeCount, 1);
  ASSERT_EQ(s.thunder.size(), 1u);
  EXPECT_GE(s.thunder[0].second, 40);  // level 0
  EXPECT_LT(s.thunder[0].second, 50);
  EXPECT_EQ(s.strikes, 0);  // 85 or below never strikes a creature
  // The flash ends within 15 frames, then the timer re-arms at 100..799.
  EXPECT_GE(d.m_flashTimer, 1);
  EXPECT_LE(d.m_flashTimer, 15);
  for (int i = 0; i < 16 && d.m_flashTimer > 0; ++i) d.Update();
  EXPECT_EQ(d.m_lightningTimer, -1);  // the flash end clears it
  d.Update();
  EXPECT_GE(d.m_lightningTimer, 100);
  EXPECT_LT(d.m_lightningTimer, 800);
  EXPECT_EQ(d.m_flashAddition, 0u);
  // Loud thunder at level 12 with strike chance 100 strikes a creature.
  d.m_rainLevel = 12;
  d.m_strikeChance = 100;
  d.m_lightningTimer = 1;
  d.Update();
  EXPECT_EQ(s.strikes, 1);
  // Ending the weather stops the lightning.
  d.SetWeather(0xFFFFFF, CAreaWeather::kNone, 0, 0);
  EXPECT_EQ(d.m_lightningTimer, -1);
  d.Update();
  EXPECT_EQ(d.m_lightningTimer, -1);
}

TEST(WeatherDisplay, BoltAndJaggedLines) {
  vortan::SeedRand15(2);
  CWeatherDisplay d;
  d.StrikeLightning(300, 200);
  EXPECT_TRUE(d.m_boltShown);
  for (int i = 0; i < 29; ++i) d.Update();
  EXPECT_TRUE(d.m_boltShown);
  d.Update();
  EXPECT_FALSE(d.m_boltShown);

  auto line = CWeatherDisplay::BuildJaggedLine(CPoint{0, 0}, CPoint{100, 20});
  ASSERT_EQ(line.size(), 12u);
  EXPECT_EQ(line.front().x, 0);
  EXPECT_EQ(line.back().x, 100);
  for (const CPoint& p : line) {
    EXPECT_GE(p.y, 0);
    EXPECT_LT(p.y, 30);
  }
  // A spread of 0 (start and end within 4 pixels) moves nothing.
  auto still = CWeatherDisplay::BoltPoints(CPoint{10, 10}, CPoint{13, 13});
  ASSERT_EQ(still.size(), 5u);
  for (const CPoint& p : still) {
    EXPECT_GE(p.x, 10);
    EXPECT_LE(p.x, 13);
  }
  auto bolt = CWeatherDisplay::BoltPoints(CPoint{300, 0}, CPoint{300, 400});
  EXPECT_EQ(bolt.back(), (CPoint{300, 400}));
  for (const CPoint& p : bolt) {
    EXPECT_GE(p.x, 300 - 50);
    EXPECT_LT(p.x, 300 + 50);
  }
}
