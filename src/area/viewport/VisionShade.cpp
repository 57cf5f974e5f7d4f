// The fog of war's shade quads over the vision map's explored and seen bits.
#include "area/viewport/VisionShade.h"

#include "area/AreaMaps.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"

namespace vortan {

namespace {
// Turns the vision map's seen and explored bits into fog triangles. FogCorners packs the state of
// a cell and three neighbours into one byte, and FogBlock gathers four such bytes for a 2 x 2
// block, which FogQuad first finds by number. DrawShadeQuad takes the four bytes, splits the
// target rectangle into quarters and leaves each quarter to DrawShadeTile. The grid only points at
// the map, so the map must outlive it.
constexpr int32_t kCell = 32;
constexpr uint32_t kFogColour = 0x30103;
}  // namespace

VisionGrid VisionGrid::Of(const CAreaVisionMap& map, int32_t areaHeight) {
  VisionGrid g;
  g.map = &map;
  // The index of the first cell of row 1 is the map's width in cells.
  g.width = map.GetCellIndex(CPoint(0, kCell));
  // An area 480 pixels high gives 480 / 32 + 1 = 16 rows.
  g.height = areaHeight >= 0 ? areaHeight / kCell + 1 : 0;
  if (g.width < 0) g.width = 0;
  return g;
}

bool VisionGrid::Unseen(int32_t c, int32_t r) const {
  // The bounds test comes before the map query, so the map is asked only about cells inside the
  // grid.
  if (map == nullptr || c < 0 || r < 0 || c >= width || r >= height) return true;
  return !map->IsCellVisible(map->GetCellIndex(CPoint(c * kCell, r * kCell)));
}

bool VisionGrid::Unexplored(int32_t c, int32_t r) const {
  if (map == nullptr || c < 0 || r < 0 || c >= width || r >= height) return true;
  return !map->IsCellExplored(map->GetCellIndex(CPoint(c * kCell, r * kCell)));
}

// If only the right-hand cell is unseen and unexplored, bit 3 is set in both nibbles: 0x88.
uint8_t FogCorners(const VisionGrid& g, int32_t c, int32_t r) {
  const bool lastRow = r == g.height - 1, lastColumn = c == g.width - 1;
  // Cells of bits 0..3: own, below, below-right, right.
  const CPoint cells[4] = {{c, r}, {c, r + 1}, {c + 1, r + 1}, {c + 1, r}};
  uint8_t out = 0;
  for (int i = 0; i < 4; ++i) {
    // A last row or column repeats the cell itself, not its neighbour.
    CPoint p = cells[i];
    // Without this, a cell past the edge would read as dark and shade the area's border.
    if (((i == 1 || i == 2) && lastRow) || ((i == 2 || i == 3) && lastColumn)) p = CPoint(c, r);
    if (g.Unseen(p.x, p.y)) out |= uint8_t(0x10 << i);
    if (g.Unexplored(p.x, p.y)) out |= uint8_t(1 << i);
  }
  return out;
}

void FogQuad(const VisionGrid& g, int32_t quad, uint8_t out[4]) {
  // Width 10 gives 5 blocks per row, so quad 7 is column 2, row 1. A width below 2 gives none and
  // returns before the division.
  const int32_t perRow = g.width / 2;
  if (quad < 0 || perRow <= 0) return;
  FogBlock(g, quad % perRow, quad / perRow, out);
}

void FogBlock(const VisionGrid& g, int32_t column, int32_t row, uint8_t out[4]) {
  if (column < 0 || row < 0) return;
  const int32_t c = 2 * column, r = 2 * row;
  if (c >= g.width || r >= g.height) {
    // Nothing of the area lies there: the whole block is unknown ground.
    for (int i = 0; i < 4; ++i) out[i] = 0xFF;
    return;
  }
  out[0] = FogCorners(g, c, r);
  const bool right = c < g.width - 1, below = r + 1 < g.height;
  if (right) out[1] = FogCorners(g, c + 1, r);
  if (below) out[2] = FogCorners(g, c, r + 1);
  if (right && below) out[3] = FogCorners(g, c + 1, r + 1);
}

int32_t DrawShadeTile(const CRect& r, uint32_t fog, uint32_t clear, uint8_t nibble) {
  nibble &= 0x0F;
  if (nibble == 0) return 0;
  const int32_t bits = (nibble & 1) + (nibble >> 1 & 1) + (nibble >> 2 & 1) + (nibble >> 3 & 1);
  auto colour = [&](int bit) { return (nibble & (1 << bit)) ? fog : clear; };
  const CPoint points[6] = {{(r.left + r.right) / 2, (r.top + r.bottom) / 2}, {r.left, r.top}, {r.left, r.bottom},
                            {r.right, r.bottom}, {r.right, r.top}, {r.left, r.top}};
  // The centre follows the majority: clear for one dark corner, fog for three.
  const uint32_t colours[6] = {bits == 1 ? clear : fog, colour(0), colour(1), colour(2), colour(3), colour(0)};
  if (bits == 1 || bits == 3) {
    static const uint16_t fan[12] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5};
    DrawIndexedTriangles(colours, points, fan, 12, 0, 0);
    return 4;
  }
  // Two or four dark corners need no centre point; the quarter splits along its top-left to
  // bottom-right diagonal.
  static const uint16_t pair[6] = {1, 2, 3, 1, 3, 4};
  DrawIndexedTriangles(colours, points, pair, 6, 0, 0);
  return 2;
}

int32_t DrawShadeQuad(const CVideo* video, int32_t x, int32_t y, const uint8_t fog[4], int32_t w, int32_t h,
                      bool drawUnseen) {
  const uint32_t rgb =
      (video != nullptr ? video->ApplyBrightnessContrast(video->ConvertColor(kFogColour)) : kFogColour) & 0xFFFFFF;
  // The three colours share their RGB, so blending between corners changes only the alpha.
  const uint32_t unseen = rgb | 0x80000000u, unexplored = rgb | 0xFF000000u, clear = rgb;
  const int32_t mx = x + w / 2, my = y + h / 2;
  const CRect quarters[4] = {{x, y, mx, my}, {mx, y, x + w, my}, {x, my, mx, y + h}, {mx, my, x + w, y + h}};
  int32_t drawn = 0;
  for (int i = 0; i < 4; ++i) {
    const uint8_t notSeen = fog[i] >> 4, notExplored = fog[i] & 0x0F;
    // Equal nibbles skip the half-dark pass, since the full one covers the same shape. Fog 0xF8
    // draws 2 unseen and 4 unexplored triangles.
    if (drawUnseen && notSeen != 0 && notSeen != notExplored)
      drawn += DrawShadeTile(quarters[i], unseen, clear, notSeen);
    if (notExplored != 0) drawn += DrawShadeTile(quarters[i], unexplored, clear, notExplored);
  }
  return drawn;
}

}  // namespace vortan
