// The projectiles' drawing through the effect surface of the view: the animated kind, the beam kinds' segments, the columns of sequences and the single frames.
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/BmpResource.h"
#include "game/MerGame.h"

namespace {
constexpr int32_t kMaxSurfaceHeight = 512;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kNearestScaling = 0x8000000;

// Inside the area and under a vision cell someone sees now.
bool Seen(CGameArea* area, const CPoint& p) {
  if (p.x < 0 || p.y < 0 || p.x >= area->m_nAreaWidth || p.y >= area->m_nAreaHeight) return false;
  return area->IsVisionCellVisible(p);
}

bool Meets(const CRect& a, const CRect& b) {
  return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// The bitmap's colours stand in for the cell's own palette.
void UseBitmapPalette(CVidBitmap& bitmap, CVidCell& cell) {
  CBmpResource* bmp = bitmap.GetResource();
  const uint8_t* entries = bmp != nullptr ? bmp->GetPalette() : nullptr;
  const int32_t count = bmp != nullptr ? std::min(bmp->GetColorCount(), 256) : 0;
  if (entries != nullptr && count > 0) cell.SetPaletteEntries(const_cast<uint8_t*>(entries), count, 0);
}

// The player's "Use Nearest Neighbour Scaling".
bool NearestNeighbour() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr && game->GetOptions().m_bNearestNeighbourScaling != 0;
}

// One frame of the cell through the whole surface chain, its reference
// point (centre) on the anchor; walls in front redrawn over it.
void DrawFrame(IEffectViewport& vp, CVidCell& cell, const CPoint& anchor, const CPoint& centre, const CPoint& size,
               uint32_t flags, int32_t blend) {
  const CRect block(0, 0, size.x, size.y);
  const CRect onScreen(anchor.x - centre.x, anchor.y - centre.y, anchor.x - centre.x + size.x,
                       anchor.y - centre.y + size.y);
  vp.LockFxSurface(block, flags, anchor, centre);
  if (!vp.BeginFxSurface(block, flags)) return;
  vp.RenderToFxSurface(cell, centre, flags, blend);
  vp.RenderWallOcclusion(onScreen, anchor, flags);
  vp.BltFxSurface(flags);
  vp.BltFrameToViewport(block, anchor, centre, flags);
}

// The column kinds: the sequences from `first` up to `end`, each one
// frame above the one before (the point rises by each frame's reference
// y), from the position lifted by the height map; it stops at the first
// frame over an unseen cell or off the view.
void DrawColumn(CGameArea* area, const CPoint& position, CVidCell& cell, uint16_t first, uint16_t end,
                uint32_t flags) {
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr) return;
  IEffectWorld& world = GetEffectWorld();
  if (NearestNeighbour()) flags |= kNearestScaling;
  CPoint at(position.x, std::min(position.y + world.GetHeightOffset(area, position), area->m_nAreaHeight - 1));
  const CRect view = world.GetVisibleRect(area);
  for (uint16_t sequence = first; sequence < end; ++sequence) {
    cell.SequenceSet(sequence);
    int32_t w = 0, h = 0, cx = 0, cy = 0;
    cell.GetFrameSize(w, h);
    cell.GetFrameCenterPoint(cx, cy);
    if (!Seen(area, at)) return;
    if (!Meets(CRect(at.x - cx, at.y - cy, at.x - cx + w, at.y - cy + h), view)) return;
    DrawFrame(*vp, cell, at, CPoint(cx, cy), CPoint(w, h), flags, (flags & 0x80) ? 128 : 0);
    at.y -= cy;
  }
}

// The single-frame kinds: flags 1 for stored flags of 0, else the stored
// flags with 0x80.
void DrawSingle(CGameArea* area, const CPoint& position, CVidCell& cell, CVidBitmap* palette, uint32_t flags,
                int32_t blend) {
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr || !Seen(area, position)) return;
  if (palette != nullptr) UseBitmapPalette(*palette, cell);
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  cell.GetFrameSize(w, h);
  cell.GetFrameCenterPoint(cx, cy);
  DrawFrame(*vp, cell, position, CPoint(cx, cy), CPoint(w, h), flags, blend);
}

uint32_t SingleFrameFlags(uint32_t stored) { return stored == 0 ? 1 : stored | 0x80; }
}  // namespace

void CProjectileAnimated::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr || !m_bVisible) return;
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr) return;
  // Only where someone sees now, and never inside a wall.
  if (!Seen(area, m_pos)) return;
  uint16_t terrain = 0;
  if (area->m_searchMap.GetCellCost(CPoint(m_pos.x / 16, m_pos.y / 12), m_passability, terrain, false) == 0xFF)
    return;
  IEffectWorld& world = GetEffectWorld();
  uint32_t flags = m_renderFlags;
  if (m_bTintByLight) flags |= 0x10000;
  if (m_bShadow) flags |= 0x4;
  if (m_facings > 1) SelectDirectionSequence();
  // A frame taller than the largest surface is drawn lower, never below the ground.
  int32_t height = m_posZ;
  CRect bounds;
  CPoint reference;
  GetDrawBounds(bounds, reference, height);
  int32_t frameHeight = bounds.bottom - bounds.top;
  if (frameHeight >= kMaxSurfaceHeight) {
    height -= std::min(height, frameHeight - kMaxSurfaceHeight + 1);
    GetDrawBounds(bounds, reference, height);
    frameHeight = bounds.bottom - bounds.top;
  }
  const bool plain = !m_bShadow && !m_bLightSpot;
  int32_t x = m_pos.x;
  int32_t y = plain ? m_pos.y - height : m_pos.y;
  if (m_bHeightMapOffset) y += world.GetHeightOffset(area, m_pos);
  const int32_t frameWidth = bounds.right - bounds.left;
  const bool mirrored = m_shownFacing > 8;
  const bool flipped = m_facings == 5 && m_shownFacing > 4 && m_shownFacing < 12;
  CPoint centre(mirrored ? frameWidth - reference.x : reference.x, flipped ? frameHeight - reference.y : reference.y);
  const CRect onScreen(x - centre.x, y - centre.y, x - centre.x + frameWidth, y - centre.y + frameHeight);
  const CRect view = world.GetVisibleRect(area);
  if (!Meets(onScreen, view)) return;
  const uint32_t light = (m_bTintByLight || m_bLightSpot) ? world.GetLightingAt(area, m_pos) : kWhite;
  if (mirrored) flags |= 0x10;
  if (flipped) flags |= 0x20;
  const CPoint anchor(x, y);
  const CRect block(0, 0, frameWidth, frameHeight);
  bool ready;
  if (!m_bLightSpot) {
    flags |= 0x80;
    vp->LockFxSurface(block, flags, anchor, centre);
    ready = vp->BeginFxSurface(block, flags);
  } else {
    const uint32_t i = m_lightIntensity & 0xFF;
    ready = vp->RenderEffectFrame(block, flags, anchor, centre, CPoint(m_lightWidth, m_lightHeight),
                                  i | (i << 8) | (i << 16), light);
  }
  if (!ready) return;
  if (m_bTintByLight) m_animation.m_tintColor = light;
  if (m_bShadow) vp->RenderToFxSurface(m_shadow, centre, flags, 0);
  if (m_bPaletteBitmapUsed) UseBitmapPalette(m_paletteBitmap, m_animation);
  // The animation stands raised by the height over its shadow and light.
  const CPoint at = plain ? centre : CPoint(centre.x, centre.y - height);
  vp->RenderToFxSurface(m_animation, at, flags, 128);
  if (m_drawCode != 2) vp->RenderWallOcclusion(onScreen, anchor, flags);
  vp->BltFxSurface(flags);
  vp->BltFrameToViewport(block, anchor, centre, flags);
}

void CProjectileAnimated::RenderSegments(CGameArea* area, int32_t segments, int32_t verticalOffset, uint32_t flags) {
  if (area == nullptr || m_pArea == nullptr || !m_bVisible) return;
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr) return;
  IEffectWorld& world = GetEffectWorld();
  if (m_facings > 1) SelectDirectionSequence();
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  m_animation.GetFrameSize(w, h);
  m_animation.GetFrameCenterPoint(cx, cy);
  const bool mirrored = m_shownFacing > 8;
  const bool flipped = m_facings == 5 && m_shownFacing > 4 && m_shownFacing < 12;
  if (mirrored) flags |= 0x10;
  if (flipped) flags |= 0x20;
  const CPoint centre(mirrored ? w - cx : cx, flipped ? h - cy : cy);
  const CRect view = world.GetVisibleRect(area);
  const int32_t reach = int32_t(std::min<int64_t>(std::abs(int64_t(verticalOffset)), INT32_MAX));
  for (int32_t k = 0; k < segments; ++k) {
    const int64_t fx = int64_t(m_fixedX) + int64_t(k) * m_stepX;
    const int64_t fy = int64_t(m_fixedY) + int64_t(k) * m_stepY;
    const CPoint ground(int32_t(fx >> 10), int32_t(fy * 3 / 4096));
    if (!Seen(area, ground)) continue;
    // Each copy climbs toward (or sinks to) the target's height, one pixel
    // a segment.
    const int32_t lift = std::min(k, reach);
    const int32_t y = ground.y + world.GetHeightOffset(area, ground) - m_posZ +
                      (verticalOffset > 0 ? -lift : verticalOffset < 0 ? lift : 0);
    const CPoint anchor(ground.x, y);
    if (!Meets(CRect(anchor.x - centre.x, anchor.y - centre.y, anchor.x - centre.x + w, anchor.y - centre.y + h),
               view))
      continue;
    DrawFrame(*vp, m_animation, anchor, centre, CPoint(w, h), flags, (flags & 0x80) ? 128 : 0);
  }
}

void CProjectileRay::Render(CGameArea* area, void*) {
  RenderSegments(area, m_segmentCount, m_heightDifference, m_renderFlags);
}

void CProjectileBeam::Render(CGameArea* area, void*) {
  RenderSegments(area, m_segmentCount, m_heightDifference, m_translucent == 0 ? 0x1u : 0x88u);
}

void CProjectileAnimatedOnce::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr || !m_bVisible) return;
  const uint16_t current = m_animation.m_nCurrentSequence;
  const int16_t frame = m_animation.m_nCurrentFrame;
  const uint16_t count = m_animation.GetSequenceCount();
  // A three-phased cell (extended flag 0x20000) shows one phase's third.
  const uint16_t end = (m_extendedFlags & 0x20000) != 0 ? uint16_t(std::min<int32_t>(count, current + count / 3))
                                                        : count;
  DrawColumn(area, m_pos, m_animation, current, end, m_renderFlags);
  m_animation.SequenceSet(current);
  m_animation.FrameSet(uint16_t(frame));
}

void CProjectileTargetLoop::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr) return;
  const uint16_t current = m_animation.m_nCurrentSequence;
  DrawColumn(area, m_pos, m_animation, 0, m_animation.GetSequenceCount(), m_flag == 0 ? 0x20001u : 0x20088u);
  m_animation.SequenceSet(current);
}

void CProjectilePlayOnce::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr) return;
  // The play-once kind keeps the 0x80 it adds to its flags.
  if (m_drawFlags != 0) m_drawFlags |= 0x80;
  DrawSingle(area, m_pos, m_animation, m_paletteBitmapName.IsValid() ? &m_paletteBitmap : nullptr,
             SingleFrameFlags(m_drawFlags), m_blend);
}

void CProjectileSequenced::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr) return;
  DrawSingle(area, m_pos, m_animation, nullptr, SingleFrameFlags(m_drawFlags), m_blend);
}
