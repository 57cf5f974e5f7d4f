// The recording viewport: one line per blit call, nothing drawn.
#include "animation/AnimationViewport.h"

#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

void CRecordingAnimationViewport::LockFxSurface(const CRect&, uint32_t flags, const CPoint& position,
                                                const CPoint& reference) {
  calls.push_back({"lock", position, reference, flags, 0, nullptr, 0});
}
bool CRecordingAnimationViewport::BeginFxSurface() {
  calls.push_back({"begin", {}, {}, 0, 0, nullptr, 0});
  return beginResult;
}
void CRecordingAnimationViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) {
  calls.push_back({"cell", at, {}, flags, alpha, &cell, cell.GetTintColor()});
}
void CRecordingAnimationViewport::RenderWallOcclusion(const CPoint& position, int32_t z, const CPoint& reference,
                                                      const CRect&, int32_t, uint32_t flags) {
  calls.push_back({"walls", position, reference, flags, z, nullptr, 0});
}
void CRecordingAnimationViewport::BltFxSurface(uint32_t flags, const CRect*, const CPoint* markerPoint) {
  calls.push_back({"blt", markerPoint ? *markerPoint : CPoint(), {}, flags, 0, nullptr, 0});
}
void CRecordingAnimationViewport::BltFrameToViewport(const CRect&, const CPoint& position, const CPoint& reference,
                                                     uint32_t flags) {
  calls.push_back({"frame", position, reference, flags, 0, nullptr, 0});
}
void CRecordingAnimationViewport::BltFrameToViewportEx(const CRect&, const CPoint& position, const CPoint& reference,
                                                       uint32_t flags, const CRect&) {
  calls.push_back({"frame_ex", position, reference, flags, 0, nullptr, 0});
}
std::string CRecordingAnimationViewport::Names() const {
  std::string s;
  for (const Call& c : calls) {
    if (!s.empty()) s += ' ';
    s += c.op;
  }
  return s;
}

void CDirectAnimationViewport::LockFxSurface(const CRect&, uint32_t, const CPoint& position, const CPoint& reference) {
  m_position = position;
  m_reference = reference;
}

void CDirectAnimationViewport::RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) {
  // The surface sits with its reference point on the position, so a cell
  // drawn at `at` in it lands at position - reference + at.
  int32_t x = m_position.x - m_reference.x + at.x - m_origin.x;
  int32_t y = m_position.y - m_reference.y + at.y - m_origin.y;
  constexpr uint32_t kPassed = vidflags::kTransparentKey | vidflags::kCallerAlpha | vidflags::kHalfShadow |
                               vidflags::kMirrorX | vidflags::kMirrorY;
  if (flags & vidflags::kMirrorX) {
    // A mirrored frame keeps its centre on the point: its left edge is
    // width - centre to the left, where the cell puts it centre to the left.
    int32_t w = 0, h = 0, cx = 0, cy = 0;
    if (!cell.GetFrameSize(w, h) || !cell.GetFrameCenterPoint(cx, cy)) return;
    x += 2 * cx - w;
  }
  // Animations pass a transparency (0 opaque, 255 the most transparent).
  cell.RenderFrame(x, y, m_clip, flags & kPassed, 255 - (alpha < 0 ? 0 : alpha > 255 ? 255 : alpha));
}
