// Checked reads of WED bytes.
#include "area/viewport/WedView.h"

#include <cstring>

#include "framework/resources/ResourceFormats.h"

namespace vortan {

namespace {
// Decodes little-endian records from a raw WED byte span, testing each record's range before
// reading it. Overlay yields the offsets that TileMapEntry and LookupTile need, while the wall
// reads go through Secondary to a second header holding their table offsets. The view owns
// nothing, so the bytes must outlive it. When a public read answers false, its output arguments
// are unchanged.
constexpr uint32_t kOverlaySize = 24, kTileMapEntrySize = 10, kSecondarySize = 20, kPolygonSize = 18;
constexpr int32_t kGroupWidth = 640, kGroupHeight = 480;
}  // namespace

WedView WedView::Of(const CWedResource* wed) {
  // A resource that is null, unparsed or without data gives an empty view, whose reads answer 0,
  // false or -1.
  if (wed == nullptr || !wed->m_parsed || wed->m_data == nullptr) return {};
  return WedView(wed->m_data, wed->m_size);
}

// Valid guarantees 0x20 bytes, so the header fields up to 0x14 need no further range test.
uint32_t WedView::OverlayCount() const { return Valid() ? U32(0x08) : 0; }

bool WedView::Overlay(uint32_t i, WedOverlay& out) const {
  if (!Valid() || i >= OverlayCount()) return false;
  // The sum is 64-bit because a 32-bit one could wrap and pass the test: 0xFFFFFFF0 + 24 would
  // become 8.
  const uint64_t o = uint64_t(U32(0x10)) + uint64_t(i) * kOverlaySize;
  if (!Inside(o, kOverlaySize)) return false;
  out.width = int32_t(U16(o));
  out.height = int32_t(U16(o + 2));
  // The name may fill all 8 bytes without a terminator; the ninth byte supplies it.
  char name[9] = {};
  std::memcpy(name, m_data + o + 4, 8);
  out.tis = CResRef(name);
  out.uniqueTiles = uint16_t(U16(o + 0x0C));
  out.movementType = uint16_t(U16(o + 0x0E));
  out.tileMapOffset = U32(o + 0x10);
  out.lookupOffset = U32(o + 0x14);
  return true;
}

bool WedView::TileMapEntry(const WedOverlay& o, int32_t k, WedTileMapEntry& out) const {
  if (!Valid() || k < 0 || uint64_t(k) >= uint64_t(o.width) * uint64_t(o.height)) return false;
  const uint64_t at = uint64_t(o.tileMapOffset) + uint64_t(k) * kTileMapEntrySize;
  if (!Inside(at, kTileMapEntrySize)) return false;
  out.first = uint16_t(U16(at));
  out.frames = uint16_t(U16(at + 2));
  if (out.frames == 0) out.frames = 1;  // both animation formulas take it as a modulus
  out.alternate = uint16_t(U16(at + 4));
  out.flags = m_data[at + 6];
  out.speed = m_data[at + 7];
  out.flags2 = uint16_t(U16(at + 8));
  return true;
}

bool WedView::TileMapEntryAt(const WedOverlay& o, int32_t column, int32_t row, WedTileMapEntry& out) const {
  // The column needs its own test: with width 20, column 20 of row 2 would become entry 60, the
  // first of row 3.
  if (column < 0 || row < 0 || column >= o.width || row >= o.height) return false;
  return TileMapEntry(o, row * o.width + column, out);
}

int32_t WedView::LookupTile(const WedOverlay& o, uint32_t index) const {
  if (!Valid()) return -1;
  const uint64_t at = uint64_t(o.lookupOffset) + uint64_t(index) * 2;
  if (!Inside(at, 2)) return -1;
  return int32_t(U16(at));
}

bool WedView::Secondary(uint32_t& offset) const {
  if (!Valid()) return false;
  // The offset is written even when the answer is false, so callers must test the result first.
  // The 20 bytes cover the five 32-bit fields the wall reads use.
  offset = U32(0x14);
  return Inside(offset, kSecondarySize);
}

bool WedView::WallGroup(int32_t areaWidth, int32_t areaHeight, int32_t gx, int32_t gy, uint16_t& first,
                        uint16_t& count) const {
  uint32_t s = 0;
  if (!Secondary(s) || areaWidth <= 0 || areaHeight <= 0) return false;
  // Rounded up, so a partial group counts: 1280 pixels make 2 groups, 1281 make 3.
  const int32_t across = (areaWidth + kGroupWidth - 1) / kGroupWidth;
  const int32_t down = (areaHeight + kGroupHeight - 1) / kGroupHeight;
  if (gx < 0 || gy < 0 || gx >= across || gy >= down) return false;
  const uint64_t at = uint64_t(U32(s + 0x0C)) + (uint64_t(gy) * uint64_t(across) + uint64_t(gx)) * 4;
  if (!Inside(at, 4)) return false;
  // The pair is handed out as stored; PolygonIndex and WallPolygon check each index when it is
  // followed.
  first = uint16_t(U16(at));
  count = uint16_t(U16(at + 2));
  return true;
}

int32_t WedView::PolygonIndex(uint32_t i) const {
  uint32_t s = 0;
  if (!Secondary(s)) return -1;
  const uint64_t at = uint64_t(U32(s + 0x10)) + uint64_t(i) * 2;
  if (!Inside(at, 2)) return -1;
  return int32_t(U16(at));
}

bool WedView::WallPolygon(uint32_t index, WedWallPolygon& out) const {
  uint32_t s = 0;
  // A -1 from PolygonIndex, cast to unsigned, is refused here whatever the polygon count.
  if (!Secondary(s) || index >= U32(s)) return false;
  const uint64_t at = uint64_t(U32(s + 0x04)) + uint64_t(index) * kPolygonSize;
  if (!Inside(at, kPolygonSize)) return false;
  out.firstVertex = U32(at);
  out.vertexCount = U32(at + 4);
  out.flags = m_data[at + 8];
  out.height = m_data[at + 9];
  out.minX = int32_t(U16(at + 10));
  out.maxX = int32_t(U16(at + 12));
  out.minY = int32_t(U16(at + 14));
  out.maxY = int32_t(U16(at + 16));
  return true;
}

bool WedView::Vertex(uint32_t index, int32_t& x, int32_t& y) const {
  uint32_t s = 0;
  if (!Secondary(s)) return false;
  const uint64_t at = uint64_t(U32(s + 0x08)) + uint64_t(index) * 4;
  // Only the byte range limits the index, as no vertex count is consulted.
  if (!Inside(at, 4)) return false;
  x = int32_t(U16(at));
  y = int32_t(U16(at + 2));
  return true;
}

}  // namespace vortan
