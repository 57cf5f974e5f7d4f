// CProjectileArea landed: the per-tick pulses and re-binding, the jump of time, the three detonation methods, the children and the visuals, and the area record.
#include <algorithm>
#include <climits>
#include <cstring>

#include "area/AreaRecordBlocks.h"
#include "area/Formation.h"
#include "area/GameArea.h"
#include "area/effects/AreaBurst.h"
#include "area/effects/VEFComposite.h"
#include "creature/AnimationVisuals.h"
#include "creature/CreatureFile.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"
#include "render/image/PolygonFill.h"
#include "rules/tables/CGameRules.h"

namespace {

// Runs an area projectile once it has landed: Update counts down to each pulse, and Detonate picks
// a rectangle, a spread of rays or a circle. The rectangle and the circle pass the objects found
// to AffectObjects, which filters them, charges the hit budget and fires a child projectile at
// each one left; the spread fires its children outwards. ShowDetonation adds sound, burst, puffs
// and secondary visuals, and can send the projectile flying again. The result of Detonate matters
// to Update, which lowers the trigger count only on true. WriteAreaRecord stores the state that
// CreateFromResRef reads back.
constexpr uint32_t kTimeAwayLimit = 900;
constexpr uint8_t kDetonationChannel = 14;
constexpr uint8_t kNoBurst = 255, kBurstWithHitFlags = 254;
// The cost of a creature against a hit budget that counts levels, by its
// average level; level 9 and above is never affected.
constexpr int32_t kLevelCost[9] = {1, 1, 2, 2, 2, 10, 10, 20, 20};

int32_t Random15() { return int32_t(vortan::Rand15() & 0x7FFF); }

// A copy of the effect for a child: the spell-level protections ignore it
// (bit 0x4) and it names the child's projectile.
CActiveEffect* ChildCopy(const CActiveEffect& e, uint16_t projectileId) {
  CActiveEffect* copy = e.Copy();
  copy->m_flags |= 0x4;
  copy->m_projectileType = projectileId;
  return copy;
}

}  // namespace

void CProjectileArea::Update() {
  if (m_pArea != nullptr &&
      std::find(std::begin(kCountedIds), std::end(kCountedIds), m_nProjectileId) != std::end(kCountedIds))
    ++m_pArea->m_counters[4];
  // A record read back from an area file finds its caster by party slot.
  if (m_bRebindPending && m_casterSlot != 0xFF) {
    // Cleared before the lookup, so it is tried once; if the slot is empty the source stays as it
    // was.
    m_bRebindPending = 0;
    const CMerGame* game = vortan::GetGame();
    const int32_t id = game != nullptr && m_casterSlot < game->m_nPartySize ? game->GetCharacterSlotId(m_casterSlot)
                                                                            : -1;
    if (id != -1) {
      m_nSourceId = id;
      // The effects carry their own source id and must be changed along with the projectile's.
      for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;)
        static_cast<CActiveEffect*>(m_effects.GetNext(pos))->m_sourceId = id;
    }
  }
  if (!m_bLanded) {
    CProjectileAnimated::Update();
    return;
  }
  if (FrozenByTimeStop()) return;
  if (m_bVisibleLanded) {
    m_animation.FrameAdvance();
    if (m_bShadow) m_shadow.FrameAdvance();
    // With the frame gate neither pulses nor the countdown run until the animation reaches frame
    // 29.
    if (m_bFrameGate && m_animation.m_nCurrentFrame < 29) return;
  }
  // The tick that detonates doesn't count down, so an interval of 3 gives a pulse every fourth
  // tick.
  if (m_pulseCountdown == 0) {
    m_pulseCountdown = m_pulseInterval;
    // The count only goes down while above 0: a triggering pulse at 0 must
    // not wrap it round and keep the trap for ever.
    if (Detonate(0) && m_triggerCount > 0) --m_triggerCount;
    // Tested even when the pulse found nothing, so a count of 0 ends the projectile at its first
    // pulse.
    if (m_triggerCount == 0) RemoveAndDelete();
    return;
  }
  // Between pulses, mode 1 catches creatures that have come in since; it doesn't use up the
  // trigger count.
  if (!m_bNoPulseTest) Detonate(1);
  --m_pulseCountdown;
}

// Up to 900 ticks change nothing. Beyond that a trap still in flight is put down at its target,
// and other projectiles are taken out of the area; false reports this, and the object itself isn't
// deleted here.
bool CProjectileArea::AdvanceTime(uint32_t ticks) {
  if (ticks <= kTimeAwayLimit) return true;
  if (m_bTrap && m_objectType == CAreaObject::kTypeProjectile) {
    if (m_bLanded) return true;
    m_pos = m_targetPoint;
    m_fixedX = int32_t(int64_t(m_pos.x) * 1024);
    m_fixedY = int32_t(int64_t(m_pos.y) * 4096 / 3);
    OnImpact();
    return true;
  }
  RemoveFromArea();
  return false;
}

// Adds to the list without clearing it, joining the results of two area searches. Draw code 0
// searches from the projectile's place in the draw list, other codes search by position.
void CProjectileArea::FindInRange(int16_t radius, bool sight, std::vector<int32_t>& out) const {
  if (m_pArea == nullptr) return;
  CObjectIdList ids(10);
  const int32_t match = m_bMatchOption;
  if (m_drawCode == 0)
    m_pArea->GetObjectsInRangeFromList(GetDrawListPos(), m_pos, m_targetSpec, radius, m_passability, ids, sight,
                                       match);
  else
    m_pArea->GetObjectsInRangeAll(m_pos, m_targetSpec, radius, m_passability, ids, sight, match);
  m_pArea->GetObjectsInRange(m_pos, m_targetSpec, radius, m_passability, ids, sight, 0, match);
  for (POSITION p = ids.GetHeadPosition(); p != nullptr;) out.push_back(ids.GetNext(p));
}

// Effects with target 9 are sent to the source straight away, and only if first is set; the child
// gets copies of the others. Its fire sound is cleared, so a detonation on many objects doesn't
// play it for each. Null means that the nesting was refused.
CProjectileBase* CProjectileArea::MakeChild(bool first) {
  CProjectileBase* child = MakeNested(uint16_t(m_childId + 1));
  if (child == nullptr) return nullptr;
  child->m_fireSound = CResRef();
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
    if (e->m_target == 9) {
      if (!first) continue;
      auto message = std::make_unique<CNetMessageAddEffect>(m_nSourceId, std::unique_ptr<CActiveEffect>(e->Copy()), 0);
      message->m_callerId = m_nSourceId;
      Post(std::move(message));
      continue;
    }
    child->m_effects.AddTail(ChildCopy(*e, child->m_nProjectileId));
  }
  return child;
}

// The circle flag turns on the tests that need a centre: the mode 1 check and the cone. False
// means that an id no longer resolves; the loop stops there, the budget isn't stored and the
// caller skips ShowDetonation.
bool CProjectileArea::AffectObjects(const std::vector<int32_t>& found, int32_t pulseMode, bool circle,
                                    bool& affected) {
  // A working copy, so each detonation starts with the full budget, unless bit 0x200000 stores the
  // rest at the end.
  int64_t budget = m_hitBudget;
  bool first = true;
  const CGameRules* rules = vortan::GetActiveRules();
  for (int32_t id : found) {
    if (circle ? (m_bCone || m_bSourceUnaffected) && id == m_nSourceId : m_bSourceUnaffected && id == m_nSourceId)
      continue;
    CAreaObject* object = vortan::ResolveObject(id);
    if (object == nullptr) return false;
    if (!CAreaObject::IsScriptedKind(object->GetObjectType())) continue;
    CGameSprite* creature =
        object->GetObjectType() == CAreaObject::kTypeCreature ? dynamic_cast<CGameSprite*>(object) : nullptr;
    const CPoint point = creature != nullptr ? creature->m_ptTriggerPoint : object->m_pos;
    if (creature != nullptr && m_check1Row != 0 && (m_extendedFlags & 0x40000000u) != 0 && rules != nullptr) {
      auto check = [&](uint16_t row, uint16_t value, uint32_t invert) {
        bool r = rules->EvaluateSplProt(row, creature, creature, value);
        if (m_extendedFlags & invert) r = !r;
        return r;
      };
      const bool r1 = check(m_check1Row, m_check1Value, 0x2000000u);
      // With this bit either check exempts the creature; without it both must hold, and a second
      // row of 0 leaves the decision to the first check.
      if (m_extendedFlags & 0x8000000u) {
        if (r1 || check(m_check2Row, m_check2Value, 0x4000000u)) continue;
      } else if (r1) {
        if (m_check2Row == 0 || check(m_check2Row, m_check2Value, 0x4000000u)) continue;
      }
    }
    // Passes over a creature whose last trigger point lies inside the trigger radius and in sight,
    // as it was there before. The 16/9 makes the circle an ellipse on screen: with radius 100 it
    // reaches 75 pixels up or down.
    if (circle && pulseMode == 1) {
      const int64_t dx = int64_t(point.x) - m_pos.x, dy = int64_t(point.y) - m_pos.y;
      const int64_t r = m_triggerRadius;
      if (dx * dx + 16 * dy * dy / 9 <= r * r &&
          m_pArea->CheckLineOfSight(m_pos, point, m_passability, 0, int16_t(m_triggerRadius)) != 0)
        continue;
    }
    if (circle && m_bCone) {
      const CPoint v(m_targetPoint.x - m_pos.x, m_targetPoint.y - m_pos.y);
      const CPoint w(object->m_pos.x - m_pos.x, object->m_pos.y - m_pos.y);
      if (m_coneAngle <= 180) {
        if (!IsWithinConeAngle(v, m_coneAngle, w)) continue;
      } else if (IsWithinConeAngle(CPoint(-v.x, -v.y), 360 - m_coneAngle, w)) {
        continue;
      }
    }
    // Pulses between detonations pass over it while it stays here.
    if (creature != nullptr) creature->m_ptTriggerPoint = creature->m_pos;
    affected = true;
    CProjectileBase* child = MakeChild(first);
    if (child == nullptr) continue;  // refused for its nesting (logged)
    if (m_bBudgetPerBurst) {
      bool turnedAway = budget <= 0;
      if (turnedAway) {
        // The child hasn't been fired or registered, so it is still owned here. A spent budget
        // ends the loop, while a creature that costs too much is skipped and cheaper ones may
        // follow.
        delete child;
        break;
      }
      int64_t cost = 1;
      if ((m_areaFlags2 & 0x400) != 0 && creature != nullptr) {
        // Here the budget counts hit points: a creature is passed over if it has more than
        // m_hitBudgetSides or more than what is left.
        if (m_areaFlags2 & 0x8000) {
          cost = int16_t(creature->m_baseStats.U16(CCreatureFileHeader::kHitPoints));
          turnedAway = cost > m_hitBudgetSides || cost > budget;
        } else {
          const uint16_t level = creature->GetLiveStats().GetAverageLevel(creature->m_liveTypeAI.m_Class);
          // A budget of 12 pays for level 6 (10) and level 3 (2), and is then spent. Capping the
          // index keeps the table read in range for high levels, which are turned away anyway.
          turnedAway = level > 8 || kLevelCost[std::min<uint16_t>(level, 8)] > budget;
          cost = level > 8 ? 0 : kLevelCost[level];
        }
      }
      if (turnedAway) {
        delete child;
        continue;
      }
      budget -= cost;
    }
    // The child starts from this projectile, not from the caster.
    child->Fire(m_pArea, m_id, id, object->m_pos.x, object->m_pos.y, 50, 0);
    // Normally the source's effects go out with the first child only; bit 0x80000000 repeats them
    // for each one.
    first = (m_extendedFlags & 0x80000000u) != 0;
  }
  if (m_extendedFlags & 0x200000) m_hitBudget = int32_t(std::clamp<int64_t>(budget, INT32_MIN, INT32_MAX));
  return true;
}

bool CProjectileArea::Detonate(int32_t pulseMode) {
  if (m_pArea == nullptr) return false;
  if (m_extendedFlags & 0x8000) return DetonateRectangle();
  if (m_rayCount != 0) return DetonateSpread();
  if (m_bTrap) {
    std::vector<int32_t> near;
    FindInRange(int16_t(m_triggerRadius), true, near);
    // Nobody near the trap: false keeps its trigger count for a later pulse.
    if (near.empty()) return false;
  }
  std::vector<int32_t> found;
  FindInRange(int16_t(m_effectRadius), !m_bNoSight, found);
  bool affected = false;
  if (!AffectObjects(found, pulseMode, true, affected)) return true;
  // A trap that affected nobody stays hidden, while other projectiles show each detonation.
  if (affected || !m_bTrap) ShowDetonation();
  return true;
}

bool CProjectileArea::DetonateRectangle() {
  // The corners are worked out once and kept, so the rectangle stays put even if the caster moves
  // later. Element 0 marks them as ready, 1 to 8 hold the x and y pairs.
  if (m_secondMethod[0] == 0) {
    const CAreaObject* source = vortan::ResolveObject(m_nSourceId);
    const CPoint from = source != nullptr ? source->m_pos : m_pos;
    const int16_t direction = int16_t(
        CGameSprite::GetDirection(CPoint(from.x, from.y * 4 / 3), CPoint(m_pos.x, m_pos.y * 4 / 3)) & 15);
    const int32_t rx = m_effectRadius, ry = m_triggerRadius;
    vortan::FormationPair corners[4] = {{-rx, -ry}, {rx, -ry}, {rx, ry}, {-rx, ry}};
    // Each of the 16 directions is 22.5 degrees, cut to whole ones: direction 3 gives 67.
    vortan::RotateFormation(corners, 4, int16_t(direction * 45 / 2));
    for (int i = 0; i < 4; ++i) {
      m_secondMethod[1 + 2 * i] = corners[i].x + m_targetPoint.x;
      m_secondMethod[2 + 2 * i] = corners[i].y + m_targetPoint.y;
    }
    m_secondMethod[0] = 1;
  }
  CPoint v[4];
  CRect bounds(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (int i = 0; i < 4; ++i) {
    v[i] = CPoint(m_secondMethod[1 + 2 * i], m_secondMethod[2 + 2 * i]);
    bounds.left = std::min(bounds.left, v[i].x), bounds.top = std::min(bounds.top, v[i].y);
    // One past the last corner, so that the bounds are exclusive on the right and at the bottom.
    bounds.right = std::max(bounds.right, v[i].x + 1), bounds.bottom = std::max(bounds.bottom, v[i].y + 1);
  }
  CObjectIdList ids(10);
  m_pArea->GetObjectsInPolygonAll(bounds, v, 4, ids);
  m_pArea->GetObjectsInPolygon(bounds, v, 4, ids);
  // The polygon searches take no specifier: the IDs are filtered here.
  std::vector<int32_t> found;
  for (POSITION p = ids.GetHeadPosition(); p != nullptr;) {
    const int32_t id = ids.GetNext(p);
    const CAreaObject* object = vortan::ResolveObject(id);
    if (object != nullptr && object->GetObjectSpec().Match(m_targetSpec, m_bMatchOption, !m_bMatchOption, 0))
      found.push_back(id);
  }
  if (found.empty()) {
    ShowDetonation();
    // The detonation is shown, but false keeps the trigger count from going down.
    return false;
  }
  bool affected = false;
  if (!AffectObjects(found, 0, false, affected)) return true;
  ShowDetonation();
  return true;
}

// The point on the circle of the trigger radius at this angle, as an offset from the centre.
CPoint CProjectileArea::RingOffset(int32_t angle) const {
  vortan::FormationPair ring{m_triggerRadius, m_triggerRadius};
  vortan::RotateFormation(&ring, 1, int16_t(angle % 360));
  return CPoint(ring.x, ring.y);
}

// Fires one child per ray at points on a ring, m_coneAngle apart: 8 rays at 45 degrees go all the
// way round. It doesn't search for targets, and effects with target 9 are left out.
bool CProjectileArea::DetonateSpread() {
  m_pos = m_targetPoint;
  int32_t angle = 0;
  for (uint32_t i = 1; i <= m_rayCount; ++i) {
    angle += m_coneAngle;
    CProjectileBase* child = MakeNested(uint16_t(m_childId + 1));
    if (child == nullptr) break;  // refused for its nesting (logged)
    child->m_fireSound = CResRef();
    for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
      const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
      if (e->m_target != 9) child->m_effects.AddTail(ChildCopy(*e, child->m_nProjectileId));
    }
    const CPoint ring = RingOffset(angle);
    if (auto* animated = dynamic_cast<CProjectileAnimated*>(child))
      animated->m_lifetime = int16_t(m_effectRadius / std::max<int32_t>(animated->m_nSpeed, 1) + 1);
    child->Fire(m_pArea, m_id, -1, m_targetPoint.x + ring.x, m_targetPoint.y + ring.y, m_posZ, m_sparkColour);
  }
  return true;
}

void CProjectileArea::ShowDetonation() {
  if (m_pArea == nullptr) return;
  if (m_detonationSound.IsValid()) {
    m_detonationSoundPlayer.Stop();
    m_detonationSoundPlayer.SetResRef(m_detonationSound);
    m_detonationSoundPlayer.SetChannel(kDetonationChannel, m_pArea->m_nSlot);
    m_detonationSoundPlayer.SetReleaseWhenDone(true);
    m_detonationSoundPlayer.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  }
  // The wandering kind: it changes its step, picks a new target and flies on while budget is left,
  // to land and detonate again.
  if (m_extendedFlags & 0x200000) {
    auto wobble = [](int32_t low, int32_t high) {
      return low + int32_t((int64_t(Random15()) * (int64_t(high) - low)) >> 15);
    };
    m_stepX += wobble(m_wobbleLowX, m_wobbleHighX);
    m_stepY += wobble(m_wobbleLowY, m_wobbleHighY);
    const int32_t half = m_triggerRadius / 2;
    // A random point in a square as wide as the trigger radius: for 100, from -50 to +49 on each
    // axis. It is taken only if its cell isn't blocked.
    const CPoint candidate(m_targetPoint.x - half + int32_t((int64_t(Random15()) * m_triggerRadius) >> 15),
                           m_targetPoint.y - half + int32_t((int64_t(Random15()) * m_triggerRadius) >> 15));
    uint16_t terrain = 0;
    if (m_pArea->m_searchMap.GetCellCost(CPoint(candidate.x / 16, candidate.y / 12), m_passability, terrain,
                                         false) != 0xFF)
      m_targetPoint = candidate;
    if (m_hitBudget > 0) m_bLanded = 0;
  }
  if (m_bSecondaryProjectile) {
    CProjectileBase* second = MakeNested(uint16_t(m_secondaryProjectile + 1));
    if (second == nullptr) {
      // Refused for its nesting (logged); the rest of the detonation shows.
    } else if (m_extendedFlags & 0x1) {
      if (auto* animated = dynamic_cast<CProjectileAnimated*>(second)) animated->m_lifetime = int16_t(m_pulseInterval);
      for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
        const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
        if (e->m_target == 9 && (m_extendedFlags & 0x80000000u) == 0) continue;
        second->AddEffect(e->Copy());
      }
      m_targetPoint = CPoint(int32_t((int64_t(m_fixedX) + m_stepX) >> 10),
                             int32_t((int64_t(m_fixedY) + m_stepY) * 3 / 4096));
      second->Fire(m_pArea, m_nTargetId, -1, m_targetPoint.x, m_targetPoint.y, m_posZ, m_sparkColour);
    } else {
      // Without bit 0x1 the second projectile is given none of this one's effects.
      second->Fire(m_pArea, m_nSourceId, m_nTargetId, m_targetPoint.x, m_targetPoint.y, 30, m_sparkColour);
    }
  }
  if (m_burstKind != kNoBurst && m_effectRadius != 0) {
    uint8_t colours[7];
    std::memset(colours, m_burstColour, sizeof colours);
    auto* burst = new CAreaBurst(m_burstKind, m_nProjectileId, colours, m_effectRadius, uint8_t(m_nSpeed), 1, m_flags,
                                 int16_t(uint16_t(m_pulseInterval * m_triggerCount)), m_bCone != 0, m_coneAngle,
                                 m_targetPoint);
    // The secondary animation is used once per detonation, either by the burst here or as a visual
    // of its own further down.
    if (!m_bShowSecondary && m_secondaryAnimation.IsValid())
      burst->SetAnimation(static_cast<const char*>(m_secondaryAnimation.ToString()), (m_areaFlags2 & 0x8) != 0);
    if (m_detonations[0].IsValid()) burst->PlaySound(static_cast<const char*>(m_detonations[0].ToString()));
    if (m_burstKind == kBurstWithHitFlags) burst->SetHitFlags(m_areaFlags2);
    if (m_burstNumerator != 0) {
      // 16 * numerator / divisor: 3 and 2 give 24. A divisor of 0 leaves the product undivided.
      uint16_t duration = uint16_t(16 * m_burstNumerator);
      if (m_burstDivisor != 0) duration = uint16_t(duration / m_burstDivisor);
      burst->m_baseParameter = int16_t(duration);
    }
    // A burst that cannot be placed deletes itself.
    burst->PlaceInArea(m_pArea, m_pos, m_posZ, m_drawCode);
    // Later detonations of this projectile make no further burst.
    m_burstKind = kNoBurst;
  }
  if (m_bPuffs) {
    uint8_t colours[7];
    std::memset(colours, 0x47, sizeof colours);
    // 10 to 25 puffs, each shifted by up to 5 pixels and with speed 3, 6 or 9.
    const int32_t puffs = 10 + ((Random15() * 16) >> 15);
    for (int32_t i = 0; i < puffs; ++i) {
      const int32_t dx = -5 + ((Random15() * 11) >> 15), dy = -5 + ((Random15() * 11) >> 15);
      const int32_t speed = (1 + ((Random15() * 3) >> 15)) * 3;
      CCreatureAnimationVisual::Create(m_puffAnimation, colours, std::string(), m_pArea,
                                       CPoint(m_pos.x + dx, m_pos.y + dy), CPoint(0, 0), -m_posZ, speed, 128, 32);
    }
  }
  if (m_bShowSecondary) {
    // Bit 0x4 shows this visual at the first detonation only.
    if (m_extendedFlags & 0x4) m_bShowSecondary = 0;
    const CAreaObject* source = (m_extendedFlags & 0x10) ? vortan::ResolveObject(m_nSourceId) : nullptr;
    // Shown at the caster with bit 0x10, or at the projectile if the caster is gone.
    const CPoint at = source != nullptr ? source->m_pos : m_pos;
    CVEFComposite::Create(static_cast<const char*>(m_secondaryAnimation.ToString()), m_pArea, at, m_id, at, 32, 1,
                          m_nSpeed);
  }
}

// Writes the 28 bytes in the order in which CreateFromResRef reads them; a change to one needs the
// same change in the other.
bool CProjectileArea::WriteAreaRecord(CAreaRecordBlocks& out) {
  // The images: at most as many as the 16-bit byte count can hold.
  CEffectList kept;
  // This list borrows the projectile's effects and doesn't copy them, so it must be emptied before
  // it goes out of scope.
  uint32_t n = 0, dropped = 0;
  for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
    auto* e = static_cast<CActiveEffect*>(m_effects.GetNext(pos));
    if (n < kMaxRecordImages) {
      kept.AddTail(e);
      ++n;
    } else {
      ++dropped;
    }
  }
  if (dropped != 0)
    vortan::LogError("Area projectile %s: %u effects do not fit its area record; %u written",
                     static_cast<const char*>(m_name.ToString()), dropped + n, n);
  std::unique_ptr<uint8_t[]> images;
  const uint32_t bytes = kept.Marshal(images, true, false, false);
  kept.RemoveAll();  // the effects stay the projectile's
  out.blocks[0].assign(images.get(), images.get() + bytes);
  // A projectile still in flight is stored at its target, because reading a record back makes it
  // landed.
  const CPoint at = m_bLanded ? m_pos : m_targetPoint;
  const CMerGame* game = vortan::GetGame();
  const int16_t slot = game != nullptr && m_nSourceId != -1 ? game->GetPortraitIndex(m_nSourceId) : -1;
  vortan::ByteWriter w;
  w.bytes(m_name.GetResRef(), CResRef::kSize);
  w.u32le(0);  // the writer fills the offset of the images
  w.u16le(uint16_t(bytes));
  w.u16le(uint16_t(m_nProjectileId + 1));
  w.u16le(m_pulseCountdown);
  w.u16le(m_triggerCount);
  w.u16le(uint16_t(at.x)), w.u16le(uint16_t(at.y)), w.u16le(uint16_t(m_posZ));
  w.u8(m_targetSpec.m_EnemyAlly);
  // 0xFF stands for a caster outside the party or none at all; Update then doesn't look for one.
  w.u8(slot < 0 ? 0xFF : uint8_t(slot));
  out.record = w.take();
  return true;
}
