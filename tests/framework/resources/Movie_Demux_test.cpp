// WebM demux adapter tests: tracks, packet times and chunks, alpha additions, Xiph header lacing and damaged files.
#include <gtest/gtest.h>

#include "Movie_Fixtures.h"
#include "framework/resources/WebmDemux.h"

namespace vortan::testing {
namespace {

// Three red frames with alpha and 0.3 s of stereo sound give both tracks known contents. The chunk
// offsets point into bytes, so the buffer stays alive and unchanged while they are checked.
TEST(MovieDemux, IndexesTracksPacketsAndAlphaAdditions) {
  TempDir dir;
  Bytes bytes = WriteMovie(dir, "a.webm", "--size 24x12 --fps 10 --alpha --color FF0000FF:3 --sound 0.3 --channels 2");
  WebmDemux demux;
  ASSERT_TRUE(demux.Open(bytes.data(), bytes.size(), "a"));
  const WebmTrack* video = demux.LastTrack(WebmTrack::kVideo);
  const WebmTrack* audio = demux.LastTrack(WebmTrack::kAudio);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);
  EXPECT_EQ(video->codec, "V_VP8");
  EXPECT_EQ(video->width, 24u);
  EXPECT_EQ(video->height, 12u);
  EXPECT_EQ(video->displayWidth, 24u);  // none written: the coded size
  EXPECT_EQ(video->alphaMode, 1u);
  EXPECT_EQ(audio->codec, "A_VORBIS");
  EXPECT_EQ(audio->channels, 2u);
  EXPECT_DOUBLE_EQ(audio->rate, 22050.0);

  std::vector<uint64_t> videoTimes;
  uint64_t lastAudio = 0;
  int audioPackets = 0;
  for (const WebmPacket& p : demux.Packets()) {
    // A packet names its data by an index into Chunks(), so it needs at least one chunk before
    // firstChunk can be looked up.
    ASSERT_GE(p.chunkCount, 1u);
    const WebmChunk& c = demux.Chunks()[p.firstChunk];
    ASSERT_LE(c.offset + c.size, bytes.size());
    if (p.track == video->number) {
      videoTimes.push_back(p.timestampNs);
      EXPECT_TRUE(p.hasAlpha);
      EXPECT_GT(p.alpha.size, 0u);
      // A VP8 frame starts with its frame tag; a key frame carries the start
      // code 9d 01 2a at byte 3.
      if (videoTimes.size() == 1) {
        // The check stops at the first frame because later ones may be inter frames, which carry
        // no start code. The alpha image is a VP8 stream of its own and so begins with a key frame
        // too.
        const uint8_t* f = demux.ChunkData(c);
        EXPECT_EQ((std::vector<int>{f[3], f[4], f[5]}), (std::vector<int>{0x9d, 0x01, 0x2a}));
        const uint8_t* a = demux.AlphaData(p);
        EXPECT_EQ((std::vector<int>{a[3], a[4], a[5]}), (std::vector<int>{0x9d, 0x01, 0x2a}));
      }
    } else {
      EXPECT_EQ(p.track, audio->number);
      // Equal times pass; only a step backwards fails.
      EXPECT_GE(p.timestampNs, lastAudio);
      lastAudio = p.timestampNs;
      ++audioPackets;
    }
  }
  // At 10 fps the frames lie 100 ms, or 100000000 ns, apart. Comparing the whole list checks count
  // and order as well.
  EXPECT_EQ(videoTimes, (std::vector<uint64_t>{0, 100000000, 200000000}));
  EXPECT_GT(audioPackets, 3);
}

TEST(MovieDemux, SplitsXiphLacedHeaders) {
  struct Case {
    const char* what;
    Bytes bytes;
    bool ok;
    std::vector<uint64_t> sizes;
  };
  // The lead byte is the number of packets less one. Then come the laced sizes, 255 + 45 = 300 and
  // 1, and the last header takes what is left: 307 - 4 - 301 = 2 bytes.
  Bytes big{2, 255, 45, 1};  // a first header of 300 bytes
  big.resize(4 + 300 + 1 + 2, 7);
  const std::vector<Case> cases = {
      {"three headers", {2, 2, 1, 'a', 'a', 'b', 'c', 'c', 'c'}, true, {2, 1, 3}},
      {"a laced size of 255 + 45", big, true, {300, 1, 2}},
      {"empty last header", {2, 1, 1, 'a', 'b'}, true, {1, 1, 0}},
      {"empty", {}, false, {}},
      {"two packets", {1, 1, 'a', 'b'}, false, {}},
      {"lacing runs off the end", {2, 255, 255}, false, {}},
      {"sizes beyond the data", {2, 5, 1, 'a'}, false, {}},
      {"second size beyond the data", {2, 1, 9, 'a', 'b'}, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<WebmChunk> headers;
    EXPECT_EQ(WebmDemux::SplitXiphHeaders(c.bytes, headers), c.ok) << c.what;
    // A refused block must leave no headers behind, even where the first size was readable, as
    // with sizes 1 and 9 over two bytes.
    if (!c.ok) {
      EXPECT_TRUE(headers.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(headers.size(), 3u) << c.what;
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(headers[i].size, c.sizes[i]) << c.what << " header " << i;
      EXPECT_LE(headers[i].offset + headers[i].size, c.bytes.size()) << c.what;
    }
  }
}

TEST(MovieDemux, FlippedBytesNeverLeadOutsideTheFile) {
  TempDir dir;
  Bytes good = WriteMovie(dir, "a.webm", "--size 16x16 --alpha --color FF0000FF:2 --sound 0.1");
  ASSERT_FALSE(good.empty());
  // Every byte, three ways: whatever opens must index only bytes of the
  // file, and must play through without reading past its buffers.
  for (size_t i = 0; i < good.size(); i += good.size() > 600 ? 3 : 1) {
    // The masks change the lowest bit, the highest bit and the whole byte, so sizes and ids are
    // hit by small and large changes.
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      Bytes bad = good;
      bad[i] ^= flip;
      WebmDemux demux;
      if (!demux.Open(bad.data(), bad.size(), "flipped")) continue;
      for (const WebmPacket& p : demux.Packets())
        for (uint32_t c = 0; c < p.chunkCount; ++c) {
          // Here the whole run of chunks is checked, from firstChunk up to chunkCount, not just
          // the first.
          const WebmChunk& chunk = demux.Chunks()[p.firstChunk + c];
          ASSERT_LE(chunk.offset + chunk.size, bad.size()) << "byte " << i;
        }
      // With steps of 3, used above 600 bytes, this lets through one position in 48.
      if (i % 16 != 0) continue;  // playing is slow: a sample of the flips
      MovieUnderTest m(bad);
      if (!m.Parse()) continue;
      // The cap ends the loop even if a flip keeps the movie from finishing.
      for (int n = 0; n < 100 && !m.movie.IsFinished(); ++n) m.movie.UpdateFrame();
      EXPECT_EQ(m.target.rejectedUploads, 0) << "byte " << i;
    }
  }
}

}  // namespace
}  // namespace vortan::testing
