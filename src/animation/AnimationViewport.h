// IAnimationViewport: the area viewport's blit operations that creature animations draw through, and a recording null object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

class CVidCell;

// What an animation's Render asks of the viewport, in the order it asks:
// lock and begin the effect surface, draw cells into it, redraw the walls in
// front, blit the surface, then the frame into the viewport. The area's
// viewport implements it; until it does, tests and the stand-in object use
// the recording one below or the direct one of AnimationDirectViewport.h.
class IAnimationViewport {
 public:
  virtual ~IAnimationViewport() = default;
  virtual void LockFxSurface(const CRect& surface, uint32_t flags, const CPoint& position, const CPoint& reference) = 0;
  virtual bool BeginFxSurface() = 0;
  virtual void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) = 0;
  virtual void RenderWallOcclusion(const CPoint& position, int32_t z, const CPoint& reference, const CRect& occlusion,
                                   int32_t wall, uint32_t flags) = 0;
  virtual void BltFxSurface(uint32_t flags, const CRect* markerRect, const CPoint* markerPoint) = 0;
  virtual void BltFrameToViewport(const CRect& surface, const CPoint& position, const CPoint& reference,
                                  uint32_t flags) = 0;
  virtual void BltFrameToViewportEx(const CRect& surface, const CPoint& position, const CPoint& reference,
                                    uint32_t flags, const CRect& clip) = 0;
};

// Draws nothing; keeps one line per call so tests can read what a kind
// asked for. `beginResult` is what BeginFxSurface answers.
class CRecordingAnimationViewport : public IAnimationViewport {
 public:
  struct Call {
    std::string op;
    CPoint point;          // position, or the cell's point
    CPoint reference;
    uint32_t flags = 0;
    int32_t alpha = 0;     // cells; z for wall occlusion
    CVidCell* cell = nullptr;
    uint32_t tint = 0;     // the cell's tint when drawn
  };
  void LockFxSurface(const CRect& surface, uint32_t flags, const CPoint& position, const CPoint& reference) override;
  bool BeginFxSurface() override;
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) override;
  void RenderWallOcclusion(const CPoint& position, int32_t z, const CPoint& reference, const CRect& occlusion,
                           int32_t wall, uint32_t flags) override;
  void BltFxSurface(uint32_t flags, const CRect* markerRect, const CPoint* markerPoint) override;
  void BltFrameToViewport(const CRect& surface, const CPoint& position, const CPoint& reference,
                          uint32_t flags) override;
  void BltFrameToViewportEx(const CRect& surface, const CPoint& position, const CPoint& reference, uint32_t flags,
                            const CRect& clip) override;
  // The calls' names joined by spaces.
  std::string Names() const;

  std::vector<Call> calls;
  bool beginResult = true;
};

// Draws each cell straight into the frame at its place in the view (world
// minus `origin`), mirrored when asked: no effect surface and no wall
// occlusion. Stands in for the area viewport until it lands (the stand-in
// object, the picture tests).
class CDirectAnimationViewport : public IAnimationViewport {
 public:
  CDirectAnimationViewport(const CRect& clip, const CPoint& origin) : m_clip(clip), m_origin(origin) {}
  void LockFxSurface(const CRect& surface, uint32_t flags, const CPoint& position, const CPoint& reference) override;
  bool BeginFxSurface() override { return true; }
  void RenderToFxSurface(CVidCell& cell, const CPoint& at, uint32_t flags, int32_t alpha) override;
  void RenderWallOcclusion(const CPoint&, int32_t, const CPoint&, const CRect&, int32_t, uint32_t) override {}
  void BltFxSurface(uint32_t, const CRect*, const CPoint*) override {}
  void BltFrameToViewport(const CRect&, const CPoint&, const CPoint&, uint32_t) override {}
  void BltFrameToViewportEx(const CRect&, const CPoint&, const CPoint&, uint32_t, const CRect&) override {}

 private:
  CRect m_clip;
  CPoint m_origin;
  CPoint m_position;
  CPoint m_reference;
};
