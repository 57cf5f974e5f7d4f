// The statistic-modifier effects: the common add/set/percentage member, its table, and the members with rules of their own.
#include <algorithm>
#include <cmath>

#include "creature/CreatureFile.h"
#include "effects/EffectShared_local.h"
#include "creature/GameSprite.h"
#include "effects/EffectClasses_local.h"
#include "effects/StatModifier_local.h"
#include "framework/core/Random.h"
#include "rules/tables/CGameRules.h"

namespace vortan::detail {
namespace {

constexpr uint8_t M(int m) { return uint8_t(1u << m); }
constexpr uint8_t kAddSetPct = M(0) | M(1) | M(2);
using R = ParamRead;
using S = StatRule;

// Opcodes below 36 that change one statistic; the hit points (17, 18) and
// the damage and state opcodes have bodies of their own.
constexpr StatModifierRow kRows[] = {
    // opcode stat base width signed sign modes lower upper 202 perm set rule
    {0, 2, 0x48, 2, true, -1, 0, -20, 20, false, R::kP16, R::kP16, S::kArmorClass},
    {1, 8, 0x53, 1, false, 1, kAddSetPct | M(3), 0, 10, false, R::kP16, R::kP16, S::kAttacks},
    {6, 42, 0x23E, 1, false, 1, kAddSetPct, 0, 25, true, R::kP32, R::kP32, S::kCommon},
    {10, 41, 0x23D, 1, false, 1, kAddSetPct, 0, 25, true, R::kP32, R::kP32, S::kCommon},
    {15, 40, 0x23C, 1, false, 1, kAddSetPct | M(3), 0, 25, true, R::kP32, R::kP32, S::kRandomRise},
    {19, 38, 0x23A, 1, false, 1, kAddSetPct, 0, 25, true, R::kP32, R::kP32, S::kCommon},
    {21, 25, 0x66, 1, false, 1, kAddSetPct, 0, 100, false, R::kP32, R::kP32, S::kCommon},
    {22, 32, 0x6D, 1, true, 1, kAddSetPct, -20, 20, false, R::kP8s, R::kP8s, S::kCommon},
    {23, 0, 0x23F, 1, false, 1, kAddSetPct, 0, 20, false, R::kP8u, R::kP8u, S::kMorale},
    {27, 17, 0x5C, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    {28, 15, 0x5A, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    {29, 16, 0x5B, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    {30, 14, 0x59, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    {31, 73, 0, 0, true, 1, kAddSetPct, -128, 127, false, R::kP16, R::kP16, S::kSnapshotResist},
    {33, 9, 0x54, 1, false, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    {34, 10, 0x55, 1, false, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    {35, 11, 0x56, 1, false, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
};

int64_t Read(uint32_t p, ParamRead how) {
  switch (how) {
    case R::kP32: return int32_t(p);
    case R::kP16: return int16_t(p & 0xFFFF);
    case R::kP8s: return int8_t(p & 0xFF);
    case R::kP8u: return uint8_t(p & 0xFF);
  }
  return 0;
}

int64_t P16(const CActiveEffect& e) { return int16_t(e.m_param1 & 0xFFFF); }

using F = CCreatureFileHeader;

int64_t ReadBase(const CGameSprite& c, const StatModifierRow& row) {
  if (row.baseWidth == 2) {
    const uint16_t v = c.m_baseStats.U16(row.baseOffset);
    return row.baseSigned ? int64_t(int16_t(v)) : int64_t(v);
  }
  const uint8_t v = c.m_baseStats.U8(row.baseOffset);
  return row.baseSigned ? int64_t(int8_t(v)) : int64_t(v);
}

void WriteBase(CGameSprite& c, const StatModifierRow& row, int64_t v) {
  if (row.baseWidth == 2)
    c.m_baseStats.SetU16(row.baseOffset, uint16_t(v));
  else
    c.m_baseStats.SetU8(row.baseOffset, uint8_t(v));
}

struct Bounds {
  int64_t lower, upper;
  int64_t operator()(int64_t v) const { return std::clamp(v, lower, upper); }
};

Bounds BoundsOf(const CGameSprite& c, const StatModifierRow& row) {
  Bounds b{row.lower, row.upper};
  if (row.lowFrom202) b.lower = c.GetLiveStats().GetStat(202) != 0 ? 1 : 0;
  return b;
}

void MarkPermanent(CActiveEffect& e) {
  e.m_bPermanent = true;
  e.m_bSpent = true;
}

void AddToBonus(CGameSprite& c, int32_t stat, int64_t amount) {
  c.m_bonusStats.SetStat(stat, int32_t(c.m_bonusStats.GetStat(stat) + amount));
}

// The shared rule with the mode already known to be one of the member's.
void ApplyCommon(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row, uint32_t mode) {
  const Bounds limit = BoundsOf(c, row);
  const int64_t base = ReadBase(c, row);
  if (e.m_timing == CActiveEffect::kTimingPermanent && row.baseWidth != 0) {
    const int64_t p = Read(e.m_param1, row.permRead);
    int64_t v = base;
    if (mode == 0) v = limit(base + row.sign * p);
    else if (mode == 1) v = limit(p);
    else v = limit(base * P16(e) / 100);
    WriteBase(c, row, v);
    MarkPermanent(e);
    return;
  }
  if (mode == 0) AddToBonus(c, row.stat, row.sign * P16(e));
  else if (mode == 1) c.m_derivedStats.SetStat(row.stat, int32_t(limit(Read(e.m_param1, row.setRead))));
  else c.m_derivedStats.SetStat(row.stat, int32_t(limit(base * P16(e) / 100)));
  e.m_bSpent = false;
}

// Armour class: the second parameter names the kind; kind 16 only ever
// lowers (improves) the main armour class.
void ApplyArmorClass(CActiveEffect& e, CGameSprite& c) {
  struct Kind {
    uint32_t kind;
    int16_t stat;
    uint16_t offset;
  };
  static constexpr Kind kKinds[] = {{0, 2, 0x48}, {1, 3, 0x4A}, {2, 4, 0x4C}, {4, 5, 0x4E}, {8, 6, 0x50}, {16, 2, 0x48}};
  const Kind* k = nullptr;
  for (const Kind& x : kKinds)
    if (x.kind == e.m_param2) k = &x;
  if (k == nullptr) return;
  const int16_t p = int16_t(e.m_param1 & 0xFFFF);
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  const int16_t base = int16_t(c.m_baseStats.U16(k->offset));
  if (k->kind == 16) {
    if (permanent) {
      c.m_baseStats.SetU16(k->offset, uint16_t(std::clamp<int32_t>(std::min<int32_t>(base, p), -20, 20)));
      MarkPermanent(e);
    } else {
      c.m_derivedStats.SetStat(2, std::min<int32_t>(c.m_derivedStats.GetStat(2), p));
    }
    return;
  }
  if (permanent) {
    c.m_baseStats.SetU16(k->offset, uint16_t(std::clamp<int32_t>(int16_t(base - p), -20, 20)));
    MarkPermanent(e);
  } else {
    AddToBonus(c, k->stat, -int64_t(p));
    e.m_bSpent = false;
  }
}

bool HasAttacksBlocker(CGameSprite& c) {
  return c.EquippedEffects().HasOpcode(1, 3) || c.TimedEffectList().HasOpcode(1, 3);
}

void ApplyAttacks(CActiveEffect& e, CGameSprite& c, uint32_t mode) {
  using B = CCreatureStatsBlock;
  // Any attacks effect with mode 3 silences all of them, itself too.
  if (HasAttacksBlocker(c)) return;
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  const int16_t p = int16_t(e.m_param1 & 0xFFFF);
  const int16_t base = int16_t(c.m_baseStats.U8(F::kAttacks));
  if (mode == 0) {
    if (permanent) {
      c.m_baseStats.SetU8(F::kAttacks, uint8_t(B::EncodeAttacksPerRound(B::DecodeAttacksPerRound(base) +
                                                                          B::DecodeAttacksPerRound(p))));
    } else {
      const int16_t bonus = int16_t(c.m_bonusStats.GetStat(8));
      c.m_bonusStats.SetStat(8, B::EncodeAttacksPerRound(B::DecodeAttacksPerRound(bonus) + B::DecodeAttacksPerRound(p)));
    }
  } else if (mode == 1 || mode == 3) {
    if (permanent)
      c.m_baseStats.SetU8(F::kAttacks, std::min<uint8_t>(uint8_t(e.m_param1 & 0xFF), 10));
    else
      c.m_derivedStats.SetStat(8, std::clamp<int32_t>(p, 0, 10));
  } else {
    const float value = B::DecodeAttacksPerRound(base) * float(int32_t(e.m_param1)) / 100.0f;
    const float rounded = std::floor(2.0f * value + 0.5f) * 0.5f;
    int16_t code = B::EncodeAttacksPerRound(rounded);
    if (code < 1) code = 1;
    if (permanent)
      c.m_baseStats.SetU8(F::kAttacks, uint8_t(code));
    else
      c.m_derivedStats.SetStat(8, code);
  }
  if (permanent)
    MarkPermanent(e);
  else
    e.m_bSpent = false;
}

// Mode 3 of the dexterity member: once, a random rise by the class's
// rule-table die that never takes the base above 20; afterwards an add.
void ApplyRandomRise(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  if (e.m_firstApplication != 0) {
    e.m_firstApplication = 0;
    const int64_t base = c.m_baseStats.U8(row.baseOffset);
    if (base > 20) {
      e.m_bSpent = true;
      return;
    }
    const CGameRules* rules = EffectRules();
    const int64_t n = rules != nullptr ? rules->GetClsSplAbValue(c.GetAIType().m_Class, 0) : 0;
    int64_t p = 1 + ((int64_t(Rand15() & 0x7FFF) * n) >> 15);
    if (base + p > 20) p = 20 - base;
    e.m_param1 = uint32_t(int32_t(p));
  }
  ApplyCommon(e, c, row, 0);
}

// Morale (creature-file byte 0x23F): always the base field. With a special
// field of 0 it sets 10 once and goes, except on a berserk creature, which
// keeps its morale but loses the effect all the same.
void ApplyMorale(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  if (e.m_special == 0) {
    e.m_param1 = 10;
    e.m_param2 = 1;
    e.m_bSpent = true;
    if (c.GetLiveStats().m_nState & 0x2) return;
  }
  const uint8_t base = c.m_baseStats.U8(row.baseOffset);
  uint8_t v = base;
  switch (e.m_param2) {
    case 0: v = uint8_t(base + uint8_t(e.m_param1 & 0xFF)); break;
    case 1: v = uint8_t(e.m_param1 & 0xFF); break;
    case 2: v = uint8_t(int64_t(base) * P16(e) / 100); break;
    default: return;
  }
  if (v > 20) v = 20;
  c.m_baseStats.SetU8(row.baseOffset, v);
}

// The resistance of statistic 73: never permanent, bounded by the
// snapshot; a lowering add waits while the snapshot stands at exactly 100.
void ApplySnapshotResist(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row, uint32_t mode) {
  const int64_t p = P16(e);
  const int64_t snapshot = c.GetLiveStats().GetStat(row.stat);
  if (mode == 0) {
    if (int32_t(e.m_param1) < 0 && snapshot == 100) return;
    AddToBonus(c, row.stat, p);
  } else if (mode == 1) {
    c.m_derivedStats.SetStat(row.stat, int32_t(std::clamp<int64_t>(p, row.lower, row.upper)));
  } else {
    c.m_derivedStats.SetStat(row.stat, int32_t(std::clamp<int64_t>(snapshot * p / 100, row.lower, row.upper)));
  }
  e.m_bSpent = false;
}

}  // namespace

const StatModifierRow* FindStatModifierRow(uint32_t opcode) {
  for (const StatModifierRow& r : kRows)
    if (r.opcode == opcode) return &r;
  return nullptr;
}

uint32_t ApplyStatModifier(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  if (row.rule == S::kArmorClass) {
    ApplyArmorClass(e, c);
    return 1;
  }
  if (row.rule == S::kMorale) {
    ApplyMorale(e, c, row);
    return 1;
  }
  const uint32_t mode = e.m_param2;
  if (mode > 7 || (row.modes & M(int(mode))) == 0) return 1;
  switch (row.rule) {
    case S::kAttacks: ApplyAttacks(e, c, mode); break;
    case S::kSnapshotResist: ApplySnapshotResist(e, c, row, mode); break;
    case S::kRandomRise:
      if (mode == 3) ApplyRandomRise(e, c, row);
      else ApplyCommon(e, c, row, mode);
      break;
    case S::kSaveOnce:
      if (mode == 3) {
        // Once, the lowering counts in this very pass as well.
        if (e.m_firstApplication != 0) {
          e.m_firstApplication = 0;
          c.m_derivedStats.SetStat(row.stat, int32_t(c.m_derivedStats.GetStat(row.stat) - P16(e)));
        }
        ApplyCommon(e, c, row, 0);
      } else {
        ApplyCommon(e, c, row, mode);
      }
      break;
    default: ApplyCommon(e, c, row, mode); break;
  }
  return 1;
}

}  // namespace vortan::detail

uint32_t CEffectStatModifier::ApplyEffect(CGameSprite& creature) {
  const vortan::detail::StatModifierRow* row = vortan::detail::FindStatModifierRow(m_opcode);
  return row != nullptr ? vortan::detail::ApplyStatModifier(*this, creature, *row) : 1;
}
