// Pixel converters: generated animation frames into blocks (clips, transparency, cut-out, border, truncation), bitmap rows and tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <tuple>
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

// The walk by rows and runs must place every pixel where a plain per-pixel
// conversion puts it: the reference below is that plain form (index to column
// and row, the clip, the block's bounds), compared over origins and clips
// that cut every edge, short blocks, offsets, both write flags, cut-out mode
// and data that ends early.
std::vector<uint32_t> ReferenceConvert(const FrameSource& f, size_t rowPixels, size_t count, CPoint o, CRect clip,
                                       uint32_t flags, CPoint offset, bool cutOut, uint32_t fill) {
  std::vector<uint32_t> px(count, fill);
  const int w = f.width, h = f.height;
  const CRect a(offset.x, offset.y, w - offset.x, h - offset.y);
  const CRect b(clip.left - o.x - offset.x, clip.top - o.y - offset.y, clip.right - o.x - offset.x,
                clip.bottom - o.y - offset.y);
  const CRect v(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
  if (v.right <= v.left || v.bottom <= v.top) return px;
  auto put = [&](size_t k, uint8_t i) {
    const int64_t c = int64_t(k % size_t(w)), r = int64_t(k / size_t(w));
    if (c < v.left || c >= v.right || r < v.top || r >= v.bottom) return;
    const int64_t x = o.x + c, y = o.y + r;
    if (x < 0 || y < 0 || size_t(x) >= rowPixels || size_t(y) * rowPixels + size_t(x) >= count) return;
    uint32_t& p = px[size_t(y) * rowPixels + size_t(x)];
    if (cutOut) {
      p = i == f.transparent ? (p & 0x00FFFFFFu) | ((((p >> 24) * f.transparent) >> 8) << 24) : p & 0x00FFFFFFu;
      return;
    }
    uint32_t value = i == f.transparent ? 0 : g_colorConversion[i];
    if (value == 0x0000FF00u) value = 0;
    if (value || (flags & 0x100)) p = value;
  };
  const size_t total = size_t(w) * size_t(h);
  if (!f.compressed) {
    for (size_t k = 0; k < total; ++k) put(k, f.data[k]);
    return px;
  }
  for (size_t k = 0, at = 0; k < total && at < f.size;) {
    const uint8_t i = f.data[at++];
    if (i != f.transparent) {
      put(k++, i);
      continue;
    }
    if (at >= f.size) break;
    for (size_t n = size_t(f.data[at++]) + 1; n > 0 && k < total; --n) put(k++, i);
  }
  return px;
}

TEST(PixelConvert, FrameWalkMatchesThePerPixelConversion) {
  for (int i = 0; i < 256; ++i) g_colorConversion[i] = 0xFF000000u | uint32_t(i) * 0x010101u;
  g_colorConversion[7] = 0x0000FF00u;  // the entry that reads as transparent
  const uint8_t t = 3;
  // A narrow frame of short stretches, and a wide one whose literal
  // stretches run past 16 and 32 pixels and across row ends.
  // A frame wider than 64 pixels too: whole rows go 64 pixels a step on
  // the wide paths, which run here and with the plain paths.
  for (const bool wide : {true, false}) {
  vortan::SetWidePixelPaths(wide);
  for (const auto& [w, h, runEvery] : {std::tuple{13, 9, 5u}, std::tuple{53, 6, 41u}, std::tuple{150, 5, 23u}}) {
  // Indices with stretches of literals and runs of the transparent index
  // (a run of 20 crosses a row end), the reads-as-transparent entry among them.
  std::vector<uint8_t> plainPx, encoded;
  uint32_t seed = 99;
  while (plainPx.size() < size_t(w) * h) {
    seed = seed * 1103515245u + 12345u;
    if ((seed >> 16) % runEvery == 0) {
      const size_t run = plainPx.size() == 40 ? 20 : 1 + (seed >> 20) % 6;
      encoded.push_back(t);
      encoded.push_back(uint8_t(run - 1));
      plainPx.insert(plainPx.end(), run, t);
    } else {
      const uint8_t i = (seed >> 24) % 11 == 0 ? 7 : uint8_t(10 + (seed >> 18) % 200);
      encoded.push_back(i);
      plainPx.push_back(i);
    }
  }
  plainPx.resize(size_t(w) * h);
  struct Case {
    CPoint origin;
    CRect clip;
    int rowPixels, rows;
    CPoint offset;
  } cases[] = {
      {{0, 0}, {0, 0, 13, 9}, 13, 9, {0, 0}},     {{2, 1}, {0, 0, 20, 20}, 20, 12, {0, 0}},
      {{-4, -3}, {0, 0, 20, 20}, 20, 12, {0, 0}},  {{5, 2}, {6, 3, 11, 8}, 20, 12, {0, 0}},
      {{10, 0}, {0, 0, 30, 30}, 16, 12, {0, 0}},   {{0, 5}, {0, 0, 30, 30}, 16, 8, {0, 0}},
      {{1, 1}, {0, 0, 30, 30}, 16, 12, {2, 1}},    {{-20, 0}, {0, 0, 30, 30}, 16, 12, {0, 0}},
      {{3, 2}, {-5, -5, 4, 4}, 16, 12, {0, 0}},    {{4, 3}, {0, 0, 30, 30}, 20, 14, {-3, -2}},
      {{6, 0}, {2, 0, 30, 30}, 20, 14, {-7, 5}},   {{0, 0}, {0, 0, 64, 64}, 64, 8, {0, 0}},
      {{-9, 1}, {3, 0, 50, 64}, 64, 8, {1, 0}},    {{3, 1}, {0, 0, 200, 64}, 200, 8, {0, 0}},
      {{-5, 0}, {2, 0, 180, 64}, 200, 7, {1, 0}},
  };
  for (bool compressed : {false, true})
    for (size_t cut : {size_t(0), size_t(17), size_t(60)})
      for (uint32_t flags : {0u, 0x100u})
        for (bool cutOut : {false, true})
          for (const Case& c : cases) {
            if (cut && (!compressed || cut >= encoded.size())) continue;
            FrameSource f;
            f.width = w;
            f.height = h;
            f.compressed = compressed;
            f.transparent = t;
            f.data = compressed ? encoded.data() : plainPx.data();
            f.size = compressed ? encoded.size() - cut : plainPx.size();
            const size_t count = size_t(c.rowPixels) * c.rows - 5;  // a block that ends inside its last row
            const uint32_t fill = 0x80ABCDEFu;
            std::vector<uint32_t> got(count, fill);
            const bool ok = ConvertFrameToBlock(f, got.data(), c.rowPixels * 4, count, c.origin, c.clip, flags,
                                                c.offset, cutOut);
            // Nothing visible is answered before any data is read.
            const bool nothingVisible = std::min(w - c.offset.x, c.clip.right - c.origin.x - c.offset.x) <=
                                            std::max(c.offset.x, c.clip.left - c.origin.x - c.offset.x) ||
                                        std::min(h - c.offset.y, c.clip.bottom - c.origin.y - c.offset.y) <=
                                            std::max(c.offset.y, c.clip.top - c.origin.y - c.offset.y);
            EXPECT_EQ(ok, cut == 0 || nothingVisible);
            EXPECT_EQ(got, ReferenceConvert(f, size_t(c.rowPixels), count, c.origin, c.clip, flags, c.offset, cutOut,
                                            fill))
                << "compressed " << compressed << " cut " << cut << " flags " << flags << " cutOut " << cutOut
                << " origin " << c.origin.x << "," << c.origin.y << " offset " << c.offset.x << " width " << w
                << " wide " << wide;
          }
  }
  }
  vortan::SetWidePixelPaths(true);
  for (uint32_t& e : g_colorConversion) e = 0xFFFFFFFFu;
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
