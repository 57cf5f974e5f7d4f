// The shown area's weather on the world-screen stand-in: a storm's first strike brightens the viewport's tint, the light cap and rain level reach it, the view steers the particles.
#include "area/viewport/WeatherTestHooks.h"

#include <gtest/gtest.h>

#include "area/viewport/Meridian.h"
#include "framework/core/Random.h"

namespace vortan {
namespace {

TEST(ShownAreaWeather, AStormStrikesOnTheNextStepAndTheViewportShowsIt) {
  SeedRand15(21);
  CMeridian view;
  view.m_viewportRect = CRect(0, 0, 640, 480);  // no tiles loaded: set as InitViewport would
  view.m_viewPosition = CPoint(300, 200);
  ShownAreaWeather& w = TheShownAreaWeather();
  w.facts.lightningProbability = 90;
  w.weather.SetWeather(&w.facts, &w.display, w.now, CAreaWeather::kRain);
  ASSERT_EQ(w.weather.m_stormDensity, 0xC0);
  EXPECT_EQ(w.display.m_lightningTimer, 0);
  StepShownAreaWeather(view);
  EXPECT_EQ(w.display.m_strikeCount, 1);
  EXPECT_EQ(view.m_flashAddition, w.display.m_flashAddition);
  EXPECT_EQ(view.m_lightCap, w.weather.m_lightCap);
  // The flash adds to every channel of the tint (up to 255).
  const uint32_t g = view.m_flashAddition & 0xFF;
  EXPECT_EQ(view.ComputeTint(false) & 0xFF, std::min<uint32_t>(255, (view.m_lightCap & 0xFF) + g));
  // The drops were spread over the view the viewport shows.
  EXPECT_EQ(w.weather.m_view, CRect(300, 200, 940, 680));
  w.weather.EndWeather(&w.facts, &w.display, w.now);
  StepShownAreaWeather(view);
  EXPECT_EQ(view.m_nRainLevel, 0);
}

}  // namespace
}  // namespace vortan
