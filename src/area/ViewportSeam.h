// The viewport as the area's update and activation call it, with a recording stand-in.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/Geometry.h"

// One outline of the viewport's debug display: shape 0 an ellipse (x, y,
// radius), 1 a cone (x, y, radius, angle in degrees), 2 an ellipse of two
// radii (x, y, rx, ry), 3 a line (x0, y0, x1, y1); world pixels, 0xRRGGBB.
struct CDebugOutline {
  uint8_t shape = 0;
  int32_t a = 0, b = 0, c = 0, d = 0;
  uint32_t colour = 0;
  bool operator==(const CDebugOutline&) const = default;
};

// The four adders of the debug outlines over the owner's AddDebugOutline.
template <typename Owner>
class CDebugOutlineAdders {
 public:
  void AddDebugEllipse(int32_t x, int32_t y, int32_t radius, uint32_t colour) { Add({0, x, y, radius, 0, colour}); }
  void AddDebugCone(int32_t x, int32_t y, int32_t radius, int32_t angle, uint32_t colour) {
    Add({1, x, y, radius, angle, colour});
  }
  void AddDebugEllipse2(int32_t x, int32_t y, int32_t rx, int32_t ry, uint32_t colour) {
    Add({2, x, y, rx, ry, colour});
  }
  void AddDebugLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t colour) {
    Add({3, x0, y0, x1, y1, colour});
  }

 private:
  void Add(const CDebugOutline& outline) { static_cast<Owner*>(this)->AddDebugOutline(outline); }
};

class CWedResource;

// What the area asks of its viewport each frame. The viewport class itself
// (scrolling, zoom, tiles) implements this; until it is attached an area
// uses the recording stand-in below, which keeps a view position and a
// screen rectangle and counts the per-frame calls.
class IAreaViewport : public CDebugOutlineAdders<IAreaViewport> {
 public:
  static constexpr uint8_t kScrollIdle = 15;
  virtual ~IAreaViewport() = default;
  // The view's top-left world position.
  virtual void GetViewPosition(int32_t& x, int32_t& y) const = 0;
  // The world point of a screen point inside the viewport rectangle;
  // (-1, -1) outside it.
  virtual CPoint ScreenToWorld(const CPoint& screen) const = 0;
  virtual bool IsInViewportRect(const CPoint& screen) const = 0;
  // The screen point held inside the viewport rectangle.
  virtual CPoint ClampToViewportRect(const CPoint& screen) const = 0;
  // The per-frame scroll step and end-of-frame step.
  virtual void ScrollStep() = 0;
  virtual void EndFrame() = 0;
  virtual void SetScrollState(uint8_t state) = 0;
  virtual void RequestRedraw() = 0;
  virtual void ReleaseTiles() = 0;
  // Moves the view's top-left world position (final: no smooth scroll).
  virtual void SetViewPosition(int32_t x, int32_t y, bool final) { (void)x, (void)y, (void)final; }
  // The viewport's screen rectangle and its zoom factor (1.0 unzoomed).
  virtual CRect GetViewportRect() const { return CRect(0, 0, 0, 0); }
  virtual float GetZoom() const { return 1.0f; }
  // A zoom factor asked for from outside the viewport (the options page's
  // zoom lock); the viewport holds it to its own limits.
  virtual void SetZoom(float zoom) { (void)zoom; }
  // Zooming off (the view shows factor 1.0 and keeps the chosen factor) or
  // on again (the kept factor returns): cutscenes switch it.
  virtual void EnableZoom(bool on) { (void)on; }
  // The zoom that fits a world size into the viewport (the smaller of the
  // two ratios), and the default zoom kept and given back.
  virtual void ZoomToFitSize(int32_t width, int32_t height) { (void)width, (void)height; }
  virtual void StoreDefaultZoom() {}
  virtual void ResetZoom() {}
  // The debug display's outlines (objects register them as they enter an
  // area; they last as long as the viewport). Nothing without a viewport.
  virtual void AddDebugOutline(const CDebugOutline& outline) { (void)outline; }
  // The area's set-up hands over its tile layout (area type flags, lighting
  // 1 day or 2 night): the viewport loads it and lays itself out over the
  // whole virtual screen. False when it cannot (the stand-in never can).
  virtual bool LayOutTiles(CWedResource* wed, uint16_t areaFlags, uint8_t lighting) {
    (void)wed, (void)areaFlags, (void)lighting;
    return false;
  }
  // A point effect at an area position (the kill action's flash): the
  // area's own viewport shows it; the stand-in shows nothing.
  virtual void StartPointEffect(const CPoint& point) { (void)point; }
};

class CRecordingViewport : public IAreaViewport {
 public:
  void GetViewPosition(int32_t& x, int32_t& y) const override {
    x = m_view.x;
    y = m_view.y;
  }
  CPoint ScreenToWorld(const CPoint& s) const override {
    if (!IsInViewportRect(s)) return {-1, -1};
    return {s.x - m_rect.left + m_view.x, s.y - m_rect.top + m_view.y};
  }
  bool IsInViewportRect(const CPoint& s) const override {
    return s.x >= m_rect.left && s.x < m_rect.right && s.y >= m_rect.top && s.y < m_rect.bottom;
  }
  CPoint ClampToViewportRect(const CPoint& s) const override {
    return {s.x < m_rect.left ? m_rect.left : (s.x >= m_rect.right ? m_rect.right - 1 : s.x),
            s.y < m_rect.top ? m_rect.top : (s.y >= m_rect.bottom ? m_rect.bottom - 1 : s.y)};
  }
  void ScrollStep() override { ++m_nScrollSteps; }
  void EndFrame() override { ++m_nEndFrames; }
  void SetScrollState(uint8_t state) override { m_nScrollState = state; }
  void RequestRedraw() override { ++m_nRedraws; }
  void ReleaseTiles() override { ++m_nTileReleases; }
  void SetViewPosition(int32_t x, int32_t y, bool) override { m_view = {x, y}; }
  CRect GetViewportRect() const override { return m_rect; }
  float GetZoom() const override { return m_fZoom; }
  void SetZoom(float zoom) override { m_fZoom = zoom; }
  void EnableZoom(bool on) override { m_bZoomEnabled = on; }
  // An empty rectangle keeps the zoom (the ratio would divide by zero).
  void ZoomToFitSize(int32_t width, int32_t height) override {
    const int32_t w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    if (w <= 0 || h <= 0) return;
    const float fx = float(width) / float(w), fy = float(height) / float(h);
    m_fZoom = fx < fy ? fx : fy;
  }
  void StoreDefaultZoom() override { m_fDefaultZoom = m_fZoom; }
  void ResetZoom() override { m_fZoom = m_fDefaultZoom; }
  void AddDebugOutline(const CDebugOutline& outline) override { m_debugOutlines.push_back(outline); }
  void StartPointEffect(const CPoint& point) override { m_pointEffects.push_back(point); }

  CPoint m_view{0, 0};
  std::vector<CPoint> m_pointEffects;
  float m_fZoom = 1.0f;
  float m_fDefaultZoom = 1.0f;
  bool m_bZoomEnabled = true;
  std::vector<CDebugOutline> m_debugOutlines;
  CRect m_rect{0, 0, 640, 480};
  uint8_t m_nScrollState = kScrollIdle;
  uint32_t m_nScrollSteps = 0;
  uint32_t m_nEndFrames = 0;
  uint32_t m_nRedraws = 0;
  uint32_t m_nTileReleases = 0;
};

class CGameArea;

// The viewport an area owns: the program installs the maker of the real one
// at start-up; without one (tests, tools) an area keeps the stand-in above.
using AreaViewportFactory = std::unique_ptr<IAreaViewport> (*)(CGameArea& area);
inline AreaViewportFactory& AreaViewportFactorySlot() {
  static AreaViewportFactory factory = nullptr;
  return factory;
}
inline void SetAreaViewportFactory(AreaViewportFactory factory) { AreaViewportFactorySlot() = factory; }
