// The debris and burst visuals: making them from the animation factory, their motion against walls, their ends and their drawing.
#include "creature/AnimationVisuals.h"

#include <algorithm>
#include <climits>

#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "area/objects/AmbientWorld.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

// The effect cells' 16-step direction (area/effects): 0 south, 4 west, 8
// north, 12 east; -1 for a zero length.
int32_t EffectDirectionOf(const CPoint& from, const CPoint& to);

namespace vortan {

// Every terrain costs 5 except 0, 10 and 13, whose 0xFF is the value both Update methods test for
// as a wall. Terrain 12 keeps the ordinary cost, so debris can fly over it and is only removed
// when it lands there.
void FillAnimationVisualCosts(uint8_t (&table)[16]) {
  std::fill(std::begin(table), std::end(table), uint8_t(5));
  table[0] = table[10] = table[13] = 0xFF;
}

namespace {

constexpr int32_t kSoundChannel = 14;

// Floor division, so that a point just left of or above the area gets a
// cell of its own (-1) rather than column or row 0.
int32_t FloorDiv(int32_t v, int32_t d) { return v >= 0 ? v / d : -((-v + d - 1) / d); }

// Both Update methods compare the cell before and after a move and look for a wall only when it
// changed, so a visual that stays within one cell is never turned back.
CPoint SearchCell(const CPoint& p) {
  return {FloorDiv(p.x, CAreaSearchMap::kCellWidth), FloorDiv(p.y, CAreaSearchMap::kCellHeight)};
}

// The velocity is treated as a step from the origin. A zero velocity has no direction (-1) and
// becomes 0, so a visual that does not move still gets a valid one.
int16_t DirectionOfVelocity(int32_t vx, int32_t vy) {
  const int32_t d = EffectDirectionOf(CPoint{0, 0}, CPoint{vx, vy});
  return int16_t(d < 0 ? 0 : d);
}

// The actor who stopped time is exempt. For the others Update returns before it touches a counter,
// so linger and lifetime do not run down while time stands still.
bool TimeStopHolds(int32_t id) {
  IEffectWorld& w = GetEffectWorld();
  return w.IsTimeStopActive() && w.GetTimeStopActor() != id;
}

// The object the area shows as hovered, when character highlights are on.
bool Highlighted(CGameArea* area, int32_t id) {
  if (area == nullptr || area->m_nHoveredObject != id) return false;
  CMerGame* game = GetGame();
  return game != nullptr && game->GetOptions().m_bUseCharacterHighlights != 0;
}

// An empty name leaves the sound without a resource, which is why PlayIfIdle tests the name again
// before it plays anything.
void SetUpSound(CSound& sound, const std::string& name, CGameArea* area) {
  if (name.empty()) return;
  sound.SetResRef(CResRef(name.c_str()));
  sound.SetChannel(kSoundChannel, area != nullptr ? area->m_nSlot : CSound::kNoArea);
}

// A sound that is still playing is left to finish, so bounces in quick succession do not restart
// it.
void PlayIfIdle(int32_t id, CSound& sound, const std::string& name, const CPoint& at, int32_t z) {
  if (name.empty() || GetEffectWorld().IsSoundPlaying(id, sound)) return;
  sound.PlayAt(at.x, at.y, z, 0);
}

// Both visuals draw the same way once they have decided to.
void DrawAnimation(CCreatureAnimation& animation, IAnimationViewport& viewport, CGameArea* area, const CRect& view,
                   const CPoint& pos, int32_t z, uint32_t flags, bool dither, bool fade) {
  // The frame rectangle comes first because its width and height size the placed rectangle. That
  // one is tested against the view, so a visual off screen returns before the lighting lookup and
  // the drawing.
  IEffectWorld& w = GetEffectWorld();
  CAnimationRenderArgs args;
  animation.GetFrameRect(args.surfaceRect, args.reference, z);
  const int32_t lift = w.GetHeightOffset(area, pos);
  args.position = CPoint{pos.x, pos.y + lift};
  animation.GetPlacedRect(args.occlusion, args.position, args.reference, z, args.surfaceRect.right - args.surfaceRect.left,
                          args.surfaceRect.bottom - args.surfaceRect.top);
  CRect meet;
  if (!meet.IntersectRect(args.occlusion, view)) return;
  args.flags = flags;
  // Light is sampled where the visual appears, with height and ground offset added to y, not at
  // the ground point below it.
  args.tint = w.GetLightingAt(area, CPoint{pos.x, z + pos.y + lift});
  args.wall = dither ? 1 : 0;
  args.zOffset = z;
  // The fade asks the animation for its translucent drawing.
  args.transparency = fade ? 128 : 0;
  animation.Render(viewport, 0, args);
}

uint32_t RenderFlags(CGameArea* area, int32_t id) { return Highlighted(area, id) ? 0x10030000u : 0x30000u; }

}  // namespace

// No area or a negative coordinate counts as a wall, with terrain reported as 0, so a visual
// crossing the left or top edge is handled as if it had hit one.
uint8_t AnimationVisualCellCost(CGameArea* area, const CPoint& point, const uint8_t* table, uint16_t& terrain) {
  terrain = 0;
  if (area == nullptr || point.x < 0 || point.y < 0) return 0xFF;
  return area->m_searchMap.GetCellCost(SearchCell(point), table, terrain, false);
}

// An area size of 0 or less switches off the check on that side. With a width of 640, x = 639
// passes and x = 640 does not.
bool AnimationVisualSeen(CGameArea* area, const CPoint& point) {
  if (area == nullptr || point.x < 0 || point.y < 0) return false;
  if (area->m_nAreaWidth > 0 && point.x >= area->m_nAreaWidth) return false;
  if (area->m_nAreaHeight > 0 && point.y >= area->m_nAreaHeight) return false;
  return area->IsVisionCellVisible(point);
}

}  // namespace vortan

using vortan::AnimationVisualCellCost;

// ---- debris ----

CCreatureAnimationVisual::CCreatureAnimationVisual(uint16_t animationId, const uint8_t* colors,
                                                   const std::string& sound, CGameArea* area, const CPoint& velocity,
                                                   int32_t verticalSpeed, uint8_t linger, uint8_t fadeThreshold)
    : CAreaObject(kTypeNone),
      m_animation(CreateCreatureAnimation(animationId, colors, 0)),
      m_velocityX(velocity.x),
      m_velocityY(velocity.y),
      m_verticalSpeed(verticalSpeed),
      m_lingerCount(linger),
      m_fadeThreshold(fadeThreshold),
      m_soundName(sound) {
  vortan::FillAnimationVisualCosts(m_costTable);
  vortan::SetUpSound(m_sound, sound, area);
}

CCreatureAnimationVisual::~CCreatureAnimationVisual() = default;

// Returns null without an area or when the registry hands out no ID; the object is deleted by hand
// there because it is not yet on an area. Once added, its end comes through RemoveFromArea.
CCreatureAnimationVisual* CCreatureAnimationVisual::Create(uint16_t animationId, const uint8_t* colors,
                                                           const std::string& sound, CGameArea* area,
                                                           const CPoint& pos, const CPoint& velocity, int32_t z,
                                                           int32_t verticalSpeed, uint8_t linger,
                                                           uint8_t fadeThreshold) {
  if (area == nullptr) return nullptr;
  auto* v = new CCreatureAnimationVisual(animationId, colors, sound, area, velocity, verticalSpeed, linger,
                                         fadeThreshold);
  int32_t id = -1;
  CObjectRegistry::Add(id, v);
  if (id == -1) {
    delete v;
    return nullptr;
  }
  v->m_id = id;
  v->AddToArea(area, pos, z, 0);
  return v;
}

// Height is negative above the ground and the speed drops by 1 per tick. On flat ground, a start
// at 0 with speed 3 gives -3, -5, -6, -6, -5, -3 and then 0, which is the landing.
void CCreatureAnimationVisual::Update() {
  if (vortan::TimeStopHolds(m_id)) return;
  // Debris at rest stays for its linger count: 3 removes it on the third update from here, while 0
  // and 1 both remove it on the first.
  if (!m_active) {
    if (m_lingerCount > 0) --m_lingerCount;
    if (m_lingerCount == 0) RemoveFromArea();  // deleted
    return;
  }
  bool soundDue = false;
  m_posZ -= m_verticalSpeed;
  m_verticalSpeed -= 1;
  uint16_t terrain = 0;
  if (m_posZ >= 0) {
    m_posZ = 0;
    // Called only for the terrain it reports; the cost is ignored. Landing on terrain 12 ends the
    // debris with no bounce and no sound.
    AnimationVisualCellCost(m_pArea, m_pos, m_costTable, terrain);
    if (terrain == 12) {
      RemoveFromArea();  // deleted
      return;
    }
    // The landing with no bounces left only clears the flag. The rest of this tick still runs, so
    // the debris makes one more sideways step before it rests.
    if (m_bouncesLeft == 0) {
      m_active = 0;
    } else {
      // The random factor is multiplied by the count before it drops, so later bounces tend to be
      // lower: a factor of 3 gives speed 9 with three bounces left, but 3 with one left.
      m_verticalSpeed = (RandomRange(3) + 1) * m_bouncesLeft;
      --m_bouncesLeft;
      soundDue = true;
    }
  }
  IEffectWorld& w = GetEffectWorld();
  // Ground height and cell must be read before the position changes, since both are compared with
  // their values after the move.
  const int32_t h0 = w.GetHeightOffset(m_pArea, m_pos);
  const CPoint oldCell = vortan::SearchCell(m_pos);
  m_pos.x += m_velocityX;
  m_pos.y += m_velocityY;
  const int32_t h1 = w.GetHeightOffset(m_pArea, m_pos);
  const CPoint newCell = vortan::SearchCell(m_pos);
  if (newCell.x != oldCell.x || newCell.y != oldCell.y) {
    if (AnimationVisualCellCost(m_pArea, m_pos, m_costTable, terrain) == 0xFF) {
      // Only an axis whose cell changed is reversed. Taking off twice the velocity undoes the step
      // and makes one the other way: from 100 at velocity 5, x becomes 105, then 95, and the
      // velocity -5. A bounced move leaves the height alone.
      if (newCell.x != oldCell.x) {
        m_pos.x -= 2 * m_velocityX;
        m_velocityX = -m_velocityX;
      }
      if (newCell.y != oldCell.y) {
        m_pos.y -= 2 * m_velocityY;
        m_velocityY = -m_velocityY;
      }
      soundDue = true;
    } else {
      m_posZ += h1 - h0;
    }
  } else {
    m_posZ += h1 - h0;
  }
  if (m_animation) m_animation->IncrementFrame();
  // Played last, so the sound comes from the position after any bounce, and at most once in a tick
  // that has both a landing and a wall hit.
  if (soundDue) vortan::PlayIfIdle(m_id, m_sound, m_soundName, m_pos, m_posZ);
}

void CCreatureAnimationVisual::Render(CGameArea* area, void*) {
  IAmbientWorld& w = GetAmbientWorld();
  if (IAnimationViewport* viewport = w.GetViewport(area)) Render(*viewport, w.GetVisibleRect(area));
}

void CCreatureAnimationVisual::Render(IAnimationViewport& viewport, const CRect& view) {
  // m_active is not tested, so debris at rest is still drawn while it lingers.
  if (!m_animation || !vortan::AnimationVisualSeen(m_pArea, m_pos)) return;
  const bool hovered = vortan::Highlighted(m_pArea, m_id);
  CMerGame* game = vortan::GetGame();
  const bool dither = hovered || (game != nullptr && game->GetOptions().m_bAlwaysDither != 0) ||
                      GetAmbientWorld().IsPaused();
  vortan::DrawAnimation(*m_animation, viewport, m_pArea, view, m_pos, m_posZ, vortan::RenderFlags(m_pArea, m_id),
                        dither, Fading());
}

// ---- burst visual ----

CCreatureAnimationBurstVisual::CCreatureAnimationBurstVisual(uint16_t animationId, uint16_t creatorValue,
                                                             const uint8_t* colors, const std::string& sound,
                                                             CGameArea* area, int32_t fixedX, int32_t fixedY,
                                                             int32_t velocityX, int32_t velocityY, uint16_t lifetime,
                                                             uint8_t fadeThreshold, uint8_t wallMode,
                                                             uint8_t listType)
    : CAreaObject(kTypeVisualEffect),
      m_animation(CreateCreatureAnimation(animationId, colors,
                                          uint16_t(vortan::DirectionOfVelocity(velocityX, velocityY)))),
      m_fixedX(fixedX),
      m_fixedY(fixedY),
      m_velocityX(velocityX),
      m_velocityY(velocityY),
      m_lifetime(lifetime),
      m_fadeThreshold(fadeThreshold),
      m_wallMode(wallMode),
      m_permanent(lifetime == kPermanent ? 1 : 0),
      m_permanentCopy(m_permanent),
      m_creatorValue(creatorValue),
      m_soundName(sound) {
  // Positions and velocities are in 1/1024 of a pixel. The animation may be null, so every later
  // use tests it, except in CreateStanding, which gives up without one.
  vortan::FillAnimationVisualCosts(m_costTable);
  if (m_animation) m_animation->SetListType(listType);
  vortan::SetUpSound(m_sound, sound, area);
}

CCreatureAnimationBurstVisual::~CCreatureAnimationBurstVisual() = default;

CCreatureAnimationBurstVisual* CCreatureAnimationBurstVisual::Create(
    uint16_t animationId, uint16_t creatorValue, const uint8_t* colors, const std::string& sound, CGameArea* area,
    int32_t fixedX, int32_t fixedY, int32_t z, int32_t velocityX, int32_t velocityY, uint16_t lifetime,
    uint8_t fadeThreshold, uint8_t wallMode, bool playSound, uint8_t listType) {
  if (area == nullptr) return nullptr;
  auto* v = new CCreatureAnimationBurstVisual(animationId, creatorValue, colors, sound, area, fixedX, fixedY,
                                              velocityX, velocityY, lifetime, fadeThreshold, wallMode, listType);
  int32_t id = -1;
  CObjectRegistry::Add(id, v);
  if (id == -1) {
    delete v;
    return nullptr;
  }
  v->m_id = id;
  // The shift rounds down, also below zero: 1536 gives 1 and -1 gives -1. Update converts the same
  // way, so the first tick starts from the same pixel.
  const CPoint at{fixedX >> 10, fixedY >> 10};
  v->AddToArea(area, at, z, listType);
  // The looping sound is started only on request. While it plays, the random sound in Update finds
  // it busy and does nothing.
  if (playSound && !sound.empty()) {
    v->m_sound.SetLooping(1);
    v->m_sound.PlayAt(at.x, at.y, z, 0);
  }
  return v;
}

// Unlike Create, this fails when there is no animation but accepts a null area. The visual then
// only gets its position, and with zero velocity its cell never changes, so Update does no wall
// lookup.
CCreatureAnimationBurstVisual* CCreatureAnimationBurstVisual::CreateStanding(uint16_t animationId,
                                                                             const uint8_t* colors, CGameArea* area,
                                                                             const CPoint& pos, uint16_t direction,
                                                                             int16_t sequence, uint8_t listType) {
  auto* v = new CCreatureAnimationBurstVisual(animationId, 0, colors, std::string(), area, pos.x * 1024, pos.y * 1024,
                                              0, 0, kPermanent, 0, kWallBounce, listType);
  if (!v->m_animation) {
    delete v;
    return nullptr;
  }
  int32_t id = -1;
  CObjectRegistry::Add(id, v);
  if (id == -1) {
    delete v;
    return nullptr;
  }
  v->m_id = id;
  // Needed because the constructor takes the direction from the velocity, which is zero here.
  v->m_animation->SetDirection(int16_t(direction));
  v->m_animation->SetSequence(sequence);
  if (area != nullptr)
    v->AddToArea(area, pos, 0, listType);
  else
    v->m_pos = pos;
  return v;
}

void CCreatureAnimationBurstVisual::Update() {
  if (vortan::TimeStopHolds(m_id)) return;
  // A lifetime of 0 at creation means until the animation's last frame. A counted one never
  // reaches that branch, because the tick that brings it to 0 removes the visual: 3 gives two
  // moves and removal on the third update.
  if (!m_permanent) {
    if (m_lifetime == 0) {
      if (!m_animation || m_animation->IsLastFrame()) {
        RemoveFromArea();  // deleted
        return;
      }
    } else if (--m_lifetime == 0) {
      RemoveFromArea();
      return;
    }
  }
  const CPoint oldCell = vortan::SearchCell(m_pos);
  // The fractions build up in the fixed values, so slow motion is not lost: from 0 at velocity
  // 512, the pixel is 0 after one tick and 1 after two.
  m_fixedX += m_velocityX;
  m_fixedY += m_velocityY;
  m_pos = CPoint{m_fixedX >> 10, m_fixedY >> 10};
  const CPoint newCell = vortan::SearchCell(m_pos);
  if (newCell.x != oldCell.x || newCell.y != oldCell.y) {
    uint16_t terrain = 0;
    if (AnimationVisualCellCost(m_pArea, m_pos, m_costTable, terrain) == 0xFF) {
      // RemoveFromArea deletes the object, so the return has to follow at once, before any member
      // is used again.
      if (m_wallMode == kWallVanish) {
        RemoveFromArea();
        return;
      }
      if (m_wallMode == kWallBounce) {
        if (newCell.x != oldCell.x) {
          m_fixedX -= 2 * m_velocityX;
          m_velocityX = -m_velocityX;
        }
        if (newCell.y != oldCell.y) {
          m_fixedY -= 2 * m_velocityY;
          m_velocityY = -m_velocityY;
        }
        // The pixel position must be worked out again from the corrected fixed values, and the
        // animation turned to face the new velocity.
        m_pos = CPoint{m_fixedX >> 10, m_fixedY >> 10};
        if (m_animation) m_animation->SetDirection(vortan::DirectionOfVelocity(m_velocityX, m_velocityY));
      } else {
        m_active = 0;  // hidden, moving on
      }
    } else {
      // Entering an open cell shows the visual again after it passed through a wall. While it was
      // hidden, its frames and random sounds went on.
      m_active = 1;
    }
  }
  if (m_animation) m_animation->IncrementFrame();
  // Values 0 to 163 pass (163 * 200 = 32600, 164 * 200 = 32800), 164 out of 32768, or about one
  // tick in 200 for an even spread.
  if ((vortan::Rand15() & 0x7FFF) * 200 < 0x8000) vortan::PlayIfIdle(m_id, m_sound, m_soundName, m_pos, m_posZ);
}

// After false the object is gone, so the caller must not use it again.
bool CCreatureAnimationBurstVisual::AdvanceTime(uint32_t) {
  if (m_permanent) return true;
  RemoveFromArea();  // deleted
  return false;
}

bool CCreatureAnimationBurstVisual::GetHoverText(uint32_t& strref) const {
  if (m_permanent) {
    strref = 0xFFFFFFFFu;
    return true;
  }
  strref = kCannotSaveStrref;
  return false;
}

void CCreatureAnimationBurstVisual::Render(CGameArea* area, void*) {
  IAmbientWorld& w = GetAmbientWorld();
  if (IAnimationViewport* viewport = w.GetViewport(area)) Render(*viewport, w.GetVisibleRect(area));
}

void CCreatureAnimationBurstVisual::Render(IAnimationViewport& viewport, const CRect& view) {
  if (!m_animation || !m_active || !vortan::AnimationVisualSeen(m_pArea, m_pos)) return;
  vortan::DrawAnimation(*m_animation, viewport, m_pArea, view, m_pos, m_posZ, vortan::RenderFlags(m_pArea, m_id),
                        false, Fading());
}

namespace vortan {

CCreatureAnimationBurstVisual* PlaceBurstVisual(CGameArea* area, const BurstAnimationRequest& r) {
  // Coordinates outside the 32-bit range stop at its limits instead of wrapping to the other side:
  // 3000000000 becomes 2147483647.
  const auto fixed = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  // r.parameter is the lifetime, so 0 plays the animation once through; r.stopRule is the wall
  // mode, and r.centre decides whether the looping sound starts.
  CCreatureAnimationBurstVisual* v = CCreatureAnimationBurstVisual::Create(
      r.animationId, r.sourceValue, r.colors, r.areaSound, area, fixed(r.x), fixed(r.y), 0, r.vx, r.vy,
      uint16_t(r.parameter), 0, r.stopRule, r.centre, 0);
  // Create can return a visual whose animation could not be made, so both are tested before the
  // blend settings are applied.
  if (v != nullptr && v->m_animation) {
    v->m_animation->SetBrightest(r.brightest ? 1 : 0);
    v->m_animation->SetMultiplyBlend(r.multiply ? 1 : 0);
  }
  return v;
}

}  // namespace vortan
