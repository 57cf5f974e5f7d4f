// The recording effect world and viewport, and the process's effect world.
#include "area/effects/EffectWorld.h"

#include "area/GameArea.h"
#include "audio/Sound.h"
#include "creature/AnimationVisuals.h"
#include "game/MerGame.h"
#include "render/image/CVidCell.h"
#include "render/image/Particle.h"

namespace {
// Holds the process-wide effect world, viewport and area-surface source, and implements the
// recording and game worlds and the recording viewport. Effects reach them through the getters, so
// installing another world or viewport redirects later calls. The game world asks the loaded game
// or the area first and falls back on the recording world's public fields. The recording viewport
// turns each drawing call into an entry of one list, in call order.
CGameEffectWorld g_game;
IEffectWorld* g_world = nullptr;
IEffectViewport* g_viewport = nullptr;
AreaEffectSurfaceSource g_surfaceSource = nullptr;
}  // namespace

// Setting a null world brings back the built-in one, so callers get a usable reference either way.
// The pointer set is only borrowed and must outlive its use here.
IEffectWorld& GetEffectWorld() { return g_world != nullptr ? *g_world : g_game; }
void SetEffectWorld(IEffectWorld* world) { g_world = world; }
IEffectViewport* GetEffectViewport() { return g_viewport; }
void SetEffectViewport(IEffectViewport* viewport) { g_viewport = viewport; }
void SetAreaEffectSurfaceSource(AreaEffectSurfaceSource source) { g_surfaceSource = source; }
IEffectViewport* AreaEffectSurface(CGameArea* area) {
  // A null area is answered here, so the source is not called with one.
  return area != nullptr && g_surfaceSource != nullptr ? g_surfaceSource(area) : nullptr;
}

void CGameEffectWorld::PlaceBurstAnimation(CGameArea* area, const BurstAnimationRequest& r) {
  // Keeping is optional because nothing here empties the list. The visual is placed in either
  // case.
  if (keepBursts) bursts.push_back(r);
  vortan::PlaceBurstVisual(area, r);
}

int32_t CGameEffectWorld::GetAreaEffectsDensity() const {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetOptions().m_nAreaEffectsDensity : density;
}

int32_t CGameEffectWorld::GetHeightOffset(CGameArea* area, const CPoint& p) const {
  return area != nullptr ? area->GetHeightOffset(p, 1) : heightOffset;
}

uint32_t CGameEffectWorld::GetLightingAt(CGameArea* area, const CPoint& p) const {
  return area != nullptr ? area->GetLightingAt(p, 0) : light;
}

CRect CGameEffectWorld::GetVisibleRect(CGameArea* area) const {
  // A null area leaves here too, since it has no surface, so the area is dereferenced below only
  // when it exists.
  if (AreaEffectSurface(area) == nullptr) return visible;
  const IAreaDrawViewport& view = *area->m_pDrawViewport;
  const CRect r = view.GetViewportRect();
  const CPoint at = view.GetViewPosition();
  // A zoom of zero or less counts as 1, which keeps the divisions below valid.
  const float zoom = view.GetZoom() > 0.0f ? view.GetZoom() : 1.0f;
  // The view's size is in screen pixels and the result in world pixels: a view 800 wide at zoom 2
  // covers 400 from its left edge.
  return CRect(at.x, at.y, at.x + int32_t(float(r.right - r.left) / zoom),
               at.y + int32_t(float(r.bottom - r.top) / zoom));
}

int32_t CRecordingEffectWorld::GetAttachedEffect(int32_t creatureId) const {
  auto it = attached.find(creatureId);
  return it == attached.end() ? -1 : it->second;
}

bool CRecordingEffectWorld::GetSpellVisual(const std::string& resource, int32_t& drawLevel, uint32_t& ownMask,
                                           uint32_t& sharedMask) const {
  // One entry in the test table is enough to replace the game's table entirely: a name missing
  // here answers false without asking the game. The outputs are written only on success.
  if (!spellVisuals.empty()) {
    auto it = spellVisuals.find(resource);
    if (it == spellVisuals.end()) return false;
    drawLevel = it->second.drawLevel;
    ownMask = it->second.ownMask;
    sharedMask = it->second.sharedMask;
    return true;
  }
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  const CSpellVisualTable::Entry* e = game->m_spellVisuals.Find(CResRef(resource.c_str()));
  if (e == nullptr) return false;
  drawLevel = e->drawLevel;
  ownMask = e->ownMask;
  sharedMask = e->sharedMask;
  return true;
}

bool CRecordingEffectWorld::IsSoundPlaying(int32_t objectId, CSound& sound) const {
  // An entry in the map decides even when it holds false; the sound itself is asked only for
  // objects without one.
  auto it = soundPlaying.find(objectId);
  if (it != soundPlaying.end()) return it->second;
  return sound.IsPlaying();
}

void CRecordingEffectViewport::LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor,
                                             const CPoint& centre) {
  Call c;
  c.op = "lock";
  c.rect = rect;
  c.flags = flags;
  c.point = anchor;
  c.centre = centre;
  calls.push_back(c);
}
bool CRecordingEffectViewport::BeginFxSurface(const CRect& rect, uint32_t flags) {
  Call c;
  c.op = "begin";
  c.rect = rect;
  c.flags = flags;
  calls.push_back(c);
  // The caller sees the configured result, so a test can follow the path where drawing is refused.
  // The call is recorded first either way.
  return beginResult;
}
bool CRecordingEffectViewport::RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor,
                                                 const CPoint& centre, const CPoint& radius, uint32_t glow,
                                                 uint32_t light) {
  Call c;
  c.op = "glow";
  c.rect = rect;
  c.flags = flags;
  c.point = anchor;
  c.centre = centre;
  c.radius = radius;
  c.glow = glow;
  c.light = light;
  calls.push_back(c);
  // Shares its result with BeginFxSurface, so one field makes both refuse.
  return beginResult;
}
void CRecordingEffectViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) {
  Call c;
  c.op = "cell";
  // Only the address is kept, so the cell must still exist if a reader of the list follows it.
  c.cell = &cell;
  c.point = at;
  c.flags = flags;
  c.option = option;
  // The tint is copied at the time of the call, so a later change to the cell does not alter the
  // record.
  c.tint = cell.m_tintColor;
  calls.push_back(c);
}
void CRecordingEffectViewport::BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) {
  Call c;
  c.op = "prepared";
  c.cell = &cell;
  c.point = at;
  c.flags = flags;
  c.option = option;
  calls.push_back(c);
}
void CRecordingEffectViewport::RenderWallOcclusion(const CRect& rect, const CPoint& anchor, uint32_t flags) {
  Call c;
  c.op = "walls";
  c.rect = rect;
  c.point = anchor;
  c.flags = flags;
  calls.push_back(c);
}
void CRecordingEffectViewport::BltFxSurface(uint32_t flags) {
  Call c;
  c.op = "blt";
  c.flags = flags;
  calls.push_back(c);
}
void CRecordingEffectViewport::BltFrameToViewport(const CRect& rect, const CPoint& anchor, const CPoint& centre,
                                                  uint32_t flags) {
  Call c;
  c.op = "frame";
  c.rect = rect;
  c.point = anchor;
  c.centre = centre;
  c.flags = flags;
  calls.push_back(c);
}
void CRecordingEffectViewport::DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style,
                                            int32_t size) {
  Call c;
  c.op = "particle";
  // Stores the projected position relative to the view origin, not the particle's fixed-point
  // world position.
  c.point = CParticle::Project(particle.m_x, particle.m_y, particle.m_z, origin);
  c.option = style;
  c.size = size;
  c.color = particle.m_color;
  calls.push_back(c);
}

std::string CRecordingEffectViewport::Names() const {
  std::string s;
  // Joins the operations with single spaces, such as "lock cell blt"; no calls give an empty
  // string.
  for (const Call& c : calls) s += (s.empty() ? "" : " ") + c.op;
  return s;
}
