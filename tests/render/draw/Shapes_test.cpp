// Shapes on a recording back end: clipping, band widths, arc steps, polygons, textured quads and their texture edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Clock.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "support/CoreLuaState.h"
#include "support/ProcessSources.h"

namespace vortan::testing {
namespace {

using namespace drawstate;

// Shapes are drawn through the shared recorder into a recording back end, and the tests read back
// the batches, their packed state and the vertices. Records pile up until ResetRecording, so a
// test that draws twice resets in between to make V(0) the first vertex of the second drawing. For
// quads V(0) is the top-left corner and V(5) the bottom-right one. Several tests draw the expected
// picture with a simpler call and compare the two lists of vertices. The final test calls the
// clipping and ellipse geometry directly, without the recorder.
class ShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
  }
  // dev is a member of the fixture, so the recorder has to let go of it before the fixture is
  // destroyed.
  void TearDown() override { rec().SetBackend(nullptr); }
  static DrawRecorder& rec() { return TheDrawRecorder(); }
  // Adds up the vertices of the recorded batches; a negative count adds nothing instead of
  // lowering the sum.
  static int32_t Vertices() {
    int32_t n = 0;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) n += std::max(0, rec().Batch(i).count);
    return n;
  }
  static const DrawVertexRecord& V(int32_t i) { return rec().VertexAt(i); }

  DrawRecordingBackend dev;
};

TEST_F(ShapesTest, QuadClippedDrawsTheIntersectionWhenTouching) {
  EXPECT_TRUE(DrawQuadClipped(CRect(0, 0, 10, 10), CRect(10, 0, 20, 10)));  // edges equal: touching
  EXPECT_FALSE(DrawQuadClipped(CRect(0, 0, 10, 10), CRect(11, 0, 20, 10)));
  // Drops whatever the touching quad recorded, so that the next checks see the second quad alone.
  rec().ResetRecording();
  EXPECT_TRUE(DrawQuadClipped(CRect(0, 0, 100, 100), CRect(50, 20, 200, 60)));
  ASSERT_EQ(Vertices(), 6);
  EXPECT_EQ(V(0).x, 50);
  EXPECT_EQ(V(0).y, 20);
  EXPECT_EQ(V(5).x, 100);
  EXPECT_EQ(V(5).y, 60);
}

TEST_F(ShapesTest, FillRectIsUntexturedBlendedAndRestoresTheState) {
  // A binding that differs from the one the fill uses, so that the check for slot 7 at the end
  // proves the restore.
  rec().BindTexture(7);
  DrawFillRect(CRect(10, 10, 20, 20), CRect(0, 0, 1024, 768), 0x80112233);
  ASSERT_EQ(rec().BatchCount(), 1);
  // The batch keeps the state it was drawn with, while rec().State() further down is the state
  // after the fill has put things back. Both are needed: the first shows the blending, the second
  // that nothing leaks.
  const uint32_t s = rec().Batch(0).state;
  EXPECT_EQ(Texture(s), uint32_t(rec().StreamingSlot(0)));
  EXPECT_TRUE(s & kBlendBit);
  EXPECT_EQ(SrcFactor(s), 6u);
  EXPECT_EQ(DstFactor(s), 7u);
  EXPECT_EQ(Projection(s), 3u);
  EXPECT_EQ(V(0).u, 1024);  // the white corner
  EXPECT_EQ(Texture(rec().State()), 7u);
  EXPECT_EQ(Projection(rec().State()), 0u);
}

TEST_F(ShapesTest, OutlineIsAStripWithOpaqueColour) {
  DrawRectOutlineRaw(CRect(10, 20, 30, 40), 0x00FFFFFF);
  ASSERT_EQ(rec().BatchCount(), 1);
  EXPECT_EQ(Primitive(rec().Batch(0).state), 3u);
  // Five pairs of outer and inner points: four corners and the first again to close the ring. V(2)
  // is one pixel inside the bottom-left corner (10, 40).
  EXPECT_EQ(rec().Batch(0).count, 10);
  EXPECT_EQ(V(2).x, 11);
  EXPECT_EQ(V(2).y, 39);
  // The colour passed in has alpha 0, so the full alpha here comes from the function.
  EXPECT_EQ(V(0).a, 0xFF);
}

TEST_F(ShapesTest, ThickLineBandsAndZeroLength) {
  // Each band is two triangles, six vertices. Below a width of 2.5 there are two bands, from 2.5
  // on three, and the two rows sit on either side of that limit.
  struct Row {
    float w;
    int32_t vertices;
  } rows[] = {{2.4f, 12}, {2.5f, 18}};
  for (const Row& r : rows) {
    rec().ResetRecording();
    DrawThickLine(0, 0, 100, 0, r.w, 0xFF0000FF, 0x000000FF);
    EXPECT_EQ(Vertices(), r.vertices) << r.w;
    // The first vertex is an outer point in the edge colour.
    EXPECT_EQ(V(0).a, 0);
    EXPECT_EQ(V(0).x, 0);
    // Here d = (-100, 0) and L = 100, so n = (0, w) and the first point is A - n = (0, -w). The
    // cast truncates toward zero, so both widths give -2.
    EXPECT_EQ(V(0).y, int16_t(-r.w));  // n = (w * dy / L, -w * dx / L) with d = A - B
  }
  rec().ResetRecording();
  // A line without length has no direction to take a normal from, and dividing by its length would
  // be a division by zero. Nothing may be drawn.
  DrawThickLine(5, 5, 5, 5, 3, 0xFFFFFFFF, 0);
  EXPECT_EQ(Vertices(), 0);
}

TEST_F(ShapesTest, EllipseArcStepFollowsTheRadii) {
  // The mean radius sets the step: up to 10 it is 24 degrees, up to 20 it is 18, up to 50 it is
  // 12, and above that 9. A full circle then has 15, 20, 30 or 40 segments, each of 18 vertices at
  // this width.
  struct Row {
    float rx, ry;
    int32_t segments;
  } rows[] = {{10, 10, 15}, {20, 20, 20}, {30, 30, 30}, {51, 51, 40}};
  for (const Row& r : rows) {
    rec().ResetRecording();
    DrawEllipseArc(0, 360, CPoint(200, 200), r.rx, r.ry, 0xFF00FF00, false, 2.5f, 0);
    EXPECT_EQ(Vertices(), r.segments * 18) << r.rx;
  }
  // Spokes: 12-degree steps and two more bands.
  rec().ResetRecording();
  // Steps start at 105, 117, 129, 141 and 153, which makes five bands. Width 1.5 takes 12 vertices
  // a band, so with the two spokes the total is 84.
  DrawEllipseArc(105, 165, CPoint(200, 200), 40, 20, 0xFF00FF00, true, 1.5f, 45);
  EXPECT_EQ(Vertices(), (5 + 2) * 12);
}

// The arcs' bands are given to the recorder in bulk from directions kept
// per arc: the records must be those of the band-by-band drawing with one
// colour and one vertex call per vertex (the reference below), for arcs that
// share all but one key of the kept directions, drawn after one another.
TEST_F(ShapesTest, EllipseArcRecordsTheVerticesOfTheBandByBandDrawing) {
  constexpr float kDeg = 3.14159265358979f / 180.0f;
  auto band = [](float ax, float ay, float bx, float by, float nax, float nay, float nbx, float nby, float w,
                 uint32_t core, uint32_t edge) {
    // The suffixes m and p mark the points on the minus and plus side of the centre line, at the
    // full distance of the normal.
    const float amx = ax - nax, amy = ay - nay, apx = ax + nax, apy = ay + nay;
    const float bmx = bx - nbx, bmy = by - nby, bpx = bx + nbx, bpy = by + nby;
    auto v = [](uint32_t c, float x, float y) {
      DrawSetColor(c);
      // Coordinates are truncated to whole numbers here, at the last moment. Rounding earlier, or
      // in another way, would move vertices by one and break the byte comparison below.
      DrawVertex(int32_t(x), int32_t(y));
    };
    DrawBegin(kDrawTriangles);
    if (w < 2.5f) {
      v(edge, amx, amy), v(edge, bmx, bmy), v(core, ax, ay), v(core, ax, ay), v(edge, bmx, bmy), v(core, bx, by);
      v(core, ax, ay), v(core, bx, by), v(edge, apx, apy), v(edge, apx, apy), v(core, bx, by), v(edge, bpx, bpy);
    } else {
      // Wide bands get extra points half-way out. The middle strip between them is all in the core
      // colour, and the fade to the edge colour happens in the outer halves.
      const float amhx = (amx + ax) / 2, amhy = (amy + ay) / 2, aphx = (apx + ax) / 2, aphy = (apy + ay) / 2;
      const float bmhx = (bmx + bx) / 2, bmhy = (bmy + by) / 2, bphx = (bpx + bx) / 2, bphy = (bpy + by) / 2;
      v(edge, amx, amy), v(edge, bmx, bmy), v(core, amhx, amhy), v(core, amhx, amhy), v(edge, bmx, bmy);
      v(core, bmhx, bmhy), v(core, amhx, amhy), v(core, bmhx, bmhy), v(core, aphx, aphy), v(core, aphx, aphy);
      v(core, bmhx, bmhy), v(core, bphx, bphy), v(core, aphx, aphy), v(core, bphx, bphy), v(edge, apx, apy);
      v(edge, apx, apy), v(core, bphx, bphy), v(edge, bpx, bpy);
    }
    DrawEnd();
  };
  auto reference = [&](float start, float end, CPoint centre, float rx, float ry, uint32_t colour, bool spokes,
                       float w, float rotation) {
    DrawPushState();
    DrawBeginWindowCoords();
    DrawDisable(kDrawTexture2D);
    DrawEnable(kDrawBlend);
    DrawBlendFunc(6, 7);
    const float cx = float(centre.x) * rec().ZoomX(), cy = float(centre.y) * rec().ZoomY();
    rx *= rec().ZoomX(), ry *= rec().ZoomY();
    float step = 12;
    if (!spokes) {
      // The step is chosen from the radii after zooming, so the same arc can get another number of
      // segments at another zoom.
      const int32_t m = int32_t((rx + ry) * 0.5f);
      step = m > 50 ? 9 : m <= 10 ? 24 : m <= 20 ? 18 : 12;
    }
    const uint32_t core = colour | 0xAA000000u, edge = colour;
    float fx = cx, fy = cy, lx = cx, ly = cy;
    bool any = false;
    for (float a = start; a < end; a += step) {
      // The start angle is wrapped but the end is start plus step, unwrapped. A band that ends at
      // 360 therefore goes from 348 to 360 and not back to 0.
      const float r0 = std::fmod(a + rotation, 360.0f), r1 = r0 + step;
      const float c0 = std::cos(r0 * kDeg), s0 = std::sin(r0 * kDeg), c1 = std::cos(r1 * kDeg), s1 = std::sin(r1 * kDeg);
      const float p0x = cx + c0 * rx, p0y = cy + s0 * ry, p1x = cx + c1 * rx, p1y = cy + s1 * ry;
      // Keeps the arc's first point; lx and ly follow the last one. The spokes run to these two
      // ends.
      if (!any) fx = p0x, fy = p0y;
      any = true;
      lx = p1x, ly = p1y;
      band(p0x, p0y, p1x, p1y, w * c0, w * s0, w * c1, w * s1, w, core, edge);
    }
    if (spokes && any) {
      // The spokes meet a quarter of the way from the centre to the middle of the chord between
      // the arc's ends, not at the centre itself.
      const float midx = (fx + lx) / 2, midy = (fy + ly) / 2;
      const float mx = cx - (cx - midx) * 0.25f, my = cy - (cy - midy) * 0.25f;
      for (auto [ex, ey] : {std::pair{fx, fy}, std::pair{lx, ly}}) {
        const float dx = mx - ex, dy = my - ey, len = std::sqrt(dx * dx + dy * dy);
        // Both ends of a spoke share one normal, so its sides are parallel. The length test avoids
        // a division by zero when an end falls on the meeting point.
        if (len > 0) band(mx, my, ex, ey, w * dy / len, -w * dx / len, w * dy / len, -w * dx / len, w, core, edge);
      }
    }
    DrawDisable(kDrawBlend);
    DrawEndWindowCoords();
    DrawPopState();
  };
  // The first row steps from 15 to 63 in five bands, since 75 is not below its end of 75. With the
  // end at 80 a sixth band starts at 75, so directions kept from the first row would be one short.
  struct Arc {
    float start, end, rx, ry;
    bool spokes;
    float w, rotation;
  } const arcs[] = {
      {15, 75, 20, 10, true, 1.5f, 45},   {15, 75, 20, 10, true, 1.5f, 30},  // another rotation
      {15, 80, 20, 10, true, 1.5f, 45},   {105, 165, 20, 10, true, 1.5f, 45},
      {0, 360, 30, 30, false, 2.5f, 0},   {0, 360, 60, 40, false, 2.5f, 0},  // another step
      {200, 200, 20, 10, true, 1.5f, 0},  // no step: nothing drawn, the primitive left alone
  };
  // The second pass draws each arc again after the others, so it also catches directions that were
  // kept from the first pass and reused for the wrong arc.
  for (int pass = 0; pass < 2; ++pass)
    for (const Arc& a : arcs) {
      SCOPED_TRACE(::testing::Message() << a.start << "-" << a.end << " r " << a.rx << " rot " << a.rotation);
      rec().ResetRecording();
      // Both drawings start from the same known primitive. For the arc without steps the equal
      // states then show that the primitive was left alone.
      rec().Begin(kDrawLines);
      reference(a.start, a.end, CPoint(301, 207), a.rx, a.ry, 0xFF00C000, a.spokes, a.w, a.rotation);
      const uint32_t state = rec().State(), colour = rec().Color();
      // The records are copied, because the reset before the second drawing discards them.
      std::vector<DrawVertexRecord> want;
      for (int32_t i = 0; i < Vertices(); ++i) want.push_back(V(i));
      rec().ResetRecording();
      rec().Begin(kDrawLines);
      DrawEllipseArc(a.start, a.end, CPoint(301, 207), a.rx, a.ry, 0xFF00C000, a.spokes, a.w, a.rotation);
      EXPECT_EQ(rec().State(), state);
      EXPECT_EQ(rec().Color(), colour);
      ASSERT_EQ(Vertices(), int32_t(want.size()));
      for (int32_t i = 0; i < Vertices(); ++i)
        EXPECT_EQ(std::memcmp(&V(i), &want[size_t(i)], sizeof(DrawVertexRecord)), 0) << "vertex " << i;
    }
}

// The four arcs breathe by d = trunc(3 sin(t / 180) - 1): -1 at tick 0, 1 at
// tick 283 and -3 (not -4: truncated, not floored) at tick 848. Each arc must
// be the plain arc with its centre moved by d in its own direction.
TEST_F(ShapesTest, PulsingArcsMoveEachArcByTheTruncatedPulse) {
  // The later ticks come close to a whole number without reaching it: 3 sin(283 / 180) - 1 is just
  // under 2 and gives 1, and at 848 the value is just above -4 and gives -3. Rounding to nearest
  // would fail both.
  struct Row {
    uint64_t tick;
    int32_t d;
  } rows[] = {{0, -1}, {283, 1}, {848, -3}};
  ManualClock clock;
  SetClock(&clock);
  for (const Row& row : rows) {
    clock.now = row.tick;
    rec().ResetRecording();
    DrawPulsingArcs(300, 200, 20, 10, 0xFF00FF00);
    std::vector<DrawVertexRecord> pulsing;
    for (int32_t i = 0; i < Vertices(); ++i) pulsing.push_back(V(i));
    rec().ResetRecording();
    const int32_t d = row.d;
    // With d = 1 the centres are (300, 199), (301, 200), (300, 201) and (299, 200); a negative d
    // swaps the directions.
    const CPoint centres[4] = {CPoint(300, 200 - d), CPoint(300 + d, 200), CPoint(300, 200 + d), CPoint(300 - d, 200)};
    for (int k = 0; k < 4; ++k)
      DrawEllipseArc(float(15 + 90 * k), float(75 + 90 * k), centres[k], 20, 10, 0xFF00FF00, true, 1.5f, 45);
    ASSERT_EQ(int32_t(pulsing.size()), Vertices()) << row.tick;
    ASSERT_GT(Vertices(), 0);
    for (int32_t i = 0; i < Vertices(); ++i) {
      EXPECT_EQ(pulsing[size_t(i)].x, V(i).x) << row.tick << " vertex " << i;
      EXPECT_EQ(pulsing[size_t(i)].y, V(i).y) << row.tick << " vertex " << i;
    }
  }
  // The clock is a local of this test, so the pointer to it must be cleared before the test
  // returns.
  SetClock(nullptr);
}

TEST_F(ShapesTest, PolygonsAndIndexedTriangles) {
  const CPoint tri[3] = {CPoint(10, 10), CPoint(20, 10), CPoint(10, 20)};
  // Two points do not span an area, so nothing is recorded.
  DrawTranslucentPolygon(tri, 2, 0, 0x00FF0000, CPoint(0, 0));
  EXPECT_EQ(Vertices(), 0);
  // The last argument is subtracted from the points: 10 - 5 = 5. The alpha of 0x40 is the
  // function's own, since the colour passed in has none.
  DrawTranslucentPolygon(tri, 3, 0, 0x00FF0000, CPoint(5, 5));
  ASSERT_EQ(Vertices(), 3);
  EXPECT_EQ(V(0).x, 5);
  EXPECT_EQ(V(0).a, 0x40);

  // More than 512 indices are drawn whole, in chunks.
  rec().ResetRecording();
  std::vector<uint16_t> indices(600);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint16_t(i % 3);
  const uint32_t colors[3] = {0xFF000001, 0xFF000002, 0xFF000003};
  DrawIndexedTriangles(colors, tri, indices.data(), int32_t(indices.size()), 1, 2);
  EXPECT_EQ(Vertices(), 600);
  // Index 599 is 599 % 3 = 2, so the last vertex has the third colour, with red in the low byte,
  // and the third point (10, 20) moved by (1, 2). A chunk that restarted its indices or lost its
  // tail would show here.
  EXPECT_EQ(V(599).r, 3);
  EXPECT_EQ(V(599).x, 11);
  EXPECT_EQ(V(599).y, 22);

  rec().ResetRecording();
  const CPoint square[4] = {CPoint(0, 0), CPoint(50, 0), CPoint(50, 50), CPoint(0, 50)};
  // Three of the four edges remain, as lines of two vertices each.
  EXPECT_TRUE(DrawPolygonOutline(square, 4, CRect(0, 0, 25, 100), 0x00123456, CPoint(0, 0)));
  EXPECT_EQ(Vertices(), 6);  // the edge at x = 50 lies outside the clip
}

TEST_F(ShapesTest, ClippedTexturedQuadMovesTheTextureEdge) {
  // The texture is half the size of the target, so cutting 10 pixels off the left moves u by 10 *
  // 50 / 100 = 5. The right edge is not cut and keeps u = 50. Without the shift the picture would
  // be squeezed into the visible part.
  EXPECT_TRUE(DrawTexturedQuadClipped(CRect(0, 0, 100, 40), CRect(0, 0, 50, 20), 0, CRect(10, 0, 200, 40)));
  ASSERT_EQ(Vertices(), 6);
  EXPECT_EQ(V(0).x, 10);
  EXPECT_EQ(V(0).u, 5);
  EXPECT_EQ(V(5).u, 50);
  EXPECT_FALSE(DrawTexturedQuadClipped(CRect(0, 0, 10, 10), CRect(0, 0, 5, 5), 0, CRect(20, 20, 30, 30)));
}

TEST_F(ShapesTest, MirroredQuadTextureRectangles) {
  // The block is 10 x 20 with its texture at (100, 200). Flag 0x10 swaps the left and right edges,
  // 0x20 the top and bottom ones, and 0x4000 moves the whole rectangle by one texel both ways. The
  // vertex positions are not mirrored, only the texture coordinates.
  struct Row {
    uint32_t flags;
    int16_t u0, v0, u5, v5;  // top-left and bottom-right vertices
  } rows[] = {{0, 100, 200, 110, 220},
              {0x10, 110, 200, 100, 220},
              {0x20, 100, 220, 110, 200},
              {0x4000, 101, 201, 111, 221}};
  for (const Row& r : rows) {
    rec().ResetRecording();
    rec().BindTexture(9);
    DrawTexturedQuadMirrored(50, 60, CPoint(10, 20), CRect(0, 0, 1024, 768), CPoint(100, 200), 0, r.flags);
    ASSERT_EQ(Vertices(), 6);
    EXPECT_EQ(V(0).u, r.u0) << r.flags;
    EXPECT_EQ(V(0).v, r.v0) << r.flags;
    EXPECT_EQ(V(5).u, r.u5) << r.flags;
    EXPECT_EQ(V(5).v, r.v5) << r.flags;
  }
  // Cut by the clip: the block's visible part only.
  rec().ResetRecording();
  // Five columns are cut on the left, so u starts at 5, and the lower ten of the twenty rows are
  // cut, so v ends at 10.
  DrawTexturedQuadAt(50, 60, CPoint(10, 20), CRect(55, 0, 1024, 70));
  EXPECT_EQ(V(0).x, 55);
  EXPECT_EQ(V(0).u, 5);
  EXPECT_EQ(V(5).y, 70);
  EXPECT_EQ(V(5).v, 10);
}

// The brackets' centres and radii follow the rows of the ellipse's first
// midpoint region: 28 rows for radii 30 x 15, so a = 27 / 3 = 9, b = 27 / 4 = 6.
TEST_F(ShapesTest, RasterEllipseDrawsFourBracketsFromTheQuarterRows) {
  vortan::SelectionEllipse e;
  e.x = 300, e.y = 200, e.rx = 30, e.ry = 15, e.ex = 4, e.ey = 2;
  DrawRasterEllipse(e, 0, 0xFF00FF00);
  std::vector<DrawVertexRecord> brackets;
  for (int32_t i = 0; i < Vertices(); ++i) brackets.push_back(V(i));
  rec().ResetRecording();
  struct Arc {
    float start;
    CPoint centre;
    float rx, ry;
  } const arcs[4] = {{105, CPoint(308, 200), 30, 18},
                     {195, CPoint(300, 204), 18, 27},
                     {285, CPoint(292, 200), 30, 18},
                     {375, CPoint(300, 196), 18, 27}};
  // Each bracket is five steps of 12 degrees and two spokes, 84 vertices, so the four make 336.
  // They must come in this order, since the lists are compared index by index.
  for (const Arc& a : arcs) DrawEllipseArc(a.start, a.start + 60, a.centre, a.rx, a.ry, 0xFF00FF00, true, 1.5f, 45);
  ASSERT_EQ(int32_t(brackets.size()), Vertices());
  ASSERT_GT(Vertices(), 0);
  for (int32_t i = 0; i < Vertices(); ++i) {
    EXPECT_EQ(brackets[size_t(i)].x, V(i).x) << "vertex " << i;
    EXPECT_EQ(brackets[size_t(i)].y, V(i).y) << "vertex " << i;
  }
  // No rows (a zero radius) leaves every bracket a point, drawn without harm.
  rec().ResetRecording();
  e.rx = 0;
  DrawRasterEllipse(e, 0, 0xFF00FF00);
  for (int32_t i = 0; i < Vertices(); ++i) EXPECT_LE(std::abs(V(i).x - 300), 40) << i;
}

TEST_F(ShapesTest, ClippedLineMovesItsEndsOntoTheRectangle) {
  struct Row {
    int32_t x0, y0, x1, y1;
    bool visible;
    int16_t cx0, cy0, cx1, cy1;
  } rows[] = {
      {-50, 50, 150, 50, true, 0, 50, 100, 50},   // both ends outside, across
      {20, 10, 40, 30, true, 20, 10, 40, 30},     // inside: unchanged
      {50, -50, 50, 200, true, 50, 0, 50, 100},   // edges are inside the rectangle
      {-10, -10, -1, 120, false, 0, 0, 0, 0},     // all left of it
      {101, 0, 150, 100, false, 0, 0, 0, 0},      // one past the right edge
  };
  // The rectangle's edges count as inside: a line on x = 100 would still be drawn, one that starts
  // at 101 is refused. A refused line returns false and records nothing, so the last four numbers
  // of such a row are not read.
  for (const Row& r : rows) {
    rec().ResetRecording();
    EXPECT_EQ(DrawClippedLine(r.x0, r.y0, r.x1, r.y1, CRect(0, 0, 100, 100), 0x80FFFFFF), r.visible) << r.x0;
    if (!r.visible) {
      EXPECT_EQ(Vertices(), 0);
      continue;
    }
    ASSERT_EQ(Vertices(), 2);
    EXPECT_EQ(Primitive(rec().Batch(0).state), 1u);
    EXPECT_EQ(V(0).x, r.cx0) << r.x0;
    EXPECT_EQ(V(0).y, r.cy0) << r.x0;
    EXPECT_EQ(V(1).x, r.cx1) << r.x0;
    EXPECT_EQ(V(1).y, r.cy1) << r.x0;
  }
}

// Half-way through a fade the black is drawn as the brightness setting
// shows black (255 - (255 * (255 - 128) >> 8) = 129), at half alpha.
TEST_F(ShapesTest, ScreenFadeTakesBlackThroughTheColourCorrection) {
  ResetProcessContext();
  OpenCoreLuaState();
  {
    // The inner block ends the video object and its registration before the process context is
    // reset below. The registration is declared second and so goes first, while the object still
    // exists.
    CVideo video;
    ScopedProcessVideo videoSource(&video);
    // The fade length is a global, so it is saved here and put back after the loop for the tests
    // that follow.
    const uint8_t length = g_nFadeLength;
    g_nFadeLength = 30;
    video.m_nFadeCounter = 15;
    // Brightness 0 is a case of its own: black stays 0, while the formula would give 255 - (255 *
    // 255 >> 8) = 1.
    struct Row {
      uint8_t brightness;
      uint8_t grey;
    } rows[] = {{0, 0}, {128, 129}};
    for (const Row& r : rows) {
      rec().ResetRecording();
      video.m_nBrightness = r.brightness;
      DrawScreenFade(CRect(0, 0, 100, 50));
      ASSERT_EQ(Vertices(), 6);
      EXPECT_EQ(V(0).r, r.grey) << int(r.brightness);
      EXPECT_EQ(V(0).g, r.grey);
      EXPECT_EQ(V(0).b, r.grey);
      EXPECT_EQ(V(0).a, 127);  // trunc((1 - 15 / 30) * 255)
      EXPECT_TRUE(rec().Batch(0).state & kBlendBit);
    }
    g_nFadeLength = length;
  }
  ResetProcessContext();
}

}  // namespace

// The geometry under the line and ellipse drawing: a segment clipped to a
// rectangle's edges, one wholly outside refused, and the ellipse's first
// region stepped row by row.
TEST(ShapeGeometry, ClipsSegmentsAndStepsEllipses) {
  int x0 = -5, y0 = 5, x1 = 15, y1 = 5;
  // The ends are changed in place, so the checks below read the same variables that were passed
  // in.
  ASSERT_TRUE(ClipLineToRect(x0, y0, x1, y1, CRect(0, 0, 10, 10)));
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x1, 10);
  // Both ends lie left of the rectangle, although the segment's y range covers its whole height.
  // Overlap on one axis is not enough to be visible.
  x0 = -5, y0 = -5, x1 = -1, y1 = 20;
  EXPECT_FALSE(ClipLineToRect(x0, y0, x1, y1, CRect(0, 0, 10, 10)));

  std::vector<uint8_t> steps;
  const int32_t rows = RasterizeEllipseQuarter(10, 10, steps);
  // The return value and the vector have to agree, one entry per row. A zero radius has no rows
  // and returns 0.
  EXPECT_EQ(rows, int32_t(steps.size()));
  EXPECT_GT(steps.size(), 5u);
  EXPECT_EQ(steps.front(), 0);  // flat at the top
  EXPECT_EQ(RasterizeEllipseQuarter(0, 5, steps), 0);
}

}  // namespace vortan::testing
