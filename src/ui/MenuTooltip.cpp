// Framed boxes of the frame-style table, tooltip placement and drawing, item tooltips and the end-of-frame tooltip pass.
#include "ui/MenuTooltip.h"

#include <lua.hpp>

#include <algorithm>
#include <string>

#include "audio/Sound.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/PvrzResource.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Shapes.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

namespace {

// clang-format off
const UiFrameStyle kStyles[kFrameStyleCount] = {
    {{{0, 0, 32, 32}, {16, 0, 32, 32}, {32, 0, 32, 32}, {32, 16, 32, 32}, {32, 32, 32, 32}, {16, 32, 32, 32},
      {0, 32, 32, 32}, {0, 16, 32, 32}, {16, 16, 32, 32}}, 64, 64, "BOX1", 0},
    {{{0, 0, 8, 8}, {28, 0, 8, 8}, {56, 0, 8, 8}, {56, 28, 8, 8}, {56, 56, 8, 8}, {28, 56, 8, 8},
      {0, 56, 8, 8}, {0, 28, 8, 8}, {28, 28, 8, 8}}, 64, 64, "BOX2", 0},
    {{{0, 0, 64, 64}, {64, 0, 128, 64}, {192, 0, 64, 64}, {192, 64, 64, 128}, {192, 192, 64, 64},
      {64, 192, 128, 64}, {0, 192, 64, 64}, {0, 64, 64, 128}, {128, 128, 2, 2}}, 256, 256, "BOX3", 1},
    {{{0, 0, 64, 64}, {64, 0, 128, 21}, {192, 0, 64, 64}, {236, 64, 20, 128}, {192, 192, 64, 64},
      {64, 240, 128, 16}, {0, 192, 64, 64}, {0, 64, 19, 128}, {128, 128, 2, 2}}, 256, 256, "BOX4", 1},
    {{{0, 0, 32, 32}, {32, 0, 192, 16}, {224, 0, 32, 32}, {240, 32, 16, 192}, {224, 224, 32, 32},
      {32, 240, 192, 16}, {0, 224, 32, 32}, {0, 32, 16, 192}, {128, 128, 2, 2}}, 256, 256, "BOX5", 1},
    {{{0, 0, 32, 32}, {32, 0, 64, 32}, {96, 0, 32, 32}, {96, 32, 32, 64}, {96, 96, 32, 32}, {32, 96, 64, 32},
      {0, 96, 32, 32}, {0, 32, 32, 64}, {64, 64, 1, 1}}, 128, 128, "BOX8", 3},
};
// clang-format on

constexpr uint32_t kTooltipTextColor = 0x1030;

// Goes up once for each change of tooltip that DrawTooltip notices, even when there is no sound
// object to play.
uint32_t g_soundStarts = 0;
// Two buffers, so a new hovered text always lands at another address than
// the one shown before it.
std::string g_hovered[2];
// The buffer holding the current text. The other one keeps the text before it, so a pointer handed
// out earlier survives one change and is overwritten by the second.
int32_t g_hoveredIndex = 0;
// Kept only to compare addresses; the value behind it is not read here.
const UiValue* g_hoveredSource = nullptr;

// Binds the page's texture for nearest-neighbour sampling, making it on
// first use. The frame pictures are drawn at whole-pixel scale, so their
// pages never take the linear filter.
bool BindFramePage(CPvrzResource* page) {
  if (!page) return false;
  if (!page->m_texture) page->m_nearestFilter = true;
  if (!page->GetDataCached() || !page->HasTexture()) return false;
  if (!page->m_texture) {
    const int32_t slot = DrawCreateTexture(kDrawNearest, false, 0, false);
    if (!slot) return false;
    DrawBindTexture(slot);
    const auto& data = page->GetTextureData();
    if (!DrawCompressedTexImage2D(int32_t(page->m_width), int32_t(page->m_height), int32_t(page->m_pixelFormat),
                                  uint32_t(data.size()), data.data())) {
      LogError("Frame page %s: its texture could not be made", page->m_name);
      drawapi::DeleteTexture(slot);
      return false;
    }
    // Stored only after the upload worked. A failed attempt deletes its slot and leaves this at 0,
    // so the next draw tries again.
    page->m_texture = slot;
  }
  DrawBindTexture(page->m_texture);
  return true;
}

// Draws the pieces of one style. Piece rectangles are in the units of the style table, and sx and
// sy convert them to the pixels of the page actually loaded; destinations and clip are in drawing
// coordinates.
struct PieceDrawer {
  const UiFrameStyle& style;
  float sx, sy;
  CRect clip;  // left, top, right, bottom

  // Both edges are scaled before they are cut to whole numbers, so neighbouring pieces keep a
  // common border: with sx = 2, a piece from 0 to 64 and one from 64 to 192 meet at 128.
  CRect Source(int32_t piece) const {
    const UiFrameStyle::Piece& p = style.pieces[piece];
    return CRect(int32_t(float(p.x) * sx), int32_t(float(p.y) * sy), int32_t(float(p.x + p.w) * sx),
                 int32_t(float(p.y + p.h) * sy));
  }
  // One stretched copy of the piece into (x, y, w, h), cut by `cut`.
  void Stretch(int32_t piece, int32_t x, int32_t y, int32_t w, int32_t h, const CRect& cut) const {
    // A box smaller than its corners gives its edges or centre a negative size; those pieces are
    // left out.
    if (w <= 0 || h <= 0) return;
    const CRect c(std::max(cut.left, clip.left), std::max(cut.top, clip.top), std::min(cut.right, clip.right),
                  std::min(cut.bottom, clip.bottom));
    if (c.right <= c.left || c.bottom <= c.top) return;
    DrawTexturedQuadClipped(CRect(x, y, x + w, y + h), Source(piece), 0, c);
  }
  // An edge: stretched, or with repeated edges copies as long as the piece
  // (its width along a horizontal edge, its height along a vertical one)
  // from the edge's start, each cut to the edge.
  void Edge(int32_t piece, bool horizontal, int32_t x, int32_t y, int32_t w, int32_t h) const {
    if (w <= 0 || h <= 0) return;
    const CRect edge(x, y, x + w, y + h);
    if (!(style.flags & 1)) {
      Stretch(piece, x, y, w, h, edge);
      return;
    }
    const UiFrameStyle::Piece& p = style.pieces[piece];
    const int32_t step = horizontal ? p.w : p.h, length = horizontal ? w : h;
    if (step <= 0) return;
    // Rounded up so the last copy covers the remainder: an edge of 300 with a step of 128 takes
    // (300 + 127) / 128 = 3 copies, and the third, from 256 to 384, is cut at 300.
    const int32_t copies = (length + step - 1) / step;
    for (int32_t i = 0; i < copies; ++i) {
      if (horizontal) {
        Stretch(piece, x + i * step, y, step, h, edge);
      } else {
        Stretch(piece, x, y + i * step, w, step, edge);
      }
    }
  }
};

}  // namespace

// An index outside the table answers style 0, so callers always get a usable reference.
const UiFrameStyle& FrameStyle(int32_t index) {
  return kStyles[index >= 0 && index < kFrameStyleCount ? index : 0];
}

// Draws a nine-piece frame and answers 1, or answers 0 with nothing drawn when the page is
// missing, is another kind of resource or has no usable texture. Each return after DrawPushState
// must pop the state first.
int32_t DrawFrameBox(int32_t styleIndex, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha,
                     int32_t clipX, int32_t clipY, int32_t clipWidth, int32_t clipHeight) {
  const UiFrameStyle& style = FrameStyle(styleIndex);
  CPvrzResource* page = dynamic_cast<CPvrzResource*>(dimmFindResource(CResRef(style.resource), 1028, false));
  if (!page) return 0;
  DrawPushState();
  if (!BindFramePage(page) || page->m_width == 0 || page->m_height == 0) {
    DrawPopState();
    return 0;
  }
  DrawEnable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // The alpha fills the top byte over white, so 128 gives 0x80FFFFFF; values outside 0 to 255 are
  // clamped before the shift.
  DrawSetColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu);
  const PieceDrawer d{style, float(page->m_width) / float(style.textureWidth),
                      float(page->m_height) / float(style.textureHeight),
                      CRect(clipX, clipY, clipX + clipWidth, clipY + clipHeight)};
  const auto& p = style.pieces;
  const UiFrameStyle::Piece &tl = p[kPieceTopLeft], &t = p[kPieceTop], &tr = p[kPieceTopRight],
                            &r = p[kPieceRight], &br = p[kPieceBottomRight], &b = p[kPieceBottom],
                            &bl = p[kPieceBottomLeft], &l = p[kPieceLeft];
  // With flag 1 the edges start half a corner width early and run as far under the corner at the
  // other end. For a corner of 64, i is 32, and the top edge of a box 300 wide runs from x + 32 to
  // x + 268.
  const int32_t i = (style.flags & 1) ? tl.w / 2 : 0;
  // Flag 2 lets the centre reach further under the edges by using a quarter of their thickness as
  // its inset: an edge 32 thick moves it in by 8 instead of 32.
  const int32_t q = (style.flags & 2) ? 4 : 1;
  const int32_t cl = l.w / q, ct = t.h / q, cr = r.w / q, cb = b.h / q;
  const CRect all(x, y, x + width, y + height);
  // The order matters: the edges go over the centre, and the corners come last so that they lie
  // over the edge ends that run beneath them.
  d.Stretch(kPieceCentre, x + cl, y + ct, width - cr - cl, height - cb - ct, all);
  d.Edge(kPieceTop, true, x + tl.w - i, y + t.y, width + 2 * i - tl.w - tr.w, t.h);
  d.Edge(kPieceRight, false, x + width - r.w, y + tl.h - i, r.w, height + 2 * i - br.h - tr.h);
  d.Edge(kPieceBottom, true, x + bl.w - i, y + height - b.h, width + 2 * i - tr.w - tl.w, b.h);
  d.Edge(kPieceLeft, false, x, y + tl.h - i, l.w, height + 2 * i - br.h - tr.h);
  d.Stretch(kPieceTopLeft, x, y, tl.w, tl.h, all);
  d.Stretch(kPieceTopRight, x + width - tr.w, y, tr.w, tr.h, all);
  d.Stretch(kPieceBottomRight, x + width - br.w, y + height - br.h, br.w, br.h, all);
  d.Stretch(kPieceBottomLeft, x, y + height - bl.h, bl.w, bl.h, all);
  DrawDisable(kDrawBlend);
  DrawPopState();
  return 1;
}

// Answers the top left corner for a box of w by h, where `a` is the rectangle the tooltip belongs
// to and `b` the area it should stay in. Placement 1 is centred below, 2 to the right and 3
// centred above; any other value follows the point (px, py) and ignores `a`.
CPoint PlaceTooltip(int32_t px, int32_t py, int32_t w, int32_t h, int32_t placement, const CRect& a,
                    const CRect& b) {
  int32_t x = 0, y = 0;
  bool fallback = false;
  switch (placement) {
    case 1:
      x = (a.left + a.right) / 2 - w / 2;
      y = a.bottom;
      break;
    case 2:
      x = a.right;
      y = a.top;
      break;
    case 3:
      x = (a.left + a.right) / 2 - w / 2;
      y = a.top - h;
      // A box that does not fit above goes through the same search for a side as one that runs too
      // far right.
      fallback = x < b.left || y < 0 || y + h > b.bottom;
      break;
    default:
      x = px;
      // The point is the bottom left corner of the box, which flips to the left of the point when
      // it would come within 32 of the right bound.
      y = py - h;
      if (x + w > b.right - 32) x = px - w;
      if (y < b.top + 32) y = 32;
      return CPoint(x, y);
  }
  // Left of the anchor is tried first, then right, then centred below. With bounds 0 to 1024, an
  // anchor from 900 to 1000 and w = 200, the right side would end at 1200, past 992, so the box
  // goes to x = 700. The position chosen here is not checked again.
  if (fallback || x + w > b.right - 32) {
    // DrawTooltip starts its frame 30 left of the answered x, so a box at 32 still has its frame
    // inside the screen, at 2.
    if (a.left - w >= 32) {
      x = a.left - w;
      y = a.top;
    } else if (a.right + w > b.right - 32) {
      x = (a.left + a.right) / 2 - w / 2;
      y = a.bottom;
    } else {
      x = a.right;
      y = a.top;
    }
  }
  return CPoint(x, y);
}

uint32_t TooltipSoundStarts() { return g_soundStarts; }

// The same source with the same text answers the same pointer, so calling this every frame does
// not look like a new tooltip. A change of either one switches buffers, even if two sources share
// a text. Null is stored as an empty text.
const char* StoreHoveredTooltip(const UiValue* source, const char* text) {
  const char* t = text ? text : "";
  if (source != g_hoveredSource || g_hovered[g_hoveredIndex] != t) {
    g_hoveredIndex ^= 1;
    g_hovered[g_hoveredIndex] = t;
    g_hoveredSource = source;
  }
  return g_hovered[g_hoveredIndex].c_str();
}

void DrawTooltip(int32_t px, int32_t py, const char* text, int32_t placement, const CRect& anchor,
                 const CRect& bounds, int32_t alpha) {
  if (!text || !*text) return;
  UiInputState& input = InputState();
  // The comparison uses the shared hover state and not the `text` argument, so a hovered text
  // drawn over many frames counts as one start.
  if (input.tooltip.text != input.lastSoundedTooltip) {
    ++g_soundStarts;
    if (CSound* sound = TooltipSound()) sound->Play(0);
    input.lastSoundedTooltip = input.tooltip.text;
  }
  // The zoom is a percentage of 14, cut to a whole number: 100 gives 14, 150 gives 21 and 110
  // gives 15.
  const int32_t size = GetOptionInt("Fonts", "Zoom", 100) * 14 / 100;
  CVidFont font;
  font.SetResRef(CResRef("NORMAL"));
  CFontObject* normal = font.TrueTypeFont();
  const int32_t wide = std::max<int32_t>(1, g_nVirtualWidth);
  // A text measured at 100 gives a box 130 wide, and one at 20 gets the minimum of 64. The
  // measuring uses the NORMAL font while the text is drawn with TOOLTIP, so a change to either
  // affects the fit.
  const int32_t w = std::max(64, FontMeasureTextWidth(normal, wide, text, size, true) + 30);
  const int32_t h = std::max(32, FontMeasureTextHeight(normal, wide, text, size, true));
  const CPoint at = PlaceTooltip(px, py, w, h, placement, anchor, bounds);
  // The box: the tooltip frame, and the text centred in it.
  DrawFrameBox(kTooltipFrameStyle, at.x - 30, at.y - 10, w + 30, h + 10, alpha, 0, 0, g_nVirtualWidth,
               g_nVirtualHeight);
  CVidFont face;
  face.SetResRef(CResRef("TOOLTIP"));
  CFontObject* ttf = face.TrueTypeFont();
  // The frame is already drawn at this point; without the font only the text is missing.
  if (!ttf) return;
  const uint32_t previous = DrawSetColor(uint32_t(std::clamp(alpha, 0, 255)) << 24 | kTooltipTextColor);
  // The text box sits 15 inside the frame at the sides and 5 at top and bottom. For a box of 130
  // by 32 placed at (200, 100), the frame spans 170 to 330 across and the text 185 to 315.
  FontDrawText(text, CFontBox{at.x - 15, at.y - 5, w, h}, CFontBox{0, 0, g_nVirtualWidth, g_nVirtualHeight},
               (IsEditModeOn() ? kFontAlignLeft : kFontAlignCenter) | kFontShrinkToBox,
               kFontAlignMiddle | kFontShrinkToBox, ttf, CFontCaret{}, false,
               size, false, false, nullptr, true);
  DrawSetColor(previous);
}

void DrawItemTooltip(UiItem* item, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha) {
  if (!item) return;
  if (lua_State* L = MenuLua()) {
    // Set before the tooltip is evaluated, so a tooltip function shared by all instances of a
    // template can tell which one it is asked about.
    lua_pushnumber(L, item->instanceId);
    lua_setglobal(L, "instanceId");
  }
  const char* value = item->tooltip ? GetItemStringAttr(item->tooltip) : nullptr;
  // Copied because the evaluator's text lasts only until the next evaluation.
  const std::string text = value ? value : "";
  if (text.empty()) return;
  CVidFont font;
  font.SetResRef(CResRef("NORMAL"));
  const int32_t w = FontMeasureTextWidth(font.TrueTypeFont(), std::max<int32_t>(1, g_nVirtualWidth), text.c_str(), 12, true);
  int32_t px = x + width;
  // Flips the point to the item's left when the text would pass the right side: x = 900, width =
  // 100 and w = 100 reach 1130 on a screen of 1024, so px becomes 770. Only the placement that
  // follows the point uses it; the others work from the item's rectangle.
  if (x + width + w + 30 > g_nVirtualWidth) px = x - (w + 30);
  DrawTooltip(px, y + height, text.c_str(), item->tooltipPosition, CRect(x, y, x + width, y + height),
              CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), alpha);
}

void DrawPendingTooltips() {
  UiInputState& input = InputState();
  const UiTooltipState& tip = input.tooltip;
  // The hovered tooltip gives way whenever item tooltips are waiting, so the two kinds are not
  // drawn in the same pass.
  if (tip.text && *tip.text && input.deferredTooltips.empty()) {
    const std::string text = tip.text;
    // Placement 2 works from the rectangle alone, so the point (-1, -1) is never read.
    DrawTooltip(-1, -1, text.c_str(), 2, CRect(tip.x, tip.y, tip.x + tip.width, tip.y + tip.height),
                CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), 255);
  }
  // Drawing may run Lua that pushes more; the list is taken first.
  std::vector<UiDeferredTooltip> pending;
  // The swap leaves the shared list empty, so whatever is pushed during the loop waits for the
  // next call and cannot disturb the iteration.
  pending.swap(input.deferredTooltips);
  for (const UiDeferredTooltip& d : pending) DrawItemTooltip(d.item, d.x, d.y, d.width, d.height, d.alpha);
}

}  // namespace vortan::ui
