// Polygon fillers (rows, clipping, mirroring, bottom-up, bounds) and the geometry helpers.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/Random.h"
#include "render/image/PolygonFill.h"

namespace {

// Fills polygons into pixel blocks and checks them pixel by pixel, then tests the geometry helpers
// on small shapes. Guarded surrounds the target block with a known value, so a write just outside
// it is noticed. The random test uses an unclipped fill as the reference for clipped, mirrored and
// bottom-up ones.
constexpr uint32_t kGuard = 0x12345678;

// A block of w x h pixels inside a guard frame of 4 pixels on every side.
struct Guarded {
  // The whole buffer starts as guard, then the inner w x h pixels get the fill. The loop uses
  // at(), which needs stride and px, so it can only run in the body.
  Guarded(int w, int h, uint32_t fill) : w(w), h(h), stride(w + 8), px(size_t((w + 8) * (h + 8)), kGuard) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) at(x, y) = fill;
  }
  // Takes block coordinates; -4 to -1 and w to w + 3 address the guard columns.
  uint32_t& at(int x, int y) { return px[size_t((y + 4) * stride + x + 4)]; }
  uint32_t* block() { return &at(0, 0); }
  int pitch() const { return stride * 4; }
  bool GuardIntact() const {
    for (int y = -4; y < h + 4; ++y)
      for (int x = -4; x < w + 4; ++x)
        if ((x < 0 || y < 0 || x >= w || y >= h) && px[size_t((y + 4) * stride + x + 4)] != kGuard) return false;
    return true;
  }
  int w, h, stride;
  std::vector<uint32_t> px;
};

// Colour 0 with flags 0 halves the alpha of covered pixels, 0xFF to 0x7F. A pixel covered twice
// would drop to 0x3F, which reveals overlapping spans. Both edges belong to the shape, so rows 0
// to 10 are touched and row 11 is not.
TEST(PolygonFill, FlatTopTriangleCoversEachRowOnce) {
  const CPoint tri[3] = {{0, 0}, {10, 0}, {5, 10}};
  for (bool convex : {false, true}) {
    Guarded g(12, 12, 0xFF000000);
    CPolygonFill fill;
    fill.SetPoints(tri, 3);
    ASSERT_TRUE(convex ? fill.FillConvex(g.block(), g.pitch(), CRect(0, 0, 12, 12), 0, 0, CPoint())
                       : fill.Fill(g.block(), g.pitch(), CRect(0, 0, 12, 12), 0, 0, CPoint()));
    for (int y = 0; y < 12; ++y) {
      int halved = 0;
      for (int x = 0; x < 12; ++x) {
        uint32_t a = g.at(x, y) >> 24;
        ASSERT_NE(a, 0x3Fu) << "halved twice at " << x << "," << y << (convex ? " convex" : "");
        halved += a == 0x7F;
      }
      if (y <= 10) EXPECT_GT(halved, 0) << "row " << y << (convex ? " convex" : "");
      else EXPECT_EQ(halved, 0) << "row " << y;
    }
    EXPECT_EQ(g.at(0, 0) >> 24, 0x7Fu);
    EXPECT_EQ(g.at(10, 0) >> 24, 0x7Fu);
    EXPECT_EQ(g.at(5, 10) >> 24, 0x7Fu);
  }
}

// Random polygons filled with a clip rectangle equal the unclipped fill cut
// to it, and nothing lands outside the block, mirrored or not.
TEST(PolygonFill, ClippingMatchesTheUnclippedFillAndStaysInsideTheBlock) {
  // A fixed seed repeats the same polygons on each run, so a reported round can be reproduced.
  vortan::SeedRand15(7);
  for (int round = 0; round < 200; ++round) {
    const int n = 3 + vortan::Rand15() % 6;
    std::vector<CPoint> pts;
    // Coordinates run from -20 to 59, so the reference area of -40 to 80 holds the whole polygon.
    for (int i = 0; i < n; ++i) pts.emplace_back(vortan::Rand15() % 80 - 20, vortan::Rand15() % 80 - 20);
    // Left and top are at most 19, right and bottom at least 25, so the rectangle is never empty.
    const CRect clip(vortan::Rand15() % 20, vortan::Rand15() % 20, 25 + vortan::Rand15() % 20, 25 + vortan::Rand15() % 20);
    for (uint32_t flags : {0x1u, 0x5u, 0x9u}) {
      CPolygonFill fill;
      fill.SetPoints(pts.data(), n);
      Guarded whole(120, 120, 0);
      // Masking out 0xC drops mirroring and bottom-up order, which keeps the reference upright;
      // the lookup below applies those flips to the coordinates instead.
      ASSERT_TRUE(fill.Fill(whole.block(), whole.pitch(), CRect(-40, -40, 80, 80), 0xFF0000FFu,
                            flags & ~0xCu, CPoint()));
      Guarded cut(clip.right - clip.left, clip.bottom - clip.top, 0);
      ASSERT_TRUE(fill.Fill(cut.block(), cut.pitch(), clip, 0xFF0000FFu, flags, CPoint()));
      ASSERT_TRUE(cut.GuardIntact()) << "round " << round << " flags " << flags;
      for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x) {
          int bx = x - clip.left, by = y - clip.top;
          // With a cut 20 wide, its first column is expected at 19.
          if (flags & 0x4) bx = cut.w - 1 - bx;  // mirrored columns
          if (flags & 0x8) by = clip.bottom - 1 - y;  // bottom-up rows
          ASSERT_EQ(cut.at(bx, by), whole.at(x + 40, y + 40)) << x << "," << y << " round " << round;
        }
    }
  }
}

TEST(PolygonFill, ConvexFillStaysInsideTheBlock) {
  // The corners stick out above, right, below and left of the 40 x 30 block, so clipping is needed
  // on all four sides.
  const CPoint quad[4] = {{5, -5}, {70, 2}, {60, 90}, {-3, 50}};
  Guarded g(40, 30, 0);
  CPolygonFill fill;
  fill.SetPoints(quad, 4);
  ASSERT_TRUE(fill.FillConvex(g.block(), g.pitch(), CRect(0, 0, 40, 30), 1, 0x1, CPoint()));
  EXPECT_TRUE(g.GuardIntact());
  EXPECT_EQ(g.at(39, 29), 1u);
  EXPECT_EQ(g.at(0, 0), 0u);  // outside the outline
}

TEST(PolygonFill, BottomUpMirroredAndOrigin) {
  const CPoint tri[3] = {{2, 3}, {4, 3}, {3, 4}};
  Guarded g(10, 10, 0);
  CPolygonFill fill;
  fill.SetPoints(tri, 3);
  ASSERT_TRUE(fill.Fill(g.block(), g.pitch(), CRect(0, 0, 10, 10), 9, 0x1 | 0x8, CPoint()));
  EXPECT_EQ(g.at(2, 10 - 1 - 3), 9u);  // the first row lands at clip bottom - 1 - top y
  EXPECT_EQ(g.at(3, 10 - 1 - 4), 9u);
  Guarded m(10, 10, 0);
  ASSERT_TRUE(fill.Fill(m.block(), m.pitch(), CRect(0, 0, 10, 10), 9, 0x1 | 0x4, CPoint(1, 0)));
  EXPECT_EQ(m.at(10 - 1 - 1, 3), 9u);  // x 2 - origin 1, mirrored
  EXPECT_EQ(m.at(10 - 1 - 3, 3), 9u);
  // Column 5 is where x 4 would land if the origin were ignored.
  EXPECT_EQ(m.at(10 - 1 - 4, 3), 0u);
  CPolygonFill two;
  // Two points enclose no area, and both fillers refuse them.
  two.SetPoints(tri, 2);
  EXPECT_FALSE(two.Fill(g.block(), g.pitch(), CRect(0, 0, 10, 10), 9, 1, CPoint()));
  EXPECT_FALSE(two.FillConvex(g.block(), g.pitch(), CRect(0, 0, 10, 10), 9, 1, CPoint()));
}

TEST(Geometry, PointInPolygon) {
  // Points on the border count as inside, edges and corners alike.
  const CPoint square[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    CPoint p;
    bool inside;
  } cases[] = {{{5, 5}, true},  {{0, 5}, true},   {{10, 7}, true}, {{5, 0}, true}, {{10, 10}, true},
               {{11, 5}, false}, {{5, 11}, false}, {{-1, 0}, false}, {{5, -1}, false}};
  for (const Case& c : cases) EXPECT_EQ(IsPointInPolygon(square, 4, c.p), c.inside) << c.p.x << "," << c.p.y;
  // Two points act as a segment: (4, 2) lies on y = x / 2 and (4, 3) does not. A single point
  // matches itself.
  const CPoint seg[2] = {{0, 0}, {10, 5}};
  EXPECT_TRUE(IsPointInPolygon(seg, 2, CPoint(4, 2)));
  EXPECT_FALSE(IsPointInPolygon(seg, 2, CPoint(4, 3)));
  EXPECT_TRUE(IsPointInPolygon(seg, 1, CPoint(0, 0)));
  EXPECT_EQ(EdgeYAtX({0, 0}, {10, 10}, 5, {0, 10}), 5);
  EXPECT_EQ(EdgeYAtX({0, 0}, {10, 10}, 10, {0, 10}), -1);  // b on the line: the next edge counts it
  EXPECT_EQ(EdgeYAtX({5, 3}, {10, 10}, 5, {8, 0}), -1);     // a on the line, both neighbours right
  // With the previous corner on the left, the outline really crosses x = 5 at a, so a's y of 3 is
  // returned.
  EXPECT_EQ(EdgeYAtX({5, 3}, {10, 10}, 5, {2, 0}), 3);
}

TEST(Geometry, MonotonyAndCones) {
  bool xy = false, y = false;
  const CPoint diamond[4] = {{5, 0}, {10, 5}, {5, 10}, {0, 5}};
  IsPolygonMonotone(diamond, 4, xy, y);
  EXPECT_TRUE(y);
  EXPECT_TRUE(xy);
  // Started at its left corner the outline's y changes sign exactly twice:
  // still monotone.
  const CPoint fromLeft[4] = {{0, 5}, {5, 10}, {10, 5}, {5, 0}};
  IsPolygonMonotone(fromLeft, 4, xy, y);
  EXPECT_TRUE(y);
  // y goes up and down repeatedly, 0, 5, 0, 5, 0, 10, so neither result may stay true from the
  // shape before.
  const CPoint zig[6] = {{0, 0}, {2, 5}, {4, 0}, {6, 5}, {8, 0}, {4, 10}};
  IsPolygonMonotone(zig, 6, xy, y);
  EXPECT_FALSE(y);
  EXPECT_FALSE(xy);

  // The angle is the full opening. (1, 1) is 45 degrees off the axis, just inside half of 90 but
  // outside half of 80. The apex itself counts as inside.
  EXPECT_TRUE(IsWithinConeAngle({1, 0}, 90, {1, 1}));
  EXPECT_FALSE(IsWithinConeAngle({1, 0}, 80, {1, 1}));
  EXPECT_TRUE(IsWithinConeAngle({1, 0}, 10, {0, 0}));
  EXPECT_FALSE(IsWithinConeAngle({1, 0}, 350, {-1, 0}));  // 180 folds to -180
}

}  // namespace
