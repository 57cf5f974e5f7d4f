// Tile layouts and tile sets for the viewport tests, written field by field here (never through the engine's readers).
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"
#include "support/TempDir.h"

namespace vortan::testing {

inline void PutU16(Bytes& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void PutU32(Bytes& b, size_t at, uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

// A WED V1.3: five overlays (each a tile map and a lookup), no doors, and
// wall polygons listed in every wall group.
struct WedBuilder {
  struct Entry {
    uint16_t first = 0, frames = 1, alternate = 0xFFFF;
    uint8_t flags = 0, speed = 0;
    uint16_t flags2 = 0;
  };
  struct Overlay {
    int32_t width = 0, height = 0;
    std::string tis;
    uint16_t movement = 0;
    std::vector<Entry> entries;
    std::vector<uint16_t> lookup;
  };
  struct Polygon {
    uint8_t flags = 0;
    std::vector<CPoint> points;
  };
  Overlay overlays[5];
  std::vector<Polygon> walls;

  // A ground of width x height tiles whose cell (c, r) shows tile r*w + c.
  static WedBuilder Grid(int32_t w, int32_t h, const std::string& tis) {
    WedBuilder b;
    Overlay& o = b.overlays[0];
    o.width = w;
    o.height = h;
    o.tis = tis;
    for (int32_t i = 0; i < w * h; ++i) {
      Entry e;
      e.first = uint16_t(i);
      o.entries.push_back(e);
      o.lookup.push_back(uint16_t(i));
    }
    return b;
  }

  Bytes Build() const {
    const uint32_t header = 0x20, overlayTable = header, secondary = overlayTable + 5 * 24;
    Bytes b(secondary + 20, 0);
    std::memcpy(b.data(), "WED V1.3", 8);
    PutU32(b, 0x08, 5);
    PutU32(b, 0x0C, 0);
    PutU32(b, 0x10, overlayTable);
    PutU32(b, 0x14, secondary);
    for (int i = 0; i < 5; ++i) {
      const Overlay& o = overlays[i];
      const size_t at = overlayTable + size_t(i) * 24;
      PutU16(b, at, uint32_t(o.width));
      PutU16(b, at + 2, uint32_t(o.height));
      std::memcpy(b.data() + at + 4, o.tis.data(), std::min<size_t>(8, o.tis.size()));
      PutU16(b, at + 0x0C, uint32_t(o.lookup.size()));
      PutU16(b, at + 0x0E, o.movement);
      PutU32(b, at + 0x10, uint32_t(b.size()));
      for (const Entry& e : o.entries) {
        const size_t p = b.size();
        b.resize(p + 10);
        PutU16(b, p, e.first);
        PutU16(b, p + 2, e.frames);
        PutU16(b, p + 4, e.alternate);
        b[p + 6] = e.flags;
        b[p + 7] = e.speed;
        PutU16(b, p + 8, e.flags2);
      }
      PutU32(b, at + 0x14, uint32_t(b.size()));
      for (uint16_t t : o.lookup) {
        const size_t p = b.size();
        b.resize(p + 2);
        PutU16(b, p, t);
      }
    }
    // Walls: groups of 640 x 480 over overlay 0, each listing every polygon.
    const int32_t areaW = overlays[0].width * 64, areaH = overlays[0].height * 64;
    const int32_t groups = ((areaW + 639) / 640) * ((areaH + 479) / 480);
    PutU32(b, secondary, uint32_t(walls.size()));
    PutU32(b, secondary + 0x0C, uint32_t(b.size()));
    for (int32_t g = 0; g < groups; ++g) {
      const size_t p = b.size();
      b.resize(p + 4);
      PutU16(b, p, 0);
      PutU16(b, p + 2, uint32_t(walls.size()));
    }
    PutU32(b, secondary + 0x10, uint32_t(b.size()));
    for (size_t i = 0; i < walls.size(); ++i) {
      const size_t p = b.size();
      b.resize(p + 2);
      PutU16(b, p, uint32_t(i));
    }
    PutU32(b, secondary + 0x04, uint32_t(b.size()));
    uint32_t vertex = 0;
    for (const Polygon& poly : walls) {
      const size_t p = b.size();
      b.resize(p + 18);
      PutU32(b, p, vertex);
      PutU32(b, p + 4, uint32_t(poly.points.size()));
      b[p + 8] = poly.flags;
      int32_t x0 = 65535, x1 = 0, y0 = 65535, y1 = 0;
      for (const CPoint& q : poly.points) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x), y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
      }
      PutU16(b, p + 10, uint32_t(x0));
      PutU16(b, p + 12, uint32_t(x1));
      PutU16(b, p + 14, uint32_t(y0));
      PutU16(b, p + 16, uint32_t(y1));
      vertex += uint32_t(poly.points.size());
    }
    PutU32(b, secondary + 0x08, uint32_t(b.size()));
    for (const Polygon& poly : walls)
      for (const CPoint& q : poly.points) {
        const size_t p = b.size();
        b.resize(p + 4);
        PutU16(b, p, uint32_t(q.x));
        PutU16(b, p + 2, uint32_t(q.y));
      }
    return b;
  }
};

// 0xRRGGBB of the flat tile t in the test grids.
constexpr uint32_t FlatColour(int32_t t) {
  return uint32_t((20 * (t % 12) + 10) << 16 | (30 * (t / 12 % 8) + 5) << 8 | (100 + t) % 256);
}

// A palette TIS of flat tiles: tile i is wholly colours[i] (palette entry
// 1); a colour of ~0 makes a tile of index 0, the transparent pure green.
inline Bytes FlatTis(const std::vector<uint32_t>& colours) {
  Bytes b(24, 0);
  std::memcpy(b.data(), "TIS V1  ", 8);
  PutU32(b, 8, uint32_t(colours.size()));
  PutU32(b, 12, 5120);
  PutU32(b, 16, 24);
  PutU32(b, 20, 64);
  for (uint32_t c : colours) {
    const size_t p = b.size();
    b.resize(p + 5120, 0);
    b[p + 1] = 255;  // entry 0: pure green, the transparent key
    b[p + 4] = uint8_t(c), b[p + 5] = uint8_t(c >> 8), b[p + 6] = uint8_t(c >> 16);
    std::memset(b.data() + p + 1024, c == ~0u ? 0 : 1, 4096);
  }
  return b;
}

}  // namespace vortan::testing
