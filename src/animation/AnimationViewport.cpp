// The recording viewport: one line per blit call, nothing drawn.
#include "animation/AnimationViewport.h"

#include "render/image/CVidCell.h"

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
