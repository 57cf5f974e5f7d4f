// Drawing the menus: the frame pass, one menu, anchoring, the modal dim, the transition fade and one item.
#pragma once

#include <cstdint>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

struct lua_State;

namespace vortan::ui {

// The menu fade between two menus: 0 none, 1 darkening, 2 brightening; the
// source is popped and the target pushed at the darkest point.
struct UiMenuTransition {
  int32_t state = 0;
  int32_t alpha = 0;
  UiMenu* source = nullptr;
  UiMenu* target = nullptr;
};
UiMenuTransition& MenuTransition();
// Starts a fade that replaces `source` by `target` (either may be null).
void StartMenuTransition(UiMenu* source, UiMenu* target);
bool IsMenuTransitionInProgress();

void SetBackgroundMenu(UiMenu* menu);
void SetOverlayMenu(UiMenu* menu);

// Whether the active screen is the world screen. The application answers by
// default; tests install their own answer (null puts the default back).
using WorldScreenActiveQuery = bool (*)();
void SetWorldScreenActiveQuery(WorldScreenActiveQuery query);
bool IsWorldScreenActive();
// Stores the flag; on the world screen the visible area's view position is
// read and set again (not smooth), so the viewport clamps it anew for the
// screen space the menus now leave.
void SetWorldGuiHidden(bool hidden);
bool IsWorldGuiHidden();

// The visible area's viewport as the menus reach it. The area's viewport
// installs its own; the default reads and writes the visible area's view
// position field unchanged (nothing clamps it yet).
class IWorldViewport {
 public:
  virtual ~IWorldViewport() = default;
  // False when there is no visible area.
  virtual bool GetViewPosition(int32_t& x, int32_t& y) = 0;
  virtual void SetViewPosition(int32_t x, int32_t y, bool smooth) = 0;
};
// Installs a viewport (not owned); null puts the default back.
void SetWorldViewport(IWorldViewport* viewport);
IWorldViewport& WorldViewport();

// The tooltip delay option in frames ("Program Options"/"Tooltips"; 99
// never shows a tooltip). Tests may set it; a negative value reads the option.
void SetTooltipDelayOption(int32_t frames);
int32_t TooltipDelayOption();

// The frame pass over background, stack, overlay, drag, fade and tooltips.
void DrawMenus();
// False when the menu is null or its enabled function yields false.
bool DrawMenu(UiMenu* menu, const CRect& screen);
// Places the menu in `parent`; `out` holds x, y, width, height in left, top,
// right and bottom.
void ComputeAnchoredRect(const UiMenu* menu, CRect& out, const CRect& parent);
// The UI edit mode's marks (MenuEditModeDraw.cpp): the 2-pixel outline of a
// drawn item, `r` its rectangle (x, y, width, height); and over the grabbed
// item, drawn at `origin`, its four edge bars (green while grabbed or
// hovered) with its screen position above it and its size at its lower
// right.
void DrawEditModeOutline(const CRect& r);
void DrawEditModeOverlay(const UiItem* item, const CPoint& origin);
// The kind's name in the edit mode's tooltips.
const char* MenuItemTypeName(int32_t kind);
void DrawDragAndTransition();
// Draws the tooltips deferred during the pass and empties their list.
void DrawPendingTooltips();

bool IsTopMenuModal();
void ShowPopupInfo(int32_t ignored, uint32_t strref);

// Fills (x, y, width, height) cut by `clip` (left, top, right, bottom)
// untextured and alpha-blended.
void FillRectClipped(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t color, const CRect& clip);
// `rect` and `clip` are (x, y, width, height) held in left, top, right, bottom.
bool DrawMenuItem(UiItem* item, const CPoint& origin, const CRect& rect, int32_t alpha, UiMenu* menu);
// The frame a button shows for animation frame `f`: pressed, unclickable,
// toggled and highlight-group rules; may claim the group's highlight.
int32_t SelectButtonFrame(UiItem* item, int32_t f);
// The item's text size: point x zoom / 100 (zoom only with useFontZoom), 10
// for 0; buttons grow for the wide-glyph fonts of some languages.
int32_t ItemFontSize(const UiItem* item);
// The "Fonts" option of the current language, read for button texts; tests
// may set it (null reads the option).
void SetLanguageFontOption(const char* font);
// The highlight gradient's three colours (red in the low byte, then green,
// blue, alpha): its left edge, its middle and its right edge. Initially
// 0xCC000088, 0x88000088 and 0x00000088; the scripts may replace them.
void SetHighlightColors(uint32_t left, uint32_t middle, uint32_t right);
uint32_t HighlightColor(int32_t index);  // 0..2; 0 outside
// The highlight gradient over the clipped rectangle, from the left colour
// through the middle one to the right one: the text highlight and the
// selected row.
void DrawHighlightGradient(int32_t x, int32_t y, int32_t width, int32_t height, int32_t clipX, int32_t clipY,
                           int32_t clipWidth, int32_t clipHeight);
// The height the item's text (or its var's text) takes at `width`; an item
// font that cannot be loaded measures with the default font.
int32_t MeasureItemTextHeight(const UiItem* item, int32_t width);
// Where a slot icon of w x h lands in slot `r` (left, top, right, bottom)
// with its top-left corner at `p`: fitted into the slot less 4 pixels, then
// centred. False for a slot under 4 pixels or a frame of zero size (the fit
// divides by them).
bool FitSlotIcon(const CPoint& p, const CRect& r, int32_t w, int32_t h, CRect& out);
// An item or spell icon in its slot with its count at the lower right and
// its second number at the lower left. Shade bit 0 darkens, bit 1 greys.
void DrawSlotIcon(const CPoint& p, const CRect& r, const char* icon, int32_t shade, uint16_t count, bool showCount,
                  uint16_t second, bool showSecond, const CRect& clip, int32_t alpha);
// The left edge of a slider's 16-pixel knob column at position p of n on a
// track starting at t, l long. With 0 or 1 settings the knob stays at the
// track start (the step would divide by n - 1).
int32_t SliderKnobX(int32_t t, int32_t l, int32_t p, int32_t n);
void DrawGlow(int32_t x, int32_t y, int32_t width, int32_t height, const UiItem* item, bool pulsing);

// Pushes a bitmap object for a "bitmap res" function to answer: a full
// userdata naming the bitmap, recognised by the drawing only while alive.
void PushMenuBitmapObject(lua_State* L, const char* bitmap);

}  // namespace vortan::ui
