// Fuzzes the door built from a record and a vertex list: the read, the compaction, state changes and the write-back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "area/AreaRecordBlocks.h"
#include "area/objects/GameDoor.h"

// Input: the 200-byte record, a u16 vertex count, then the vertex list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DoorRecord rec;
  if (!rec.Read(std::span(data, size))) return 0;
  // Everything but the trailing zero bytes goes back as read.
  const auto again = rec.Write();
  if (std::memcmp(again.data(), data, DoorRecord::kZero) != 0) __builtin_trap();
  size_t at = DoorRecord::kSize;
  uint16_t count = 0;
  if (size >= at + 2) count = uint16_t(data[at] | data[at + 1] << 8), at += 2;
  std::span<const uint8_t> vertices(data + at, size - at);
  CGameDoor door(rec, vertices, count);
  const size_t held = std::min<size_t>(count, vertices.size() / 4);
  for (const auto* list : {&door.m_openOutline, &door.m_closedOutline, &door.m_openCells, &door.m_closedCells})
    if (list->size() > held) __builtin_trap();
  door.SetDoorFlags(uint8_t(rec.flags & 1) ^ 1, rec.flags, rec.trapped, rec.detected);
  (void)door.GetNearestUsePoint({int32_t(rec.launchX), int32_t(rec.launchY)});
  CAreaRecordBlocks out;
  door.WriteAreaRecord(out);
  if (out.record.size() != DoorRecord::kSize || out.blocks[0].size() != door.m_openOutline.size() * 4)
    __builtin_trap();
  DoorRecord back;
  if (!back.Read(out.record) || back.openCount != door.m_openOutline.size() || back.value54 == 0) __builtin_trap();
  return 0;
}
