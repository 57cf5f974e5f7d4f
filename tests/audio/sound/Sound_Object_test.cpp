// Sound objects on the null OpenAL driver: attenuation, area rules, variance, channels, wfx settings and what OpenAL was told.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/Sound.h"
#include "audio/SoundMixer.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Random.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xffff);
  Put16(b, v >> 16);
}
void PutTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// A PCM RIFF file of `bytes` bytes of data; `perSecond` overrides the
// header's byte rate when not ~0.
Bytes Wav(uint16_t channels, uint16_t bits, uint32_t rate, uint32_t bytes, uint32_t perSecond = ~0u) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 36 + bytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, channels);
  Put32(b, rate);
  Put32(b, perSecond != ~0u ? perSecond : rate * channels * bits / 8);
  Put16(b, uint16_t(channels * bits / 8));
  Put16(b, bits);
  PutTag(b, "data");
  Put32(b, bytes);
  for (uint32_t i = 0; i < bytes; ++i) b.push_back(uint8_t(i * 37));
  return b;
}

// Effect settings: signature, then radius, flags, pitch and volume variance.
Bytes Wfx(int32_t radius, uint32_t flags, int32_t pitch, int32_t volume, size_t size = 8 + 256) {
  Bytes b(8, 'W');
  Put32(b, uint32_t(radius));
  Put32(b, flags);
  Put32(b, uint32_t(pitch));
  Put32(b, uint32_t(volume));
  b.resize(size, 0);
  return b;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mixer.OpenDevice());
    RegisterResource("TONE", 4, Wav(1, 16, 22050, 4410));
  }
  void TearDown() override {
    mixer.Shutdown();
  }
  static float Gain(uint32_t source) {
    ALfloat g = -1;
    alGetSourcef(source, AL_GAIN, &g);
    return g;
  }
  static bool Playing(uint32_t source) {
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
  }
  CSoundMixer mixer;
  ScopedProcessSoundMixer source{&mixer};
};

TEST_F(SoundTest, DistanceAttenuationAndTheListener) {
  mixer.SetActiveArea(7);
  CSound s("TONE", 100, 2, 0, 0x7fffffff, 0);
  s.SetChannel(2, 7);
  mixer.SetListenerPosition(0, 0, 0);
  ASSERT_TRUE(s.PlayAt(60, 0, 0, 0));
  EXPECT_EQ(s.GetAttenuation(), 85);
  ASSERT_NE(s.GetSource(), 0u);
  EXPECT_NEAR(Gain(s.GetSource()), 0.85f, 1e-6);
  EXPECT_TRUE(Playing(s.GetSource()));

  // Out of range: true, attenuation 0, nothing started.
  CSound far("TONE", 100, 2, 0, 0x7fffffff, 0);
  far.SetChannel(2, 7);
  EXPECT_TRUE(far.PlayAt(100, 0, 0, 0));
  EXPECT_EQ(far.GetAttenuation(), 0);
  EXPECT_EQ(far.GetSource(), 0u);

  // Positions far beyond 32-bit squares still count as out of range.
  EXPECT_TRUE(far.PlayAt(2000000000, 2000000000, 0, 0));
  EXPECT_EQ(far.GetSource(), 0u);

  // No listener: true and silent; a looping sound starts once the listener
  // comes into range.
  mixer.SetListenerPosition(-1, 0, 0);
  CSound loop("TONE", 100, 2, 1, 0x7fffffff, 0);
  loop.SetChannel(2, 7);
  ASSERT_TRUE(loop.SetLooping(1));
  EXPECT_TRUE(loop.PlayAt(10, 10, 0, 0));
  EXPECT_EQ(loop.GetAttenuation(), 0);
  EXPECT_EQ(loop.GetSource(), 0u);
  mixer.SetListenerPosition(0, 0, 0);
  ASSERT_NE(loop.GetSource(), 0u);
  EXPECT_TRUE(Playing(loop.GetSource()));
  EXPECT_EQ(loop.GetAttenuation(), 100);
}

TEST_F(SoundTest, AreaRulesKeepNothing) {
  mixer.SetActiveArea(3);
  CSound other("TONE", 0, 2, 1, 0x7fffffff, 0);
  other.SetChannel(2, 4);
  EXPECT_FALSE(other.Play(0));
  EXPECT_FALSE(other.PlayAt(1, 1, 0, 0));
  CSound none("TONE", 0, 2, 1, 0x7fffffff, 0);
  EXPECT_FALSE(none.PlayAt(1, 1, 0, 0));
  EXPECT_TRUE(mixer.Voices().empty());
  EXPECT_TRUE(mixer.LoopingSounds().empty());
  // A missing resource fails the play.
  CSound missing("NOSUCH", 0, 2, 0, 0x7fffffff, 0);
  EXPECT_FALSE(missing.Play(0));
}

// The first loaded area's slot is 0, which is an area like any other: its
// sounds play positioned while it shows and not while another does; a sound
// of no area plays unpositioned in any area and never positioned.
TEST_F(SoundTest, TheFirstAreaSlotIsAnAreaAndNoAreaIsApart) {
  mixer.SetListenerPosition(0, 0, 0);
  mixer.SetActiveArea(0);
  CSound first("TONE", 100, 2, 0, 0x7fffffff, 0);
  first.SetChannel(2, 0);
  EXPECT_TRUE(first.PlayAt(10, 0, 0, 0));
  EXPECT_NE(first.GetSource(), 0u);
  first.Stop();
  CSound none("TONE", 100, 2, 0, 0x7fffffff, 0);
  none.SetChannel(2, CSound::kNoArea);
  EXPECT_FALSE(none.PlayAt(10, 0, 0, 0));
  mixer.SetActiveArea(1);
  EXPECT_FALSE(first.PlayAt(10, 0, 0, 0));
  EXPECT_FALSE(first.Play(0));
  EXPECT_TRUE(none.Play(0));
  none.Stop();
  // Showing another area drops the first area's looping voice, which comes
  // back with its area.
  mixer.SetActiveArea(0);
  CSound loop("TONE", 100, 2, 1, 0x7fffffff, 0);
  loop.SetChannel(2, 0);
  ASSERT_TRUE(loop.SetLooping(1));
  ASSERT_TRUE(loop.PlayAt(10, 0, 0, 0));
  ASSERT_NE(loop.GetSource(), 0u);
  mixer.SetActiveArea(1);
  EXPECT_EQ(loop.GetSource(), 0u);
  mixer.SetActiveArea(0);
  EXPECT_NE(loop.GetSource(), 0u);
  loop.Stop();
}

TEST_F(SoundTest, VolumeVarianceStaysInRange) {
  SeedRand15(1234);
  CSound s("TONE", 0, 1, 0, 0x7fffffff, 0);
  s.SetVolumeVariance(10);
  for (int32_t start : {50, 3, 97}) {
    ASSERT_TRUE(s.SetVolume(start));
    bool low = false, high = false;
    for (int i = 0; i < 200; ++i) {
      int32_t before = s.GetVolume();
      ASSERT_TRUE(s.Play(1));
      int32_t delta = s.GetVolume() - before;
      EXPECT_GE(s.GetVolume(), 1);
      EXPECT_LE(s.GetVolume(), 100);
      if (before > 10 && before < 91) {
        EXPECT_GE(delta, -10);
        EXPECT_LE(delta, 9);
        low |= delta == -10;
        high |= delta == 9;
      }
    }
    if (start == 50) {
      EXPECT_TRUE(low && high);
    }
  }
}

TEST_F(SoundTest, ChannelPriorityLoopingAndRelease) {
  CSound s("TONE", 0, 0, 0, 0x7fffffff, 0);
  EXPECT_TRUE(s.SetChannel(25, 0));
  EXPECT_EQ(s.GetChannel(), 20);
  EXPECT_EQ(s.GetPriority(), 0);
  EXPECT_TRUE(s.SetChannel(-1, 0));
  EXPECT_EQ(s.GetChannel(), 20);
  EXPECT_TRUE(s.SetChannel(5, 0));
  EXPECT_EQ(s.GetPriority(), 1500);
  s.SetPriority(250);
  EXPECT_EQ(s.GetPriority(), 1599);

  EXPECT_FALSE(s.SetLooping(2));
  EXPECT_TRUE(s.SetLooping(1));
  EXPECT_FALSE(s.SetReleaseWhenDone(true));
  EXPECT_TRUE(s.SetReleaseWhenDone(false));
  EXPECT_TRUE(s.SetLooping(0));
  EXPECT_TRUE(s.SetReleaseWhenDone(true));
  EXPECT_FALSE(s.SetLooping(1));

  // Releasing on a queue channel is refused, and a releasing sound moved to
  // one lands on the last channel with priority 0.
  mixer.SetChannelMode(9, 1);
  CSound q("TONE", 0, 9, 0, 0x7fffffff, 0);
  EXPECT_FALSE(q.SetReleaseWhenDone(true));
  EXPECT_FALSE(s.SetChannel(9, 0));
  EXPECT_EQ(s.GetChannel(), 20);
  EXPECT_EQ(s.GetPriority(), 0);
}

TEST_F(SoundTest, DurationFromTheWaveFormat) {
  RegisterResource("SECOND", 4, Wav(2, 16, 44100, 44100 * 4));
  RegisterResource("NORATE", 4, Wav(2, 16, 44100, 400, 0));
  struct Case {
    const char* name;
    uint32_t ms;
  } cases[] = {{"SECOND", 1000}, {"TONE", 100}, {"NORATE", 0}, {"NOSUCH", 0}, {"", 0}};
  for (const Case& c : cases) {
    CSound s(c.name, 0, 0, 0, 0x7fffffff, 0);
    EXPECT_EQ(s.GetDuration(), c.ms) << c.name;
  }
}

TEST_F(SoundTest, BufferFormatsReadBackFromOpenAL) {
  struct Case {
    const char* name;
    uint16_t channels, bits;
  } cases[] = {{"M8", 1, 8}, {"M16", 1, 16}, {"S8", 2, 8}, {"S16", 2, 16}};
  for (const Case& c : cases) {
    RegisterResource(c.name, 4, Wav(c.channels, c.bits, 11025, 1000));
    CSound s(c.name, 0, 1, 0, 0x7fffffff, 0);
    ASSERT_TRUE(s.SetVolume(50));
    ASSERT_TRUE(s.Play(0)) << c.name;
    ALint v = 0;
    alGetBufferi(s.GetBuffer(), AL_CHANNELS, &v);
    EXPECT_EQ(v, c.channels) << c.name;
    alGetBufferi(s.GetBuffer(), AL_BITS, &v);
    EXPECT_EQ(v, c.bits) << c.name;
    alGetBufferi(s.GetBuffer(), AL_FREQUENCY, &v);
    EXPECT_EQ(v, 11025) << c.name;
    // Unpositioned set-up: relative at the origin, the buffer attached, the
    // gain volume x channel volume.
    alGetSourcei(s.GetSource(), AL_SOURCE_RELATIVE, &v);
    EXPECT_EQ(v, AL_TRUE);
    alGetSourcei(s.GetSource(), AL_BUFFER, &v);
    EXPECT_EQ(uint32_t(v), s.GetBuffer());
    EXPECT_NEAR(Gain(s.GetSource()), 0.5f, 1e-6);
    s.Stop();
  }
}

// A WAVC header naming more PCM than the player takes fails the start and
// leaves no buffer; just under the cap is prepared (and decodes short, as
// silence).
TEST_F(SoundTest, PcmAboveTheCapFailsTheStart) {
  auto wavc = [](uint32_t pcm) {
    Bytes b;
    PutTag(b, "WAVC");
    PutTag(b, "V1.0");
    Put32(b, pcm);
    Put32(b, 64);
    Put32(b, 28);
    Put16(b, 1);
    Put16(b, 16);
    Put16(b, 22050);
    Put16(b, 0);
    b.resize(b.size() + 64, 0x97);
    return b;
  };
  RegisterResource("HUGE", 4, wavc((256u << 20) + 2));
  CSound huge("HUGE", 0, 1, 0, 0x7fffffff, 0);
  EXPECT_FALSE(huge.Play(0));
  EXPECT_EQ(huge.GetBuffer(), 0u);
  EXPECT_EQ(huge.GetSource(), 0u);
  EXPECT_TRUE(mixer.Voices().empty());
  RegisterResource("SMALL", 4, wavc(4000));
  CSound small("SMALL", 0, 1, 0, 0x7fffffff, 0);
  EXPECT_TRUE(small.Play(0));
  EXPECT_NE(small.GetBuffer(), 0u);
}

TEST_F(SoundTest, EffectSettingsRecord) {
  RegisterResource("DIMMER", 4, Wav(1, 16, 22050, 441));
  RegisterResource("DIMMER", 5, Wfx(40, 1 | 2 | 8, 0, 5));
  RegisterResource("SHORTFX", 4, Wav(1, 16, 22050, 441));
  RegisterResource("SHORTFX", 5, Wfx(40, 1 | 2, 0, 0, 8 + 15));
  RegisterResource("NORAD", 4, Wav(1, 16, 22050, 441));
  RegisterResource("NORAD", 5, Wfx(-3, 2, 0, 0));

  CSound dim("DIMMER", 0, 1, 0, 0x7fffffff, 0);
  ASSERT_TRUE(dim.Play(0));
  EXPECT_TRUE(dim.IsDimming());
  EXPECT_EQ(dim.GetRange(), 40);
  EXPECT_EQ(mixer.GetChannelVolume(3, false), 75);
  EXPECT_EQ(mixer.GetChannelVolume(3, true), 100);

  CSound shortfx("SHORTFX", 0, 1, 0, 0x7fffffff, 0);
  int32_t range = shortfx.GetRange();
  ASSERT_TRUE(shortfx.Play(0));
  EXPECT_FALSE(shortfx.IsDimming());
  EXPECT_EQ(shortfx.GetRange(), range);

  CSound norad("NORAD", 0, 1, 0, 0x7fffffff, 0);
  ASSERT_TRUE(norad.Play(0));
  EXPECT_EQ(norad.GetRange(), 1);

  // The dimming ends when the dimming sound is found stopped.
  // Played again (and once more at a point) while it dims: still one hold.
  ASSERT_TRUE(dim.Play(1));
  mixer.SetActiveArea(2);
  dim.SetChannel(1, 2);
  ASSERT_TRUE(dim.PlayAt(0, 0, 0, 1));
  dim.Stop();
  EXPECT_FALSE(dim.IsPlaying(false));
  EXPECT_FALSE(dim.IsDimming());
  EXPECT_EQ(mixer.GetChannelVolume(3, false), 75);
  for (int i = 0; i < 25; ++i) mixer.DecayDimming();
  EXPECT_EQ(mixer.GetChannelVolume(3, false), 100);

  // A dimming sound destroyed while it plays gives its hold back.
  RegisterResource("LONGDIM", 4, Wav(1, 16, 22050, 22050 * 2 * 10));
  RegisterResource("LONGDIM", 5, Wfx(0, 1, 0, 0));
  {
    CSound gone("LONGDIM", 0, 1, 0, 0x7fffffff, 0);
    ASSERT_TRUE(gone.Play(0));
    ASSERT_TRUE(gone.IsPlaying(true));
    EXPECT_EQ(mixer.GetChannelVolume(3, false), 75);
  }
  for (int i = 0; i < 25; ++i) mixer.DecayDimming();
  EXPECT_EQ(mixer.GetChannelVolume(3, false), 100);
}

TEST_F(SoundTest, ReleasedSoundsOutliveTheirObjectAndQueuesForgetTheDead) {
  uint32_t source = 0;
  {
    CSound s("TONE", 0, 1, 0, 0x7fffffff, 0);
    ASSERT_TRUE(s.SetReleaseWhenDone(true));
    ASSERT_TRUE(s.Play(0));
    source = s.GetSource();
  }
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_EQ(mixer.Voices()[0].sound, nullptr);
  EXPECT_EQ(mixer.Voices()[0].source, source);
  EXPECT_TRUE(alIsSource(source));

  mixer.SetChannelMode(4, 1);
  CSound first("TONE", 0, 4, 0, 0x7fffffff, 0);
  ASSERT_TRUE(first.Play(0));
  {
    CSound second("TONE", 0, 4, 0, 0x7fffffff, 0);
    ASSERT_TRUE(second.Play(0));
    EXPECT_EQ(second.GetSource(), 0u);
  }
  // The queue no longer names the destroyed sound: servicing it is safe.
  first.Stop();
  mixer.ServiceQueues();
  mixer.ServiceQueues();
  EXPECT_TRUE(mixer.StopAllSounds());
}

TEST_F(SoundTest, DownMixerLeavesEverythingInert) {
  mixer.Shutdown();
  CSound s("TONE", 0, 1, 1, 0x7fffffff, 0);
  EXPECT_FALSE(s.Play(0));
  EXPECT_FALSE(s.Stop());
  EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(s.GetSource(), 0u);
  EXPECT_EQ(s.GetDuration(), 100u);
}

// An application whose answers the test sets: environmental audio, the
// positioned channels of the game and the first cutscene mode.
struct SoundApp : TestAppHost {
  SoundApp() {
    // The game's positioned channels: 2-4, 6-15 and 18-20.
    positionalChannels = 0x1Cu | 0xFFC0u | 0x1C0000u;
    environmentalAudio = true;
  }
};

class SoundAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer = &ownMixer;
    ASSERT_TRUE(mixer->OpenDevice());
    RegisterResource("TONE", 4, Wav(1, 16, 22050, 22050 * 2 * 10));
  }
  void TearDown() override { mixer->Shutdown(); }
  static ALint Int(uint32_t source, ALenum what) {
    ALint v = -1;
    alGetSourcei(source, what, &v);
    return v;
  }
  static float Float(uint32_t source, ALenum what) {
    ALfloat v = -1;
    alGetSourcef(source, what, &v);
    return v;
  }
  static void Position(uint32_t source, float out[3]) { alGetSource3f(source, AL_POSITION, &out[0], &out[1], &out[2]); }
  CSoundMixer ownMixer;
  ScopedProcessSoundMixer source{&ownMixer};
  SoundApp app;
  CSoundMixer* mixer = nullptr;
};

TEST_F(SoundAppTest, PositionedSourceSetUpAndTheNeverPositionedBit) {
  RegisterResource("FLAT", 4, Wav(1, 16, 22050, 22050 * 2 * 10));
  RegisterResource("FLAT", 5, Wfx(0, 16, 0, 0));
  mixer->SetActiveArea(7);
  mixer->SetListenerPosition(0, 0, 0);
  struct Case {
    const char* what;
    const char* resource;
    int32_t channel;
    bool environmental, positional, positioned;
  } cases[] = {
      {"positioned channel, played at a point", "TONE", 2, true, true, true},
      {"positioned channel, played without position", "TONE", 2, true, false, false},
      {"wfx bit 16", "FLAT", 2, true, true, false},
      {"channel 5 is not positioned", "TONE", 5, true, true, false},
      {"environmental audio off", "TONE", 2, false, true, false},
  };
  for (const Case& c : cases) {
    app.environmentalAudio = c.environmental;
    CSound s(c.resource, 100, c.channel, 0, 0x7fffffff, 0);
    s.SetChannel(c.channel, 7);
    ASSERT_TRUE(s.SetVolume(80));
    ASSERT_TRUE(c.positional ? s.PlayAt(60, 0, 3, 0) : s.Play(0)) << c.what;
    ASSERT_NE(s.GetSource(), 0u) << c.what;
    float at[3];
    Position(s.GetSource(), at);
    if (c.positioned) {
      // The source carries the point; the gain leaves the distance to OpenAL.
      EXPECT_EQ(Int(s.GetSource(), AL_SOURCE_RELATIVE), AL_FALSE) << c.what;
      EXPECT_EQ(at[0], 60.0f) << c.what;
      EXPECT_EQ(at[2], 3.0f) << c.what;
      EXPECT_EQ(Float(s.GetSource(), AL_REFERENCE_DISTANCE), 128.0f) << c.what;
      EXPECT_NEAR(Float(s.GetSource(), AL_GAIN), 0.80f, 1e-6) << c.what;
      s.SetPosition(10, 20, 0);
      Position(s.GetSource(), at);
      EXPECT_EQ(at[0], 10.0f) << c.what;
      EXPECT_EQ(at[1], 20.0f) << c.what;
    } else {
      EXPECT_EQ(Int(s.GetSource(), AL_SOURCE_RELATIVE), AL_TRUE) << c.what;
      EXPECT_EQ(at[0], 0.0f) << c.what;
      // Attenuation 85 at 60 px of range 100 is in the gain when played at a point.
      EXPECT_NEAR(Float(s.GetSource(), AL_GAIN), c.positional ? 0.68f : 0.80f, 1e-6) << c.what;
    }
    s.Stop();
  }
}

TEST_F(SoundAppTest, PitchVarianceBitStoresItAndDrawsOncePerStart) {
  RegisterResource("PITCH", 4, Wav(1, 16, 22050, 22050 * 2));
  RegisterResource("PITCH", 5, Wfx(0, 4, 3, 0));
  RegisterResource("NOPITCH", 4, Wav(1, 16, 22050, 22050 * 2));
  RegisterResource("NOPITCH", 5, Wfx(0, 0, 3, 0));
  SeedRand15(77);
  const int32_t first = Rand15(), second = Rand15();
  for (const char* name : {"PITCH", "NOPITCH"}) {
    CSound s(name, 0, 1, 0, 0x7fffffff, 0);
    SeedRand15(77);
    ASSERT_TRUE(s.Play(0)) << name;
    // The pitch of the source stays as it was.
    EXPECT_EQ(Float(s.GetSource(), AL_PITCH), 1.0f) << name;
    EXPECT_EQ(Rand15(), std::string(name) == "PITCH" ? second : first) << name;
  }
}

TEST_F(SoundAppTest, ChannelSixDimsTheOthersInTheFirstCutsceneMode) {
  CSound scene("TONE", 0, 6, 0, 0x7fffffff, 0);
  ASSERT_TRUE(scene.Play(0));
  EXPECT_FALSE(scene.IsDimming());
  scene.Stop();
  app.inCutscene = true;
  CSound other("TONE", 0, 5, 0, 0x7fffffff, 0);
  ASSERT_TRUE(other.Play(0));
  EXPECT_FALSE(other.IsDimming());
  ASSERT_TRUE(scene.Play(0));
  EXPECT_TRUE(scene.IsDimming());
  EXPECT_EQ(mixer->GetChannelVolume(5, false), 75);
  EXPECT_EQ(mixer->GetChannelVolume(6, true), 100);
  // Played again while still dimming: the dimming is held once, so it
  // ends with the sound.
  ASSERT_TRUE(scene.Play(1));
  scene.Stop();
  EXPECT_FALSE(scene.IsPlaying(false));
  for (int i = 0; i < 25; ++i) mixer->DecayDimming();
  EXPECT_EQ(mixer->GetChannelVolume(5, false), 100);
}

TEST_F(SoundAppTest, DefaultRangeIsTheVirtualHeightWhenTaller) {
  const int16_t saved = g_nVirtualHeight;
  for (int16_t height : {int16_t(600), int16_t(768), int16_t(1200)}) {
    g_nVirtualHeight = height;
    CSound s("TONE", 0, 2, 0, 0x7fffffff, 0);
    EXPECT_EQ(s.GetRange(), std::max<int32_t>(768, height)) << height;
    CSound given("TONE", 300, 2, 0, 0x7fffffff, 0);
    EXPECT_EQ(given.GetRange(), 300) << height;
  }
  g_nVirtualHeight = saved;
}

}  // namespace
}  // namespace vortan::testing
