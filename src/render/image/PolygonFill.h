// The scanline polygon filler over 32-bit pixel blocks, and the geometry helpers of the area and creature code.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"
// ClipLineToRect and RasterizeEllipseQuarter, which the line and ellipse
// drawing below the image layer use too.
#include "render/draw/Shapes.h"

class CVideo;

// Writes spans of one pixel row: pixels first..last (inclusive, already
// inside the block) of `row`; `width` is the clip rectangle's width, which
// the mirrored writers count columns back from.
using SpanWriter = void (*)(uint32_t* row, int32_t first, int32_t last, uint32_t color, int32_t width);

// Fills polygons into a pixel block. The block's pixel (0, 0) is the clip
// rectangle's top-left corner, and the polygon's points are moved by
// -origin first. The general filler takes any polygon (even-odd rule); the
// convex one polygons whose outline goes down once and up once. Spans are
// cut to the clip rectangle, so nothing is written outside the block.
class CPolygonFill {
 public:
  enum : uint32_t { kFill = 0x1, kMirror = 0x4, kBottomUp = 0x8, kTranslucent = 0x10 };

  CPolygonFill() = default;
  void SetPoints(const uint16_t* points, uint16_t count);
  void SetPointsSigned(const int16_t* points, int16_t count);
  void SetPoints(const CPoint* points, int32_t count);

  bool Fill(uint32_t* block, int32_t pitch, const CRect& clip, uint32_t color, uint32_t flags, CPoint origin);
  bool FillConvex(uint32_t* block, int32_t pitch, const CRect& clip, uint32_t color, uint32_t flags, CPoint origin);

  static SpanWriter ChooseWriter(uint32_t flags);

  std::vector<CPoint> m_points;
  int32_t m_nPoints = -1;
};

// Point in polygon (even-odd, vertical ray towards smaller y; points on an
// edge are inside).
bool IsPointInPolygon(const CPoint* points, int16_t count, CPoint point);
// The y where a-b crosses the vertical line at x (-1 when it does not);
// `neighbour` is the vertex before a, which decides a vertex on the line.
int32_t EdgeYAtX(CPoint a, CPoint b, int32_t x, CPoint neighbour);
void IsPolygonMonotone(const CPoint* points, int32_t count, bool& xAndY, bool& y);
bool IsWithinConeAngle(CPoint a, int32_t coneDegrees, CPoint b);

namespace vortan {
// The video object's polygon calls over the current streaming block.
bool FillPolygon(CVideo& video, CPolygonFill& filler, const CRect& clip, uint32_t color, uint32_t flags,
                 CPoint origin, bool convex);
// Halves the alpha inside `rect` (0x10 mirrored, 0x20 bottom-up).
bool FillRect(CVideo& video, uint32_t flags, const CRect& rect, const CRect& clip);
// The shapes' ellipse, moved by the clip rectangle's origin.
void DrawEllipseOnSurface(CVideo& video, const CPoint& centre, const CPoint& radii, uint32_t color);
// The draw interface's outline; nothing for fewer than one point.
bool DrawPolygonOutline(CVideo& video, const CPoint* points, int32_t count, uint32_t color, const CRect& clip);
}  // namespace vortan
