// Fuzzes the trigger region and tiled object built from random records and vertex lists: read, compaction, tests and write-back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "area/AreaRecordBlocks.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/GameTrigger.h"

// Input: a kind byte (even: region, odd: tiled object), the record, a u16
// vertex count, then the vertex list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool region = (data[0] & 1) == 0;
  std::span<const uint8_t> rest(data + 1, size - 1);
  const size_t recordSize = region ? RegionRecord::kSize : TiledObjectRecord::kSize;
  if (rest.size() < recordSize) return 0;
  size_t at = recordSize;
  uint16_t count = 0;
  if (rest.size() >= at + 2) count = uint16_t(rest[at] | rest[at + 1] << 8), at += 2;
  std::span<const uint8_t> vertices = rest.subspan(at);
  const size_t held = std::min<size_t>(count, vertices.size() / 4);
  if (region) {
    RegionRecord rec;
    if (!rec.Read(rest)) __builtin_trap();
    const auto again = rec.Write();
    if (std::memcmp(again.data(), rest.data(), RegionRecord::kZero30) != 0) __builtin_trap();
    CGameTrigger t(rec, vertices, count);
    if (t.m_outline.size() > held) __builtin_trap();
    for (int i = 0; i < 4; ++i) (void)t.IsPointInRegion({int32_t(rec.box[i]), int32_t(rec.box[3 - i])});
    CAreaRecordBlocks out;
    t.WriteAreaRecord(out);
    if (out.record.size() != RegionRecord::kSize || out.blocks[0].size() != t.m_outline.size() * 4) __builtin_trap();
  } else {
    TiledObjectRecord rec;
    if (!rec.Read(rest)) __builtin_trap();
    const auto again = rec.Write();
    if (std::memcmp(again.data(), rest.data(), TiledObjectRecord::kSize) != 0) __builtin_trap();
    CAreaTiledObject t(rec, vertices, count);
    if (t.m_cellsA.size() > held || t.m_cellsB.size() > held) __builtin_trap();
    t.Toggle();
    t.Toggle();
    if (t.m_flags != rec.flags) __builtin_trap();
  }
  return 0;
}
