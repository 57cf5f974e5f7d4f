// The weather state over recording services and viewport: starts, levels, the packed word, time skips and sounds.
#include "area/weather/AreaWeather.h"

#include <gtest/gtest.h>

#include "area/weather/RecordingWeatherView.h"
#include "framework/core/Random.h"

namespace {

using View = vortan::testing::RecordingWeatherView;

// Rain probability 100 takes chance out of whether rain starts, so the tests only have to allow
// for a random phase length. The lightning value picks the storm density.
WeatherAreaFacts RainyArea(uint16_t lightning = 0) {
  WeatherAreaFacts a;
  a.weatherFlag = true;
  a.rainProbability = 100;
  a.lightningProbability = lightning;
  return a;
}

}  // namespace

TEST(AreaWeather, StartsOnlyOnWholeHoursInWeatherAreas) {
  vortan::SeedRand15(3);
  CRecordingWeatherServices s;
  CAreaWeather w(&s);
  View v;
  WeatherAreaFacts a = RainyArea(40);
  // Ticks 1 to 4499 fall short of the first whole hour, 4500, so even certain rain must not start
  // here.
  for (uint32_t now = 1; now < 4500; ++now) w.Tick(now, &a, &v);
  EXPECT_EQ(w.m_kind, CAreaWeather::kNone);
  WeatherAreaFacts dry = a;
  dry.weatherFlag = false;
  w.Tick(4500, &dry, &v);
  EXPECT_EQ(w.m_kind, CAreaWeather::kNone);
  // The dry area's tick has already used time 4500. Clearing the last update lets the same hour be
  // ticked again, this time with the weather flag set.
  w.m_lastUpdate = 0;
  w.Tick(4500, &a, &v);
  ASSERT_EQ(w.m_kind, CAreaWeather::kRain);
  EXPECT_EQ(w.m_stormDensity, 0x80);  // lightning probability 40
  EXPECT_EQ(w.m_level, 0);
  EXPECT_TRUE(w.m_rising);
  // The full phase is 5400 ticks plus a random extension below 900, so the test checks a range and
  // not one value.
  EXPECT_GE(w.m_fullPhase, 5400);
  EXPECT_LT(w.m_fullPhase, 6300);
  // The extra 900 ticks are the six steps of 150 around the full phase, three rising and three
  // falling.
  EXPECT_EQ(w.m_endTime, 4500u + uint32_t(w.m_fullPhase) + 900u);
  ASSERT_FALSE(v.calls.empty());
  EXPECT_EQ(v.calls.back().density, 0x80);
  // Weather switched off: no start.
  CRecordingWeatherServices off;
  off.weatherOn = false;
  CAreaWeather w2(&off);
  w2.Tick(9000, &a, &v);
  EXPECT_EQ(w2.m_kind, CAreaWeather::kNone);
  // Both sides of each threshold are tested: 1 to 32 gives 0x40, 33 to 65 gives 0x80, and 66 gives
  // 0xC0. Only 0 means no storm.
  const struct {
    uint16_t p, d;
  } densities[] = {{0, 0}, {1, 0x40}, {32, 0x40}, {33, 0x80}, {65, 0x80}, {66, 0xC0}};
  for (auto c : densities) EXPECT_EQ(CAreaWeather::StormDensityFor(c.p), c.d) << c.p;
}

TEST(AreaWeather, LevelsRiseFullAndFallThenEnd) {
  vortan::SeedRand15(5);
  CRecordingWeatherServices s;
  CAreaWeather w(&s);
  View v;
  WeatherAreaFacts a = RainyArea();
  a.rainProbability = 0;  // no phase extension
  w.SetWeather(&a, &v, 1000, CAreaWeather::kRain);
  std::vector<uint16_t> levels{w.m_level};
  uint32_t now = 1000;
  int16_t maxDensity = 0;
  // The tick limit stops the loop if the weather never ends. With a full phase of 5400 the end is
  // due near 1000 + 5400 + 900 = 7300.
  while (w.m_kind != CAreaWeather::kNone && now < 20000) {
    w.Tick(++now, &a, &v);
    if (levels.back() != w.m_level) levels.push_back(w.m_level);
    maxDensity = std::max(maxDensity, w.m_rainDensity);
    // Tick 1075 is 75 ticks into the first step of 150, so each channel has dropped by half of 75:
    // 255 - 37 = 218, or 0xDA.
    if (now == 1075) {
      EXPECT_EQ(w.m_lightCap, 0xDADADAu);  // halfway from 255 to 180
    }
  }
  EXPECT_EQ(levels, (std::vector<uint16_t>{0, 4, 8, 12, 8, 4, 0}));
  EXPECT_EQ(maxDensity, 250);
  EXPECT_EQ(w.m_kind, CAreaWeather::kNone);
  EXPECT_EQ(w.m_lightCap, CAreaWeather::kWhite);
  // The sounds followed: some storm and rain volumes, then both stopped and
  // the ambient sounds back at 100 percent.
  ASSERT_FALSE(s.played.empty());
  int32_t loudest = 0;
  for (auto& p : s.played) loudest = std::max(loudest, p.volume);
  EXPECT_EQ(loudest, 100);
  ASSERT_FALSE(s.ambient.empty());
  EXPECT_EQ(s.ambient.back(), 100);
  EXPECT_GE(w.m_earliestNextStart, 4500u);
  EXPECT_LT(w.m_earliestNextStart, 4500u + 108000u);
}

TEST(AreaWeather, PackedWordAndClientState) {
  CRecordingWeatherServices s;
  s.multiplayer = true;
  s.client = true;
  CAreaWeather w(&s);
  View v;
  WeatherAreaFacts a = RainyArea();
  // In the packed word 0x0109 the low digit 9 is rain (1) plus level 8, and 0x0100 marks the level
  // as rising.
  w.ReceiveState(&a, &v, 5000, 0x0109);
  EXPECT_EQ(w.m_kind, CAreaWeather::kRain);
  EXPECT_EQ(w.m_level, 8);
  EXPECT_EQ(w.m_stormDensity, 0);
  EXPECT_TRUE(w.m_rising);
  EXPECT_EQ(w.GetPackedState(), 0x0109);
  ASSERT_FALSE(v.calls.empty());
  EXPECT_EQ(v.calls.back().kind, 1);
  EXPECT_EQ(v.calls.back().level, 8);
  // A client never starts weather itself nor sends the word.
  w.SetWeather(&a, &v, 6000, CAreaWeather::kSnow);
  EXPECT_EQ(w.m_kind, CAreaWeather::kRain);
  EXPECT_TRUE(s.sent.empty());
  // The host sends its state.
  CRecordingWeatherServices host;
  host.multiplayer = true;
  CAreaWeather h(&host);
  h.SetWeather(&a, &v, 100, CAreaWeather::kRain);
  ASSERT_FALSE(host.sent.empty());
  EXPECT_EQ(host.sent.back(), 0x0101);
  // In multiplayer the full phase is exactly 5400, even though this area's rain probability of 100
  // would lengthen it in single player.
  EXPECT_EQ(h.m_fullPhase, 5400);
}

TEST(AreaWeather, TimeSkipSetsTheLevelForTheElapsedTime) {
  const uint32_t step = CAreaWeather::kStep;
  // Offsets count from the start at 1000. The top level is reached after three steps and already
  // counts as falling. Level 0 near the end is still rain: 5400 + 5 * 150 + 3 = 6153 comes before
  // the end at 6300, while 6305 is past it.
  struct {
    uint32_t after;  // ticks after the start
    uint16_t level;
    bool rising, ended;
  } cases[] = {
      {10, 0, true, false},
      {step + 1, 4, true, false},
      {2 * step, 8, true, false},
      {3 * step + 100, 12, false, false},
      {5400 + 3 * step, 8, false, false},
      {5400 + 4 * step, 4, false, false},
      {5400 + 5 * step + 3, 0, false, false},
      {5400 + 6 * step + 5, 0, false, true},
  };
  for (const auto& c : cases) {
    CRecordingWeatherServices s;
    s.multiplayer = true;  // full phase 5400
    CAreaWeather w(&s);
    View v;
    WeatherAreaFacts a = RainyArea();
    w.SetWeather(&a, &v, 1000, CAreaWeather::kRain);
    w.OnTimeSkipped(1000 + c.after, &v);
    if (c.ended) {
      EXPECT_EQ(w.m_kind, CAreaWeather::kNone) << c.after;
      continue;
    }
    EXPECT_EQ(w.m_kind, CAreaWeather::kRain) << c.after;
    EXPECT_EQ(w.m_level, c.level) << c.after;
    EXPECT_EQ(w.m_rising, c.rising) << c.after;
    // The next step is timed from the moment of the skip, not from the original schedule. At level
    // 12 the wait is a whole full phase, otherwise one step.
    EXPECT_EQ(w.m_nextStep, c.level == 12 ? 1000 + c.after + 5400 : 1000 + c.after + step) << c.after;
    if (c.level == 12) {
      EXPECT_EQ(w.m_rainDensity, 250);
    }
  }
}

TEST(AreaWeather, AreaChangeStopsRainSoundsAndAmbientVolume) {
  CRecordingWeatherServices s;
  CAreaWeather w(&s);
  View v;
  WeatherAreaFacts a = RainyArea();
  // The packed word only restores the state; Resume then starts the sounds. Without 0x0100 the
  // level is not rising.
  w.SetPackedState(0x000D);  // rain, level 12
  w.Resume(&a, &v, 100);
  EXPECT_TRUE(w.m_stormPlaying);
  EXPECT_EQ(w.GetAmbientVolumePercent(), 0);
  w.OnAreaChanged(true, &a);
  EXPECT_FALSE(w.m_stormPlaying);
  EXPECT_FALSE(w.m_rainPlaying);
  // The two stops are the storm and the rain sound, and with both silent the ambient volume
  // returns to 100.
  EXPECT_EQ(s.stopped.size(), 2u);
  EXPECT_EQ(w.GetAmbientVolumePercent(), 100);
  w.OnAreaChanged(false, &a);
  EXPECT_TRUE(w.m_rainPlaying);
  // Code 0x10 fades over the first fifth of a step.
  w.m_stormSoundCode = 0x10;
  // A fifth of a 150-tick step is 30 ticks, so 15 ticks in leaves half the volume.
  w.m_stormSoundTime = 15;
  EXPECT_EQ(w.GetAmbientVolumePercent(), 50);
  w.m_stormSoundTime = 30;
  EXPECT_EQ(w.GetAmbientVolumePercent(), 0);
  // Resume in an area without the weather flag ends the weather.
  WeatherAreaFacts dry;
  w.SetPackedState(0x0105);
  w.Resume(&dry, &v, 200);
  EXPECT_EQ(w.m_kind, CAreaWeather::kNone);
}
