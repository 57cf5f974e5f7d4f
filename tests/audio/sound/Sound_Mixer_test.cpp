// The mixer on the null OpenAL driver: voice stealing, area changes, dimming, channel modes and volumes, queues, orphans and Disable Sound.
#include <gtest/gtest.h>

#include <AL/al.h>

#include <memory>
#include <vector>

#include "audio/Sound.h"
#include "audio/SoundMixer.h"
#include "support/TestSoundMixer.h"
#include "audio/music/MusicPlayer.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "support/CoreLuaState.h"
#include "support/ProcessSources.h"
#include "support/ResourceFixtures.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// Mono 16-bit PCM of `bytes` bytes at 22050 Hz.
Bytes Wav(uint32_t bytes) {
  Bytes b;
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto tag = [&b](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  put(36 + bytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(22050, 4);
  put(44100, 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(bytes, 4);
  b.resize(b.size() + bytes, 0x11);
  return b;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mixer.Initialize(8, CSoundMixer::kChannels);
    ASSERT_TRUE(mixer.IsInitialized());
    // Long enough to be still playing while a test runs.
    RegisterResource("LONG", 4, Wav(22050 * 2 * 30));
    RegisterResource("SHORT", 4, Wav(2));
  }
  void TearDown() override {
    sounds.clear();
    mixer.Shutdown();
  }
  // A sound on a channel (which sets its priority) in an area.
  CSound* Make(const char* name, int32_t channel, int32_t area = CSound::kNoArea, bool loop = false) {
    sounds.push_back(std::make_unique<CSound>(name, 0, channel, 0, 0x7fffffff, 0));
    CSound* s = sounds.back().get();
    s->SetChannel(channel, area);
    s->SetLooping(loop ? 1 : 0);
    return s;
  }
  static bool Playing(CSound* s) { return s->IsPlaying(true); }
  CSoundMixer mixer;
  ScopedProcessSoundMixer source{&mixer};
  std::vector<std::unique_ptr<CSound>> sounds;
};

TEST_F(MixerTest, EightVoicesOfEqualPriorityRefuseTheNinthAndAHigherOneStealsTheNewest) {
  // Channel 15 gives priority 500.
  std::vector<CSound*> eight;
  for (int i = 0; i < 8; ++i) {
    eight.push_back(Make("LONG", 15, CSound::kNoArea, i == 7));
    ASSERT_EQ(eight.back()->GetPriority(), 500);
    ASSERT_TRUE(eight.back()->Play(0));
  }
  ASSERT_EQ(mixer.Voices().size(), 8u);
  CSound* same = Make("LONG", 15);
  EXPECT_FALSE(same->Play(0));
  EXPECT_EQ(same->GetSource(), 0u);

  CSound* higher = Make("LONG", 15);
  higher->SetPriority(1);
  ASSERT_EQ(higher->GetPriority(), 501);
  ASSERT_TRUE(higher->Play(0));
  EXPECT_TRUE(Playing(higher));
  // The newest voice (the looping one) lost its voice and waits.
  EXPECT_EQ(eight[7]->GetSource(), 0u);
  EXPECT_TRUE(mixer.IsSuspended(eight[7]));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(Playing(eight[i])) << i;

  // A voice frees: the looping victim restarts.
  eight[0]->Stop();
  EXPECT_FALSE(mixer.IsSuspended(eight[7]));
  EXPECT_TRUE(Playing(eight[7]));
}

TEST_F(MixerTest, AreaChangeDropsOtherAreasVoicesAndTheirLoopsComeBack) {
  mixer.SetActiveArea(1);
  mixer.SetListenerPosition(0, 0, 0);
  CSound* loop = Make("LONG", 2, 1, true);
  CSound* once = Make("LONG", 2, 1, false);
  ASSERT_TRUE(loop->PlayAt(5, 5, 0, 0));
  ASSERT_TRUE(once->PlayAt(5, 5, 0, 0));
  ASSERT_TRUE(Playing(loop) && Playing(once));

  mixer.SetActiveArea(2);
  EXPECT_TRUE(mixer.Voices().empty());
  EXPECT_EQ(loop->GetSource(), 0u);
  EXPECT_EQ(once->GetSource(), 0u);
  EXPECT_TRUE(mixer.IsSuspended(loop));

  mixer.SetActiveArea(1);
  EXPECT_TRUE(Playing(loop));
  EXPECT_FALSE(Playing(once));
}

TEST_F(MixerTest, DimmingHoldsOnceAndDecaysInTwentyFiveSteps) {
  mixer.SetDimming(true);
  mixer.SetDimming(true);
  EXPECT_EQ(mixer.GetChannelVolume(4, false), 75);
  EXPECT_EQ(mixer.GetChannelVolume(4, true), 100);
  mixer.SetDimming(false);
  EXPECT_EQ(mixer.GetChannelVolume(4, false), 75);
  mixer.SetDimming(false);
  mixer.SetDimming(false);  // never below zero
  for (int i = 0; i < 24; ++i) mixer.DecayDimming();
  EXPECT_EQ(mixer.GetChannelVolume(4, false), 99);
  mixer.DecayDimming();
  EXPECT_EQ(mixer.GetChannelVolume(4, false), 100);
  // The count did not go negative: one dimmer dims again.
  mixer.SetDimming(true);
  EXPECT_EQ(mixer.GetChannelVolume(4, false), 75);
}

TEST_F(MixerTest, ChannelModes) {
  mixer.SetChannelMode(3, 3);
  CSound* a = Make("LONG", 3);
  ASSERT_TRUE(a->Play(0));
  // Replacing stops the sound's own earlier play too; it starts afresh.
  ASSERT_TRUE(a->Play(0));
  EXPECT_TRUE(Playing(a));
  EXPECT_EQ(mixer.Voices().size(), 1u);
  CSound* b = Make("LONG", 3);
  ASSERT_TRUE(b->Play(0));
  EXPECT_FALSE(Playing(a));
  EXPECT_TRUE(Playing(b));

  mixer.SetChannelMode(4, 2);
  CSound* c = Make("LONG", 4);
  CSound* d = Make("LONG", 4);
  ASSERT_TRUE(c->Play(0));
  EXPECT_TRUE(d->Play(0));
  EXPECT_EQ(d->GetSource(), 0u);

  mixer.SetChannelMode(7, 9);
  EXPECT_EQ(mixer.GetChannelMode(7), 0);
}

TEST_F(MixerTest, ChannelVolumeClampsAndZeroStopsTheVoices) {
  mixer.SetChannelVolumeRaw(8, 60);
  mixer.SetChannelVolumeRaw(8, 140);  // out of range: kept
  mixer.SetChannelVolume(8, 150);
  EXPECT_EQ(mixer.GetChannelVolume(8, false), 60);
  CSound* s = Make("LONG", 8);
  ASSERT_TRUE(s->Play(0));
  ALfloat gain = 0;
  alGetSourcef(s->GetSource(), AL_GAIN, &gain);
  EXPECT_NEAR(gain, 0.6f, 1e-6);
  mixer.SetChannelVolume(8, 50);
  alGetSourcef(s->GetSource(), AL_GAIN, &gain);
  EXPECT_NEAR(gain, 0.3f, 1e-6);
  mixer.SetChannelVolume(8, -5);
  EXPECT_EQ(mixer.GetChannelVolume(8, false), 0);
  EXPECT_FALSE(Playing(s));
  EXPECT_TRUE(mixer.Voices().empty());
  // Nothing sounds on a silent channel, and the play still succeeds.
  EXPECT_TRUE(s->Play(0));
  EXPECT_EQ(s->GetSource(), 0u);
}

TEST_F(MixerTest, QueueChannelPlaysInTurn) {
  mixer.SetChannelMode(1, 1);
  CSound* first = Make("LONG", 1);
  CSound* second = Make("LONG", 1);
  ASSERT_TRUE(first->Play(0));
  ASSERT_TRUE(second->Play(0));
  EXPECT_TRUE(Playing(first));
  EXPECT_EQ(second->GetSource(), 0u);
  alSourceStop(first->GetSource());
  mixer.ServiceQueues();
  EXPECT_TRUE(Playing(second));
}

TEST_F(MixerTest, StopAllSoundsStopsVoicesQueuesAndLoops) {
  mixer.SetChannelMode(1, 1);
  CSound* queued = Make("LONG", 1);
  CSound* loop = Make("LONG", 2, 0, true);
  ASSERT_TRUE(queued->Play(0));
  ASSERT_TRUE(loop->Play(0));
  EXPECT_TRUE(mixer.StopAllSounds());
  EXPECT_FALSE(Playing(queued));
  EXPECT_FALSE(Playing(loop));
  EXPECT_TRUE(mixer.LoopingSounds().empty());
}

// Nothing is kept by name: not the resource of a sound that plays, nor
// an area's name, nor an empty or missing text, with sound up or down.
TEST_F(MixerTest, QueryByNameAnswersFalseForEveryText) {
  CSound* playing = Make("LONG", 1);
  ASSERT_TRUE(playing->Play(0));
  for (const char* name : {"LONG", "long", "AR0100", "", static_cast<const char*>(nullptr)})
    EXPECT_FALSE(mixer.QueryByName(name)) << (name ? name : "null");
  mixer.Shutdown();
  EXPECT_FALSE(mixer.QueryByName("LONG"));
}

TEST_F(MixerTest, OrphanedSoundPlaysOutAndFreesItsNames) {
  uint32_t source = 0, buffer = 0;
  {
    CSound s("SHORT", 0, 1, 0, 0x7fffffff, 0);
    ASSERT_TRUE(s.SetReleaseWhenDone(true));
    ASSERT_TRUE(s.Play(0));
    source = s.GetSource();
    buffer = s.GetBuffer();
  }
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_TRUE(alIsSource(source));
  alSourceStop(source);  // has played out
  mixer.PruneLoopingSounds();
  EXPECT_TRUE(mixer.Voices().empty());
  EXPECT_FALSE(alIsSource(source));
  EXPECT_FALSE(alIsBuffer(buffer));
}

TEST_F(MixerTest, SharedChannelVoiceMovesToTheNearerSoundWithItsNames) {
  mixer.SetActiveArea(1);
  mixer.SetListenerPosition(0, 0, 0);
  CSound* farther = Make("LONG", 16, 1);
  CSound* nearer = Make("LONG", 17, 1);
  farther->SetRange(100);
  nearer->SetRange(100);
  ASSERT_TRUE(farther->PlayAt(70, 0, 0, 0));
  uint32_t source = farther->GetSource();
  ASSERT_NE(source, 0u);
  ASSERT_TRUE(nearer->PlayAt(10, 0, 0, 0));
  EXPECT_EQ(nearer->GetSource(), source);
  EXPECT_EQ(farther->GetSource(), 0u);
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_EQ(mixer.Voices()[0].sound, nearer);
  // Destroying the sound that gave its voice away leaves the source alone.
  sounds.erase(sounds.begin());
  EXPECT_TRUE(alIsSource(source));
  EXPECT_TRUE(Playing(nearer));
}

TEST_F(MixerTest, PlaySoundOnceIsReleasedWhenDone) {
  mixer.PlaySoundOnce("LONG", 5);
  ASSERT_EQ(mixer.Voices().size(), 1u);
  EXPECT_EQ(mixer.Voices()[0].sound, nullptr);
  EXPECT_EQ(mixer.Voices()[0].channel, 5);
  ALint state = 0;
  alGetSourcei(mixer.Voices()[0].source, AL_SOURCE_STATE, &state);
  EXPECT_EQ(state, AL_PLAYING);
  mixer.PlaySoundOnce("NOSUCH", 5);
  EXPECT_EQ(mixer.Voices().size(), 1u);
}

// The play observer sees every start with what it asked for, including
// starts that make no sound (channel volume 0) and queued ones when their
// turn comes.
TEST_F(MixerTest, PlayObserverRecordsEveryStart) {
  std::vector<CSoundPlayRecord> seen;
  mixer.SetPlayObserver([&seen](const CSoundPlayRecord& r) { seen.push_back(r); });
  mixer.SetActiveArea(4);
  mixer.SetListenerPosition(0, 0, 0);
  // (A volume set on a looping sound without a source would start it.)
  CSound* at = Make("LONG", 3, 4);
  ASSERT_TRUE(at->SetVolume(60));
  ASSERT_TRUE(at->SetLooping(1));
  ASSERT_TRUE(at->PlayAt(10, 20, 1, 0));
  CSound* flat = Make("LONG", 5);
  mixer.SetChannelVolume(5, 0);
  ASSERT_TRUE(flat->Play(1));
  mixer.PlaySoundOnce("SHORT", 7);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].resource, "LONG");
  EXPECT_EQ(seen[0].channel, 3);
  EXPECT_EQ(seen[0].area, 4);
  EXPECT_TRUE(seen[0].positional);
  EXPECT_EQ(seen[0].x, 10);
  EXPECT_EQ(seen[0].y, 20);
  EXPECT_EQ(seen[0].z, 1);
  EXPECT_EQ(seen[0].volume, 60);
  EXPECT_EQ(seen[0].priority, at->GetPriority());
  EXPECT_TRUE(seen[0].looping);
  EXPECT_FALSE(seen[0].replay);
  EXPECT_EQ(seen[1].channel, 5);
  EXPECT_FALSE(seen[1].positional);
  EXPECT_TRUE(seen[1].replay);
  EXPECT_EQ(seen[2].resource, "SHORT");
  EXPECT_EQ(seen[2].channel, 7);
  mixer.SetPlayObserver(nullptr);
  ASSERT_TRUE(flat->Play(1));
  EXPECT_EQ(seen.size(), 3u);
}

TEST_F(MixerTest, MasterVolumeIsTheListenersGain) {
  mixer.SetMasterVolume(40);
  ALfloat gain = -1;
  alGetListenerf(AL_GAIN, &gain);
  EXPECT_NEAR(gain, 0.4f, 1e-6);
  EXPECT_EQ(mixer.m_nMasterVolume, 40);
}

TEST_F(MixerTest, DisableSoundLeavesEverythingInert) {
  mixer.Shutdown();
  ResetProcessContext();
  OpenCoreLuaState();
  SetOptionString("Program Options", "Disable Sound", "1");
  mixer.Initialize(8, CSoundMixer::kChannels);
  ResetProcessContext();
  EXPECT_FALSE(mixer.IsInitialized());
  CSound* s = Make("LONG", 1, 0, true);
  EXPECT_FALSE(s->Play(0));
  EXPECT_FALSE(s->SetVolume(50));
  EXPECT_EQ(mixer.GetChannelMode(0), 0);
  EXPECT_TRUE(mixer.Voices().empty());
}

TEST_F(MixerTest, ListenerVectorCarriesThePositionAcrossASuspension) {
  mixer.SetListenerPosition(120, 340, 0);
  float saved[4];
  mixer.GetListenerVector(saved);
  mixer.Shutdown();
  mixer.Initialize(8, CSoundMixer::kChannels);
  mixer.SetListenerVector(saved);
  int32_t x, y, z;
  mixer.GetListenerPosition(x, y, z);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 340);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

class MusicControlTest : public MixerTest {};

TEST_F(MusicControlTest, VolumeAndDimming) {
  ASSERT_TRUE(mixer.IsMusicEnabled());
  mixer.SetMusicVolume(100);
  EXPECT_EQ(getMusicVolume(), 32767);
  mixer.SetMusicDimmed(true);
  EXPECT_EQ(getMusicVolume(), 11468);
  mixer.SetMusicDimmed(true);  // already dimmed
  EXPECT_EQ(getMusicVolume(), 11468);
  mixer.SetMusicVolume(50);
  EXPECT_EQ(getMusicVolume(), 5734);
  mixer.SetMusicDimmed(false);
  EXPECT_EQ(getMusicVolume(), 16383);
  mixer.SetMusicDimmed(false);
  EXPECT_EQ(getMusicVolume(), 16383);
}

// The application's channel modes, volumes and song list are asked for once
// the music is up, and not when the sound is switched off.
TEST_F(MusicControlTest, TheApplicationLoadsItsSoundSettingsOnceTheMusicIsUp) {
  TestAppHost app;
  mixer.Shutdown();
  mixer.Initialize(8, CSoundMixer::kChannels);
  ASSERT_TRUE(mixer.IsMusicEnabled());
  EXPECT_EQ(app.soundSettingsLoads, 1);
  mixer.Shutdown();
  ResetProcessContext();
  OpenCoreLuaState();
  SetOptionString("Program Options", "Disable Sound", "1");
  mixer.Initialize(8, CSoundMixer::kChannels);
  ResetProcessContext();
  EXPECT_EQ(app.soundSettingsLoads, 1);
}

TEST_F(MusicControlTest, SilentMusicAndUnplayableSongsChangeNothing) {
  mixer.SetMusicVolume(0);
  mixer.StartSong(0, 1, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);
  mixer.SetMusicVolume(100);
  // No song list: the player cannot play song 3, so nothing is recorded.
  mixer.StartSong(3, 1, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);
  int32_t entry = 7, offset = 7;
  mixer.GetSongPosition(3, entry, offset);
  EXPECT_EQ(entry, 0);
  EXPECT_EQ(offset, 0);
  mixer.SetSongPosition(3, 2, 400);
  mixer.GetSongPosition(3, entry, offset);
  EXPECT_EQ(entry, 2);
  EXPECT_EQ(offset, 400);
}

}  // namespace
}  // namespace vortan::testing
