// Pixel converters: generated animation frames into blocks (clips, transparency, cut-out, border, truncation), bitmap rows and tiles.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/resources/BamResource.h"
#include "render/draw/PixelConvert.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kSentinel = 0x12345678;

// A BAM of the fixture generator, parsed over an exact copy of its bytes.
std::unique_ptr<CBamResource> LoadBam(const TempDir& dir, const char* file) {
  std::optional<Bytes> bytes = ReadFile(dir / file);
  EXPECT_TRUE(bytes.has_value()) << file;
  auto r = std::make_unique<CBamResource>();
  r->m_name = dimmInternName("FIXTURE");
  r->m_type = 1000;
  r->m_size = uint32_t(bytes->size());
  r->m_data = new uint8_t[bytes->size()];
  std::memcpy(r->m_data, bytes->data(), bytes->size());
  r->m_owned = true;
  EXPECT_NE(r->GetData(), nullptr) << file;
  return r;
}

FrameSource FrameOf(const CBamResource& bam, int index) {
  const CBamFrameEntry& e = bam.GetFrames()[size_t(index)];
  FrameSource f;
  f.width = e.width;
  f.height = e.height;
  f.data = bam.GetFrameData(&e);
  f.size = size_t(bam.GetFileData() + bam.GetFileSize() - f.data);
  f.compressed = bam.IsFrameCompressed(&e);
  f.transparent = bam.GetHeaderV1().rleIndex;
  return f;
}

class FrameConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunFixtureGen({"pictures", dir.str()}), 0);
    plain = LoadBam(dir, "bam_plain.bam");
    rle = LoadBam(dir, "bam_rle.bam");
    for (int i = 0; i < 256; ++i) g_colorConversion[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  }
  void TearDown() override {
    for (uint32_t& e : g_colorConversion) e = 0xFFFFFFFFu;
  }
  // A block of w x h sentinels, the frame converted at `origin`.
  std::vector<uint32_t> Convert(const FrameSource& f, int w, int h, CPoint origin, CRect clip, uint32_t flags = 0,
                                bool cutOut = false, bool* ok = nullptr) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), kSentinel);
    bool r = ConvertFrameToBlock(f, px.data(), w * 4, px.size(), origin, clip, flags, CPoint(0, 0), cutOut);
    if (ok) *ok = r;
    return px;
  }

  TempDir dir;
  std::unique_ptr<CBamResource> plain, rle;
};

TEST_F(FrameConvert, PlainAndEncodedFramesGiveTheSamePixelsAndClipsOnlyRemove) {
  const CRect all(-100, -100, 100, 100);
  for (CBamResource* bam : {plain.get(), rle.get()}) {
    const FrameSource f = FrameOf(*bam, 1);  // 20 x 15, index 7 on the diagonal
    std::vector<uint32_t> whole = Convert(f, 22, 17, CPoint(1, 1), all);
    for (int y = 0; y < 15; ++y) {
      for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(whole[size_t(y + 1) * 22 + size_t(x + 1)], x == y ? 0xFF070707u : kSentinel) << x << "," << y;
      }
    }
    const CRect clip(5, 3, 12, 9);
    std::vector<uint32_t> cut = Convert(f, 22, 17, CPoint(1, 1), clip);
    for (int y = 0; y < 17; ++y) {
      for (int x = 0; x < 22; ++x) {
        const bool inside = clip.PtInRect(x, y);
        EXPECT_EQ(cut[size_t(y) * 22 + size_t(x)], inside ? whole[size_t(y) * 22 + size_t(x)] : kSentinel);
      }
    }
  }
}

TEST_F(FrameConvert, PureGreenEntryAndTransparentIndexWriteOnlyWithFlag100) {
  const FrameSource f = FrameOf(*plain, 0);  // 4 x 3: 1 2 0 0 / 0 0 0 3 / 4 0 5 6
  g_colorConversion[3] = 0x0000FF00u;
  std::vector<uint32_t> keep = Convert(f, 4, 3, CPoint(0, 0), CRect(0, 0, 4, 3));
  EXPECT_EQ(keep[7], kSentinel);
  EXPECT_EQ(keep[2], kSentinel);
  EXPECT_EQ(keep[0], 0xFF010101u);
  std::vector<uint32_t> zero = Convert(f, 4, 3, CPoint(0, 0), CRect(0, 0, 4, 3), 0x100);
  EXPECT_EQ(zero[7], 0u);
  EXPECT_EQ(zero[2], 0u);
}

TEST_F(FrameConvert, CutOutScalesAlphaUnderTheTransparentIndex) {
  FrameSource f = FrameOf(*plain, 0);
  std::vector<uint32_t> px(12, 0x80FFFFFFu);
  f.transparent = 0;
  ASSERT_TRUE(ConvertFrameToBlock(f, px.data(), 16, px.size(), CPoint(0, 0), CRect(0, 0, 4, 3), 0, CPoint(0, 0), true));
  EXPECT_EQ(px[0], 0x00FFFFFFu);  // index 1: alpha cleared
  EXPECT_EQ(px[2], 0x00FFFFFFu);  // transparent index 0: (0x80 * 0) >> 8
}

TEST_F(FrameConvert, BorderFlagMovesTheOriginAndCopiesTheEdges) {
  const FrameSource f = FrameOf(*plain, 0);
  std::vector<uint32_t> px = Convert(f, 6, 5, CPoint(0, 0), CRect(-10, -10, 10, 10), 0x4000 | 0x100);
  auto at = [&](int x, int y) { return px[size_t(y) * 6 + size_t(x)]; };
  EXPECT_EQ(at(1, 1), 0xFF010101u);  // frame (0, 0)
  EXPECT_EQ(at(1, 0), at(1, 1));     // row above
  EXPECT_EQ(at(0, 2), at(1, 2));     // column left
  EXPECT_EQ(at(5, 3), at(4, 3));     // column right
  EXPECT_EQ(at(4, 4), at(4, 3));     // row below
  EXPECT_EQ(at(0, 0), at(1, 1));     // corners
  EXPECT_EQ(at(5, 4), at(4, 3));
}

TEST_F(FrameConvert, ShortDataIsRefused) {
  FrameSource f = FrameOf(*rle, 1);
  bool ok = true;
  for (size_t cut : {size_t(0), size_t(1), size_t(5)}) {
    f.size = cut;
    Convert(f, 22, 17, CPoint(1, 1), CRect(0, 0, 22, 17), 0, false, &ok);
    EXPECT_FALSE(ok) << cut;
  }
  FrameSource p = FrameOf(*plain, 1);
  p.size = 299;
  Convert(p, 22, 17, CPoint(1, 1), CRect(0, 0, 22, 17), 0, false, &ok);
  EXPECT_FALSE(ok);
}

TEST(PixelConvert, BitmapRowsRunBottomUpWithPadding) {
  // Two rows of 2 pixels (B, G, R), 2 bytes of padding each; file order is bottom row first.
  const uint8_t rgb[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  uint32_t dst[4] = {};
  ASSERT_TRUE(ConvertRGB24ToScreen(dst + 2, 8, rgb, CPoint(2, 2), 2));
  EXPECT_EQ(dst[2], 0xFF030201u);  // default BGRA order: red at 16
  EXPECT_EQ(dst[0], 0xFF090807u);
  const uint8_t rgba[] = {1, 2, 3, 0x40, 5, 6, 7, 0x80};
  uint32_t one[2] = {};
  ASSERT_TRUE(ConvertRGBA32ToScreen(one, 8, rgba, CPoint(2, 1)));
  EXPECT_EQ(one[1], 0x80070605u);
}

// Bitmap palettes go through the palette conversion with their flags: plain
// entries stay as they are, grey makes the channels equal, sepia orders them
// red over green over blue, and the brightness lightens every channel.
TEST(PixelConvert, IndexedBitmapRowsTakeTheirFlags) {
  uint8_t palette[256 * 4] = {};
  const uint8_t bgr[3] = {0x10, 0x80, 0xC0};
  for (int i = 0; i < 256; ++i) std::memcpy(palette + i * 4, bgr, 3);
  const uint8_t src[2] = {5, 6};
  auto one = [&](uint32_t flags) {
    uint32_t dst[2] = {};
    EXPECT_TRUE(ConvertIndexedToScreen(dst, 8, src, CPoint(2, 1), 0, flags, palette));
    EXPECT_EQ(dst[0], dst[1]);
    return dst[0];
  };
  const auto channel = [](uint32_t v, int shift) { return int((v >> shift) & 0xFF); };
  const uint32_t plain = one(0);
  EXPECT_EQ(plain, 0xFFC08010u);
  const uint32_t grey = one(0x80000);
  EXPECT_EQ(grey >> 24, 0xFFu);
  EXPECT_EQ(channel(grey, 0), channel(grey, 8));
  EXPECT_EQ(channel(grey, 8), channel(grey, 16));
  const uint32_t sepia = one(0x2000000);
  EXPECT_GE(channel(sepia, 16), channel(sepia, 8));
  EXPECT_GE(channel(sepia, 8), channel(sepia, 0));
  EXPECT_NE(sepia, plain);
  ScreenColors bright;
  bright.brightness = 128;
  SetFallbackScreenColors(bright);
  const uint32_t lighter = one(0);
  SetFallbackScreenColors(ScreenColors());
  for (int shift : {0, 8, 16}) EXPECT_GT(channel(lighter, shift), channel(plain, shift)) << shift;
  for (uint32_t& e : g_colorConversion) e = 0xFFFFFFFFu;
}

TEST(PixelConvert, TilesThroughTheTable) {
  for (uint32_t& e : g_colorConversion) e = 0;
  g_colorConversion[1] = 0x10FF00FFu;
  g_colorConversion[2] = 0x2000FF00u;  // pure green: transparent
  g_colorConversion[3] = 0x00112233u;  // alpha 0 stays 0
  const uint8_t src[] = {1, 2, 3, 1};
  uint32_t dst[4] = {};
  ASSERT_TRUE(ConvertTileToScreen(dst, 16, src, CPoint(4, 1), 0, 0));
  EXPECT_EQ(dst[0], 0xFFFF00FFu);
  EXPECT_EQ(dst[1], 0u);
  EXPECT_EQ(dst[2], 0x00112233u);
  ASSERT_TRUE(ConvertTileToScreen(dst, 16, src, CPoint(4, 1), 0, 0x4000000));
  EXPECT_EQ(dst[0], 0x10FF00FFu);
  uint32_t untouched[3] = {7, 7, 7};
  EXPECT_FALSE(ConvertTileToScreen(untouched, 12, src, CPoint(3, 1), 0, 0));
  EXPECT_EQ(untouched[0], 7u);
  for (uint32_t& e : g_colorConversion) e = 0xFFFFFFFFu;
}

}  // namespace
}  // namespace vortan::testing
