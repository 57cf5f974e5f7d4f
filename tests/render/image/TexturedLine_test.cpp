// Dashed textured lines: dash counts, the pinned last dash, offsets, clipping and the strip's texture layout; one line on the pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "ImageTestSupport.h"
#include "ScreenSupport.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/image/CVidBitmap.h"

namespace vortan::testing {
namespace {

using namespace drawstate;

void RegisterLinePicture() {
  RegisterResource("LINE32", 1, GeneratedFixture("line-texture", "line32.bmp"));
}

// On a recording back end: each dash is one strip of eight vertices, its
// own batch.
class TexturedLineTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
    RegisterLinePicture();
  }
  void TearDown() override {
    rec().SetBackend(nullptr);
    ImageTest::TearDown();
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }
  // Start (the strip's third vertex, S + n) and end (its fifth, E + n) of
  // each dash along x.
  struct Dash {
    int16_t start, end;
  };
  static std::vector<Dash> Dashes() {
    std::vector<Dash> out;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) {
      const DrawBatch& b = rec().Batch(i);
      EXPECT_EQ(Primitive(b.state), 3u);
      EXPECT_EQ(b.count, 8);
      out.push_back({rec().VertexAt(b.first + 2).x, rec().VertexAt(b.first + 4).x});
    }
    return out;
  }

  DrawRecordingBackend dev;
};

// A segment from (20, 100) to (120, 100), 100 long, unless a row says otherwise.
TEST_F(TexturedLineTest, DashCounts) {
  struct Row {
    const char* what;
    float x0, y0, x1, y1, start, end, dash, gap;
    CRect clip;
    size_t dashes;
    int16_t firstStart, lastEnd;
  } rows[] = {
      {"five dashes and one pinned to the end", 20, 100, 120, 100, 0, 0, 10, 10, CRect(0, 0, 1023, 767), 6, 20, 120},
      {"negative dash: one piece", 20, 100, 120, 100, 0, 0, -1, 10, CRect(0, 0, 1023, 767), 1, 20, 120},
      {"dash over half the length", 20, 100, 120, 100, 0, 0, 60, 10, CRect(0, 0, 1023, 767), 1, 20, 120},
      {"dash and gap past the end", 20, 100, 120, 100, 0, 0, 10, 95, CRect(0, 0, 1023, 767), 1, 20, 120},
      {"no gap: no pinned dash", 20, 100, 120, 100, 0, 0, 10, 0, CRect(0, 0, 1023, 767), 10, 20, 120},
      {"offsets keep both ends clear", 20, 100, 120, 100, 10, 10, 10, 10, CRect(0, 0, 1023, 767), 5, 30, 110},
      {"offsets longer than the line", 20, 100, 120, 100, 60, 50, 10, 10, CRect(0, 0, 1023, 767), 0, 0, 0},
      {"no period to step by: one piece", 20, 100, 120, 100, 0, 0, 0, 0, CRect(0, 0, 1023, 767), 1, 20, 120},
      {"no length, no direction", 50, 50, 50, 50, 0, 0, 10, 10, CRect(0, 0, 1023, 767), 0, 0, 0},
      {"outside the clip", 20, 800, 120, 800, 0, 0, 10, 10, CRect(0, 0, 1023, 767), 0, 0, 0},
      {"cut at the clip's edge", 20, 100, 120, 100, 0, 0, 10, 10, CRect(0, 0, 70, 767), 3, 20, 70},
      {"an end far past the clip", 20, 100, 1e12f, 100, 0, 0, 10, 10, CRect(0, 0, 1023, 767), 51, 20, 1023},
      {"an end that is no number", 20, 100, NAN, 100, 0, 0, 10, 10, CRect(0, 0, 1023, 767), 0, 0, 0},
  };
  CVidBitmap line(CResRef("LINE32"));
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    rec().ResetRecording();
    line.DrawTexturedLine(r.x0, r.y0, r.x1, r.y1, r.clip, 0x00FFFFFF, 3, r.start, r.end, r.dash, r.gap);
    const std::vector<Dash> dashes = Dashes();
    ASSERT_EQ(dashes.size(), r.dashes);
    if (dashes.empty()) continue;
    EXPECT_EQ(dashes.front().start, r.firstStart);
    EXPECT_EQ(dashes.back().end, r.lastEnd);
  }
  // The regular dashes step by dash + gap.
  rec().ResetRecording();
  line.DrawTexturedLine(20, 100, 120, 100, CRect(0, 0, 1023, 767), 0, 3, 0, 0, 10, 10);
  const std::vector<Dash> dashes = Dashes();
  ASSERT_EQ(dashes.size(), 6u);
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(dashes[size_t(k)].start, 20 + 20 * k) << k;
    EXPECT_EQ(dashes[size_t(k)].end, 30 + 20 * k) << k;
  }
  EXPECT_EQ(dashes[5].start, 110);
}

// Left cap, stretched middle column and right cap of the 32 x 32 picture,
// with the band's sides n = w (uy, -ux) away from the segment.
TEST_F(TexturedLineTest, StripLayoutColourAndState) {
  CVidBitmap line(CResRef("LINE32"));
  line.DrawTexturedLine(20, 100, 120, 100, CRect(0, 0, 1023, 767), 0x00336699, 3, 0, 0, -1, 0);
  ASSERT_EQ(rec().BatchCount(), 1);
  const DrawBatch& b = rec().Batch(0);
  EXPECT_NE(Texture(b.state), 0u);
  EXPECT_NE(Texture(b.state), uint32_t(rec().StreamingSlot(0)));
  EXPECT_NE(Texture(b.state), uint32_t(rec().StreamingSlot(1)));
  EXPECT_TRUE(b.state & kBlendBit);
  EXPECT_EQ(SrcFactor(b.state), 6u);
  EXPECT_EQ(DstFactor(b.state), 7u);
  struct Want {
    int16_t x, y, u, v;
  } want[8] = {{17, 97, 0, 0},   {17, 103, 0, 32},  {20, 97, 16, 0},  {20, 103, 16, 32},
               {120, 97, 16, 0}, {120, 103, 16, 32}, {123, 97, 32, 0}, {123, 103, 32, 32}};
  for (int i = 0; i < 8; ++i) {
    const DrawVertexRecord& v = rec().VertexAt(b.first + i);
    EXPECT_EQ(v.x, want[i].x) << i;
    EXPECT_EQ(v.y, want[i].y) << i;
    EXPECT_EQ(v.u, want[i].u) << i;
    EXPECT_EQ(v.v, want[i].v) << i;
    EXPECT_EQ(v.a, 0xAA) << i;
    EXPECT_EQ(v.r, 0x99) << i;
  }
  // A picture that is not there draws nothing.
  rec().ResetRecording();
  CVidBitmap missing(CResRef("NOLINE"));
  missing.DrawTexturedLine(20, 100, 120, 100, CRect(0, 0, 1023, 767), 0, 3, 0, 0, 10, 10);
  EXPECT_EQ(rec().BatchCount(), 0);
}

class TexturedLineScreen : public ScreenTest {};

bool Near(uint32_t got, uint32_t want) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int(got >> shift & 0xFF) - int(want >> shift & 0xFF)) > 2) return false;
  }
  return true;
}

// Red above the line and blue below it, at the picture's alpha 0xAA over
// black; the gaps stay black and the last dash reaches the end point.
TEST_F(TexturedLineScreen, DashedLineOnThePixels) {
  RegisterLinePicture();
  CVidBitmap line(CResRef("LINE32"));
  line.DrawTexturedLine(20, 100, 120, 100, CRect(0, 0, kW - 1, kH - 1), 0x00FFFFFF, 3, 0, 0, 10, 10);
  const std::vector<uint32_t> px = Read();
  for (int x : {25, 45, 65, 85, 105, 115}) {
    EXPECT_TRUE(Near(At(px, x, 98), Rgb(170, 0, 0))) << x << std::hex << " " << At(px, x, 98);
    EXPECT_TRUE(Near(At(px, x, 102), Rgb(0, 0, 170))) << x << std::hex << " " << At(px, x, 102);
  }
  for (int x : {35, 55, 75, 95, 125}) EXPECT_EQ(At(px, x, 100), Rgb(0, 0, 0)) << x;
  EXPECT_EQ(At(px, 60, 95), Rgb(0, 0, 0));
  EXPECT_EQ(At(px, 60, 105), Rgb(0, 0, 0));
}

}  // namespace
}  // namespace vortan::testing
