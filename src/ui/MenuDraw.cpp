// The frame pass over the menus, one menu, anchoring, the modal dim, the transition fade and the item layers.
#include "ui/MenuDraw.h"

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"
#include "render/draw/DrawInterface.h"
#include "framework/core/CTalkTable.h"
#include "render/draw/Shapes.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "render/image/CVidCell.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuLoader.h"
#include "ui/MenuScroll.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"
#include "ui/MenuTooltip.h"
#include "ui/CharacterPicture.h"
#include "ui/detail/MenuDrawLayers.h"
#include "ui/WorldGuiSeam.h"

namespace vortan::ui {

namespace {

// The one fade between menus. StartMenuTransition sets it going, DrawDragAndTransition advances it
// by one step per call, and state 0 means no fade is running.
UiMenuTransition g_transition;
// Null selects DefaultWorldScreenActive, so IsWorldScreenActive has an answer before a query is
// set.
WorldScreenActiveQuery g_worldQuery = nullptr;
// A negative value means no override, and TooltipDelayOption then reads the stored option.
int32_t g_tooltipOption = -1;
const char* g_languageFont = nullptr;

// Black with alpha 0xB0 (176 of 255). It serves both the dim behind a modal menu and the cover
// over a greyscale menu.
constexpr uint32_t kDimColor = 0xB0000000u;

// The application keeps the active screen.
bool DefaultWorldScreenActive() { return GetAppHost().ActiveScreenKind() == ScreenKind::World; }

// Sets the Lua global instanceId, which enabled functions and actions read.
void SetInstanceId(int32_t id) {
  lua_State* L = MenuLua();
  if (!L) return;
  lua_pushnumber(L, id);
  lua_setglobal(L, "instanceId");
}

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }

// Replaces the top byte, so an alpha already in the colour is lost. Clamping comes before the
// shift: 300 gives 255, where the bare shift would wrap it to 44.
uint32_t WithAlpha(uint32_t color, int32_t alpha) {
  return (color & 0x00FFFFFFu) | (uint32_t(Clamp255(alpha)) << 24);
}

// An untextured, alpha-blended triangle strip through (x, y) pairs, one
// colour per vertex.
void Strip(const int32_t (*points)[2], const uint32_t* colors, int32_t count) {
  // The push here and the pop at the end bracket the state changes, so every path through this
  // function has to reach both.
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  DrawBegin(kDrawTriangleStrip);
  for (int32_t i = 0; i < count; ++i) {
    // The colour is set before its vertex because each vertex takes the colour current at that
    // moment.
    DrawSetColor(colors[i]);
    DrawVertex(points[i][0], points[i][1]);
  }
  DrawEnd();
  DrawDisable(kDrawBlend);
  DrawPopState();
}

// The progress bar: an octagon with corners cut by a quarter of the height,
// its shadow pushed 2 pixels outward, its track and its filled part shaded
// from K above the middle to D below.
void DrawProgressBar(const UiItem* item, const CRect& r) {
  // The value is a percentage: 45 gives p = 0.45, and anything above 100 is held at a full bar.
  const int32_t value = GetItemIntAttr(item->progressBar);
  // Progress below 0 draws as 0: the bar would otherwise leave the item.
  const double p = std::clamp(value / 100.0, 0.0, 1.0);
  // The full colour replaces the normal one from 100 percent on, and just when the item has one.
  uint32_t k = uint32_t(GetItemIntAttr(p >= 1.0 && item->progressBarFullColor ? item->progressBarFullColor
                                                                              : item->progressBarColor));
  // Red is the lowest byte and blue the third, so an attribute of 0x0000FF is red. The packing
  // below keeps the same order and forces the top byte to opaque.
  int32_t red = k & 0xFF, green = (k >> 8) & 0xFF, blue = (k >> 16) & 0xFF;
  if (item->greyscale && GetItemIntAttr(item->greyscale) != 0) {
    // The weights sum to 0.99, so white (255, 255, 255) becomes 252 rather than 255.
    const int32_t grey = Clamp255(int32_t(std::lround(0.33 * (red + green + blue))));
    red = green = blue = grey;
  }
  const uint32_t kc = 0xFF000000u | uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16;
  // The lower shade is 60 less in each channel, stopped at 0 so that a dark channel does not
  // borrow from its neighbour.
  const uint32_t dc = 0xFF000000u | uint32_t(std::max(0, red - 60)) | uint32_t(std::max(0, green - 60)) << 8 |
                      uint32_t(std::max(0, blue - 60)) << 16;
  // In r, right and bottom hold the width and height, not the far edges. The same holds for the r
  // and rect arguments of the other item layers in this file.
  const int32_t x = r.left, y = r.top, w = r.right, h = r.bottom, b = h / 4;
  // The octagon as a strip, left to right, alternating top and bottom.
  auto octagon = [&](int32_t grow, int32_t limit, uint32_t top, uint32_t bottom, bool shade) {
    const int32_t l = x - grow, t = y - grow, rr = x + w + grow, bb = y + h + grow;
    int32_t pts[8][2] = {{l, t + b},  {l, bb - b},  {l + b, t},  {l + b, bb},
                         {rr - b, t}, {rr - b, bb}, {rr, t + b}, {rr, bb - b}};
    // Points beyond the limit are pulled back onto it, which cuts the octagon with a straight
    // vertical edge. With w = 100, h = 20 and half progress, the points at 95 and 100 both move to
    // 50, while the cut corners at 0 and 5 stay.
    for (auto& pt : pts) pt[0] = std::min(pt[0], limit);
    uint32_t colors[8];
    for (int32_t i = 0; i < 8; ++i) {
      const bool upper = pts[i][1] < y + h / 2;
      colors[i] = shade ? (upper ? top : bottom) : top;
    }
    Strip(pts, colors, 8);
  };
  // Shadow, track and filled part are painted in this order, each over the one before. The
  // shadow's limit includes its 2 pixels of growth, so nothing of it is cut off.
  octagon(2, x + w + 2, 0xFF323232u, 0, false);
  octagon(0, x + w, 0xFF646464u, 0, false);
  if (p > 0) octagon(0, x + int32_t(p * w), kc, dc, true);
}

bool Yields(const UiValue* value) { return value && GetItemIntAttr(value) != 0; }

// An item counts as pressed while it holds the input capture. Null is tested first, since with
// nothing captured the two pointers could otherwise compare equal.
bool IsPressed(const UiItem* item) { return item && InputState().capture.item == item; }

// The override wins. Otherwise the language's key in the "Fonts" section is read, with en_US
// standing in when no language is chosen, and an unset key gives an empty name that matches none
// of ItemFontSize's cases.
std::string LanguageFont() {
  if (g_languageFont) return g_languageFont;
  const char* chosen = GetLanguageOption();
  const std::string language = chosen != nullptr ? chosen : "en_US";
  char font[64] = {};
  GetOptionString("Fonts", language.c_str(), "", font, sizeof(font));
  return font;
}

// The animation layer: the item's frame of its BAM with the kind's rules.
void DrawItemBam(UiItem* item, const CRect& r, const CRect& rect, int32_t alpha) {
  const char* name = GetItemStringAttr(item->bam);
  if (!name || !*name) return;
  if (item->sequenceOnce && !item->sequence) {
    // The first result is kept: from now on the sequence no longer moves.
    item->sequence = IntValue(GetItemIntAttr(item->sequenceOnce));
  }
  const int32_t sequence = GetItemIntAttr(item->sequence);
  int32_t f = GetItemIntAttr(item->frame);
  // The button's state is added to the frame number as an offset, whereas a slot's highlight below
  // replaces the number altogether.
  if (item->kind == kButton) f = SelectButtonFrame(item, f);
  if (item->kind == kSlot && item->highlight) f = GetItemIntAttr(item->highlight);
  uint32_t flags = 0x2;
  if (Yields(item->greyscale)) flags |= 0x80000;
  if (item->useAlpha) flags |= 0x4;
  if (item->scaleToClip) flags |= 0x8000;
  if (item->useOverlayTint && CallLuaRefNumber(item->useOverlayTint) != 0) flags |= 0x20000;
  CVidCell cell{CResRef(name)};
  if (!cell.GetResource()) return;
  // Negative results become 0 before the narrowing, because -1 as a 16-bit number would be 65535.
  cell.SequenceSet(uint16_t(std::max(0, sequence)));
  cell.FrameSet(uint16_t(std::max(0, f)));
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  if (!cell.GetFrameSize(w, h)) return;
  cell.GetFrameCenterPoint(cx, cy);
  int32_t x = r.left, y = r.top;
  // The alignment fields serve the text when there is one, so they move the picture only on an
  // item without text.
  if (!item->text) {
    if (item->textAlignH == 2) x += r.right / 2 - w / 2;
    if (item->textAlignV == 2) y += r.bottom / 2 - h / 2;
  }
  // From here on clip holds edges, not sizes. It is the overlap of the item's own rectangle and
  // the caller's, and may be empty, so each draw below tests it or a part of it first.
  CRect clip(r.left, r.top, r.left + r.right, r.top + r.bottom);
  clip.left = std::max(clip.left, rect.left);
  clip.top = std::max(clip.top, rect.top);
  clip.right = std::min(clip.right, rect.left + rect.right);
  clip.bottom = std::min(clip.bottom, rect.top + rect.bottom);
  if (item->kind == kSlider) {
    if (item->sliderBackground) {
      CVidCell back{CResRef(item->sliderBackground)};
      int32_t bx = 0, by = 0;
      back.GetFrameCenterPoint(bx, by);
      if (back.GetResource()) back.RenderFrame(r.left + bx, r.top + by, clip, 0x2, alpha);
    }
    // Without a position variable the knob stands at 0, the start of the track.
    int32_t p = 0;
    // A position that answers no single number leaves the knob out (logged once).
    if (item->position && !ReadItemPosition(item, p)) return;
    const int32_t knob = SliderKnobX(r.left + item->padLeft, r.right - item->padLeft - item->padRight, p,
                                     GetItemIntAttr(item->settings));
    // The knob is limited to a column 16 pixels wide, the same width SliderKnobX allows for when
    // it places the last position.
    CRect column(std::max(knob, clip.left), clip.top, std::min(knob + 16, clip.right), clip.bottom);
    if (column.right > column.left && column.bottom > column.top) {
      cell.RenderFrame(knob + cx, r.top + cy, column, flags, alpha);
    }
    // A slider ends here, so neither the slot outline nor the tint picture below applies to it.
    return;
  }
  if (clip.right > clip.left && clip.bottom > clip.top) cell.RenderFrame(x + cx, y + cy, clip, flags, alpha);
  if (item->kind == kSlot && f == 3) {
    DrawRectOutlineRaw(CRect(r.left, r.top, r.left + r.right, r.top + r.bottom), 0x0000FF00u);
  }
  const char* tintName = item->tint ? GetItemStringAttr(item->tint) : nullptr;
  if (tintName && *tintName && clip.right > clip.left && clip.bottom > clip.top) {
    // The tint picture goes over the finished frame at alpha 192, about three quarters. Its centre
    // point is its offset from the item's corner, and a negative one counts as 0.
    CVidCell tint{CResRef(tintName)};
    int32_t tx = 0, ty = 0;
    if (tint.GetResource() && tint.GetFrameCenterPoint(tx, ty)) {
      tint.RenderFrame(r.left + std::max(0, tx), r.top + std::max(0, ty), clip, 0x2, 192);
    }
  }
}

// The text layer: a talk-table text or a string, padded, coloured, aligned.
// True when a scrollbar func supplied the offset.
bool DrawItemText(UiItem* item, const CRect& r, const CRect& rect, int32_t alpha) {
  std::string text;
  // An integer value is a talk-table reference, and every other kind goes through the string
  // evaluator.
  if (item->text->kind == kValueInt) {
    text = GetStrrefText(uint32_t(item->text->number)).GetString();
  } else if (const char* t = GetItemStringAttr(item->text)) {
    text = t;
  }
  // Empty text leaves before the scrollbar func is called, and contentHeight keeps its last value.
  if (text.empty()) return false;
  const bool supplied = item->scrollbarFunc && !CallScrollbarFunc(item);
  if (Yields(item->textHighlight)) {
    DrawHighlightGradient(r.left, r.top, r.right, r.bottom, r.left, r.top, r.right, r.bottom);
  }
  // The first test matters outside a list, where rowInProgress is 0: without it an item whose
  // selectedRow is also 0 would look selected.
  const bool selected = item->rowInProgress && item->rowInProgress == item->selectedRow;
  uint32_t color = uint32_t(GetItemIntAttr(selected && item->highlightColor && Yields(item->textHighlight)
                                               ? item->highlightColor
                                               : item->textColor));
  // A button whose clickable yields 0 turns grey here, after the highlight choice, so the grey
  // overrides both text colours.
  if (item->kind == kButton && item->clickable && GetItemIntAttr(item->clickable) == 0) color = 0x808080u;
  // The item's alpha replaces whatever the colour attribute carried in its top byte.
  color = WithAlpha(color, alpha);
  CVidFont font;
  font.SetResRef(CResRef(item->font && *item->font ? item->font : "NORMAL"));
  if (item->upper || item->lower) {
    for (char& ch : text) {
      // Only ASCII letters change here; other characters keep their case.
      if (item->upper && ch >= 'a' && ch <= 'z') ch = char(ch - 32);
      if (item->lower && ch >= 'A' && ch <= 'Z') ch = char(ch + 32);
    }
  }
  // The box is a position and a size, so padding moves the corner and shrinks the size: width 100
  // with 4 left and 6 right leaves 90.
  CFontBox box{r.left + item->padLeft, r.top + item->padTop, r.right - item->padLeft - item->padRight,
               r.bottom - item->padTop - item->padBottom};
  // A pressed button's text moves 2 pixels right and down. The box keeps its size, so the wrapping
  // does not change with the press.
  if (IsPressed(item) && item->kind == kButton) {
    box.x += 2;
    box.y += 2;
  }
  // Room for the scrollbar. MeasureItemTextHeight takes off the same 16 pixels, and the two must
  // stay equal or the measured height would belong to other line breaks.
  if (item->scrollbar) box.w -= 16;
  // A negative offset moves the text up. The clip below stays on the caller's rectangle, so
  // scrolled lines are cut there.
  box.y += item->scrollOffset;
  uint32_t h = uint32_t(item->textAlignH), v = uint32_t(item->textAlignV);
  // Text that scrolls may be taller than its box, so shrinking is asked for just when there is
  // neither a scrollbar nor a scrollbar func.
  if (!item->scrollbar && !item->scrollbarFunc) {
    h |= kFontShrinkToBox;
    v |= kFontShrinkToBox;
  }
  const CFontBox clip{rect.left, rect.top, rect.right, rect.bottom};
  CFontObject* ttf = font.TrueTypeFont();
  if (!ttf) return supplied;
  // The glyphs take the draw colour.
  const uint32_t previous = DrawSetColor(color);
  // Drawing also yields the text's height, which is kept on the item and is therefore renewed each
  // time the text is drawn.
  item->contentHeight = FontDrawText(text.c_str(), box, clip, h, v, ttf, CFontCaret{}, Yields(item->textShadow),
                                     ItemFontSize(item), false, false, nullptr, true);
  DrawSetColor(previous);
  return supplied;
}

}  // namespace

// The pointer is kept, not a copy, so the string has to outlive its use here. Null goes back to
// the stored option.
void SetLanguageFontOption(const char* font) { g_languageFont = font; }

namespace {

// Left, middle and right colours of the highlight. By default the alpha falls from 0xCC through
// 0x88 to 0, so the bar fades out to the right.
uint32_t g_highlight[3] = {0xCC000088u, 0x88000088u, 0x00000088u};

// Each byte of a and b mixed, f = 0 giving a.
uint32_t MixColors(uint32_t a, uint32_t b, double f) {
  // Alpha is mixed like the other bytes: 0xCC (204) and 0x88 (136) at f = 0.5 give 170.
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int32_t ca = int32_t((a >> shift) & 0xFF), cb = int32_t((b >> shift) & 0xFF);
    out |= uint32_t(Clamp255(int32_t(ca + (cb - ca) * f))) << shift;
  }
  return out;
}

}  // namespace

void SetHighlightColors(uint32_t left, uint32_t middle, uint32_t right) {
  g_highlight[0] = left;
  g_highlight[1] = middle;
  g_highlight[2] = right;
}

// An index outside 0 to 2 gives 0 instead of reading past the array.
uint32_t HighlightColor(int32_t index) { return index >= 0 && index < 3 ? g_highlight[index] : 0; }

void DrawHighlightGradient(int32_t x, int32_t y, int32_t width, int32_t height, int32_t clipX, int32_t clipY,
                           int32_t clipWidth, int32_t clipHeight) {
  // The clip is given here as a position and a size, unlike FillRectClipped, which takes edges.
  const int32_t l = std::max(x, clipX), t = std::max(y, clipY);
  const int32_t r = std::min(x + width, clipX + clipWidth), b = std::min(y + height, clipY + clipHeight);
  if (r <= l || b <= t) return;
  // The colours follow the unclipped rectangle, so a clipped part keeps its
  // place in the fade.
  auto at = [&](int32_t px) {
    const double f = width > 0 ? double(px - x) / width : 0;
    return f < 0.5 ? MixColors(g_highlight[0], g_highlight[1], f * 2)
                   : MixColors(g_highlight[1], g_highlight[2], (f - 0.5) * 2);
  };
  // When the middle is clipped away it moves to the nearest edge and one half collapses to no
  // width. For x = 0, width 100 and a clip starting at 60, mid becomes 60 and is coloured for 0.6
  // of the fade, not for 0.5.
  const int32_t mid = std::clamp(x + width / 2, l, r);
  const int32_t pts[6][2] = {{l, t}, {l, b}, {mid, t}, {mid, b}, {r, t}, {r, b}};
  const uint32_t colors[6] = {at(l), at(l), at(mid), at(mid), at(r), at(r)};
  Strip(pts, colors, 6);
}

// Follows DrawItemText's choice of text, font, size and scrollbar room, so that both agree on the
// height. Padding is not taken off here, so the width is used as passed apart from the scrollbar.
int32_t MeasureItemTextHeight(const UiItem* item, int32_t width) {
  std::string text;
  if (item->text) {
    if (item->text->kind == kValueInt) {
      text = GetStrrefText(uint32_t(item->text->number)).GetString();
    } else if (const char* t = GetItemStringAttr(item->text)) {
      text = t;
    }
  } else if (item->var) {
    if (lua_State* L = MenuLua()) {
      lua_getglobal(L, item->var);
      // The text is copied before the pop, since Lua may collect the string once it has left the
      // stack.
      if (const char* t = lua_tostring(L, -1)) text = t;
      lua_pop(L, 1);
    }
  }
  if (text.empty()) return 0;
  CVidFont font, fallback;
  font.SetResRef(CResRef(item->font && *item->font ? item->font : "NORMAL"));
  CFontObject* ttf = font.TrueTypeFont();
  if (!ttf) {
    // Unlike drawing, which gives up, measuring tries the NORMAL font before it answers 0.
    fallback.SetResRef(CResRef("NORMAL"));
    ttf = fallback.TrueTypeFont();
    if (!ttf) return 0;
  }
  if (item->scrollbar) width -= 16;
  return FontMeasureTextHeight(ttf, width, text.c_str(), ItemFontSize(item), true);
}

// Works in whole numbers: point 12 at zoom 125 gives 15. A result of 0, as from an unset point,
// becomes 10. The language font then enlarges buttons alone, 15 becoming 30 for MEIRYO and 24 for
// NANUM or SIMSUN.
int32_t ItemFontSize(const UiItem* item) {
  const int32_t zoom = item->useFontZoom ? GetOptionInt("Fonts", "Zoom", 100) : 100;
  int32_t size = item->point * zoom / 100;
  if (size == 0) size = 10;
  if (item->kind == kButton) {
    const std::string font = LanguageFont();
    if (font == "MEIRYO") {
      size *= 2;
    } else if (font == "NANUM" || font == "SIMSUN") {
      size = int32_t(size * 1.6);
    }
  }
  return size;
}

int32_t SelectButtonFrame(UiItem* item, int32_t f) {
  // A pressed button returns at once, so its toggle is not read and its highlight group is not
  // claimed.
  if (IsPressed(item)) return f + 1;
  // The disabled frame takes precedence: a button that cannot be clicked does not look at its
  // toggle.
  if (item->clickable && GetItemIntAttr(item->clickable) == 0) {
    f += 3;
  } else if (item->toggle) {
    lua_State* L = MenuLua();
    double value = 0;
    if (L) {
      lua_getglobal(L, item->toggle);
      // Booleans are handled apart because lua_tonumber gives 0 for true as well as for false.
      value = lua_isboolean(L, -1) ? double(lua_toboolean(L, -1)) : lua_tonumber(L, -1);
      lua_pop(L, 1);
    }
    f = f + (value == 0 ? 1 : 0) == 0 ? 2 : 0;
  }
  // The group's global holds the address of its chosen item as light userdata. If it holds
  // anything else, the first unpressed button of the group to be drawn claims it, so drawing
  // writes Lua state here. The holder is shown 2 frames on.
  if (item->highlightGroup) {
    if (lua_State* L = MenuLua()) {
      lua_getglobal(L, item->highlightGroup);
      const void* held = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
      lua_pop(L, 1);
      if (!held) {
        lua_pushlightuserdata(L, item);
        lua_setglobal(L, item->highlightGroup);
        f += 2;
      } else if (held == item) {
        f += 2;
      }
    }
  }
  return f;
}

UiMenuTransition& MenuTransition() { return g_transition; }

// State 1 darkens the screen and state 2 clears it. Both menus are kept as plain pointers until
// the screen is dark, so they must live that long. Either may be null to skip its pop or push.
void StartMenuTransition(UiMenu* source, UiMenu* target) {
  g_transition.state = 1;
  g_transition.source = source;
  g_transition.target = target;
}

bool IsMenuTransitionInProgress() { return g_transition.state != 0; }

// Null removes the background, as DrawMenus tests it before drawing. The overlay works the same
// way.
void SetBackgroundMenu(UiMenu* menu) { BackgroundMenu() = menu; }
void SetOverlayMenu(UiMenu* menu) { OverlayMenu() = menu; }

void SetWorldScreenActiveQuery(WorldScreenActiveQuery query) { g_worldQuery = query; }
bool IsWorldScreenActive() { return g_worldQuery ? g_worldQuery() : DefaultWorldScreenActive(); }

namespace {

// The visible area's view position field (the game's host reaches it),
// until the area's viewport exists.
class AreaFieldViewport : public IWorldViewport {
 public:
  bool GetViewPosition(int32_t& x, int32_t& y) override { return MenuInputHost().AreaViewPosition(x, y); }
  void SetViewPosition(int32_t x, int32_t y, bool) override { MenuInputHost().SetAreaViewPosition(x, y); }
};

AreaFieldViewport g_areaFieldViewport;
// Starts on the fallback, and SetWorldViewport turns null back into it, so the users below can
// dereference it without a test.
IWorldViewport* g_viewport = &g_areaFieldViewport;

}  // namespace

void SetWorldViewport(IWorldViewport* viewport) { g_viewport = viewport ? viewport : &g_areaFieldViewport; }
IWorldViewport& WorldViewport() { return *g_viewport; }

void SetWorldGuiHidden(bool hidden) {
  // The flag changes before the view position is written back, so a viewport that reads the flag
  // while taking the position sees the new state.
  WorldGuiHiddenFlag() = hidden;
  if (!IsWorldScreenActive()) return;
  int32_t x = 0, y = 0;
  if (g_viewport->GetViewPosition(x, y)) g_viewport->SetViewPosition(x, y, false);
}
bool IsWorldGuiHidden() { return WorldGuiHiddenFlag(); }

void SetTooltipDelayOption(int32_t frames) { g_tooltipOption = frames; }
int32_t TooltipDelayOption() {
  return g_tooltipOption >= 0 ? g_tooltipOption : GetOptionInt("Program Options", "Tooltips", 15);
}

// Takes a position and a size for the rectangle but edges for the clip. An empty overlap returns
// before any draw state is touched.
void FillRectClipped(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, const CRect& clip) {
  const int32_t l = std::max(x, clip.left), t = std::max(y, clip.top);
  const int32_t r = std::min(x + width, clip.right), b = std::min(y + height, clip.bottom);
  if (r <= l || b <= t) return;
  DrawPushState();
  DrawSetColor(color);
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(6, 7);
  // The rectangle is already cut to the overlap, so it serves as its own clip.
  DrawQuadClipped(CRect(l, t, r, b), CRect(l, t, r, b));
  DrawDisable(kDrawBlend);
  DrawPopState();
}

// Leaves a position and a size in out. Alignment 0 keeps the parent's corner, 1 goes to the far
// edge and 2 centres: a menu 800 wide in a parent 1024 wide starts at 224 for 1 and at 112 for 2.
// Any other value leaves that coordinate as the caller had it.
void ComputeAnchoredRect(const UiMenu* menu, CRect& out, const CRect& parent) {
  const int32_t w = menu->width, h = menu->height;
  const int32_t pw = parent.right, ph = parent.bottom;
  out.right = w;
  out.bottom = h;
  if (menu->alignH == 2) out.left = pw / 2 - w / 2;
  if (menu->alignV == 2) out.top = ph / 2 - h / 2;
  if (menu->alignH == 1) out.left = pw - w;
  if (menu->alignV == 1) out.top = ph - h;
  if (menu->alignH == 0) out.left = parent.left;
  if (menu->alignV == 0) out.top = parent.top;
}

const char* MenuItemTypeName(int32_t kind) {
  // Indexed by the item's kind, so the order must follow the kind values, and a new kind needs its
  // name at the matching place.
  static const char* const kNames[] = {"Label",  "Text",      "Button", "List", "Edit",     "Movie",
                                       "Slider", "Handle",    "Draggable", "Slot", "Map", "Template"};
  return kind >= 0 && kind < int32_t(sizeof(kNames) / sizeof(kNames[0])) ? kNames[kind] : "Unnamed";
}

bool DrawMenu(UiMenu* menu, const CRect& screen) {
  if (!menu) return false;
  // The enabled function runs before anything is drawn, so a disabled menu adds no dim either.
  if (menu->enabled && CallLuaRefNumber(menu->enabled) == 0) return false;
  CRect r;
  ComputeAnchoredRect(menu, r, screen);
  // A menu's opacity is a fraction, 0.5 giving 127, while an item's own opacity in DrawMenuItem is
  // read as a whole number from 0 to 255.
  const int32_t alpha = menu->opacity ? int32_t(GetItemFloatAttr(menu->opacity) * 255) : 255;
  // Only the highest modal menu dims, so the dim is laid once however many
  // modal menus are stacked.
  if (menu->modal && GetItemIntAttr(menu->modal) != 0 && !IsMenuBelowModal(menu)) {
    // The dim covers the whole screen, not the menu's rectangle, and goes down before the menu's
    // items so that they stay bright.
    FillRectClipped(screen.left, screen.top, screen.right, screen.bottom, kDimColor, CRect(0, 0, screen.right, screen.bottom));
  }
  // The offset is added after anchoring, so it moves the menu and its items without changing the
  // alignment.
  r.left += menu->offsetX;
  r.top += menu->offsetY;
  const bool editing = IsEditModeOn();
  const UiItem* grabbed = editing ? EditModeState().grabbed : nullptr;
  // The items as the frame starts: an item's Lua may make template
  // instances (drawn from the next frame on) or destroy them, the drawn item
  // among them, so the list is not followed while it changes.
  const InstanceFreesHeld held;
  std::vector<UiItem*> items;
  for (UiItem* item = menu->firstItem; item; item = item->next) items.push_back(item);
  for (UiItem* item : items) {
    // Lua run by an earlier item in this pass may have destroyed this one, though its pointer is
    // still in the copied list.
    if (IsDestroyedInstance(item)) continue;
    const CRect itemRect(r.left + item->x, r.top + item->y, item->width, item->height);
    const bool drawn = DrawMenuItem(item, CPoint(r.left, r.top), itemRect, alpha, menu);
    // The grabbed item gets no plain outline, because its own overlay is drawn after all the
    // items.
    if (drawn && editing && item != grabbed) DrawEditModeOutline(itemRect);
  }
  if (grabbed && grabbed->menu == menu) DrawEditModeOverlay(grabbed, CPoint(r.left, r.top));
  if (menu->greyscale && GetItemIntAttr(menu->greyscale) != 0) {
    FillRectClipped(r.left, r.top, r.right, r.bottom, kDimColor, CRect(r.left, r.top, r.left + r.right, r.top + r.bottom));
  }
  return true;
}

namespace {

// A digit's size: its frame size, no larger than the frame shows on the
// physical screen.
CPoint DigitSize(CVidCell& digits, int32_t digit) {
  CPoint size;
  if (!digits.GetFrameSizeAt(0, uint16_t(digit), size)) return CPoint(0, 0);
  const float sx = TheDrawRecorder().ZoomX(), sy = TheDrawRecorder().ZoomY();
  // Limits the size when the zoom is below 1 and leaves it alone above: a digit 10 wide counts as
  // 5 at zoom 0.5 and as 10 at zoom 2. A zoom of 0 or less is taken as 1.
  size.x = std::min(size.x, int32_t(float(size.x) * (sx > 0 ? sx : 1)));
  size.y = std::min(size.y, int32_t(float(size.y) * (sy > 0 ? sy : 1)));
  return size;
}

void DrawDigit(CVidCell& digits, int32_t digit, int32_t x, int32_t bottom, const CRect& screen, int32_t alpha = 255) {
  digits.SequenceSet(0);
  digits.FrameSet(uint16_t(digit));
  const CPoint size = DigitSize(digits, digit);
  int32_t cx = 0, cy = 0;
  digits.GetFrameCenterPoint(cx, cy);
  digits.RenderFrame(x + cx, bottom - size.y + cy, screen, alpha == 255 ? 0 : 0x2, alpha);
}

// Digits of `count` right to left ending at `right`, and of `second` left to
// right from `left`, their bottoms at `bottom`.
void DrawCounts(int32_t right, int32_t left, int32_t bottom, int32_t count, bool showCount, int32_t second,
                bool showSecond, const CRect& clip, int32_t alpha) {
  // Returns before the digit picture is loaded when there is nothing to show, the usual case for a
  // count of 0.
  if (!(count > 0 || showCount) && !(second > 0 || showSecond)) return;
  CVidCell digits{CResRef("NUMBER")};
  if (!digits.GetResource()) return;
  if (count > 0 || showCount) {
    int32_t n = std::max(0, count);
    // The body runs at least once, so a count of 0 that must be shown still prints one digit. For
    // 47 the 7 is drawn first and the 4 to its left.
    do {
      const int32_t d = n % 10;
      // The step left comes before the drawing, so the last digit ends at the given right edge.
      right -= DigitSize(digits, d).x;
      DrawDigit(digits, d, right, bottom, clip, alpha);
      n /= 10;
    } while (n > 0);
  }
  if (second > 0 || showSecond) {
    for (const char ch : std::to_string(std::max(0, second))) {
      DrawDigit(digits, ch - '0', left, bottom, clip, alpha);
      left += DigitSize(digits, ch - '0').x;
    }
  }
}

// The dragged icon, centred on the drag rectangle, and its count at the
// lower right and usages at the lower left.
void DrawDraggedIcon(const CRect& screen) {
  const UiDrag& drag = InputState().drag;
  // The drag position is relative to the drop menu, so without that menu there is no place to
  // draw.
  if (!drag.icon[0] || !drag.dropMenu) return;
  CRect anchored;
  ComputeAnchoredRect(drag.dropMenu, anchored, screen);
  const int32_t x = anchored.left + drag.x, y = anchored.top + drag.y;
  char name[9] = {};
  // An icon name may fill all 8 characters without a terminator, and the ninth zero byte supplies
  // it.
  std::copy_n(drag.icon, 8, name);
  CVidCell icon{CResRef(name)};
  if (icon.GetResource()) {
    CPoint size;
    icon.SequenceSet(0);
    bool found = icon.GetFrameSizeAt(0, 0, size);
    // An empty first sequence gives no size: the next sequences are tried in
    // turn, unless the count byte says 256 (0).
    const uint16_t sequences = icon.GetSequenceCount();
    if (sequences != 256) {
      for (uint16_t seq = 1; seq < sequences && !found; ++seq) {
        found = icon.GetFrameSizeAt(seq, 0, size);
        if (found) icon.SequenceSet(seq);
      }
    }
    if (found) {
      icon.FrameSet(0);
      int32_t cx = 0, cy = 0;
      icon.GetFrameCenterPoint(cx, cy);
      // Half the size difference centres the icon: 32 wide in a drag rectangle of 64 starts 16
      // pixels in, and 80 wide starts 8 pixels before it.
      icon.RenderFrame(x - (size.x - drag.width) / 2 + cx, y - (size.y - drag.height) / 2 + cy, screen, 0, 255);
    }
  }
  DrawCounts(x + drag.width - 4, x + 4, y + drag.height - 4, drag.count, false, drag.usages, false, screen, 255);
}

}  // namespace

// Spreads n positions over a track of length l from t, pulling the knob back by its share of 16
// pixels so that it ends inside. For t = 10, l = 100 and n = 11, position 0 gives 10, position 5
// gives 52 and position 10 gives 94, where the knob ends at 110.
int32_t SliderKnobX(int32_t t, int32_t l, int32_t p, int32_t n) {
  // One position or none leaves nothing to divide the track by.
  if (n <= 1) return t;
  const float step = float(l) / float(n - 1);
  return int32_t(float(t) + float(p) * step + float(int32_t(-16.0f * float(p) / float(n - 1))));
}

// Here r holds edges. The icon shrinks in proportion to the slot less 2 pixels on each side and is
// centred, but it is not enlarged. In a 36 by 36 slot a 64 by 32 icon becomes 32 by 16, placed 2
// pixels in and 10 down.
bool FitSlotIcon(const CPoint& p, const CRect& r, int32_t w, int32_t h, CRect& out) {
  const int32_t sw = r.right - r.left, sh = r.bottom - r.top;
  if (sw < 4 || sh < 4 || w <= 0 || h <= 0) return false;
  const int32_t aw = sw - 4, ah = sh - 4;
  if (w > aw) {
    h = h * aw / w;
    w = aw;
  }
  // The width step can bring h down to 0, and the second test guards the division by it. The
  // rectangle is then empty though the answer is true, so callers must test it before drawing.
  if (h > ah && h > 0) {
    w = w * ah / h;
    h = ah;
  }
  const int32_t x0 = p.x + ((sw - w) >> 1), y0 = p.y + ((sh - h) >> 1);
  out = CRect(x0, y0, x0 + w, y0 + h);
  return true;
}

void DrawSlotIcon(const CPoint& p, const CRect& r, const char* icon, int32_t shade, uint16_t count, bool showCount,
                  uint16_t second, bool showSecond, const CRect& clip, int32_t alpha) {
  if (!icon || !*icon) return;
  CVidCell cell{CResRef(icon)};
  if (!cell.GetResource()) return;
  if (alpha < 0) alpha = 255;
  CPoint size;
  // Slot icons use frame 1, while the dragged icon uses frame 0. The first sequence that has such
  // a frame is taken.
  bool found = cell.GetFrameSizeAt(0, 1, size);
  uint16_t sequence = 0;
  const uint16_t sequences = cell.GetSequenceCount();
  if (sequences != 256) {
    for (uint16_t seq = 1; seq < sequences && !found; ++seq) {
      found = cell.GetFrameSizeAt(seq, 1, size);
      if (found) sequence = seq;
    }
  }
  CRect d;
  if (!found || !FitSlotIcon(p, r, size.x, size.y, d)) return;
  cell.SequenceSet(sequence);
  cell.FrameSet(1);
  int32_t cx = 0, cy = 0;
  cell.GetFrameCenterPoint(cx, cy);
  uint32_t flags = 0xC002;
  // The lowest bit wins when both are set. The tint has to be on the cell before RenderFrame is
  // called.
  if (shade & 1) {
    cell.m_tintColor = 0x3C3C3C;
    flags |= 0x20000;
  } else if (shade & 2) {
    cell.m_tintColor = 0xB4B4B4;
    flags |= 0x2020000;
  }
  CRect cut(std::max(d.left, clip.left), std::max(d.top, clip.top), std::min(d.right, clip.right),
            std::min(d.bottom, clip.bottom));
  if (cut.right > cut.left && cut.bottom > cut.top) cell.RenderFrame(d.left + cx, d.top + cy, cut, flags, alpha);
  // The counts are placed by the slot, not by the fitted icon, 4 pixels in from its sides and
  // bottom. They are clipped on their own, so they are drawn even when the icon is cut away
  // entirely.
  DrawCounts(r.right - 4, r.left + 4, r.bottom - 4, count, showCount, second, showSecond, clip, alpha);
}

void DrawDragAndTransition() {
  // The dragged icon is drawn ahead of the fade, so the fade covers it too.
  DrawDraggedIcon(CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
  UiMenuTransition& t = g_transition;
  if (t.state == 0) return;
  const int32_t w = g_nVirtualWidth, h = g_nVirtualHeight;
  FillRectClipped(0, 0, w, h, uint32_t(Clamp255(t.alpha)) << 24, CRect(0, 0, w, h));
  // The cover is drawn with the present alpha and stepped afterwards. From 0 it shows 0, 75, 150
  // and 225, then is held at 255, and clearing shows 255, 180, 105 and 30 before the fade ends.
  t.alpha += t.state == 1 ? 75 : -75;
  if (t.alpha >= 255) {
    t.alpha = 255;
    // The menus change after this frame's menus are drawn, so the new one first appears under a
    // fully black cover. Held at 255, the alpha starts the clearing from full black.
    if (t.source) ui::PopMenuByName(t.source->name);
    if (t.target) ui::PushMenuByName(t.target->name);
    t.state = 2;
  } else if (t.alpha < 1) {
    // Resetting the whole record also drops the two menu pointers.
    t = UiMenuTransition{};
  }
}

void DrawMenus() {
  // The whole pass is skipped, so the tooltip delay does not count and a running fade stands still
  // while the world's interface is hidden.
  if (IsWorldGuiHidden() && IsWorldScreenActive()) return;
  UiInputState& input = InputState();
  const uint32_t c = input.tooltipDelay++;
  const int32_t option = TooltipDelayOption();
  // With the option at 15 tooltips may show once the count reads 16, and 99 turns this off. The
  // comparison is made in 64 bits because a negative option compared as unsigned would look huge.
  if (option != 99 && int64_t(c) > option) input.tooltip.mayShow = 1;
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  if (BackgroundMenu()) DrawMenu(BackgroundMenu(), screen);
  // The count is read again on each turn, because Lua run while a menu is drawn may change the
  // stack.
  for (int32_t i = 0; i < MenuStackCount(); ++i) {
    UiMenu* menu = MenuStackAt(i);
    if (!menu) break;
    DrawMenu(menu, screen);
  }
  if (OverlayMenu()) DrawMenu(OverlayMenu(), screen);
  // Fade first, then pending tooltips, so those stay readable above the cover and above every
  // menu.
  DrawDragAndTransition();
  DrawPendingTooltips();
}

bool IsTopMenuModal() {
  const int32_t top = MenuStackTopIndex();
  // The top index is negative for an empty stack, which gives the answer false.
  const UiMenu* menu = top >= 0 ? MenuStackAt(top) : nullptr;
  return menu && menu->modal && GetItemIntAttr(menu->modal) != 0;
}

void ShowPopupInfo(int32_t, uint32_t strref) {
  // The text global is set before the menu is pushed, so whatever runs on opening finds it.
  // Without a Lua state the menu is still pushed.
  if (lua_State* L = MenuLua()) {
    lua_pushnumber(L, strref);
    lua_setglobal(L, "TEXT_popup_info");
  }
  ::PushMenuByName("POPUP_INFO");
}

void DrawGlow(int32_t x, int32_t y, int32_t width, int32_t height, const UiItem*, bool pulsing) {
  int32_t g = 64;
  if (pulsing) {
    const double t = double(ClockMilliseconds());
    // The sine swings the strength between 0 and 256, held to 255, over about 2.5 seconds. Without
    // pulsing it stays at 64.
    g = std::min(255, int32_t(128 * std::sin(t / 400) + 128));
  }
  // The solid part lies 10 pixels inside each edge, so a rectangle no more than 20 pixels wide or
  // high shows no glow at all.
  const int32_t ix = x + 10, iy = y + 10, iw = width - 20, ih = height - 20;
  if (iw <= 0 || ih <= 0) return;
  const uint32_t inner = WithAlpha(0xFFFFFF, g), outer = 0x00FFFFFFu;
  DrawPushState();
  DrawDisable(kDrawTexture2D);
  DrawEnable(kDrawBlend);
  DrawBlendFunc(2, 7);
  DrawSetColor(inner);
  DrawQuadClipped(CRect(ix, iy, ix + iw, iy + ih), CRect(ix, iy, ix + iw, iy + ih));
  // The border strip as one strip around the inner rectangle, outer corners
  // transparent so the glow fades outward.
  const int32_t ox2 = x + width, oy2 = y + height, ix2 = ix + iw, iy2 = iy + ih;
  // Outer and inner corners alternate, which the colour choice by odd and even index relies on.
  // The first pair is repeated at the end to close the ring.
  const int32_t ring[10][2] = {{x, y}, {ix, iy}, {ox2, y}, {ix2, iy}, {ox2, oy2}, {ix2, iy2}, {x, oy2}, {ix, iy2}, {x, y}, {ix, iy}};
  DrawBegin(kDrawTriangleStrip);
  for (int32_t i = 0; i < 10; ++i) {
    DrawSetColor(i % 2 ? inner : outer);
    DrawVertex(ring[i][0], ring[i][1]);
  }
  DrawEnd();
  DrawDisable(kDrawBlend);
  DrawPopState();
}

bool DrawMenuItem(UiItem* item, const CPoint& origin, const CRect& rect, int32_t menuAlpha, UiMenu* menu) {
  if (!item) return false;
  if (item->enabled) {
    // The id is set just before the call, because the enabled function may be shared by instances
    // and reads the global to tell them apart.
    SetInstanceId(item->instanceId);
    if (CallLuaRefNumber(item->enabled) == 0) return false;
  }
  // An item's own opacity replaces the menu's alpha; the two are not multiplied.
  const int32_t alpha = item->opacity ? Clamp255(GetItemIntAttr(item->opacity)) : menuAlpha;
  // R is the item's own rectangle; the caller's rectangle only clips it.
  const CRect r(origin.x + item->x, origin.y + item->y, item->width, item->height);
  const CRect clip(rect.left, rect.top, rect.left + rect.right, rect.top + rect.bottom);
  // The layers from here down are painted back to front, so moving one changes what it covers. An
  // item may have several of them at once.
  if (item->fill) FillRectClipped(r.left, r.top, r.right, r.bottom, uint32_t(GetItemIntAttr(item->fill)), clip);
  if (item->currentMovie) layers::Movie(item, r);
  if (item->bitmap) layers::Bitmap(item, r, clip);
  if (item->bitmapRes) layers::BitmapObject(item, r, clip);
  if (item->mosaic) layers::Mosaic(item, r, clip, alpha);
  if (item->palette) DrawColorChoiceStrip(CRect(r.left, r.top, r.left + r.right, r.top + r.bottom), item->palette);
  // The field is one more than the border's index, which leaves 0 to mean no border.
  if (item->rectangle > 0) {
    const int32_t a = item->rectangleOpacity ? GetItemIntAttr(item->rectangleOpacity) : alpha;
    ::DrawBorderBox(item->rectangle - 1, r.left, r.top, r.right, r.bottom, a, rect.left, rect.top, rect.right,
                    rect.bottom);
  }
  if (item->bam) DrawItemBam(item, r, rect, alpha);
  if (item->portrait) layers::Portrait(item, r);
  if (item->paperdoll) DrawPaperDoll(r.left, r.top, GetItemIntAttr(item->paperdoll) != 0);
  if (item->encumbrance) layers::Encumbrance(r);
  if (item->mapKind) layers::Map(item, r);
  if (item->colorDisplay) {
    DrawColorDisplay(CRect(r.left, r.top, r.left + r.right, r.top + r.bottom), item->colorDisplay,
                     item->kind == kButton && IsPressed(item));
  }
  if (item->frameTimes) layers::FrameTimes(r);
  if (item->progressBar) DrawProgressBar(item, r);
  if (item->actionBar) layers::ActionBar(item, r, clip, IsPressed(item));
  if (item->icon) {
    const char* icon = GetItemStringAttr(item->icon);
    // The name is copied because the attributes read in the call below go through the evaluator
    // too and could overwrite its scratch text.
    const std::string name = icon ? icon : "";
    DrawSlotIcon(CPoint(r.left, r.top), CRect(r.left, r.top, r.left + r.right, r.top + r.bottom), name.c_str(),
                 Yields(item->greyscale) ? 2 : 0, uint16_t(GetItemIntAttr(item->count)), false,
                 uint16_t(GetItemIntAttr(item->usages)), false, clip, alpha);
  }
  bool supplied = item->text && DrawItemText(item, r, rect, alpha);
  // The edit layer stands first in the expression, so that it is drawn even when the text layer
  // has already supplied an offset.
  if (item->kind == kEdit && item->var) supplied = layers::EditText(item, r, clip, alpha) || supplied;
  const bool forced = Yields(item->tooltipForce);
  if (forced && item->tooltipForceTop) {
    // Deferred with its rectangle and alpha as they are now, since the item may be drawn elsewhere
    // by then, for instance as a later row of a list.
    InputState().deferredTooltips.push_back({item, r.left, r.top, r.right, r.bottom, alpha});
  } else if (forced) {
    DrawItemTooltip(item, r.left, r.top, r.right, r.bottom, alpha);
  }
  DrawListRows(item, r, rect, alpha, menu);
  const bool glow = item->glow && GetItemIntAttr(item->glow) != 0;
  const bool pulse = item->pulse && GetItemIntAttr(item->pulse) != 0;
  if (glow || pulse) {
    DrawGlow(std::max(r.left, rect.left), std::max(r.top, rect.top), std::min(r.right, rect.right),
             std::min(r.bottom, rect.bottom), item, pulse);
  }
  // Comes after the text and the rows, as it needs to know whether one of the text layers supplied
  // the scroll offset.
  DrawScrollbarAndScroll(item, r, supplied);
  UiTooltipState& tip = InputState().tooltip;
  // The right and bottom edges are outside, so the pointer on the border of two adjoining items is
  // in one of them.
  const bool inside = tip.pointerX >= r.left && tip.pointerX < r.left + r.right && tip.pointerY >= r.top &&
                      tip.pointerY < r.top + r.bottom;
  // Each qualifying item overwrites the record, so where items overlap the one drawn last has the
  // tooltip. Forced tooltips were dealt with above, and items below a modal menu do not answer the
  // pointer.
  if (tip.mayShow && inside && item->kind != kLabel && !forced && !IsMenuBelowModal(menu)) {
    const char* text = item->tooltip ? GetItemStringAttr(item->tooltip) : nullptr;
    char editText[160];
    if (IsEditModeOn()) {
      std::snprintf(editText, sizeof(editText), "Type: %s\nLine: %d\nPos: %d, %d\nSize: %dx%d",
                    MenuItemTypeName(item->kind), item->areaLine, item->x, item->y, item->width, item->height);
      text = editText;
    }
    // Kept past the evaluator's scratch text, at one address while the same
    // item shows the same text (the tooltip sound compares stored texts).
    tip.text = StoreHoveredTooltip(item->tooltip, text);
    tip.x = r.left;
    tip.y = r.top;
    tip.width = r.right;
    tip.height = r.bottom;
  }
  return true;
}

}  // namespace vortan::ui
