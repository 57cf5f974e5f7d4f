// CProjectileAnimated: construction, the shared launch, the movement step, arrival and the flight of each tick.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/EffectMessages.h"
#include "area/effects/Sparkles.h"
#include "area/effects/VEFComposite.h"
#include "creature/AnimationVisuals.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/ProjectileMath_local.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"

namespace {

// Carries an animated projectile from launch to arrival: towards an object, to a fixed point, or
// along a straight line that strikes what it passes. LaunchShared picks start, height, flight
// length and lifetime and puts the object in its area; Update then homes through StepTowards or
// moves through FlyStraight, and ends in OnImpact or removal. The position is held twice, as whole
// pixels in m_pos and in 1/1024 units in m_fixedX and m_fixedY, with y stretched by 4/3, so code
// that moves the object must set both. Launch, impact and Update can delete the object; nothing
// may touch it afterwards.
constexpr int32_t kMaxSurfaceHeight = 512;
// Update counts this value down like any other lifetime, so it amounts to 32767 ticks.
// LaunchShared also compares against it to see whether a real lifetime was set.
constexpr int16_t kUnlimitedLifetime = 0x7FFF;

using vortan::projectiles::FixedY;
using vortan::projectiles::PixelY;
using vortan::projectiles::SafeSpeed;

}  // namespace

CProjectileAnimated::CProjectileAnimated(const CResRef& animation) : CProjectileBase() {
  m_nSpeed = 20;
  m_secondarySpeed = 20;
  m_animation.SetResRef(animation);
  m_nSourceId = 0, m_nTargetId = 0;
  m_lifetime = kUnlimitedLifetime;
  m_facings = 1;
  m_bVisible = 1;
  m_bTintByLight = 1;
  m_renderFlags = 0x20000;
}

CProjectileAnimated::CProjectileAnimated(const ProFileRecord& pro) : CProjectileBase(pro) {
  m_nSourceId = 0, m_nTargetId = 0;
  if (m_extendedFlags & 0x200000) {
    // The wobble limits are in the 1/1024 units of the step. Speed 20 gives w = 20480, so
    // StepTowards changes each step by -40 to just under +20 units per axis.
    const int32_t w = int32_t(std::clamp<int64_t>(int64_t(m_nSpeed) * 1024, INT32_MIN / 2, INT32_MAX / 2));
    m_wobbleLowX = m_wobbleLowY = -2 * w;
    m_wobbleHighX = m_wobbleHighY = w;
  }
  // Only a request at this point: LaunchShared works out the lifetime once the distance is known,
  // then clears the flag.
  m_bLifetimeFromDistance = (m_extendedFlags & 0x20000000) ? 1 : 0;
  m_lifetime = (m_extendedFlags & 0x20000) ? 50 : kUnlimitedLifetime;
  m_bVisible = 1;
  m_shownFacing = 0;
  m_renderFlags = 0x20000;
  const uint32_t af = pro.animationFlags;
  if (pro.animation.IsValid()) {
    m_animation.SetResRef(pro.animation);
    m_animation.SequenceSet(pro.animationSequence);
    // Colour ranges win over a palette bitmap; a file that sets both has its bitmap ignored.
    if (af & 0x1) {
      for (uint16_t r = 0; r < 7; ++r) SetColorRange(r, pro.rangeColours[r]);
    } else if (pro.paletteBitmap.IsValid()) {
      m_paletteBitmap.SetResRef(pro.paletteBitmap);
      m_bPaletteBitmapUsed = 1;
    }
  } else {
    // Without an animation name a default one is loaded but hidden, so the frame and sequence
    // calls in Update still have an animation to work on.
    m_animation.SetResRef(CResRef("SPMAGMIS"));
    m_animation.SequenceSet(0);
    m_bVisible = 0;
  }
  if (af & 0x20) {
    m_bShadow = 1;
    m_shadow.SetResRef(pro.shadow);
    m_shadow.SequenceSet(pro.shadowSequence);
  }
  if (af & 0x2) {
    m_bSmoke = 1;
    m_smokePeriod = pro.smokePeriod;
    std::copy(pro.smokeColours, pro.smokeColours + 7, m_smokeColours);
    m_smokeTick = 0;
    m_smokeAnimation = pro.smokeAnimation;
  }
  if (af & 0x40) {
    m_bLightSpot = 1;
    m_lightWidth = pro.lightWidth;
    m_lightHeight = pro.lightHeight;
    m_lightIntensity = pro.lightIntensity;
  }
  m_bTintByLight = (af & 0x8) ? 1 : 0;
  m_bHeightMapOffset = (af & 0x10) ? 1 : 0;
  if (af & 0x80) m_renderFlags |= 0x8;
  if (af & 0x200) m_renderFlags |= 0x200;
  m_facings = pro.facings;
  for (int i = 0; i < 3; ++i) {
    m_trails[i] = pro.trails[i];
    m_trailPeriods[i] = pro.trailPeriods[i];
  }
  m_trailWord = pro.trailWord;
  m_flightTicks = 0;
}

CProjectileAnimated::~CProjectileAnimated() = default;

void CProjectileAnimated::SetColorRange(uint16_t range, uint16_t colour) {
  m_palette.SetRange(range, colour, vortan::ColorGradient());
  m_animation.SetPalette(m_palette);
}

// The freeze is compared with the projectile's own id, not its caster's. With no game object
// nothing counts as frozen.
bool CProjectileAnimated::FrozenByTimeStop() const {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_nFreezeCountdown > 0 && game->m_nFreezeOwnerId != m_id;
}

// Drops the result of the launch, so the caller can't tell whether the object still exists when
// this returns.
void CProjectileAnimated::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                               int32_t height, int32_t extra) {
  LaunchShared(area, sourceId, targetId, x, y, height, extra);
}

// Returns true only when the projectile is placed and still has a flight ahead. False mostly means
// that it has deleted itself, but the 0x8 kind also returns false while staying in its area to
// play out its animation. The height and the extra value passed in are ignored; the height is
// worked out here.
bool CProjectileAnimated::LaunchShared(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                                       int32_t, int32_t) {
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  if (area == nullptr) {
    delete this;
    return false;
  }
  // Where it goes and how tall the target is.
  CPoint dest(x, y);
  // The frame size assumed for a creature without an animation: half of it, 32, then serves as the
  // height to aim at.
  CRect frame(0, 0, 64, 64);
  CAreaObject* target = nullptr;
  CGameSprite* creatureTarget = nullptr;
  // Id -1 means a bare point. Any other id must resolve, or the launch is given up.
  if (targetId != -1) {
    target = vortan::ResolveObject(targetId);
    if (target == nullptr) {
      delete this;
      return false;
    }
    dest = target->m_pos;
    if (target->GetObjectType() == CAreaObject::kTypeCreature) {
      creatureTarget = vortan::ResolveCreature(targetId);
      if (creatureTarget != nullptr && creatureTarget->m_pAnimation != nullptr) {
        CPoint reference;
        creatureTarget->m_pAnimation->GetFrameRect(frame, reference, creatureTarget->m_posZ);
      }
    }
  }
  // The start point and the launch height.
  CPoint start = dest;
  int32_t height = 0;
  // Without the 0x1000 and 0x2000 bits the projectile leaves from its source, which must therefore
  // exist. With either bit it comes down from the height of the view and needs no source.
  if ((m_extendedFlags & 0x3000) == 0) {
    CAreaObject* source = vortan::ResolveObject(sourceId);
    if (source == nullptr) {
      delete this;
      return false;
    }
    height = GetLaunchHeight(source);
    if ((m_extendedFlags & 0x8) == 0) {
      GetLaunchPoint(sourceId, start, true);
      if (source->GetObjectType() == CAreaObject::kTypeCreature) {
        // Compares 16 by 12 pixel cells. A start at (100, 60) and a destination at (120, 70) are
        // cells (6, 5) and (7, 5), squared distance 1; up to 2, which takes in the diagonal
        // neighbours, the flight begins at the source's own position instead of its launch point.
        const int32_t cx = start.x / 16 - dest.x / 16, cy = start.y / 12 - dest.y / 12;
        if (int64_t(cx) * cx + int64_t(cy) * cy <= 2) start = source->m_pos;
      }
    } else if (targetId == -1) {
      start = CPoint(x, y);
    } else {
      GetLaunchPoint(targetId, start, true);
    }
  } else {
    const CRect view = area->m_pViewport != nullptr ? area->m_pViewport->GetViewportRect() : CRect(0, 0, 0, 0);
    height = view.bottom - view.top;
    start = dest;
    if (m_extendedFlags & 0x2000) {
      // The sideways distance covered during the fall: a view 600 high at speed 20 and secondary
      // speed 10 gives 600 / 20 * 10 = 300 pixels. Bit 0x1000 beside 0x2000 moves the start to the
      // left, 0x2000 alone to the right.
      const int64_t shift = int64_t(height) / SafeSpeed(m_nSpeed) * m_secondarySpeed;
      start.x = int32_t(start.x + ((m_extendedFlags & 0x1000) ? -shift : shift));
    }
  }
  // The visual that flies along.
  if (m_visualName.IsValid()) {
    m_visualId = CVEFComposite::Create(static_cast<const char*>(m_visualName.ToString()), area, start, targetId,
                                       CPoint(x, y), height, 1, m_nSpeed);
    Post(std::make_unique<CNetMessageCreateVisualEffect>(m_visualName, area->m_resRef, start.x, start.y, x, y,
                                                         int16_t(height), m_id, targetId));
  }
  const int64_t dx = int64_t(dest.x) - start.x, dy = int64_t(dest.y) - start.y;
  // A squared length, with 16/9 being the square of the 4/3 stretch of y: an offset of (30, 30)
  // gives 900 + 1600 = 2500. It is capped to fit the field.
  m_flightLength = int32_t(std::min<int64_t>(dx * dx + 16 * dy * dy / 9, INT32_MAX));
  if (m_bLifetimeFromDistance) {
    // For a squared length of 2500 and speed 20 this is 50 / 20 + 1 = 3 ticks.
    const int64_t root = int64_t(std::sqrt(float(m_flightLength)));
    m_lifetime = int16_t(std::min<int64_t>(root / SafeSpeed(m_nSpeed) + 1, kUnlimitedLifetime));
  }
  if (creatureTarget != nullptr) {
    // How far the projectile has to come down to reach the middle of the frame: launched at 50
    // towards a frame 64 high, 50 - 32 = 18. Update takes this off bit by bit as the distance
    // shrinks.
    m_arcHeight = m_arcOffset = int16_t(height - ((frame.bottom - frame.top) >> 1));
  } else {
    m_arcHeight = m_arcOffset = 0;
    // Any value but 0 will do: Update treats 0 as arrived and divides the arc by this length.
    m_flightLength = 1;
  }
  // From here on the object has an id, which the area, the sound and the impact code below may
  // rely on. After a failure it must not be touched.
  if (!RegisterOrDelete()) return false;
  AddToArea(area, start, height, m_drawCode);
  PlaySoundAtSelf(m_fireSound, m_bFireLoops != 0, false);
  m_fixedX = int32_t(int64_t(start.x) * 1024);
  m_fixedY = FixedY(start.y);
  m_targetPoint = dest;
  m_direction = GetDirectionTo(dest);
  m_bLifetimeFromDistance = 0;
  // This kind acts on the spot: it delivers its effects now and stays only to be seen. An
  // unlimited lifetime is replaced by one from the frame count, so 10 frames give 151 ticks.
  if (m_extendedFlags & 0x8) {
    if (m_lifetime == kUnlimitedLifetime)
      m_lifetime = int16_t(uint8_t(m_animation.GetFrameCount(m_animation.m_nCurrentSequence)) * 15 + 1);
    m_flightLength = 1;
    m_arcHeight = m_arcOffset = 0;
    OnImpact();
    return false;
  }
  // Straight flight fixes its step once, towards the point passed in, and doesn't home. From (0,
  // 0) to (30, 30) at speed 20 the stretched offset is (30, 40) and the length 50, so the step is
  // (12288, 16384), which is 12 pixels on each axis.
  if (m_extendedFlags & 0x2) {
    const int64_t sdx = int64_t(x) - m_pos.x;
    const int64_t sdy = int64_t(4) * y / 3 - int64_t(4) * m_pos.y / 3;
    const int64_t length = int64_t(std::sqrt(double(sdx * sdx + sdy * sdy)) + 0.5);
    if (length == 0) {
      // Without a direction there is no step to compute; lifetime 0 lets the next Update remove
      // the projectile, unless bit 0x80 of m_flags stops the countdown.
      m_lifetime = 0;
      return true;
    }
    m_stepX = int32_t(sdx * 1024 * m_nSpeed / length);
    m_stepY = int32_t(sdy * 1024 * m_nSpeed / length);
  }
  return true;
}

// Aims anew from the present position on each call, so a moving target is followed. Drift and
// wobble are added to the aimed step and don't carry over into the next aim.
void CProjectileAnimated::StepTowards(const CPoint& to) {
  const CPoint from(m_pos.x, int32_t(int64_t(4) * m_pos.y / 3));
  const CPoint dest(to.x, int32_t(int64_t(4) * to.y / 3));
  m_direction = uint16_t(CGameSprite::GetDirection(from, dest) & 15);
  const int64_t dx = int64_t(to.x) - m_pos.x;
  const int64_t dy = int64_t(dest.y) - from.y;
  const int64_t length = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
  if (length == 0) {
    // Already on the point: a tiny step avoids dividing by zero. m_targetPoint stays as it was,
    // which is why Update sets it again after the call.
    m_stepX = 1, m_stepY = 1;
  } else {
    m_targetPoint = to;
    m_stepX = int32_t(m_driftX + dx * 1024 * m_nSpeed / length);
    m_stepY = int32_t(m_driftY + dy * 1024 * m_nSpeed / length);
    if (int64_t(m_wobbleHighX) - m_wobbleLowX > 0)
      m_stepX = int32_t(m_stepX + m_wobbleLowX + ((int64_t(vortan::Rand15()) * (int64_t(m_wobbleHighX) - m_wobbleLowX)) >> 15));
    if (int64_t(m_wobbleHighY) - m_wobbleLowY > 0)
      m_stepY = int32_t(m_stepY + m_wobbleLowY + ((int64_t(vortan::Rand15()) * (int64_t(m_wobbleHighY) - m_wobbleLowY)) >> 15));
  }
  m_fixedX = int32_t(int64_t(m_fixedX) + m_stepX);
  m_fixedY = int32_t(int64_t(m_fixedY) + m_stepY);
  // Brings the drift towards 0 without crossing it: 100 with a decay of 30 becomes 70, 40, 10 and
  // then 0.
  auto decay = [this](int32_t& v) {
    const int32_t d = m_driftDecay;
    if (v < 0) v = v > -d ? 0 : v + d;
    else if (v > 0) v = v < d ? 0 : v - d;
  };
  decay(m_driftX);
  decay(m_driftY);
  // The pixels are derived from the finer position, so fractions aren't lost: steps of 1536 move 1
  // pixel, then 2. The shift rounds down, which makes a position just left of the area come out as
  // -1 and not 0.
  m_pos.x = m_fixedX >> 10;
  m_pos.y = PixelY(m_fixedY);
  if (m_visualId != -1) {
    if (CAreaObject* visual = vortan::ResolveObject(m_visualId)) visual->m_posZ = m_posZ;
  }
}

// Delivers the effects once, however often it is called. The 0x8 kind gets here again on later
// ticks, as it stands on its target; Impacted() then stops a second delivery, and its lifetime
// ends it. Other kinds are gone after this call.
void CProjectileAnimated::OnImpact() {
  if (!Impacted()) {
    ArrivalCommon();
    if (m_screenShake != 0) {
      // The amplitude is the low byte taken as signed: 0x0105 gives 5.
      const int16_t amplitude = int16_t(int8_t(m_screenShake & 0xFF));
      Post(std::make_unique<CNetMessageScreenShake>(m_id, m_id, m_screenShake, amplitude, amplitude, 1));
    }
    DeliverEffects();
  }
  Impacted() = 1;
  if ((m_extendedFlags & 0x8) == 0) {
    if (m_pArea != nullptr) RemoveAndDelete();
    else Dispose();
  }
}

void CProjectileAnimated::LaySparkle() {
  auto* sparkle = new CSparkleEffect(m_sparkColour, 1, 25);
  sparkle->Place(m_pArea, m_pos, m_posZ, m_drawCode);
}

void CProjectileAnimated::LaySmoke() {
  // The three puffs trail behind: 4/3, 1 and 2/3 of a step back.
  static constexpr int32_t kBackNum[3] = {4, 3, 2}, kBackDen = 3;
  for (int i = 0; i < 3; ++i) {
    // Each random value is 0 to 4, so a puff is shifted by -2 to +2 pixels on each axis.
    const int32_t r = (vortan::Rand15() * 5) >> 15, r2 = (vortan::Rand15() * 5) >> 15;
    const int64_t px = int64_t(m_pos.x - 2 + r) * 1024 - int64_t(m_stepX) * kBackNum[i] / kBackDen;
    const int64_t py = int64_t(m_pos.y - 2 + r2) * 1024 - int64_t(m_stepY) * kBackNum[i] / kBackDen;
    CCreatureAnimationBurstVisual* puff = CCreatureAnimationBurstVisual::Create(
        m_smokeAnimation, m_nProjectileId, m_smokeColours, std::string(), m_pArea, int32_t(px), int32_t(py), -m_posZ, 0,
        0, 0, 0, 1, false, m_drawCode);
    if (puff != nullptr && (m_flags & 0x40) != 0) puff->m_permanent = 1;
  }
}

void CProjectileAnimated::Update() {
  if (FrozenByTimeStop() || m_pArea == nullptr) return;
  // Kept from before the move, because the trail visuals are laid where the projectile was.
  const CPoint start = m_pos;
  // Animation, with the flying and ending sequences of the timed kinds.
  if ((m_extendedFlags & 0x20000) == 0) {
    m_animation.FrameAdvance();
  } else {
    // Timed kinds play sequence 0 first, then repeat s, and finish with 2 * s. With bit 0x80 and 9
    // sequences s is 3, so they fly in 3 and end in 6.
    uint16_t s = 1;
    if (m_extendedFlags & 0x80) s = uint16_t(m_animation.GetSequenceCount() / 3);
    if (m_lifetime > 0) {
      if (m_animation.IsLastFrame()) {
        m_animation.SequenceSet(s);
        m_animation.FrameSet(0);
      } else {
        m_animation.FrameAdvance();
      }
    } else {
      // Holds off the removal further down: the countdown takes 1 back to 0, and the next tick
      // comes here again until the ending sequence shows its last frame.
      m_lifetime = 1;
      if (m_animation.m_nCurrentSequence == 2 * s) {
        if (m_animation.IsLastFrame()) {
          RemoveAndDelete();
          return;
        }
        m_animation.FrameAdvance();
      } else {
        m_animation.SequenceSet(uint16_t(2 * s));
        m_animation.FrameSet(0);
      }
    }
  }
  if (m_bShadow) m_shadow.FrameAdvance();
  if (m_bSmoke) {
    const uint8_t before = m_smokeTick++;
    // The value before the increment is compared, so a period of 3 lays smoke on every fourth
    // tick.
    if (before == m_smokePeriod) {
      m_smokeTick = 0;
      LaySmoke();
    }
  }
  if ((m_flags & 0x80) == 0) {
    // Tests before it decrements: a lifetime of 0 ends the flight in this tick, a lifetime of 3
    // allows three more.
    if (m_lifetime-- == 0) {
      RemoveAndDelete();
      return;
    }
  }
  if (m_extendedFlags & 0x2) {
    // Straight flyers skip the arrival test and the homing below; leaving the area, a wall or
    // their lifetime ends them.
    if (FlyStraight()) RemoveAndDelete();
    return;
  }
  const int64_t ax = int64_t(m_pos.x) - m_targetPoint.x, ay = int64_t(m_pos.y) - m_targetPoint.y;
  const int64_t d2 = ax * ax + ay * ay;
  // Arrival counts within one step and a pixel, so a fast projectile doesn't jump over its target.
  // At speed 20 the limit is 21 * 21 = 441; an offset of (15, 14) gives 421 and hits.
  const int64_t reach = int64_t(m_nSpeed) + 1;
  if (d2 <= reach * reach) {
    m_pos = m_targetPoint;
    m_fixedX = int32_t(int64_t(m_pos.x) * 1024);
    m_fixedY = FixedY(m_pos.y);
    OnImpact();
    return;
  }
  // Also guards the division by m_flightLength in the arc below.
  if (m_flightLength == 0) {
    OnImpact();
    return;
  }
  if (m_nTargetId == -1) {
    // Sinks by its speed but stops above the ground: 50 at speed 20 goes to 30, then stays at 10.
    if (m_nSpeed < m_posZ) m_posZ -= m_nSpeed;
    StepTowards(m_targetPoint);
  } else {
    CAreaObject* target = vortan::ResolveObject(m_nTargetId);
    // A target that is gone or has changed area ends the flight without an impact, so no effects
    // are delivered.
    if (target == nullptr || target->m_pArea != m_pArea) {
      RemoveAndDelete();
      return;
    }
    bool heightDone = true;
    if (m_heightFollowsTarget == 0) {
      // The share of the arc still left, by squared distance. With arc height 18 and length 10000,
      // a squared distance of 2500 leaves 4, so a launch height of 50 has come down by 14 to 36.
      // m_arcOffset remembers what was already applied.
      const int32_t arc = int32_t(int64_t(m_arcHeight) * uint16_t(d2) / m_flightLength);
      m_posZ += arc - m_arcOffset;
      m_arcOffset = int16_t(arc);
    } else {
      CGameSprite* creature = target->GetObjectType() == CAreaObject::kTypeCreature
                                  ? vortan::ResolveCreature(m_nTargetId)
                                  : nullptr;
      if (creature != nullptr && creature->m_pAnimation != nullptr) {
        CRect rect;
        CPoint reference;
        creature->m_pAnimation->GetFrameRect(rect, reference, creature->m_posZ);
        const int32_t middle = (rect.bottom - rect.top) / 2;
        // One unit per tick towards the middle; the sign of m_arcHeight tells whether the launch
        // was below or above it.
        if (m_posZ != middle) m_posZ += m_arcHeight < 0 ? 1 : -1;
      } else {
        heightDone = false;
      }
    }
    if (heightDone && (m_bLightSpot || m_bShadow)) {
      CRect bounds;
      CPoint reference;
      GetDrawBounds(bounds, reference, m_posZ);
      const int32_t h = bounds.bottom - bounds.top;
      // Keeps the drawn rectangle below 512 rows: at 520 the projectile is lowered by 9, though
      // not under 0.
      if (h >= kMaxSurfaceHeight) m_posZ = std::max(0, m_posZ - (h - kMaxSurfaceHeight + 1));
    }
    StepTowards(target->m_pos);
    m_targetPoint = target->m_pos;
  }
  if (m_bSparks) LaySparkle();
  m_travelSound.SetPosition(m_pos.x, m_pos.y, m_posZ);
  ++m_flightTicks;
  for (int i = 0; i < 3; ++i) {
    // A period of 0 turns a slot off and must be tested before the remainder. One trail at most is
    // laid per tick, the lower slot first: with periods 2 and 3, tick 6 uses the first.
    if (m_trailPeriods[i] != 0 && m_flightTicks % m_trailPeriods[i] == 0) {
      CVEFComposite::Create(static_cast<const char*>(m_trails[i].ToString()), m_pArea, start, m_id, start, m_posZ, 0,
                            0);
      break;
    }
  }
}

// Returns true when the flight is over and leaves the removal to Update. Walls are tested only on
// entering another cell.
bool CProjectileAnimated::FlyStraight() {
  const CPoint before = m_pos;
  const CPoint cell(m_pos.x / 16, m_pos.y / 12);
  m_fixedX = int32_t(int64_t(m_fixedX) + m_stepX);
  m_fixedY = int32_t(int64_t(m_fixedY) + m_stepY);
  m_pos.x = m_fixedX >> 10;
  m_pos.y = PixelY(m_fixedY);
  if (m_pos.x < 0 || m_pos.y < 0 || m_pos.x >= m_pArea->m_nAreaWidth || m_pos.y >= m_pArea->m_nAreaHeight) return true;
  if (CPoint(m_pos.x / 16, m_pos.y / 12) != cell) {
    if (!m_pArea->CheckLineOfSight(before, m_pos, m_passability, 0, 0x7FFF)) {
      if ((m_extendedFlags & 0x1) == 0) return true;
      // The rebound that takes the count below 0 still happens; it merely clears the bit, so a
      // count of 2 allows three rebounds.
      if (--m_bounceCount < 0) m_extendedFlags &= ~0x1u;
      Rebound();
    }
    if (m_bSparks) LaySparkle();
  }
  // Looks for objects on odd lifetimes, every second tick while the lifetime is counting down.
  if ((m_lifetime & 1) != 0) {
    CObjectIdList found(10);
    const int16_t range = int16_t(std::max<int32_t>(m_secondarySpeed - 1, 0));
    m_pArea->GetObjectsInRangeAll(m_pos, CScriptObjectSpec::ANYONE, range, m_passability, found, 1, 0);
    m_pArea->GetObjectsInRange(m_pos, CScriptObjectSpec::ANYONE, range, m_passability, found, 1, 0, 0);
    StrikePassed(found);
  }
  m_travelSound.SetPosition(m_pos.x, m_pos.y, m_posZ);
  return false;
}

// Turns back the axis with the larger step first. If the cell behind on that axis is blocked too,
// it tries the other axis, and reverses both when that doesn't lead to open ground.
void CProjectileAnimated::Rebound() {
  auto blocked = [this](int32_t x, int32_t y) {
    uint16_t terrain = 0;
    return m_pArea->m_searchMap.GetCellCost(CPoint(x / 16, y / 12), m_passability, terrain, false) == 0xFF;
  };
  auto reverseX = [this]() {
    // Two steps are taken off, one to undo the move into the wall and one to go back: at 10 pixels
    // with a step of 2 the result is 6.
    m_fixedX = int32_t(int64_t(m_fixedX) - 2 * int64_t(m_stepX));
    m_stepX = -m_stepX;
    m_pos.x = m_fixedX >> 10;
  };
  auto reverseY = [this]() {
    m_fixedY = int32_t(int64_t(m_fixedY) - 2 * int64_t(m_stepY));
    m_stepY = -m_stepY;
    m_pos.y = PixelY(m_fixedY);
  };
  if (std::abs(int64_t(m_stepX)) < std::abs(int64_t(m_stepY))) {
    const int32_t backY = PixelY(int32_t(int64_t(m_fixedY) - 2 * int64_t(m_stepY)));
    bool done = false;
    if (blocked(m_pos.x, backY)) {
      reverseX();
      done = !blocked(m_pos.x, m_pos.y);
    }
    if (!done) reverseY();
  } else {
    const int32_t backX = int32_t((int64_t(m_fixedX) - 2 * int64_t(m_stepX)) >> 10);
    bool done = false;
    if (blocked(backX, m_pos.y)) {
      reverseY();
      done = !blocked(m_pos.x, m_pos.y);
    }
    if (!done) reverseX();
  }
  const CPoint next(int32_t((int64_t(m_fixedX) + m_stepX) >> 10),
                    PixelY(int32_t(int64_t(m_fixedY) + m_stepY)));
  m_direction = GetDirectionTo(next);
}

// Effects with target 9 go to the source, once per call, with the first object that qualifies. The
// rest go to each object that isn't protected. Messages carry copies, since the projectile keeps
// its effects for later strikes.
void CProjectileAnimated::StrikePassed(const CObjectIdList& found) {
  bool first = true;
  for (POSITION pos = found.GetHeadPosition(); pos != nullptr;) {
    const int32_t id = found.GetNext(pos);
    CAreaObject* object = vortan::ResolveObject(id);
    if (object == nullptr || !CAreaObject::IsScriptedKind(object->GetObjectType())) continue;
    const bool skip = IsProtectedTarget(*object);
    for (POSITION e = m_effects.GetHeadPosition(); e != nullptr;) {
      const auto* effect = static_cast<const CActiveEffect*>(m_effects.GetNext(e));
      const bool toSource = effect->m_target == 9;
      if (toSource ? !first : skip) continue;
      auto message = std::make_unique<CNetMessageAddEffect>(toSource ? m_nSourceId : id,
                                                            std::unique_ptr<CActiveEffect>(effect->Copy()), 0);
      message->m_callerId = m_nSourceId;
      Post(std::move(message));
    }
    first = false;
  }
}

// Gives the rectangle that holds the raised animation, the shadow on the ground and the light
// spot, with the reference point common to them. A 40 by 40 frame centred at (20, 30) and raised
// by 50, with a 20 by 10 shadow centred at (10, 5), gives 40 by 85 and the reference (20, 80).
void CProjectileAnimated::GetDrawBounds(CRect& rect, CPoint& reference, int32_t height, CVidCell* cell) {
  CVidCell& anim = cell != nullptr ? *cell : m_animation;
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  anim.GetFrameSize(w, h);
  anim.GetFrameCenterPoint(cx, cy);
  if (!m_bLightSpot && !m_bShadow) {
    rect = CRect(0, 0, w, h);
    reference = CPoint(cx, cy);
    return;
  }
  // Facings 5 to 11 reuse the sequences of the opposite vertical half when there are five, so the
  // centre is mirrored: 30 in a frame 40 high becomes 10.
  if (m_bLightSpot && m_facings == 5 && m_shownFacing >= 5 && m_shownFacing <= 11) cy = h - cy;
  // The animation raised by the height.
  int32_t refX = cx, refY = cy + height;
  int32_t farX = w - cx, farY = h - cy - height;
  if (m_bShadow) {
    int32_t sw = 0, sh = 0, sx = 0, sy = 0;
    m_shadow.GetFrameSize(sw, sh);
    m_shadow.GetFrameCenterPoint(sx, sy);
    refX = std::max(refX, sx), refY = std::max(refY, sy);
    farX = std::max(farX, sw - sx), farY = std::max(farY, sh - sy);
  }
  if (m_bLightSpot) {
    refX = std::max(refX, m_lightWidth), refY = std::max(refY, m_lightHeight);
    farX = std::max(farX, m_lightWidth), farY = std::max(farY, m_lightHeight);
  }
  reference = CPoint(refX, refY);
  rect = CRect(0, 0, refX + std::max(farX, 0), refY + std::max(farY, 0));
}

// Folds 16 directions onto the sequences present: 14 becomes 2, and with five facings 11 becomes 5
// and then 3. A cell passed in is set every time and leaves m_shownFacing alone, which describes
// the projectile's own animation.
void CProjectileAnimated::SelectDirectionSequence(CVidCell* cell) {
  CVidCell& target = cell != nullptr ? *cell : m_animation;
  if (m_facings <= 1 || (cell == nullptr && m_shownFacing == m_direction)) return;
  uint16_t sequence = m_direction;
  if (sequence > 8) sequence = uint16_t(16 - sequence);
  if (m_facings == 5 && sequence > 4) sequence = uint16_t(8 - sequence);
  target.SequenceSet(sequence);
  if (cell == nullptr) m_shownFacing = m_direction;
}
