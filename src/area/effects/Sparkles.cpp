// Sparkles (puff, fountain, directional burst), the creature's droplet field and the sub-object list.
#include "area/effects/Sparkles.h"

#include <algorithm>
#include <cstdio>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Random.h"
#include "game/ObjectRegistrySeam.h"
#include "render/image/ImageEnv.h"
#include "render/image/VideoHelpers.h"
#include "rules/tables/CGameRules.h"

namespace {

// Moves and draws the particles of sparkles and droplet fields, and keeps a list of sub-objects.
// Positions and speeds are fixed point with 1024 to the pixel, and y is stored stretched by 4/3. A
// sparkle emits its first particles when added to an area, then each update recolours, moves and
// drops them until the last lands and the effect removes itself. A droplet field is filled by its
// constructor and turns landing drops into splashes. Drawing goes through the installed effect
// viewport and uses changed copies, so stored colours stay as they are.
int32_t R() { return vortan::Rand15(); }

uint32_t ParseRgb(const CString& cell) {
  unsigned r = 0, g = 0, b = 0;
  // Red goes into the low byte: RGB(255,128,0) becomes 0x0080FF. Text without all three numbers
  // gives 0.
  if (std::sscanf(cell.GetString(), "RGB(%u,%u,%u)", &r, &g, &b) != 3) return 0;
  return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16);
}

CParticle MakeParticle(int64_t x, int64_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz, uint32_t color,
                       int32_t gravity) {
  CParticle p;
  p.m_x = int32_t(x << 10);
  // A y of 300 is stored as 400 * 1024. The multiplication comes before the division to keep the
  // fraction's effect.
  p.m_y = int32_t((y * 4 / 3) << 10);
  p.m_z = int32_t(int64_t(z) << 10);
  p.m_dx = vx;
  p.m_dy = vy;
  p.m_dz = vz;
  p.m_color = color;
  p.m_nBounces = 0;
  p.m_gravity = gravity;
  p.m_nMode = 1;
  return p;
}

// A colour as the screen shows it: the video object's conversion, then its
// brightness and contrast (nothing changes while both are 0).
uint32_t ScreenAdjusted(uint32_t color) {
  const vortan::ScreenColors screen = vortan::CurrentScreenColors();
  return vortan::BrightnessContrast(vortan::ConvertColor(color), screen.brightness, screen.contrast);
}

// The velocity of an 8-step direction (16-step values), south = +y.
void DirectionVelocity(int32_t d, int32_t& vx, int32_t& vy) {
  static const int32_t v[8][2] = {{0, 1000}, {-700, 700}, {-1000, 0}, {-700, -700},
                                  {0, -1000}, {700, -700}, {1000, 0}, {700, 700}};
  // Two neighbouring steps share an entry: 12 and 13 both give index 6, which is east (1000, 0).
  const int32_t i = ((d & 15) / 2) & 7;
  vx = v[i][0];
  vy = v[i][1];
}

}  // namespace

CSparkleEffect::CSparkleEffect(int32_t kind, uint16_t mode, uint16_t waveLimit, const C2DATable* table)
    : CAreaObject(kTypeNone), m_mode(mode), m_waveLimit(waveLimit) {
  m_updateMask = kEverySecondFrame;
  if (table == nullptr) {
    const CGameRules* rules = vortan::GetActiveRules();
    if (rules != nullptr) table = &rules->Table(RuleTable::SPRKLCLR);
  }
  // Without a table, or with a kind outside 1 to 12, the colours are left unset here. The check
  // also guards the row lookup below.
  if (table == nullptr || kind < 1 || kind > 12) return;
  const int row = kKindRows[kind - 1];
  for (int c = 0; c < 5; ++c) m_colors[c] = ParseRgb(table->GetAt(CPoint{c, row}));
}

bool CSparkleEffect::Place(CGameArea* area, const CPoint& point, int32_t z, uint8_t list) {
  int32_t id = -1;
  CObjectRegistry::Add(id, this);
  if (id == -1) {
    // The object deletes itself when it gets no ID, so it must come from new, and the caller must
    // not touch it after a false result.
    delete this;
    return false;
  }
  AddToArea(area, point, z, list);
  return true;
}

void CSparkleEffect::AddToArea(CGameArea* area, const CPoint& pos, int32_t z, uint8_t kind) {
  const int64_t zz = std::max<int64_t>(z, 0);
  // Heights at which the colour changes as particles fall. A start height of 100 gives 99, 85, 75
  // and 55; a negative height gives zeros, and large ones are capped to fit 16 bits.
  m_thresholds[0] = uint16_t(std::min<int64_t>(zz * 99 / 100, 0xFFFF));
  m_thresholds[1] = uint16_t(std::min<int64_t>(zz * 85 / 100, 0xFFFF));
  m_thresholds[2] = uint16_t(std::min<int64_t>(zz * 75 / 100, 0xFFFF));
  m_thresholds[3] = uint16_t(std::min<int64_t>(zz * 55 / 100, 0xFFFF));
  CAreaObject::AddToArea(area, pos, z, kind);
  const int32_t x = pos.x, y = pos.y;
  // The directional bit is tested first, so it wins when the fountain bit is set as well.
  if (m_mode & kModeDirectional) {
    EmitBurst(pos, z);
    return;
  }
  if (!(m_mode & kModeFountain)) {
    m_bounds = CRect(std::max(0, x - 5), std::max(0, y - 5 - z), x + 4, y + 4);
    // Particles start 0 to 9 pixels from this corner, which spans x - 5 to x + 4, the same width
    // as the bounds.
    EmitWave(CPoint{x - 5, y - 5}, z, true);
  } else {
    // The wave emitted here is not counted, so updates may add up to the full wave limit after it.
    m_waves = 0;
    m_bounds = CRect(std::max(0, x - 13), std::max(0, y - z - 13), x + 13, y + 13);
    EmitWave(CPoint{x + 3, y - 5}, z, true);
  }
}

void CSparkleEffect::EmitWave(const CPoint& base, int32_t z, bool alternate) {
  for (int32_t i = 1; i <= kParticlesPerWave; ++i) {
    const int32_t r1 = R() % 10, r2 = R() % 10;
    const uint32_t color = ScreenAdjusted((!alternate || r1 % 2 == 0) ? m_colors[0] : m_colors[1]);
    // Odd particles drift one way and even ones the other. They start with no vertical speed, and
    // gravity grows by 10 from one to the next, so a wave stretches out as it falls.
    m_particles.push_back(MakeParticle(int64_t(base.x) + r1, int64_t(base.y) + r2, z, (i & 1) ? 4 : -4, 0, 0,
                                       color, kFirstGravity + 10 * (i - 1)));
  }
}

int32_t CSparkleEffect::BurstDirection(const CPoint& from, const CPoint& aim) {
  // Widened to 64 bits so that neither the differences nor the products below can overflow.
  const int64_t dx = std::abs(int64_t(aim.x) - from.x), dy = std::abs(int64_t(aim.y) - from.y);
  const bool west = aim.x < from.x, north = aim.y < from.y;
  // Compares slopes without dividing. An aim 100 east and 50 south gives 1350 <= 1600, so 12
  // (east); 100 east and 100 south fails here but passes the next test, so 14. An aim equal to the
  // start also gives 12.
  if (27 * dy <= 16 * dx) return west ? 4 : 12;
  if (7 * dy <= 38 * dx) return north ? (west ? 6 : 10) : (west ? 2 : 14);
  return north ? 8 : 0;
}

void CSparkleEffect::EmitBurst(const CPoint& at, int32_t z) {
  const int32_t x = at.x, y = at.y;
  m_bounds = CRect(std::max(0, x - 50), std::max(0, y - z - 50), x + 50, y - z + 50);
  const int32_t d = BurstDirection(at, m_aim);
  // Three fans: the aimed direction and its neighbour on each side. For direction 0 the first is
  // -2, which wraps to 14 below.
  for (int32_t fan : {d - 2, d, d + 2}) {
    int32_t vx = 0, vy = 0;
    DirectionVelocity((fan + 16) & 15, vx, vy);
    for (int32_t k = 0; k < kParticlesPerWave; ++k) {
      const int32_t rx = R() % 10, ry = R() % 10;
      // Starts spread from -10 to +8 around the point in steps of 2. All rise at 1000, but gravity
      // grows with k, so later ones turn back sooner.
      m_particles.push_back(MakeParticle(int64_t(x) - 10 + 2 * rx, int64_t(y) - 10 + 2 * ry, z, vx, vy, 1000,
                                         ScreenAdjusted(m_colors[0]), kFirstGravity + 10 * k));
    }
  }
}

void CSparkleEffect::Update() {
  for (auto it = m_particles.begin(); it != m_particles.end();) {
    CParticle& p = *it;
    const int32_t h = p.m_z >> 10;
    // Tests run from the lowest threshold up, so the first match is the right band. With a start
    // height of 100, a particle at 90 takes colour 1 and one at 50 colour 4; at 99 or above it
    // keeps its colour.
    if (h < m_thresholds[3])
      p.m_color = m_colors[4];
    else if (h < m_thresholds[2])
      p.m_color = m_colors[3];
    else if (h < m_thresholds[1])
      p.m_color = m_colors[2];
    else if (h < m_thresholds[0])
      p.m_color = m_colors[1];
    // A random bit turns the sideways drift around and cuts the y speed to three quarters, which
    // makes puffs and fountains flutter. Directional bursts keep their course.
    if (!(m_mode & kModeDirectional) && (R() & 4)) {
      p.m_dx = -p.m_dx;
      p.m_dy = (p.m_dy * 3) >> 2;
    }
    // Gravity changes the speed before the move, so the new height already includes this update's
    // pull.
    const int64_t vz = int64_t(p.m_dz) - p.m_gravity;
    const int64_t z = std::max<int64_t>(0, int64_t(p.m_z) + vz);
    if (z < 1) {
      it = m_particles.erase(it);
      if (m_particles.empty()) {
        RemoveAndDestroy();
        // Returns at once, because the effect has just given itself up and its members must not be
        // used again. It also means that no further wave follows once the particles run out.
        return;
      }
      continue;
    }
    p.m_z = int32_t(std::min<int64_t>(z, INT32_MAX));
    p.m_x = int32_t(int64_t(p.m_x) + p.m_dx);
    p.m_y = int32_t(int64_t(p.m_y) + p.m_dy);
    p.m_dz = int32_t(std::clamp<int64_t>(vz, INT32_MIN, INT32_MAX));
    ++it;
  }
  if ((m_mode & kModeFountain) && !(m_mode & kModeDirectional) && m_waves < m_waveLimit) {
    const int32_t n = m_waves++;
    // The start offsets repeat after eight waves.
    const auto& off = kWaveOffsets[n % 8];
    EmitWave(CPoint{m_pos.x + off[0], m_pos.y + off[1]}, m_posZ, false);
  }
}

void CSparkleEffect::Render(CGameArea* area, void*) {
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr || area == nullptr) return;
  // Visibility is judged at the effect's own position, so all its particles show or hide together.
  if (!area->IsVisionCellVisible(m_pos)) return;
  const CRect visible = GetEffectWorld().GetVisibleRect(area);
  CRect meet;
  if (!meet.IntersectRect(m_bounds, visible)) return;
  // The adjustment is for the drawing only: the stored colours stay.
  for (const CParticle& p : m_particles) {
    CParticle shown = p;
    shown.m_color = ScreenAdjusted(p.m_color);
    vp->DrawParticle(shown, CPoint{visible.left, visible.top}, 1, 5);
  }
}

CParticleField::CParticleField(CGameArea* area, int32_t x, int32_t y, int32_t z, uint16_t direction,
                               uint16_t hitKind, int32_t height)
    : m_pArea(area), m_x(x), m_y(y), m_z(z), m_direction(direction), m_hitKind(hitKind), m_height(height) {
  // Other hit kinds leave the field without particles.
  if (hitKind != 7) return;
  const CPoint size = GetEffectWorld().GetLargestSurfaceSize();
  // The box is one largest surface in size and centred on the point, raised by z.
  const int32_t left = x - size.x / 2, top = y - z - size.y / 2;
  m_origin = CPoint{left, top};
  m_bounds = CRect(std::max(0, left), std::max(0, top), left + size.x, top + size.y);
  m_drawMode = 2;
  CParticle tmpl;
  tmpl.m_nBounces = 1;
  tmpl.m_nSpare = m_age;  // start delay
  tmpl.m_gravity = 1024;
  tmpl.m_nLife = CParticle::kUnlimitedLife;
  tmpl.m_nMode = 0;
  // Start heights lie between 20% and 80% of the given height, in fixed point: a height of 50
  // gives 10240 to 40960, or 10 to 40 pixels.
  const int64_t h1 = int64_t(height) * 2048 / 10, h2 = int64_t(height) * 8192 / 10;
  int32_t acc = 0;
  // Each round adds 0 to 4 to the sum, so at least eight rounds run, each making one drop and its
  // followers.
  while (acc < 30) {
    const int32_t r1 = ((R() & 0x7FFF) * 12000) >> 15;
    int32_t vx0 = r1 - 6000;
    const int32_t r2 = R() & 0x7FFF;
    tmpl.m_x = int32_t(int64_t(x) << 10);
    tmpl.m_y = int32_t((int64_t(y) * 4 / 3) << 10);
    tmpl.m_z = int32_t(h1 + ((int64_t(R() & 0x7FFF) * (h2 - h1)) >> 15));
    // Gives 0 to 19 followers, which share the drop's start point but get their own colour and
    // speeds.
    const int32_t n = ((R() & 0x7FFF) * 5) >> 13;
    tmpl.m_color = kColors[(R() & 0x7FFF) >> 14];
    m_particles.push_back(tmpl);
    if (n > 0) {
      // Kept at four times its final size, so the step of 150 below adds 37.5 per follower without
      // losing the half.
      int32_t vy0 = 3 * (((12000 * r2) >> 15) - 6000);
      for (int32_t k = 0; k < n; ++k) {
        tmpl.m_color = kColors[(R() & 0x7FFF) >> 14];
        tmpl.m_dx = vx0;
        tmpl.m_dy = vy0 >> 2;
        tmpl.m_dz = ((R() & 0x7FFF) * 8000) >> 15;
        m_particles.push_back(tmpl);
        vx0 += 50;
        vy0 += 150;
      }
    }
    acc += ((R() & 0x7FFF) * 5) >> 15;
  }
}

bool CParticleField::Update() {
  ++m_age;
  // Splashes move before the drops, so one created further down takes its first step in the next
  // update.
  for (auto it = m_splashes.begin(); it != m_splashes.end();) {
    if (it->Step() == CParticle::kFinished)
      it = m_splashes.erase(it);
    else
      ++it;
  }
  for (auto it = m_particles.begin(); it != m_particles.end();) {
    // Stopping at the first waiting drop relies on the list being ordered by start delay; the
    // constructor gives all drops the same one.
    if (it->m_nSpare > m_age) break;
    const int32_t r = it->Step();
    if (r == CParticle::kLanded) {
      // The splash is a copy thrown up from the ground at 1 to 4 pixels per update. The drop
      // itself stays in the list until its own step reports it finished.
      CParticle s = *it;
      s.m_z = 0;
      s.m_dy = (s.m_dy * 3) / 4;
      s.m_dz = (1 + (((R() & 0x7FFF) * 4) >> 15)) * 1024;
      s.m_nBounces = 2;
      m_splashes.push_back(s);
    } else if (r == CParticle::kFinished) {
      it = m_particles.erase(it);
      continue;
    }
    ++it;
  }
  return IsActive();
}

void CParticleField::RenderClipped() {
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr || !IsActive()) return;
  IEffectWorld& w = GetEffectWorld();
  const CRect visible = w.GetVisibleRect(m_pArea);
  CRect meet;
  if (!meet.IntersectRect(m_bounds, visible)) return;
  const uint32_t tint = w.GetViewportTint(m_pArea);
  auto tinted = [&](CParticle p) {
    uint32_t c = 0;
    // Dividing by 256 darkens slightly even under a white tint: 255 * 255 / 256 = 254. The lambda
    // takes the particle by value, so the stored colour is untouched.
    for (int s = 0; s < 24; s += 8) c |= ((((p.m_color >> s) & 0xFF) * ((tint >> s) & 0xFF) / 256) & 0xFF) << s;
    p.m_color = c;
    return p;
  };
  const CPoint origin{visible.left, visible.top};
  for (const CParticle& p : m_splashes) vp->DrawParticle(tinted(p), origin, 1, 5);
  for (const CParticle& p : m_particles) {
    if (p.m_nSpare > m_age) break;
    // In draw mode 2 the size is picked anew at each drawing, from 1 to 5, so the drops flicker.
    const int32_t size = m_drawMode == 2 ? 1 + (((R() & 0x7FFF) * 5) >> 15) : 5;
    vp->DrawParticle(tinted(p), origin, m_drawMode == 2 ? 2 : 1, size);
  }
}

void CSubObjectList::CopyFrom(const CSubObjectList& other) {
  // Copying a list onto itself would otherwise clear the entries it is about to read.
  if (&other == this) return;
  m_entries.clear();
  // Kinds that are never copied answer no clone: they are left out.
  for (const auto& e : other.m_entries)
    if (CSubObject* copy = e->Clone()) m_entries.emplace_back(copy);
}

void CSubObjectList::UpdateAll(CGameSprite* owner, int32_t parameter) {
  for (auto it = m_entries.begin(); it != m_entries.end();) {
    CSubObject& e = **it;
    // An entry marked before this pass is dropped without another update.
    if (e.m_finished) {
      it = m_entries.erase(it);
      continue;
    }
    e.m_counter = m_counter;
    e.Update(owner, parameter);
    if (e.m_finished || e.m_done)
      it = m_entries.erase(it);
    else
      ++it;
  }
  // Raised after the loop, so the entries updated in one pass see the same count.
  ++m_counter;
}

// Only marks the entries; the next pass of UpdateAll erases them. Nothing is removed here, so
// iterators of a pass already running stay valid.
void CSubObjectList::MarkFinished(uint16_t kind) {
  for (auto& e : m_entries)
    if (e->m_kind == kind) e->m_finished = true;
}
