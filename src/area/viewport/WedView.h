// Checked reads of an area's tile layout (WED) bytes: overlays, tile maps, tile lookups and the wall groups, polygons and vertices.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"

class CWedResource;

namespace vortan {

// One overlay record (24 bytes).
struct WedOverlay {
  int32_t width = 0, height = 0;  // in tiles
  CResRef tis;
  uint16_t uniqueTiles = 0;
  uint16_t movementType = 0;  // bit 0: not drawn; bit 1 of overlay 0: ground flag 0x4000000
  uint32_t tileMapOffset = 0;
  uint32_t lookupOffset = 0;
};

// One tile-map entry (10 bytes).
struct WedTileMapEntry {
  uint16_t first = 0;       // first lookup index
  uint16_t frames = 1;      // frame count, never 0 (0 counts as 1)
  uint16_t alternate = 0xFFFF;
  uint8_t flags = 0;        // bit 0 no graphic; 0x02..0x10 overlay 1..4 shows through
  uint8_t speed = 0;        // ticks per frame
  uint16_t flags2 = 0;      // bit 1: draw the alternate tile
  static constexpr uint8_t kNoGraphic = 0x01;
  static constexpr uint8_t kOverlayBits = 0x1E;
  bool UsesAlternate() const { return (flags2 & 0x02) != 0 && alternate != 0xFFFF; }
};

// A wall polygon record (18 bytes).
struct WedWallPolygon {
  uint32_t firstVertex = 0, vertexCount = 0;
  uint8_t flags = 0, height = 0;
  int32_t minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// A read-only view of WED bytes. Every offset, index and count in them is
// checked against the size before it is followed: a read that would leave
// the bytes answers false (or -1), so a layout cut short or pointing
// outside draws what remains and nothing else.
class WedView {
 public:
  WedView() = default;
  WedView(const uint8_t* data, uint32_t size) : m_data(data), m_size(size) {}
  static WedView Of(const CWedResource* wed);

  bool Valid() const { return m_data != nullptr && m_size >= 0x20; }
  uint32_t OverlayCount() const;
  bool Overlay(uint32_t i, WedOverlay& out) const;
  // Entry k of the overlay's tile map (row-major, width × height).
  bool TileMapEntry(const WedOverlay& o, int32_t k, WedTileMapEntry& out) const;
  bool TileMapEntryAt(const WedOverlay& o, int32_t column, int32_t row, WedTileMapEntry& out) const;
  // The tile number at lookup index `index` of the overlay; -1 outside.
  int32_t LookupTile(const WedOverlay& o, uint32_t index) const;

  // Walls: the grid of 640 × 480 groups over an area of the given pixels.
  bool WallGroup(int32_t areaWidth, int32_t areaHeight, int32_t gx, int32_t gy, uint16_t& first,
                 uint16_t& count) const;
  // Entry i of the polygon index lookup; -1 outside.
  int32_t PolygonIndex(uint32_t i) const;
  bool WallPolygon(uint32_t index, WedWallPolygon& out) const;
  bool Vertex(uint32_t index, int32_t& x, int32_t& y) const;

  const uint8_t* m_data = nullptr;
  uint32_t m_size = 0;

 private:
  bool Inside(uint64_t offset, uint64_t length) const { return offset <= m_size && length <= m_size - offset; }
  uint32_t U16(uint64_t o) const { return uint32_t(m_data[o]) | uint32_t(m_data[o + 1]) << 8; }
  uint32_t U32(uint64_t o) const { return U16(o) | U16(o + 2) << 16; }
  bool Secondary(uint32_t& offset) const;
};

}  // namespace vortan
