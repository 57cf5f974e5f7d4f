// What an area keeps of its set-up from the area file, and the set-up's pure rules.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "area/spawning/AreaSpawnSet.h"
#include "framework/core/CResRef.h"

// The tile layout chosen, the viewport's mode word and tint, the bitmaps
// found and what each section made (for the log and tests). The viewport
// reads the layout, mode and tint through SetTileSet.
struct CAreaSetUpState {
  static constexpr uint32_t kDayTint = 0x006E6E6E;
  static constexpr uint32_t kNightTint = 0x005A4646;
  static constexpr uint32_t kProgressUnits = 3000000;
  static constexpr uint32_t kProgressStep = kProgressUnits / 24;

  CResRef baseName;
  CResRef tileLayout;
  uint16_t tileModeWord = 0;
  uint32_t tint = 0;
  uint8_t lightingMode = 0;
  uint8_t bNightLightMap = 0;
  uint8_t bHeightMap = 0;
  uint32_t elapsed = 0;  // E of the last set-up
  uint32_t progressAdded = 0;  // units the last set-up reported
  // The game's zoom as the last load asked it of the viewport.
  uint32_t zoomEnabled = 0;
  float zoom = 1.0f;
  // Objects made per section, in the order of the set-up's steps.
  enum Section { kActors, kDoors, kTriggers, kTiled, kSpawnPoints, kAmbients, kAnimations, kTraps, kContainers,
                 kVariables, kEntrances, kMapNotes, kSections };
  uint32_t made[kSections] = {};
  // The spawn set the area's spawn INI made (the area's member points here).
  std::unique_ptr<CAreaSpawnSet> spawnSet;
  // The private copy of the vertex table whose door cells were held inside
  // the search map.
  std::vector<uint8_t> doorCells;
  uint32_t skipped[kSections] = {};
};

namespace vortan {

// Ticks an area's objects catch up: 0 for an installed area (last saved 0)
// and for a save that lies after the game time (the unsigned difference
// would age them by billions of ticks); else G - 15 T + 1.
uint32_t AreaElapsedTicks(uint32_t lastSavedSeconds, uint32_t gameTime);
// The day tile layout stands from 29250 to 96750 of the day (the dawn and
// dusk starts moved by half the dawn).
bool AreaUsesDayLayout(uint32_t gameTime);
// The song type: 0 (day) in the day window or at dawn, 1 (night) otherwise.
int16_t AreaSongTypeAt(uint32_t gameTime);
// The outline of a container as kept: the middle of three kept points is
// dropped when all three share x, or y, or both steps have the same slope
// (dy * 1000 / dx, integer division) and neither is vertical.
template <typename Point>
size_t SimplifyOutline(Point* points, size_t count);

}  // namespace vortan

template <typename Point>
size_t vortan::SimplifyOutline(Point* points, size_t count) {
  size_t kept = 0;
  for (size_t i = 0; i < count; ++i) {
    points[kept++] = points[i];
    if (kept < 3) continue;
    const Point& a = points[kept - 3];
    const Point& b = points[kept - 2];
    const Point& c = points[kept - 1];
    bool drop = (a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y);
    const int64_t dx1 = int64_t(b.x) - a.x, dx2 = int64_t(c.x) - b.x;
    if (!drop && dx1 != 0 && dx2 != 0) {
      drop = (int64_t(b.y) - a.y) * 1000 / dx1 == (int64_t(c.y) - b.y) * 1000 / dx2;
    }
    if (drop) {
      points[kept - 2] = points[kept - 1];
      --kept;
    }
  }
  return kept;
}
