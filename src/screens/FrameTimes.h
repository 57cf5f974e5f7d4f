// The frame-time display: bars of the last tick's step times drawn into a menu item's rectangle.
#pragma once

#include <array>
#include <cstdint>

#include "framework/core/Geometry.h"

// The in-game screens' frame-time display (the menus draw it while the
// game option "Render Frame Times" is on): five outlined bars at the left
// of the rectangle, rising from its bottom one pixel per millisecond: the
// yellow frame budget (1000 / "Maximum Frame Rate"), then the last tick's
// total (magenta), logic (red), drawing (green) and game update (blue).
class CFrameTimeDisplay {
 public:
  static constexpr int32_t kBars = 5;
  static constexpr int32_t kBarWidth = 6;
  static constexpr int32_t kBarGap = 2;
  // Colours with red in the low byte and alpha in the top one.
  static constexpr uint32_t kColours[kBars] = {0xFF00FFFFu, 0xFFFF00FFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
  struct Bar {
    CRect rect;
    uint32_t colour = 0;
  };
  // The step time of index 0..3 (total, logic, draw, game update), which
  // the application keeps; without one every step reads 0.
  using StepTimeSource = uint32_t (*)(int32_t index);
  static void SetStepTimeSource(StepTimeSource source) { Source() = source; }

  static void Draw(const CRect& rect);
  static void RenderFrameTimes(const CRect& rect);
  // The bars for the step times; a bar never rises above the rectangle.
  static std::array<Bar, kBars> Bars(const CRect& rect, const uint32_t steps[4], int32_t maxFrameRate);

  static uint32_t& Draws() {
    static uint32_t draws = 0;
    return draws;
  }
  static CRect& LastRect() {
    static CRect rect;
    return rect;
  }

 private:
  static StepTimeSource& Source() {
    static StepTimeSource source = nullptr;
    return source;
  }
};
