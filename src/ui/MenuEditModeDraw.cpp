// The UI edit mode's marks over the menus: item outlines, the grabbed item's edge bars and its position and size labels.
#include <algorithm>
#include <cstdio>

#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuInput.h"

namespace vortan::ui {

namespace {

constexpr uint32_t kOutlineColor = 0x1000FFFFu;   // yellow at alpha 16
constexpr uint32_t kEdgeActiveColor = 0x0000FF00u;
constexpr uint32_t kEdgeIdleColor = 0x00FFBE00u;
constexpr uint32_t kLabelColor = 0xFFFFFFFFu;
constexpr int32_t kLabelSize = 8;

// A premultiplied fill (source taken as is, the destination kept by the
// source's inverse alpha), clipped to the virtual screen.
void FillPremultiplied(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t color) {
  const int32_t l = std::max(x, 0), t = std::max(y, 0);
  const int32_t r = std::min<int32_t>(x + w, g_nVirtualWidth), b = std::min<int32_t>(y + h, g_nVirtualHeight);
  if (r <= l || b <= t) return;
  DrawPushState();
  DrawSetColor(color);
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(1, 7);
  DrawQuadClipped(CRect(l, t, r, b), CRect(l, t, r, b));
  DrawDisable(kDrawBlend);
  DrawPopState();
}

// Four bars of `width` pixels inside (x, y, w, h), in left, top, right,
// bottom order.
void EdgeBars(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, const uint32_t (&colors)[4]) {
  FillPremultiplied(x, y, width, h, colors[0]);
  FillPremultiplied(x, y, w, width, colors[1]);
  FillPremultiplied(x + w - width, y, width, h, colors[2]);
  FillPremultiplied(x, y + h - width, w, width, colors[3]);
}

void Label(const char* text, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t halign, uint32_t valign) {
  CVidFont face;
  face.SetResRef(CResRef("NORMAL"));
  CFontObject* font = face.TrueTypeFont();
  if (!font) return;
  const uint32_t previous = DrawSetColor(kLabelColor);
  FontDrawText(text, CFontBox{x, y, w, h}, CFontBox{0, 0, g_nVirtualWidth, g_nVirtualHeight}, halign, valign, font,
               CFontCaret{}, false, kLabelSize, false, false, nullptr, false);
  DrawSetColor(previous);
}

}  // namespace

void DrawEditModeOutline(const CRect& r) {
  const uint32_t colors[4] = {kOutlineColor, kOutlineColor, kOutlineColor, kOutlineColor};
  EdgeBars(r.left, r.top, r.right, r.bottom, 2, colors);
}

void DrawEditModeOverlay(const UiItem* item, const CPoint& origin) {
  if (!item) return;
  const UiEditModeState& m = EditModeState();
  const UiCapture& capture = InputState().capture;
  // The edge flags belong to the grab in progress only.
  const uint32_t grab = capture.item == item ? capture.editFlags : 0;
  const bool whole = (grab & kEditWhole) != 0;
  auto color = [&](uint32_t edge, bool hovered) {
    return whole || (grab & edge) || hovered ? kEdgeActiveColor : kEdgeIdleColor;
  };
  const uint32_t colors[4] = {color(kEditLeft, m.hoverLeft), color(kEditTop, m.hoverTop),
                              color(kEditRight, m.hoverRight), color(kEditBottom, m.hoverBottom)};
  const int32_t x = origin.x + item->x, y = origin.y + item->y, w = item->width, h = item->height;
  EdgeBars(x, y, w, h, 4, colors);
  char text[48];
  std::snprintf(text, sizeof(text), "%d, %d", x, y);
  Label(text, x, y - 16, std::max(w, 96), 16, kFontAlignLeft, kFontAlignTop);
  std::snprintf(text, sizeof(text), "%dx%d", w, h);
  const int32_t boxWidth = std::max(w, 96);
  Label(text, x + w - boxWidth, y, boxWidth, h, kFontAlignRight, kFontAlignBottom);
}

}  // namespace vortan::ui
