// Scanline polygon filling (general and convex), its span writers, and the point, line, cone and ellipse helpers.
#include "render/image/PolygonFill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/PixelBlocks.h"

namespace {

// The C library's wide fill is the widest store loop the processor has (it
// picks one at load time); a plain loop compiles to the baseline vector width.
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "a wide character holds one pixel");
void SpanFill(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t) {
  // Both ends are inclusive, so 3..7 writes 5 pixels. The test is needed because a negative count
  // would turn into a huge size_t.
  if (first <= last) std::wmemset(reinterpret_cast<wchar_t*>(row + first), wchar_t(color), size_t(last - first + 1));
}
void SpanTranslucent(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t) {
  // Replaces the old pixel rather than mixing with it. The alpha bits are ORed in, so a colour
  // that already has higher alpha bits keeps them.
  for (int32_t x = first; x <= last; ++x) row[x] = color | 0x4F000000u;
}
// Halves the alpha and keeps the colour: 0xFF102030 becomes 0x7F102030. The mask drops the alpha
// bit that the shift moves into the colour.
uint32_t Halved(uint32_t p) { return (p & 0x00FFFFFFu) | ((p >> 1) & 0x7F000000u); }
void SpanHalve(uint32_t* row, int32_t first, int32_t last, uint32_t, int32_t) {
  for (int32_t x = first; x <= last; ++x) row[x] = Halved(row[x]);
}
// Mirrored writers count columns from the right edge: column x of the
// polygon lands on width - 1 - x, so column 0 is the block's last column and
// nothing lands past it.
void SpanFillMirrored(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t width) {
  // The ends trade places so that first stays at or below last: in a width of 10, columns 2..4
  // become 5..7.
  SpanFill(row, width - 1 - last, width - 1 - first, color, width);
}
void SpanTranslucentMirrored(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t width) {
  SpanTranslucent(row, width - 1 - last, width - 1 - first, color, width);
}
void SpanHalveMirrored(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t width) {
  SpanHalve(row, width - 1 - last, width - 1 - first, color, width);
}

// One non-horizontal edge, stepped a row at a time with an integer error term.
struct Edge {
  int32_t x = 0;
  int32_t topY = 0;
  int32_t dir = 1;
  // Whole columns moved per row, already carrying the sign of `dir`.
  int32_t step = 0;
  // Stays negative between rows; reaching 0 costs one extra column in direction `dir`.
  int32_t error = 0;
  int32_t rem = 0;
  int32_t dy = 0;
  // Rows from the current one down to, but not including, the lower end point.
  int32_t rowsLeft = 0;
};

// `upper` must lie strictly above `lower`, as dy is the divisor; both fill routines drop level
// edges first. For dx 7 and dy 3 the step is 2, the remainder 1 and the starting error -2.
Edge MakeEdge(CPoint upper, CPoint lower) {
  Edge e;
  int64_t dx = int64_t(lower.x) - upper.x;
  e.dy = lower.y - upper.y;
  e.dir = dx < 0 ? -1 : 1;
  int64_t adx = dx < 0 ? -dx : dx;
  e.step = e.dir * int32_t(adx / e.dy);
  e.rem = int32_t(adx % e.dy);
  e.error = 1 - e.dy;
  e.rowsLeft = e.dy;
  e.x = upper.x;
  e.topY = upper.y;
  return e;
}

// Moves the edge down one row. The edge with dx 7 and dy 3 goes through x 0, 2, 5 and 7, so it
// ends exactly on its lower point. One correction is enough because rem is less than dy.
void Advance(Edge& e) {
  e.x += e.step;
  e.error += e.rem;
  if (e.error >= 0) {
    e.x += e.dir;
    e.error -= e.dy;
  }
}

// Points are kept within a range whose edge arithmetic cannot overflow.
constexpr int32_t kCoordLimit = 1 << 24;
// Two accepted points differ by at most 2^25 in either direction, which fits an int32_t easily.
// One point out of range rejects the whole polygon.
bool PointsUsable(const std::vector<CPoint>& pts) {
  for (const CPoint& p : pts)
    if (p.x < -kCoordLimit || p.x > kCoordLimit || p.y < -kCoordLimit || p.y > kCoordLimit) return false;
  return true;
}

// The block pointer stands for the clip's top-left pixel, not for the screen's origin, so callers
// must offset it first.
struct Target {
  uint32_t* block;
  int32_t pitchPixels;
  CRect clip;
  uint32_t color;
  uint32_t flags;
  SpanWriter writer;

  // Takes inclusive screen columns, cuts them to the clip and hands the writer columns counted
  // from the clip's left edge. Rows outside the clip are dropped, so the fill loops need no row
  // test of their own.
  void Span(int32_t y, int32_t left, int32_t right) const {
    if (y < clip.top || y >= clip.bottom) return;
    int32_t first = std::max(left, clip.left) - clip.left;
    int32_t last = std::min(right, clip.right - 1) - clip.left;
    if (first > last) return;
    // With a clip of rows 10..19, y 12 lands in row 2, or in row 7 when bottom-up.
    int32_t row = (flags & CPolygonFill::kBottomUp) ? clip.bottom - 1 - y : y - clip.top;
    writer(block + int64_t(row) * pitchPixels, first, last, color, clip.right - clip.left);
  }
};

}  // namespace

// kFill wins over kTranslucent, and with neither the pixels already in the block have their alpha
// halved. kBottomUp is not looked at here because Target::Span handles it.
SpanWriter CPolygonFill::ChooseWriter(uint32_t flags) {
  bool mirror = flags & kMirror;
  if (flags & kFill) return mirror ? SpanFillMirrored : SpanFill;
  if (flags & kTranslucent) return mirror ? SpanTranslucentMirrored : SpanTranslucent;
  return mirror ? SpanHalveMirrored : SpanHalve;
}

// The input is a flat list of x, y pairs, so it must hold twice `count` values. A null pointer
// leaves no points and a count of -1, which both fill routines refuse.
void CPolygonFill::SetPoints(const uint16_t* points, uint16_t count) {
  m_points.clear();
  for (uint16_t i = 0; points && i < count; ++i) m_points.emplace_back(points[2 * i], points[2 * i + 1]);
  m_nPoints = points ? count : -1;
}

void CPolygonFill::SetPointsSigned(const int16_t* points, int16_t count) {
  m_points.clear();
  for (int16_t i = 0; points && i < count; ++i) m_points.emplace_back(points[2 * i], points[2 * i + 1]);
  // A negative count is stored as -1, the same as a null pointer.
  m_nPoints = points && count >= 0 ? count : -1;
}

void CPolygonFill::SetPoints(const CPoint* points, int32_t count) {
  m_points.assign(points, points + (points && count > 0 ? count : 0));
  m_nPoints = points ? count : -1;
}

// Keeps a table of edges sorted by top row and a list of the edges crossing the current row,
// sorted by x, and fills between pairs of them. Unusable input gives false, while an empty clip or
// a fully level outline counts as success with nothing drawn.
bool CPolygonFill::Fill(uint32_t* block, int32_t pitch, const CRect& clip, uint32_t color, uint32_t flags,
                        CPoint origin) {
  if (m_nPoints < 3 || int32_t(m_points.size()) < 3 || !block || pitch <= 0 || !PointsUsable(m_points)) return false;
  if (clip.IsRectEmpty()) return true;
  const Target target{block, pitch / 4, clip, color, flags, ChooseWriter(flags)};
  const int32_t n = int32_t(m_points.size());

  std::vector<Edge> table;
  table.reserve(size_t(n));
  for (int32_t i = 0; i < n; ++i) {
    CPoint a(m_points[size_t(i)].x - origin.x, m_points[size_t(i)].y - origin.y);
    CPoint b(m_points[size_t((i + 1) % n)].x - origin.x, m_points[size_t((i + 1) % n)].y - origin.y);
    // Level edges add no crossing of their own, and MakeEdge would divide by zero on them.
    if (a.y == b.y) continue;
    Edge e = a.y < b.y ? MakeEdge(a, b) : MakeEdge(b, a);
    // After every edge that starts higher, or at the same height further left or level.
    auto at = std::upper_bound(table.begin(), table.end(), e, [](const Edge& p, const Edge& q) {
      return p.topY < q.topY || (p.topY == q.topY && p.x < q.x);
    });
    table.insert(at, e);
  }
  if (table.empty()) return true;

  std::vector<Edge> active;
  size_t waiting = 0;
  // Rows run on while edges are waiting or active. Rows above the clip are stepped as well, since
  // each edge's x depends on the rows before.
  for (int32_t y = table.front().topY; waiting < table.size() || !active.empty(); ++y) {
    while (waiting < table.size() && table[waiting].topY == y) {
      const Edge& e = table[waiting++];
      auto at = std::upper_bound(active.begin(), active.end(), e.x, [](int32_t x, const Edge& p) { return x < p.x; });
      active.insert(at, e);
    }
    // Pairs in x order give the even-odd rule: with crossings at 2, 5, 9 and 12, columns 2..5 and
    // 9..12 are filled and the gap is left.
    for (size_t i = 0; i + 1 < active.size(); i += 2) target.Span(y, active[i].x, active[i + 1].x);
    const bool more = waiting < table.size();
    for (size_t i = 0; i < active.size();) {
      Edge& e = active[i];
      --e.rowsLeft;
      // While edges wait, an edge leaves before its lower end row, so that the edge starting there
      // does not count twice. Once none wait, it stays one row longer to draw the bottom: a square
      // from y 0 to 10 fills rows 0 to 10.
      if (e.rowsLeft == (more ? 0 : -1)) {
        active.erase(active.begin() + int64_t(i));
        continue;
      }
      Advance(e);
      ++i;
    }
    // Edges of a self-crossing outline can change places between rows, and the pairing needs x
    // order. Only strictly greater neighbours are swapped, so equal x values cannot keep the loop
    // going.
    for (bool swapped = true; swapped;) {
      swapped = false;
      for (size_t i = 0; i + 1 < active.size(); ++i)
        if (active[i].x > active[i + 1].x) {
          std::swap(active[i], active[i + 1]);
          swapped = true;
        }
    }
  }
  return true;
}

namespace {

// One side of a convex outline, walked from the top vertex.
struct Chain {
  const std::vector<CPoint>* pts;
  CPoint origin;
  int32_t dir;
  // After Next this is the lower end of the current edge, which FillConvex reads before it moves
  // on.
  int32_t vertex;
  int32_t walked = 0;
  Edge edge;
  bool live = false;

  CPoint At(int32_t i) const {
    int32_t n = int32_t(pts->size());
    // The double remainder also wraps negative indices, which the chain with dir -1 reaches: with
    // 4 points, -1 becomes 3.
    const CPoint& p = (*pts)[size_t(((i % n) + n) % n)];
    return CPoint(p.x - origin.x, p.y - origin.y);
  }
  // Moves to the next edge that goes down, skipping level runs; dead when
  // the outline turns up or has been walked once.
  void Next() {
    live = false;
    int32_t n = int32_t(pts->size());
    while (walked < n) {
      CPoint a = At(vertex), b = At(vertex + dir);
      vertex += dir;
      ++walked;
      if (b.y < a.y) return;
      if (b.y == a.y) continue;
      edge = MakeEdge(a, b);
      live = true;
      return;
    }
  }
  // The chain ends on the bottom row: it still takes part in that row.
  void Stay(CPoint at) {
    edge = Edge();
    edge.x = at.x;
    edge.topY = at.y;
    edge.dy = edge.rowsLeft = 1;
    live = true;
  }
};

}  // namespace

// Walks two chains from the top vertex in opposite directions and fills one span per row, so the
// outline must go down once on each side. Cheaper than Fill, as there is no edge table or sorting.
bool CPolygonFill::FillConvex(uint32_t* block, int32_t pitch, const CRect& clip, uint32_t color, uint32_t flags,
                              CPoint origin) {
  if (m_nPoints < 3 || int32_t(m_points.size()) < 3 || !block || pitch <= 0 || !PointsUsable(m_points)) return false;
  if (clip.IsRectEmpty()) return true;
  const Target target{block, pitch / 4, clip, color, flags, ChooseWriter(flags)};
  int32_t top = 0, bottom = m_points[0].y;
  for (int32_t i = 1; i < int32_t(m_points.size()); ++i) {
    if (m_points[size_t(i)].y < m_points[size_t(top)].y) top = i;
    bottom = std::max(bottom, m_points[size_t(i)].y);
  }
  // The chains return points with the origin taken off, so the last row needs the same shift.
  bottom -= origin.y;
  Chain left{&m_points, origin, 1, top, 0, Edge(), false};
  Chain right{&m_points, origin, -1, top, 0, Edge(), false};
  left.Next();
  right.Next();
  if (!left.live || !right.live) return true;
  for (int32_t y = left.edge.topY; y <= bottom && left.live && right.live; ++y) {
    int32_t a = left.edge.x, b = right.edge.x;
    // Which chain is really on the left depends on the winding of the points, so the ends are
    // ordered here.
    target.Span(y, std::min(a, b), std::max(a, b));
    for (Chain* c : {&left, &right}) {
      if (--c->edge.rowsLeft == 0) {
        // The last row is already drawn, so the loop ends without needing another edge.
        if (y + 1 > bottom) continue;
        const CPoint end = c->At(c->vertex);
        c->Next();
        // In a square from y 0 to 10 both side edges run out after row 9 and only the level bottom
        // follows. Staying at the corners lets row 10 be drawn.
        if (!c->live && end.y == y + 1) c->Stay(end);
      } else {
        Advance(c->edge);
      }
    }
  }
  return true;
}

int32_t EdgeYAtX(CPoint a, CPoint b, int32_t x, CPoint neighbour) {
  if (a.x == x) {
    if (b.x > x && neighbour.x > x) return -1;
    return a.y;
  }
  // This end is the start of the next edge, which handles it, so the shared vertex is not counted
  // by both.
  if (b.x == x) return -1;
  if ((a.x < x) == (b.x < x)) return -1;
  // Sides differ here, so the divisor is not zero. From (0, 0) to (10, 20), x 5 gives 20 * 5 / 10
  // = 10.
  return int32_t(a.y + (int64_t(b.y) - a.y) * (int64_t(x) - a.x) / (int64_t(b.x) - a.x));
}

// Counts the edges passing above the point and calls an odd number inside. Points on the outline
// are found first and count as inside; one or two points are treated as a dot or a segment.
bool IsPointInPolygon(const CPoint* points, int16_t count, CPoint p) {
  if (!points || count <= 0) return false;
  auto onSegment = [&p](CPoint a, CPoint b) {
    if (p.x < std::min(a.x, b.x) || p.x > std::max(a.x, b.x)) return false;
    if (p.y < std::min(a.y, b.y) || p.y > std::max(a.y, b.y)) return false;
    return (int64_t(b.x) - a.x) * (int64_t(p.y) - a.y) == (int64_t(b.y) - a.y) * (int64_t(p.x) - a.x);
  };
  if (count == 1) return points[0] == p;
  if (count == 2) return onSegment(points[0], points[1]);
  int32_t crossings = 0;
  for (int32_t i = 0; i < count; ++i) {
    CPoint a = points[i], b = points[(i + 1) % count], n = points[(i + count - 1) % count];
    if (onSegment(a, b)) return true;
    int32_t y = EdgeYAtX(a, b, p.x, n);
    if (y != -1 && y < p.y) ++crossings;
  }
  return crossings & 1;
}

// Counts how often the outline turns between up and down, then between left and right. Fewer than
// four points, or none, pass both tests.
void IsPolygonMonotone(const CPoint* points, int32_t count, bool& xAndY, bool& y) {
  if (!points || count < 4) {
    xAndY = y = true;
    return;
  }
  auto changes = [&](bool useX) {
    int32_t last = 0, n = 0;
    for (int32_t i = 0; i < count; ++i) {
      const CPoint& a = points[i];
      const CPoint& b = points[(i + 1) % count];
      int32_t d = useX ? b.x - a.x : b.y - a.y;
      int32_t s = d > 0 ? 1 : d < 0 ? -1 : 0;
      if (s == 0) continue;
      if (last != 0 && s != last) ++n;
      last = s;
    }
    return n;
  };
  // A closed outline with one way down and one way up shows 1 or 2 turns, depending on the vertex
  // it starts from, since the turn back at the start is not counted.
  y = changes(false) <= 2;
  xAndY = y && changes(true) <= 2;
}

bool IsWithinConeAngle(CPoint a, int32_t coneDegrees, CPoint b) {
  if (b.x == 0 && b.y == 0) return true;
  double angle = (std::atan2(double(b.y), double(b.x)) - std::atan2(double(a.y), double(a.x))) * 180.0 / M_PI;
  int32_t deg = int32_t(std::lround(angle));
  // Brings the difference into -180..179 so that the cone works across the half-turn: directions
  // of 170 and -170 degrees differ by -340, which becomes 20.
  deg = ((deg + 180) % 360 + 360) % 360 - 180;
  // Half the cone lies on either side and the division rounds down, so a cone of 45 accepts up to
  // 22 degrees.
  return std::abs(deg) <= coneDegrees / 2;
}

namespace vortan {

bool FillPolygon(CVideo&, CPolygonFill& filler, const CRect& clip, uint32_t color, uint32_t flags, CPoint origin,
                 bool convex) {
  DrawSetColor(0xFFFFFFFF);
  CompositionSurface& s = TheSurface();
  if (!s.pixels) return false;
  CRect c;
  if (!c.IntersectRect(clip, s.rect) || c.IsRectEmpty()) return true;
  // Target expects the pixel at the clip's corner. With a surface starting at column 100 and a
  // clip at 120, the pointer moves 20 pixels right.
  uint32_t* block = s.pixels + int64_t(c.top - s.rect.top) * (s.pitch / 4) + (c.left - s.rect.left);
  return convex ? filler.FillConvex(block, s.pitch, c, color, flags, origin)
                : filler.Fill(block, s.pitch, c, color, flags, origin);
}

bool FillRect(CVideo& video, uint32_t flags, const CRect& rect, const CRect& clip) {
  CPoint corners[4] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
  CPolygonFill filler;
  filler.SetPoints(corners, 4);
  // Neither kFill nor kTranslucent is set, so this halves the alpha of what is already on the
  // surface, and the colour 0 passed below has no effect.
  uint32_t fill = ((flags & 0x10) ? uint32_t(CPolygonFill::kMirror) : 0u) |
                  ((flags & 0x20) ? uint32_t(CPolygonFill::kBottomUp) : 0u);
  return FillPolygon(video, filler, clip, 0, fill, CPoint(), false);
}

void DrawEllipseOnSurface(CVideo& video, const CPoint& centre, const CPoint& radii, uint32_t color) {
  // The centre is relative to the clip's corner, which BeginSurface sets to the surface's own
  // corner.
  DrawEllipse(CPoint(centre.x + video.m_rClip.left, centre.y + video.m_rClip.top), radii.x, radii.y, color);
}

bool DrawPolygonOutline(CVideo&, const CPoint* points, int32_t count, uint32_t color, const CRect& clip) {
  if (!points || count < 1) return false;
  return ::DrawPolygonOutline(points, count, clip, color, CPoint());
}

}  // namespace vortan
