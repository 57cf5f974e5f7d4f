// The kinds with ticks and launches of their own: the beam and the ray re-aimed from the caster's hand, the bouncing bolt and its launcher, the chain's hops and the falling projectile's burst.
#include <algorithm>
#include <cmath>
#include <utility>

#include "area/GameArea.h"
#include "area/effects/VEFComposite.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/ProjectileMath_local.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/NetMessageAddEffect.h"

namespace {

// The segment count is a byte: longer beams are drawn with 255 longer steps.
constexpr int64_t kMaxSegments = 255;
// How far a chain looks for its next target.
constexpr int16_t kChainRange = 448;

using vortan::projectiles::FixedY;
using vortan::projectiles::PixelY;
using vortan::projectiles::SafeSpeed;

void MoveSound(CProjectileBase& p) { p.m_travelSound.SetPosition(p.m_pos.x, p.m_pos.y, p.m_posZ); }

// A copy of the effect posted to the target with the caller given.
void SendCopy(const CProjectileBase& p, int32_t target, int32_t caller, const CActiveEffect& effect,
              uint32_t deliveryRole = 0, bool useRole = false) {
  // A copy is sent because the projectile keeps its own list and may deliver it again; the message
  // owns the copy.
  CActiveEffect* copy = effect.Copy();
  if (useRole) copy->m_deliveryRole = deliveryRole;
  auto message = std::make_unique<CNetMessageAddEffect>(target, std::unique_ptr<CActiveEffect>(copy), 0);
  message->m_callerId = caller;
  p.Post(std::move(message));
}

// After kGone the projectile no longer exists and the caller must return without touching a
// member. After kNoSource it still exists, but the tick ends without a new line or hits.
enum class Aim { kGone, kNoSource, kAimed };

// The beam kinds' re-aim up to the new start: the target's point and height
// difference, the source's facing toward it and the source's hand as the
// start. kGone when the target was lost (the projectile is deleted).
template <typename T>
Aim AimFromSource(T& p) {
  // Without a target object the beam keeps the point it already has and is drawn level.
  if (p.m_nTargetId == -1) {
    p.m_heightDifference = 0;
  } else {
    CAreaObject* target = vortan::ResolveObject(p.m_nTargetId);
    if (target == nullptr || target->m_pArea != p.m_pArea) {
      p.RemoveAndDelete();
      return Aim::kGone;
    }
    p.m_targetPoint = target->m_pos;
    p.m_heightDifference = target->m_posZ - p.m_posZ;
  }
  CAreaObject* source = vortan::ResolveObject(p.m_nSourceId);
  if (source == nullptr) return Aim::kNoSource;
  // Only a creature is turned to face the target; with another kind of source the direction is
  // reckoned from the projectile itself.
  CGameSprite* creature =
      source->GetObjectType() == CAreaObject::kTypeCreature ? vortan::ResolveCreature(p.m_nSourceId) : nullptr;
  if (creature != nullptr) {
    p.m_direction = uint16_t(creature->GetDirectionTo(p.m_targetPoint) & 15);
    creature->TurnTowards(int16_t(p.m_direction));
  } else {
    p.m_direction = p.GetDirectionTo(p.m_targetPoint);
  }
  p.SelectDirectionSequence();
  CPoint start = p.m_pos;
  CProjectileBase::GetLaunchPoint(p.m_nSourceId, start, true);
  p.m_pos = start;
  // Both axes become fixed point, with y stretched by 4/3 to ground scale: x = 100 gives 102400,
  // and so does y = 75. The product is formed in 64 bits before it is narrowed.
  p.m_fixedX = int32_t(int64_t(start.x) * 1024);
  p.m_fixedY = FixedY(start.y);
  return Aim::kAimed;
}

// The rest of the re-aim: the line to the target cut into speed-long
// segments (at most 255). False when the target stands on the start.
template <typename T>
bool MeasureSegments(T& p) {
  // Distances are measured in ground scale, hence the 4/3 on y. dy already carries that factor, so
  // multiplying by 1024 below matches FixedY.
  const int64_t dx = int64_t(p.m_targetPoint.x) - p.m_pos.x;
  const int64_t dy = int64_t(4) * p.m_targetPoint.y / 3 - int64_t(4) * p.m_pos.y / 3;
  const int64_t d = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
  MoveSound(p);
  if (d == 0) {
    p.m_segmentCount = 0;
    return false;
  }
  // Rounds up, so the segments cover the whole line: d = 100 at speed 30 gives 129 / 30 = 4
  // segments, each 25 long. As d is at least 1 here, n is at least 1 and the divisions below are
  // defined.
  const int64_t n = std::min((d - 1 + SafeSpeed(p.m_nSpeed)) / SafeSpeed(p.m_nSpeed), kMaxSegments);
  p.m_segmentCount = uint8_t(n);
  p.m_stepX = int32_t(dx * 1024 / n);
  p.m_stepY = int32_t(dy * 1024 / n);
  return true;
}

}  // namespace

// ---- Beam.

void CProjectileBeam::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                           int32_t extra) {
  // The effects go out once, at launch; the later ticks only re-aim and animate the beam.
  if (LaunchShared(area, sourceId, targetId, x, y, height, extra)) DeliverEffects();
}

void CProjectileBeam::Update() {
  if (FrozenByTimeStop() || m_pArea == nullptr) return;
  if (m_countdown == 0) {
    Dispose();
    return;
  }
  --m_countdown;
  m_animation.FrameAdvance();
  if (AimFromSource(*this) != Aim::kAimed) return;
  // A beam of no length is disposed of on the next tick, not in the middle of this one.
  if (!MeasureSegments(*this)) m_countdown = 0;
}

// ---- Ray.

bool CProjectileRay::InHitList(int32_t id) const {
  return std::find(m_hits, m_hits + m_hitCount, id) != m_hits + m_hitCount;
}

void CProjectileRay::Update() {
  if (FrozenByTimeStop() || m_pArea == nullptr) return;
  // Counted before the tests below, so the first tick is number 1 and already strikes when
  // m_hitPeriod is 2 or more.
  ++m_tickCounter;
  if (m_lifetime == 0) {
    Dispose();
    return;
  }
  --m_lifetime;
  m_animation.FrameAdvance();
  if (AimFromSource(*this) != Aim::kAimed) return;
  // Clearing comes before striking, so objects can be hit again in the same tick. With a list
  // period of 30 and a hit period of 10, hits fall on ticks 1, 11, 21 and 31, but an object struck
  // on tick 1 is struck again only on 31.
  if (m_hitListPeriod > 0 && m_tickCounter % m_hitListPeriod == 1) m_hitCount = 0;
  if (m_hitPeriod > 0 && m_tickCounter % m_hitPeriod == 1) {
    // The launch target is struck even if the sweep would miss it. Recording it first also keeps
    // SweepLine from hitting it a second time as a bystander.
    if (!InHitList(m_firstTarget) && m_hitCount < kMaxHits) {
      HitObject(m_firstTarget, true);
      m_hits[m_hitCount++] = m_firstTarget;
    }
    SweepLine();
  }
  if (!MeasureSegments(*this)) m_lifetime = 0;
}

void CProjectileRay::SweepLine() {
  const int32_t ox = kHalfWidth[m_direction & 15][0], oy = kHalfWidth[m_direction & 15][1];
  // The corners run round the strip in order: both sides of the start, then both sides of the
  // target, beginning with the side just left. Swapping the last two would make the outline cross
  // itself.
  const CPoint quad[4] = {CPoint(m_pos.x + ox, m_pos.y + oy), CPoint(m_pos.x - ox, m_pos.y - oy),
                          CPoint(m_targetPoint.x - ox, m_targetPoint.y - oy),
                          CPoint(m_targetPoint.x + ox, m_targetPoint.y + oy)};
  CRect bounds(quad[0].x, quad[0].y, quad[0].x + 1, quad[0].y + 1);
  for (const CPoint& v : quad) {
    // Right and bottom are exclusive, hence the + 1.
    bounds.left = std::min(bounds.left, v.x), bounds.top = std::min(bounds.top, v.y);
    bounds.right = std::max(bounds.right, v.x + 1), bounds.bottom = std::max(bounds.bottom, v.y + 1);
  }
  CObjectIdList found(10);
  m_pArea->GetObjectsInPolygonAll(bounds, quad, 4, found);
  m_pArea->GetObjectsInPolygon(bounds, quad, 4, found);
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    const int32_t id = found.GetNext(pos);
    // Each struck ID is recorded at once, so an object found by both queries is hit once. The
    // kMaxHits test also guards the array write below.
    if (InHitList(id) || m_hitCount >= kMaxHits || id == m_nSourceId) continue;
    HitObject(id, false);
    m_hits[m_hitCount++] = id;
  }
}

void CProjectileRay::HitObject(int32_t objectId, bool first) {
  const CAreaObject* object = vortan::ResolveObject(objectId);
  if (object == nullptr || !CAreaObject::IsScriptedKind(object->GetObjectType())) return;
  // The source is the caller of every copy, so nothing is delivered once it is gone.
  if (vortan::ResolveObject(m_nSourceId) == nullptr) return;
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
    // The launch target receives the whole list with role 1. Others get role 2 and miss the
    // effects with m_target 9, unless the top extended flag is set.
    if ((m_extendedFlags & 0x80000000u) != 0 || e->m_target != 9 || first)
      SendCopy(*this, objectId, m_nSourceId, *e, first ? 1 : 2, true);
  }
}

// ---- Bouncing bolt and its launcher.

void CProjectileBoltLauncher::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                                   int32_t height, int32_t extra) {
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  auto* bolt = new CProjectileBouncingBolt();
  // The bolt is made without the factory, so its type and ID are set by hand, with the ID one
  // below the type as the factory does it.
  bolt->m_type = 207;
  bolt->m_nProjectileId = 206;
  // Never placed itself, it posts through the bolt's area.
  m_pArea = area;
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
    // Effects with m_target 9 go to the source at once; the rest travel with the bolt as copies,
    // since the launcher deletes itself below.
    if (e->m_target == 9) SendCopy(*this, sourceId, sourceId, *e);
    else bolt->AddEffect(e->Copy());
  }
  m_pArea = nullptr;
  // Must precede Fire, which may delete the bolt.
  bolt->m_bounceCount = m_bounceCount;
  bolt->Fire(area, sourceId, sourceId, x, y, height, extra);
  delete this;
}

// The two ID parameters are used differently here: the first names the object the bolt starts
// from, the second the source credited with it. The bolt keeps no target.
void CProjectileBouncingBolt::Fire(CGameArea* area, int32_t launcherId, int32_t sourceId, int32_t x, int32_t y,
                                   int32_t height, int32_t) {
  m_nSourceId = sourceId;
  m_nTargetId = -1;
  NoteLaunch();
  // A null area is folded into the missing launcher case. The bolt is not yet registered there, so
  // a plain delete is enough; after registration Dispose is used.
  const CAreaObject* launcher = area != nullptr ? vortan::ResolveObject(launcherId) : nullptr;
  if (launcher == nullptr) {
    delete this;
    return;
  }
  CPoint start = launcher->m_pos;
  GetLaunchPoint(launcherId, start, true);
  if (!RegisterOrDelete()) return;
  const CAreaObject* source = vortan::ResolveObject(sourceId);
  if (source == nullptr) {
    // Never placed, it would hold its ID and effects for ever.
    Dispose();
    return;
  }
  AddToArea(area, start, height, m_drawCode);
  PlaySoundAtSelf(m_fireSound, m_bFireLoops != 0, false);
  m_fixedX = int32_t(int64_t(start.x) * 1024);
  m_fixedY = FixedY(start.y);
  m_direction = GetDirectionTo(CPoint(x, y));
  int64_t dx = int64_t(x) - m_pos.x;
  int64_t dy = int64_t(4) * y / 3 - int64_t(4) * m_pos.y / 3;
  int64_t length = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
  // When the aimed point is the start itself, the direction is taken from the source's own
  // position to that point instead.
  if (length == 0) {
    dx = int64_t(x) - source->m_pos.x;
    dy = int64_t(4) * y / 3 - int64_t(4) * source->m_pos.y / 3;
    length = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
  }
  if (length == 0) {
    m_bounceCount = 0;
    return;
  }
  // Gives a step of m_nSpeed in ground scale: dx 300 and dy 400 have length 500, so speed 40
  // yields 24576 and 32768, which is 24 pixels on each axis because y is squeezed by 3/4.
  m_stepX = int32_t(dx * 1024 * m_nSpeed / length);
  m_stepY = int32_t(dy * 1024 * m_nSpeed / length);
}

void CProjectileBouncingBolt::Update() {
  if (FrozenByTimeStop() || m_pArea == nullptr) return;
  if (m_lifetime == 0) {
    Dispose();
    return;
  }
  --m_lifetime;
  m_animation.FrameAdvance();
  const CPoint before = m_pos;
  const CPoint cell(m_pos.x / 16, m_pos.y / 12);
  // The position builds up in fixed point, so fractions of a pixel are not lost between ticks.
  m_fixedX = int32_t(int64_t(m_fixedX) + m_stepX);
  m_fixedY = int32_t(int64_t(m_fixedY) + m_stepY);
  m_pos.x = m_fixedX >> 10;
  m_pos.y = PixelY(m_fixedY);
  // Leaving the area ends the bolt without a rebound, before the new position is used for the wall
  // test.
  if (m_pos.x < 0 || m_pos.y < 0 || m_pos.x >= m_pArea->m_nAreaWidth || m_pos.y >= m_pArea->m_nAreaHeight) {
    Dispose();
    return;
  }
  // Walls are tested only on entering another 16 by 12 cell.
  if (CPoint(m_pos.x / 16, m_pos.y / 12) != cell) {
    if (!m_pArea->CheckLineOfSight(before, m_pos, m_passability, 0, 0x7FFF)) {
      // A bounce count of 0 or less never runs out.
      if (m_bounceCount > 0 && --m_bounceCount < 1) {
        Dispose();
        return;
      }
      Rebound();
    }
    if (m_bSparks) LaySparkle();
  }
  // Objects are looked for on even game times only, within one less than the speed; at speed 40
  // that is 39.
  if ((vortan::GetWorldTimer().m_gameTime & 1) == 0) {
    CObjectIdList found(10);
    const int16_t range = int16_t(std::max<int32_t>(m_nSpeed - 1, 0));
    m_pArea->GetObjectsInRangeFromList(GetDrawListPos(), m_pos, CScriptObjectSpec::ANYONE, range, m_passability,
                                       found, 1, 0);
    m_pArea->GetObjectsInRange(m_pos, CScriptObjectSpec::ANYONE, range, m_passability, found, 1, 0, 0);
    StrikePassed(found);
  }
  MoveSound(*this);
}

// ---- Chain.

void CProjectileChain::ArmNextChild() {
  // Adds copies, so the chain keeps the originals for later hops. Call it once per child, because
  // a second call would add every effect twice.
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;)
    m_nextChild->AddEffect(static_cast<const CActiveEffect*>(m_effects.GetNext(pos))->Copy());
}

void CProjectileChain::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                            int32_t extra) {
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  if (area == nullptr || m_nextChild == nullptr) {
    delete this;
    return;
  }
  m_targetPoint = CPoint(x, y);
  m_direction = 0;
  ArmNextChild();
  if (!RegisterOrDelete()) return;
  // The chain itself waits at the target point; it is the child that flies from the source.
  AddToArea(area, m_targetPoint, height, m_drawCode);
  PlaySoundAtSelf(m_fireSound, m_bFireLoops != 0, false);
  m_launchHeight = height;
  m_bLandedLike = 0;
  // Ownership is given up before the launch, because a fired projectile may delete itself and the
  // destructor would then delete it again.
  CProjectileBase* child = std::exchange(m_nextChild, nullptr);
  child->m_nParentId = m_id;
  child->Fire(area, sourceId, targetId, x, y, height, extra);
  m_nextChild = ProjectileFactory(uint16_t(m_childId + 1), nullptr);
  // The launch uses up a hop: type 83 starts with 3 and so makes two further hops.
  --m_hops;
  m_delayLeft = int16_t(m_hopDelay);
}

void CProjectileChain::Update() {
  // The delay runs only while m_bArmed is set. Each hop clears it, so the wait for the next one
  // cannot begin until it is set again.
  if (FrozenByTimeStop() || m_pArea == nullptr || m_bArmed == 0) return;
  if (m_delayLeft > 0) {
    --m_delayLeft;
    return;
  }
  if (m_hops > 0 && m_nextChild != nullptr) {
    m_nextChild->m_nParentId = m_id;
    CAreaObject* target = vortan::ResolveObject(m_nTargetId);
    if (target == nullptr || target->m_pArea != m_pArea) {
      RemoveAndDelete();
      return;
    }
    // The area ranks from 0 for the nearest; the chain counts from 1.
    const uint8_t rank = uint8_t(std::max(m_nearestRank - 1, 0));
    // The search is centred on the current target, by its ID for draw list kind 0 and by its
    // position otherwise.
    const int32_t next =
        target->GetDrawListKind() == 0
            ? m_pArea->GetNthNearestObject(m_nTargetId, m_targetSpec, kChainRange, m_passability, 1, 0, 0, rank, 0)
            : m_pArea->GetNthNearestObjectVariant(target->m_pos.x, target->m_pos.y, m_targetSpec, kChainRange,
                                                  m_passability, 1, 0, rank);
    if (next != -1) {
      // The old target becomes the next child's source, so this must run before m_nTargetId is
      // overwritten.
      if (m_bSourceStays == 0) m_nSourceId = m_nTargetId;
      m_nTargetId = next;
      const CAreaObject* found = vortan::ResolveObject(next);
      // Returns before the child is armed, so the attempt on a later tick does not double its
      // effects.
      if (found == nullptr) return;
      m_targetPoint = found->m_pos;
      ArmNextChild();
      m_bArmed = 0;
      CProjectileBase* child = std::exchange(m_nextChild, nullptr);
      // The hop's launch takes no value of its own here.
      child->Fire(m_pArea, m_nSourceId, m_nTargetId, m_targetPoint, m_launchHeight, 0);
      m_nextChild = ProjectileFactory(uint16_t(m_childId + 1), nullptr);
      --m_hops;
      m_delayLeft = int16_t(m_hopDelay);
      return;
    }
  }
  if (m_nParentId != -1) {
    auto* parent = dynamic_cast<CProjectileBase*>(vortan::ResolveObject(m_nParentId));
    if (parent == nullptr) return;
    parent->OnChildImpact();
  }
  Dispose();
}

// ---- Falling.

void CProjectileFalling::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t,
                              int32_t) {
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  if (area == nullptr) {
    delete this;
    return;
  }
  CPoint point(x, y);
  // A target that resolves overrides the given point.
  if (const CAreaObject* target = vortan::ResolveObject(targetId)) point = target->m_pos;
  const CRect view = area->m_pViewport != nullptr ? area->m_pViewport->GetViewportRect() : CRect(0, 0, 0, 0);
  // The view's height is the starting height. Without a viewport it is 0, and the projectile has
  // no distance to fall.
  const int32_t h = view.bottom - view.top;
  CPoint start = point;
  // Shifts the start back by the whole drift: height 600 at speed 40 takes 15 steps, so a factor
  // of 4 starts it 60 to the left.
  if (m_bSideways) start.x = int32_t(start.x - h / SafeSpeed(m_nSpeed) * m_sidewaysFactor);
  if (!RegisterOrDelete()) return;
  AddToArea(area, start, h, m_drawCode);
  PlaySoundAtSelf(m_fireSound, m_bFireLoops != 0, false);
  m_fixedX = int32_t(int64_t(start.x) * 1024);
  m_fixedY = FixedY(start.y);
  m_targetPoint = point;
  m_direction = 0;
}

void CProjectileFalling::Update() {
  if (FrozenByTimeStop() || m_pArea == nullptr) return;
  m_animation.FrameAdvance();
  // Lands once the remaining height fits in one step: from 600 at speed 40, fourteen ticks lower
  // it to 40 and the fifteenth lands.
  if (m_posZ <= m_nSpeed) {
    if (m_bBurst) {
      CObjectIdList found(10);
      m_pArea->GetObjectsInRangeAll(m_pos, m_burstSpec, m_burstRadius, m_passability, found, 1, 0);
      m_pArea->GetObjectsInRange(m_pos, m_burstSpec, m_burstRadius, m_passability, found, 1, 0, 0);
      for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
        const int32_t id = found.GetNext(pos);
        const CAreaObject* object = vortan::ResolveObject(id);
        if (object == nullptr || !CAreaObject::IsScriptedKind(object->GetObjectType())) continue;
        // Type 1 is the instant kind. Each struck object gets a child of its own, carrying its own
        // copies of the effects.
        CProjectileBase* child = ProjectileFactory(1, nullptr);
        for (POSITION e = m_effects.GetHeadPosition(); e != nullptr;) {
          const auto* effect = static_cast<const CActiveEffect*>(m_effects.GetNext(e));
          if (effect->m_target == 9) continue;
          CActiveEffect* copy = effect->Copy();
          copy->m_flags |= 0x4;
          child->AddEffect(copy);
        }
        if (id == m_nTargetId && m_bSourceUnaffected != 0) {
          // This child was never fired and nothing else holds it, so it must be deleted here.
          delete child;
          continue;
        }
        // The child names this projectile as its source, so the burst has to come before OnImpact.
        child->Fire(m_pArea, m_id, id, object->m_pos, 50, 0);
      }
      for (const char* visual : {"SPCOMEX1", "SPCOMEX2"})
        CVEFComposite::Create(visual, m_pArea, m_pos, m_id, m_pos, m_posZ, 0, -1);
    }
    OnImpact();
    return;
  }
  if (m_nTargetId == -1) {
    m_posZ -= m_nSpeed;
    if (m_bSideways) m_pos.x += m_sidewaysFactor;
  } else {
    const CAreaObject* target = vortan::ResolveObject(m_nTargetId);
    if (target == nullptr || target->m_pArea != m_pArea) {
      RemoveAndDelete();
      return;
    }
    // Follows a moving target, so the fall ends where the target stands then.
    m_pos = target->m_pos;
    m_posZ -= m_nSpeed;
    // Recomputed from the remaining height instead of accumulated: 400 left at speed 40 with
    // factor 4 puts it 40 to the left, shrinking to nothing as it lands.
    if (m_bSideways) m_pos.x = int32_t(target->m_pos.x - int64_t(m_posZ) / SafeSpeed(m_nSpeed) * m_sidewaysFactor);
  }
  if (m_bSparks) LaySparkle();
  MoveSound(*this);
}
