// The frame-time display: bars of the last frames' durations drawn into a menu item's rectangle.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"

// The in-game screens' frame-time display. Until they keep frame times the
// display draws nothing; its calls are kept for the menus' tests.
class CFrameTimeDisplay {
 public:
  static void Draw(const CRect& rect) {
    ++Draws();
    LastRect() = rect;
  }
  static uint32_t& Draws() {
    static uint32_t draws = 0;
    return draws;
  }
  static CRect& LastRect() {
    static CRect rect;
    return rect;
  }
};
