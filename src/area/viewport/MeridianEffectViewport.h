// CMeridianEffectViewport: the effect cells' drawing (IEffectViewport) over the area viewport's effect surface.
#pragma once

#include "area/effects/EffectWorld.h"

class CMeridian;

// What visual effects and projectiles draw goes through the viewport's own
// effect-surface chain: the lock keeps the anchor and reference point the
// wall occlusion needs, the blit places the surface at the world point
// (mirrored by flags 0x10 and 0x20), particles are drawn relative to the
// viewport rectangle. The area's draw pass serves it (CGameArea::Render)
// while no other effect viewport is installed.
class CMeridianEffectViewport : public IEffectViewport {
 public:
  explicit CMeridianEffectViewport(CMeridian& view) : m_view(view) {}
  void LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre) override;
  bool BeginFxSurface(const CRect& rect, uint32_t flags) override;
  bool RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre,
                         const CPoint& radius, uint32_t glow, uint32_t light) override;
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override;
  void BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override;
  void RenderWallOcclusion(const CRect& rect, const CPoint& anchor, uint32_t flags) override;
  void BltFxSurface(uint32_t flags) override;
  void BltFrameToViewport(const CRect& rect, const CPoint& anchor, const CPoint& centre, uint32_t flags) override;
  void DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) override;

 private:
  CMeridian& m_view;
  CPoint m_anchor;
  CPoint m_centre;
};
