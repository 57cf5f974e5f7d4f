// The weather drawn in a real window on both back ends and judged on what the X server shows: rain streaks at alpha 0x55, the fog in its table colours, a bolt inside the viewport.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "area/weather/AreaWeather.h"
#include "area/weather/WeatherDisplay.h"
#include "framework/app/Kestra.h"
#include "framework/core/Random.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "support/BackendScreen.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kW = 320, kH = 240;
// The viewport leaves a margin of the window that nothing may touch.
const CRect kViewport(20, 16, 300, 224);
constexpr uint32_t kGround = 0x204060;  // red 0x60, green 0x40, blue 0x20 (red low)

int Ch(uint32_t c, int s) { return int(c >> s & 0xFF); }
// The X server's 0xRRGGBB of a draw colour (red in the low byte).
uint32_t Shown(uint32_t c) { return uint32_t(Ch(c, 0)) << 16 | uint32_t(Ch(c, 8)) << 8 | uint32_t(Ch(c, 16)); }
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(Ch(a, s) - Ch(b, s)) > tolerance) return false;
  return true;
}
bool Inside(int x, int y) {
  return x >= kViewport.left && x < kViewport.right && y >= kViewport.top && y < kViewport.bottom;
}

// The parameter picks the back end: true Direct3D, false OpenGL.
class WeatherScreen : public BackendScreen {
 protected:
  WeatherScreen() : BackendScreen("weather") {}

  void SetUp() override {
    BackendScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The target's picture is the window, one pixel per virtual pixel.
    video_.m_nWidth = kW;
    video_.m_nHeight = kH;
  }

  // The ground, then the weather over the viewport (view at world (100, 50)),
  // presented; what the server shows of the window.
  ScreenPicture Draw(CWeatherDisplay& display, CAreaWeather& weather) {
    WeatherDrawView view;
    view.viewport = kViewport;
    view.viewPosition = CPoint(100, 50);
    return Present([&] {
      DrawFillRect(CRect(0, 0, kW, kH), CRect(0, 0, kW, kH), kGround | 0xFF000000u);
      display.RenderWeather(weather, view, &video_);
    });
  }

  CVideo video_;
};

TEST_P(WeatherScreen, FullRainDrawsStreaksAtAlpha55InsideTheView) {
  SeedRand15(4);
  CRecordingWeatherServices services;
  CAreaWeather weather(&services);
  weather.SetView(CRect(100, 50, 100 + kViewport.right - kViewport.left, 50 + kViewport.bottom - kViewport.top));
  WeatherAreaFacts area;
  area.weatherFlag = true;
  weather.ReceiveState(&area, nullptr, 10, 0x0D);  // rain, level 12
  ASSERT_EQ(weather.m_rainDensity, 250);
  for (int f = 0; f < 20; ++f) weather.Tick(10, &area, nullptr);  // the drops have fallen for a while
  CWeatherDisplay display;
  display.SetWeather(weather.m_lightCap, CAreaWeather::kRain, 12, 0);
  display.m_currentAmbient = 0xE0E0E0;
  const ScreenPicture shown = Draw(display, weather);
  ASSERT_GE(shown.width, kW);
  const uint32_t ground = Shown(kGround);
  uint32_t streak = 0;
  for (int s = 0; s < 24; s += 8) streak |= uint32_t((Ch(ground, s) * (255 - 0x55) + 0xE0 * 0x55) / 255) << s;
  int outside = 0, changed = 0, blended = 0, top = kH, bottom = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t c = shown.At(x, y) & 0xFFFFFF;
      if (c == ground) continue;
      if (!Inside(x, y)) {
        ++outside;
        continue;
      }
      ++changed;
      blended += Near(c, streak, 3);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(changed, 300);
  EXPECT_GT(blended, changed * 9 / 10) << "one streak over the ground at 0x55 of the ambient";
  // The streaks fill the view's band from near its top to near its bottom.
  EXPECT_LT(top, kViewport.top + 40);
  EXPECT_GT(bottom, kViewport.bottom - 40);
  // Without rain shown nothing is drawn.
  display.SetWeather(0xFFFFFF, CAreaWeather::kNone, 0, 0);
  const ScreenPicture dry = Draw(display, weather);
  int wet = 0;
  for (uint32_t c : dry.pixels) wet += (c & 0xFFFFFF) != ground;
  EXPECT_EQ(wet, 0);
}

TEST_P(WeatherScreen, FullSnowDrawsFlakesInTheTintInsideTheView) {
  SeedRand15(6);
  CRecordingWeatherServices services;
  CAreaWeather weather(&services);
  weather.SetView(CRect(100, 50, 100 + kViewport.right - kViewport.left, 50 + kViewport.bottom - kViewport.top));
  WeatherAreaFacts area;
  area.weatherFlag = true;
  weather.ReceiveState(&area, nullptr, 10, 0x0E);  // snow, level 12
  ASSERT_EQ(weather.m_snowDensity, 250);
  for (int f = 0; f < 10; ++f) weather.Tick(10, &area, nullptr);
  CWeatherDisplay display;
  display.SetWeather(weather.m_lightCap, CAreaWeather::kSnow, 12, 0);
  const ScreenPicture shown = Draw(display, weather);
  ASSERT_GE(shown.width, kW);
  const uint32_t ground = Shown(kGround);
  int outside = 0, flakes = 0, tinted = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t c = shown.At(x, y) & 0xFFFFFF;
      if (c == ground) continue;
      if (!Inside(x, y)) ++outside;
      ++flakes;
      tinted += Near(c, 0xE5E5E5, 2);  // the white tint x 230 / 256
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(flakes, 100);
  EXPECT_EQ(tinted, flakes);
}

TEST_P(WeatherScreen, FogShowsItsTableColoursByDensity) {
  CRecordingWeatherServices services;
  services.fog.contrast = 0;  // alpha = the density
  services.fog.dense = 0x0000FF;  // red
  services.fog.thin = 0xFF0000;   // blue
  services.fog.opacity = 1.0f;
  CAreaWeather weather(&services);
  WeatherAreaFacts area;
  area.weatherFlag = true;
  weather.SetWeather(&area, nullptr, 10, CAreaWeather::kFog);
  ASSERT_TRUE(weather.IsFogActive());
  // Left half of the grid dense (200), right half thin (50): cell 3 starts
  // at world x -164 + 3 x 68 = 40, the view at x 100.
  for (int32_t j = 0; j < CFogSolver::kSide; ++j)
    for (int32_t i = 0; i < CFogSolver::kSide; ++i)
      weather.m_fog.m_shownFrame[size_t(CFogSolver::IX(i, j))] = i <= 4 ? 200.0f : 50.0f;
  CWeatherDisplay display;
  display.SetWeather(0xFFFFFF, CAreaWeather::kFog, 4, 0);
  const ScreenPicture shown = Draw(display, weather);
  ASSERT_GE(shown.width, kW);
  const uint32_t ground = Shown(kGround);
  auto expect = [&](int a) {
    // colour = (thin (255 - a) + dense a) / 255 x 255/256, over the ground at a.
    uint32_t out = 0;
    const uint32_t thin = Shown(0xFF0000), dense = Shown(0x0000FF);
    for (int s = 0; s < 24; s += 8) {
      const int fog = (Ch(thin, s) * (255 - a) + Ch(dense, s) * a) / 255 * 255 / 256;
      out |= uint32_t((fog * a + Ch(ground, s) * (255 - a)) / 255) << s;
    }
    return out;
  };
  // Cell 4 spans world x 108..176: screen 28..96; cell 6 from 244: screen 164.
  EXPECT_TRUE(Near(shown.At(50, 120), expect(200), 6)) << std::hex << shown.At(50, 120) << " " << expect(200);
  EXPECT_TRUE(Near(shown.At(200, 120), expect(50), 6)) << std::hex << shown.At(200, 120) << " " << expect(50);
  // Outside the viewport the ground stays.
  int outside = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) outside += !Inside(x, y) && (shown.At(x, y) & 0xFFFFFF) != ground;
  EXPECT_EQ(outside, 0);
}

TEST_P(WeatherScreen, ABoltStaysInsideTheViewport) {
  SeedRand15(8);
  CRecordingWeatherServices services;
  CAreaWeather weather(&services);
  CWeatherDisplay display;
  // A point near the viewport's lower left corner: the jitter pulls the
  // bolt towards the edges.
  display.StrikeLightning(100 + 4, 50 + 200);
  const ScreenPicture shown = Draw(display, weather);
  ASSERT_GE(shown.width, kW);
  const uint32_t ground = Shown(kGround);
  int outside = 0, white = 0, drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t c = shown.At(x, y) & 0xFFFFFF;
      if (c == ground) continue;
      if (!Inside(x, y)) ++outside;
      ++drawn;
      white += Near(c, 0xFFFFFF, 8);
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(drawn, 200);
  EXPECT_GT(white, 20) << "the core";
  // A point outside the viewport draws no bolt.
  display.StrikeLightning(100 + 400, 50);
  const ScreenPicture none = Draw(display, weather);
  int any = 0;
  for (uint32_t c : none.pixels) any += (c & 0xFFFFFF) != ground;
  EXPECT_EQ(any, 0);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, WeatherScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "D3D9" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
