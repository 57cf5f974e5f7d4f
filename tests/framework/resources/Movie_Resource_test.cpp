// Movie resource tests: decoding, colours, looping, alpha, scrolling, blend modes, frame pacing and bad files.
#include <gtest/gtest.h>

#include "framework/core/Clock.h"
#include "Movie_Fixtures.h"
#include "framework/resources/WebmDemux.h"

namespace vortan::testing {
namespace {

// Plays to the end; answers the number of calls that decoded a frame.
int PlayToEnd(CWbmResource& movie, int limit = 1000) {
  int frames = 0;
  // The limit is what ends this loop for a looping movie, which does not report itself finished.
  // The call that finds the end adds nothing to the count.
  for (int i = 0; i < limit && !movie.IsFinished(); ++i) frames += movie.UpdateFrame() ? 1 : 0;
  return frames;
}

TEST(Movie, PlaysEveryFrameInItsColourAndThenFinishes) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 32x16 --color FF0000FF:3 --color 0000FFFF:2"));
  ASSERT_TRUE(m.Parse());
  int w = 0, h = 0;
  m.movie.GetVideoSize(w, h);
  EXPECT_EQ(w, 32);
  EXPECT_EQ(h, 16);
  // Parse already creates the texture, before a frame is decoded.
  ASSERT_NE(m.Texture(), nullptr);
  EXPECT_FALSE(m.Texture()->luminance);
  EXPECT_FALSE(m.Texture()->hasAlpha);
  EXPECT_EQ(m.Texture()->wrap, 1);  // repeat: scrolling wraps around

  const std::vector<std::vector<int>> want = {
      {255, 0, 0}, {255, 0, 0}, {255, 0, 0}, {0, 0, 255}, {0, 0, 255}};
  for (size_t i = 0; i < want.size(); ++i) {
    ASSERT_TRUE(m.movie.UpdateFrame()) << "frame " << i;
    EXPECT_EQ(m.movie.GetReadyFrameCount(), static_cast<int>(i + 1));
    // The colour passes through lossy VP8 and a YUV conversion, hence the tolerance of 6. Three
    // wanted channels mean that alpha is not compared.
    EXPECT_TRUE(ColorNear(m.Pixel(16, 8), want[i], 6)) << "frame " << i;
    EXPECT_TRUE(ColorNear(m.Pixel(0, 0), want[i], 6)) << "frame " << i;
  }
  // The last frame does not finish the movie. The end is noticed by the next call, which finds no
  // packet, and further calls leave the count at 5.
  EXPECT_FALSE(m.movie.IsFinished());
  EXPECT_FALSE(m.movie.UpdateFrame());
  EXPECT_TRUE(m.movie.IsFinished());
  EXPECT_FALSE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 5);
}

TEST(Movie, BlueFirstTargetsGetBlueFirstPixels) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:1"));
  m.target.blueFirst = true;
  ASSERT_TRUE(m.Parse());
  ASSERT_TRUE(m.movie.UpdateFrame());
  // Red moves to the third byte, while alpha stays in the fourth.
  EXPECT_TRUE(ColorNear(m.Pixel(8, 8), {0, 0, 255, 255}, 6));
}

TEST(Movie, YuvModeUploadsThePlanesIntoOneLuminanceTexture) {
  TempDir dir;
  // Pure green: Y 145, U 54, V 34 in studio range.
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 32x16 --color 00FF00FF:1"), /*npot=*/true);
  ASSERT_TRUE(m.Parse());
  EXPECT_TRUE(m.movie.IsYuvMode());
  const MovieBufferTarget::Texture* t = m.Texture();
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->luminance);
  EXPECT_EQ(t->width, 32);
  // The 16 rows of Y are followed by 8 rows that hold U and V side by side, each 16 x 8, which
  // makes 24 rows of 32 bytes.
  EXPECT_EQ(t->height, 24);
  ASSERT_TRUE(m.movie.UpdateFrame());
  // One byte per pixel, so the index is row x 32 + column. Row 20 below is the fifth of the eight
  // chroma rows, and V starts 16 columns after U.
  EXPECT_NEAR(t->image[8 * 32 + 16], 145, 4);      // Y
  EXPECT_NEAR(t->image[20 * 32 + 4], 54, 4);       // U, left half below Y
  EXPECT_NEAR(t->image[20 * 32 + 16 + 4], 34, 4);  // V, right half
  m.movie.SetRect(0, 0, 32, 16);
  m.movie.Draw();
  EXPECT_EQ(m.target.lastQuad.program, 3);
  m.movie.SetGreyscale(true);
  m.movie.Draw();
  // Greyscale switches the program from 3 to 4 at the next Draw, with no new frame needed.
  EXPECT_EQ(m.target.lastQuad.program, 4);
}

TEST(Movie, LoopRestartsFromTheFirstFrame) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:2 --color 00FF00FF:1"));
  ASSERT_TRUE(m.Parse());
  m.movie.SetLoop(true);
  // The limit of 3 matches the three frames, so playing stops just before the call that would find
  // the end.
  EXPECT_EQ(PlayToEnd(m.movie, 3), 3);
  EXPECT_TRUE(ColorNear(m.Pixel(8, 8), {0, 255, 0}, 6));
  // The call that finds the end reopens and decodes the first frame again,
  // but answers false; the count starts over with the new pass.
  EXPECT_FALSE(m.movie.UpdateFrame());
  EXPECT_FALSE(m.movie.IsFinished());
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 1);
  EXPECT_TRUE(ColorNear(m.Pixel(8, 8), {255, 0, 0}, 6));
  EXPECT_TRUE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 2);
  EXPECT_TRUE(m.movie.UpdateFrame());
  EXPECT_TRUE(ColorNear(m.Pixel(8, 8), {0, 255, 0}, 6));
}

TEST(Movie, MovieWithoutPacketsEndsOrRestartsOncePerCall) {
  TempDir dir;
  Bytes empty = WriteMovie(dir, "a.webm", "--size 16x16 --no-clusters");
  {
    MovieUnderTest m(empty);
    // A file with a track but no packets still parses; the end shows up in UpdateFrame.
    ASSERT_TRUE(m.Parse());
    EXPECT_FALSE(m.movie.UpdateFrame());
    EXPECT_TRUE(m.movie.IsFinished());
  }
  {
    // Looping: every call reopens once and returns instead of recursing.
    MovieUnderTest m(empty);
    ASSERT_TRUE(m.Parse());
    m.movie.SetLoop(true);
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(m.movie.UpdateFrame());
      EXPECT_FALSE(m.movie.IsFinished());
    }
    EXPECT_EQ(m.movie.GetReadyFrameCount(), 0);
    m.movie.Draw();
    EXPECT_EQ(m.target.quadCount, 0);  // nothing decoded, nothing drawn
  }
}

TEST(Movie, FrameDelayFollowsTheTimestampsAndEachLoopPass) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --fps 10 --color FF0000FF:3"));
  ASSERT_TRUE(m.Parse());
  m.movie.SetLoop(true);
  ManualClock clock;
  // A start other than zero shows that frames are paced from when playing began, not from the
  // clock's own zero.
  clock.now = 5000;
  SetClock(&clock);
  ASSERT_TRUE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetFrameDelay(), 0u);
  ASSERT_TRUE(m.movie.UpdateFrame());
  // The second frame is stamped 100 ms and the clock has not moved since the first, so the whole
  // 100 ms remain.
  EXPECT_EQ(m.movie.GetFrameDelay(), 100u);
  clock.now += 150;
  ASSERT_TRUE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetFrameDelay(), 50u);  // due at 200, now 150
  clock.now += 1000;
  // The comma runs UpdateFrame first and then compares the delay. The call finds the end and
  // starts the second pass at 6150, where its first frame is due at once.
  EXPECT_EQ((m.movie.UpdateFrame(), m.movie.GetFrameDelay()), 0u);
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 1);
  // The second pass is paced from its own start, not run as fast as called.
  ASSERT_TRUE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetFrameDelay(), 100u);
  // The clock is a local object, so it is taken out of use before it goes out of scope.
  SetClock(nullptr);
}

TEST(Movie, AlphaChannelFillsTheAlphaImageAndBlendsByIt) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --alpha --color FF0000FF:1 --color FF000000:1"));
  ASSERT_TRUE(m.Parse());
  const MovieBufferTarget::Texture* t = m.Texture();
  ASSERT_NE(t, nullptr);
  ASSERT_TRUE(t->hasAlpha);
  EXPECT_EQ(t->alphaWidth, 16);
  EXPECT_EQ(t->alphaHeight, 16);
  ASSERT_TRUE(m.movie.UpdateFrame());
  EXPECT_NEAR(t->alpha[8 * 16 + 8], 255, 6);
  ASSERT_TRUE(m.movie.UpdateFrame());
  // The texture pointer from before the first frame still serves: frames are written into the same
  // images. The colour stays full red at alpha 0, so it is not multiplied by alpha.
  EXPECT_NEAR(t->alpha[8 * 16 + 8], 0, 6);
  EXPECT_TRUE(ColorNear(m.Pixel(8, 8), {255, 0, 0}, 6));
  m.movie.SetBlendMode(1);  // the alpha channel decides, whatever the mode
  m.movie.Draw();
  EXPECT_TRUE(m.target.lastQuad.blend);
  // Mode 1 alone would give the factors 4 and 1, as the blend mode test shows; 6 and 7 prove that
  // the alpha channel took over.
  EXPECT_EQ(m.target.lastQuad.blendSrc, 6);
  EXPECT_EQ(m.target.lastQuad.blendDst, 7);
}

TEST(Movie, BlendModesAndTextureRectangles) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 20x10 --color 808080FF:1"));
  ASSERT_TRUE(m.Parse());
  m.movie.Draw();
  EXPECT_EQ(m.target.quadCount, 0);  // no frame yet
  ASSERT_TRUE(m.movie.UpdateFrame());
  m.movie.SetRect(100, 50, 140, 70);
  struct Case {
    int32_t mode;
    bool blend;
    int32_t src, dst;
  };
  // Modes 0 and 3 draw without blending, so their factors are not compared.
  for (const Case& c : {Case{0, false, 0, 0}, Case{1, true, 4, 1}, Case{2, true, 3, 1}, Case{3, false, 0, 0}}) {
    m.movie.SetBlendMode(c.mode);
    m.movie.Draw();
    const MovieQuad& q = m.target.lastQuad;
    EXPECT_EQ(q.blend, c.blend) << "mode " << c.mode;
    if (c.blend) {
      EXPECT_EQ(q.blendSrc, c.src) << "mode " << c.mode;
      EXPECT_EQ(q.blendDst, c.dst) << "mode " << c.mode;
    }
    EXPECT_EQ(q.program, 0);
  }
  const MovieQuad& q = m.target.lastQuad;
  EXPECT_EQ(q.slot, m.movie.GetTextureSlot());
  EXPECT_EQ((std::vector<int32_t>{q.left, q.top, q.right, q.bottom}), (std::vector<int32_t>{100, 50, 140, 70}));
  // Without scrolling the texture rectangle comes from the 20 x 10 frame, not from the 40 x 20
  // screen rectangle: right and bottom are one less than the size, and the top starts at row 1.
  EXPECT_EQ((std::vector<int32_t>{q.u0, q.v0, q.u1, q.v1}), (std::vector<int32_t>{0, 1, 19, 9}));
}

TEST(Movie, ScrollOffsetsWrapOncePerFrameAndShiftTheTextureRectangle) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color 808080FF:4"));
  ASSERT_TRUE(m.Parse());
  m.movie.SetScroll(true, 0.3f, -0.25f);
  m.movie.SetRect(0, 0, 100, 40);
  // Offsets stay in the range from 0 up to 1: the fourth step gives 1.2, kept as 0.2, and the
  // first step down from 0 gives -0.25, kept as 0.75.
  const float wantX[] = {0.3f, 0.6f, 0.9f, 0.2f};
  const float wantY[] = {0.75f, 0.5f, 0.25f, 0.0f};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(m.movie.UpdateFrame());
    EXPECT_NEAR(m.movie.GetScrollX(), wantX[i], 1e-5) << "frame " << i;
    EXPECT_NEAR(m.movie.GetScrollY(), wantY[i], 1e-5) << "frame " << i;
  }
  m.movie.Draw();
  const MovieQuad& q = m.target.lastQuad;
  EXPECT_EQ(q.u0, 20);  // 100 x 0.2, truncated
  EXPECT_EQ(q.v0, 0);
  // When scrolling, the span is the width of the screen rectangle, 20 + 100, not that of the
  // 16-pixel frame. Coordinates past the edge rely on the texture's repeat wrap.
  EXPECT_EQ(q.u1, 120);
  EXPECT_EQ(q.v1, 40);
}

TEST(Movie, FramesLargerThanTheDeclaredSizeAreSkipped) {
  TempDir dir;
  // The track claims 16 x 8; the frames are 32 x 16 and would not fit the
  // buffer made for the claim.
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 32x16 --declare 16x8 --color FF0000FF:2"));
  ASSERT_TRUE(m.Parse());
  EXPECT_EQ(m.movie.GetFrameDelay(), 0u);
  // Skipped frames still use up their packets, so the movie reaches its end without having decoded
  // anything.
  EXPECT_EQ(PlayToEnd(m.movie), 0);
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 0);
  EXPECT_EQ(m.target.rejectedUploads, 0);
}

TEST(Movie, OperationsWithoutADecoderStateDoNothing) {
  CWbmResource movie;
  EXPECT_FALSE(movie.UpdateFrame());
  movie.Draw();
  movie.SetVolume(0.5f);
  // Starting from -1 shows that the size is written as 0 and not left untouched.
  int w = -1, h = -1;
  movie.GetVideoSize(w, h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(movie.GetReadyFrameCount(), 0);
  // A movie that was never parsed does not count as finished, so a loop that waits for the end
  // needs a limit or a check of Parse.
  EXPECT_FALSE(movie.IsFinished());
}

TEST(Movie, RefusesFilesThatAreNotCompleteVp8Movies) {
  TempDir dir;
  Bytes good = WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:2 --sound 0.2");
  ASSERT_FALSE(good.empty());
  // Every truncation breaks a sized element and is refused as a whole.
  for (size_t n = 0; n < good.size(); ++n) {
    // The prefixes run from no bytes at all to one byte short of the whole file.
    MovieUnderTest m(Bytes(good.begin(), good.begin() + static_cast<long>(n)));
    EXPECT_FALSE(m.Parse()) << "prefix of " << n << " bytes";
    EXPECT_FALSE(m.movie.UpdateFrame());
  }
  MovieUnderTest text(BytesOf("this is no movie at all"));
  EXPECT_FALSE(text.Parse());
  EXPECT_EQ(text.target.textures.size(), 0u);  // nothing was created for it
}

TEST(Movie, CorruptFramesAreSkippedAndPlayingGoesOn) {
  TempDir dir;
  Bytes bytes = WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:1 --color 00FF00FF:1");
  // This movie holds its own copy of the bytes, so it shows that the file is good before it is
  // spoiled and is not touched by that.
  MovieUnderTest probe(bytes);
  ASSERT_TRUE(probe.Parse());
  // Find the first frame's bytes through a second demuxer and spoil them.
  WebmDemux demux;
  ASSERT_TRUE(demux.Open(bytes.data(), bytes.size(), "probe"));
  ASSERT_EQ(demux.Packets().size(), 2u);
  const WebmChunk first = demux.Chunks()[demux.Packets()[0].firstChunk];
  // Chunk offsets count from the start of the file. Only the frame's contents change, not its
  // length, so the container still parses.
  for (uint64_t i = 0; i < first.size; ++i) bytes[first.offset + i] = 0xFF;
  MovieUnderTest m(bytes);
  ASSERT_TRUE(m.Parse());
  EXPECT_FALSE(m.movie.UpdateFrame());
  // UpdateFrame answers false both for a skipped frame and at the end; IsFinished tells the two
  // apart.
  EXPECT_FALSE(m.movie.IsFinished());
  m.movie.UpdateFrame();  // an inter frame without its key frame: either way, no crash
  EXPECT_FALSE(m.movie.UpdateFrame());
  EXPECT_TRUE(m.movie.IsFinished());
}

TEST(Movie, UnloadFreesTheTextureAndTheNextParseStartsOver) {
  TempDir dir;
  MovieUnderTest m(WriteMovie(dir, "a.webm", "--size 16x16 --color FF0000FF:2"));
  ASSERT_TRUE(m.Parse());
  // The slot is kept from before the unload, so that the target can be asked for that same texture
  // afterwards.
  int32_t slot = m.movie.GetTextureSlot();
  ASSERT_TRUE(m.movie.UpdateFrame());
  ASSERT_TRUE(m.movie.UpdateFrame());
  EXPECT_FALSE(m.movie.UpdateFrame());
  ASSERT_TRUE(m.movie.IsFinished());
  m.movie.OnUnload();
  EXPECT_EQ(m.target.Find(slot), nullptr);
  EXPECT_FALSE(m.movie.IsFinished());
  EXPECT_FALSE(m.movie.m_parsed);
  // Unloading leaves m_data in place, so the same bytes can be parsed again. The count then starts
  // at 1 instead of going on from 2.
  ASSERT_TRUE(m.Parse());
  EXPECT_TRUE(m.movie.UpdateFrame());
  EXPECT_EQ(m.movie.GetReadyFrameCount(), 1);
}

}  // namespace
}  // namespace vortan::testing
