// The timing machine every effect class shares (Process), and the list operations that convert and drop timed effects.
#include <algorithm>
#include <cstdint>

#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/MerGame.h"

namespace {

uint32_t Now() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}

}  // namespace

namespace vortan {

uint32_t EffectExpiry(uint32_t now, uint32_t seconds) {
  // The cut is taken signed: a negative duration stays negative and gives
  // an expiry already past.
  const int32_t s = int32_t(seconds) < kMaxEffectSeconds ? int32_t(seconds) : kMaxEffectSeconds;
  return now + uint32_t(s) * 15u;
}

bool IsPlaceholderIdentity(const CGameSprite& creature) {
  return creature.GetAIType().IsSameIdentity(CScriptObjectSpec::AREA_OBJECT);
}

}  // namespace vortan

uint32_t CActiveEffect::Process(CGameSprite& target) {
  // A creature that stands for no one takes no effect and lets no later
  // effect of the pass run either.
  if (vortan::IsPlaceholderIdentity(target)) return 0;
  const uint32_t now = Now();
  switch (m_timing) {
    case kTimingAbsolute:
      if (now >= m_duration) {
        m_bSpent = true;
        return 1;
      }
      break;
    case kTimingSeconds:
      m_timing = kTimingAbsolute;
      m_duration = vortan::EffectExpiry(now, m_duration);
      break;
    case kTimingTicks:
      m_timing = kTimingAbsolute;
      m_duration += now;
      break;
    case kTimingDelayedSeconds:
    case kTimingDelayedPermanent:
    case kTimingDelayedEquipped:
      m_timing += 3;
      m_duration = vortan::EffectExpiry(now, m_duration);
      return 1;
    case kTimingWaitingSeconds:
      if (now < m_duration) return 1;
      // The delay used the duration field; the effect then lasts its
      // original length.
      if (int32_t(m_originalDuration) > vortan::kMaxEffectSeconds) m_originalDuration = vortan::kMaxEffectSeconds;
      m_timing = kTimingAbsolute;
      m_duration = now + m_originalDuration * 15u;
      OnAdd(target);
      DisplayFeedback(target);
      break;
    case kTimingWaitingPermanent:
    case kTimingWaitingEquipped:
      if (now < m_duration) return 1;
      m_timing = m_timing == kTimingWaitingPermanent ? kTimingPermanent : kTimingWhileEquipped;
      OnAdd(target);
      DisplayFeedback(target);
      break;
    default:
      break;
  }
  return ApplyEffect(target);
}

bool CEffectList::ConvertDurations() {
  const uint32_t now = Now();
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    switch (e->m_timing) {
      case CActiveEffect::kTimingSeconds:
        e->m_timing = CActiveEffect::kTimingAbsolute;
        e->m_duration = vortan::EffectExpiry(now, e->m_duration);
        break;
      case CActiveEffect::kTimingTicks:
        e->m_timing = CActiveEffect::kTimingAbsolute;
        e->m_duration += now;
        break;
      case CActiveEffect::kTimingWaitingSeconds:
      case CActiveEffect::kTimingWaitingPermanent:
      case CActiveEffect::kTimingWaitingEquipped:
      case CActiveEffect::kTimingAbsolute:
        // The first one that has run out is enough for a rebuild; the
        // rebuild's pass converts the rest.
        if (now >= e->m_duration) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

void CEffectList::RemoveExpired(CGameSprite& creature, uint32_t lookAhead) {
  // Held at the end of time: a look-ahead past it means every timed effect.
  const uint32_t limit = uint32_t(std::min<uint64_t>(uint64_t(Now()) + lookAhead, 0xFFFFFFFFu));
  for (POSITION pos = GetHeadPosition(); pos != nullptr;) {
    POSITION here = pos;
    auto* e = static_cast<CActiveEffect*>(GetNext(pos));
    if ((e->m_timing != CActiveEffect::kTimingWaitingSeconds && e->m_timing != CActiveEffect::kTimingAbsolute) ||
        e->m_duration > limit)
      continue;
    // A pass running over this list goes on after the removed node.
    if (here == m_posNext) m_posNext = pos;
    if (here == m_posCurrent) m_posCurrent = nullptr;
    RemoveNode(here, creature);
  }
}
