// Tests of the bitmap, PNG and PLT resources over generated fixtures.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include "Picture_Fixtures.h"
#include "framework/resources/BmpResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/PltResource.h"
#include "framework/resources/PngResource.h"
#include "framework/resources/ResourceSources.h"

using namespace vortan::testing;

namespace {

// The generator's palette entry i and direct colour (x, y), as 32-bit words.
uint32_t PaletteWord(uint32_t i) { return (i * 3 % 256) | (i * 5 % 256) << 8 | (255 - i) << 16; }
uint32_t DirectWord(int x, int y) { return uint32_t(x * 40 % 256) | uint32_t(y * 60 % 256) << 8 | 200u << 16; }

TEST(PictureBmp, PixelQueriesAt4And8Bits) {
  for (const char* file : {"bmp4.bmp", "bmp8.bmp"}) {
    SCOPED_TRACE(file);
    auto bmp = LoadPicture<CBmpResource>(file, 1);
    ASSERT_TRUE(bmp->m_parsed);
    bool four = file[3] == '4';
    EXPECT_EQ(bmp->GetBitCount(), four ? 4 : 8);
    EXPECT_EQ(bmp->GetColorCount(), four ? 16 : 256);
    EXPECT_EQ(bmp->GetSize(), CPoint(5, 3));
    EXPECT_EQ(bmp->GetRowLength(), 1 + (four ? 0 : 1));
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        uint32_t index = (x + 3 * y) % 16, color = 0;
        EXPECT_EQ(bmp->GetPixelIndex(x, y), index) << x << "," << y;
        ASSERT_TRUE(bmp->GetPixelColor(x, y, color));
        EXPECT_EQ(color, PaletteWord(index));
      }
    // Outside the picture the index is 0 and the colour is entry 0.
    uint32_t color = 1;
    EXPECT_EQ(bmp->GetPixelIndex(5, 0), 0u);
    EXPECT_EQ(bmp->GetPixelIndex(0, -1), 0u);
    EXPECT_TRUE(bmp->GetPixelColor(-1, 0, color));
    EXPECT_EQ(color, PaletteWord(0));
  }
}

TEST(PictureBmp, DirectColourFilesAndRowLengths) {
  auto b24 = LoadPicture<CBmpResource>("bmp24.bmp", 1);
  ASSERT_TRUE(b24->m_parsed);
  EXPECT_EQ(b24->GetColorCount(), -1);
  EXPECT_EQ(b24->GetPalette(), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      uint32_t color = 0;
      ASSERT_TRUE(b24->GetPixelColor(x, y, color));
      EXPECT_EQ(color, DirectWord(x, y)) << x << "," << y;
    }
  uint32_t color = 0;
  EXPECT_FALSE(b24->GetPixelColor(5, 0, color));
  EXPECT_EQ(b24->GetPixelIndex(1, 1), 0u);

  EXPECT_EQ(LoadPicture<CBmpResource>("bmp24w10.bmp", 1)->GetRowLength(), 8);
  auto b32 = LoadPicture<CBmpResource>("bmp32.bmp", 1);
  ASSERT_TRUE(b32->m_parsed);
  EXPECT_EQ(b32->GetRowLength(), 10);
  EXPECT_FALSE(b32->GetPixelColor(0, 0, color));  // 32 bits is not queried
}

TEST(PictureBmp, RunLength8BitDecodesTo32Bits) {
  auto bmp = LoadPicture<CBmpResource>("bmp8rle.bmp", 1);
  ASSERT_TRUE(bmp->m_parsed);
  EXPECT_EQ(bmp->GetBitCount(), 32);
  EXPECT_EQ(bmp->GetSize(), CPoint(6, 4));
  const uint8_t* pal = bmp->GetPalette();
  ASSERT_NE(pal, nullptr);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(pal[i * 4 + 3], pal[i * 4 + 2]) << i;
  // Top row first; 0 marks a pixel no code wrote. The absolute run of 3 is
  // followed by a padding byte, the run of 4 is not.
  const int rows[4][6] = {{5, 5, 5, 7, 8, 9}, {0, 0, 0, 0, 0, 0}, {1, 2, 3, 4, 0, 0}, {6, 6, 6, 6, 6, 6}};
  const uint32_t* px = reinterpret_cast<const uint32_t*>(bmp->GetPixels());
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) {
      int i = rows[y][x];
      uint32_t want = i ? (PaletteWord(uint32_t(i)) | (255u - uint32_t(i)) << 24) : 0;
      EXPECT_EQ(px[(3 - y) * 6 + x], want) << x << "," << y;
    }
}

TEST(PictureBmp, RefusedAndClearedBitmapsAnswerEmpty) {
  Bytes bad = PictureBytes("bmp8.bmp");
  bad[0x1C] = 16;
  Bytes manyColours = PictureBytes("bmp4.bmp");
  manyColours[0x2E] = 17;
  Bytes cutRows = PictureBytes("bmp24.bmp");
  cutRows.pop_back();
  Bytes negative = PictureBytes("bmp24.bmp");
  negative[0x19] = 0xFF;
  Bytes cutRuns = PictureBytes("bmp8rle.bmp");
  cutRuns.resize(cutRuns.size() - 6);  // the end-of-image code and what follows it
  for (const Bytes& b : {bad, manyColours, cutRows, negative, cutRuns, BytesOf("BA")}) {
    auto bmp = MakeResource<CBmpResource>(b, 1);
    EXPECT_FALSE(bmp->m_parsed);
    uint32_t color = 0;
    EXPECT_EQ(bmp->GetBitCount(), -1);
    EXPECT_EQ(bmp->GetColorCount(), -1);
    EXPECT_EQ(bmp->GetPalette(), nullptr);
    EXPECT_EQ(bmp->GetPixels(), nullptr);
    EXPECT_EQ(bmp->GetSize(), CPoint(0, 0));
    EXPECT_FALSE(bmp->GetPixelColor(0, 0, color));
  }
  // A refused run-length file is left as it was: asked for again, it is
  // refused again instead of passing for a 32-bit picture.
  auto cut = MakeResource<CBmpResource>(cutRuns, 1);
  EXPECT_EQ(cut->m_data[0x1C], 8);
  cut->GetData();
  EXPECT_FALSE(cut->m_parsed);

  auto bmp = LoadPicture<CBmpResource>("bmp8.bmp", 1);
  bmp->ClearParsed();
  EXPECT_FALSE(bmp->m_parsed);
  EXPECT_EQ(bmp->m_file, nullptr);
  EXPECT_EQ(bmp->GetBitCount(), -1);
}

TEST(PicturePng, DecodesToRgbaInEitherOrder) {
  for (bool blueFirst : {false, true}) {
    vortan::SetPngBlueFirst(blueFirst);
    auto png = LoadPicture<CPngResource>("png.png", 1035);
    vortan::SetPngBlueFirst(false);
    ASSERT_TRUE(png->m_parsed);
    EXPECT_EQ(png->m_width, 3);
    EXPECT_EQ(png->m_height, 2);
    const Bytes& px = png->GetPixels();
    ASSERT_EQ(px.size(), 24u);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const uint8_t* p = &px[(y * 3 + x) * 4];
        uint8_t r = uint8_t(x * 100), b = 50;
        EXPECT_EQ(p[0], blueFirst ? b : r);
        EXPECT_EQ(p[1], y * 100);
        EXPECT_EQ(p[2], blueFirst ? r : b);
        EXPECT_EQ(p[3], 255 - x * 10);
      }
  }
  // Cut short, and a data chunk whose length runs past the file (the
  // decoder would otherwise grow its buffer toward that length).
  Bytes cut = PictureBytes("png.png");
  cut.resize(40);
  Bytes longChunk = PictureBytes("png.png");
  longChunk[33] = 0x7F;  // the IDAT chunk's length, high byte
  for (const Bytes& b : {cut, longChunk}) EXPECT_FALSE(MakeResource<CPngResource>(b, 1035)->m_parsed);
}

TEST(PicturePlt, ParsesOnlyWithAllItsPixels) {
  Bytes plt = PictureBytes("plt.plt");
  auto ok = MakeResource<CPltResource>(plt, 6);
  ASSERT_TRUE(ok->m_parsed);
  EXPECT_EQ(ok->GetWidth(), 4u);
  EXPECT_EQ(ok->GetHeight(), 2u);
  EXPECT_EQ(ok->m_pixels, ok->m_data + 24);
  // 0x80010001 x 0xFFFE0002 x 2 wraps 64 bits to 4 bytes.
  Bytes wraps = plt;
  const uint8_t dims[8] = {0x01, 0x00, 0x01, 0x80, 0x02, 0x00, 0xFE, 0xFF};
  std::copy(dims, dims + 8, wraps.begin() + 0x10);
  EXPECT_FALSE(MakeResource<CPltResource>(wraps, 6)->m_parsed);
  plt.pop_back();
  auto cut = MakeResource<CPltResource>(plt, 6);
  EXPECT_FALSE(cut->m_parsed);
  EXPECT_EQ(cut->GetWidth(), 0u);
}

// Tests that register resources start and end with an empty table.
class PicturePltRender : public ::testing::Test {
 protected:
  void SetUp() override { dimmResetResourceTable(); }
  void TearDown() override { dimmResetResourceTable(); }
};

TEST_F(PicturePltRender, RendersThroughTheColourRangeBitmap) {
  auto plt = LoadPicture<CPltResource>("plt.plt", 6);
  const uint8_t colors[7] = {0, 1, 2, 3, 4, 5, 6};
  // Without "mpal256" nothing is made.
  plt->RenderToBitmap(CResRef("PLTOUT"), true, colors);
  EXPECT_EQ(dimmFindResource(CResRef("PLTOUT"), 1, false), nullptr);

  Bytes mpal = PictureBytes("mpal256.bmp");
  dimmAttachData(dimmFindResource(CResRef("MPAL256"), 1, true), mpal.data(), uint32_t(mpal.size()), false, true);
  plt->RenderToBitmap(CResRef("PLTOUT"), true, colors);
  auto* out = dynamic_cast<CBmpResource*>(dimmFindResource(CResRef("PLTOUT"), 1, false));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->m_folderIndex, -1);  // transient: not in the save slot
  ASSERT_NE(out->GetData(), nullptr);
  EXPECT_EQ(out->GetBitCount(), 24);

  int w = 0, h = 0, n = 0;
  stbi_uc* rgb = stbi_load_from_memory(out->m_data, int(out->m_size), &w, &h, &n, 3);
  ASSERT_NE(rgb, nullptr) << stbi_failure_reason();
  ASSERT_EQ(w, 4);
  ASSERT_EQ(h, 2);
  // PLT row y is bitmap row y counted from the bottom (stb_image answers top first).
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      int range = x + 4 * y;
      const stbi_uc* p = rgb + ((1 - y) * 4 + x) * 3;
      if (range >= 7) {
        EXPECT_EQ(p[0] | p[1] | p[2], 0) << "range 7 stays black";
        continue;
      }
      EXPECT_EQ(p[0], 7) << range;
      EXPECT_EQ(p[1], kPltRangeColorMap[range] * 30) << range;  // row = colour byte map[range]
      EXPECT_EQ(p[2], 10 * range) << range;                     // column = intensity
    }
  stbi_image_free(rgb);

  // Not transient: the bitmap lies in the save slot.
  plt->RenderToBitmap(CResRef("PLTSAVE"), false, colors);
  CResource* saved = dimmFindResource(CResRef("PLTSAVE"), 1, false);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->m_folderIndex, dimmGetSaveSlot());
}

}  // namespace
