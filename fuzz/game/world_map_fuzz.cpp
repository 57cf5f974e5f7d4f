// Fuzz target: the world map reader over arbitrary bytes, then the queries and a write that must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "game/WorldMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CWorldMapData map;
  if (!map.ReadImage(std::span<const uint8_t>(data, size), "fuzz")) {
    if (map.GetMapCount() != 0) std::abort();  // a refused image leaves nothing behind
    return 0;
  }
  for (uint32_t m = 0; m < map.GetMapCount(); ++m) {
    const uint32_t areas = map.GetAreaCount(m) < 16 ? map.GetAreaCount(m) : 16;
    for (uint32_t a = 0; a < areas; ++a) {
      (void)map.GetAreaLinks(m, a);
      (void)map.FindPath(m, 0, a);
      map.RevealAreasNorth(m, CResRef(map.GetArea(m, a)->m_name));
      map.RevealAreasEast(m, CResRef(map.GetArea(m, a)->m_name));
    }
    (void)map.FindAreaOfLink(m, 0);
  }
  map.SetEncounterChance("AR0100", "AR0200", 5);
  const std::vector<uint8_t> image = map.BuildImage();
  CWorldMapData again;
  if (!again.ReadImage(image, "fuzz rewrite") || again.BuildImage() != image) std::abort();
  return 0;
}
