// Music player: playlists, piece file names, the handle layer, control codes and the read callback's crossings, bridges and ends.
#include <AL/al.h>
#include <AL/alc.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music/MusicPlayer.h"
#include "audio/music/MusicStreams.h"
#include "framework/core/Clock.h"
#include "framework/resources/ResourceTestEnv.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

using vortan::testing::Bytes;
using vortan::testing::LogCapture;
using vortan::testing::ResourceTestEnv;
using vortan::testing::WriteFile;

bool Compressed(const char* name) {
  std::string n = name;
  return n.size() > 4 && (n.substr(n.size() - 4) == ".acm" || n.substr(n.size() - 4) == ".ogg");
}

std::vector<std::string> g_logLines;
void Logged(const char* text) { g_logLines.push_back(text); }
bool WasLogged(const std::string& line) {
  return std::find(g_logLines.begin(), g_logLines.end(), line) != g_logLines.end();
}

class MusicPlayer : public ::testing::Test {
 protected:
  void SetUp() override {
    device_ = alcOpenDevice(nullptr);
    ASSERT_NE(device_, nullptr);
    context_ = alcCreateContext(device_, nullptr);
    alcMakeContextCurrent(context_);
    vortan::SetClock(&clock_);
    ASSERT_EQ(streamInit(4, 32768, 22050), 0);
    ASSERT_EQ(musicInit(Compressed), 0);
    setMusicFolder("install:/music", "acm");
    g_logLines.clear();
    setMusicLogHook(Logged);
  }
  void TearDown() override {
    setMusicLogHook(nullptr);
    musicShutdown();
    streamShutdown();
    vortan::SetClock(nullptr);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }
  // A level-0 ACM tone of `frames` mono samples at 20000 Hz; answers its PCM.
  std::vector<int16_t> Entry(const std::string& relative, double freq, int frames = 80000) {
    std::string path = env_ / relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::string pcm = env_ / "last.pcm";
    EXPECT_EQ(vortan::testing::RunFixtureGen({"acm", path, "--pcm", pcm, "--rate", "20000", "--rows", "500",
                                              "--tone", std::to_string(freq), "--seconds",
                                              std::to_string(frames / 20000.0)}),
              0);
    Bytes raw = vortan::testing::ReadFile(pcm).value_or(Bytes());
    std::vector<int16_t> out(raw.size() / 2);
    if (!raw.empty()) std::memcpy(out.data(), raw.data(), raw.size());
    return out;
  }
  void Playlist(const std::string& name, const std::string& text) {
    ASSERT_TRUE(WriteFile(env_ / ("music/" + name), text));
  }
  void Load(std::vector<const char*> names) { ASSERT_EQ(loadPlaylists(names.data(), int32_t(names.size())), 0); }

  ResourceTestEnv env_;
  vortan::ManualClock clock_;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
};

TEST_F(MusicPlayer, PlaylistsReadInTwoPasses) {
  Playlist("calm.mus", "# a comment\n  calm\n2\na @tag end\nb fight a\n");
  Playlist("fight.mus", "FIGHT\r\n# another\n3\nA calm b @tag none\nb @tag br1 calm\n\nc\n");
  Playlist("big.mus", "big\n200\na\n");
  Playlist("bad.mus", "a/b\n1\na\n");
  std::vector<std::string> warnings;
  {
    LogCapture log;
    Load({"CALM.mus", "fight.mus", "missing.mus", "big.mus", "bad.mus", "../calm.mus"});
    warnings = log.lines;
  }
  // The song with 200 entries is named in its log line.
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& w) {
    return w.find("big.mus") != std::string::npos && w.find("0..127") != std::string::npos;
  }));
  ASSERT_EQ(musicSongCount(), 6);
  EXPECT_STREQ(musicSongPrefix(0), "calm");
  ASSERT_EQ(musicEntryCount(0), 2);
  EXPECT_STREQ(musicEntryName(0, 0), "a");
  EXPECT_STREQ(musicEntryTag(0, 0), "end");
  EXPECT_EQ(musicTransition(0, 0, 0), -1);  // "end": no own continuation
  EXPECT_STREQ(musicEntryTag(0, 1), "");
  EXPECT_EQ(musicTransition(0, 1, 0), 0);  // the last entry loops
  EXPECT_EQ(musicTransition(0, 1, 1), 0);  // crossing to fight enters at its a
  EXPECT_EQ(musicTransition(0, 0, 1), -1);

  EXPECT_STREQ(musicSongPrefix(1), "fight");
  ASSERT_EQ(musicEntryCount(1), 2) << "an empty line ends the list";
  EXPECT_EQ(musicTransition(1, 0, 0), 1);
  EXPECT_STREQ(musicEntryTag(1, 0), "none");
  EXPECT_EQ(musicTransition(1, 0, 1), 1);
  EXPECT_STREQ(musicEntryTag(1, 1), "br1");
  EXPECT_EQ(musicTransition(1, 1, 0), -1) << "a key without a value is ignored";

  for (int song : {2, 3, 4, 5}) EXPECT_EQ(musicEntryCount(song), 0) << song;
  EXPECT_FALSE(canPlaySong(3, 0));
  EXPECT_EQ(forceSong(3, 0, 0), kMusicCannotPlay);
  EXPECT_EQ(forceSong(6, 0, 0), kMusicCannotPlay);
  EXPECT_EQ(forceSong(0, 2, 0), kMusicCannotPlay);  // entry outside its song
  EXPECT_EQ(musicTransition(0, 5, 1), -1);
  EXPECT_EQ(musicTransition(0, 1, 6), -1);
}

TEST_F(MusicPlayer, PieceFileNames) {
  Playlist("calm.mus", "calm\n2\na @tag br1\nspc3\n");
  Load({"calm.mus"});
  char path[300];
  ASSERT_TRUE(musicPiecePath(0, "br1", path, sizeof path));
  EXPECT_STREQ(path, "install:/music/calm/calmbr1.acm");
  ASSERT_TRUE(musicPiecePath(0, "spc3", path, sizeof path));
  EXPECT_STREQ(path, "install:/music/spc3.acm");
  ASSERT_TRUE(musicPiecePath(0, "SPC9", path, sizeof path));
  EXPECT_STREQ(path, "install:/music/SPC9.acm");
  for (const char* bad : {"../x", "a/b", "a\\b", "c:d", ""}) EXPECT_FALSE(musicPiecePath(0, bad, path, sizeof path)) << bad;
  std::string longName(300, 'x');
  EXPECT_FALSE(musicPiecePath(0, longName.c_str(), path, sizeof path));

  EXPECT_FALSE(canPlaySong(0, 1));
  Entry("music/spc3.acm", 440, 1000);
  EXPECT_TRUE(canPlaySong(0, 1));
}

TEST_F(MusicPlayer, HandleLayerRecognisesSeeksAndPrefixes) {
  std::vector<int16_t> pcm = Entry("music/t.acm", 440, 30000);
  // Backward seeks decode again from the start; forward ones decode on.
  int32_t h = audioOpen("install:/music/t.acm", 0x8000);
  ASSERT_GT(h, 0);
  EXPECT_EQ(audioGetSize(h), 60000);
  EXPECT_EQ(audioGetRate(h), 20000);
  EXPECT_EQ(audioGetChannels(h), 1);
  std::vector<int16_t> buf(1000);
  struct Step {
    int32_t offset, whence, expect;
  } steps[] = {{30000, 0, 30000}, {-20200, 1, 10000}, {-100, 2, 59900}, {4, 0, 4}, {0, 0, 0}};
  for (const Step& st : steps) {
    EXPECT_EQ(audioSeek(h, st.offset, st.whence), st.expect);
    EXPECT_EQ(audioTell(h), st.expect);
    int32_t n = audioRead(h, buf.data(), 200);
    EXPECT_EQ(n, std::min(200, 60000 - st.expect));
    EXPECT_EQ(std::memcmp(buf.data(), pcm.data() + st.expect / 2, size_t(n)), 0) << st.expect;
  }
  EXPECT_EQ(g_logLines.front(), "audioSeek: 1 30000 0\n");
  audioClose(h);
  EXPECT_EQ(audioRead(h, buf.data(), 10), 0);
  EXPECT_EQ(audioRead(0, buf.data(), 10), 0);

  // SFAD: the block replaces the first bytes of the decoded sound, read
  // in pieces smaller than it; a backward seek reads it again.
  ASSERT_EQ(vortan::testing::RunFixtureGen({"sfad", env_ / "music/p.acm", env_ / "music/t.acm", "--prefix", "300"}), 0);
  h = audioOpen("install:/music/p.acm", 0x8000);
  ASSERT_GT(h, 0);
  EXPECT_EQ(audioGetSize(h), 60000);
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<uint8_t> got(1000);
    for (int32_t at = 0; at < 1000; at += 100) ASSERT_EQ(audioRead(h, got.data() + at, 100), 100);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(got[size_t(i)], uint8_t(0x5A + i)) << i;
    EXPECT_EQ(std::memcmp(got.data() + 300, reinterpret_cast<const uint8_t*>(pcm.data()) + 300, 700), 0);
    audioSeek(h, 0, 0);
  }
  audioClose(h);
  // A prefix length beyond the file's bytes fails the open.
  ASSERT_EQ(vortan::testing::RunFixtureGen(
                {"sfad", env_ / "music/q.acm", env_ / "music/t.acm", "--prefix", "10", "--size", "99999999"}),
            0);
  EXPECT_EQ(audioOpen("install:/music/q.acm", 0x8000), -1);
  EXPECT_EQ(audioOpen("install:/music/none.acm", 0x8000), -1);

  // Ogg Vorbis data is recognised by its first bytes.
  ASSERT_EQ(vortan::testing::RunFixtureGen({"ogg", env_ / "music/o.ogg", "--seconds", "0.5", "--channels", "2"}), 0);
  h = audioOpen("install:/music/o.ogg", 0x8000);
  ASSERT_GT(h, 0);
  EXPECT_EQ(audioGetChannels(h), 2);
  EXPECT_EQ(audioGetSize(h), 11025 * 4);
  audioClose(h);
  // Files the test calls uncompressed are read as they are.
  ASSERT_TRUE(WriteFile(env_ / "music/r.raw", std::string("0123456789")));
  h = audioOpen("install:/music/r.raw", 0x8000);
  char raw[4] = {};
  audioSeek(h, 6, 0);
  EXPECT_EQ(audioRead(h, raw, 4), 4);
  EXPECT_EQ(std::string(raw, 4), "6789");
  audioClose(h);
}

// Each damaged piece is named in one line saying what is wrong, however
// often the player tries it again; a whole piece logs nothing.
TEST_F(MusicPlayer, DamagedPiecesAreNamedOnceWithWhatIsWrong) {
  Entry("music/t.acm", 440, 30000);
  Bytes good = vortan::testing::ReadFile(env_ / "music/t.acm").value_or(Bytes());
  ASSERT_GT(good.size(), 100u);
  // The 14-byte header is kept; every column code after it reads 31, which
  // no block may hold.
  Bytes badData = good;
  std::fill(badData.begin() + 14, badData.end(), uint8_t(0xFF));
  // Rows 0 while samples are left: a header the decoder refuses.
  Bytes noRows = {0x97, 0x28, 0x03, 0x01, 0x10, 0, 0, 0, 0x01, 0, 0x20, 0x4E, 0, 0};
  Bytes sfad = {'S', 'F', 'A', 'D', 0x00, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  Bytes ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    const char* file;
    Bytes bytes;
    const char* wrong;  // null: nothing is
  } cases[] = {
      {"good.acm", good, nullptr},
      {"text.acm", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!', '!'}, "not ACM data"},
      {"norows.acm", noRows, "not ACM data"},
      {"sfad.acm", sfad, "prefix block runs past the file's end"},
      {"cut.acm", Bytes{'S', 'F', 'A', 'D', 0}, "prefix block's length is cut off"},
      {"ogg.ogg", ogg, "not an Ogg Vorbis stream"},
      {"blocks.acm", badData, "cannot be decoded past byte 0 of 60000"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(env_ / (std::string("music/") + c.file), c.bytes));
    const std::string path = std::string("install:/music/") + c.file;
    LogCapture log;
    for (int attempt = 0; attempt < 3; ++attempt) {
      const int32_t h = audioOpen(path.c_str(), 0x8000);
      std::vector<uint8_t> buf(8192);
      if (h > 0) {
        while (audioRead(h, buf.data(), int32_t(buf.size())) > 0) {
        }
        audioSeek(h, 0, 0);  // decoding again reports nothing new
        audioRead(h, buf.data(), int32_t(buf.size()));
        audioClose(h);
      }
    }
    if (c.wrong) {
      EXPECT_EQ(log.Count(path, c.wrong), 1) << c.file;
      EXPECT_EQ(log.lines.size(), 1u) << c.file;
    } else {
      EXPECT_TRUE(log.lines.empty()) << c.file << ": " << (log.lines.empty() ? "" : log.lines[0]);
    }
  }
}

// A song file that is missing, has no entry count or lists fewer entries
// than it announces is named in one line saying so; the list's rows
// without a song ("none") say nothing.
TEST_F(MusicPlayer, DamagedSongListsAreNamedWithWhatIsWrong) {
  Playlist("short.mus", "short\n4\na\nb\n");
  Playlist("nocount.mus", "nocount\nmany\na\n");
  Playlist("whole.mus", "whole\n2\na\nb\n");
  LogCapture log;
  Load({"short.mus", "nocount.mus", "gone.mus", "whole.mus", "none", "NONE"});
  EXPECT_EQ(log.Count("short.mus", "2 of the 4 entries"), 1);
  EXPECT_EQ(log.Count("nocount.mus", "\"many\", is no entry count"), 1);
  EXPECT_EQ(log.Count("gone.mus", "cannot be opened"), 1);
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_EQ(musicEntryCount(0), 2);
  EXPECT_EQ(musicEntryCount(1), 0);
  EXPECT_EQ(musicEntryCount(3), 2);
}

// Steps the read callback by hand (the stream is not serviced) and notes
// each piece that it moves to.
struct Walk {
  std::vector<std::pair<int32_t, int32_t>> pieces;  // (song, entry)
  int32_t last = 0;
  void Run(int maxReads = 40) {
    std::vector<uint8_t> buf(32768);
    pieces.clear();
    pieces.emplace_back(getCurrentSong(), getCurrentEntry());
    for (int i = 0; i < maxReads; ++i) {
      last = musicRead(1, buf.data(), 32768);
      auto now = std::make_pair(getCurrentSong(), getCurrentEntry());
      if (now != pieces.back()) pieces.push_back(now);
      if (last != 32768) return;
    }
  }
};

TEST_F(MusicPlayer, CrossingsTagsAndEnds) {
  // 150000-byte entries outlast the 131072 bytes that priming reads.
  Playlist("calm.mus", "calm\n3\na\nb @tag br1 fight a\nc @tag end\n");
  Playlist("fight.mus", "fight\n2\na @tag none\nb\n");
  Playlist("none.mus", "nothing\n0\n");
  Playlist("dawn.mus", "dawn\n1\nx\n");
  for (const char* e : {"music/calm/calma.acm", "music/calm/calmb.acm", "music/calm/calmc.acm",
                        "music/fight/fighta.acm", "music/fight/fightb.acm", "music/dawn/dawnx.acm"})
    Entry(e, 440, 75000);
  Entry("music/calm/calmbr1.acm", 550, 20000);
  Load({"calm.mus", "fight.mus", "none.mus", "dawn.mus"});
  using P = std::vector<std::pair<int32_t, int32_t>>;
  Walk w;

  // queueSong -5 asks for song 0 from its beginning: fight b loops to a,
  // whose tag "none" then enters song 0 at entry 0.
  ASSERT_EQ(forceSong(1, 1, 0), 0);
  EXPECT_TRUE(WasLogged("forceSong(1, 1, 0)\n"));
  EXPECT_EQ(queueSong(-5, 3, 3), 0);
  EXPECT_EQ(musicRequestedSong(), 0);
  w.Run(6);
  EXPECT_EQ(w.pieces, (P{{1, 1}, {1, 0}, {0, 0}}));

  // Tag "none" with song 3 requested and no crossing from fight a to it.
  ASSERT_EQ(forceSong(1, 0, 0), 0);
  queueSong(3, 0, 0);
  w.Run(6);
  EXPECT_EQ(w.pieces, (P{{1, 0}, {3, 0}}));

  // From calm b a crossing to fight enters its a; to dawn there is none, so
  // b's bridge plays (entry -1), then dawn from the requested entry.
  ASSERT_EQ(forceSong(0, 1, 0), 0);
  queueSong(1, 0, 0);
  w.Run(5);
  EXPECT_EQ(w.pieces, (P{{0, 1}, {1, 0}}));
  ASSERT_EQ(forceSong(0, 1, 0), 0);
  queueSong(3, 0, 0);
  w.Run(5);
  EXPECT_EQ(w.pieces, (P{{0, 1}, {3, -1}, {3, 0}}));
  EXPECT_EQ(w.last, 32768);

  // With the song itself requested, its own column wins over a tag: "end"
  // (no own continuation) ends the song with silence, then the end mark.
  ASSERT_EQ(forceSong(0, 2, 0), 0);
  w.Run(12);
  EXPECT_EQ(w.pieces, (P{{0, 2}, {4, -2}}));
  EXPECT_LT(w.last, 32768);
  EXPECT_EQ(musicRead(1, std::vector<uint8_t>(100).data(), 100), 101);

  // stopAtEnd: on through untagged entries, then after the first tagged one
  // (its bridge first) the data ends.
  ASSERT_EQ(forceSong(0, 0, 0), 0);
  EXPECT_EQ(stopAtEnd(), 0);
  w.Run(30);
  EXPECT_EQ(w.pieces, (P{{0, 0}, {0, 1}, {4, -1}}));
  EXPECT_LT(w.last, 32768);
}

TEST_F(MusicPlayer, ControlCodesFadesAndEvents) {
  EXPECT_EQ(stopMusic(), kMusicNoStream);
  Playlist("calm.mus", "calm\n1\na\n");
  Playlist("fight.mus", "fight\n1\na\n");
  Entry("music/calm/calma.acm", 440, 75000);
  Entry("music/fight/fighta.acm", 880, 75000);
  Load({"calm.mus", "fight.mus"});
  setMusicVolume(30000);
  ASSERT_EQ(fadeToSong(0, 0, 0, 1000), 0);  // no stream yet: at once
  MusicStream* s = musicGetStream();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(getCurrentSong(), 0);
  EXPECT_EQ(streamGetVolume(s), 30000);
  EXPECT_EQ(getHeardEntry(), 0);
  EXPECT_GE(getHeardOffset(), 0);

  EXPECT_EQ(fadeToSong(1, 5, 0, 1000), kMusicCannotPlay);
  ASSERT_EQ(fadeToSong(1, 0, 0, 1000), 0);
  clock_.now += 1000;
  MusicUpdate();  // the fade ends: fight starts at the music volume
  EXPECT_EQ(getCurrentSong(), 1);
  ASSERT_NE(musicGetStream(), nullptr);
  EXPECT_EQ(streamGetVolume(musicGetStream()), 30000);
  EXPECT_FALSE(streamIsPaused(musicGetStream()));
  EXPECT_TRUE(WasLogged("forceSong(1, 0, 0)\n"));

  ASSERT_EQ(fadeToSong(-1, 0, 0, 500), 0);  // fade, then stop
  clock_.now += 500;
  MusicUpdate();
  EXPECT_EQ(musicGetStream(), nullptr);
  EXPECT_EQ(getCurrentSong(), -1);
  EXPECT_EQ(getHeardEntry(), -1);
  EXPECT_EQ(getHeardOffset(), 0);
  EXPECT_EQ(stopMusic(), kMusicNoStream);

  musicShutdown();
  EXPECT_EQ(forceSong(0, 0, 0), kMusicNotInitialized);
  EXPECT_EQ(queueSong(0, 0, 0), kMusicNotInitialized);
  EXPECT_EQ(stopMusic(), kMusicNotInitialized);
  EXPECT_EQ(loadPlaylists(nullptr, 0), kMusicNotInitialized);
}

}  // namespace

namespace {

TEST_F(MusicPlayer, DemoSongOpensEveryPieceAndPrimesAcrossTheOggEntry) {
  ASSERT_EQ(vortan::testing::RunFixtureGen({"demo-song", env_.dir.str()}), 0);
  Load({"demo.mus", "fight.mus"});
  ASSERT_EQ(musicEntryCount(0), 3);
  for (int e = 0; e < 3; ++e) EXPECT_TRUE(canPlaySong(0, e)) << e;
  EXPECT_TRUE(canPlaySong(1, 0));
  EXPECT_EQ(musicTransition(0, 2, 1), 0);
  EXPECT_EQ(musicTransition(1, 0, 0), 0);
  int32_t bridge = audioOpen("install:/music/demo/demobr1.acm", 0x8000);
  EXPECT_GT(bridge, 0);
  audioClose(bridge);
  // The Ogg entry c (2 s, 88200 bytes) ends inside the four primed buffers,
  // so the heard segments run from c into a, split inside one buffer.
  ASSERT_EQ(forceSong(0, 2, 0), 0);
  const auto& segs = streamGetHeardPositions(musicGetStream())->Segments();
  ASSERT_EQ(segs.size(), 5u);
  EXPECT_EQ(segs[0].entry, 2);
  EXPECT_EQ(segs[2].entry, 2);
  EXPECT_EQ(segs[2].start + segs[2].length, 88200);
  EXPECT_EQ(segs[3].entry, 0);
  EXPECT_EQ(segs[3].offset, 0);
  EXPECT_EQ(segs[4].offset, 131072 - 88200 - 32768);
  EXPECT_EQ(getCurrentEntry(), 0);
}

}  // namespace
