// Fuzz target: the header checks of CHU, WED, BIO and INI resources and the record accessors behind them; the first byte picks the format.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include <SDL.h>

#include "../pictures/PictureFuzz.h"

#include "framework/resources/ResourceFormats.h"

namespace {

volatile uint32_t g_sink;

void Touch(const uint8_t* p, size_t n) {
  if (p == nullptr) return;
  uint32_t sum = 0;
  for (size_t i = 0; i < n; ++i) sum += p[i];
  g_sink = g_sink + sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    return true;
  }();
  (void)quiet;
  if (size == 0) return 0;
  const uint8_t pick = data[0] % 4;
  ++data;
  --size;
  switch (pick) {
    case 0: {
      auto chu = FuzzResource<CChuResource>(data, size, 1002);
      if (chu->m_parsed) {
        // The tables the check let through start inside the data.
        if (chu->GetWindows() && chu->GetWindows() > chu->m_data + chu->m_size) __builtin_trap();
        if (chu->GetControls() && chu->GetControls() > chu->m_data + chu->m_size) __builtin_trap();
        Touch(chu->m_header, 8);
      }
      break;
    }
    case 1: {
      auto wed = FuzzResource<CWedResource>(data, size, 1001);
      if (wed->m_parsed) {
        for (uint32_t i = 0; i < 4; ++i) {
          Touch(wed->GetOverlay(i), 24);
          Touch(wed->GetTilemapEntryByIndex(i, 0), 10);
          Touch(wed->GetTilemapEntry(i, 1, 1), 10);
          // Table starts without a length of their own: they must at least
          // start inside the data (their users bound them by their counts).
          const uint8_t* indices = wed->GetOverlayTileIndices(i);
          if (indices && indices > wed->m_data + wed->m_size) __builtin_trap();
        }
        for (uint32_t d = 0; d < 4 && d < wed->GetDoorCount(); ++d) Touch(wed->GetDoor(d), 26);
        for (const uint8_t* start : {wed->GetDoorTileCells(), wed->GetPolygonIndexTable(), wed->GetWallGroups(),
                                     wed->GetPolygons(), wed->GetVertices()})
          if (start && start > wed->m_data + wed->m_size) __builtin_trap();
      }
      break;
    }
    case 2: {
      auto bio = FuzzResource<CBioResource>(data, size, 1022);
      if (bio->m_parsed) Touch(bio->m_data, bio->m_size);
      break;
    }
    default: {
      auto ini = FuzzResource<CIniResource>(data, size, 2050);
      if (ini->m_parsed) Touch(ini->m_data, ini->m_size);
      break;
    }
  }
  return 0;
}
