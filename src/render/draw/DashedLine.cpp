// DrawDashedLine: a dashed or solid line between two screen points with its ends left out, clipped.
#include "render/draw/DashedLine.h"

#include <algorithm>
#include <cmath>

#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"

// Measures along the segment by distance from its start, rounds each stretch's ends to pixels and
// hands it to DrawClippedLine once per pixel of width.
void DrawDashedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CRect& clip, uint32_t color, int32_t width,
                    int32_t insetStart, int32_t insetEnd, int32_t dash, int32_t gap) {
  const double dx = x2 - x1, dy = y2 - y1;
  const double length = std::sqrt(dx * dx + dy * dy);
  const double from = std::max(0, insetStart), to = length - std::max(0, insetEnd);
  // Coinciding points leave here, before the divisions by length, and before any state is pushed.
  if (length <= 0 || to <= from) return;
  const double ux = dx / length, uy = dy / length;
  // Parallel copies for wider lines, one pixel apart across the line.
  const bool steep = std::fabs(dy) > std::fabs(dx);
  const uint32_t c = (color & 0xFFFFFFu) | 0xAA000000u;
  DrawPushState();
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  auto piece = [&](double a, double b) {
    const int32_t ax = int32_t(std::lround(x1 + ux * a)), ay = int32_t(std::lround(y1 + uy * a));
    const int32_t bx = int32_t(std::lround(x1 + ux * b)), by = int32_t(std::lround(y1 + uy * b));
    for (int32_t w = 0; w < std::max(1, width); ++w) {
      // Copies go right or down only: a flat line at y 10 with width 3 covers rows 10 to 12.
      const int32_t ox = steep ? w : 0, oy = steep ? 0 : w;
      DrawClippedLine(ax + ox, ay + oy, bx + ox, by + oy, clip, c);
    }
  };
  if (dash < 0 || dash == 0) {
    piece(from, to);
  } else {
    // From 0 to 9, dash 4 and gap 2 give 0-4 and 6-9, the last cut short. The positive dash keeps
    // the step above zero, so the loop ends.
    for (double at = from; at < to; at += dash + std::max(0, gap)) piece(at, std::min(to, at + dash));
  }
  DrawPopState();
}
