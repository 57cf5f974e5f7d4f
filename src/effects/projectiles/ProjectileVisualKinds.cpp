// The per-tick behaviour of the kinds that show an animation instead of flying: cones, static cones and timed visuals, the burst visual, the target loop, the play-once and the sequenced kinds.
#include <string>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// The time stop holds and this object is not the one that acts.
bool Frozen(const CAreaObject& self) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_nFreezeCountdown > 0 && game->m_nFreezeOwnerId != self.m_id;
}

// The object the projectile follows, when it is still in the projectile's area.
CAreaObject* FollowedTarget(const CProjectileBase& p) {
  CAreaObject* target = vortan::ResolveObject(p.m_nTargetId);
  return target != nullptr && target->m_pArea == p.m_pArea ? target : nullptr;
}

// Out of the area and the registry, then deleted; true when it is gone. An
// object the registry does not give up stays (and the tick goes on).
bool Leave(CProjectileBase& p) {
  if (p.m_pArea != nullptr) p.RemoveFromArea();
  if (p.m_id != -1 && CObjectRegistry::Remove(p.m_id) != CObjectRegistry::kFound) return false;
  delete &p;
  return true;
}

void MoveSound(CProjectileBase& p) { p.m_travelSound.SetPosition(p.m_pos.x, p.m_pos.y, p.m_posZ); }

}  // namespace

void CProjectileCone::Update() { ConeTick(false); }

void CProjectileCone::ConeTick(bool visual) {
  if (Frozen(*this)) return;
  --m_countdown;
  m_animation.FrameAdvance();
  if (m_countdown < 1 && Leave(*this)) return;
  if (visual && m_countdown < 1) return;
  CAreaObject* target = FollowedTarget(*this);
  if (target == nullptr) {
    if (!visual) RemoveAndDelete();
    return;
  }
  m_targetPoint = target->m_pos;
  m_direction = GetDirectionTo(m_targetPoint);
  if (auto* source = vortan::ResolveCreature(m_nSourceId)) {
    source->TurnTowards(int16_t(m_direction));
    MoveSound(*this);
  }
}

void CProjectileConeStatic::Update() {
  if (Frozen(*this)) return;
  --m_countdown;
  m_animation.FrameAdvance();
  if (m_countdown < 1) Leave(*this);
}

void CProjectileBurstVisual::Update() {
  if (Frozen(*this)) return;
  m_animation.FrameAdvance();
  if (m_animation.IsLastFrame()) {
    Leave(*this);
    return;
  }
  MoveSound(*this);
}

void CProjectileTargetLoop::Update() {
  if (Frozen(*this)) return;
  // A 16-bit countdown: one that starts at 0 runs for 65535 ticks.
  m_ticks = uint16_t(m_ticks - 1);
  if (m_ticks == 0 && Leave(*this)) return;
  if (m_extendedFlags & 0x40) {
    const uint16_t frames = m_animation.GetFrameCount(0);
    m_animation.SequenceSet(0);
    m_animation.FrameSet(uint16_t(((int64_t(vortan::Rand15() & 0x7FFF)) * frames) >> 15));
  } else if (m_animation.IsLastFrame()) {
    m_animation.FrameSet(0);
  } else {
    m_animation.FrameAdvance();
  }
  CAreaObject* target = FollowedTarget(*this);
  if (target == nullptr) {
    RemoveAndDelete();
    return;
  }
  m_pos = CPoint(target->m_pos.x, target->m_pos.y + 13);
  MoveSound(*this);
}

void CProjectilePlayOnce::Update() {
  if (Frozen(*this)) return;
  if (m_animation.IsLastFrame()) {
    OnImpact();
    return;
  }
  m_animation.FrameAdvance();
  MoveSound(*this);
}

void CProjectileSequenced::Update() {
  if (Frozen(*this)) return;
  const bool last = m_animation.IsLastFrame();
  switch (m_state) {
    case 0:
      if (last) {
        m_animation.SetResRef(m_second);
        m_animation.SequenceSet(0);
        m_animation.FrameSet(0);
        m_state = 1;
      } else {
        m_animation.FrameAdvance();
      }
      break;
    case 1: case 2: case 3:
      if (last) {
        m_animation.FrameSet(0);
        ++m_state;
      }
      m_animation.FrameAdvance();
      break;
    case 4:
      if (last) {
        m_animation.SetResRef(m_first);
        m_animation.SequenceSet(0);
        const uint16_t frames = m_animation.GetFrameCount(0);
        m_animation.FrameSet(uint16_t(frames > 0 ? frames - 1 : 0));
        m_state = 5;
      } else {
        m_animation.FrameAdvance();
      }
      break;
    default:
      if (m_animation.m_nCurrentFrame == 0) {
        OnImpact();
        return;
      }
      m_animation.FrameSet(uint16_t(m_animation.m_nCurrentFrame - 1));
      break;
  }
  MoveSound(*this);
}

// ---- Launches: deliver at once, then show where it struck.

namespace {

// Registered under a new ID; deleted (false) when the registry refuses.
bool Register(CProjectileBase& p) { return p.RegisterOrDelete(); }

// Registered and placed at the point, or deleted when the registry refuses.
bool RegisterAndPlace(CProjectileBase& p, CGameArea* area, const CPoint& at, int32_t height) {
  if (!Register(p)) return false;
  p.AddToArea(area, at, height, p.m_drawCode);
  return true;
}

void StartFireSound(CProjectileBase& p) {
  if (!p.m_fireSound.IsValid() || p.m_pArea == nullptr) return;
  p.m_travelSound.Stop();
  p.m_travelSound.SetResRef(p.m_fireSound);
  if (p.m_bFireLoops) p.m_travelSound.SetLooping(1);
  p.m_travelSound.SetChannel(15, p.m_pArea->m_nSlot);
  p.m_travelSound.PlayAt(p.m_pos.x, p.m_pos.y, p.m_posZ, 0);
}

// The launch's common start: the ends stored, the effects handed over.
// False (and deleted) without an area.
bool DeliverFirst(CProjectileBase& p, CGameArea* area, int32_t sourceId, int32_t targetId) {
  p.m_nSourceId = sourceId;
  p.m_nTargetId = targetId;
  p.NoteLaunch();
  if (area == nullptr) {
    delete &p;
    return false;
  }
  p.m_pArea = area;
  p.DeliverEffects();
  p.m_pArea = nullptr;
  return true;
}

// The point a struck object shows the visual at: its launch point without
// the animation's hand; (x, y) for a point target or one that is gone.
CPoint StruckPoint(int32_t targetId, int32_t x, int32_t y) {
  CPoint at(x, y);
  if (targetId != -1) CProjectileBase::GetLaunchPoint(targetId, at, false);
  return at;
}

}  // namespace

void CProjectileTargetLoop::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t,
                                 int32_t) {
  if (!DeliverFirst(*this, area, sourceId, targetId) || !Register(*this)) return;
  CPoint at(x, y);
  if (targetId != -1) {
    CAreaObject* target = vortan::ResolveObject(targetId);
    if (target == nullptr) {
      // Never placed, it would hold its ID for ever: it goes at once.
      Dispose();
      return;
    }
    at = CPoint(target->m_pos.x, target->m_pos.y + 13);
  }
  AddToArea(area, at, 0, m_drawCode);
  StartFireSound(*this);
  if (m_nParentId != -1)
    if (auto* parent = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(m_nParentId))) parent->OnChildImpact();
}

void CProjectilePlayOnce::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                               int32_t height, int32_t) {
  if (!DeliverFirst(*this, area, sourceId, targetId)) return;
  CPoint at = StruckPoint(targetId, x, y);
  at.y += 1;
  RegisterAndPlace(*this, area, at, height);
}

void CProjectileSequenced::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t,
                                int32_t) {
  if (!DeliverFirst(*this, area, sourceId, targetId)) return;
  CPoint at = StruckPoint(targetId, x, y);
  if (targetId != -1) at.y -= 1;
  if (RegisterAndPlace(*this, area, at, 0)) StartFireSound(*this);
}

void CProjectileBurstVisual::PlaceAt(CGameArea* area, int32_t x, int32_t y) {
  if (area == nullptr) {
    delete this;
    return;
  }
  if (RegisterAndPlace(*this, area, CPoint(x, y), 0)) StartFireSound(*this);
}

void CProjectileTimedVisual::PlaceAt(CGameArea* area, const CPoint& point, int32_t height) {
  if (area == nullptr) {
    delete this;
    return;
  }
  if (RegisterAndPlace(*this, area, point, height)) StartFireSound(*this);
}
