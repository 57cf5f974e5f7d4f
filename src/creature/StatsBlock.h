// The 752-byte statistics block: fixed offsets by statistic id, its start from the creature file, its limits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "creature/CreatureFile.h"

// The statistics of a creature as one little-endian block with fixed field
// offsets, the form that multiplayer messages carry. Every statistic id
// 1..202 but 146 has a field; its width and sign come from the layout table.
struct CCreatureStatsBlock {
  static constexpr size_t kSize = 752;
  uint8_t m_bytes[kSize] = {};

  // The statistic, the id taken as signed 16-bit; 0 outside 1..202 and for
  // 146 (a sum of bonus entries, which the block does not hold).
  int32_t GetStat(int32_t id) const;
  // Stores the value in the field's width; false for an id without a field.
  bool SetStat(int32_t id, int32_t value);
  // Byte offset of the statistic's field, -1 without one.
  static int32_t FieldOffset(int32_t id);

  uint32_t State() const;
  // Every field 0 but statistic 152 (16384) and 172, 173 (-1).
  void ClearStats();
  // The fields the creature file starts (state, hit points, ... kit), the
  // constants of the others, the attack-code rule of a strengthened file.
  void SetFromBaseStats(const CCreatureFileHeader& header);
  // Brings every limited field into its range.
  void ClampStats();
  // Writes the block out; reads a peer's block and clamps it, since a
  // sender's block reaches the creature unchecked otherwise (an honest
  // sender's block is already clamped and so unchanged).
  void Marshal(uint8_t (&out)[kSize]) const;
  void CopyStats(const uint8_t (&in)[kSize]);
};
static_assert(sizeof(CCreatureStatsBlock) == 752);
