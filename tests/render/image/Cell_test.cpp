// Animation cells: wrapping, queries, frame decoding into blocks (transparency, shadow, clipping, cut-out).
#include <gtest/gtest.h>

#include <vector>

#include "ImageTestSupport.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

// Drives CVidCell on a generated animation file and checks which frame it selects and what its
// pixels become. The setters store a sequence and a frame as given; UpdateFrame settles them into
// valid numbers and makes the frame available through CurrentFrame, so decoding needs that call
// first. SpotDecode builds on the same cell, settles one cycle and passes its frame to
// DecodeCellFrame with a pixel block and a colour table of its own. The last test sends shortened
// copies of the file down the same path.
class CellTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    RegisterFixture("CELLS", 1000, "cells.bam");
    cell.SetResRef(CResRef("CELLS"));
  }
  CVidCell cell;
};

// Cycle 0 has five frames, so looping takes the index modulo 5 and not looping clamps it to 0 to
// 4: 7 becomes 2 or 4, and -6 becomes 4 when looping.
TEST_F(CellTest, UpdateFrameWrapsAndClamps) {
  struct Case {
    int16_t frame;
    bool looping;
    int16_t want;
  } cases[] = {{7, true, 2}, {7, false, 4}, {-1, true, 4}, {-5, true, 0}, {-6, true, 4}, {-1, false, 0}, {3, false, 3}};
  for (const Case& c : cases) {
    cell.SequenceSet(0);
    // A negative frame travels as its 16-bit pattern, -1 as 65535. It has to be read back as
    // signed: -1 wraps to 4, while 65535 modulo 5 would give 0.
    cell.FrameSet(uint16_t(c.frame));
    cell.m_bLooping = c.looping;
    ASSERT_TRUE(cell.UpdateFrame()) << c.frame;
    EXPECT_EQ(cell.m_nCurrentFrame, c.want) << c.frame << (c.looping ? " looping" : "");
    // Frame k of cycle 0 is k + 2 pixels wide, so the width shows that the frame was fetched along
    // with its index.
    EXPECT_EQ(cell.CurrentFrame()->width, c.want + 2);
  }
  // An empty cycle wraps to frame 0, which does not exist.
  cell.SequenceSet(2);
  cell.FrameSet(3);
  EXPECT_FALSE(cell.UpdateFrame());
  EXPECT_EQ(cell.m_nCurrentFrame, 0);
}

TEST_F(CellTest, SequencesOutOfRangeAndQueries) {
  EXPECT_EQ(cell.GetSequenceCount(), 4);
  EXPECT_EQ(cell.GetFrameCount(0), 5);
  EXPECT_EQ(cell.GetFrameCount(4), 0);
  // One past the last sequence is stored unchanged. The queries fall back to sequence 0 on their
  // own, and UpdateFrame is the call that writes the 0 back.
  cell.SequenceSet(4);
  cell.FrameSet(2);
  int32_t w = 0, h = 0, cx = -1, cy = -1;
  ASSERT_TRUE(cell.GetFrameSize(w, h));  // reads sequence 0 ...
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(cell.m_nCurrentSequence, 4);  // ... without storing it
  ASSERT_TRUE(cell.GetFrameCenterPoint(cx, cy));
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 1);
  ASSERT_TRUE(cell.UpdateFrame());
  EXPECT_EQ(cell.m_nCurrentSequence, 0);
  CPoint size;
  // Sequence 65535 falls back to 0 as well, whose frame 4 is 4 + 2 = 6 wide.
  ASSERT_TRUE(cell.GetFrameSizeAt(65535, 4, size));
  EXPECT_EQ(size, CPoint(6, 3));

  CVidCell many(CResRef("MANY"));
  RegisterFixture("MANY", 1000, "many.bam");
  many.SetResRef(CResRef("MANY"));
  EXPECT_EQ(many.GetSequenceCount(), 256);  // a count byte of 0

  CVidCell missing(CResRef("NOSUCH"));
  EXPECT_EQ(missing.GetSequenceCount(), 0);
  EXPECT_FALSE(missing.GetFrameSize(w, h));
  // w still held 4 from the query above, so 0 shows that a failed query clears its output.
  EXPECT_EQ(w, 0);
  EXPECT_FALSE(missing.RenderFrame(0, 0, CRect(0, 0, 10, 10), 0, -1));
}

TEST_F(CellTest, NonLoopingAdvancePastTheEnd) {
  cell.m_bLooping = 0;
  cell.FrameSet(3);
  EXPECT_FALSE(cell.IsLastFrame());
  // The first advance goes from 3 to 4, the last frame; the second goes to 5, which stays out of
  // range until UpdateFrame clamps it to 4.
  cell.FrameAdvance();
  EXPECT_TRUE(cell.IsLastFrame());
  cell.FrameAdvance();
  EXPECT_EQ(cell.m_nCurrentFrame, 5);  // no wrapping in the advance
  EXPECT_TRUE(cell.IsPastLastFrame());
  EXPECT_FALSE(cell.IsLastFrame());
  cell.UpdateFrame();
  EXPECT_EQ(cell.m_nCurrentFrame, 4);
}

TEST_F(CellTest, FrameRectAndOversizedFrames) {
  CRect r;
  cell.FrameSet(1);
  // Frame 1 is 3 x 3 with its centre at (1, 1), so the rectangle starts at 100 - 1, 50 - 1 and
  // ends 3 further on.
  cell.GetFrameRect(100, 50, CRect(0, 0, 1000, 1000), r, false);
  EXPECT_EQ(r, CRect(99, 49, 102, 52));
  cell.GetFrameRect(100, 50, CRect(0, 0, 1000, 1000), r, true);
  EXPECT_EQ(r, CRect(99, 49, 116, 66));
  // The result is cut to the clip rectangle: x 99 to 102 shrinks to the single column 100.
  cell.GetFrameRect(100, 50, CRect(100, 0, 101, 1000), r, false);
  EXPECT_EQ(r, CRect(100, 49, 101, 52));
  EXPECT_EQ(cell.CurrentFrame(), nullptr);
  // A 600 x 100 frame does not fit a streaming block and is skipped.
  cell.SequenceSet(1);
  cell.FrameSet(0);
  EXPECT_FALSE(cell.RenderFrame(0, 0, CRect(0, 0, 1024, 768), 0, -1));
  EXPECT_EQ(cell.CurrentFrame(), nullptr);
}

// The "spot" frame (10 x 10, centre (5, 5)): column 0 is the run index,
// column 1 the shadow entry, the rest index 2 + (x + 10 y) % 50.
class SpotDecode : public CellTest {
 protected:
  static constexpr uint32_t kFill = 0xDEADBEEF;
  void SetUp() override {
    CellTest::SetUp();
    cell.SequenceSet(3);
    ASSERT_TRUE(cell.UpdateFrame());
    // Blue is 7 throughout, so no entry is pure green by accident, and red equals the index, so a
    // wrong lookup shows.
    for (uint32_t i = 0; i < 256; ++i) table[i] = Px(i, 255 - i, 7);
  }
  // The pitch is in bytes, 20 pixels x 4 = 80. Frame pixel (x, y) lands at the origin plus (x, y),
  // by default columns 3 to 12 and rows 4 to 13, and the clip rectangle is in block coordinates.
  std::vector<uint32_t> Decode(const CRect& clip, uint32_t flags, CPoint origin = CPoint(3, 4)) {
    std::vector<uint32_t> block(20 * 20, kFill);
    EXPECT_TRUE(DecodeCellFrame(*cell.GetResource(), *cell.CurrentFrame(), block.data(), 80, origin, clip, flags,
                                false, table));
    return block;
  }
  static uint8_t Index(int x, int y) { return uint8_t(x == 0 ? 0 : x == 1 ? 1 : 2 + (x + 10 * y) % 50); }
  uint32_t table[256];
};

TEST_F(SpotDecode, TransparencyAndShadow) {
  std::vector<uint32_t> b = Decode(CRect(0, 0, 20, 20), 0);
  for (int y = 0; y < 10; ++y) {
    EXPECT_EQ(b[(4 + y) * 20 + 3], kFill) << "the run index leaves the block";
    for (int x = 1; x < 10; ++x) ASSERT_EQ(b[(4 + y) * 20 + 3 + x], table[Index(x, y)]) << x << "," << y;
  }
  EXPECT_EQ(b[0], kFill);
  b = Decode(CRect(0, 0, 20, 20), 0x100);
  EXPECT_EQ(b[4 * 20 + 3], 0u) << "0x100 writes transparent pixels as 0";
  table[1] = 0;  // the shadow byte 0 clears entry 1
  b = Decode(CRect(0, 0, 20, 20), 0);
  EXPECT_EQ(b[5 * 20 + 4], kFill);
  // Index(3, 0) is 2 + 3 = 5, so the pixel to look at is the fourth of the frame's first row.
  table[5] = 0x0000FF00;  // pure green without alpha is transparent too
  b = Decode(CRect(0, 0, 20, 20), 0);
  EXPECT_EQ(b[4 * 20 + 3 + 3], kFill);
}

TEST_F(SpotDecode, ClippedDecodeIsTheUnclippedOneCut) {
  const std::vector<uint32_t> full = Decode(CRect(0, 0, 20, 20), 0);
  // The cuts include an inner part, a single corner pixel, the exact frame, a rectangle reaching
  // outside the block, and one starting at column 13, just right of the frame, where decoding
  // still succeeds but writes nothing.
  for (const CRect& clip : {CRect(5, 6, 9, 12), CRect(0, 0, 4, 5), CRect(12, 13, 20, 20), CRect(3, 4, 13, 14),
                            CRect(-5, -5, 6, 30), CRect(13, 0, 20, 20)}) {
    std::vector<uint32_t> cut = Decode(clip, 0);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        uint32_t want = clip.PtInRect(x, y) ? full[y * 20 + x] : kFill;
        ASSERT_EQ(cut[y * 20 + x], want) << x << "," << y << " clip " << clip.left << "," << clip.top;
      }
  }
}

TEST_F(SpotDecode, BorderCopiesTheEdgePixels) {
  // 0x100 is set too, so the run-index column holds 0 instead of the fill and its border copies
  // can be compared like the others.
  std::vector<uint32_t> b = Decode(CRect(0, 0, 20, 20), 0x4100, CPoint(0, 0));
  // The frame sits at (1, 1); row 0 repeats row 1 and column 11 column 10.
  for (int x = 1; x <= 10; ++x) EXPECT_EQ(b[x], b[20 + x]) << x;
  for (int y = 1; y <= 10; ++y) EXPECT_EQ(b[y * 20 + 11], b[y * 20 + 10]) << y;
  EXPECT_EQ(b[0], b[21]);
  EXPECT_EQ(b[11 * 20 + 11], b[10 * 20 + 10]);
}

TEST_F(SpotDecode, CutOutModeClearsAlphaUnderTheShape) {
  // The colour bits must survive while the alpha 0x80 changes, so the block starts with both
  // non-zero.
  std::vector<uint32_t> block(20 * 20, 0x80112233);
  ASSERT_TRUE(DecodeCellFrame(*cell.GetResource(), *cell.CurrentFrame(), block.data(), 80, CPoint(0, 0),
                              CRect(0, 0, 20, 20), 0, true, table));
  EXPECT_EQ(block[0], 0x00112233u);        // run index 0: alpha x 0 / 256
  EXPECT_EQ(block[1], 0x00112233u);        // any other index: alpha 0
  EXPECT_EQ(block[10], 0x80112233u);       // outside the frame
}

}  // namespace

namespace {

// Every cut of an animation file: whatever parses, every frame of every
// cycle goes through the queries and the converter without a fault.
TEST_F(CellTest, TruncatedFilesNeverFault) {
  const Bytes full = ImageFixture("cells.bam");
  std::vector<uint32_t> block(64 * 64);
  // Both ends count: n = 0 is an empty file and n = full.size() the whole one.
  for (size_t n = 0; n <= full.size(); ++n) {
    Bytes cut(full.begin(), full.begin() + int64_t(n));
    RegisterResource("CUT", 1000, cut);
    CVidCell c(CResRef("CUT"));
    CBamResource* bam = c.GetResource();
    // The inner loop includes the frame count itself, so an index past the end is tried, and an
    // empty cycle still gets one pass.
    for (uint16_t s = 0; s < c.GetSequenceCount(); ++s)
      for (uint16_t f = 0; f <= c.GetFrameCount(s); ++f) {
        c.SequenceSet(s);
        c.FrameSet(f);
        int32_t w = 0, h = 0;
        c.GetFrameSize(w, h);
        if (!bam || !c.UpdateFrame()) continue;
        // The result is ignored because a damaged frame may be refused; the test passes if nothing
        // crashes.
        DecodeCellFrame(*bam, *c.CurrentFrame(), block.data(), 64 * 4, CPoint(), CRect(0, 0, 64, 64), 0x4100, false,
                        nullptr);
        c.ClearFrame();
      }
  }
}

}  // namespace
