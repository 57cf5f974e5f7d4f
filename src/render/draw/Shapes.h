// Shapes on the draw interface: rectangles, outlines, soft lines and arcs, polygons, the screen fade and textured quads.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

namespace vortan {
// Where a creature's selection ellipse stands: its centre, its radii and
// the extents that push the brackets outward from it.
struct SelectionEllipse {
  int16_t x = 0, y = 0;
  int16_t rx = 0, ry = 0;
  int16_t ex = 0, ey = 0;
};
}  // namespace vortan

// Cohen-Sutherland clipping of a segment to a rectangle (edges inside);
// false when nothing of it is inside.
bool ClipLineToRect(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const CRect& rect);
// Midpoint ellipse, first region: one byte per row (1 = step inward).
int32_t RasterizeEllipseQuarter(int32_t a, int32_t b, std::vector<uint8_t>& steps);

// Coordinates are virtual-screen pixels; the zoomed routines switch to
// window coordinates and scale by the draw interface's zoom. Colours carry
// red in the low byte and alpha in the top byte.

// The intersection as two triangles in the current state; false when the
// rectangles neither touch nor overlap.
bool DrawQuadClipped(const CRect& rect, const CRect& clip);
void DrawFillRect(const CRect& rect, const CRect& clip, uint32_t color);
void DrawRectOutline(const CRect& rect, const CRect& unused, uint32_t color);
void DrawRectOutlineRaw(const CRect& rect, uint32_t color);
void EnableScissor();
void DisableScissor();
// A soft band of half width `w`; a zero-length segment draws nothing.
void DrawThickLine(float x0, float y0, float x1, float y1, float w, uint32_t core, uint32_t edge);
void DrawEllipseArc(float startAngle, float endAngle, const CPoint& centre, float rx, float ry, uint32_t color,
                    bool spokes, float w, float rotation);
void DrawEllipse(const CPoint& centre, int32_t rx, int32_t ry, uint32_t color);
void DrawSoftEllipse(const CPoint& centre, const CPoint& radii, int32_t unused, uint32_t color);
// Four bracket arcs left, above, right and below the selection ellipse.
void DrawRasterEllipse(const vortan::SelectionEllipse& ellipse, int32_t unused, uint32_t color);
void DrawPulsingArcs(int32_t x, int32_t y, int32_t rx, int32_t ry, uint32_t color);
// The segment clipped to `clip` (edges inside); false when nothing of it is.
bool DrawClippedLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const CRect& clip, uint32_t color);
bool DrawPolygonOutline(const CPoint* points, int32_t count, const CRect& clip, uint32_t color, const CPoint& origin);
void DrawTranslucentPolygon(const CPoint* points, int32_t count, int32_t unused, uint32_t color,
                            const CPoint& origin);
// Triangles through indexed points; `colors` (one per point) may be null.
void DrawIndexedTriangles(const uint32_t* colors, const CPoint* points, const uint16_t* indices, int32_t indexCount,
                          int32_t dx, int32_t dy);
void DrawScreenFade(const CRect& rect);
void DrawTexturedQuad(const CRect& screen, const CRect& texture);
bool DrawTexturedQuadClipped(const CRect& screen, const CRect& texture, int32_t unused, const CRect& clip);
// `size` holds the block's width in x and height in y.
void DrawTexturedQuadAt(int32_t x, int32_t y, const CPoint& size, const CRect& clip);
void DrawTexturedQuadMirrored(int32_t x, int32_t y, const CPoint& size, const CRect& clip, const CPoint& texOrigin,
                              int32_t unused, uint32_t flags);
