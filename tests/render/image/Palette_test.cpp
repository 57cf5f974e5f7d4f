// Palettes: the own palette's layout, ranges from the gradient, blends, pulsing effects and both conversions, and indexed bitmap rows through the palette conversion.
#include <gtest/gtest.h>

#include <cstring>

#include "ImageTestSupport.h"
#include "render/draw/Video.h"
#include "render/image/CVidBitmap.h"
#include "render/image/CVidPalette.h"
#include "support/TestAppHost.h"
#include "render/image/ImageEnv.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

// The gradient's pixel (k, row) in entry layout (blue low).
uint32_t Shade(int k, int row) { return uint32_t(10 * k) | uint32_t(15 * row) << 8 | uint32_t(200 - k) << 16; }
uint32_t EntryPx(uint32_t e, uint32_t a = 255) { return Px((e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF, a); }

class PaletteTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    RegisterFixture("MPALETTE", 1, "mpalette.bmp");
    gradient.SetResRef(CResRef("MPALETTE"));
  }
  CVidBitmap gradient;
};

TEST_F(PaletteTest, OwnPaletteStartsWithKeyAndBlacks) {
  CVidPalette p(1);
  EXPECT_EQ(p.m_count, 256);
  EXPECT_EQ(p.GetEntry(0), 0x0000FF00u);
  for (int i = 1; i < 256; ++i) ASSERT_EQ(p.GetEntry(i), 0u) << i;
  CVidPalette view;
  EXPECT_EQ(view.m_count, -1);
  EXPECT_EQ(view.m_entries, nullptr);
}

TEST_F(PaletteTest, SetRangeWritesOnlyItsTwelveShades) {
  CVidPalette p(1);
  p.SetRange(6, 3, gradient);
  for (int i = 0; i < 256; ++i) {
    uint32_t want = i == 0 ? 0x0000FF00u : (i >= 76 && i <= 87) ? Shade(i - 76, 3) : 0u;
    ASSERT_EQ(p.GetEntry(i), want) << i;
  }
  EXPECT_EQ(p.m_rangeColors[6], 3);
  // Out-of-range ranges and palette slots are ignored.
  p.SetRange(7, 1, gradient);
  EXPECT_EQ(p.SetEntry(256, 0xFFFFFF), 0u);
  for (int i = 1; i < 256; ++i) {
    if (i < 76 || i > 87) {
      ASSERT_EQ(p.GetEntry(i), 0u) << i;
    }
  }
  EXPECT_EQ(p.GetEntry(256), 0u);
  EXPECT_EQ(p.GetEntry(-1), 0u);
  // A gradient that is not there leaves the shades as they were.
  CVidBitmap missing(CResRef("NOGRAD"));
  p.SetRange(6, 5, missing);
  EXPECT_EQ(p.GetEntry(80), Shade(4, 3));
}

TEST_F(PaletteTest, PlainRangedConversionReproducesTheColours) {
  CVidPalette p(1);
  for (int r = 0; r < 7; ++r) p.SetRange(uint16_t(r), uint16_t(r + 1), gradient);
  p.SetEntry(2, 0x123456);
  uint32_t out[256];
  p.Convert(out, 0, nullptr, 255);
  EXPECT_EQ(out[0], Px(0, 255, 0));
  EXPECT_EQ(out[1], Px(0, 0, 0, 128));  // the shadow at half alpha
  EXPECT_EQ(out[2], Px(0x56, 0x34, 0x12));  // colour words hold red low
  for (int r = 0; r < 7; ++r)
    for (int k = 0; k < 12; ++k) ASSERT_EQ(out[4 + 12 * r + k], EntryPx(Shade(k, r + 1))) << r << "," << k;
  // Blend 0 of the first pair is the average of shade 2 of ranges 0 and 1.
  uint32_t a = Shade(2, 1), b = Shade(2, 2);
  uint32_t avg = ((a & 0xFF) + (b & 0xFF)) / 2 | (((a >> 8 & 0xFF) + (b >> 8 & 0xFF)) / 2) << 8 |
                 (((a >> 16) + (b >> 16)) / 2) << 16;
  EXPECT_EQ(out[88], EntryPx(avg));
  // Pure green never leaves a ranged palette as the key colour.
  p.SetEntry(10, 0x00FF00);
  p.Convert(out, 0x1, nullptr, 255);
  EXPECT_EQ(out[10], Px(0, 254, 0));
  EXPECT_EQ(out[0] >> 24, 0u);  // flag 0x1: entry 0 transparent
}

TEST_F(PaletteTest, BlendsAreCopiedOnlyWhenReadyAndNoEffectFlagIsSet) {
  CVidPalette p(1);
  p.SetRange(0, 1, gradient);
  p.SetRange(1, 2, gradient);
  uint32_t fresh[256], out[256];
  p.Convert(fresh, 0, nullptr, 255);
  p.BuildBlendEntries();
  EXPECT_EQ(p.m_blendReady, 1u);
  p.SetEntry(88, 0x010203);  // shows whether entry 88 is copied or rebuilt
  p.Convert(out, 0, nullptr, 255);
  EXPECT_EQ(out[88], Px(3, 2, 1));
  p.Convert(out, 0x1000000, nullptr, 255);  // any flag of 0x0FFF0000 rebuilds
  EXPECT_EQ(out[88], fresh[88]);
  p.SetRange(0, 1, gradient);  // a range change clears the mark
  EXPECT_EQ(p.m_blendReady, 0u);
  p.Convert(out, 0, nullptr, 255);
  EXPECT_EQ(out[88], fresh[88]);
}

TEST_F(PaletteTest, PulsesRepeatAndRangesRunOutOfStep) {
  CVidImage image;
  image.m_palette.SetType(1);
  image.m_palette.SetRange(0, 4, gradient);
  image.m_palette.SetRange(3, 4, gradient);
  image.m_palette.m_randomPhase = 1000;
  image.SetEffect(CVidImage::kMultiply, 0, 0x000000, 10);
  image.SetEffect(CVidImage::kMultiply, 3, 0x000000, 10);
  TestAppHost app;
  auto at = [&](uint32_t tick, int entry) {
    app.frameCounter = tick;
    uint32_t out[256];
    image.m_palette.Convert(out, 0, &image, 255);
    return out[entry];
  };
  const int range0 = 4 + 11, range3 = 4 + 36 + 11;  // the brightest shade of each
  bool changes = false;
  for (uint32_t t = 0; t < 20; ++t) {
    EXPECT_EQ(at(t, range0), at(t + 20, range0)) << t;   // period 2 x strength
    EXPECT_EQ(at(t, range3), at(t + 7, range0)) << t;    // 8 - 1 ticks ahead
    changes |= at(t, range0) != at(0, range0);
  }
  EXPECT_TRUE(changes);
  // Full weight (black) once the fold reaches the strength: 1 + 1000 + t = 10 (mod 20).
  EXPECT_EQ(at(9, range0), Px(0, 0, 0));
}

TEST_F(PaletteTest, PlainConversionKeysShadowAndModes) {
  uint8_t entries[4 * 4] = {0, 255, 0, 0, /* shadow */ 0, 0, 0, 0, 100, 50, 30, 0, 9, 9, 9, 77};
  CVidPalette p;
  p.SetEntries(entries, 4, 0);
  uint32_t out[256] = {};
  p.Convert(out, 0, nullptr, 255);
  EXPECT_EQ(p.GetKeyEntryCount(0), 2);  // entry 1 is all zero
  EXPECT_EQ(out[0], Px(0, 255, 0));
  EXPECT_EQ(out[1], Px(0, 0, 0));
  EXPECT_EQ(out[2], Px(30, 50, 100));
  EXPECT_EQ(out[3], Px(9, 9, 9, 77));  // an entry's own alpha shows
  p.Convert(out, 0x80000, nullptr, 255);  // grey divides by 4
  EXPECT_EQ(out[2], Px(45, 45, 45));
  p.Convert(out, 0x1 | 0x4, nullptr, 255);
  EXPECT_EQ(out[0] >> 24, 0u);
  EXPECT_EQ(out[1] >> 24, 0x7Fu);
  p.Convert(out, 0x1 | 0x4 | 0x2, nullptr, 100);
  EXPECT_EQ(out[1] >> 24, 100u * 128 / 255);
  EXPECT_EQ(out[2] >> 24, 100u);
  EXPECT_EQ(p.GetKeyEntryCount(0x400000), 1);
  EXPECT_EQ(p.GetKeyEntryCount(0x800000), 0);
  entries[1] = 0;  // entry 0 no longer pure green
  EXPECT_EQ(p.GetKeyEntryCount(0x400000), 0);
}

TEST_F(PaletteTest, TintAndBrightnessFactors) {
  uint8_t entries[4 * 3] = {1, 2, 3, 0, 1, 1, 1, 0, 200, 100, 50, 0};
  CVidPalette p;
  p.SetEntries(entries, 3, 0);
  CVidImage image;
  image.m_tintColor = 0x80FF40;  // red 0x40, green 0xFF, blue 0x80
  uint32_t out[256];
  p.Convert(out, 0x20000, &image, 255);
  EXPECT_EQ(out[2], Px(50 * 0x40 >> 8, 100 * 0xFF >> 8, 200 * 0x80 >> 8));
  ScreenColors s;
  s.contrast = 8;
  SetFallbackScreenColors(s);
  p.Convert(out, 0, nullptr, 255);
  EXPECT_EQ(out[2], Px(100, 200, 255));  // c x 16 >> 3, capped
  EXPECT_EQ(BrightnessContrast(0x00C864, 0, 8), 0x00FFC8u);
  EXPECT_EQ(BrightnessContrast(0xAB123456, 0, 0), 0xAB123456u);
  EXPECT_EQ(BrightnessContrast(0, 255, 0) & 0xFF, 255u);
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

}  // namespace
