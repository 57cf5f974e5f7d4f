// CProjectileAnimated::Render: the animated projectile drawn through the effect surface of the view.
#include <algorithm>

#include "area/GameArea.h"
#include "area/effects/EffectWorld.h"
#include "effects/projectiles/Projectiles.h"
#include "framework/resources/BmpResource.h"

namespace {
constexpr int32_t kMaxSurfaceHeight = 512;
constexpr uint32_t kWhite = 0xFFFFFF;
}  // namespace

void CProjectileAnimated::Render(CGameArea* area, void*) {
  if (area == nullptr || m_pArea == nullptr || !m_bVisible) return;
  IEffectViewport* vp = GetEffectViewport();
  if (vp == nullptr) return;
  // Only where someone sees now, and never inside a wall.
  if (m_pos.x < 0 || m_pos.y < 0 || m_pos.x >= area->m_nAreaWidth || m_pos.y >= area->m_nAreaHeight) return;
  if (!area->IsVisionCellVisible(m_pos)) return;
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
  if (onScreen.right <= view.left || onScreen.left >= view.right || onScreen.bottom <= view.top ||
      onScreen.top >= view.bottom)
    return;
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
  if (m_bPaletteBitmapUsed) {
    // The bitmap's colours stand in for the animation's own palette.
    CBmpResource* bmp = m_paletteBitmap.GetResource();
    const uint8_t* entries = bmp != nullptr ? bmp->GetPalette() : nullptr;
    const int32_t count = bmp != nullptr ? std::min(bmp->GetColorCount(), 256) : 0;
    if (entries != nullptr && count > 0) m_animation.SetPaletteEntries(const_cast<uint8_t*>(entries), count, 0);
  }
  // The animation stands raised by the height over its shadow and light.
  const CPoint at = plain ? centre : CPoint(centre.x, centre.y - height);
  vp->RenderToFxSurface(m_animation, at, flags, 128);
  if (m_drawCode != 2) vp->RenderWallOcclusion(onScreen, anchor, flags);
  vp->BltFxSurface(flags);
  vp->BltFrameToViewport(block, anchor, centre, flags);
}
