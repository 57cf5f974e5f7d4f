// CWedDoorTileState: finding a door entry by name, switching its wall polygons and swapping its tiles, all bounds-checked.
#include "area/objects/WedDoorTileState.h"

#include "framework/resources/ResourceFormats.h"

namespace {
// Edits a tile layout's bytes in place so that a door's tiles and wall polygons match the state
// its owner wants. Init and Rebind choose the byte source, look the entry up by name and leave
// m_applied different from m_wanted; ApplyWith then makes the switch once and does nothing more
// until the wanted state changes. The byte source is fetched anew through Bytes for each
// operation, and offsets read from the data are range-checked before use.
constexpr uint32_t kOverlayCountAt = 0x08, kDoorCountAt = 0x0C, kOverlaysAt = 0x10, kDoorsAt = 0x18,
                   kDoorCellsAt = 0x1C, kHeaderSize = 0x20;

// The subtraction runs only once offset <= size is known, so it cannot wrap. With size 100, offset
// 90 and length 20 the test is 20 <= 10, which fails.
bool Inside(uint64_t offset, uint64_t length, uint32_t size) { return offset <= size && length <= size - offset; }
uint32_t U16(const uint8_t* d, uint64_t o) { return uint32_t(d[o]) | uint32_t(d[o + 1]) << 8; }
uint32_t U32(const uint8_t* d, uint64_t o) { return U16(d, o) | U16(d, o + 2) << 16; }
void Put16(uint8_t* d, uint64_t o, uint16_t v) {
  d[o] = uint8_t(v);
  d[o + 1] = uint8_t(v >> 8);
}
}  // namespace

// A bound resource wins over the raw buffer. Data shorter than the header comes back as null, so a
// caller that has tested for null may read header fields without a range check.
void CWedDoorTileState::Bytes(uint8_t*& data, uint32_t& size) const {
  if (m_pWed != nullptr) {
    data = m_pWed->m_data;
    size = data != nullptr ? m_pWed->m_size : 0;
  } else {
    data = m_data;
    size = m_size;
  }
  if (data == nullptr || size < kHeaderSize) data = nullptr, size = 0;
}

uint16_t CWedDoorTileState::FindDoor() const {
  uint8_t* d = nullptr;
  uint32_t size = 0;
  Bytes(d, size);
  if (d == nullptr) return kNoDoor;
  const uint32_t count = U32(d, kDoorCountAt), at = U32(d, kDoorsAt);
  // Index 0xFFFF means "none", so at most 0xFFFF entries are looked at.
  for (uint32_t i = 0; i < count && i < kNoDoor; ++i) {
    // 64-bit sums keep a huge table offset from wrapping round to a small one that would pass the
    // check.
    const uint64_t entry = uint64_t(at) + uint64_t(i) * kDoorEntrySize;
    // Entries lie end to end, so once one overruns the data, the later ones do too.
    if (!Inside(entry, kDoorEntrySize, size)) break;
    uint8_t field[8];
    for (int k = 0; k < 8; ++k) field[k] = d[entry + k];
    if (CResRef(field) == m_name) return uint16_t(i);
  }
  return kNoDoor;
}

// countAt and offsetAt are positions inside the door entry. The whole polygon range is checked
// before the first write, so a list that overruns the data is left untouched, not half switched.
void CWedDoorTileState::SetPolygonsActive(uint16_t door, uint32_t countAt, uint32_t offsetAt, uint8_t active) {
  uint8_t* d = nullptr;
  uint32_t size = 0;
  Bytes(d, size);
  if (d == nullptr || door == kNoDoor || door >= U32(d, kDoorCountAt)) return;
  const uint64_t entry = uint64_t(U32(d, kDoorsAt)) + uint64_t(door) * kDoorEntrySize;
  if (!Inside(entry, kDoorEntrySize, size)) return;
  const uint32_t count = U16(d, entry + countAt), first = U32(d, entry + offsetAt);
  if (count == 0 || count == 0xFFFF || !Inside(first, uint64_t(count) * kPolygonSize, size)) return;
  for (uint32_t i = 0; i < count; ++i) {
    // The flag byte is 8 bytes into each polygon: for a list at 1000, polygon 2 has it at 1000 +
    // 36 + 8 = 1044. The other bits are kept.
    uint8_t& flags = d[uint64_t(first) + uint64_t(i) * kPolygonSize + 8];
    flags = active ? uint8_t(flags & ~kPolygonInactive) : uint8_t(flags | kPolygonInactive);
  }
}

void CWedDoorTileState::SetPolygonsFor(uint16_t state) {
  SetOpenPolygonsActive(m_doorIndex, state == kOpen ? 1 : 0);
  SetClosedPolygonsActive(m_doorIndex, state == kOpen ? 0 : 1);
}

void CWedDoorTileState::Init(CWedResource* wed, const CResRef& name, POSITION listPos, uint16_t wanted) {
  m_pWed = wed;
  m_data = nullptr;
  m_size = 0;
  m_listPos = listPos;
  m_name = name;
  m_doorIndex = FindDoor();
  m_wanted = wanted;
  m_applied = wanted == kOpen ? kClosed : kOpen;
  // Open polygons on, closed ones off, whatever the door wants: the first
  // Apply sets them by the wanted state.
  if (m_doorIndex != kNoDoor) SetPolygonsFor(kOpen);
}

// The delegated call runs with no bytes bound and finds no door; the lookup is repeated once the
// buffer is attached.
void CWedDoorTileState::Init(uint8_t* data, uint32_t size, const CResRef& name, POSITION listPos, uint16_t wanted) {
  Init(static_cast<CWedResource*>(nullptr), name, listPos, wanted);
  m_data = data;
  m_size = size;
  m_doorIndex = FindDoor();
  if (m_doorIndex != kNoDoor) SetPolygonsFor(kOpen);
}

void CWedDoorTileState::Rebind(CWedResource* wed) {
  m_pWed = wed;
  m_data = nullptr;
  m_size = 0;
  m_doorIndex = FindDoor();
  m_applied = m_wanted == kOpen ? kClosed : kOpen;
  // Unlike Init, this puts the polygons in the state opposite to the wanted one, in step with
  // m_applied, until the next Apply.
  if (m_doorIndex != kNoDoor) SetPolygonsFor(m_applied);
}

void CWedDoorTileState::Rebind(uint8_t* data, uint32_t size) {
  m_pWed = nullptr;
  m_data = data;
  m_size = size;
  m_doorIndex = FindDoor();
  m_applied = m_wanted == kOpen ? kClosed : kOpen;
  if (m_doorIndex != kNoDoor) SetPolygonsFor(m_applied);
}

void CWedDoorTileState::ApplyWith(const std::function<void(int32_t, int32_t)>& swap) {
  if (m_wanted == m_applied || m_doorIndex == kNoDoor) return;
  // Recorded before the checks below, so an entry that fails them is not tried again on each call.
  m_applied = m_wanted;
  uint8_t* d = nullptr;
  uint32_t size = 0;
  Bytes(d, size);
  if (d == nullptr || m_doorIndex >= U32(d, kDoorCountAt)) return;
  const uint64_t entry = uint64_t(U32(d, kDoorsAt)) + uint64_t(m_doorIndex) * kDoorEntrySize;
  if (!Inside(entry, kDoorEntrySize, size)) return;
  const uint32_t firstCell = U16(d, entry + 10), cells = U16(d, entry + 12);
  const uint64_t cellList = uint64_t(U32(d, kDoorCellsAt)) + uint64_t(firstCell) * 2;
  // Overlay 0's tile map and lookup list; without an overlay 0 only the
  // polygons change.
  uint64_t tileMap = 0, lookup = 0, mapEntries = 0;
  const uint64_t overlay = U32(d, kOverlaysAt);
  bool haveOverlay = U32(d, kOverlayCountAt) >= 1 && Inside(overlay, kOverlaySize, size);
  if (haveOverlay) {
    mapEntries = uint64_t(U16(d, overlay)) * uint64_t(U16(d, overlay + 2));
    tileMap = U32(d, overlay + 0x10);
    lookup = U32(d, overlay + 0x14);
  }
  if (haveOverlay && Inside(cellList, uint64_t(cells) * 2, size)) {
    for (uint32_t i = 0; i < cells; ++i) {
      const uint32_t cell = U16(d, cellList + uint64_t(i) * 2);
      const uint64_t at = tileMap + uint64_t(cell) * kTileMapEntrySize;
      // A bad cell number is skipped alone; the door's other cells are still switched.
      if (cell >= mapEntries || !Inside(at, kTileMapEntrySize, size)) continue;
      Put16(d, at + 8, m_applied);
      const uint64_t look = lookup + uint64_t(U16(d, at)) * 2;
      const int32_t primary = Inside(look, 2, size) ? int32_t(U16(d, look)) : -1;
      // 0xFFFF means the cell has no second tile: its state is written, but nothing is swapped.
      const int32_t secondary = int32_t(U16(d, at + 4));
      if (primary < 0 || secondary == 0xFFFF || !swap) continue;
      // The old tile comes first, the new one second. With primary 40 and secondary 95, opening
      // calls swap(95, 40) and closing swap(40, 95).
      if (m_applied == kOpen)
        swap(secondary, primary);
      else
        swap(primary, secondary);
    }
  }
  SetPolygonsFor(m_applied);
}
