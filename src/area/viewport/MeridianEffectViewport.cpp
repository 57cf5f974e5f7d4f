// The effect cells' drawing over the area viewport's effect-surface chain.
#include "area/viewport/MeridianEffectViewport.h"

#include "area/viewport/Meridian.h"
#include "render/image/CVidCell.h"
#include "render/image/Particle.h"

void CMeridianEffectViewport::LockFxSurface(const CRect& rect, uint32_t flags, const CPoint& anchor,
                                            const CPoint& centre) {
  m_anchor = anchor;
  m_centre = centre;
  m_view.LockFxSurface(rect, flags, anchor, centre);
}

bool CMeridianEffectViewport::BeginFxSurface(const CRect& rect, uint32_t flags) {
  return m_view.BeginFxSurface(rect, flags) != 0;
}

bool CMeridianEffectViewport::RenderEffectFrame(const CRect& rect, uint32_t flags, const CPoint& anchor,
                                                const CPoint& centre, const CPoint& radius, uint32_t glow,
                                                uint32_t light) {
  m_anchor = anchor;
  m_centre = centre;
  // The viewport's ground glow is round: the larger of the two radii.
  return m_view.RenderEffectFrame(rect, anchor, centre, radius.x > radius.y ? radius.x : radius.y, glow, light,
                                  flags) != 0;
}

void CMeridianEffectViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) {
  m_view.RenderToFxSurface(cell, at.x, at.y, flags, option);
}

void CMeridianEffectViewport::BltCellPrepared(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t option) {
  m_view.BltCellPrepared(cell, at.x, at.y, flags, option);
}

void CMeridianEffectViewport::RenderWallOcclusion(const CRect& rect, const CPoint& anchor, uint32_t flags) {
  m_view.RenderWallOcclusion(anchor.x, anchor.y, 0, m_centre, rect, false, flags);
}

// The surface is placed by the blit to the viewport; there is nothing to fill.
void CMeridianEffectViewport::BltFxSurface(uint32_t flags) { m_view.BltFxSurface(flags, nullptr, m_anchor); }

void CMeridianEffectViewport::BltFrameToViewport(const CRect& rect, const CPoint& anchor, const CPoint& centre,
                                                 uint32_t flags) {
  m_view.BltFrameToViewport(rect, anchor.x, anchor.y, centre.x, centre.y, flags);
}

// A particle's origin is the world point of the view's top-left; on the
// screen the view starts at the viewport rectangle's corner.
void CMeridianEffectViewport::DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style,
                                           int32_t size) {
  const CRect& r = m_view.m_viewportRect;
  particle.Render(CPoint(origin.x - r.left, origin.y - r.top), r, style, size);
}
