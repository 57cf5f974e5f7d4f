// The direct effect viewport: cells through their frame draw, the glow as a fan of triangles, particles as themselves.
#include "area/effects/DirectEffectViewport.h"

#include <cmath>

#include "render/draw/DrawInterface.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"
#include "render/image/Particle.h"

// Draws effect cells and glows straight into the frame instead of composing them on a surface
// first. Locking, or drawing a glow, stores the anchor and centre, and the cell drawing that
// follows turns these and the view origin into a frame position. One of the two must therefore
// come before the cells of each effect, or they land by the previous effect's anchor.
void CDirectEffectViewport::LockFxSurface(const CRect&, uint32_t, const CPoint& anchor, const CPoint& centre) {
  m_anchor = anchor;
  m_centre = centre;
}

bool CDirectEffectViewport::RenderEffectFrame(const CRect&, uint32_t, const CPoint& anchor, const CPoint& centre,
                                              const CPoint& radius, uint32_t glow, uint32_t light) {
  m_anchor = anchor;
  m_centre = centre;
  // The glow in the light's colour: each channel glow x light / 255.
  uint32_t c = 0;
  // A glow channel of 200 under a light channel of 128 gives 200 * 128 / 255 = 100.
  for (int s = 0; s < 24; s += 8) c |= ((((glow >> s) & 0xFF) * ((light >> s) & 0xFF) / 255) & 0xFF) << s;
  const int32_t cx = anchor.x - m_origin.x, cy = anchor.y - m_origin.y;
  constexpr int kSegments = 32;
  DrawDisable(kDrawTexture2D);
  DrawSetColor(c | 0xFF000000u);
  DrawBegin(kDrawTriangles);
  for (int i = 0; i < kSegments; ++i) {
    const double a0 = 2 * 3.14159265358979 * i / kSegments, a1 = 2 * 3.14159265358979 * (i + 1) / kSegments;
    DrawVertex(cx, cy);
    // Each triangle joins the centre to two neighbouring rim points. The second angle of one
    // segment is the first of the next, so the rim has no gaps.
    DrawVertex(cx + int32_t(std::lround(radius.x * std::cos(a0))), cy + int32_t(std::lround(radius.y * std::sin(a0))));
    DrawVertex(cx + int32_t(std::lround(radius.x * std::cos(a1))), cy + int32_t(std::lround(radius.y * std::sin(a1))));
  }
  DrawEnd();
  // Back to opaque white, since the colour set for the glow would otherwise carry over to later
  // drawing.
  DrawSetColor(0xFFFFFFFFu);
  return true;
}

void CDirectEffectViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t) {
  // With anchor 300, centre 64 and origin 100, a cell at 64 lands at 300 - 64 + 64 - 100 = 200.
  int32_t x = m_anchor.x - m_centre.x + at.x - m_origin.x;
  int32_t y = m_anchor.y - m_centre.y + at.y - m_origin.y;
  const uint32_t mirror = flags & (vidflags::kMirrorX | vidflags::kMirrorY);
  if (mirror != 0) {
    // A mirrored frame hangs from its centre measured from the other side.
    int32_t w = 0, h = 0, fx = 0, fy = 0;
    if (!cell.GetFrameSize(w, h) || !cell.GetFrameCenterPoint(fx, fy)) return;
    // For a frame 40 wide with its centre at 10, x moves by 20 - 40 = -20: the centre is 10 from
    // one edge and 30 from the other.
    if (mirror & vidflags::kMirrorX) x += 2 * fx - w;
    if (mirror & vidflags::kMirrorY) y += 2 * fy - h;
  }
  cell.RenderFrame(x, y, m_clip, mirror | vidflags::kTransparentKey, 255);
}

void CDirectEffectViewport::DrawParticle(const CParticle& particle, const CPoint& origin, int32_t style, int32_t size) {
  particle.Render(origin, m_clip, style, size);
}
