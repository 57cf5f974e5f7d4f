// The viewport's decorations over the tiles in a real window: the fog of war from the vision map's bits, dark squares, and highlight polygons filled directly or block by block.
#include <gtest/gtest.h>

#include <cstdlib>

#include "area/AreaMaps.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportFixtures.h"
#include "area/viewport/ViewportScreen.h"
#include "area/viewport/VisionShade.h"
#include "framework/app/Kestra.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/Video.h"
#include "render/image/PixelBlocks.h"
#include "render/image/ScreenSupport.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

constexpr uint32_t kTile0 = 0xC08040, kTile1 = 0x40C080;
constexpr uint32_t kShade = Rgb(3, 1, 3);  // the fog colour 0x30103 (0xBBGGRR) fully dark

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(VisionShade, FogCornersAndQuadsFromTheCellBits) {
  CAreaVisionMap vision;
  vision.Init(128, 64);  // 5 x 3 cells
  vision.SetCell(14, 0x8000);  // the bottom-right cell explored, unseen
  vision.SetCell(0, 0x8001);   // the first seen and explored
  const VisionGrid g = VisionGrid::Of(vision, 64);
  EXPECT_EQ(g.width, 5);
  EXPECT_EQ(g.height, 3);
  EXPECT_EQ(FogCorners(g, 4, 2), 0xF0) << "the last cell's corners are all its own";
  EXPECT_EQ(FogCorners(g, 0, 0), 0xEE) << "only the cell itself is clear";
  EXPECT_EQ(FogCorners(g, 3, 2), 0xF7) << "last row: below and below-right take its own; right is explored";
  uint8_t q[4] = {7, 7, 7, 7};
  FogQuad(g, 2, q);  // block (0, 1): cells (0, 2), (1, 2); no row below
  EXPECT_EQ(q[0], FogCorners(g, 0, 2));
  EXPECT_EQ(q[1], FogCorners(g, 1, 2));
  EXPECT_EQ(q[2], 7) << "outside the grid: the caller's value";
  EXPECT_EQ(q[3], 7);
}

class ShadingOnScreen : public ViewportScreen {
 protected:
  void SetUp() override {
    ViewportScreen::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The shade's scissor is in window pixels.
    WindowIsTheVirtualScreen();
  }
  // Two flat tiles side by side (and a third, no-graphic cell when asked).
  CMeridian& Load(bool darkCell) {
    WedBuilder b = WedBuilder::Grid(darkCell ? 3 : 2, 1, "SHADE");
    if (darkCell) b.overlays[0].entries[2].flags = 0x01;
    keep.push_back(FlatTis({kTile0, kTile1, 0x000000}));
    RegisterResource("SHADE", 1003, keep.back());
    keep.push_back(b.Build());
    auto* wed = dynamic_cast<CWedResource*>(RegisterResource("SHADEW", 1001, keep.back()));
    EXPECT_TRUE(Open(wed));
    return *m;
  }

};

TEST_F(ShadingOnScreen, ExploredSeenCellsStayClearTheRestIsShaded) {
  CMeridian& v = Load(false);
  // 128 x 64 pixels: 5 x 3 vision cells. Columns 0..2 are seen and
  // explored; column 3 and 4 explored but not seen in row 0, unexplored
  // below.
  CAreaVisionMap vision;
  vision.Init(128, 64);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) vision.SetCell(r * 5 + c, 0x8001);
  vision.SetCell(3, 0x8000);
  vision.SetCell(4, 0x8000);
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(v.Render(&video), 1);
  EXPECT_GT(v.RenderVisibilityShading(vision), 0);
  auto s = Read();
  for (CPoint p : {CPoint(1, 1), CPoint(32, 32), CPoint(62, 62)})
    EXPECT_EQ(At(s, p.x, p.y), Rgb(0xC0, 0x80, 0x40)) << "tile 0 is seen: untouched at " << p.x << "," << p.y;
  // Cell (3, 0) is explored and unseen all round its corners except where
  // row 1 is unexplored: its upper-right corner is half dark, not full.
  const uint32_t half = Rgb((0x40 + 3) / 2, (0xC0 + 1) / 2, (0x80 + 3) / 2);
  EXPECT_TRUE(Near(At(s, 64 + 48, 1), half, 6)) << std::hex << At(s, 64 + 48, 1);
  // Cell (3, 1): unexplored, with unexplored neighbours below and right.
  EXPECT_EQ(At(s, 64 + 60, 60), kShade);
  EXPECT_EQ(At(s, 64 + 40, 40), kShade);
  EXPECT_EQ(At(s, 200, 20), Rgb(0, 0, 0)) << "off the area nothing is drawn";
}

TEST_F(ShadingOnScreen, ANoGraphicCellIsTheFullShadeQuad) {
  CMeridian& v = Load(true);
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(v.Render(&video), 1);
  EXPECT_EQ(v.m_nDarkSquares, 1);
  auto s = Read();
  EXPECT_EQ(At(s, 128 + 1, 1), kShade);
  EXPECT_EQ(At(s, 128 + 62, 62), kShade);
  EXPECT_EQ(At(s, 64 + 10, 10), Rgb(0x40, 0xC0, 0x80)) << "the tile beside keeps its colour";
}

TEST_F(ShadingOnScreen, HighlightPolygonsFillInsideOnlyByEitherRoad) {
  CMeridian& v = Load(false);
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(v.Render(&video), 1);
  // A square (monotone: one fan) over tile 0, and a U over tile 1 whose
  // notch is not filled (the block filler).
  const CPoint square[4] = {{8, 8}, {40, 8}, {40, 40}, {8, 40}};
  const CPoint u[8] = {{70, 4}, {80, 4}, {80, 40}, {110, 40}, {110, 4}, {120, 4}, {120, 60}, {70, 60}};
  EXPECT_EQ(v.RenderObjectPolygon(square, 1, CRect(8, 8, 40, 40), 0x0000FF), 0) << "one point is no outline";
  EXPECT_EQ(v.RenderObjectPolygon(square, 4, CRect(8, 8, 40, 40), 0x0000FF), 1);
  EXPECT_EQ(v.RenderObjectPolygon(u, 8, CRect(70, 4, 120, 60), 0x0000FF), 1);
  auto s = Read();
  EXPECT_NE(At(s, 24, 24), Rgb(0xC0, 0x80, 0x40)) << "inside the square";
  EXPECT_EQ(At(s, 50, 50), Rgb(0xC0, 0x80, 0x40)) << "outside the square";
  EXPECT_NE(At(s, 74, 30), Rgb(0x40, 0xC0, 0x80)) << "in the U's left arm";
  EXPECT_NE(At(s, 95, 50), Rgb(0x40, 0xC0, 0x80)) << "in the U's base";
  EXPECT_EQ(At(s, 95, 20), Rgb(0x40, 0xC0, 0x80)) << "the notch stays clear";
}

TEST_F(ShadingOnScreen, TheGroundGlowLightsUnderAnEffect) {
  keep.push_back(GeneratedFixture("areatiles", "grndglow.bam"));
  RegisterResource("GRNDGLOW", 1000, keep.back());
  CMeridian& v = Load(false);
  vortan::drawapi::BeginFrame();
  ASSERT_EQ(v.Render(&video), 1);
  // Full light and a glow of 0x40: nothing to add.
  v.RenderEffectFrame(CRect(0, 0, 8, 8), CPoint(32, 32), CPoint(4, 4), 13, 0x404040, 0xFFFFFF, 0);
  EXPECT_EQ(v.m_nGroundGlows, 0);
  // In the dark the glow shows around the point, within its radius.
  v.RenderEffectFrame(CRect(0, 0, 8, 8), CPoint(32, 32), CPoint(4, 4), 13, 0x202020, 0x000000, 0);
  EXPECT_EQ(v.m_nGroundGlows, 1);
  auto s = Read();
  const uint32_t ground = Rgb(0xC0, 0x80, 0x40);
  EXPECT_NE(At(s, 32, 32), ground) << "lit at the point";
  EXPECT_EQ(At(s, 32, 60), ground) << "past the radius of 13";
  EXPECT_EQ(At(s, 100, 32), Rgb(0x40, 0xC0, 0x80));
}

}  // namespace
}  // namespace vortan::testing
