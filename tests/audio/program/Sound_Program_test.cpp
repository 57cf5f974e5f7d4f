// The program plays real sound: songs, a fade, a resume and a click through OpenAL Soft's wave writer, read back by frequency and level over time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

constexpr int kRate = 22050;

// The mono 16-bit samples of a wave file; empty when it is none.
std::vector<int16_t> WaveSamples(const Bytes& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(wav.data() + 8, "WAVE", 4)) return out;
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    if (!std::memcmp(wav.data() + at, "data", 4)) {
      size_t bytes = std::min<size_t>(size, wav.size() - at - 8);
      out.resize(bytes / 2);
      std::memcpy(out.data(), wav.data() + at + 8, out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// Level and frequency of the output over [from, to) milliseconds.
struct Window {
  double rms = 0;
  double hz = 0;
};

Window Measure(const std::vector<int16_t>& s, long fromMs, long toMs) {
  size_t a = size_t(std::max(0L, fromMs) * kRate / 1000), b = std::min(s.size(), size_t(toMs * kRate / 1000));
  Window w;
  if (b <= a + 1) return w;
  double sum = 0;
  int crossings = 0;
  for (size_t i = a; i < b; ++i) {
    sum += double(s[i]) * s[i];
    if (i > a && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  }
  w.rms = std::sqrt(sum / double(b - a));
  w.hz = crossings / (2.0 * double(b - a) / kRate);
  return w;
}

// The first millisecond at or after `fromMs` whose 20 ms window is louder
// than `level`; -1 when none.
long FirstLoudAfter(const std::vector<int16_t>& s, long fromMs, double level) {
  for (long t = fromMs; t * kRate / 1000 < long(s.size()); t += 5)
    if (Measure(s, t, t + 20).rms > level) return t;
  return -1;
}

// The milliseconds a log line "<prefix> at N ms" names; -1 when absent.
long LoggedMs(const std::string& log, const std::string& prefix) {
  size_t at = log.find(prefix);
  if (at == std::string::npos) return -1;
  long ms = -1;
  if (std::sscanf(log.c_str() + at + prefix.size(), " at %ld ms", &ms) != 1) return -1;
  return ms;
}

// The milliseconds of the first report, which must name the interface song.
long FirstReportMs(const std::string& log) {
  const std::string prefix = "Sound report: song ";
  size_t at = log.find(prefix);
  int song = -9, entry = 0, offset = 0;
  long ms = -1;
  if (at == std::string::npos ||
      std::sscanf(log.c_str() + at + prefix.size(), "%d entry %d offset %d at %ld ms", &song, &entry, &offset, &ms) != 4 ||
      song != 33)
    return -1;
  return ms;
}

// The script of the automation mode: the interface song runs from the first
// screen; at 2.5 s mode 3 fades to song 34; at 7 s a report and a stop at
// once; the click at 7.5 s in the silence; at 8 s song 34 again with mode 1.
const char kScript[] = R"(
local step = 0
function tick_cucumber()
  local song, entry, offset, ms = TestHook_ReportSong()
  if step == 0 and ms >= 2500 then step = 1; TestHook_StartSong(34, 3)
  elseif step == 1 and ms >= 7000 then step = 2; print("stopping with entry " .. entry); TestHook_StartSong(-1, 1)
  elseif step == 2 and ms >= 7500 then step = 3; TestHook_PlaySound("CLICK")
  elseif step == 3 and ms >= 8000 then step = 4; TestHook_StartSong(34, 1)
  elseif step == 4 and ms >= 10000 then step = 5; print("sound scene: done")
  end
end
)";

class SoundProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A display of its own: the program falls silent when its window loses
    // the focus, as another test's window would take it.
    ASSERT_TRUE(x.Start(1024, 768)) << "no private X server (Xvfb)";
    ASSERT_TRUE(WriteConf(wav()));
  }
  // OpenAL Soft's configuration: its wave writer puts the output in `file`.
  bool WriteConf(const std::string& file) const {
    return WriteFile(conf(), "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                 file + "\n");
  }
  std::string wav() const { return work.str() + "/out.wav"; }
  std::string conf() const { return work.str() + "/alsoft.conf"; }
  ProgramRunOptions Options(bool automation) const {
    ProgramRunOptions o;
    o.installFolder = install.str();
    o.home = home.str();
    o.env = {{"ALSOFT_DRIVERS", "wave"},
             {"ALSOFT_CONF", conf()},
             {"CUCUMBER_TEST_ROOT", work.str() + "/scene"},
             {"DISPLAY", x.display()}};
    // The player's volumes reach the mixer's channels: at 100 the levels
    // measured below are the sounds' own.
    for (const char* key : {"Volume Music", "Volume SFX", "Volume Voices", "Volume Ambients"})
      o.args.insert(o.args.end(), {"--set", "Program Options", key, "100"});
    if (automation) o.args.insert(o.args.end(), {"--set", "Program Options", "Cucumber", "1"});
    return o;
  }
  // Ends the run with SIGTERM, in order, and answers the wave file's samples.
  std::vector<int16_t> StopAndRead(ProgramRun& run) {
    run.Signal(SIGTERM);
    EXPECT_TRUE(run.Wait(10000)) << run.log();
    EXPECT_EQ(run.termSignal(), 0) << run.log();
    EXPECT_EQ(run.exitCode(), 0) << run.log();
    return WaveSamples(ReadFile(wav()).value_or(Bytes()));
  }

  XServer x;
  TempDir install, home, work;
};

TEST_F(SoundProgramTest, SongsFadeResumeAndTheClickReachTheOutput) {
  ASSERT_EQ(RunFixtureGen({"sound-install", install.str()}), 0);
  ASSERT_TRUE(WriteFile(work.str() + "/scene/cucumber.lua", std::string(kScript)));
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options(true)));
  ASSERT_TRUE(run.WaitForLog("sound scene: done", 40000)) << run.log();
  const std::string log = run.log();
  std::vector<int16_t> s = StopAndRead(run);
  ASSERT_GT(s.size(), size_t(kRate * 10)) << log;

  const long fadeAt = LoggedMs(log, "TestHook_StartSong(34, 3, 0)");
  const long stopAt = LoggedMs(log, "TestHook_StartSong(-1, 1, 0)");
  const long clickAt = LoggedMs(log, "TestHook_PlaySound(CLICK, 5)");
  const long resumeAt = LoggedMs(log, "TestHook_StartSong(34, 1, 0)");
  ASSERT_TRUE(fadeAt > 0 && stopAt > fadeAt && clickAt > stopAt && resumeAt > clickAt) << log;
  // The song was heard in its second entry (1100 Hz) when it stopped.
  ASSERT_NE(log.find("stopping with entry 1"), std::string::npos) << log;

  // The interface song starts at once, with its 440 Hz entry, then 550 Hz:
  // it sounds by the first tick's report, which already names it.
  const long firstReport = FirstReportMs(log);
  ASSERT_GE(firstReport, 0) << log;
  const long start = FirstLoudAfter(s, 0, 2000);
  ASSERT_GE(start, 0);
  EXPECT_LE(start, firstReport + 150);
  Window first = Measure(s, start + 100, start + 1800);
  EXPECT_NEAR(first.hz, 440, 10);
  EXPECT_GT(first.rms, 6000);
  EXPECT_NEAR(Measure(s, start + 2100, fadeAt - 50).hz, 550, 15);

  // Mode 3: the level falls over 1500 ms, then song 34 sounds at 880 Hz.
  Window early = Measure(s, fadeAt + 200, fadeAt + 400), late = Measure(s, fadeAt + 1100, fadeAt + 1300);
  EXPECT_GT(early.rms, late.rms * 2) << early.rms << " " << late.rms;
  EXPECT_NEAR(late.hz, 550, 20);
  long onset = -1;
  for (long t = fadeAt + 500; t < fadeAt + 2500 && onset < 0; t += 10)
    if (Measure(s, t, t + 40).hz > 800 && Measure(s, t, t + 40).rms > 6000) onset = t;
  ASSERT_GE(onset, 0);
  // A fade ends on a tick, so it may end a little late, never early.
  EXPECT_GE(onset - fadeAt, 1400);
  EXPECT_LE(onset - fadeAt, 1800);
  EXPECT_NEAR(Measure(s, onset + 100, onset + 1800).hz, 880, 15);

  // Stopped at once: silence until the click (2000 Hz, about 150 ms), where
  // it was asked for, then silence again until mode 1 resumes. The wave file
  // runs ahead of the log's clock by up to a mixing period (1024 frames,
  // 46 ms here: a change made within one sounds from its start) plus the few
  // tens of milliseconds by which the device starts before the mixer notes
  // the open, so the sounds are found in the file and the silences judged
  // between them. On a loaded machine the stop may show up to a couple of
  // hundred milliseconds off, so that silence is judged from 250 ms after it.
  const long click = FirstLoudAfter(s, stopAt + 100, 2000);
  ASSERT_GE(click, 0);
  EXPECT_GE(click, clickAt - 120);
  EXPECT_LE(click, clickAt + 200);
  EXPECT_LT(Measure(s, stopAt + 250, click - 30).rms, 200);
  EXPECT_NEAR(Measure(s, click + 20, click + 130).hz, 2000, 60);

  // Mode 1 again resumes at the heard entry: 1100 Hz, not the first entry.
  const long resumed = FirstLoudAfter(s, click + 250, 2000);
  ASSERT_GE(resumed, 0);
  EXPECT_GE(resumed, resumeAt - 120);
  EXPECT_LT(resumed - resumeAt, 300);
  EXPECT_LT(Measure(s, click + 250, resumed - 30).rms, 200);
  EXPECT_NEAR(Measure(s, resumed + 100, resumed + 1500).hz, 1100, 20);
}

TEST_F(SoundProgramTest, DisableSoundWritesNoWaveFile) {
  ASSERT_EQ(RunFixtureGen({"sound-install", install.str()}), 0);
  ASSERT_TRUE(WriteFile(work.str() + "/scene/cucumber.lua",
                        std::string("function tick_cucumber() TestHook_ReportSong() end\n")));
  ProgramRunOptions o = Options(true);
  o.args.insert(o.args.end(), {"--set", "Program Options", "Disable Sound", "1"});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.WaitForLog("Sound report: song -1 entry -1", 30000)) << run.log();
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(10000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  EXPECT_FALSE(std::filesystem::exists(wav()));
}

// A wave writer whose file takes no samples (a full disk) loses its device.
// The program says so once, in its log, and goes on with sound down rather
// than silently with a device that looks open.
TEST_F(SoundProgramTest, ALostOutputDeviceIsLoggedAndSoundGoesDown) {
  ASSERT_EQ(RunFixtureGen({"sound-install", install.str()}), 0);
  ASSERT_TRUE(WriteConf("/dev/full"));
  ASSERT_TRUE(WriteFile(work.str() + "/scene/cucumber.lua",
                        std::string("function tick_cucumber() TestHook_ReportSong() end\n")));
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options(true)));
  const std::string lost = "ERROR: Sound: the output device \"";
  ASSERT_TRUE(run.WaitForLog(lost, 30000)) << run.log();
  const size_t at = run.log().find(lost);
  ASSERT_TRUE(run.WaitForLogAfter(at, "\" was lost after ", 1000)) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(at, "Sound report: song -1 entry -1 offset -1 at -1 ms", 10000)) << run.log();
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(10000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  EXPECT_EQ(run.log().find(lost, at + 1), std::string::npos) << run.log();
}

// The demo installation, started as ./run.sh starts it: its song plays.
TEST_F(SoundProgramTest, TheDemoPlaysItsSong) {
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(Options(false)));
  ASSERT_TRUE(run.WaitForLog("Vortan v", 30000)) << run.log();
  usleep(2500 * 1000);
  std::vector<int16_t> s = StopAndRead(run);
  const long start = FirstLoudAfter(s, 0, 1000);
  ASSERT_GE(start, 0) << run.log();
  EXPECT_NEAR(Measure(s, start + 100, start + 1000).hz, 440, 10);
}

}  // namespace
}  // namespace vortan::testing
