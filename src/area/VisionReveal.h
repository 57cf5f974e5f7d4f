// The timed vision reveal record an area keeps in its reveal list, field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A timed reveal: the area's list holds each as a 48-byte block (new[],
// freed with delete[]). The reveal keeps its own copy of the revealing
// object's 16-byte sight terrain table, so that the object may go away
// while the reveal lasts.
struct CVisionReveal {
  static constexpr size_t kSize = 48;
  static constexpr size_t kX = 0, kY = 4, kObserver = 8, kExpiry = 12, kTerrainTable = 16, kSource = 32,
                          kRadius = 36;
  static_assert(kExpiry == 12 && kTerrainTable + 16 == kSource && kRadius + 2 <= kSize);
  static constexpr uint32_t kObserverMarker = 0x7FFFFFFE;
  static constexpr uint16_t kDefaultRadius = 448;  // 14 vision cells

  int32_t x = 0, y = 0;
  uint32_t observer = kObserverMarker;
  uint32_t expiry = 0;
  uint8_t terrainTable[16] = {};
  int32_t source = -1;
  uint16_t radius = kDefaultRadius;

  uint8_t* NewBlock() const {
    auto* b = new uint8_t[kSize]();
    Put(b + kX, uint32_t(x));
    Put(b + kY, uint32_t(y));
    Put(b + kObserver, observer);
    Put(b + kExpiry, expiry);
    std::memcpy(b + kTerrainTable, terrainTable, sizeof terrainTable);
    Put(b + kSource, uint32_t(source));
    b[kRadius] = uint8_t(radius);
    b[kRadius + 1] = uint8_t(radius >> 8);
    return b;
  }
  static CVisionReveal FromBlock(const uint8_t* b) {
    CVisionReveal r;
    r.x = int32_t(Get(b + kX));
    r.y = int32_t(Get(b + kY));
    r.observer = Get(b + kObserver);
    r.expiry = Get(b + kExpiry);
    std::memcpy(r.terrainTable, b + kTerrainTable, sizeof r.terrainTable);
    r.source = int32_t(Get(b + kSource));
    r.radius = uint16_t(b[kRadius] | (b[kRadius + 1] << 8));
    return r;
  }

 private:
  static void Put(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
  }
  static uint32_t Get(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
};
