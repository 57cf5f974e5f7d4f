// Fuzzes the door tile state over arbitrary tile-layout bytes: finding the entry, switching polygons, swapping tiles.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "area/objects/WedDoorTileState.h"

namespace {
struct Swaps {
  int calls = 0;
  void SwapTile(int32_t a, int32_t b) {
    if (a < 0 || b < 0 || a > 0xFFFF || b > 0xFFFF) __builtin_trap();
    ++calls;
  }
};
}  // namespace

// Input: an 8-byte door name, a state byte, then the layout's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  char name[9] = {};
  for (int i = 0; i < 8; ++i) name[i] = char(data[i]);
  // A copy the state may write into, exactly as long as the layout.
  std::vector<uint8_t> wed(data + 9, data + size);
  CWedDoorTileState state;
  const uint16_t wanted = (data[8] & 1) ? CWedDoorTileState::kOpen : CWedDoorTileState::kClosed;
  state.Init(wed.data(), uint32_t(wed.size()), CResRef(name), nullptr, wanted);
  Swaps swaps;
  state.Apply(&swaps);
  state.m_wanted = wanted == CWedDoorTileState::kOpen ? CWedDoorTileState::kClosed : CWedDoorTileState::kOpen;
  state.Apply(&swaps);
  state.Rebind(wed.data(), uint32_t(wed.size()));
  state.Apply(&swaps);
  state.SetOpenPolygonsActive(uint16_t(data[8]), data[8] & 2);
  state.SetClosedPolygonsActive(uint16_t(data[8] >> 1), data[8] & 4);
  return 0;
}
