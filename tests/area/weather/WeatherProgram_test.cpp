// The whole program rains, then fogs, on the demo area through the automation mode: streaks blended at 0x55 over the tiles that move between frames, then fog over them, on the X server and in screenshots.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

int Ch(uint32_t c, int s) { return int(c >> s & 0xFF); }

struct RainCount {
  int changed = 0;
  int blended = 0;  // changed pixels that are the tile and the ambient grey at 0x55
  int brighter = 0; // changed pixels brighter than the tile in every channel
};

// What a picture shows over the plain area: the viewport's day ambient is
// 0x6E6E6E, so a streak pixel is tile x (255 - 0x55) / 255 + 0x6E x 0x55 / 255.
RainCount Count(const ScreenPicture& shown, const ScreenPicture& plain) {
  RainCount c;
  if (shown.width != plain.width || shown.height != plain.height) return c;
  for (int y = 0; y < plain.height; ++y)
    for (int x = 0; x < plain.width; ++x) {
      const uint32_t a = shown.At(x, y) & 0xFFFFFF, p = plain.At(x, y) & 0xFFFFFF;
      if (a == p) continue;
      ++c.changed;
      bool blend = true, bright = true;
      for (int s = 0; s < 24; s += 8) {
        const int want = (Ch(p, s) * (255 - 0x55) + 0x6E * 0x55) / 255;
        blend = blend && std::abs(Ch(a, s) - want) <= 3;
        bright = bright && Ch(a, s) > Ch(p, s);
      }
      c.blended += blend;
      c.brighter += bright;
    }
  return c;
}

int Differing(const ScreenPicture& a, const ScreenPicture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += (a.pixels[i] & 0xFFFFFF) != (b.pixels[i] & 0xFFFFFF);
  return n;
}

// The parameter is the back end: false OpenGL, true Direct3D.
class WeatherProgram : public ::testing::TestWithParam<bool> {};

TEST_P(WeatherProgram, RainThenFogOnTheDemoArea) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1280, 1024)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string user = home.str() + "/Documents/AreaRain";
  // Rain at its full level as a client receives it (word 0x0D), two
  // screenshots a few frames apart, then, a good while after the test has
  // been told to look at the rain on the X server, fog restored the same way
  // (0x07): it warms up for the 30 seconds of the demo area's FOGAREA row.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 2 then print('shown ' .. tostring(TestHook_ShowArea('VNDEMO', 0, 0))) end\n"
      "  if n == 3 then print('rain ' .. TestHook_SetWeatherState(0x0D)) end\n"
      "  if n == 20 then Meridian_TakeScreenshot() end\n"
      "  if n == 24 then Meridian_TakeScreenshot() end\n"
      "  if n == 28 then print('raining') end\n"
      "  if n == 100 then print('fog ' .. TestHook_SetWeatherState(0x07)) end\n"
      "  if n == 110 then Meridian_TakeScreenshot() end\n"
      "  if n == 115 then print('taken') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "AreaRain", "--user-folder", user, "--demo-area",
                           "--demo-weather", "--option", "Program Options/Cucumber/1", "--option",
                           GetParam() ? "Graphics/Backend/1" : "Graphics/Backend/0", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: raining", 60000));
  EXPECT_NE(run.log().find("LPRINT: shown true"), std::string::npos);
  EXPECT_NE(run.log().find("LPRINT: rain 13"), std::string::npos);
  const ScreenPicture plain = DemoAreaView();
  ASSERT_EQ(plain.width, 1024);

  // What the X server shows while it rains: streaks over the tiles.
  const unsigned long window = x.FindWindow("AreaRain - ");
  ASSERT_NE(window, 0u);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  const RainCount onScreen = Count(shown, plain);
  EXPECT_GT(onScreen.changed, 1000);
  EXPECT_GT(onScreen.blended, onScreen.changed * 9 / 10);

  ASSERT_TRUE(run.WaitForLog("LPRINT: taken", 60000));
  EXPECT_NE(run.log().find("LPRINT: fog 7"), std::string::npos);
  ScreenPicture foggy;
  ASSERT_TRUE(x.Capture(window, foggy));
  run.Signal(SIGKILL);
  run.Wait();

  const std::vector<std::string> shots = Screenshots(user + "/ScrnShot");
  ASSERT_EQ(shots.size(), 3u);
  ScreenPicture first, second, fog;
  ASSERT_TRUE(ReadPng(shots[0], first));
  ASSERT_TRUE(ReadPng(shots[1], second));
  ASSERT_TRUE(ReadPng(shots[2], fog));
  const RainCount a = Count(first, plain), b = Count(second, plain);
  EXPECT_GT(a.changed, 1000);
  EXPECT_GT(a.blended, a.changed * 9 / 10);
  EXPECT_GT(b.blended, b.changed * 9 / 10);
  EXPECT_GT(Differing(first, second), 500) << "the rain falls between the two frames";

  // The fog: light lilac (the demo area's FOGAREA row) from its point source
  // in the view (FOGPT), so a wide part of the view turns lighter.
  const RainCount f = Count(fog, plain), s = Count(foggy, plain);
  EXPECT_GT(f.brighter, 1024 * 768 / 20);
  EXPECT_GT(s.brighter, 1024 * 768 / 20);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, WeatherProgram, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "D3D9" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
