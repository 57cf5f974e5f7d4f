// The viewport as its callers reach it: the area's per-frame calls, the menus' view position and the animations' blits.
#pragma once

#include <memory>

#include "animation/AnimationViewport.h"
#include "area/ViewportSeam.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/MeridianAreaDraw.h"
#include "ui/MenuDraw.h"

class CGameArea;

namespace vortan {

// The viewport an area owns for its whole life: a CMeridian with the area's
// per-frame calls. The area reaches it through IAreaViewport; the rest of
// the program asks AreaMeridian for the viewport itself. Until the area's
// set-up has given the viewport its tile layout and rectangle, the view
// questions go to the area's own stand-in (areas built without a layout,
// such as the automation mode's test areas, keep working).
//
// It also attaches the area's drawing side (`CMeridianAreaDraw` as the
// area's `m_pDrawViewport`), so `CGameArea::Render` draws through this
// viewport, and hands the stand-in back when it goes.
class CAreaMeridian : public IAreaViewport {
 public:
  explicit CAreaMeridian(CGameArea* area);
  ~CAreaMeridian() override;
  CAreaMeridian(const CAreaMeridian&) = delete;
  CAreaMeridian& operator=(const CAreaMeridian&) = delete;
  void GetViewPosition(int32_t& x, int32_t& y) const override;
  CPoint ScreenToWorld(const CPoint& screen) const override;
  // The area's input handlers test left and top inclusive, right and
  // bottom exclusive; the clamp keeps a point on the last pixel.
  bool IsInViewportRect(const CPoint& screen) const override;
  CPoint ClampToViewportRect(const CPoint& screen) const override;
  // The viewport's frame step (message screen, listener, fade), with the
  // area's view size kept to the viewport rectangle first.
  void ScrollStep() override;
  // The zoom easing back into its comfortable range.
  void EndFrame() override { m_meridian.EaseZoom(); }
  void SetScrollState(uint8_t state) override { m_meridian.m_nScrollState = state; }
  // The next frame lays the tiles out again.
  void RequestRedraw() override { m_meridian.m_bRectChanged = 1; }
  void ReleaseTiles() override;
  // A double click's centring: the view moves at once (final) or keeps
  // its smooth scroll.
  void SetViewPosition(int32_t x, int32_t y, bool final) override;
  CRect GetViewportRect() const override;
  float GetZoom() const override;
  void SetZoom(float zoom) override;
  void EnableZoom(bool on) override { m_meridian.EnableZoom(on); }
  // The zoom calls go to the stand-in until the viewport is set up, as
  // SetZoom does.
  void ZoomToFitSize(int32_t width, int32_t height) override;
  void StoreDefaultZoom() override;
  void ResetZoom() override;
  void AddDebugOutline(const CDebugOutline& outline) override { m_meridian.AddDebugOutline(outline); }
  void StartPointEffect(const CPoint& point) override { m_meridian.StartPointEffect(point); }
  // Loads the layout, takes the game's tile cache and sets the viewport
  // over the virtual screen (the window's height scales the scroll speed).
  bool LayOutTiles(CWedResource* wed, uint16_t areaFlags, uint8_t lighting) override;

  CMeridian& Meridian() { return m_meridian; }
  // The effect surface of the area's draw pass (null until set up).
  IEffectViewport* EffectSurface() { return m_draw.EffectSurface(); }
  // The viewport has a layout and a rectangle (InitViewport ran).
  bool IsSetUp() const { return m_meridian.m_bDrawReady != 0; }

 private:
  const IAreaViewport* StandIn() const;
  CGameArea* m_pArea;
  mutable CMeridian m_meridian;
  CMeridianAreaDraw m_draw;
};

// The area's own viewport; null when the area holds a stand-in.
CMeridian* AreaMeridian(CGameArea* area);

// IAnimationViewport over a CMeridian: the lock keeps the block and flags
// that the begin step hands on.
class CMeridianAnimationViewport : public IAnimationViewport {
 public:
  explicit CMeridianAnimationViewport(CMeridian& meridian) : m_meridian(meridian) {}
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

 private:
  CMeridian& m_meridian;
  CRect m_block;
  uint32_t m_flags = 0;
};

// The menus' view position: the area the automation mode shows, else the
// visible area's own viewport, else (an area with a stand-in) its field.
class CMeridianWorldViewport : public ui::IWorldViewport {
 public:
  bool GetViewPosition(int32_t& x, int32_t& y) override;
  void SetViewPosition(int32_t x, int32_t y, bool smooth) override;
};

// Makes every area built from now on own a CMeridian, gives the menus the
// viewport's view position and serves each area's effect surface to its
// draw pass. The program calls it once at start-up.
void InstallAreaViewports();

}  // namespace vortan
