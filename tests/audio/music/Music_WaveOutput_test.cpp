// Songs played for real into OpenAL Soft's wave writer: the pieces in order, a crossing through a bridge, a fade's end and the heard position.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music/MusicPlayer.h"
#include "audio/music/MusicStreams.h"
#include "framework/core/Clock.h"
#include "framework/resources/ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;
using vortan::testing::ResourceTestEnv;
using vortan::testing::ScopedEnv;
using vortan::testing::WriteFile;

constexpr int kRate = 22050;

bool Compressed(const char*) { return true; }

// The mono 16-bit samples of the wave file; empty when it is none.
std::vector<int16_t> WaveSamples(const Bytes& wav) {
  std::vector<int16_t> out;
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(wav.data() + 8, "WAVE", 4)) return out;
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | uint32_t(wav[at + 7]) << 24;
    if (!std::memcmp(wav.data() + at, "data", 4)) {
      // The writer may leave the size unset when it was not closed cleanly.
      size_t bytes = std::min<size_t>(size, wav.size() - at - 8);
      out.resize(bytes / 2);
      std::memcpy(out.data(), wav.data() + at + 8, out.size() * 2);
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

long FirstLoud(const std::vector<int16_t>& s) {
  for (size_t i = 0; i < s.size(); ++i)
    if (std::abs(s[i]) > 1000) return long(i);
  return -1;
}

long LastLoud(const std::vector<int16_t>& s) {
  for (size_t i = s.size(); i-- > 0;)
    if (std::abs(s[i]) > 1000) return long(i);
  return -1;
}

// Frequency by zero crossings over [from, to) seconds after `start`.
double Frequency(const std::vector<int16_t>& s, long start, double from, double to) {
  size_t a = size_t(start + long(from * kRate)), b = std::min(s.size(), size_t(start + long(to * kRate)));
  int crossings = 0;
  for (size_t i = a + 1; i < b; ++i)
    if ((s[i - 1] < 0) != (s[i] < 0)) ++crossings;
  return b > a ? crossings / (2.0 * double(b - a) / kRate) : 0;
}

// One process per run: the library reads its driver and configuration once.
struct WaveRun {
  ResourceTestEnv env;
  std::string wav = env / "out.wav";
  ScopedEnv drivers{"ALSOFT_DRIVERS", "wave"};
  ScopedEnv conf{"ALSOFT_CONF", env / "alsoft.conf"};
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  WaveRun() {
    WriteFile(env / "alsoft.conf", "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                       wav + "\n");
    device = alcOpenDevice(nullptr);
    context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
      std::fprintf(stderr, "no wave device\n");
      std::exit(2);
    }
    streamInit(4, 32768, kRate);
    musicInit(Compressed);
    setMusicFolder("install:/music/", "acm");
  }
  void Tone(const std::string& relative, double freq, double seconds) {
    std::filesystem::create_directories(std::filesystem::path(env / relative).parent_path());
    if (vortan::testing::RunFixtureGen({"acm", env / relative, "--rate", std::to_string(kRate), "--rows", "1000",
                                        "--tone", std::to_string(freq), "--seconds", std::to_string(seconds)}) != 0)
      std::exit(3);
  }
  // Services the music as the mixer would, for `ms` of real time.
  static void Play(int ms) {
    for (int t = 0; t < ms; t += 10) {
      streamService();
      MusicUpdate();
      vortan::ClockSleep(10);
    }
  }
  std::vector<int16_t> Finish() {
    musicShutdown();
    streamShutdown();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return WaveSamples(vortan::testing::ReadFile(wav).value_or(Bytes()));
  }
};

bool Near(double value, double expected, double tolerance) { return std::fabs(value - expected) <= tolerance; }

void PlayTonesAndStop() {
  WaveRun run;
  run.Tone("music/tone/tonea.acm", 440, 1.0);
  run.Tone("music/tone/toneb.acm", 660, 1.0);
  WriteFile(run.env / "music/tone.mus", std::string("tone\n2\na\nb\n"));
  const char* names[] = {"tone.mus"};
  loadPlaylists(names, 1);
  const uint64_t begin = vortan::ClockMilliseconds();
  if (forceSong(0, 0, 0) != 0) std::exit(4);
  WaveRun::Play(3300);
  const double elapsed = double(vortan::ClockMilliseconds() - begin) / 1000.0;
  const int32_t entry = getHeardEntry(), offset = getHeardOffset();
  stopMusic();
  std::vector<int16_t> s = run.Finish();
  long start = FirstLoud(s);
  if (start < 0) std::exit(5);
  double f1 = Frequency(s, start, 0.2, 0.8), f2 = Frequency(s, start, 1.2, 1.8), f3 = Frequency(s, start, 2.2, 2.8);
  // Pieces of 44100 bytes play a, b, a, b...: the heard pair names a
  // position near the bytes played so far (within one buffer).
  const double played = elapsed * kRate * 2;
  double best = 1e12;
  for (int k = 0; k < 4; ++k) best = std::min(best, std::fabs((k * 2 + entry) * 44100.0 + offset - played));
  std::fprintf(stderr, "tones %.0f %.0f %.0f Hz; heard entry %d offset %d after %.2f s (%.0f bytes off)\n", f1, f2, f3,
               entry, offset, elapsed, best);
  bool ok = Near(f1, 440, 15) && Near(f2, 660, 20) && Near(f3, 440, 15) && entry >= 0 && best <= 32768;
  std::exit(ok ? 0 : 6);
}

void CrossThroughBridgeAndFade() {
  WaveRun run;
  // The first piece outlasts the bytes that priming reads, so the request
  // made after the start decides the crossing.
  run.Tone("music/calm/calma.acm", 440, 3.5);
  run.Tone("music/calm/calmbr1.acm", 550, 1.0);
  run.Tone("music/fight/fighta.acm", 880, 3.0);
  WriteFile(run.env / "music/calm.mus", std::string("calm\n1\na @tag br1\n"));
  WriteFile(run.env / "music/fight.mus", std::string("fight\n1\na\n"));
  const char* names[] = {"calm.mus", "fight.mus"};
  loadPlaylists(names, 2);
  const uint64_t begin = vortan::ClockMilliseconds();
  if (forceSong(0, 0, 0) != 0) std::exit(4);
  queueSong(1, 0, 0);
  WaveRun::Play(5000);
  // On a busy machine the loop runs late; the fade is timed from its start.
  const double fadeStart = double(vortan::ClockMilliseconds() - begin) / 1000.0;
  fadeToSong(-1, 0, 0, 1500);
  for (int t = 0; t < 3000 && musicGetStream(); t += 10) WaveRun::Play(10);
  const bool stopped = musicGetStream() == nullptr;
  std::vector<int16_t> s = run.Finish();
  long start = FirstLoud(s), end = LastLoud(s);
  if (start < 0) std::exit(5);
  double f1 = Frequency(s, start, 1.0, 3.0), f2 = Frequency(s, start, 3.7, 4.3), f3 = Frequency(s, start, 4.7, 4.95);
  double fadeEnd = double(end - start) / kRate;
  std::fprintf(stderr, "tones %.0f %.0f %.0f Hz; fade from %.2f s, sound ends %.2f s after it began; stopped %d\n", f1,
               f2, f3, fadeStart, fadeEnd, stopped);
  // The fade lasts 1.5 s; the sound falls below the floor a little before
  // its end, within one buffer (0.74 s).
  bool ok = Near(f1, 440, 15) && Near(f2, 550, 20) && Near(f3, 880, 30) && stopped &&
            Near(fadeEnd, fadeStart + 1.5, 0.75);
  std::exit(ok ? 0 : 6);
}

TEST(MusicWaveOutput, TonesPlayInOrderAndTheHeardPositionFollows) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayTonesAndStop(), ::testing::ExitedWithCode(0), "tones");
}

TEST(MusicWaveOutput, CrossingThroughABridgeThenAFadeEndsTheMusic) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CrossThroughBridgeAndFade(), ::testing::ExitedWithCode(0), "tones");
}

}  // namespace
