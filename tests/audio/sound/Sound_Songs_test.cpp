// The mixer's songs over the music player: same-song requests, stops that remember the heard position, and starts refused for unplayable songs.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "audio/SoundMixer.h"
#include "audio/music/MusicPlayer.h"
#include "audio/music/MusicStreams.h"
#include "framework/core/Clock.h"
#include "framework/resources/ResourceTestEnv.h"
#include "support/Fixtures.h"

namespace vortan::testing {
namespace {

class SongTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock(&clock_);
    ASSERT_TRUE(WriteFile(env_ / "music/calm.mus", "calm\n2\na\nb\n"));
    ASSERT_TRUE(WriteFile(env_ / "music/fight.mus", "fight\n1\na\n"));
    Tone("music/calm/calma.acm", 440);
    Tone("music/calm/calmb.acm", 660);
    Tone("music/fight/fighta.acm", 880);
    mixer.Initialize(8, CSoundMixer::kChannels);
    ASSERT_TRUE(mixer.IsMusicEnabled());
    const char* names[] = {"calm.mus", "fight.mus", "missing.mus"};
    ASSERT_TRUE(mixer.LoadSongList(3, names));
  }
  void TearDown() override {
    mixer.Shutdown();
    SetClock(nullptr);
  }
  void Tone(const std::string& relative, double freq) {
    std::string path = env_ / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_EQ(RunFixtureGen({"acm", path, "--rate", "20000", "--rows", "500", "--tone", std::to_string(freq),
                             "--seconds", "1"}),
              0);
  }
  ResourceTestEnv env_;
  ManualClock clock_;
  CSoundMixer mixer;
};

TEST_F(SongTest, StartsStopsAndRemembers) {
  mixer.StartSong(0, 1, 0);
  ASSERT_EQ(mixer.GetCurrentSong(), 0);
  MusicStream* stream = musicGetStream();
  ASSERT_NE(stream, nullptr);
  // The same song again changes nothing: the stream is not restarted.
  mixer.StartSong(0, 1, 0);
  EXPECT_EQ(musicGetStream(), stream);
  EXPECT_EQ(getCurrentSong(), 0);

  // A song the player cannot open leaves the current one.
  mixer.StartSong(2, 1, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), 0);

  // Stopping remembers where the song was heard.
  mixer.UpdateMusic();
  int32_t heardEntry = getHeardEntry();
  int32_t heardOffset = getHeardOffset();
  mixer.StopMusic(1);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);
  int32_t entry = -9, offset = -9;
  mixer.GetSongPosition(0, entry, offset);
  EXPECT_EQ(entry, heardEntry);
  EXPECT_EQ(offset, heardOffset);

  // Song -1 with mode 5 ends the song and records none.
  mixer.StartSong(1, 1, 0);
  ASSERT_EQ(mixer.GetCurrentSong(), 1);
  mixer.StartSong(-1, 5, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);

  // A remembered entry the song no longer has is refused, not clamped.
  mixer.SetSongPosition(1, 5, 0);
  mixer.StartSong(1, 1, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);
  mixer.StartSong(1, 1, 1);  // from the start
  EXPECT_EQ(mixer.GetCurrentSong(), 1);
}

TEST_F(SongTest, SongMinusOneWithModeFiveFadesOutOver200Ms) {
  mixer.StartSong(0, 1, 0);
  MusicStream* stream = musicGetStream();
  ASSERT_NE(stream, nullptr);
  const int32_t full = streamGetVolume(stream);
  ASSERT_GT(full, 0);
  mixer.SetSongPosition(0, 1, 1234);
  mixer.StartSong(-1, 5, 0);
  EXPECT_EQ(mixer.GetCurrentSong(), -1);
  clock_.now += 100;
  MusicUpdate();
  EXPECT_NEAR(streamGetVolume(stream), full / 2, full / 20);
  clock_.now += 99;
  MusicUpdate();
  EXPECT_GT(streamGetVolume(stream), 0);
  EXPECT_LT(streamGetVolume(stream), full / 50);
  // At the end the music stops.
  clock_.now += 2;
  MusicUpdate();
  EXPECT_EQ(musicGetStream(), nullptr);
  EXPECT_EQ(getCurrentSong(), -1);
  // A fade remembers no position: the one set before stays.
  int32_t entry = -9, offset = -9;
  mixer.GetSongPosition(0, entry, offset);
  EXPECT_EQ(entry, 1);
  EXPECT_EQ(offset, 1234);
}

// A remembered position resumes at its entry, and at its offset within it
// only while another song plays.
TEST_F(SongTest, ResumeAtTheHeardEntryAndAtItsOffsetWhileAnotherSongPlays) {
  mixer.StartSong(1, 1, 0);
  ASSERT_EQ(mixer.GetCurrentSong(), 1);
  // Entries are 40000 bytes; the stream seeks in whole buffers of 32768.
  mixer.SetSongPosition(0, 1, 35000);
  mixer.StartSong(0, 1, 0);
  ASSERT_EQ(mixer.GetCurrentSong(), 0);
  mixer.UpdateMusic();
  EXPECT_EQ(getHeardEntry(), 1);
  EXPECT_GE(getHeardOffset(), 32768);
  EXPECT_LT(getHeardOffset(), 40000);

  mixer.StopMusic(1);
  ASSERT_EQ(musicGetStream(), nullptr);
  mixer.SetSongPosition(0, 1, 35000);
  mixer.StartSong(0, 1, 0);
  mixer.UpdateMusic();
  EXPECT_EQ(getHeardEntry(), 1);
  EXPECT_LT(getHeardOffset(), 32768);
}

}  // namespace
}  // namespace vortan::testing
