// DrawDashedLine: a dashed or solid line between two screen points with its ends left out, clipped.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

// From (x1, y1) to (x2, y2) in virtual-screen pixels, inside `clip`:
// `insetStart` and `insetEnd` pixels are left out at the ends, then dashes
// of `dash` pixels alternate with gaps of `gap` pixels from the start; a
// negative dash draws the rest as one piece. Width 1 or more pixels
// (parallel lines); the colour's alpha is always 0xAA.
void DrawDashedLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const CRect& clip, uint32_t color, int32_t width,
                    int32_t insetStart, int32_t insetEnd, int32_t dash, int32_t gap);
