// CRect: the one-sided intersection test, emptiness, points and edge moves.
#include "framework/core/Geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(CRect, IntersectionIsOneSidedOnTouchingEdges) {
  struct Case {
    CRect a, b;
    bool answer;
    CRect result;
  };
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 15, 15}, true, {5, 5, 10, 10}},
      {{5, 5, 15, 15}, {0, 0, 10, 10}, true, {5, 5, 10, 10}},
      // a.right == b.left touches and counts, with an empty result...
      {{0, 0, 10, 10}, {10, 0, 20, 10}, true, {10, 0, 10, 10}},
      // ...but a.left == b.right does not.
      {{10, 0, 20, 10}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {0, 10, 10, 20}, true, {0, 10, 10, 10}},
      {{0, 10, 10, 20}, {0, 0, 10, 10}, false, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {11, 0, 20, 10}, false, {0, 0, 0, 0}},
      {{0, 0, 10, 10}, {2, 2, 4, 4}, true, {2, 2, 4, 4}},
  };
  for (const Case& c : cases) {
    CRect r(-1, -1, -1, -1);
    EXPECT_EQ(r.IntersectRect(c.a, c.b), c.answer);
    EXPECT_EQ(r, c.result) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
  // The result may be one of the inputs.
  CRect a(0, 0, 10, 10);
  EXPECT_TRUE(a.IntersectRect(a, CRect(5, 0, 20, 5)));
  EXPECT_EQ(a, CRect(5, 0, 10, 5));
}

TEST(CRect, EmptinessPointsAndEdges) {
  EXPECT_TRUE(CRect(5, 0, 5, 10).IsRectEmpty());
  EXPECT_TRUE(CRect(0, 5, 10, 4).IsRectEmpty());
  EXPECT_FALSE(CRect(0, 0, 1, 1).IsRectEmpty());
  const CRect r(0, 0, 10, 5);
  EXPECT_TRUE(r.PtInRect(0, 0));
  EXPECT_TRUE(r.PtInRect(9, 4));
  EXPECT_FALSE(r.PtInRect(10, 4));  // right and bottom are exclusive
  EXPECT_FALSE(r.PtInRect(9, 5));
  EXPECT_FALSE(r.PtInRect(-1, 0));

  CRect m(10, 10, 20, 20);
  m.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(m, CRect(9, 8, 23, 24));
  m.DeflateRect(1, 2, 3, 4);
  EXPECT_EQ(m, CRect(10, 10, 20, 20));
  CRect n(20, 30, 10, 5);
  n.NormalizeRect();
  EXPECT_EQ(n, CRect(10, 5, 20, 30));
  EXPECT_EQ(CPoint(), CPoint(0, 0));
  EXPECT_EQ(CRect(), CRect(0, 0, 0, 0));
}

}  // namespace
