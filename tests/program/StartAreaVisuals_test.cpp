// Whole program: the start area's static animation and a looping glow show on the X server's pixels and in a screenshot, and its ambient sound reaches OpenAL Soft's wave output.
#include <gtest/gtest.h>
#include <signal.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kRate = 22050;

// The generator's start-area visuals (vgen/startvisuals.py).
constexpr int kLampX = 200, kLampY = 300, kLampHalf = 12;
constexpr uint32_t kLampColours[2] = {0xFF00FF, 0x00FFFF};
constexpr int kGlowX = 550, kGlowY = 300, kGlowRx = 40, kGlowRy = 24;
constexpr uint32_t kGlowColour = 0xC8C8C8, kGlowCellColour = 0xFFFF00;
constexpr double kBirdsHz = 660;

std::vector<int16_t> WaveSamples(const Bytes& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(wav.data() + 8, "WAVE", 4)) return out;
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    const uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    if (!std::memcmp(wav.data() + at, "data", 4)) {
      out.resize(std::min<size_t>(size, wav.size() - at - 8) / 2);
      std::memcpy(out.data(), wav.data() + at + 8, out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// Level and zero-crossing frequency of the last `ms` milliseconds.
void MeasureTail(const std::vector<int16_t>& s, long ms, double& rms, double& hz) {
  // The program stops its sounds a moment before it closes the device, so
  // the file ends in near silence whose one-step wobble around zero would
  // count as crossings (tens of milliseconds of it on a loaded machine): the
  // tail is measured up to the last audible sample.
  size_t end = s.size();
  while (end > 0 && std::abs(int(s[end - 1])) <= 64) --end;
  const size_t n = std::min(end, size_t(ms * kRate / 1000)), a = end - n;
  double sum = 0;
  int crossings = 0;
  for (size_t i = a; i < end; ++i) {
    sum += double(s[i]) * s[i];
    if (i > a && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  rms = n > 0 ? std::sqrt(sum / double(n)) : 0;
  hz = n > 0 ? crossings / (2.0 * double(n) / kRate) : 0;
}

// Pixels of `colour` inside the box and outside it within `margin`.
struct Count {
  int inside = 0, around = 0;
};
Count CountColour(const ScreenPicture& p, uint32_t colour, int left, int top, int right, int bottom, int margin) {
  Count c;
  for (int y = top - margin; y < bottom + margin; ++y)
    for (int x = left - margin; x < right + margin; ++x) {
      if (x < 0 || y < 0 || x >= p.width || y >= p.height || (p.At(x, y) & 0xFFFFFF) != colour) continue;
      (x >= left && x < right && y >= top && y < bottom ? c.inside : c.around) += 1;
    }
  return c;
}

const char kScript[] = R"(
n = 0
function tick_cucumber()
  n = n + 1
  if n == 2 then
    print('loaded ' .. tostring(TestHook_LoadArea('AR0100')))
    print('shown ' .. tostring(TestHook_ShowArea('AR0100', 0, 0)))
    print('glow ' .. TestHook_CreateVisualEffect('VNGLOW', 550, 300))
  end
  if n >= 2 then TestHook_RunVisibleArea() end
  if n == 40 then Meridian_TakeScreenshot() end
  if n == 45 then print('drawn') end
end
)";

TEST(StartAreaVisualsProgram, LanternAndGlowOnTheScreenAndInTheShotAndTheBirdsInTheOutput) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home, work;
  const std::string wav = work.str() + "/out.wav", conf = work.str() + "/alsoft.conf";
  ASSERT_TRUE(WriteFile(conf, "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                  wav + "\n"));
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--name", "StartVisuals", "--user-folder",
                           home.str() + "/Documents/StartVisuals", "--start-area", "--option",
                           "Program Options/Cucumber/1", "--option", "Program Options/Volume Ambients/100",
                           "--cucumber", kScript}),
            0);
  ASSERT_EQ(RunFixtureGen({"sound-tables", install.str()}), 0);
  ProgramRunOptions options = ProgramOnServer(x, install, home);
  options.env.push_back({"ALSOFT_DRIVERS", "wave"});
  options.env.push_back({"ALSOFT_CONF", conf});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: drawn", 120000)) << run.log();
  const std::string log = run.log();
  EXPECT_NE(log.find("LPRINT: loaded true"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: shown true"), std::string::npos) << log;
  EXPECT_EQ(log.find("LPRINT: glow -1"), std::string::npos) << log;
  EXPECT_NE(log.find("Area sound VNBIRDS: channel 1, looping, volume 100"), std::string::npos) << log;

  const unsigned long window = x.FindWindow("StartVisuals - ");
  ASSERT_NE(window, 0u) << log;
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  ASSERT_EQ(shown.width, 1024);
  // The lantern fills its 24 x 24 frame with one of its two colours, and
  // nothing of them lies beside it.
  const int area = (2 * kLampHalf) * (2 * kLampHalf);
  Count lamp[2];
  for (int k = 0; k < 2; ++k)
    lamp[k] = CountColour(shown, kLampColours[k], kLampX - kLampHalf, kLampY - kLampHalf, kLampX + kLampHalf,
                          kLampY + kLampHalf, 16);
  EXPECT_EQ(lamp[0].inside + lamp[1].inside, area) << lamp[0].inside << " " << lamp[1].inside;
  EXPECT_EQ(lamp[0].around + lamp[1].around, 0);
  // The glow: an ellipse of its level round the point, with the effect's
  // own 8 x 8 cell over its middle.
  const Count glow = CountColour(shown, kGlowColour, kGlowX - kGlowRx, kGlowY - kGlowRy, kGlowX + kGlowRx + 1,
                                 kGlowY + kGlowRy + 1, 16);
  const double ellipse = 3.14159265 * kGlowRx * kGlowRy - 64;
  EXPECT_GT(glow.inside, ellipse * 0.9) << glow.inside;
  EXPECT_LT(glow.inside, ellipse * 1.1) << glow.inside;
  EXPECT_EQ(glow.around, 0);
  EXPECT_EQ(CountColour(shown, kGlowCellColour, kGlowX - 4, kGlowY - 4, kGlowX + 4, kGlowY + 4, 16).inside, 64);
  EXPECT_EQ(shown.At(kGlowX + kGlowRx - 4, kGlowY) & 0xFFFFFF, kGlowColour);
  EXPECT_NE(shown.At(kGlowX + kGlowRx + 4, kGlowY) & 0xFFFFFF, kGlowColour);

  // The program's own screenshot shows the effect cell and its glow alike.
  const std::vector<std::string> shots = Screenshots(home.str() + "/Documents/StartVisuals/ScrnShot");
  ASSERT_EQ(shots.size(), 1u) << log;
  ScreenPicture shot;
  ASSERT_TRUE(ReadPng(shots[0], shot));
  EXPECT_EQ(CountColour(shot, kGlowCellColour, kGlowX - 4, kGlowY - 4, kGlowX + 4, kGlowY + 4, 16).inside, 64);
  const Count glowShot = CountColour(shot, kGlowColour, kGlowX - kGlowRx, kGlowY - kGlowRy, kGlowX + kGlowRx + 1,
                                     kGlowY + kGlowRy + 1, 16);
  EXPECT_EQ(glowShot.inside, glow.inside);
  EXPECT_EQ(glowShot.around, 0);

  // The ambient sound loops on: the output's last second is its tone.
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
  const std::vector<int16_t> samples = WaveSamples(ReadFile(wav).value_or(Bytes()));
  ASSERT_GT(samples.size(), size_t(kRate)) << run.log();
  double rms = 0, hz = 0;
  MeasureTail(samples, 1000, rms, hz);
  EXPECT_GT(rms, 2000);
  EXPECT_NEAR(hz, kBirdsHz, 15);
}

}  // namespace
}  // namespace vortan::testing
