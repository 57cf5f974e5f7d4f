// The area burst: the kinds, placing with the ellipse fan of rays, the ray steps with coverage, walls and cone, and drawing of its own animation.
#include "area/effects/AreaBurst.h"

#include <algorithm>
#include <cmath>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/Log.h"
#include "framework/core/SharedHelpers.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/PolygonFill.h"

namespace {

// RandomRange for a value that may be 0 or negative: 0 then.
int32_t Range(int64_t n) { return n <= 0 ? 0 : RandomRange(int(std::min<int64_t>(n, INT32_MAX))); }

// One row of the kind table, copied member by member in ApplyKind. The edge and inner IDs name the
// animations that the rays request, while anim is the burst's own animation and may be null. The
// flags edgeOff and noBrightest switch something off, the others switch something on.
struct KindRow {
  const char* sound;
  const char* areaSound;
  uint16_t edge, inner, spacing;
  const char* anim;
  bool palette, centre, edgeOff, noBrightest, multiply, random;
};

// Kinds 1..16 without a 3D choice (0, 15, 17, 18 are set in code).
const KindRow* Row(int32_t kind) {
  // The rows are found by position, kind 3 at index 2, so the row for 15 has to stay as a filler
  // or kind 16 would read the wrong entry.
  static const KindRow rows[] = {
      /*1*/ {"EFF_M18a", "ARE_M02", 0x0520, 0x0520, 64, nullptr, false, true, false, false, false, false},
      /*2*/ {"EFF_M18a", "ARE_M02", 0x0520, 0x0520, 64, nullptr, false, true, false, false, false, false},
      /*3*/ {"EFF_M34", "ARE_M04", 0x0600, 0x0610, 144, "SPBOOM", true, true, true, false, false, false},
      /*4*/ {"EFF_M31b", "ARE_M01", 0x0700, 0x0710, 80, nullptr, false, true, false, true, false, false},
      /*5*/ {"EFF_M19", "ARE_M03", 0x0800, 0x0810, 64, nullptr, false, true, false, true, false, false},
      /*6*/ {"EFF_M34", "ARE_P14", 0x0900, 0x0910, 240, nullptr, false, true, true, false, false, false},
      /*7*/ {"EFF_M34", "", 0x0A00, 0x0A10, 64, "SPHORWIL", false, false, true, false, false, false},
      /*8*/ {"EFF_M34", "ARE_M11", 0x0A01, 0x0A11, 80, "SPWRDFLD", false, true, true, false, false, false},
      /*9*/ {"EFF_M19", "ARE_P01", 0x0A02, 0x0A12, 64, "SPgflsh1", false, true, true, false, true, false},
      /*10*/ {"EFF_M19", "", 0x0B03, 0x0B03, 24, nullptr, false, false, false, false, false, true},
      /*11*/ {"EFF_M19", "", 0x0B01, 0x0B01, 48, nullptr, false, false, false, false, false, true},
      /*12*/ {"EFF_M34", "", 0x0A03, 0x0A23, 32, nullptr, false, false, true, false, false, false},
      /*13*/ {"EFF_M34", "", 0x0A04, 0x0A24, 32, nullptr, false, false, true, false, false, false},
      /*14*/ {"EFF_M34", "", 0x0B04, 0x0B04, 24, nullptr, false, false, false, false, false, true},
      /*15*/ {nullptr, nullptr, 0, 0, 0, nullptr, false, false, false, false, false, false},
      /*16*/ {"", "", 0x0C00, 0x0C10, 80, nullptr, false, true, true, false, false, false},
  };
  if (kind < 1 || kind > 16 || kind == 15) return nullptr;
  return &rows[kind - 1];
}

}  // namespace

// The kind is applied last because it may overwrite what was set before it, such as the base
// parameter, which kinds 0, 15, 17 and 18 reset to 0.
CAreaBurst::CAreaBurst(int32_t kind, uint16_t sourceValue, const uint8_t colors[7], int32_t radius, int32_t speed,
                       uint8_t stopRule, uint32_t projectileValue, int16_t baseParameter, bool cone,
                       uint16_t coneWidth, const CPoint& coneAim)
    : CAreaObject(kTypeAreaBurst),
      m_baseParameter(baseParameter),
      m_stopRule(stopRule),
      m_cone(cone),
      m_coneWidth(coneWidth),
      m_coneAim(coneAim),
      m_sourceValue(sourceValue) {
  m_updateMask = kEverySecondFrame;
  if (colors != nullptr) std::copy(colors, colors + 7, m_colors);
  // A radius below 1 covers the centre; speed 0 would never end the steps.
  m_radius = std::max(radius, 1);
  m_speed = uint8_t(std::clamp(speed, 1, 255));
  // Radius 100 at speed 30 gives 99 / 30 + 1 = 4 steps. Update counts down before it moves the
  // rays, so they move three times and the fourth update goes to the ending branch. The cap at 255
  // keeps the count within its byte.
  m_stepsLeft = uint8_t(std::min<int32_t>((m_radius - 1) / m_speed + 1, 255));
  m_drawFlagBit = (projectileValue & 0x40) != 0;
  for (int i = 0; i < 16; ++i) m_spawnTable[i] = m_rayTable[i] = 5;
  // Both tables give a cost per terrain type, 0xFF meaning blocked. Types 8, 12 and 14 are blocked
  // only for spawning, so a ray crosses them without placing inner animations there.
  for (int i : {0, 8, 10, 12, 13, 14}) m_spawnTable[i] = 0xFF;
  for (int i : {0, 10, 13}) m_rayTable[i] = 0xFF;
  ApplyKind(kind, GetEffectWorld().Use3dAnimations());
}

// Sets the sounds, IDs, spacing, switches and own animation for a kind. It writes the same random,
// brightest and multiply members as SetHitFlags, so the later of the two calls decides them.
void CAreaBurst::ApplyKind(int32_t kind, bool use3d) {
  m_brightest = true;
  switch (kind) {
    case 0:
    case 17:
      m_soundName = "EFF_M21";
      m_baseParameter = 0;
      if (use3d) {
        m_edgeId = m_innerId = kind == 0 ? 0x0001 : 0x0003;
        m_innerOn = false;
        SetAnimation("SPFIREPI", false);
        if (kind == 17) m_paletteBitmap = "SPFIREPB";
      } else {
        // Without 3D animations the rays place nothing, and the burst shows only its own
        // animation.
        m_edgeId = m_innerId = 0;
        m_edgeOn = m_innerOn = false;
        m_brightest = false;
        SetAnimation("SPBOOM", true);
      }
      return;
    case 15:
      m_soundName = "EFF_M21";
      m_edgeId = m_innerId = 0x0002;
      m_baseParameter = 0;
      SetAnimation(use3d ? "sprdrdex" : "sprdrde2", false);
      if (!use3d) m_brightest = false;
      return;
    case 18:
      m_soundName = "EFF_M21";
      m_edgeId = m_innerId = 0x0004;
      m_baseParameter = 0;
      m_brightest = use3d;
      return;
    case 254:
      // This kind gets its IDs, but with both switches off no ray requests them, and it has
      // neither sound nor own animation.
      m_edgeId = 0x0F00;
      m_innerId = 0x0F01;
      m_brightest = false;
      m_edgeOn = m_innerOn = false;
      return;
    default:
      break;
  }
  const KindRow* r = Row(kind);
  if (r == nullptr) {
    // Kinds without a row show nothing of their own and place nothing.
    m_edgeOn = m_innerOn = false;
    return;
  }
  m_soundName = r->sound;
  m_areaSound = r->areaSound;
  m_edgeId = r->edge;
  m_innerId = r->inner;
  m_spacing = r->spacing;
  if (r->anim != nullptr) SetAnimation(r->anim, r->palette);
  m_centre = r->centre;
  if (r->edgeOff) m_edgeOn = false;
  if (r->noBrightest) m_brightest = false;
  m_multiply = r->multiply;
  m_random = r->random;
}

// Replaces any earlier cell and starts at sequence 0, frame 0. The burst waits for this animation
// to end before it is removed, so a long one can outlast the rays.
void CAreaBurst::SetAnimation(const std::string& name, bool usePalette) {
  m_animName = name;
  m_anim = std::make_unique<CVidCell>(CResRef(name.c_str()));
  m_anim->SequenceSet(0);
  m_anim->FrameSet(0);
  m_animPalette = usePalette;
}

// Reads the position and m_pArea, so both have to be set before the call. With no area the channel
// is given kNoArea.
void CAreaBurst::PlaySound(const std::string& name) {
  if (name.empty()) return;
  m_sound.SetResRef(CResRef(name.c_str()));
  m_sound.SetChannel(14, m_pArea != nullptr ? m_pArea->m_nSlot : CSound::kNoArea);
  m_sound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
  GetEffectWorld().NoteSound({m_id, name, false, false, m_pos});
}

// Assigns each of the five switches from its bit, so a clear bit turns off what the kind had
// turned on; flags 0 clears them all.
void CAreaBurst::SetHitFlags(uint32_t flags) {
  m_hitFlag1 = (flags & 0x1) != 0;
  m_hitFlag20 = (flags & 0x20) != 0;
  m_random = (flags & 0x2) != 0;
  m_brightest = (flags & 0x2000) != 0;
  m_multiply = (flags & 0x4000) != 0;
}

void CAreaBurst::SetSpacingFromProjectile(int32_t a, int32_t b) {
  // The product is taken in 64 bits so that a large a cannot overflow. For a = 5 and b = 1 the
  // spacing is 80; a negative result or one above 0xFFFF falls back to the default, as 0 does.
  const int64_t s = b == 0 ? 0 : int64_t(a) * 16 / b;
  m_spacing = (s <= 0 || s > 0xFFFF) ? kDefaultSpacing : uint16_t(s);
}

// Builds the grid and the rays, then registers the burst and adds it to the area. Spacing changes
// must come before this call, since the grid is sized from it. On false the object has already
// deleted itself, so it must be created with new and the caller must drop its pointer.
bool CAreaBurst::PlaceInArea(CGameArea* area, const CPoint& point, int32_t z, uint8_t list) {
  IEffectWorld& w = GetEffectWorld();
  m_pos = point;
  m_posZ = z;
  if (!m_soundName.empty()) {
    // PlaySound needs the area for its channel, but the burst has not been added yet, so the
    // pointer is lent for this one call.
    m_pArea = area;
    PlaySound(m_soundName);
    m_pArea = nullptr;
  }
  const int32_t density = std::clamp(w.GetAreaEffectsDensity(), 25, 250);
  // A higher density packs the animations closer: spacing 64 becomes 32 at density 200 and 256 at
  // density 25. The floor of 1 protects the divisions by m_spacing here and in Update.
  int32_t spacing = int32_t(m_spacing) * 100 / density;
  if (spacing < 1) spacing = 1;
  m_spacing = uint16_t(std::min(spacing, 0xFFFF));
  // Cells to each side of the centre: radius 200 at spacing 64 gives 199 / 64 + 1 = 4, so the grid
  // is 9 by 9.
  int32_t n = (m_radius - 1) / m_spacing + 1;
  if (n > kMaxHalfSize) {
    vortan::LogWarn("area burst: a coverage grid of half size %d is cut to %d", n, kMaxHalfSize);
    n = kMaxHalfSize;
  }
  m_halfSize = n;
  m_grid.assign(size_t(2 * n + 1) * size_t(2 * n + 1), 0);
  std::vector<uint8_t> first, second;
  RasterizeEllipseQuarter(n, n, first);
  RasterizeEllipseQuarter(n, n, second);
  first.push_back(1);
  second.push_back(1);
  m_raysA = int32_t(first.size());
  m_raysB = int32_t(second.size());
  m_rays.clear();
  m_rayStates.clear();
  // Ray space stretches y by 4/3, so rays of equal speed form a circle there and an ellipse
  // flattened to 3/4 in the area. Update multiplies y by 3/4 to get back.
  const int64_t cx = point.x, cy = int64_t(point.y) * 4 / 3;
  auto addRays = [&](int64_t px, int64_t py, bool repeatOnX) {
    const int64_t dx = px - cx, dy = py - cy;
    const int64_t d = std::llround(std::sqrt(double(dx * dx + dy * dy)));
    Ray r;
    if (d > 0) {
      // Scales the direction to m_speed pixels per step in 1/1024 units. With dx = 0, dy = 100 and
      // speed 10, vy is 10240, which is 7.5 area pixels per step after the 3/4.
      r.vx = int32_t(dx * 1024 * m_speed / d);
      r.vy = int32_t(dy * 1024 * m_speed / d);
    }
    // Only one quarter of the fan is computed; the signs mirror each ray into the other three.
    // Repeated copies are stored as stopped rather than left out, so there are always four entries
    // per computed ray.
    const int32_t signs[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
      Ray q = r;
      q.vx *= signs[k][0];
      q.vy *= signs[k][1];
      m_rays.push_back(q);
      // With a zero component two copies repeat the other two.
      const bool repeat = repeatOnX ? (r.vx == 0 && signs[k][0] < 0) : (r.vy == 0 && signs[k][1] < 0);
      // A ray of zero length has no direction (its step divides by it).
      m_rayStates.push_back(repeat || d <= 0 ? kStopped : kMoving);
    }
  };
  // The first run starts straight below the centre and walks sideways, the second starts at its
  // right and walks downwards. The rasterized bytes tell at which steps the other coordinate moves
  // in too.
  int64_t px = cx, py = cy + m_radius;
  for (int32_t i = 0; i < m_raysA; ++i) {
    addRays(px, py, true);
    px += m_spacing;
    if (first[size_t(i)]) py -= int64_t(m_spacing) * 3 / 4;
  }
  px = cx + m_radius;
  py = cy;
  for (int32_t j = 0; j < m_raysB; ++j) {
    addRays(px, py, false);
    if (second[size_t(j)]) px -= m_spacing;
    py += int64_t(m_spacing) * 3 / 4;
  }
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) {
    delete this;
    return false;
  }
  CAreaObject::AddToArea(area, point, z, list);
  // The centre animation is requested at once, before any ray moves. Its parameter uses the full
  // step count: 4 steps and base 6 give 14, and the inner animations of later steps get less.
  if (m_innerOn && !m_random)
    Place(true, int64_t(point.x) << 10, int64_t(point.y) << 10, 0, 0,
          m_noBaseParameter ? -1 : m_stepsLeft * 2 + m_baseParameter, true);
  return true;
}

bool CAreaBurst::InCone(const CPoint& point) const {
  if (!m_cone) return true;
  const CPoint v{point.x - m_pos.x, point.y - m_pos.y};
  const CPoint aim{m_coneAim.x - m_pos.x, m_coneAim.y - m_pos.y};
  // A cone wider than 180 degrees is tested by its complement: for width 270 a point is inside
  // unless it lies in the 90 degree cone facing the other way.
  if (m_coneWidth >= 181) return !IsWithinConeAngle(CPoint{-aim.x, -aim.y}, 360 - m_coneWidth, v);
  return IsWithinConeAngle(aim, m_coneWidth, v);
}

// Takes the position in 1/1024 pixel and drops the request if that point is outside the cone. The
// ray itself goes on, so it may still count as placed.
void CAreaBurst::Place(bool inner, int64_t x, int64_t y, int32_t vx, int32_t vy, int32_t parameter, bool centre) {
  const CPoint world{int32_t(x >> 10), int32_t(y >> 10)};
  if (!InCone(world)) return;
  BurstAnimationRequest r;
  r.animationId = inner ? m_innerId : m_edgeId;
  r.inner = inner;
  r.sourceValue = m_sourceValue;
  std::copy(m_colors, m_colors + 7, r.colors);
  if (inner) r.areaSound = m_areaSound;
  r.x = x;
  r.y = y;
  r.vx = vx;
  r.vy = vy;
  r.parameter = parameter;
  r.stopRule = m_stopRule;
  r.centre = centre && m_centre;
  r.brightest = m_brightest;
  r.multiply = m_multiply;
  r.drawFlagBit = m_drawFlagBit;
  // Only IDs with bit 0x10 have an appearance chosen: inner ones get 0 or 1 at random, edge ones
  // stay at 0.
  if (r.animationId & 0x10) r.appearance = inner ? (Range(3) != 0 ? 1 : 0) : 0;
  GetEffectWorld().PlaceBurstAnimation(m_pArea, r);
}

// A missing animation counts as ended.
bool CAreaBurst::AnimationRunning() { return m_anim && m_anim->GetResource() != nullptr && !m_anim->IsLastFrame(); }

// Each update moves every ray that is not stopped by one step, lets the first ray in each coverage
// cell place animations, and removes the burst when the steps or the waiting rays run out.
void CAreaBurst::Update() {
  IEffectWorld& w = GetEffectWorld();
  // Time stop: only the object named as still acting goes on (effect
  // objects are never that object here).
  if (w.IsTimeStopActive() && w.GetTimeStopActor() != m_id) return;
  if (m_stepsLeft > 0) --m_stepsLeft;
  if (m_stepsLeft == 0) {
    if (AnimationRunning()) {
      // Setting the count back to 1 brings the next update into this branch again, so the rays
      // stay still while the own animation plays out.
      m_stepsLeft = 1;
      m_anim->FrameAdvance();
      return;
    }
    RemoveAndDestroy();
    return;
  }
  // Coverage counts for a single update only; a cell used in the last step is free again in this
  // one.
  std::fill(m_grid.begin(), m_grid.end(), 0);
  bool allDone = true;
  const int32_t n = m_halfSize, side = 2 * n + 1;
  const int64_t cx = m_pos.x, cy = m_pos.y;
  for (size_t i = 0; i < m_rays.size(); ++i) {
    if (m_rayStates[i] == kStopped) continue;
    Ray& r = m_rays[i];
    r.x += r.vx;
    r.y += r.vy;
    const int64_t y34 = r.y * 3 / 4;
    // Search map cells are 16 by 12 pixels: an area x of 130 falls in column 8.
    const CPoint cell{int32_t(((r.x >> 10) + cx) / 16), int32_t(((y34 >> 10) + cy) / 12)};
    uint16_t terrain = 0;
    if (m_pArea != nullptr && m_pArea->m_searchMap.GetCellCost(cell, m_rayTable, terrain, false) == 0xFF) {
      m_rayStates[i] = kStopped;
      continue;
    }
    const int64_t wx = cx * 1024 + r.x, wy = cy * 1024 + y34;
    // The row uses the stretched y, so a coverage cell is m_spacing wide and 3/4 of that high in
    // the area.
    const int64_t col = (r.x / m_spacing) >> 10, row = (r.y / m_spacing) >> 10;
    // A coverage cell outside the grid places nothing.
    if (col < -n || col > n || row < -n || row > n) continue;
    uint8_t& count = m_grid[size_t((row + n) * side + col + n)];
    const int32_t sl = m_stepsLeft;
    if (m_innerOn && count == 0 &&
        (m_pArea == nullptr || m_pArea->m_searchMap.GetCellCost(cell, m_spawnTable, terrain, false) < 0xFF)) {
      if (!m_random) {
        // Picks one ray in sl by its index: with 4 steps left rays 2, 6, 10 and so on, with 1 left
        // every ray. The step count is at least 1 here, because 0 has returned above.
        if (int32_t(i) % sl == sl / 2)
          Place(true, wx, wy, 0, 0, m_noBaseParameter ? -1 : sl * 2 + m_baseParameter, false);
      } else if (Range(5 - sl % 3) == 0) {
        const int32_t o = sl % 2;
        auto spread = [&](int64_t v) {
          // Keeps the sign of v. An even step count gives the full speed plus a random part of up
          // to a third, an odd one half the speed plus up to another half.
          return int32_t(v >= 0 ? v / (o + 1) + Range(v / (3 - o)) : v / (o + 1) - Range(-v / (3 - o)));
        };
        Place(true, wx, wy, spread(r.vx), spread(int64_t(r.vy) * 3 / 4), sl - 2 + Range(5), false);
      }
    }
    const bool wasEmpty = count == 0;
    // The count stops at 255, since wrapping to 0 would make a full cell look empty.
    if (count < 255) ++count;
    // A ray that has placed its edge animation still moves, fills cells and places inner ones, but
    // gets no second edge.
    if (m_rayStates[i] != kMoving) continue;
    if (wasEmpty) {
      if (m_edgeOn) {
        int64_t vx = r.vx, vy = int64_t(r.vy) * 3 / 4;
        if (m_random) {
          vx = vx >= 0 ? vx / 2 + Range(vx) : vx / 2 - Range(-vx);
          vy = vy >= 0 ? vy / 2 + Range(vy) : vy / 2 - Range(-vy);
        }
        Place(false, wx, wy, int32_t(vx), int32_t(vy), sl, false);
        m_rayStates[i] = kPlaced;
      }
    } else {
      allDone = false;
    }
  }
  // Only a moving ray that found its cell taken clears allDone. Without such a ray the burst ends
  // before its steps are used up, once its own animation is over.
  if (allDone && !AnimationRunning()) {
    RemoveAndDestroy();
    return;
  }
  if (AnimationRunning()) m_anim->FrameAdvance();
}

// Draws only the burst's own animation; what the rays placed was handed to the effect world.
void CAreaBurst::Render(CGameArea* area, void*) {
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr || area == nullptr || !AnimationRunning()) return;
  // The position may lie outside the area, so it is clamped before the vision lookup. The inner
  // max keeps the upper bound from dropping below 0, which std::clamp does not allow.
  const CPoint clamped{std::clamp(m_pos.x, 0, std::max(area->m_nAreaWidth - 1, 0)),
                       std::clamp(m_pos.y, 0, std::max(area->m_nAreaHeight - 1, 0))};
  if (!area->IsVisionCellVisible(clamped)) return;
  IEffectWorld& w = GetEffectWorld();
  uint32_t flags = m_brightest ? 0x88 : 0;
  flags |= m_multiply ? 0x280 : 0x1;
  int32_t width = 0, height = 0, cx = 0, cy = 0;
  m_anim->GetFrameSize(width, height);
  m_anim->GetFrameCenterPoint(cx, cy);
  const int32_t lift = w.GetHeightOffset(area, m_pos);
  const CPoint anchor{m_pos.x, m_pos.y + lift};
  const CRect rect(0, 0, width, height);
  const CPoint centre{cx, cy};
  const CRect onScreen(m_pos.x - cx, m_pos.y + lift + m_posZ - cy, m_pos.x - cx + width,
                       m_pos.y + lift + m_posZ - cy + height);
  vp->LockFxSurface(rect, flags, anchor, centre);
  if (!vp->BeginFxSurface(rect, flags)) return;
  vp->RenderToFxSurface(*m_anim, centre, flags, 0);
  // Occlusion works on the frame just drawn to the effect surface, so it comes after
  // RenderToFxSurface and before the blits. The height m_posZ is taken off again, which tests the
  // walls at the ground position.
  vp->RenderWallOcclusion(CRect(onScreen.left, onScreen.top - m_posZ, onScreen.right, onScreen.bottom - m_posZ),
                          anchor, flags);
  vp->BltFxSurface(flags);
  vp->BltFrameToViewport(rect, anchor, centre, flags);
}
