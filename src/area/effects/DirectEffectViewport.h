// CDirectEffectViewport: draws effect cells, glows and particles straight into the frame, standing in for the area viewport's effect surface.
#pragma once

#include "area/effects/EffectWorld.h"

// Each cell lands at its place in the view (world minus `origin`): the
// surface's centre sits on the anchor. The light spot's glow is a filled
// ellipse of the glow colour; no wall occlusion. Used by the picture tests
// and the automation mode until the area viewport implements the effect
// surface.
class CDirectEffectViewport : public IEffectViewport {
 public:
  CDirectEffectViewport(const CRect& clip, const CPoint& origin) : m_clip(clip), m_origin(origin) {}
  void LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre) override;
  bool BeginFxSurface(const CRect&, uint32_t) override { return true; }
  bool RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor, const CPoint& centre,
                         const CPoint& radius, uint32_t glow, uint32_t light) override;
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override;
  void BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) override {
    RenderToFxSurface(cell, at, flags, option);
  }
  void RenderWallOcclusion(const CRect&, const CPoint&, uint32_t) override {}
  void BltFxSurface(uint32_t) override {}
  void BltFrameToViewport(const CRect&, const CPoint&, const CPoint&, uint32_t) override {}
  void DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) override;

 private:
  CRect m_clip;
  CPoint m_origin;
  CPoint m_anchor;
  CPoint m_centre;
};
