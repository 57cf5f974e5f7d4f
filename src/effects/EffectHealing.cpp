// Healing (opcode 17) and the maximum hit points (opcode 18).
#include <algorithm>
#include <memory>

#include "area/objects/AreaObject.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/EffectShared_local.h"
#include "framework/core/SharedHelpers.h"
#include "game/MerGame.h"

namespace {

using F = CCreatureFileHeader;

// Two effects change the hit points kept in the creature's base statistics. The healing effect
// does its work in one application and is then spent, after an optional raise and cure. The
// maximum effect writes to the derived statistics while it lasts, or to the base ones when its
// timing is permanent. Both let AddDice fold the roll into parameter 1, so that field holds the
// final amount afterwards.
constexpr uint32_t kRaise = 0x10000, kCure = 0x20000;
constexpr uint32_t kStatePoisoned = 0x4000;

// The stored word is read as signed: 0xFFFF means -1, so a creature below zero still counts as
// dead in the tests here.
int32_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }
// The value is clamped before it is narrowed: 40000 is stored as 32767 and does not wrap to a
// negative number.
void SetHitPoints(CGameSprite& c, int64_t hp) {
  c.m_baseStats.SetU16(F::kHitPoints, uint16_t(int16_t(std::clamp<int64_t>(hp, INT16_MIN, INT16_MAX))));
}
int16_t Low16(uint32_t v) { return int16_t(v & 0xFFFF); }

// The refresh asked of the creature: on the machine that controls it, or
// anywhere in a single-player game.
void RequestRefresh(CGameSprite& c) {
  if (c.IsControlledHere()) c.m_bRefreshRequested = 1;
}

// Dice are dice here: each die rolls with the live luck, so good luck heals more.
void AddDice(CActiveEffect& e, const CGameSprite& c) {
  if (e.m_diceCount == 0) return;
  const int32_t luck = c.GetLiveStats().GetStat(32);
  // Added in 64 bits and kept within the parameter's range: a huge amount
  // plus its dice must not wrap into a loss.
  const int64_t sum = int64_t(int32_t(e.m_param1)) + int64_t(RollDice(e.m_diceCount, e.m_diceSides, luck));
  e.m_param1 = uint32_t(int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
}

}  // namespace

// The position test matters when this object is not itself in the list, as when a proxy applies it
// as its inner effect: the list's current entry must outlive the walk.
void CEffect17::Cure(CGameSprite& c) {
  CEffectList& timed = c.TimedEffectList();
  POSITION mine = timed.m_posCurrent;
  for (POSITION p = timed.GetHeadPosition(); p != nullptr;) {
    POSITION at = p;
    // GetNext moves p on before the entry is removed, so the walk never steps from a freed node.
    auto* e = static_cast<CActiveEffect*>(timed.GetNext(p));
    if (e == this || at == mine || e->m_timing == kTimingPermanentAfterDeath) continue;
    timed.RemoveAt(at);
    e->OnRemove(c);
    delete e;
  }
  // Nothing after this effect runs in this pass: what it would find is gone.
  timed.m_posNext = nullptr;
  vortan::detail::CancelSubEffects(c, 3);
  vortan::detail::CancelSubEffects(c, 4);
  vortan::detail::ClearStateBits(c, kStatePoisoned);
  // The equipment's effects come off before slot 34 is emptied, and only what is left goes on
  // again.
  c.UnequipAllItems(true);
  c.RemoveItemFromSlot(34, false);
  c.EquipAllItems(true);
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bExpansion != 0 && game->GetGroupLeaderId() == c.m_id) {
    c.RemoveMemorizedSpell(CResRef("SPIN822"));
    c.AddKnownSpell(CResRef("SPIN822"), false);
  }
}

uint32_t CEffect17::ApplyEffect(CGameSprite& c) {
  // The low half picks the mode and the upper bits are flags: 0x30001 raises, cures, then sets the
  // hit points.
  const uint32_t mode = m_param2 & 0xFFFF;
  AddDice(*this, c);
  const int32_t p = int32_t(m_param1);
  if (HitPoints(c) < 1) {
    if ((m_param2 & kRaise) == 0) {
      m_bSpent = true;
      return 1;
    }
    ItemEffectRecord record;
    InitItemEffectRecord(record, 32);
    record.probability1 = 100;
    record.probability2 = 0;
    // The raise is applied directly and never enters an effect list, so it is freed here.
    std::unique_ptr<CActiveEffect> raise(
        CActiveEffect::CreateFromRecord(record, EffectSourcePoint(), -1, EffectTargetPoint(), -1));
    if (raise != nullptr) raise->ApplyEffect(c);
  }
  if (m_param2 & kCure) Cure(c);
  // Both values are read after the raise and the cure, since either may have changed them.
  const int64_t maximum = c.GetLiveStats().GetStat(1);
  const int64_t hp = HitPoints(c);
  switch (mode) {
    case 0: SetHitPoints(c, std::min<int64_t>(std::clamp<int64_t>(hp + p, INT16_MIN, INT16_MAX), maximum)); break;
    case 1: SetHitPoints(c, std::min<int64_t>(p, maximum)); break;
    // With 20 hit points, a maximum of 80 and an amount of 50, the result is 20 + 40 = 60.
    case 2: SetHitPoints(c, hp + maximum * p / 100); break;
    default: break;
  }
  RequestRefresh(c);
  m_bSpent = true;
  return 1;
}

uint32_t CEffect18::ApplyEffect(CGameSprite& c) {
  if (HitPoints(c) <= 0 || (c.m_tempStats.m_nState & 0xFC0) != 0) {
    m_bSpent = true;
    return 1;
  }
  // The dice are rolled into the amount once: a lasting effect applies again
  // on every pass, and must not grow by a roll each time.
  if ((m_special & 1) == 0) AddDice(*this, c);
  const int32_t p = int32_t(m_param1);
  // Some writes take the full amount and others its signed low half: 70000 becomes 4464.
  const int16_t p16 = Low16(m_param1);
  const bool permanent = m_timing == kTimingPermanent || m_timing == kTimingDelayedPermanent ||
                         m_timing == kTimingWaitingPermanent || m_timing == kTimingPermanentAfterDeath;
  // The current hit points follow only at the first application, or each rebuild would heal again.
  const bool healOnce = m_bHealOnce != 0 && (m_special & 1) == 0;
  CCreatureStats& d = c.m_derivedStats;
  const int32_t hp = HitPoints(c);
  const int32_t stat1 = d.GetStat(1);
  const int32_t base = int16_t(c.m_baseStats.U16(F::kMaxHitPoints));
  auto setBase = [&](int64_t v) { c.m_baseStats.SetU16(F::kMaxHitPoints, uint16_t(v)); };
  auto percent = [](int64_t v) { return v < 2 ? int64_t(1) : v; };
  bool known = true;
  if (!permanent) {
    switch (m_param2) {
      case 0: case 6:
        d.SetStat(1, stat1 + p);
        if (healOnce) SetHitPoints(c, hp + p16), m_bHealOnce = 0;
        break;
      case 1:
        d.SetStat(1, p16);
        if (healOnce) {
          // The wound is kept: 40 of 50 with a new maximum of 80 gives 70, and never less than 1.
          SetHitPoints(c, std::max<int64_t>(1, int64_t(p) + (hp - stat1)));
          m_bHealOnce = 0;
        } else {
          SetHitPoints(c, std::max(1, hp));
        }
        break;
      case 2: case 5: {
        // The percentage is of the base but is added to the running maximum: 150 with base 40 and
        // 45 so far gives 45 + 20 = 65.
        const int64_t v = stat1 + int64_t(int16_t(p - 100)) * base / 100;
        d.SetStat(1, int32_t(percent(v)));
        const int32_t before = c.m_tempStats.GetStat(1);
        if (m_param2 == 2 && healOnce && d.GetStat(1) > before) SetHitPoints(c, hp + (d.GetStat(1) - before));
        break;
      }
      case 3: d.SetStat(1, stat1 + p); break;
      case 4: d.SetStat(1, uint8_t(p)); break;
      default: known = false; break;
    }
    if (known) m_bSpent = false;
  } else {
    switch (m_param2) {
      case 0: case 6:
        setBase(base + p);
        d.SetStat(1, stat1 + p16);
        SetHitPoints(c, hp + p16);
        break;
      case 1: {
        const int32_t gap = base - hp;
        setBase(p16);
        SetHitPoints(c, int32_t(p16) - gap);
        break;
      }
      case 2: case 5: {
        // Here the result replaces the base: 150 percent of 40 stores 60.
        const int64_t v = percent(int64_t(p16) * base / 100);
        setBase(v);
        const int32_t before = c.m_tempStats.GetStat(1);
        if (m_param2 == 2 && v > before) SetHitPoints(c, hp + (v - before));
        break;
      }
      case 3:
        setBase(base + p);
        d.SetStat(1, stat1 + p16);
        break;
      case 4: setBase(uint8_t(p)); break;
      default: known = false; break;
    }
    // The base has changed for good, so a second run would add the amount again.
    if (known) m_bPermanent = m_bSpent = true;
  }
  m_special |= 1;
  return 1;
}

void CEffect18::OnRemove(CGameSprite& c) {
  if (m_param2 >= 3 || m_timing == kTimingPermanent) return;
  const int32_t maximum = c.m_derivedStats.GetStat(1);
  const int32_t hp = HitPoints(c);
  // Only hit points above the maximum are taken back: 60 with amount 10 and maximum 45 falls to
  // 50, while 50 falls to 45.
  if (hp > maximum) SetHitPoints(c, std::max<int64_t>(int64_t(hp) - int32_t(m_param1), maximum));
}
