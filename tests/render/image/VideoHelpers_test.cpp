// The video object's helpers: brightness and contrast, coordinates, the cursor count and the system cursor's size rules.
#include <gtest/gtest.h>

#include <SDL.h>

#include "ImageTestSupport.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/VideoHelpers.h"

using namespace vortan;
using namespace vortan::testing;

namespace {

TEST(VideoColours, BrightnessAndContrast) {
  CVideo video;
  EXPECT_EQ(ApplyBrightnessContrast(video, 0xFF123456), 0xFF123456u);
  video.m_nContrast = 8;
  EXPECT_EQ(ApplyBrightnessContrast(video, 0x00C864), 0x00FFC8u);  // 100 -> 200, 200 -> 255
  video.m_nContrast = 0;
  video.m_nBrightness = 128;
  EXPECT_EQ(ApplyBrightnessContrast(video, 0xFF000000) & 0xFF, 255u - (255u * 127 >> 8));
  EXPECT_EQ(ApplyBrightnessContrast(video, 0xFF000000) >> 24, 0u);
  video.m_nRedShift = 16, video.m_nBlueShift = 0;
  EXPECT_EQ(ConvertRGBToScreen(video, 0x332211), 0x112233u);
  EXPECT_EQ(ConvertColor(0x12345678), 0x12345678u);
}

TEST(VideoCoordinates, WindowAndVirtualScreen) {
  const int16_t oldW = g_nVirtualWidth, oldH = g_nVirtualHeight;
  g_nVirtualWidth = 1024, g_nVirtualHeight = 768;
  CVideo video;
  video.m_nWidth = 2048, video.m_nHeight = 1536;
  EXPECT_EQ(WindowToVirtual(video, 2048, 1536), CPoint(1024, 768));
  EXPECT_EQ(VirtualToWindow(video, 512, 384), CPoint(1024, 768));
  video.m_nViewportLeft = 100;
  EXPECT_EQ(WindowToVirtual(video, 100, 0), CPoint(0, 0));
  EXPECT_EQ(OffsetForCenteredBox(300, 200, 800, 600), CPoint(300 - 112, 200 - 84));
  EXPECT_EQ(GetWindowRect(video), CRect(0, 0, 2048, 1536));
  g_nVirtualWidth = oldW, g_nVirtualHeight = oldH;
}

class CursorTest : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    RegisterFixture("NUMBER", 1000, "number.bam");
  }
};

TEST_F(CursorTest, CountIsPrintedRightToLeftInTheLowerRightCorner) {
  // Digit d is 4 x 6 of index d + 10, whose colour goes through the white tint.
  auto digit = [](uint32_t d) {
    uint32_t i = d + 10;
    return Px((255 - i) * 255 >> 8, (13 * i % 256) * 255 >> 8, (7 * i % 256) * 255 >> 8);
  };
  std::vector<uint32_t> picture(32 * 32, 0);
  std::string placed;
  EXPECT_EQ(PrintCursorCount(picture.data(), 32 * 4, 32, 32, 105, 0xFFFFFF, &placed), 3);
  EXPECT_EQ(placed, "501");
  // Digits stand 2 pixels in from the right and 2 above the bottom.
  auto at = [&](int x, int y) { return picture[size_t(y) * 32 + size_t(x)]; };
  EXPECT_EQ(at(30, 29), 0u);  // the right and bottom margins
  EXPECT_EQ(at(29, 30), 0u);
  EXPECT_EQ(at(26, 24), digit(5));
  EXPECT_EQ(at(29, 29), digit(5));
  EXPECT_EQ(at(22, 24), digit(0));
  EXPECT_EQ(at(18, 24), digit(1));
  EXPECT_EQ(picture[size_t(24) * 32 + 17], 0u);
  // A picture too narrow for all digits keeps the ones that fit.
  std::vector<uint32_t> narrow(10 * 32, 0);
  placed.clear();
  EXPECT_EQ(PrintCursorCount(narrow.data(), 10 * 4, 10, 32, 105, 0xFFFFFF, &placed), 1);
  EXPECT_EQ(placed, "5");
  EXPECT_EQ(PrintCursorCount(picture.data(), 32 * 4, 32, 32, 0, 0, nullptr), 0);
}

TEST_F(CursorTest, SystemCursorSizeRules) {
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  RegisterFixture("CELLS", 1000, "cells.bam");
  CVideo video;
  CVidCell cell(CResRef("CELLS"));
  VideoImageState& s = video.m_image;
  cell.SequenceSet(3);  // 10 x 10
  EXPECT_TRUE(BuildHardwareCursor(video, &cell, 0));
  EXPECT_TRUE(s.cacheValid);
  EXPECT_EQ(s.pictureSize, CPoint(32, 32));
  EXPECT_EQ(s.hotSpot, CPoint(5, 5));
  SDL_Cursor* made = s.cursor;
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(BuildHardwareCursor(video, &cell, 0));  // unchanged: the cache answers
  EXPECT_EQ(s.cursor, made);
  cell.SequenceSet(1);  // 600 x 100: drawn by the game instead
  EXPECT_FALSE(BuildHardwareCursor(video, &cell, 0));
  EXPECT_FALSE(s.cacheValid);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_FALSE(BuildHardwareCursor(video, nullptr, 0));
}

}  // namespace
