// The statistic-modifier effects: the common add/set/percentage member, its table, and the members with rules of their own.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <span>

#include "creature/CreatureFile.h"
#include "effects/EffectShared_local.h"
#include "creature/GameSprite.h"
#include "effects/EffectClasses_local.h"
#include "effects/StatModifier_local.h"
#include "effects/TimedSubEffects.h"
#include "framework/core/AppHost.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/WorldScreenSeam.h"
#include "rules/tables/CGameRules.h"

namespace vortan::detail {
namespace {

// One bit per mode, in eight bits: modes 0 to 7 fit, and a larger number must be rejected before
// it reaches the shift, as the callers do with their test against 7.
constexpr uint8_t M(int m) { return uint8_t(1u << m); }
constexpr uint8_t kAddSetPct = M(0) | M(1) | M(2);
using R = ParamRead;
using S = StatRule;

// Stands for "no bound" in a row. The clamp runs in 64 bits, so with these limits it still
// saturates a large result to the 32-bit range before it is narrowed.
constexpr int32_t kNoLow = INT32_MIN, kNoHigh = INT32_MAX;

// The deviations of a row from the common member, applied on a copy.
constexpr StatModifierRow Derived(StatModifierRow r, ParamRead add, ParamRead set, ParamRead pct, AddTo to, PctOf of,
                                  DoneRule done) {
  // permRead is not among the reads replaced here, so a permanent set or add keeps the width given
  // in the row itself.
  r.addRead = add, r.setRead = set, r.pctRead = pct, r.addTo = to, r.pctOf = of, r.done = done;
  return r;
}
// Names a second statistic that takes the mode 0 add when the timing is
// kTimingPermanentAfterDeath. Opcode 59 normally adds to the bonus of 27, but with that timing to
// the bonus of 177.
constexpr StatModifierRow Timing9(StatModifierRow r, int16_t stat) {
  r.timing9Stat = stat;
  return r;
}
// Caps the bonus itself after each add, so order matters: a bonus of 90 plus 20 becomes 100, and a
// later add of -30 leaves 70, not 80.
constexpr StatModifierRow Cap100(StatModifierRow r) {
  r.bonusCap100 = true;
  return r;
}
constexpr StatModifierRow AddP32(StatModifierRow r) {
  r.addRead = R::kP32;
  return r;
}
constexpr StatModifierRow PctP32(StatModifierRow r) {
  r.pctRead = R::kP32;
  return r;
}
// A member of the upper range: no bounds, never the base.
constexpr StatModifierRow Upper(uint16_t opcode, int16_t stat, uint8_t modes, ParamRead add, ParamRead set,
                                ParamRead pct, AddTo to, PctOf of, DoneRule done, uint16_t pctBase = 0) {
  // A non-zero pctBase is the offset of one unsigned base byte, which serves only as the source of
  // a percentage. Without it the width is 0 and ApplyCommon takes the base as 0, so a row with
  // PctOf::kBase and no offset must not accept mode 2, as with opcode 262.
  StatModifierRow r{opcode, stat, pctBase, uint8_t(pctBase != 0 ? 1 : 0), false, 1, modes, kNoLow, kNoHigh, false,
                    set, set, S::kCommon};
  r = Derived(r, add, set, pct, to, of, done);
  // With permanent timing these members still go through the bonus or rebuild branches of
  // ApplyCommon, and MarkPermanent is not reached.
  r.neverBase = true;
  return r;
}
// Stores its value into the statistic under rebuild on every pass.
constexpr StatModifierRow Store(uint16_t opcode, int16_t stat, ParamRead what, DoneRule done = DoneRule::kUntouched,
                                StatRule rule = S::kStore) {
  // The mode mask can stay 0 because ApplyStatModifier handles the store rules before it looks at
  // the mask.
  StatModifierRow r{opcode, stat, 0, 0, false, 1, 0, kNoLow, kNoHigh, false, what, what, rule};
  r.done = done;
  return r;
}
// A member with a body of its own (the row gives its statistic when it has one).
constexpr StatModifierRow Own(uint16_t opcode, int16_t stat = 0) {
  // The mask of 0 means that the accepted() test in ApplyOwn fails for such a row, so its case has
  // to check the mode itself. Bounds and base fields are likewise not consulted for it.
  return {opcode, stat, 0, 0, false, 1, 0, kNoLow, kNoHigh, false, R::kP32, R::kP32, S::kOwn};
}

// A sign of -1 makes a positive parameter lower the statistic, as for the saves of opcodes 33 to
// 37. FindStatModifierRow takes the first match, so an opcode must appear once; a second row for
// it would be ignored. In the 202 column, true replaces the lower bound given here with 0 or 1,
// see BoundsOf.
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
    {33, 9, 0x54, 1, true, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    {34, 10, 0x55, 1, true, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    {35, 11, 0x56, 1, true, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    // Opcodes 36 to 134.
    [] {
      // Same as its neighbours except for a permanent add, which is held to 0..25 instead of
      // -20..20. With base 10 and a parameter of 12 the result -2 becomes 0 here, where opcode 35
      // would store -2.
      StatModifierRow r{36, 12, 0x57, 1, true, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce};
      r.permAdd0to25 = true;
      return r;
    }(),
    {37, 13, 0x58, 1, true, -1, kAddSetPct | M(3), -20, 20, false, R::kP32, R::kP32, S::kSaveOnce},
    {44, 36, 0x238, 1, false, 1, kAddSetPct | M(3), 0, 25, true, R::kP32, R::kP32, S::kOwn},
    {49, 39, 0x23B, 1, false, 1, kAddSetPct, 0, 25, true, R::kP32, R::kP32, S::kCommon},
    {54, 7, 0x52, 1, true, -1, kAddSetPct, 0, 25, false, R::kP8s, R::kP16, S::kCommon},
    PctP32(Timing9({59, 27, 0x68, 1, false, 1, kAddSetPct, 0, 255, false, R::kP32, R::kP32, S::kCommon}, 177)),
    Own(60),
    Own(66, 60),
    Own(73, 50),
    {84, 19, 0x5E, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    {85, 20, 0x5F, 1, true, 1, kAddSetPct, -128, 127, false, R::kP8s, R::kP16, S::kCommon},
    Cap100({86, 21, 0x60, 1, true, 1, kAddSetPct, -128, 100, false, R::kP8s, R::kP16, S::kCommon}),
    Cap100({87, 22, 0x61, 1, true, 1, kAddSetPct, -128, 100, false, R::kP8s, R::kP16, S::kCommon}),
    Cap100({88, 23, 0x62, 1, true, 1, kAddSetPct, -128, 100, false, R::kP8s, R::kP16, S::kCommon}),
    Cap100({89, 24, 0x63, 1, true, 1, kAddSetPct, -128, 100, false, R::kP8s, R::kP16, S::kCommon}),
    PctP32(Timing9({90, 26, 0x67, 1, false, 1, kAddSetPct, 0, 255, false, R::kP32, R::kP32, S::kCommon}, 176)),
    PctP32(Timing9({91, 28, 0x69, 1, false, 1, kAddSetPct, 0, 255, false, R::kP32, R::kP32, S::kCommon}, 178)),
    PctP32(Timing9({92, 29, 0x6A, 1, false, 1, kAddSetPct, 0, 255, false, R::kP32, R::kP32, S::kCommon}, 179)),
    {93, 30, 0x6B, 1, false, 1, kAddSetPct, 0, 100, false, R::kP32, R::kP32, S::kCommon},
    {94, 31, 0x6C, 1, false, 1, kAddSetPct, 0, 100, false, R::kP32, R::kP32, S::kCommon},
    [] {
      // The row has no bounds, so the floor is what keeps a percentage from giving a negative
      // value; sets and adds are not touched by it.
      StatModifierRow r{95, 33, 0x83, 1, false, 1, kAddSetPct, kNoLow, kNoHigh, false, R::kP8u, R::kP8u, S::kCommon};
      r.pctFloor0 = true;
      return r;
    }(),
    {97, 37, 0x239, 1, false, 1, kAddSetPct, 0, 100, false, R::kP32, R::kP32, S::kCommon},
    Own(99),
    AddP32({104, 44, 0x18, 4, false, 1, kAddSetPct, kNoLow, kNoHigh, false, R::kP32, R::kP32, S::kOwn}),
    AddP32({106, 46, 0x240, 1, false, 1, kAddSetPct, 0, 20, false, R::kP32, R::kP32, S::kOwn}),
    {108, 48, 0x44, 1, false, 1, kAddSetPct | M(3) | M(4) | M(5), 10, 200, false, R::kP32, R::kP32, S::kOwn},
    Own(114, 61),
    Own(129), Own(130), Own(131), Own(132), Own(133),
    // Opcodes 135 to 216: they write the statistics under rebuild and leave
    // the done flag alone.
    Own(137, 32),
    Own(144), Own(145),
    Store(165, 70, R::kOne),
    Own(166, 18),
    Upper(167, 72, kAddSetPct, R::kP16, R::kP16, R::kP16, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Own(173, 74),
    Store(184, 75, R::kM),
    Store(188, 76, R::kM),
    Own(189, 77),
    Store(190, 78, R::kP8s),
    Own(191),
    Store(193, 81, R::kM),
    Store(194, 82, R::kM),
    Store(208, 83, R::kP32),
    // Opcodes 217 to 367.
    Own(218, 88),
    Own(233),
    Store(245, 142, R::kM),
    Own(246), Own(247),
    Store(250, 145, R::kP32, DoneRule::kUntouched, S::kStoreAdd),
    Upper(262, 147, M(0) | M(1), R::kP32, R::kP32, R::kP32, AddTo::kBonus, PctOf::kBase, DoneRule::kZeroAdd),
    [] {
      // The percentage works on the value under rebuild, so several of them compound: from 10, two
      // effects of 150 percent give 15 and then 22.
      StatModifierRow r = Upper(263, 56, kAddSetPct, R::kP16, R::kP16, R::kP32, AddTo::kBonus, PctOf::kRebuild,
                                DoneRule::kZeroAdd);
      r.timing1To9 = true;
      return r;
    }(),
    Store(268, 148, R::kOne),
    Own(271),
    Timing9(Upper(275, 135, kAddSetPct, R::kP16, R::kP8u, R::kP16, AddTo::kBonus, PctOf::kBase, DoneRule::kUntouched,
                  0x45), 180),
    Timing9(Upper(276, 136, kAddSetPct, R::kP16, R::kP8u, R::kP16, AddTo::kBonus, PctOf::kBase, DoneRule::kUntouched,
                  0x64), 181),
    Timing9(Upper(277, 137, kAddSetPct, R::kP16, R::kP8u, R::kP16, AddTo::kBonus, PctOf::kBase, DoneRule::kUntouched,
                  0x65), 182),
    Upper(278, 151, kAddSetPct, R::kP16, R::kP16, R::kP16, AddTo::kBonus, PctOf::kSnapshot, DoneRule::kZeroAlways),
    Store(280, 153, R::kM, DoneRule::kZero),
    Upper(281, 154, kAddSetPct, R::kP32, R::kP8u, R::kP32, AddTo::kBonus, PctOf::kSnapshot, DoneRule::kZeroAlways),
    Own(282),
    Upper(284, 166, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Upper(285, 167, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Upper(286, 168, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Store(287, 169, R::kOne),
    Upper(288, 170, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Upper(289, 171, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kRebuild, PctOf::kSnapshot, DoneRule::kUntouched),
    Own(290),
    Store(291, 174, R::kM),
    Own(292, 175),
    Store(293, 183, R::kM),
    Store(294, 184, R::kP32),
    Store(295, 186, R::kM),
    Store(297, 187, R::kM),
    Own(299, 189),
    Store(300, 190, R::kM),
    Store(302, 191, R::kM),
    Store(303, 192, R::kM),
    Upper(305, 85, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kBonus, PctOf::kSnapshot, DoneRule::kZero),
    Upper(306, 84, kAddSetPct, R::kP32, R::kP32, R::kP32, AddTo::kBonus, PctOf::kSnapshot, DoneRule::kZero),
    Store(308, 195, R::kM),
    Store(310, 197, R::kM),
    Store(312, 198, R::kM),
    Own(314, 199),
    Store(315, 201, R::kM),
    Own(323, 55),
    Own(325),
    Own(328),
    Own(332),
    Own(346),
    Store(367, 202, R::kM),
};

// Takes the parameter at the width and sign the row asks for, widened to 64 bits so that the sums
// and products that follow do not overflow. For 0xFFFF, kP32 gives 65535, kP16 and kP8s give -1,
// and kP8u gives 255. kM returns the second parameter instead, passed as m.
int64_t Read(uint32_t p, ParamRead how, uint32_t m = 0) {
  switch (how) {
    case R::kM: return int32_t(m);
    case R::kOne: return 1;
    case R::kP32: return int32_t(p);
    case R::kP16: return int16_t(p & 0xFFFF);
    case R::kP8s: return int8_t(p & 0xFF);
    case R::kP8u: return uint8_t(p & 0xFF);
  }
  return 0;
}

// The low 16 bits, signed; the high half of the parameter is ignored. 0x00010005 reads as 5.
int64_t P16(const CActiveEffect& e) { return int16_t(e.m_param1 & 0xFFFF); }

using F = CCreatureFileHeader;
// The first offset is also the base of the row for opcode 97 (statistic 37), so a permanent
// strength rise and that member write the same byte.
constexpr uint16_t kStrengthExtraByte = 0x239, kTranslucencyByte = 0x7E;

// Any width other than 4 or 2 is read as one byte, so a row without a base field (width 0) must be
// kept out by the caller, as ApplyCommon does. Four-byte fields are read unsigned whatever
// baseSigned says.
int64_t ReadBase(const CGameSprite& c, const StatModifierRow& row) {
  if (row.baseWidth == 4) return int64_t(c.m_baseStats.U32(row.baseOffset));
  if (row.baseWidth == 2) {
    const uint16_t v = c.m_baseStats.U16(row.baseOffset);
    return row.baseSigned ? int64_t(int16_t(v)) : int64_t(v);
  }
  const uint8_t v = c.m_baseStats.U8(row.baseOffset);
  return row.baseSigned ? int64_t(int8_t(v)) : int64_t(v);
}

// Cuts the value to the width of the field without a range check, so callers bound it first. A
// negative one survives in two's complement: -3 is stored in a byte as 0xFD, and ReadBase returns
// -3 when the row is signed.
void WriteBase(CGameSprite& c, const StatModifierRow& row, int64_t v) {
  if (row.baseWidth == 4)
    c.m_baseStats.SetU32(row.baseOffset, uint32_t(v));
  else if (row.baseWidth == 2)
    c.m_baseStats.SetU16(row.baseOffset, uint16_t(v));
  else
    c.m_baseStats.SetU8(row.baseOffset, uint8_t(v));
}

// std::clamp needs lower to be no greater than upper, so a new row must keep its bounds in that
// order.
struct Bounds {
  int64_t lower, upper;
  int64_t operator()(int64_t v) const { return std::clamp(v, lower, upper); }
};

Bounds BoundsOf(const CGameSprite& c, const StatModifierRow& row) {
  Bounds b{row.lower, row.upper};
  // Read from the snapshot and not from the block under rebuild, where statistic 202 depends on
  // whether opcode 367 has already run in this pass. That way the bound does not change with the
  // order of the effects.
  if (row.lowFrom202) b.lower = c.GetLiveStats().GetStat(202) != 0 ? 1 : 0;
  return b;
}

// For a change that has gone into the base fields. Marking the effect spent is essential: if it
// stayed active, the next pass would add the same amount to the base again.
void MarkPermanent(CActiveEffect& e) {
  e.m_bPermanent = true;
  e.m_bSpent = true;
}

// Adds without bounds; a caller that needs a limit applies it afterwards, as the cap of 100 in
// ApplyCommon does.
void AddToBonus(CGameSprite& c, int32_t stat, int64_t amount) {
  c.m_bonusStats.SetStat(stat, int32_t(c.m_bonusStats.GetStat(stat) + amount));
}

// Despite its name it can only clear the spent flag, never set it. kZeroAdd clears it after an add
// alone, while kUntouched leaves whatever value the flag had.
void Spend(CActiveEffect& e, const StatModifierRow& row, uint32_t mode) {
  if (row.done == DoneRule::kZero || row.done == DoneRule::kZeroAlways || (row.done == DoneRule::kZeroAdd && mode == 0))
    e.m_bSpent = false;
}

// The shared rule with the mode already known to be one of the member's.
void ApplyCommon(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row, uint32_t mode) {
  // Callers map their special modes to 0 first, so only 0 (add), 1 (set) and 2 (percentage) have a
  // meaning here; anything else would be treated as a percentage.
  const Bounds limit = BoundsOf(c, row);
  // The new timing is stored in the effect, so later passes see it too. It has to happen before
  // the timing tests below.
  if (row.timing1To9 && e.m_timing == CActiveEffect::kTimingPermanent)
    e.m_timing = CActiveEffect::kTimingPermanentAfterDeath;
  const int64_t base = row.baseWidth != 0 ? ReadBase(c, row) : 0;
  // Only this branch changes the creature's base fields. A row without a base field, or with
  // neverBase, falls through and is applied as a pass-by-pass change even when its timing is
  // permanent.
  if (e.m_timing == CActiveEffect::kTimingPermanent && row.baseWidth != 0 && !row.neverBase) {
    const int64_t p = Read(e.m_param1, row.permRead);
    int64_t v = base;
    // With sign -1 and bounds -20..20, base 14 and parameter 3 give 11. With sign 1 and an upper
    // bound of 25, base 18 and parameter 10 stop at 25.
    if (mode == 0) v = row.permAdd0to25 ? std::clamp<int64_t>(base + row.sign * p, 0, 25) : limit(base + row.sign * p);
    else if (mode == 1) v = limit(p);
    else v = limit(base * P16(e) / 100);
    // A percentage multiplies first and then divides, dropping the fraction toward zero: 15 at 110
    // percent is 1650 / 100, stored as 16.
    WriteBase(c, row, v);
    MarkPermanent(e);
    return;
  }
  if (mode == 0) {
    // This path takes the whole 32-bit parameter and skips the row's sign and addRead, as well as
    // the bonus cap.
    if (row.timing9Stat != 0 && e.m_timing == CActiveEffect::kTimingPermanentAfterDeath) {
      AddToBonus(c, row.timing9Stat, int32_t(e.m_param1));
    } else {
      const int64_t amount = row.sign * Read(e.m_param1, row.addRead);
      // An add to the rebuild block is seen by percentages of kRebuild and erased by a later set
      // in the same pass; an add to the bonus block is kept apart and survives such a set.
      if (row.addTo == AddTo::kRebuild) {
        c.m_derivedStats.SetStat(row.stat, int32_t(c.m_derivedStats.GetStat(row.stat) + amount));
      } else {
        AddToBonus(c, row.stat, amount);
        if (row.bonusCap100 && c.m_bonusStats.GetStat(row.stat) > 100) c.m_bonusStats.SetStat(row.stat, 100);
      }
    }
  } else if (mode == 1) {
    // Replaces what earlier effects of the pass put into the rebuild block, so among several sets
    // the last one applied wins.
    c.m_derivedStats.SetStat(row.stat, int32_t(limit(Read(e.m_param1, row.setRead))));
  } else {
    // The source decides whether effects influence each other. kBase ignores other effects,
    // kSnapshot uses the live statistics, and kRebuild builds on what this pass has done so far. A
    // row without a base field has a base of 0 here.
    const int64_t source = row.pctOf == PctOf::kBase       ? base
                           : row.pctOf == PctOf::kSnapshot ? c.GetLiveStats().GetStat(row.stat)
                                                           : c.m_derivedStats.GetStat(row.stat);
    int64_t v = limit(source * Read(e.m_param1, row.pctRead) / 100);
    if (row.pctFloor0 && v < 0) v = 0;
    c.m_derivedStats.SetStat(row.stat, int32_t(v));
  }
  Spend(e, row, mode);
}

// Armour class: the second parameter names the kind; kind 16 only ever
// lowers (improves) the main armour class.
void ApplyArmorClass(CActiveEffect& e, CGameSprite& c) {
  struct Kind {
    uint32_t kind;
    int16_t stat;
    uint16_t offset;
  };
  // The second parameter must equal one of these numbers; they are not combined as bits, so 3
  // matches nothing. Kinds 0 and 16 share statistic 2 and the same base field.
  static constexpr Kind kKinds[] = {{0, 2, 0x48}, {1, 3, 0x4A}, {2, 4, 0x4C}, {4, 5, 0x4E}, {8, 6, 0x50}, {16, 2, 0x48}};
  const Kind* k = nullptr;
  for (const Kind& x : kKinds)
    if (x.kind == e.m_param2) k = &x;
  // An unknown kind changes nothing, and the effect keeps its flags.
  if (k == nullptr) return;
  const int16_t p = int16_t(e.m_param1 & 0xFFFF);
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  const int16_t base = int16_t(c.m_baseStats.U16(k->offset));
  if (k->kind == 16) {
    if (permanent) {
      // With base 6, a parameter of 4 stores 4, while a parameter of 8 leaves the 6.
      c.m_baseStats.SetU16(k->offset, uint16_t(std::clamp<int32_t>(std::min<int32_t>(base, p), -20, 20)));
      MarkPermanent(e);
    } else {
      // Compares with the value under rebuild at this moment and not with the bonus, so adds made
      // by kind 0 are not part of the comparison.
      c.m_derivedStats.SetStat(2, std::min<int32_t>(c.m_derivedStats.GetStat(2), p));
    }
    return;
  }
  if (permanent) {
    // The parameter is subtracted, so a positive one improves: base 5 and parameter 8 give -3,
    // which the 16-bit field holds as 0xFFFD and which is read back as signed.
    c.m_baseStats.SetU16(k->offset, uint16_t(std::clamp<int32_t>(int16_t(base - p), -20, 20)));
    MarkPermanent(e);
  } else {
    // Widened before the negation, and negative because the bonus is added while a positive
    // parameter has to lower the statistic.
    AddToBonus(c, k->stat, -int64_t(p));
    e.m_bSpent = false;
  }
}

// Every attacks effect of a list pass asks whether any attacks effect with
// mode 3 is on the creature; a walk of both lists for each of them made the
// rebuild quadratic in its effects. Within one pass the answer is kept while
// both lists still hold the same number of effects between the same first
// and last nodes: an effect that leaves (a spent one, a removal by an effect
// body) or arrives changes that, and the lists are walked again. A nested
// pass or the pass's end forgets it.
struct AttacksBlockerAnswer {
  // Used only for comparison and not dereferenced, so a pointer to a creature that is gone does no
  // harm by itself.
  const CGameSprite* creature = nullptr;
  // The ListPassSerial value at the time of the walk; an answer with another serial is not used.
  uint64_t pass = 0;
  // Index 0 describes the equipped list and index 1 the timed list, in the order of the local
  // array in HasAttacksBlocker.
  int counts[2] = {};
  POSITION heads[2] = {}, tails[2] = {};
  bool blocked = false;
};

bool HasAttacksBlocker(const CActiveEffect& asking, CGameSprite& c) {
  const CEffectList* lists[2] = {&c.EquippedEffects(), &c.TimedEffectList()};
  // One answer is kept for all creatures together; asking for another creature within a pass
  // replaces it.
  static AttacksBlockerAnswer kept;
  // An effect applied outside a running pass neither uses nor replaces the kept answer, since no
  // pass serial vouches for the state of the lists.
  const bool inPass = IsEffectRunning(&asking);
  auto same = [&] {
    if (kept.creature != &c || kept.pass != ListPassSerial()) return false;
    for (int i = 0; i < 2; ++i)
      if (kept.counts[i] != lists[i]->GetCount() || kept.heads[i] != lists[i]->GetHeadPosition() ||
          kept.tails[i] != lists[i]->GetTailPosition())
        return false;
    return true;
  };
  if (inPass && same()) return kept.blocked;
  const bool blocked = lists[0]->HasOpcode(1, 3) || lists[1]->HasOpcode(1, 3);
  if (!inPass) return blocked;
  // All the fields describe the same moment and have to be stored together. An effect type that
  // changes its own mode in place, without a change of count or end nodes, would not be noticed by
  // same().
  kept.creature = &c;
  kept.pass = ListPassSerial();
  for (int i = 0; i < 2; ++i) {
    kept.counts[i] = lists[i]->GetCount();
    kept.heads[i] = lists[i]->GetHeadPosition();
    kept.tails[i] = lists[i]->GetTailPosition();
  }
  kept.blocked = blocked;
  return blocked;
}

// The attacks value is a code and not a plain count, which is why this member has its own
// arithmetic: values are decoded to attacks per round, worked on as fractions and encoded again.
void ApplyAttacks(CActiveEffect& e, CGameSprite& c, uint32_t mode) {
  using B = CCreatureStatsBlock;
  // Any attacks effect with mode 3 silences all of them, itself too.
  if (HasAttacksBlocker(e, c)) return;
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  // For an add this is itself a code, decoded just like the base, and not a number of attacks.
  const int16_t p = int16_t(e.m_param1 & 0xFFFF);
  const int16_t base = int16_t(c.m_baseStats.U8(F::kAttacks));
  if (mode == 0) {
    if (permanent) {
      // Adding the two codes directly would be wrong, because the sum has to be made of the
      // decoded values.
      c.m_baseStats.SetU8(F::kAttacks, uint8_t(B::EncodeAttacksPerRound(B::DecodeAttacksPerRound(base) +
                                                                          B::DecodeAttacksPerRound(p))));
    } else {
      // Unlike the permanent case, the sum is made with the bonus collected so far, so several
      // adds accumulate there in encoded form.
      const int16_t bonus = int16_t(c.m_bonusStats.GetStat(8));
      c.m_bonusStats.SetStat(8, B::EncodeAttacksPerRound(B::DecodeAttacksPerRound(bonus) + B::DecodeAttacksPerRound(p)));
    }
  } else if (mode == 1 || mode == 3) {
    // The permanent set reads the low byte as unsigned and caps it at 10; the timed one reads 16
    // signed bits, so -1 gives 0 there but 10 in the base.
    if (permanent)
      c.m_baseStats.SetU8(F::kAttacks, std::min<uint8_t>(uint8_t(e.m_param1 & 0xFF), 10));
    else
      c.m_derivedStats.SetStat(8, std::clamp<int32_t>(p, 0, 10));
  } else {
    // Works from the base value for timed effects too, so attacks gained from other effects are
    // not multiplied.
    const float value = B::DecodeAttacksPerRound(base) * float(int32_t(e.m_param1)) / 100.0f;
    // Rounds to the nearest half attack: 1.3 gives floor(3.1) * 0.5 = 1.5, and 1.2 gives
    // floor(2.9) * 0.5 = 1.0.
    const float rounded = std::floor(2.0f * value + 0.5f) * 0.5f;
    int16_t code = B::EncodeAttacksPerRound(rounded);
    // However small the percentage, the stored code does not drop to 0.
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
    // Cleared before anything else so that later passes skip the roll and reuse the amount.
    e.m_firstApplication = 0;
    const int64_t base = c.m_baseStats.U8(row.baseOffset);
    // The effect ends without a change. A base of exactly 20 goes on, but its rise is cut to 0
    // below.
    if (base > 20) {
      e.m_bSpent = true;
      return;
    }
    const CGameRules* rules = EffectRules();
    // Without rules the die has size 0, and the formula below then gives a rise of 1.
    const int64_t n = rules != nullptr ? rules->GetClsSplAbValue(c.GetAIType().m_Class, 0) : 0;
    // Scales a 15-bit random number to 1..n. With n = 8 the largest number, 32767, gives 262136 >>
    // 15 = 7, so 8.
    int64_t p = 1 + ((int64_t(Rand15() & 0x7FFF) * n) >> 15);
    // Base 17 with a roll of 6 would reach 23, so the rise is cut to 3.
    if (base + p > 20) p = 20 - base;
    // The roll replaces the parameter. From now on the effect is an ordinary add of a fixed size,
    // and a rebuild does not roll again.
    e.m_param1 = uint32_t(int32_t(p));
  }
  ApplyCommon(e, c, row, 0);
}

// Morale (creature-file byte 0x23F): always the base field. With a special
// field of 0 it sets 10 once and goes, except on a berserk creature, which
// keeps its morale but loses the effect all the same.
void ApplyMorale(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  if (e.m_special == 0) {
    // Rewrites the effect into a plain set of 10, so the switch below needs no case for it.
    e.m_param1 = 10;
    e.m_param2 = 1;
    e.m_bSpent = true;
    // Tests the snapshot's state bits, not those under rebuild, so a berserk effect applied
    // earlier in this same pass does not count yet.
    if (c.GetLiveStats().m_nState & 0x2) return;
  }
  const uint8_t base = c.m_baseStats.U8(row.baseOffset);
  uint8_t v = base;
  switch (e.m_param2) {
    // Byte arithmetic makes a negative amount work by wrapping: base 5 plus 0xFD is 258, which is
    // kept as 2.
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
    // The sign is taken from the full 32 bits, although the amount added is the low 16. Returning
    // here leaves the effect and its flags as they are, so the add is tried again on the next
    // pass.
    if (int32_t(e.m_param1) < 0 && snapshot == 100) return;
    AddToBonus(c, row.stat, p);
  } else if (mode == 1) {
    c.m_derivedStats.SetStat(row.stat, int32_t(std::clamp<int64_t>(p, row.lower, row.upper)));
  } else {
    // Takes the percentage of the snapshot and not of the value under rebuild, so it does not
    // compound with others in the pass.
    c.m_derivedStats.SetStat(row.stat, int32_t(std::clamp<int64_t>(snapshot * p / 100, row.lower, row.upper)));
  }
  e.m_bSpent = false;
}

int64_t P8s(const CActiveEffect& e) { return int8_t(e.m_param1 & 0xFF); }
int64_t P8u(const CActiveEffect& e) { return uint8_t(e.m_param1 & 0xFF); }

// Used for the block under rebuild, as the counterpart to AddToBonus. The sum is narrowed to 32
// bits here and not bounded.
void AddTo16(CCreatureStats& s, int32_t stat, int64_t amount) { s.SetStat(stat, int32_t(s.GetStat(stat) + amount)); }

// Read as signed, so a count below zero stays negative and tests such as <= 0 work.
int16_t CurrentHitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }
void SetCurrentHitPoints(CGameSprite& c, int64_t v) {
  // Saturates instead of wrapping: 32760 plus 15 is stored as 32767, where a plain cast would
  // leave -32761.
  c.m_baseStats.SetU16(F::kHitPoints, uint16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)));
}

// A bundle of statistics guarded by a state bit of the statistics under
// rebuild, so several effects of one opcode count once a pass.
bool TakeBundleBit(CGameSprite& c, uint32_t bit) {
  // Returns true for the first caller in a pass only. Callers must test their other conditions
  // first, because a successful call already sets the bit and shuts out the effects that follow.
  if ((c.m_derivedStats.m_nState & bit) != 0) return false;
  c.m_derivedStats.m_nState |= bit;
  return true;
}

// Mode 3 of the strength member: once, a rise by the class's rule-table die
// up to 18; what the die rolls beyond 18 spills into the exceptional
// strength (statistic 37) for the classes whose die reaches 8.
void ApplyStrengthRise(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  // The flag is cleared only after the test of the base, so an effect that ends at that test has
  // not rolled.
  if (e.m_firstApplication != 0) {
    const int64_t b = c.m_baseStats.U8(row.baseOffset);
    if (b > 18) {
      e.m_bSpent = true;
      return;
    }
    e.m_firstApplication = 0;
    const CGameRules* rules = EffectRules();
    // Column 1 of the table, where the dexterity member reads column 0. Without rules the die is 0
    // and the rise is 1.
    const int64_t v = rules != nullptr ? rules->GetClsSplAbValue(c.GetAIType().m_Class, 1) : 0;
    const int64_t p = 1 + ((int64_t(Rand15() & 0x7FFF) * v) >> 15);
    e.m_param1 = uint32_t(int32_t(p));
    // Any earlier content must go, because a non-zero value is taken below as exceptional
    // strength.
    e.m_special = 0;
    if (b + p > 18) {
      // With base 16, a die of 8 and a roll of 7, the rise is cut to 2 and the other 5 points
      // become 50 in the special field. With a die of 6 the surplus would be lost.
      e.m_param1 = uint32_t(int32_t(18 - b));
      if (v >= 8) e.m_special = uint32_t(int32_t((p - (18 - b)) * 10));
    }
  }
  // Outside the first-application block on purpose: a timed effect has to add its extra strength
  // to the bonus again on each pass. The permanent form overwrites the byte instead of adding, and
  // runs once because ApplyCommon then marks the effect spent.
  if (e.m_special != 0) {
    if (e.m_timing == CActiveEffect::kTimingPermanent)
      c.m_baseStats.SetU8(kStrengthExtraByte, uint8_t(e.m_special & 0xFF));
    else
      c.m_bonusStats.SetStat(37, int32_t(std::min<int64_t>(100, c.m_bonusStats.GetStat(37) + int32_t(e.m_special))));
  }
  ApplyCommon(e, c, row, 0);
}

// The party reputation (stored times 10 by the game), for good whatever the
// timing mode.
void ApplyReputation(CActiveEffect& e, uint32_t mode) {
  if (CMerGame* game = GetGame()) {
    // Whole tens only: a stored 125 counts as 12, like 120.
    const int64_t r = game->m_nReputation / 10;
    // Mode 3 adds, mode 4 sets and the remaining accepted mode, 5, is a percentage. From 12, a
    // parameter of 3 in mode 3 gives 15, and 150 in mode 5 gives 18.
    int64_t v = mode == 3 ? r + int32_t(e.m_param1) : mode == 4 ? int32_t(e.m_param1) : P16(e) * r / 100;
    game->SetReputation(int32_t(std::clamp<int64_t>(v, 10, 200)), 1);
  }
  // Done even when there is no game to change, so the effect ends either way; left active it would
  // change the reputation on each pass.
  MarkPermanent(e);
}

// The first time a casting kind is shut off, the party hears of it when
// the member is a caster of that kind: arcane (0) or divine (1) casting.
void NoticeCastingDisabled(const CActiveEffect& e, CGameSprite& c, uint32_t kind) {
  static constexpr uint8_t kArcane[] = {1, 19, 5}, kDivine[] = {3, 11, 21, 6, 12};
  // A non-zero special field suppresses the notice. Kinds above 1 have no class list and must
  // leave here, because the choice below treats whatever is not 0 as divine.
  if (kind > 1 || e.m_special != 0 || !c.IsPartyMember() || !c.IsControlledHere()) return;
  bool caster = false;
  // One matching class is enough, so a creature that IsClass accepts for several classes still
  // gets a single notice.
  for (uint8_t classId : kind == 0 ? std::span<const uint8_t>(kArcane) : std::span<const uint8_t>(kDivine))
    caster = caster || c.m_fileSpec.IsClass(classId);
  if (!caster) return;
  // Sent before the screen test, so this message does not depend on which screen is active.
  if (CMerGame* game = GetGame()) game->DisplayFeedback(kind == 0 ? 11 : 12, c.m_id);
  // The world screen shows its own notice too, but only while it is the
  // screen the player looks at.
  if (vortan::GetAppHost().ActiveScreenKind() != vortan::ScreenKind::World) return;
  if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world)
    world->m_nPendingNotice = kind == 0 ? 0xF000CC : 0xF000A5;
}

// The five saving throws at once, with the single saves' rules.
void ApplyAllSaves(CActiveEffect& e, CGameSprite& c, uint32_t mode) {
  if (mode > 3) return;
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  // Mode 3 is an add that also lowers the values under rebuild, once, on its first application;
  // the loop below then handles it as mode 0.
  if (mode == 3 && e.m_firstApplication != 0) {
    e.m_firstApplication = 0;
    for (int32_t s = 9; s <= 13; ++s) AddTo16(c.m_derivedStats, s, -P16(e));
  }
  const uint32_t m = mode == 3 ? 0 : mode;
  for (int32_t i = 0; i < 5; ++i) {
    // The five bytes 0x54 to 0x58 belong to statistics 9 to 13 in the same order, matching the
    // rows of opcodes 33 to 37.
    const uint16_t off = uint16_t(0x54 + i);
    const int32_t stat = 9 + i;
    // A save can be better than 0: the byte holds it signed.
    const int64_t base = int8_t(c.m_baseStats.U8(off));
    const auto limit = [](int64_t v) { return std::clamp<int64_t>(v, -20, 20); };
    if (permanent) {
      // The parameter is subtracted, so base 14 and 2 give 12. A permanent add uses all 32 bits,
      // while the timed one below uses the low 16.
      const int64_t v = m == 0 ? base - int32_t(e.m_param1) : m == 1 ? int32_t(e.m_param1) : base * P16(e) / 100;
      c.m_baseStats.SetU8(off, uint8_t(limit(v)));
    } else if (m == 0) {
      AddToBonus(c, stat, -P16(e));
    } else {
      c.m_derivedStats.SetStat(stat, int32_t(limit(m == 1 ? int32_t(e.m_param1) : base * P16(e) / 100)));
    }
  }
  if (permanent) MarkPermanent(e);
  else e.m_bSpent = false;
}

// An index that can never be right ends the effect with one log line: left
// in place it would end every later pass at itself.
uint32_t RefuseIndex(CActiveEffect& e, const char* what, int64_t index) {
  // The 0 returned here travels through ApplyOwn and ApplyStatModifier up to ApplyEffect, where
  // the other paths in these functions give 1. Marking the effect spent is what keeps it from
  // stopping the list again.
  LogWarn("Effect %u: %s %lld is out of range; the effect ends", e.m_opcode, what, (long long)index);
  e.m_bSpent = true;
  return 0;
}

// The skins that take blows (218 rolled from its dice once, 314 as given):
// the count is the statistic; at 0 they end.
uint32_t ApplySkins(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  // With this state bit in the base fields the skins end at once, before the dice are rolled or
  // the statistic is set.
  if ((c.m_baseStats.U32(F::kState) & 0x800) != 0) {
    e.m_bSpent = true;
    return 1;
  }
  if (row.opcode == 218 && e.m_firstApplication != 0) {
    e.m_firstApplication = 0;
    int64_t sum = 0;
    // The cap bounds the loop, since the dice count comes from the effect's data.
    for (uint32_t i = 0; i < std::min<uint32_t>(e.m_diceCount, kMaxDicePerRoll); ++i)
      sum += ((int64_t(Rand15() & 0x7FFF) * e.m_diceSides) >> 15) + 1;
    // The parameter now holds the number of skins left, so later passes store it without rolling.
    e.m_param1 = uint32_t(int32_t(int64_t(int32_t(e.m_param1)) + sum));
  }
  // Stored before the test for 0, so the statistic is also written as 0 in the pass that ends the
  // effect.
  c.m_derivedStats.SetStat(row.stat, int32_t(e.m_param1));
  if (e.m_param1 == 0) {
    e.m_bSpent = true;
    return 1;
  }
  // Opcode 218 may name its own overlay in the special field; 314 ignores that field and uses 80.
  c.AddStateOverlay(row.opcode == 218 && e.m_special != 0 ? int32_t(e.m_special) : 80);
  return 1;
}

// The 45 consecutive 32-bit fields from statistic 156: 156..173, the
// unnumbered word pair, 174..187, then 189..200.
void SetRunField(CCreatureStats& s, uint32_t m, int32_t value) {
  // Expects m to be at most 44; the caller checks it. Index 17 is statistic 173, 18 the word pair,
  // 19 statistic 174, 32 statistic 187 and 33 statistic 189, so statistic 188 is skipped.
  if (m <= 17) s.SetStat(int32_t(156 + m), value);
  else if (m == 18) std::memcpy(s.m_words636, &value, sizeof value);
  else if (m <= 32) s.SetStat(int32_t(174 + m - 19), value);
  else s.SetStat(int32_t(189 + m - 33), value);
}

// Each case checks its own modes and, where it needs to, sets the flags. Writes to d are repeated
// on every pass while the effect is active, so anything that may happen only once is guarded by
// m_firstApplication or ends by marking the effect spent.
uint32_t ApplyOwn(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  CCreatureStats& d = c.m_derivedStats;
  CCreatureStats& bonus = c.m_bonusStats;
  const uint32_t m = e.m_param2;
  const bool permanent = e.m_timing == CActiveEffect::kTimingPermanent;
  // The comparison with 7 has to come first, since M shifts by m.
  const auto accepted = [&] { return m <= 7 && (row.modes & M(int(m))) != 0; };
  switch (row.opcode) {
    case 44:
      if (!accepted()) break;
      if (m == 3) ApplyStrengthRise(e, c, row);
      else ApplyCommon(e, c, row, m);
      break;
    case 60: {
      static constexpr int16_t kStats[3] = {51, 52, 194};
      if (m > 5) break;
      // Modes 0 to 2 and 3 to 5 pick the same three statistics; the upper three also set statistic
      // 196. Mode 4 therefore adds to 52 and sets 196.
      AddTo16(d, kStats[m % 3], P8u(e));
      if (m >= 3) d.SetStat(196, 1);
      break;
    }
    case 66:
      if (m == 0) {
        d.SetStat(60, int32_t(P8u(e)));
        if (permanent) {
          c.m_baseStats.SetU8(kTranslucencyByte, uint8_t(P8u(e)));
          // The base byte now carries the value, so the effect is no longer needed.
          e.m_bSpent = true;
        }
      } else {
        // The fade works by itself from here on.
        auto fade = std::make_unique<CSubEffectFade>();
        fade->m_sourceId = -1;
        // Starts from the base byte and not from statistic 60, which effects may have changed in
        // this pass.
        fade->m_level = c.m_baseStats.U8(kTranslucencyByte);
        fade->m_direction = uint16_t(m & 0xFFFF);
        fade->m_step = int16_t(P16(e));
        c.m_timedVisualEffects.push_back(std::move(fade));
        // Without this, each later pass would add another fade to the creature's list.
        e.m_bSpent = true;
      }
      break;
    case 73:
      if (m == 0) AddToBonus(c, 50, P16(e));
      else if (m == 1) d.SetStat(50, int32_t(P16(e)));
      else if (m == 2) d.SetStat(50, int32_t(c.GetLiveStats().GetStat(50) * P16(e) / 100));
      break;
    case 99:
      if (m == 0) d.SetStat(53, int32_t(P16(e)));
      else if (m == 1) d.SetStat(54, int32_t(P16(e)));
      else if (m == 2) d.m_unnamed194 = int16_t(P16(e));
      break;
    case 104:
      if (!accepted()) break;
      if (m != 2) {
        ApplyCommon(e, c, row, m);
      } else {
        // Taken of the 32-bit product as an unsigned number.
        const uint32_t v = uint32_t(uint32_t(ReadBase(c, row)) * e.m_param1) / 100u;
        if (permanent) {
          WriteBase(c, row, v);
          MarkPermanent(e);
        } else {
          d.SetStat(44, int32_t(v));
          e.m_bSpent = false;
        }
      }
      break;
    case 106:
      // A creature with state bit 0x2 in the snapshot, the bit opcode 247 sets, is left alone, but
      // the effect stays and is tried again on later passes.
      if (accepted() && (c.GetLiveStats().m_nState & 0x2) == 0) ApplyCommon(e, c, row, m);
      break;
    case 108:
      if (!accepted()) break;
      // The mask lets modes 3 to 5 through, and those change the party's reputation; modes 0 to 2
      // change the creature's own statistic.
      if (m >= 3) ApplyReputation(e, m);
      else ApplyCommon(e, c, row, m);
      break;
    case 114: d.SetStat(61, 1); break;
    case 129:
      // The hit point test comes first so that a creature at 0 or below does not use up the bundle
      // bit.
      if (CurrentHitPoints(c) <= 0 || !TakeBundleBit(c, 0x8000000)) break;
      AddTo16(d, 50, P8s(e));
      for (int32_t s : {7, 9, 10, 11, 12, 13}) AddTo16(d, s, -P8s(e));
      // The first parameter is both the bonus above and the number of eight-sided dice: 3 rolls 3
      // to 24 points. A second effect shut out by the bundle bit does not get here, so it neither
      // rolls nor heals.
      if (e.m_firstApplication != 0) {
        e.m_firstApplication = 0;
        int64_t sum = 0;
        for (int32_t i = 0; i < std::min<int32_t>(int32_t(e.m_param1), kMaxDicePerRoll); ++i)
          sum += 1 + ((int64_t(Rand15() & 0x7FFF) * 8) >> 15);
        // The second parameter is reused to remember the roll, because statistic 1 needs the same
        // amount again on each pass while the current hit points rise only once.
        e.m_param2 = uint32_t(sum);
        SetCurrentHitPoints(c, CurrentHitPoints(c) + sum);
      }
      AddTo16(d, 1, int16_t(e.m_param2 & 0xFFFF));
      break;
    case 130:
      if (!TakeBundleBit(c, 0x800000)) break;
      AddTo16(d, 50, P8s(e));
      AddTo16(d, 7, -P8s(e));
      c.m_baseStats.SetU8(F::kMorale, uint8_t(c.m_baseStats.U8(F::kMorale) + P8s(e)));
      break;
    case 131:
      if (TakeBundleBit(c, 0x1000000)) AddTo16(d, 32, P8s(e));
      break;
    case 132:
      if (!TakeBundleBit(c, 0x2000000)) break;
      // Read as an unsigned byte, unlike the neighbouring bundles, so these three can only rise.
      for (int32_t s : {36, 41, 40}) AddTo16(d, s, P8u(e));
      break;
    case 133:
      if (TakeBundleBit(c, 0x4000000)) AddTo16(d, 32, P8s(e));
      break;
    case 137:
      if (TakeBundleBit(c, 0x10000000)) AddTo16(d, 32, -P8s(e));
      break;
    case 144:
      // The test protects the 16 entries of the table; a larger mode does nothing.
      if (m < 16) d.m_disabledButtonTypes[m] = 1;
      break;
    case 145:
      if (m < 4) d.m_spellTypeDisabled[m] = 1;
      if (e.m_firstApplication != 0) {
        e.m_firstApplication = 0;
        NoticeCastingDisabled(e, c, m);
      }
      break;
    case 166: {
      if (m > 1) break;
      const int64_t p = int32_t(e.m_param1);
      if (permanent) {
        // The base byte is signed; base 120 plus 20 stops at 127 instead of wrapping to a negative
        // value.
        const int64_t base = int8_t(c.m_baseStats.U8(0x5D));
        c.m_baseStats.SetU8(0x5D, uint8_t(int8_t(std::clamp<int64_t>(m == 0 ? base + p : p, -128, 127))));
        MarkPermanent(e);
      } else {
        d.SetStat(18, int32_t(std::clamp<int64_t>(m == 0 ? d.GetStat(18) + p : p, -128, 127)));
      }
      break;
    }
    // Only an upper limit applies: 90 plus 20 gives 100, while negative amounts are not bounded.
    case 173: d.SetStat(74, int32_t(std::min<int64_t>(d.GetStat(74) + P16(e), 100))); break;
    case 189: {
      // A forced set beats every set and add of the pass; a set beats the
      // adds before it and blocks the adds after it.
      uint32_t& priority = d.m_castingModifierMode;
      // Traced over one pass: add 2, set 5, add 3 leaves 5; a forced 1 then makes it 1, and a
      // later plain set of 9 is ignored. Only another forced set can still replace it.
      if (m == 2) {
        d.SetStat(77, int32_t(P16(e)));
        priority = 2;
      } else if (m == 1) {
        if (priority != 2) {
          d.SetStat(77, int32_t(P16(e)));
          priority = 1;
        }
      } else if (priority == 0) {
        AddTo16(d, 77, P16(e));
      }
      break;
    }
    case 191:
      if (m <= 1) d.SetStat(m == 0 ? 79 : 80, int32_t(P8s(e)));
      break;
    case 218:
    case 314: return ApplySkins(e, c, row);
    case 233: {
      // The low half of the second parameter is the statistic and the high half the mode: 0 sets,
      // anything else adds. 0x0001005A adds to statistic 90. Out of range, a set is silently
      // skipped, while an add is refused and ends the effect.
      const uint32_t id = m & 0xFFFF;
      const bool inRange = id >= 89 && id <= 134;
      if ((m >> 16) == 0) {
        if (inRange) d.SetStat(int32_t(id), int32_t(e.m_param1));
        break;
      }
      if (!inRange) return RefuseIndex(e, "statistic", id);
      if (e.m_firstApplication != 0) {
        // The amount is fixed at the first pass.
        e.m_firstApplication = 0;
        int64_t a = int32_t(e.m_param1);
        if (e.m_special != 0) a -= c.GetLiveStats().GetStat(90);
        // Kept in its own field so that later passes add the same amount instead of measuring it
        // against a snapshot that has been rebuilt since.
        e.m_extraWord1 = uint32_t(int32_t(a));
      }
      // Statistic 92 is added straight to the block under rebuild; the others go through the bonus
      // block.
      if (id == 92) AddTo16(d, 92, int32_t(e.m_extraWord1));
      else AddToBonus(c, int32_t(id), int32_t(e.m_extraWord1));
      break;
    }
    case 246:
      // Current hit points live in the base fields and rise once, while the statistics below are
      // added again on each pass. No bundle bit guards this, so several such effects add up.
      if (e.m_firstApplication != 0) {
        e.m_firstApplication = 0;
        SetCurrentHitPoints(c, CurrentHitPoints(c) + 15);
      }
      AddTo16(d, 1, 15);
      AddTo16(d, 50, 1);
      AddTo16(d, 7, -1);
      c.AddStateOverlay(4);
      d.SetStat(143, int32_t(m));
      break;
    case 247:
      d.SetStat(144, int32_t(m));
      // ApplyMorale and opcode 106 test this bit in the snapshot, so it affects them only after
      // these statistics have become the live ones.
      d.m_nState |= 0x2;
      c.FindNearestEnemy();
      break;
    case 271:
      d.SetStat(150, 1);
      d.SetStat(70, 1);
      if (m == 1) d.SetStat(188, 1);
      break;
    case 282:
      // A larger index is ignored and leaves the spent flag as it was.
      if (m <= 44) {
        SetRunField(d, m, int32_t(e.m_param1));
        e.m_bSpent = false;
      }
      break;
    case 290:
      if (m > 1) break;
      // These two and the word pair are the same fields that opcode 282 reaches with indexes 16,
      // 17 and 18, so the later effect of the two wins.
      d.SetStat(m == 0 ? 172 : 173, int32_t(e.m_param1));
      std::memcpy(d.m_words636, &e.m_special, sizeof e.m_special);
      break;
    case 292:
      d.SetStat(175, int32_t(m));
      d.SetFlag256(40);
      break;
    case 299:
      d.SetStat(189, int32_t(e.m_param1));
      // Compared as signed: zero or a negative amount is stored but shows no overlay.
      if (int32_t(e.m_param1) >= 1) c.AddStateOverlay(m != 0 ? 162 : 163);
      break;
    case 323: {
      if (m > 1) break;
      int64_t a = P16(e);
      if (e.m_special != 0) {
        e.m_firstApplication = 0;
        // Read from the snapshot again on each pass, so the amount follows the level.
        a += c.GetLiveStats().GetHighestLevel(c.GetAIType().m_Class);
      }
      // Mode 1 replaces the bonus collected so far, but adds that come later still count: 3, a set
      // of 5, then 2 ends at 7.
      bonus.SetStat(55, int32_t(m == 0 ? bonus.GetStat(55) + a : a));
      e.m_bSpent = false;
      break;
    }
    case 325: ApplyAllSaves(e, c, m); break;
    case 328:
      // The flag set has 256 flags and the flag table 32 entries: an index
      // beyond them writes nothing.
      if (e.m_special != 0) {
        if (m > 255) LogWarn("Effect 328: flag %u is outside the flag set", m);
        d.SetFlag256(int32_t(m));
      } else if (int32_t(m) < 10) {
        if (int32_t(m) < 0) LogWarn("Effect 328: flag table index %d is negative", int32_t(m));
        d.SetFlagFromTable(int32_t(m));
      }
      break;
    case 332:
      // Eleven entries, 0 to 10, each adding up over the effects of a pass and narrowed to 16
      // bits.
      if (m <= 10) bonus.m_damageBonusPercents[m] = int16_t(bonus.m_damageBonusPercents[m] + int32_t(e.m_param1));
      break;
    case 346:
      // The special field is the array index, checked against the 12 schools before either block
      // is touched. Mode 0 adds to the bonus block, mode 1 replaces the value under rebuild and
      // other modes do nothing.
      if (e.m_special >= 12) return RefuseIndex(e, "school", int64_t(e.m_special));
      if (m == 0)
        bonus.m_schoolSaveBonuses[e.m_special] = int16_t(bonus.m_schoolSaveBonuses[e.m_special] + int32_t(e.m_param1));
      else if (m == 1)
        d.m_schoolSaveBonuses[e.m_special] = int16_t(e.m_param1);
      break;
    default: break;
  }
  return 1;
}

}  // namespace

// Returns a pointer into the constant table, valid for the whole run, or null when the opcode has
// no row; ApplyEffect then reports 1 and changes nothing.
const StatModifierRow* FindStatModifierRow(uint32_t opcode) {
  for (const StatModifierRow& r : kRows)
    if (r.opcode == opcode) return &r;
  return nullptr;
}

uint32_t ApplyStatModifier(CActiveEffect& e, CGameSprite& c, const StatModifierRow& row) {
  // These rules come before the mode check because they read the second parameter in their own
  // way: as an armour class kind, a value to store or an index. Testing it against the mask would
  // turn away valid effects.
  switch (row.rule) {
    case S::kArmorClass: ApplyArmorClass(e, c); return 1;
    case S::kMorale: ApplyMorale(e, c, row); return 1;
    case S::kOwn: return ApplyOwn(e, c, row);
    case S::kStore:
    case S::kStoreAdd: {
      const int64_t v = Read(e.m_param1, row.setRead, e.m_param2);
      // A store overwrites, so the last one in a pass wins; kStoreAdd lets several effects add up.
      c.m_derivedStats.SetStat(row.stat, int32_t(row.rule == S::kStoreAdd ? c.m_derivedStats.GetStat(row.stat) + v : v));
      if (row.done == DoneRule::kZero) e.m_bSpent = false;
      return 1;
    }
    default: break;
  }
  const uint32_t mode = e.m_param2;
  // The order of the two tests matters, since M must not shift by more than 7.
  if (mode > 7 || (row.modes & M(int(mode))) == 0) {
    // kZeroAlways clears the flag even for a mode the row does not accept, which is its difference
    // from kZero here.
    if (row.done == DoneRule::kZeroAlways) e.m_bSpent = false;
    return 1;
  }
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
        // The lowering goes into the bonus as an ordinary add, on the first pass and on later
        // ones. With permanent timing it changes the base and the effect is spent.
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

void CEffectSkins::OnRemove(CGameSprite& creature) {
  PlaySoundAt(CResRef("EFF_E02"), creature);
  creature.m_bTintRefresh = 1;
}
