// The cones' launches: the triangle ahead of the caster by the direction's forward and side units, the flames of the static cone, and the strike of everything inside.
#include <algorithm>
#include <cmath>

#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageAddEffect.h"

namespace {

// sin(d x 22.5 degrees) x 1000 for the 16 directions (0 south, 4 west,
// 8 north, 12 east); the cosine is four directions on.
constexpr int32_t kSin[16] = {0, 383, 707, 924, 1000, 924, 707, 383, 0, -383, -707, -924, -1000, -924, -707, -383};

// Sixty-four bits leave room to multiply by row counts and widths before dividing by 1000.
struct Units {
  int64_t fx, fy, sx, sy;  // forward (-sin, cos) and side (cos, sin), x 1000
};
// Direction 0 gives forward (0, 1000), down the screen, and side (1000, 0). Direction 4 gives
// forward (-1000, 0), to the left. The masks let the cosine index wrap past 15.
Units UnitsOf(uint16_t direction) {
  const int32_t s = kSin[direction & 15], c = kSin[(direction + 4) & 15];
  return {-s, c, c, s};
}

// trunc(sqrt(dx² + dy²)) / 32 in single precision, from the position to
// the target point in plain pixels.
uint16_t ConeLength(const CPoint& from, const CPoint& to) {
  // Counts whole rows of 32 pixels: a target 100 pixels away gives 3, and one nearer than 32 gives
  // 0, which shrinks the triangle to a point.
  const float dx = float(to.x - from.x), dy = float(to.y - from.y);
  return uint16_t(int32_t(std::sqrt(dx * dx + dy * dy)) / 32);
}

// The triangle: the position and two corners n rows ahead.
void Triangle(const CPoint& p, uint16_t n, uint16_t direction, const int32_t factors[2], CPoint out[3]) {
  // Each row goes 32 forward and 14 to either side, and the two factors add to that. With
  // direction 0, three rows and zero factors, the corners lie at (-42, +96) and (+42, +96) from p.
  // Dividing by 1000 after multiplying by n keeps rounding from building up per row.
  const Units u = UnitsOf(direction);
  const int64_t c1 = factors[0], c2 = factors[1];
  out[0] = p;
  out[1] = CPoint(int32_t(p.x + n * (32 * u.fx - 14 * u.sx) / 1000 + n * (c2 * u.fx - c1 * u.sx) / 1000),
                  int32_t(p.y + n * (32 * u.fy - 14 * u.sy) / 1000 + n * (c2 * u.fy - c1 * u.sy) / 1000));
  out[2] = CPoint(int32_t(p.x + n * (32 * u.fx + 14 * u.sx) / 1000 + n * (c1 + c2) * u.sx / 1000),
                  int32_t(p.y + n * (32 * u.fy + 14 * u.sy) / 1000 + n * (c1 + c2) * u.sy / 1000));
}

// The objects inside the triangle, of the draw list and the creature list.
std::vector<int32_t> InTriangle(CGameArea* area, const CPoint v[3]) {
  // Right and bottom lie one past the outermost corner, since a rectangle excludes those edges.
  CRect bounds(v[0].x, v[0].y, v[0].x + 1, v[0].y + 1);
  for (int i = 1; i < 3; ++i) {
    bounds.left = std::min(bounds.left, v[i].x), bounds.top = std::min(bounds.top, v[i].y);
    bounds.right = std::max(bounds.right, v[i].x + 1), bounds.bottom = std::max(bounds.bottom, v[i].y + 1);
  }
  CObjectIdList ids(10);
  area->GetObjectsInPolygonAll(bounds, v, 3, ids);
  area->GetObjectsInPolygon(bounds, v, 3, ids);
  std::vector<int32_t> out;
  // Callers get ids, not pointers, and resolve each one as its turn comes, skipping any that no
  // longer exist.
  for (POSITION p = ids.GetHeadPosition(); p != nullptr;) out.push_back(ids.GetNext(p));
  return out;
}

// Sends a copy, so the projectile keeps its own effect for the next object. The mark sets flag 0x4
// on the copy alone.
void Send(const CProjectileBase& p, int32_t target, const CActiveEffect& e, bool mark) {
  CActiveEffect* copy = e.Copy();
  if (mark) copy->m_flags |= 0x4;
  auto message = std::make_unique<CNetMessageAddEffect>(target, std::unique_ptr<CActiveEffect>(copy), 0);
  message->m_callerId = p.m_nSourceId;
  p.Post(std::move(message));
}

}  // namespace

// Strikes everything in the triangle with copies, then gives the originals to the named target.
void CProjectileCone::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y, int32_t height,
                           int32_t extra) {
  if (!LaunchShared(area, sourceId, targetId, x, y, height, extra)) return;
  CPoint v[3];
  Triangle(m_pos, ConeLength(m_pos, m_targetPoint), m_direction, m_coneFactors, v);
  // Effects with m_target 9 go to the source only during the first object's turn; otherwise ten
  // objects in the cone would send it ten copies.
  bool first = true;
  for (int32_t id : InTriangle(m_pArea, v)) {
    // The caster isn't struck by its own cone, even when it stands inside the triangle.
    if (id == m_nSourceId) continue;
    const CAreaObject* object = vortan::ResolveObject(id);
    if (object == nullptr) continue;
    const bool takes = CAreaObject::IsScriptedKind(object->GetObjectType()) && !IsProtectedTarget(*object);
    if (takes) {
      for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
        const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
        if (e->m_target != 9) Send(*this, id, *e, false);
        else if (first) Send(*this, m_nSourceId, *e, false);
      }
    }
    first = false;
  }
  // Has to come after the loop, which copies from the list that this call empties.
  DeliverEffects();
}

void CProjectileConeStatic::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                                 int32_t height, int32_t) {
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  // Nothing is registered or placed yet, so a plain delete is enough.
  if (area == nullptr || vortan::ResolveObject(sourceId) == nullptr) {
    delete this;
    return;
  }
  CPoint start(0, 0);
  GetLaunchPoint(sourceId, start, true);
  // Moves the start toward the target by at most 10 pixels per axis: from x 100, a target at 250
  // gives 110 and one at 104 gives 104.
  start.x += std::clamp(x - start.x, -10, 10);
  start.y += std::clamp(y - start.y, -10, 10);
  if (!RegisterOrDelete()) return;
  AddToArea(area, start, height, m_drawCode);
  PlaySoundAtSelf(m_fireSound, m_bFireLoops != 0, false);
  // Fixed point with 1024 steps per pixel, y stretched by 4/3 as well: x 300 becomes 307200 and y
  // 300 becomes 409600. It reads m_pos, so it follows AddToArea.
  m_fixedX = int32_t(int64_t(m_pos.x) * 1024);
  m_fixedY = int32_t(int64_t(m_pos.y) * 4096 / 3);
  m_targetPoint = CPoint(x, y);
  m_direction = GetDirectionTo(m_targetPoint);
  // The flames and the triangle use the same row count, so what is drawn and what is struck reach
  // equally far.
  const uint16_t n = ConeLength(m_pos, m_targetPoint);
  SpawnFlames(m_pos, n, m_direction, false);
  CPoint v[3];
  Triangle(m_pos, n, m_direction, m_coneFactors, v);
  bool first = true;
  for (int32_t object : InTriangle(m_pArea, v)) {
    const CAreaObject* o = vortan::ResolveObject(object);
    if (o == nullptr || !CAreaObject::IsScriptedKind(o->GetObjectType())) continue;
    for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;) {
      const auto* e = static_cast<const CActiveEffect*>(m_effects.GetNext(pos));
      // Copies for struck objects carry the 0x4 mark; the source's copy doesn't.
      if (e->m_target != 9) Send(*this, object, *e, true);
      else if (first) Send(*this, m_nSourceId, *e, false);
    }
    first = false;
  }
  DeliverEffects();
}

// Fills the cone row by row through recursion. The p1 side continues as a single line and only the
// p2 side keeps branching, so no spot is reached by two paths. Rows hold 2, 3, 4 flames and so on,
// making 9 for a count of 3. The first pair is placed before count is tested, so 0 still gives
// two.
void CProjectileConeStatic::SpawnFlames(const CPoint& point, int32_t count, uint16_t direction, bool single) {
  const Units u = UnitsOf(direction);
  const CPoint p1(int32_t(point.x + (32 * u.fx - 14 * u.sx) / 1000), int32_t(point.y + (32 * u.fy - 14 * u.sy) / 1000));
  const CPoint p2(int32_t(point.x + (32 * u.fx + 14 * u.sx) / 1000), int32_t(point.y + (32 * u.fy + 14 * u.sy) / 1000));
  for (const CPoint* at : {&p1, single ? nullptr : &p2}) {
    if (at == nullptr) continue;
    // Each flame lasts as long as the cone itself.
    auto* flame = new CProjectileTimedVisual(m_animation.GetResRef(), m_countdown);
    flame->m_direction = direction;
    flame->m_facings = m_facings;
    flame->m_bLaunchHeight = m_bLaunchHeight;
    flame->PlaceAt(m_pArea, *at, m_posZ);
  }
  if (count - 1 > 0) {
    SpawnFlames(p1, count - 1, direction, true);
    if (!single) SpawnFlames(p2, count - 1, direction, false);
  }
}

void CProjectileMulti::Fire(CGameArea* area, int32_t sourceId, int32_t targetId, int32_t x, int32_t y,
                            int32_t height, int32_t extra) {
  // A marked projectile flies by itself. An unmarked one is only a carrier: it loads its children,
  // fires them and deletes itself.
  if (m_childMark != 0) {
    LaunchShared(area, sourceId, targetId, x, y, height, extra);
    return;
  }
  m_nSourceId = sourceId;
  m_nTargetId = targetId;
  NoteLaunch();
  const CAreaObject* target = vortan::ResolveObject(targetId);
  // The source is looked up only if the target exists, so the null test below covers both.
  const CAreaObject* source = target != nullptr ? vortan::ResolveObject(sourceId) : nullptr;
  if (area == nullptr || source == nullptr) {
    delete this;
    return;
  }
  const CPoint from = source->m_pos;
  const int64_t dx = int64_t(target->m_pos.x) - from.x;
  const int64_t dy = int64_t(4) * target->m_pos.y / 3 - int64_t(4) * from.y / 3;
  const int64_t length = int64_t(std::sqrt(double(dx * dx + dy * dy)) + 0.5);
  const int64_t speed = m_nSpeed;
  // Velocity toward the target, 1024 steps per pixel. For dx 300, dy 400 and speed 10 the length
  // is 500, giving (6144, 8192) and d 10240. A zero length gets (1, 1) to avoid dividing by zero.
  const int64_t vx = length == 0 ? 1 : dx * 1024 * speed / length, vy = length == 0 ? 1 : dy * 1024 * speed / length;
  const int64_t d = int64_t(std::sqrt(double(vx * vx + vy * vy)));
  const int16_t childSpeed = m_children.empty() ? m_nSpeed : m_children.back()->m_nSpeed;
  const int64_t divisor = speed != 0 ? speed : 1;
  std::vector<CProjectileBase*> children;
  // The children leave the member before any is fired, since each may delete itself in its Fire.
  children.swap(m_children);
  for (size_t i = 0; i < children.size(); ++i) {
    CProjectileBase* child = children[i];
    // Children go in pairs that share k: 0 and 1 get 1, 2 and 3 get 2. With five, the last has no
    // partner and flies straight.
    const int64_t k = int64_t(i / 2) + 1;
    const bool paired = (i % 2 == 1) || i + 1 < children.size();
    child->m_nSpeed = childSpeed;
    if (m_extendedFlags & 0x200000) {
      child->m_wobbleLowX = child->m_wobbleLowY = 0;
      child->m_wobbleHighX = child->m_wobbleHighY = int32_t(d);
    }
    // Each child owns its copies, and AddEffect stamps them with the child's projectile id. The
    // originals are freed with the carrier.
    for (POSITION pos = m_effects.GetHeadPosition(); pos != nullptr;)
      child->AddEffect(static_cast<const CActiveEffect*>(m_effects.GetNext(pos))->Copy());
    // The drift is set before the launch (which does not read it): a child
    // that arrives at once is gone after its Fire.
    if (paired) {
      const int64_t sign = (i % 2 == 0) ? 1 : -1;
      // The drift is the velocity turned a quarter, opposite for the two of a pair: (8192, -6144)
      // and (-8192, 6144) in the example above, doubled for the next pair.
      child->m_driftX = int32_t(sign * k * vy);
      child->m_driftY = int32_t(-sign * k * vx);
      // In that example 10240 / 10 / 2 gives 512 for the first pair and 1024 for the second.
      child->m_driftDecay = uint16_t(((k * d) / divisor) / 2);
    } else {
      child->m_driftX = child->m_driftY = 0;
      child->m_driftDecay = uint16_t(m_nSpeed);
    }
    child->m_heightFollowsTarget = (child->m_driftX != 0 || child->m_driftY != 0) ? 1 : 0;
    child->Fire(area, sourceId, targetId, x, y, 0, extra);
  }
  // The carrier was neither registered nor placed on this path, so it needs no Dispose.
  delete this;
}
