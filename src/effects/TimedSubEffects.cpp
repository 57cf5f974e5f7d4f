// The timed sub-effects' updates: the periodic kinds' seconds and acts, the push, the colour pulse, the fade and the death flashes.
#include "effects/TimedSubEffects.h"

#include <algorithm>
#include <cmath>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "creature/CreatureFile.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "effects/CEffectRef.h"
#include "effects/EffectRecords.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "ai/ScriptedObject.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Each update works on the owning creature. The periodic kinds turn ticks into whole seconds
// through Seconds, and damage, harm and healing then ask SecondAmount what each second is worth
// before handing the owner a new effect; the periodic resource works out its own number of
// effects. These kinds return before any counter moves during a time stop or cutscene, so their
// time stands still. The push, colour pulse, fade and death flashes keep their own pace and work
// on position, colours, translucency and sequence. An entry that has run out sets m_done and does
// not remove itself.
constexpr uint32_t kPoisonDamage = 0x200000, kHarmDamage = 0x400000;
constexpr int32_t kStatTimeStopImmunity = 197, kStatMaxHitPoints = 1, kStatTranslucency = 60;
constexpr size_t kFileTranslucency = 0x7E;

// The stored word is taken as signed, so 0xFFFF counts as -1 and the updates' tests for less than
// 1 hold for it.
int32_t HitPoints(const CGameSprite& c) { return int16_t(c.m_baseStats.U16(CCreatureFileHeader::kHitPoints)); }

// An effect of the opcode handed to the creature at once, kept and forced.
void Give(CGameSprite& owner, CActiveEffect* e) {
  // A null effect is dropped here, so callers may pass on the result of Damage unchecked.
  if (e != nullptr) owner.AddEffect(e, 1, true, true);
}

CActiveEffect* Damage(int32_t amount, uint32_t kind, int32_t sourceId, int32_t creatorId) {
  CActiveEffect* e = vortan::NewEffect(12);
  if (e == nullptr) return nullptr;
  e->m_param1 = uint32_t(amount);
  e->m_param2 = kind;
  e->m_sourceId = sourceId;
  e->m_creatorId = creatorId;
  return e;
}

}  // namespace

bool CTimedSubEffect::HeldByTimeStop(const CGameSprite& owner) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_nFreezeCountdown > 0 && game->m_nFreezeOwnerId != owner.m_id &&
         owner.GetLiveStats().GetStat(kStatTimeStopImmunity) == 0;
}

bool CTimedSubEffect::InCutscene() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr &&
         (game->m_nInteractionMode == CMerGame::kModeCutscene || game->m_nInteractionMode == CMerGame::kModeCutscene2);
}

uint32_t CSubEffectPeriodic::PhaseFromStart(uint32_t startTime) {
  // Period 0 has to leave here, since the seconds are divided by the period below.
  if (m_period == 0) {
    m_periodCounter = 0;
    return 0;
  }
  const CMerGame* game = vortan::GetGame();
  const uint32_t now = game != nullptr ? game->m_worldTimer.GetCurrentTime() : 0;
  const uint32_t seconds = (now - startTime) / 15;
  // With a period of 4 and a start 150 ticks ago, 10 seconds have passed: the counter becomes 2
  // and the answer is 2. SecondAmount then counts on from 2 and acts two seconds later.
  const uint32_t period = uint16_t(m_period);
  m_periodCounter = int16_t(seconds % period);
  return seconds / period;
}

void CSubEffectPeriodic::SlowDown(int16_t n) {
  if (n == 0) return;
  // SecondAmount ignores the period for type 2, so a longer period only works once the entry is
  // type 3. With n = 3, an amount of 6 and a period of 1 become 2 every third second. The floor of
  // 1 keeps a small amount from vanishing.
  if (m_type == 2) {
    m_amount = int16_t(std::max(m_amount / n, 1));
    m_type = 3;
  } else {
    m_total = int16_t(std::max(m_total / n, 1));
  }
  m_period = int16_t(m_period * n);
}

void SlowDownEvery(const std::list<std::unique_ptr<CSubObject>>& list, uint16_t kind, int16_t n) {
  if (kind != CTimedSubEffect::kPeriodicDamage && kind != CTimedSubEffect::kPeriodicHarm &&
      kind != CTimedSubEffect::kPeriodicHealing && kind != CTimedSubEffect::kPeriodicResource)
    return;
  for (const auto& entry : list) {
    if (entry == nullptr || entry->m_kind != kind || entry->m_finished) continue;
    if (auto* periodic = dynamic_cast<CSubEffectPeriodic*>(entry.get())) periodic->SlowDown(n);
  }
}

// Two clocks add up here: whole seconds inside `ticks`, and one more each time m_counter meets a
// multiple of 15. Updates of 1 tick thus give a second on every fifteenth call, while 40 ticks
// with 100 left give at least 2 and leave 60. From a counter of 0, a step of 2 first meets a
// multiple at 30, also on the fifteenth call. Setting m_done does not cancel the seconds answered
// by the same call.
int32_t CSubEffectPeriodic::Seconds(int32_t ticks, uint32_t step, int32_t cap) {
  m_counter += step;
  int32_t elapsed = std::max(ticks, 0);
  const int32_t before = m_remaining;
  m_remaining -= elapsed;
  if (m_remaining <= 0) {
    m_done = true;
    elapsed = before;
  }
  int32_t n = elapsed / 15;
  if (m_counter % 15 == 0) {
    ++n;
    m_counter = 0;
  }
  if (m_remaining <= 0) n += m_remaining / 15;
  return std::min(n, cap);
}

int32_t CSubEffectPeriodic::SecondAmount() {
  // The answer -1 tells the caller to stop its loop, while 0 only skips this second. Type 0 gives
  // 1 as long as the total is at least 1 and does not lower that total. Types 3, 11 and 12 with a
  // period of 3 give 0, 0, then the amount; a period of 0 or 1 acts every second.
  switch (m_type) {
    case 0:
      if (m_total < 1) {
        m_done = true;
        return -1;
      }
      return 1;
    case 2:
      return m_amount;
    case 3:
    case 11:
    case 12:
      if (++m_periodCounter < m_period) return 0;
      m_periodCounter = 0;
      return m_amount;
    default:
      return 0;
  }
}

void CSubEffectPeriodicDamage::Update(CGameSprite* owner, int32_t ticks) {
  if (owner == nullptr || Guarded(*owner)) return;
  const int32_t n = Seconds(ticks, 2, kMaxSecondsPerUpdate);
  for (int32_t i = 0; i < n; ++i) {
    // Tested again for every second, so a long update stops handing out damage once the creature
    // is down.
    if (HitPoints(*owner) < 1) break;
    const int32_t amount = SecondAmount();
    if (amount < 0) break;
    if (amount != 0 || m_type == 0) Give(*owner, Damage(amount, kPoisonDamage, m_sourceId, owner->m_id));
  }
}

void CSubEffectPeriodicHarm::SetSpell(const char* name) {
  m_spell = CResRef(name);
  NormalizeResName(m_spell);
}

void CSubEffectPeriodicHarm::Update(CGameSprite* owner, int32_t ticks) {
  if (owner == nullptr || Guarded(*owner)) return;
  const int32_t n = Seconds(ticks, 1, kMaxSecondsPerUpdate);
  const bool casts = m_type == 11 || m_type == 12;
  for (int32_t i = 0; i < n; ++i) {
    if (HitPoints(*owner) < 1) break;
    const int32_t amount = SecondAmount();
    if (amount < 0) break;
    // For the casting types the amount only decides whether this second acts; its value is not
    // used further down.
    if (amount == 0 && m_type != 0) continue;
    if (!casts) {
      Give(*owner, Damage(amount, kPoisonDamage, m_sourceId, owner->m_id));
      continue;
    }
    if (CActiveEffect* e = Damage(0, kHarmDamage, m_sourceId, owner->m_id)) {
      e->m_diceSides = uint32_t(m_total);
      // The dice shrink as the time runs out: 450 ticks left are 30 seconds and give 6 dice, 60
      // ticks left give 1. Seconds has already lowered m_remaining, so all seconds of one update
      // roll the same number of dice.
      e->m_diceCount = uint32_t((m_remaining / 15) / 6 + 1);
      Give(*owner, e);
    }
    CAreaObject* source = vortan::ResolveObject(m_sourceId);
    auto* caster = source != nullptr ? dynamic_cast<CScriptedObject*>(source) : nullptr;
    // The owner casts the spell on itself when the source no longer resolves or is not a scripted
    // object, so the cast does not depend on the source still existing.
    if (caster == nullptr || !CAreaObject::IsScriptedKind(source->GetObjectType())) caster = owner;
    caster->CastSpellOnObject(m_spell, owner, false, -1, nullptr, false, false);
  }
}

void CSubEffectPeriodicHealing::Update(CGameSprite* owner, int32_t ticks) {
  if (owner == nullptr || Guarded(*owner)) return;
  const int32_t n = Seconds(ticks, 1, kMaxSecondsPerUpdate);
  for (int32_t i = 0; i < n; ++i) {
    // The test comes before SecondAmount, so the period counter rests while the creature is at
    // full hit points, though m_remaining still runs down.
    if (HitPoints(*owner) >= owner->GetLiveStats().GetStat(kStatMaxHitPoints)) break;
    const int32_t amount = SecondAmount();
    if (amount < 0) break;
    if (amount == 0 && m_type != 0) continue;
    if (CActiveEffect* e = vortan::NewEffect(17)) {
      e->m_param1 = uint32_t(amount);
      e->m_param2 = 0;
      Give(*owner, e);
    }
  }
}

void CSubEffectPeriodicResource::SetMaker(const CActiveEffect& maker) {
  m_makerTargetPoint = maker.m_targetPoint;
  m_makerSourcePoint = maker.m_sourcePoint;
  m_makerSourceId = maker.m_sourceId;
  m_makerCreatorId = maker.m_creatorId;
}

void CSubEffectPeriodicResource::Update(CGameSprite* owner, int32_t ticks) {
  if (owner == nullptr || Guarded(*owner)) return;
  // The name finds this class's own cap of 100, which hides the 1000 of the base class.
  const int32_t n = Seconds(ticks, 1, kMaxSecondsPerUpdate);
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (m_type == 0) {
      if (m_total < 1) {
        m_done = true;
        return;
      }
      k = 1;
    } else if (m_type == 2) {
      // k is set, not summed: an amount of 3 gives 3 effects whether the update stands for one
      // second or five.
      k = m_amount;
    } else if (m_type == 3) {
      // The counter is not reset: once reached, every later second counts.
      if (++m_periodCounter >= m_period) k = m_amount;
    }
  }
  for (int32_t i = 0; i < k; ++i) {
    CEffectRef ref{m_resource};
    CActiveEffect* e = ref.CreateEffect();
    if (e == nullptr) return;
    e->m_firstApplication = 1;
    e->m_targetPoint = m_makerTargetPoint;
    e->m_sourcePoint = m_makerSourcePoint;
    e->m_sourceId = m_makerSourceId;
    e->m_creatorId = m_makerCreatorId;
    Give(*owner, e);
  }
}

void CSubEffectPush::Update(CGameSprite* owner, int32_t ticks) {
  if (owner == nullptr || owner->m_pArea == nullptr || HeldByTimeStop(*owner)) return;
  ++m_counter;
  const int32_t half = ticks / 2;
  // Updates of fewer than 2 ticks push on every second call only, then with the full rate as the
  // step.
  if (half == 0 && (m_counter & 1) != 0) return;
  const int64_t d = int64_t(std::max(half, 1)) * m_rate;
  CPoint point(m_x, m_y);
  // The object's position is read afresh each update, so the push follows a moving object; m_x and
  // m_y serve when it cannot be found.
  if (m_pointId != -1)
    if (const CAreaObject* o = vortan::ResolveObject(m_pointId)) point = o->m_pos;
  const CPoint& at = owner->m_pos;
  int64_t vx = int64_t(point.x) - at.x, vy = (int64_t(point.y) - at.y) * 4 / 3;
  if (m_mode == 1) vx = -vx, vy = -vy;
  CGameArea* area = owner->m_pArea;
  int64_t x = 0, y = 0;
  // When pulling, a step long enough to reach the point lands on it, so the creature does not
  // swing back and forth across it.
  if (m_mode == 2 && (d + 1) * (d + 1) >= vx * vx + 16 * vy * vy / 9) {
    x = point.x, y = point.y;
  } else {
    // The floor of 1 avoids dividing by zero when the creature stands on the point. An offset of
    // 30, 30 becomes 30, 40 with length 50, so a step of 10 moves it 6 across and 6 down.
    const double length = std::max(1.0, std::sqrt(double(vx) * double(vx) + double(vy) * double(vy)));
    // The step in fixed point, its y scaled back from 4/3.
    const int64_t fx = int64_t(double(d) * 1024.0 * double(vx) / length);
    const int64_t fy = int64_t(double(d) * 1024.0 * double(vy) / length);
    x = at.x + fx / 1024, y = at.y + fy * 3 / 4 / 1024;
  }
  const int64_t width = area->m_nAreaWidth, height = area->m_nAreaHeight;
  // The inner max keeps the upper bound from falling below 33 in an area narrower than 66, as
  // std::clamp needs ordered bounds.
  x = std::clamp<int64_t>(x, 33, std::max<int64_t>(33, width - 33));
  y = std::clamp<int64_t>(y, 25, std::max<int64_t>(25, height * 4 / 3 - 25));
  owner->JumpToPoint(CPoint(int32_t(x), int32_t(y)), 1, 0, 0, 0);
}

void CSubEffectColorPulse::Update(CGameSprite* owner, int32_t) {
  if (owner == nullptr) return;
  auto colour = [this] { return uint32_t(m_current[0]) | uint32_t(m_current[1]) << 8 | uint32_t(m_current[2]) << 16; };
  // Painted before the colour moves, so the first update shows the starting colour.
  if (owner->m_pAnimation != nullptr) owner->m_pAnimation->SetColorEffectAll(m_mode, colour(), 1);
  const uint16_t half = std::max<uint16_t>(m_halfPeriod, 1);
  if (++m_counter == 1) {
    m_done = false;
    for (int c = 0; c < 3; ++c) {
      if (m_mode == 0)
        m_step[c] = uint8_t((255 - m_target[c]) / half);
      else if (m_mode <= 3)
        m_step[c] = uint8_t(m_target[c] / half);
    }
  }
  if (m_counter > 2u * half) {
    m_done = true;
    if (m_restore != 0) {
      if (owner->m_pAnimation != nullptr) owner->m_pAnimation->ResetAllRangeColors();
      owner->m_bRefreshRequested = 1;
    }
    return;
  }
  // Modes 0 and 3 go down first and then up, the others up and then down. With a half period of
  // 10, updates 1 to 10 go one way, 11 to 20 the other, and 21 ends the pulse.
  const bool down = (m_counter > half) != (m_mode == 0 || m_mode == 3);
  for (int c = 0; c < 3; ++c)
    m_current[c] = uint8_t(down ? std::max(0, m_current[c] - m_step[c]) : std::min(255, m_current[c] + m_step[c]));
}

void CSubEffectFade::Update(CGameSprite* owner, int32_t) {
  if (owner == nullptr) return;
  // The level is written before it moves, so the first update shows the starting level.
  owner->m_derivedStats.SetStat(kStatTranslucency, m_level);
  owner->m_baseStats.SetU8(kFileTranslucency, uint8_t(std::clamp<int16_t>(m_level, 0, 255)));
  if (m_direction == kRising) {
    m_level = int16_t(m_level + m_step);
    if (m_level > 255) m_level = 255, m_done = true;
  } else {
    m_level = int16_t(m_level - m_step);
    if (m_level < 0) m_level = 0, m_done = true;
  }
}

void CSubEffectDeathFlash::PostSequence(CGameSprite& owner, uint8_t sequence) const {
  // A creature already in sequence 5 or 9 keeps it.
  if (owner.m_nSequence == 5 || owner.m_nSequence == 9) return;
  owner.PostMessage(std::make_unique<CNetMessageSetSequence>(owner.m_id, sequence));
}

void CSubEffectDeathFlash::Update(CGameSprite* owner, int32_t) {
  if (owner == nullptr) return;
  auto grey = [this] { return uint32_t(m_grey) * 0x010101u; };
  auto tint = [owner](uint32_t colour) {
    if (owner->m_pAnimation != nullptr) owner->m_pAnimation->SetColorEffectAll(0, colour, 1);
  };
  if (m_counter++ == 0) {
    // Gives 4 to 9 flashes: a draw of 16384 adds 3 and makes 7.
    m_count = int16_t(4 + ((int32_t(vortan::Rand15() & 0x7FFF) * 6) >> 15));
    CActiveEffect::PlaySoundAt(CResRef(m_sound), *owner);
    owner->AddBloodEffect(m_bloodKind, uint8_t(m_count * 8), 0);
    tint(grey());
    PostSequence(*owner, 4);
    // Each flash takes two updates, so the grey drops by about 180 in all: 5 flashes step by 18,
    // from 255 to 75, which is the 0x4B of the closing tint.
    m_greyStep = uint8_t(180 / (m_count * 2));
    m_grey = uint8_t(m_grey - m_greyStep);
    return;
  }
  if (m_count > 0) {
    tint(grey());
    m_grey = uint8_t(m_grey - m_greyStep);
    if (m_counter % 2 == 0) {
      PostSequence(*owner, 4);
      --m_count;
    }
    return;
  }
  tint(0x4B4B4B);
  PostSequence(*owner, 5);
  m_done = true;
}
