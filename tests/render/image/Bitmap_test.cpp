// Bitmaps as look-up maps: pixel colours and values at 4, 8 and 24 bits, the picture's edges, unknown names.
#include <gtest/gtest.h>

#include "ImageTestSupport.h"
#include "render/image/CVidBitmap.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

// The picture fixtures: pixel (x, y) index (x + 3y) % 16 at 4 and 8 bits,
// entry i = (blue 3i, green 5i, red 255 - i); at 24 bits (blue 40x, green 60y, red 200).
const TempDir& Pictures() {
  static TempDir* dir = [] {
    auto* d = &LastingTempDir();
    RunFixtureGen({"pictures", d->str()});
    return d;
  }();
  return *dir;
}
void Register(const char* name, const char* file) {
  RegisterResource(name, 1, ReadFile(Pictures() / file).value_or(Bytes{}));
}

class BitmapTest : public ImageTest {};

TEST_F(BitmapTest, PixelQueriesAt4_8And24Bits) {
  Register("BMP4", "bmp4.bmp");
  Register("BMP8", "bmp8.bmp");
  Register("BMP24", "bmp24.bmp");
  for (const char* name : {"BMP4", "BMP8"}) {
    CVidBitmap bmp(CResRef(name), name[3] == '4' ? 4 : 8);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(bmp.GetImageSize(w, h)) << name;
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const uint32_t i = uint32_t(x + 3 * y) % 16;
        uint32_t color = 0;
        ASSERT_TRUE(bmp.GetPixelColor(color, x, y)) << name << " " << x << "," << y;
        EXPECT_EQ(color & 0xFFFFFF, (i * 3 % 256) | (i * 5 % 256) << 8 | (255 - i) << 16);
        EXPECT_EQ(bmp.GetPixelValue(x, y), i);
      }
    uint32_t color = 0;
    uint8_t v = 9;
    EXPECT_FALSE(bmp.GetPixelColor(color, 5, 0)) << "one past the last column";
    EXPECT_FALSE(bmp.GetPixelColor(color, 0, 3)) << "y = height";
    EXPECT_FALSE(bmp.GetPixelValueInto(v, 0, -1));
    EXPECT_EQ(v, 9);
  }
  CVidBitmap rgb(CResRef("BMP24"), 24);
  EXPECT_EQ(rgb.GetBitCount(), 24u);
  uint32_t color = 0;
  ASSERT_TRUE(rgb.GetPixelColor(color, 4, 2));
  EXPECT_EQ(color, 160u | 120u << 8 | 200u << 16);
  EXPECT_EQ(rgb.GetPixelValue(4, 2), 0) << "no palette values at 24 bits";
}

TEST_F(BitmapTest, UnknownNameLeavesTheHolderEmptyToTryAgain) {
  CVidBitmap bmp(CResRef("LATER"));
  EXPECT_EQ(bmp.GetResRef(), CResRef());
  EXPECT_EQ(bmp.GetBitCount(), 0u);
  int32_t w = 0, h = 0;
  EXPECT_FALSE(bmp.GetImageSize(w, h));
  Register("LATER", "bmp8.bmp");
  bmp.SetResRef(CResRef("LATER"));
  EXPECT_EQ(bmp.GetResRef(), CResRef("LATER"));
  EXPECT_EQ(bmp.GetBitCount(), 8u);
}

}  // namespace
