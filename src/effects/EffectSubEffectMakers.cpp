// The effect bodies that hand a creature a timed sub-effect: the colour pulses (50, 61), poison (25), the fade (66), periodic harm and healing (78, 98), push or pull (235) and the periodic EFF resource (272).
#include <algorithm>
#include <iterator>
#include <memory>

#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectClasses_local.h"
#include "effects/TimedSubEffects.h"
#include "game/TimerWorld.h"

namespace {

using F = CCreatureFileHeader;

// Turns effects into sub-effects that do their work over time. An ApplyEffect creates the object,
// fills in amount, period and remaining ticks, and gives it away: colour pulses to the creature's
// own visual list, the others to the derived statistics through AddTimed. For poison, harm and
// healing, OnAddSpecific adjusts the expiry, from which FillByMode then takes the remaining time.
// Some harm modes make no sub-effect and only lower statistics or set a state bit.
constexpr uint32_t kStatePoisoned = 0x4000, kStateSlowed = 0x10000;
constexpr int32_t kStatMagicResistance = 18;
constexpr int32_t kFlagHarmCasts = 46, kFlagHarmed = 250;

uint32_t Now() { return vortan::GetWorldTimer().m_gameTime; }
// The low half is read as signed, so 0xFFFF means -1.
int16_t P16(const CActiveEffect& e) { return int16_t(e.m_param1 & 0xFFFF); }
int32_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(F::kHitPoints)); }
// The ticks an effect with an absolute expiry has left.
int32_t Remaining(const CActiveEffect& e) { return int32_t(e.m_duration - Now()); }

// The slow-down factor in extra word 2: below 1 it changes nothing.
void SlowByExtraWord(CSubEffectPeriodic& s, const CActiveEffect& e) {
  const int16_t n = int16_t(e.m_extraWord2);
  if (n >= 1) s.SlowDown(n);
}

// Total, amount and period are cut to 16 bits, so 70000 would arrive as 4464; the remaining ticks
// keep all 32.
void Fill(CSubEffectPeriodic& s, uint16_t type, int32_t total, int32_t amount, int32_t period, int32_t remaining) {
  s.m_type = type;
  s.m_total = int16_t(total);
  s.m_amount = int16_t(amount);
  s.m_period = int16_t(period);
  s.m_remaining = remaining;
}

// The periodic modes 0..4 that poison, harm and healing share; false for
// any other mode (the sub-effect keeps what it has).
bool FillByMode(CSubEffectPeriodic& s, const CActiveEffect& e, const CGameSprite& c, uint32_t mode, bool withMode4) {
  const int32_t remaining = Remaining(e);
  switch (mode) {
    case 0: Fill(s, 0, P16(e), 1, 1, remaining); return true;
    // A percentage of the current hit points: 40 hit points and a parameter of 25 give a total of
    // 10. The product is taken in 64 bits so that it cannot overflow.
    case 1: Fill(s, 0, int16_t(int64_t(HitPoints(c)) * int32_t(e.m_param1) / 100), 1, 1, remaining); return true;
    case 2: Fill(s, 2, 1, P16(e), 1, remaining); return true;
    case 3: Fill(s, 3, 1, 1, P16(e), remaining); return true;
    case 4:
      // CEffect78 passes false, because its own mode 4 lowers a statistic instead.
      if (!withMode4) return false;
      // Here the amount comes from extra word 1 and the parameter is the period.
      Fill(s, 3, 1, int16_t(e.m_extraWord1), P16(e), remaining);
      return true;
    default: return false;
  }
}

bool LastingTiming(uint32_t timing) {
  return timing == CActiveEffect::kTimingPermanent || timing == CActiveEffect::kTimingWhileEquipped ||
         timing == CActiveEffect::kTimingWaitingPermanent || timing == CActiveEffect::kTimingWaitingEquipped ||
         timing == CActiveEffect::kTimingPermanentAfterDeath;
}

// The new expiry: now + r, r never raised past what is left unless the mode
// lasts for good.
void SetRemaining(CActiveEffect& e, int64_t r) {
  // The sum may wrap in 32 bits, yet Remaining gives r back because its subtraction wraps the same
  // way. At time 1000 an r of 300 sets the expiry to 1300.
  e.m_duration = uint32_t(int64_t(Now()) + std::clamp<int64_t>(r, INT32_MIN, INT32_MAX));
}

void AddTimed(CGameSprite& c, std::unique_ptr<CTimedSubEffect> s) { c.m_derivedStats.m_subObjects.Add(std::move(s)); }

}  // namespace

namespace vortan::detail {

// Entries in the visual list are marked, not erased, so its iterators stay valid. A sub-effect
// added after the call is not touched.
void CancelSubEffects(CGameSprite& creature, uint16_t kind) {
  for (auto& entry : creature.m_timedVisualEffects)
    if (entry->m_kind == kind) entry->m_finished = true;
  creature.m_derivedStats.m_subObjects.MarkFinished(kind);
}

}  // namespace vortan::detail

uint32_t CEffectColorPulse::ApplyEffect(CGameSprite& creature) {
  creature.m_bTintRefresh = 1;
  auto pulse = std::make_unique<CSubEffectColorPulse>();
  // The lowest byte is skipped: 0x11223300 gives the targets 0x33, 0x22 and 0x11.
  for (int c = 0; c < 3; ++c) pulse->m_target[c] = uint8_t(m_param1 >> (8 * (c + 1)));
  // The upper half is signed and held to at least 1, so 0x000A0000 gives 10, while 0 or a negative
  // half gives 1.
  pulse->m_halfPeriod = uint16_t(std::max<int16_t>(1, int16_t(m_param2 >> 16)));
  pulse->m_restore = 1;
  const bool rising = m_opcode == 50;
  pulse->m_mode = rising ? 1 : 3;
  // Opcode 50 starts from black and the other pulse from its full colour.
  for (int c = 0; c < 3; ++c) pulse->m_current[c] = rising ? 0 : pulse->m_target[c];
  creature.m_timedVisualEffects.push_back(std::move(pulse));
  // The pulse is kept by the creature itself and not in the derived statistics, so applying the
  // effect once is enough.
  m_bSpent = true;
  return 1;
}

uint32_t CEffect25::ApplyEffect(CGameSprite& creature) {
  auto poison = std::make_unique<CSubEffectPeriodicDamage>();
  poison->m_sourceId = m_sourceId;
  // These values remain when FillByMode does not know the mode, so the sub-effect is never left
  // without numbers.
  Fill(*poison, 0, -1, 1, 1, 0);
  creature.m_derivedStats.m_nState |= kStatePoisoned;
  FillByMode(*poison, *this, creature, m_param2, true);
  SlowByExtraWord(*poison, *this);
  if (m_special != 0) creature.AddStateOverlay(int32_t(m_special));
  // The sub-effect is new at each application; taking the phase from the creation time keeps its
  // rhythm tied to the start of the effect.
  poison->PhaseFromStart(m_creationTime);
  AddTimed(creature, std::move(poison));
  return 1;
}

uint32_t CEffect25::OnAddSpecific(CGameSprite& target) {
  const int64_t r = Remaining(*this);
  switch (m_param2) {
    // The parameter counts units of 15 ticks: 10 gives 150 ticks, or less if less is left. The cap
    // keeps the product at 0x7FFFFFF8, just inside a signed 32-bit number.
    case 0: SetRemaining(*this, std::min<int64_t>(int64_t(std::min<uint32_t>(m_param1, 0x8888888)) * 15, r)); break;
    case 1: SetRemaining(*this, std::min<int64_t>(int64_t(HitPoints(target)) * int32_t(m_param1) / 100, r)); break;
    case 2:
    // A lasting timing gets the longest possible time; any other keeps what it has left.
    case 3: SetRemaining(*this, LastingTiming(m_timing) ? INT32_MAX : r); break;
    default: break;
  }
  return 1;
}

uint32_t CEffect78::ApplyEffect(CGameSprite& creature) {
  CCreatureStats& bonus = creature.m_bonusStats;
  // The loss goes to the bonus statistics, and a negative parameter raises the statistic instead.
  auto lower = [&](int32_t stat) { bonus.SetStat(stat, bonus.GetStat(stat) - P16(*this)); };
  std::unique_ptr<CSubEffectPeriodicHarm> harm;
  // Only the low half of the parameter selects the mode; CutDuration masks it the same way, and
  // the two must agree.
  const uint32_t mode = m_param2 & 0xFFFF;
  switch (mode) {
    case 0: case 1: case 2: case 3:
      harm = std::make_unique<CSubEffectPeriodicHarm>();
      harm->m_sourceId = m_sourceId;
      FillByMode(*harm, *this, creature, mode, false);
      break;
    case 4: lower(36); break;
    case 5: lower(40); break;
    case 6: lower(41); break;
    case 7: lower(38); break;
    case 8: lower(39); break;
    case 9: lower(42); break;
    case 10: creature.m_derivedStats.m_nState |= kStateSlowed; break;
    case 11: case 12: {
      // A count below 1 ends the effect at once, before the overlay and the harmed flag are set.
      if (int32_t(m_param1) < 1) {
        m_bSpent = true;
        return 1;
      }
      harm = std::make_unique<CSubEffectPeriodicHarm>();
      harm->m_sourceId = m_sourceId;
      Fill(*harm, uint16_t(mode), 6, 0, 6, Remaining(*this));
      CResRef spell = m_resource;
      // Without a resource of its own, the effect uses its source's name with a B added: ABC
      // becomes ABCB.
      if (!spell.IsValid()) {
        CString name = m_sourceRes.ToString();
        name += "B";
        spell = CResRef(name);
      }
      harm->m_spell = spell;
      creature.m_derivedStats.SetFlag256(kFlagHarmCasts, true);
      break;
    }
    case 13:
      lower(36), lower(40), lower(42);
      creature.m_derivedStats.m_nState |= kStateSlowed;
      break;
    default: break;
  }
  // Modes that only change statistics or state leave the pointer null and skip the timed part.
  if (harm != nullptr) {
    // Unlike poison and healing, harm takes its phase before the slow-down.
    harm->PhaseFromStart(m_creationTime);
    SlowByExtraWord(*harm, *this);
    AddTimed(creature, std::move(harm));
  }
  if (m_special != 0) creature.AddStateOverlay(int32_t(m_special));
  // Set for every mode that gets this far, including one the switch does not know.
  creature.m_derivedStats.SetFlag256(kFlagHarmed, true);
  return 1;
}

// Shared by 78 and 98: how long the mode needs, from the remaining ticks.
static void CutDuration(CActiveEffect& e, const CGameSprite& target, bool harm) {
  const int64_t r = Remaining(e);
  const int32_t p = int32_t(e.m_param1);
  switch (e.m_param2 & 0xFFFF) {
    case 0: SetRemaining(e, std::min<int64_t>(r, int64_t(std::min<uint32_t>(e.m_param1, 0x8888888)) * 15)); break;
    // 40 hit points and a parameter of 25 make 10 units, which is 150 ticks, unless less is left.
    case 1: SetRemaining(e, std::min<int64_t>(r, (int64_t(HitPoints(target)) * p / 100) * 15)); break;
    case 2:
    // For lasting timings healing gets about half the span that harm gets.
    case 3: SetRemaining(e, LastingTiming(e.m_timing) ? (harm ? 0x7FFFFFFF : 0x3FFFFFFF) : r); break;
    case 11:
      // Modes 11 and 12 replace the time left, even if that makes it longer: 90 ticks for 11, and
      // 90 for each count of the parameter for 12, so 3 gives 270. Healing leaves both alone.
      if (harm) SetRemaining(e, 90);
      break;
    case 12:
      if (harm) SetRemaining(e, int64_t(p) * 90);
      break;
    default: break;
  }
}

uint32_t CEffect78::OnAddSpecific(CGameSprite& target) {
  CutDuration(*this, target, true);
  return 1;
}

uint32_t CEffect98::ApplyEffect(CGameSprite& creature) {
  auto healing = std::make_unique<CSubEffectPeriodicHealing>();
  // Healing carries no source id, unlike poison and harm.
  healing->m_sourceId = -1;
  Fill(*healing, 0, -1, 1, 1, 0);
  FillByMode(*healing, *this, creature, m_param2 & 0xFFFF, true);
  SlowByExtraWord(*healing, *this);
  if (m_special != 0) creature.AddStateOverlay(int32_t(m_special));
  healing->PhaseFromStart(m_creationTime);
  AddTimed(creature, std::move(healing));
  return 1;
}

uint32_t CEffect98::OnAddSpecific(CGameSprite& target) {
  CutDuration(*this, target, false);
  return 1;
}

uint32_t CEffect235::ApplyEffect(CGameSprite& creature) {
  // A spell's push is weakened by the creature's magic resistance.
  if (m_sourceRes.ToString().Left(2).CompareNoCase("SP") == 0) {
    const int64_t r = creature.m_derivedStats.GetStat(kStatMagicResistance);
    // A parameter of 20 against a resistance of 25 becomes 15. The division drops fractions, so a
    // weak push can reach 0 before the resistance is 100.
    m_param1 = uint32_t(int64_t(int32_t(m_param1)) * (100 - r) / 100);
    // Nothing is left to push with, so no sub-effect is made, and the result is 0 instead of the
    // usual 1.
    if (m_param1 == 0) return 0;
  }
  auto push = std::make_unique<CSubEffectPush>();
  push->m_rate = int32_t(m_param1);
  push->m_sourceId = m_sourceId;
  // Modes 2 and 4 follow the source (and its point); 3 and every other
  // value use the effect's target point; 3 and 4 pull.
  const bool fromSource = m_param2 == 2 || m_param2 == 4;
  push->m_mode = (m_param2 == 3 || m_param2 == 4) ? 2 : 1;
  const CPoint& point = fromSource ? m_sourcePoint : m_targetPoint;
  push->m_x = point.x, push->m_y = point.y;
  // An id of -1 leaves only the fixed point. With parameter 2 = 4, for example, the creature is
  // pulled, the point is the source's and the id is the source id.
  push->m_pointId = fromSource ? m_sourceId : -1;
  AddTimed(creature, std::move(push));
  return 1;
}

bool CEffect235::CheckSave(CGameSprite& target, uint8_t* save1, uint8_t* save2, uint8_t* save3, uint8_t* save4,
                           uint8_t* save5, uint8_t* resistance) {
  // Creatures of these shapes cannot be moved unless they are in the party.
  static constexpr uint16_t kUnmovable[] = {0x1200, 0x1201, 0x1202, 0x1203, 0x1204, 0x1205, 0x1206, 0x1207,
                                            0x1208, 0x7F3E, 0x7F3F, 0x7300, 0x7302, 0x7310, 0x7312, 0x7314,
                                            0x7320, 0xE0F0, 0x1300, 0x1100, 0x7F2E, 0x7F3B, 0x7F3C, 0x7F3D,
                                            0x7F32};
  if (!target.IsPartyMember()) {
    const uint16_t animation = target.m_baseStats.U16(F::kAnimationID);
    // Refusing here skips the ordinary save check, so the save and resistance values are not
    // passed on for such a creature.
    if (std::find(std::begin(kUnmovable), std::end(kUnmovable), animation) != std::end(kUnmovable)) return false;
  }
  return CActiveEffect::CheckSave(target, save1, save2, save3, save4, save5, resistance);
}

uint32_t CEffect272::ApplyEffect(CGameSprite& creature) {
  auto periodic = std::make_unique<CSubEffectPeriodicResource>();
  periodic->m_sourceId = m_sourceId;
  periodic->m_resource = m_resource;
  periodic->SetMaker(*this);
  const bool expires = m_timing == kTimingAbsolute || m_timing == kTimingSeconds ||
                       m_timing == kTimingDelayedSeconds || m_timing == kTimingWaitingSeconds;
  // A timing without an expiry counts towards the largest signed value instead, so at time 1000 it
  // has 2147482647 ticks left.
  const int32_t remaining = int32_t((expires ? m_duration : 0x7FFFFFFFu) - Now());
  const int32_t p = int32_t(m_param1);
  // There is no mode 1 here, and a value outside the list leaves the sub-effect as it was
  // constructed.
  switch (m_param2) {
    case 0: Fill(*periodic, 0, p, 1, 1, remaining); break;
    case 2: Fill(*periodic, 2, 1, p, 1, remaining); break;
    case 3: Fill(*periodic, 3, 1, 1, p, remaining); break;
    case 4: Fill(*periodic, 3, 1, int32_t(m_extraWord1), p, remaining); break;
    default: break;
  }
  // The phase is taken before the slow-down, in the same order as for harm.
  periodic->PhaseFromStart(m_creationTime);
  SlowByExtraWord(*periodic, *this);
  if (m_special != 0) creature.AddStateOverlay(int32_t(m_special));
  AddTimed(creature, std::move(periodic));
  return 1;
}
