// Lists and scrolling: rows of a Lua table, hit testing by row heights, the scroll bar's rectangles, wheel and clunky steps, spring back.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/Geometry.h"
#include "ui/UiRecords.h"

union SDL_Event;

namespace vortan::ui {

// The global holding a list's row heights, "list" and its tag in hex.
std::string ListRowTableName(const UiItem* item);

int32_t StepToward(int32_t value, int32_t target, int32_t step);
// Moves the offset by `amount` pixels (a wheel notch is 60), in clunky steps
// where the item has them, kept within [height - content height, 0].
void ScrollItemBy(UiItem* item, float amount);
// The scroll offset as drawn and hit: truncated to the clunky step unless it
// stands at its lower end.
int32_t ClunkyOffset(const UiItem* item);
// One frame of spring back toward the allowed range.
void SpringBack(UiItem* item, bool funcSuppliedOffset);
// True when the function did not supply an offset.
bool CallScrollbarFunc(UiItem* item);
// `rect` in (left, top, right, bottom) form.
void ComputeScrollbarRects(const UiItem* item, const CRect& rect, CRect& up, CRect& track, CRect& down, CRect& thumb);
// The row under the point, by the heights the last drawing stored; -1 when
// none.
int32_t RowAtPoint(int32_t x, int32_t y, const UiItem* item, const CPoint& origin);

// The row of the captured list under `point` (virtual coordinates; the
// capture's menu gives the origin): sets `cellNumber` (the 1-based column
// under the point, 0 when none), selects the row when the row table has
// it, stores it in the list's var. 0 when no row is hit.
int32_t SelectListRowAtPoint(const CPoint& point);
// The same for `item` drawn at `origin`.
int32_t SelectListRowAt(UiItem* item, const CPoint& origin, const CPoint& point);
// A press on the item's scroll bar (items naming a scrollbar whose content
// is taller than they are): the arrows scroll by 60 and hold until the
// release; the thumb is captured and follows the pointer. False when the
// press missed the arrows and the thumb.
bool PressScrollbar(UiItem* item, const CPoint& origin, const CPoint& point);
// The capture handlers PressScrollbar installs; they read the pointer
// through GetEventPosition, which turns window pixels into virtual ones.
bool ScrollArrowCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
bool ScrollThumbCaptureHandler(UiMenu* menu, const CPoint& origin, const SDL_Event& event);
// Drag scrolling of the captured list or text on pointer motion: starts
// once the pointer is more than 8 pixels from the press point, then the
// offset follows the pointer (held to the range with respectConstraints 1
// or clunky steps). True while drag scrolling.
bool DragScrollItem(UiItem* item, const CPoint& pointer);

// Layer 23: the rows of a list. `r` and `clip` are (x, y, width, height).
void DrawListRows(UiItem* item, const CRect& r, const CRect& clip, int32_t alpha, UiMenu* menu);
// Layer 25: the bar (when a BAM draws it) and the frame's scrolling.
void DrawScrollbarAndScroll(UiItem* item, const CRect& r, bool funcSuppliedOffset);

}  // namespace vortan::ui
