// The table that drives the statistic-modifier effects: one row per opcode.
#pragma once

#include <cstdint>

class CActiveEffect;
class CGameSprite;

namespace vortan::detail {

// How a member reads its first parameter: all 32 bits, the low 16 signed,
// the low byte signed or unsigned.
// kM stores the second parameter and kOne the value 1 (the plain setters).
enum class ParamRead : uint8_t { kP32, kP16, kP8s, kP8u, kM, kOne };

// The members whose rules differ from the common one; kCommon follows the
// row alone.
// kStore writes its value into the statistic under rebuild whatever the
// modes (kStoreAdd adds it there); kOwn members have a body by opcode.
enum class StatRule : uint8_t {
  kCommon,
  kArmorClass,
  kAttacks,
  kRandomRise,
  kMorale,
  kSnapshotResist,
  kSaveOnce,
  kStore,
  kStoreAdd,
  kOwn
};

// Where a derived add goes, what a percentage is taken of, and what the
// member does with the done flag (kZero: cleared whenever it writes;
// kZeroAdd: only by an add; kZeroAlways: even for an unknown mode).
enum class AddTo : uint8_t { kBonus, kRebuild };
enum class PctOf : uint8_t { kBase, kSnapshot, kRebuild };
enum class DoneRule : uint8_t { kZero, kUntouched, kZeroAdd, kZeroAlways };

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
  // The derived paths of the members that differ from the common one.
  ParamRead addRead = ParamRead::kP16;
  ParamRead pctRead = ParamRead::kP16;
  AddTo addTo = AddTo::kBonus;
  PctOf pctOf = PctOf::kBase;
  DoneRule done = DoneRule::kZero;
  // Non-zero: a derived add under timing mode 9 adds all of P to this
  // bonus statistic instead.
  int16_t timing9Stat = 0;
  // The bonus record's statistic is held at most 100 after an add.
  bool bonusCap100 = false;
  // Never writes the base, whatever the timing mode.
  bool neverBase = false;
  // A permanent add keeps to 0..25 rather than the row's bounds.
  bool permAdd0to25 = false;
  // A derived percentage below 0 becomes 0 (the rows without bounds).
  bool pctFloor0 = false;
  // A permanent timing mode is read as permanent after death.
  bool timing1To9 = false;
};

// The row of an opcode; null for one that is not a statistic modifier.
const StatModifierRow* FindStatModifierRow(uint32_t opcode);
// The member's body for its row: 1 always, so the pass goes on.
uint32_t ApplyStatModifier(CActiveEffect& effect, CGameSprite& creature, const StatModifierRow& row);

}  // namespace vortan::detail
