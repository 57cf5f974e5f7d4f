// The fog of war's shade quads: the darkness of 2 x 2 vision cells read through the vision map's cell queries, and their drawing as shaded triangles.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

class CAreaVisionMap;
class CVideo;

namespace vortan {

// The vision map's grid as the shading reads it: its width comes from the
// map's own cell numbering, its height from the area (pixels / 32 + 1).
struct VisionGrid {
  const CAreaVisionMap* map = nullptr;
  int32_t width = 0, height = 0;
  static VisionGrid Of(const CAreaVisionMap& map, int32_t areaHeight);
  // Not seen, not explored; a cell outside the grid is neither.
  bool Unseen(int32_t column, int32_t row) const;
  bool Unexplored(int32_t column, int32_t row) const;
};

// High nibble: not-seen flags, low nibble: not-explored flags of the cell
// (bit 0), the cell below (1), below-right (2) and right (3). On the last
// row the two cells below, on the last column the two to the right, take
// the cell's own flags.
uint8_t FogCorners(const VisionGrid& grid, int32_t column, int32_t row);
// The corners of the 2 x 2 block `quad` (width / 2 blocks per row) into
// out[0..3]: top-left, right, below, below-right; entries whose cell lies
// outside the grid keep the caller's value.
void FogQuad(const VisionGrid& grid, int32_t quad, uint8_t out[4]);
// The same for the block at (column, row) of 2 x 2 cells, whatever the
// grid's width: a tile of 64 pixels covers the block of its own position.
// A block wholly outside the grid is unseen and unexplored in all four.
void FogBlock(const VisionGrid& grid, int32_t column, int32_t row, uint8_t out[4]);
// The four quarters of (x, y, w, h) for fog bytes 0..3: unseen (alpha 0x80,
// only with drawUnseen and when it differs from unexplored), then
// unexplored (alpha 0xFF), in the fog colour 0x30103 as the screen shows it.
// Answers the triangles drawn.
int32_t DrawShadeQuad(const CVideo* video, int32_t x, int32_t y, const uint8_t fog[4], int32_t w, int32_t h,
                      bool drawUnseen);
// One quarter: nibble bits 0 top-left, 1 bottom-left, 2 bottom-right, 3
// top-right take the fog colour, the others the clear one; colours
// 0xAABBGGRR. Answers the triangles drawn (0, 2 or 4).
int32_t DrawShadeTile(const CRect& r, uint32_t fog, uint32_t clear, uint8_t nibble);

}  // namespace vortan
