// The table that drives the statistic-modifier effects: one row per opcode.
#pragma once

#include <cstdint>

class CActiveEffect;
class CGameSprite;

namespace vortan::detail {

// How a member reads its first parameter: all 32 bits, the low 16 signed,
// the low byte signed or unsigned.
enum class ParamRead : uint8_t { kP32, kP16, kP8s, kP8u };

// The members whose rules differ from the common one; kCommon follows the
// row alone.
enum class StatRule : uint8_t { kCommon, kArmorClass, kAttacks, kRandomRise, kMorale, kSnapshotResist, kSaveOnce };

// One statistic-modifier opcode. Modes is a bit per accepted value of the
// second parameter. A base width of 0 means the member never writes base
// statistics; lowFrom202 makes the lower bound 1 while live statistic 202
// is set. permRead is how a permanent add or set reads the parameter,
// setRead how a derived set does; derived adds and percentages always read
// the low 16 bits.
struct StatModifierRow {
  uint16_t opcode;
  int16_t stat;
  uint16_t baseOffset;
  uint8_t baseWidth;
  bool baseSigned;
  int8_t sign;
  uint8_t modes;
  int32_t lower, upper;
  bool lowFrom202;
  ParamRead permRead, setRead;
  StatRule rule;
};

// The row of an opcode; null for one that is not a statistic modifier.
const StatModifierRow* FindStatModifierRow(uint32_t opcode);
// The member's body for its row: 1 always, so the pass goes on.
uint32_t ApplyStatModifier(CActiveEffect& effect, CGameSprite& creature, const StatModifierRow& row);

}  // namespace vortan::detail
