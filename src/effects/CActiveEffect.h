// CActiveEffect, the 48-byte ItemEffectRecord it is built from, and CEffectList.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CGameSprite;

// The effect record of item and spell files, as stored: 48 bytes,
// little-endian, read field by field (never cast onto the bytes).
struct ItemEffectRecord {
  static constexpr uint32_t kSize = 48;

  uint16_t opcode = 0;
  uint8_t target = 0;
  uint8_t power = 0;
  uint32_t param1 = 0;
  uint32_t param2 = 0;
  uint8_t timing = 0;
  uint8_t dispelResist = 0;
  uint32_t duration = 0;
  uint8_t probability1 = 0;
  uint8_t probability2 = 0;
  uint8_t resource[8] = {};
  uint32_t diceCount = 0;
  uint32_t diceSides = 0;
  uint32_t savingThrowType = 0;
  int32_t savingThrowBonus = 0;
  uint32_t special = 0;

  // Reads the record from `size` bytes; false (record untouched) when fewer
  // than 48 are there.
  bool Read(const uint8_t* bytes, uint32_t size);
};

// One effect applied to (or waiting to be applied to) a game object. Until
// the effect subsystem lands there are no opcode classes: every opcode
// makes this plain object, which carries the record's values and the fields
// that the item and spell code stamp on it.
class CActiveEffect {
 public:
  static constexpr uint32_t kSourceSpell = 1;
  static constexpr uint32_t kSourceItem = 2;
  static constexpr uint32_t kTimingWhileEquipped = 2;

  CActiveEffect() = default;
  virtual ~CActiveEffect() = default;

  // A new effect of the record's opcode class, owned by the caller; null when
  // the opcode has no class (never, while every opcode is the plain object).
  static CActiveEffect* CreateFromRecord(const ItemEffectRecord& record, const CPoint& source, int32_t sourceId,
                                         const CPoint& target, int32_t targetId);

  // A new effect equal to this one, owned by the caller (each opcode class
  // copies its own state).
  virtual CActiveEffect* Copy() const { return new CActiveEffect(*this); }

  // Undoes what the effect did to the creature when it is taken away.
  virtual void OnRemove(CGameSprite& creature) { (void)creature; }

  // The amount the effect is expected to give: its first parameter plus
  // the dice's mean, or that percentage of `value` when the second
  // parameter is 2 (a share of the maximum).
  int32_t GetAverageAmount(int32_t value) const {
    if (m_param2 == 2) return int32_t(int64_t(value) * int32_t(m_param1) / 100);
    return int32_t(m_param1) + int32_t(m_diceCount * (m_diceSides + 1) / 2);
  }

  // Applies the effect to a creature whose derived statistics are being
  // rebuilt (temporary changes into its bonus record, lists into its derived
  // record); true when the lists must be applied once more. The plain
  // effect changes nothing, except that a hit-point effect (opcode 17)
  // restores its first parameter's hit points (the share of the maximum in
  // percent with second parameter 2) up to the maximum, once: it is spent
  // then, and the list drops it after the pass (EffectApply.cpp).
  virtual bool ApplyEffect(CGameSprite& creature);
  // Whether a plain effect of the opcode does anything when applied (only
  // the hit-point effect so far); the others wait for their classes.
  static bool RunsWhenApplied(uint32_t opcode) { return opcode == kOpcodeHitPoints; }
  static constexpr uint32_t kOpcodeHitPoints = 17;
  // Set by an effect whose work is done; the apply loop removes it.
  bool m_bSpent = false;

  // Bit 31 of the flags word: the combat code marks the effects of a hit.
  void SetTopFlag(bool on) { m_flags = on ? (m_flags | 0x80000000u) : (m_flags & ~0x80000000u); }

  // What RemoveMatching compares: opcode, parameters, timing, duration,
  // power, probabilities, source and resource.
  bool Matches(const CActiveEffect& other) const;

  uint32_t m_opcode = 0;
  uint32_t m_target = 0;
  uint32_t m_power = 0;
  uint32_t m_param1 = 0;
  uint32_t m_param2 = 0;
  uint32_t m_timing = 0;
  uint32_t m_duration = 0;
  uint32_t m_probability1 = 0;
  uint32_t m_probability2 = 0;
  CResRef m_resource;
  uint32_t m_diceCount = 0;
  uint32_t m_diceSides = 0;
  uint32_t m_savingThrowType = 0;
  int32_t m_savingThrowBonus = 0;
  uint32_t m_special = 0;
  uint32_t m_school = 0;
  uint32_t m_secondaryType = 0;
  uint32_t m_sourceType = 0;
  CResRef m_sourceRes;
  uint32_t m_sourceFlags = 0;
  uint32_t m_casterLevel = 0;
  uint32_t m_flags = 0;
  int32_t m_sourceId = -1;
  int32_t m_creatorId = -1;
  uint32_t m_sourceSlot = 0;
  CPoint m_sourcePoint;
  CPoint m_targetPoint;
  int32_t m_targetId = -1;
  // The number a ranged hit stamps on the effects it carries.
  int32_t m_value = 0;
  // Fields of the effect's file image that stored variables use: the word
  // at offset 64, the three parameters at 84, 88 and 92, the second and
  // third resources and the 32-byte variable name at 160.
  uint32_t m_imageWord64 = 0;
  uint32_t m_param3 = 0;
  uint32_t m_param4 = 0;
  uint32_t m_param5 = 0;
  CResRef m_resource2;
  CResRef m_resource3;
  char m_variableName[32] = {};
};

// A creature's list of effects (element data are CActiveEffect pointers,
// owned by the list's holder).
class CEffectList : public CPtrList {
 public:
  CEffectList() : CPtrList(10) {}
  ~CEffectList() override;
  // Deletes every effect and empties the list.
  void DeleteAll();
  // Finds the first effect equal to `effect` (see Matches), unlinks it, runs
  // its removal on the creature and deletes it. True when one was found.
  // `strict` is kept for the callers' signature; the plain comparison is
  // always the strict one.
  bool RemoveMatching(const CActiveEffect& effect, CGameSprite& creature, int strict = 1);

  // The apply loop of a rebuild (EffectApply.cpp): every effect in list
  // order; true when one asked for the lists to be applied again.
  bool ApplyEffects(CGameSprite& creature);
  // Turns relative timings into absolute expiry times; true when one
  // changed. Effects are stored with absolute times so far: nothing changes.
  bool ConvertDurations() { return false; }
  // The first effect of the opcode (and second parameter unless -1).
  CActiveEffect* FindByOpcode(uint32_t opcode, int32_t param2 = -1) const;
  bool HasOpcode(uint32_t opcode, int32_t param2 = -1) const { return FindByOpcode(opcode, param2) != nullptr; }
  // Removes (and deletes) every effect whose source resource is the name;
  // the number removed.
  int32_t RemoveBySource(CGameSprite& creature, const CResRef& source);
};
