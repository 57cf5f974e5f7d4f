// Movie sound tests: the Vorbis track through OpenAL, its buffer limit, and what OpenAL Soft's wave output receives.
#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Movie_Fixtures.h"
#include "framework/core/Clock.h"

namespace vortan::testing {
namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;

// The test's own context opener, in the place of the audio layer's.
bool OpenTestContext() {
  if (alcGetCurrentContext()) return true;
  if (!g_device) g_device = alcOpenDevice(nullptr);
  if (g_device && !g_context) g_context = alcCreateContext(g_device, nullptr);
  return g_context && alcMakeContextCurrent(g_context);
}

void CloseTestContext() {
  alcMakeContextCurrent(nullptr);
  if (g_context) alcDestroyContext(g_context);
  if (g_device) alcCloseDevice(g_device);
  g_context = nullptr;
  g_device = nullptr;
}

class MovieSound : public ::testing::Test {
 protected:
  // No sound card is needed: the null device plays in real time.
  ScopedEnv drivers_{"ALSOFT_DRIVERS", "null"};
  void SetUp() override { SetMovieSoundContext(OpenTestContext); }
  void TearDown() override {
    SetMovieSoundContext(nullptr);
    CloseTestContext();
  }
};

ALint Queued(ALuint source) {
  ALint n = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &n);
  return n;
}

TEST_F(MovieSound, SoundTrackStartsItsSourceAndVolumeSetsTheGain) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:2 --sound 0.5"));
  ASSERT_TRUE(m.Parse());
  ALuint source = m.movie.GetSoundSource();
  ASSERT_NE(source, 0u);
  m.movie.SetVolume(0.25f);
  float gain = 0;
  alGetSourcef(source, AL_GAIN, &gain);
  EXPECT_FLOAT_EQ(gain, 0.25f);
  for (int i = 0; i < 200 && !m.movie.IsFinished(); ++i) m.movie.UpdateFrame();
  EXPECT_GT(Queued(source), 0);
  ALint state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 2);
}

TEST_F(MovieSound, NeverMoreThanSixtyBuffersWait) {
  TempDir dir;
  // Four seconds of sound read as fast as the loop runs: far more packets
  // than buffers before the device has played any.
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:1 --sound 4"));
  ASSERT_TRUE(m.Parse());
  ALuint source = m.movie.GetSoundSource();
  ASSERT_NE(source, 0u);
  ALint most = 0;
  bool emptied = false;
  ALint last = 0;
  for (int i = 0; i < 1000 && !m.movie.IsFinished(); ++i) {
    m.movie.UpdateFrame();
    ALint q = Queued(source);
    EXPECT_LT(q, 60) << "after call " << i;
    most = std::max(most, q);
    if (q < last - 30) emptied = true;
    last = q;
  }
  EXPECT_EQ(most, 59);
  EXPECT_TRUE(emptied);
}

TEST_F(MovieSound, MovieWithoutDeviceOrSoundTrackPlaysSilently) {
  TempDir dir;
  {
    MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:2"));
    ASSERT_TRUE(m.Parse());
    EXPECT_EQ(m.movie.UpdateFrame() + m.movie.UpdateFrame(), 2);
  }
  SetMovieSoundContext(nullptr);
  MovieUnderTest m(WriteMovie(dir, "b.webm", "--size 16x16 --color FF0000FF:2 --sound 0.3"));
  ASSERT_TRUE(m.Parse());
  EXPECT_EQ(m.movie.GetSoundSource(), 0u);
  int frames = 0;
  for (int i = 0; i < 100 && !m.movie.IsFinished(); ++i) frames += m.movie.UpdateFrame();
  EXPECT_EQ(frames, 2);
}

// The first and last sample louder than a quiet floor, in seconds, and the
// loudness between them; false when the file is no 16-bit wave.
struct WaveSpan {
  double start = 0, end = 0, rms = 0;
};
bool MeasureWave(const Bytes& wav, WaveSpan& span) {
  if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) || std::memcmp(wav.data() + 8, "WAVE", 4)) return false;
  uint32_t rate = 0, channels = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= wav.size()) {
    uint32_t size = wav[at + 4] | wav[at + 5] << 8 | wav[at + 6] << 16 | static_cast<uint32_t>(wav[at + 7]) << 24;
    const uint8_t* body = wav.data() + at + 8;
    if (!std::memcmp(wav.data() + at, "fmt ", 4) && size >= 16) {
      channels = body[2] | body[3] << 8;
      rate = body[4] | body[5] << 8 | body[6] << 16 | static_cast<uint32_t>(body[7]) << 24;
      bits = body[14] | body[15] << 8;
    }
    if (!std::memcmp(wav.data() + at, "data", 4)) {
      if (bits != 16 || !channels || !rate) return false;
      // The writer may leave the size unset when it was not closed cleanly.
      size_t bytes = std::min<size_t>(size, wav.size() - at - 8);
      size_t frames = bytes / (2 * channels);
      long first = -1, lastLoud = -1;
      for (size_t f = 0; f < frames; ++f) {
        int16_t s = static_cast<int16_t>(body[f * 2 * channels] | body[f * 2 * channels + 1] << 8);
        if (std::abs(s) > 1000) {
          if (first < 0) first = static_cast<long>(f);
          lastLoud = static_cast<long>(f);
        }
      }
      if (first < 0) return true;
      double sum = 0;
      for (long f = first; f <= lastLoud; ++f) {
        double s = static_cast<int16_t>(body[f * 2 * channels] | body[f * 2 * channels + 1] << 8);
        sum += s * s;
      }
      span.start = static_cast<double>(first) / rate;
      span.end = static_cast<double>(lastLoud) / rate;
      span.rms = std::sqrt(sum / static_cast<double>(lastLoud - first + 1));
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

// Plays a one-second tone paced by the frame delay, as a screen would, into
// OpenAL Soft's wave writer; exits 0 when the file holds about one second of
// sound. Runs in a process of its own: the library reads its driver and
// configuration once per process.
void PlayIntoWaveFile() {
  TempDir dir;
  std::string wav = dir / "out.wav";
  WriteFile(dir / "alsoft.conf",
            "[general]\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = " + wav + "\n");
  ScopedEnv drivers("ALSOFT_DRIVERS", "wave");
  ScopedEnv conf("ALSOFT_CONF", dir / "alsoft.conf");
  SetMovieSoundContext(OpenTestContext);
  {
    MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --fps 10 --color FF0000FF:10 --sound 1 --tone 440"));
    if (!m.Parse() || !m.movie.GetSoundSource()) {
      std::fprintf(stderr, "no movie or no sound source\n");
      std::exit(2);
    }
    for (int i = 0; i < 2000 && !m.movie.IsFinished(); ++i) {
      m.movie.UpdateFrame();
      ClockSleep(m.movie.GetFrameDelay());
    }
    ALint state = AL_PLAYING;
    for (int i = 0; i < 300 && state == AL_PLAYING; ++i) {
      ClockSleep(10);
      alGetSourcei(m.movie.GetSoundSource(), AL_SOURCE_STATE, &state);
    }
    ClockSleep(100);
  }
  SetMovieSoundContext(nullptr);
  CloseTestContext();
  WaveSpan span;
  if (!MeasureWave(ReadFile(wav).value_or(Bytes()), span)) {
    std::fprintf(stderr, "no 16-bit wave file was written\n");
    std::exit(3);
  }
  double length = span.end - span.start;
  std::fprintf(stderr, "sound from %.3f s to %.3f s, rms %.0f\n", span.start, span.end, span.rms);
  // The tone is at half of full scale; panned to two channels its rms is
  // near 7000, where silence or noise from a broken path is far below.
  std::exit(length > 0.85 && length < 1.1 && span.rms > 3000 ? 0 : 4);
}

TEST(MovieWaveOutput, SoundIsNotSilentAndLastsAsLongAsTheTrack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(PlayIntoWaveFile(), ::testing::ExitedWithCode(0), "sound from");
}

}  // namespace
}  // namespace vortan::testing
