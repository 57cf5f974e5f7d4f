// Lists and scrolling shared by lists, texts and edits.
#include "ui/MenuScroll.h"

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/core/Log.h"
#include "render/image/CVidCell.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"
#include "ui/MenuTable.h"
#include "ui/detail/MenuDrawLayers.h"

namespace vortan::ui {

namespace {

// Scroll offsets run from 0 at the top down to this negative end. Height 100 with content 250
// gives -150; content that fits gives 0, so a clamp between this and 0 has a valid range.
int32_t LowerEnd(const UiItem* item) { return std::min(0, item->height - item->contentHeight); }

bool BarShown(const UiItem* item) {
  return item->scrollbar && (!item->scrollbarHide || GetItemIntAttr(item->scrollbarHide) == 0);
}

// Everything the row traversal carries from one row to the next.
struct RowContext {
  UiItem* item;
  // Both hold left, top, width and height, not edges; code that needs edges adds the pairs up
  // first.
  CRect r, clip;
  int32_t alpha, sb;
  UiMenu* menu;
  // Counts from 1 in visiting order, whatever the key is, and indexes the row size table and
  // rowPosY.
  int32_t row = 1;
  // Where the next row starts, relative to the list's corner.
  int32_t y = 0, x = 0;
};

int32_t ColumnWidth(const UiItem* item, const UiColumn* column, int32_t sb) {
  // In a sideways list a column takes the whole row width. Otherwise its width is a percentage of
  // what the bar leaves: 50 in an item 216 wide with a 16 wide bar gives 50 * 200 / 100 = 100.
  if (item->rowWidth) return item->rowWidth;
  return GetItemIntAttr(column->width) * (item->width - sb) / 100;
}

void SetGlobalNumber(lua_State* L, const char* name, double value) {
  lua_pushnumber(L, value);
  lua_setglobal(L, name);
}

// One row, its key at -2 of the traversal.
void DrawOneRow(lua_State* L, RowContext& c) {
  UiItem* item = c.item;
  // A copy goes into the global because lua_setglobal pops it, and lua_next still needs the key
  // itself.
  lua_pushvalue(L, -2);
  lua_setglobal(L, "rowNumber");
  SetGlobalNumber(L, "rowSelected", item->selectedRow);
  item->rowInProgress = c.row;
  // Fills listMetaInfo[name].rowPosY[row] for Lua code, creating each level that is not a table
  // yet. Unnamed lists get no entry.
  if (item->name) {
    lua_getglobal(L, "listMetaInfo");
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setglobal(L, "listMetaInfo");
    }
    lua_getfield(L, -1, item->name);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, item->name);
    }
    lua_getfield(L, -1, "rowPosY");
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, "rowPosY");
    }
    // Taking the scroll offset out turns the drawing position into one within the content. At
    // offset -40 with rows 20 high, the third row draws at 0 and is stored as 40.
    lua_pushnumber(L, c.y - item->scrollOffset);
    lua_rawseti(L, -2, c.row);
    lua_pop(L, 3);
  }
  int32_t h = 0;
  if (item->dynamicRowHeight) {
    for (UiColumn* col = item->columns; col; col = col->next) {
      const int32_t cw = ColumnWidth(item, col, c.sb);
      for (UiItem* cell = col->firstItem; cell; cell = cell->next) {
        // A cell whose condition yields 0 does not stretch the row; a cell without a condition
        // counts.
        if (cell->enabled && CallLuaRefNumber(cell->enabled) == 0) continue;
        int32_t contribution = cell->y + cell->height;
        // Height -1 means as tall as the text, measured at the width the cell will really have. In
        // a column of 200, a cell at x 10 with width -1 and side padding of 5 each measures its
        // text at 180.
        if (cell->height == -1) {
          const int32_t width = cell->width == -1 ? cw - cell->x : cell->width;
          contribution = MeasureItemTextHeight(cell, width - cell->padLeft - cell->padRight) + cell->padTop +
                         cell->padBottom + cell->y;
        }
        h = std::max(h, contribution);
      }
    }
  } else if (item->rowWidth == 0) {
    // A sideways list without dynamic heights keeps h at 0, so its rows advance in x only.
    h = item->rowHeight;
  }
  // RowAtPoint adds up these sizes for its hit test, so they are stored before the visibility
  // check and rows out of view are recorded too. If the global is not a table, nothing is stored.
  lua_getglobal(L, ListRowTableName(item).c_str());
  if (lua_istable(L, -1)) {
    lua_pushnumber(L, item->rowWidth ? item->rowWidth : h);
    lua_rawseti(L, -2, c.row);
  }
  lua_pop(L, 1);
  // A row of height 0 skips the vertical test, since its extent is unknown.
  const bool outside = (h > 0 && (c.y > item->height || c.y + h < 0)) ||
                       (item->rowWidth && (c.x > item->width || c.x + item->rowWidth < 0));
  if (!outside) {
    const CRect listClip(c.clip.left, c.clip.top, c.clip.left + c.clip.right, c.clip.top + c.clip.bottom);
    if (item->highlightShown && c.row == item->selectedRow) {
      DrawHighlightGradient(c.r.left, c.r.top + c.y, c.r.right, h, c.r.left, c.r.top, c.r.right, c.r.bottom);
    }
    if (item->rowBackground) {
      layers::RowBackground(item, c.r, c.x, c.y, h, listClip, c.alpha);
    }
    if (h && item->seperator && CallLuaRefNumber(item->seperator) != 0) {
      FillRectClipped(c.r.left, c.r.top + c.y + h - 4, c.r.right - c.sb, 4, 0xFF01470Au,
                      CRect(c.r.left, c.r.top, c.r.left + c.r.right, c.r.top + c.r.bottom));
    }
    int32_t columnX = 0;
    // contentHeight is still the value from the previous draw here; DrawListRows replaces it after
    // the traversal.
    const bool singleTall = item->columns && !item->columns->next && item->contentHeight > item->height &&
                            item->scrollbar;
    for (UiColumn* col = item->columns; col; col = col->next) {
      const int32_t cw = ColumnWidth(item, col, c.sb);
      for (UiItem* cell = col->firstItem; cell; cell = cell->next) {
        // The same cell record serves each row of the column, so sizes of -1 are resolved on a
        // copy. Writing them back would freeze the first row's sizes for the rest.
        UiItem copy = *cell;
        if (copy.width == -1) copy.width = cw - copy.x;
        if (copy.height == -1) copy.height = h - copy.y;
        copy.selectedRow = item->selectedRow;
        copy.rowInProgress = item->rowInProgress;
        copy.highlightColor = item->highlightColor;
        if (singleTall && copy.text) copy.width -= 16;
        DrawMenuItem(&copy, CPoint(c.r.left + c.x + columnX, c.r.top + c.y), c.clip, c.alpha, c.menu);
      }
      columnX += cw;
    }
  }
  // Rows that were not drawn advance the position as well, because the final y yields
  // contentHeight.
  c.row += 1;
  c.x += item->rowWidth;
  c.y += h;
}

// The traversal runs inside one protected call, so an error raised by
// `next` (a cell's code removed the key being visited) ends this list's
// rows for the frame instead of reaching the panic handler.
int TraverseRows(lua_State* L) {
  // Stack slot 1 is the context, slot 2 the row table and slot 3 the current key. Cutting back to
  // 3 after each row drops the value and whatever the row left behind.
  RowContext& c = *static_cast<RowContext*>(lua_touserdata(L, 1));
  lua_pushnil(L);
  while (lua_next(L, 2) != 0) {
    DrawOneRow(L, c);
    lua_settop(L, 3);  // the key stays for the next step
  }
  return 0;
}

}  // namespace

// The tag is written in hex, so tag 26 names the Lua global "list1a". Drawing and hit tests must
// build the name the same way to share one table.
std::string ListRowTableName(const UiItem* item) {
  char name[24];
  snprintf(name, sizeof name, "list%x", item->listTag);
  return name;
}

int32_t StepToward(int32_t value, int32_t target, int32_t step) {
  const int32_t d = value - target;
  // Without this the halving below would stall one short, as 1 / 2 is 0. With step 0, a value of
  // 10 goes to 0 by way of 5, 3, 2 and 1.
  if (d == 1 || d == -1) return target;
  if (step >= 1) {
    if (step > std::abs(d)) return target;
    return d > 0 ? value - step : value + step;
  }
  return value - d / 2;
}

void ScrollItemBy(UiItem* item, float amount) {
  const int32_t c = item->clunkyScroll;
  if (c) {
    // Clunky lists move by whole steps, and by one at least: with a step of 25, 60 becomes 50 and
    // -10 becomes -25.
    if (std::fabs(amount) < float(c)) amount = amount < 0 ? -float(c) : float(c);
    amount = std::trunc(amount / float(c)) * float(c);
  }
  int32_t offset = int32_t(std::trunc(float(item->scrollOffset) + amount));
  offset = std::clamp(offset, LowerEnd(item), 0);
  // The lower end is exempt from rounding, or the last part of the content could not be reached.
  // With an end of -110 and a step of 25, -105 becomes -100 but -110 stays.
  if (c && offset != LowerEnd(item)) offset = offset / c * c;
  item->scrollOffset = offset;
}

// Rounds for drawing and hit tests without changing the stored offset, so both see the rows in the
// same place: -60 with a step of 25 gives -50.
int32_t ClunkyOffset(const UiItem* item) {
  const int32_t s = item->scrollOffset, c = item->clunkyScroll;
  if (c && s != item->height - item->contentHeight) return s / c * c;
  return s;
}

void SpringBack(UiItem* item, bool funcSuppliedOffset) {
  // A capture on any item holds this back, not just one on this item.
  if (item->dragScrolling || funcSuppliedOffset || InputState().capture.item) return;
  int32_t s = item->scrollOffset;
  const int32_t c = item->clunkyScroll;
  if (s > 0) {
    // Halving would leave 1 as it is, so the last unit is closed here.
    if (s == 1) {
      s = 0;
    } else if (c < 1) {
      s -= s / 2;
    } else if (s < c) {
      s = 0;
    } else {
      s -= c;
    }
  } else if (s < 0 && s + item->contentHeight < item->height) {
    // Content shorter than the item returns to the top instead of the bottom. With height 100,
    // content 250 and no step, an offset of -170 moves to -160 on the first call.
    const int32_t target = item->contentHeight > item->height ? item->height - item->contentHeight : 0;
    s = StepToward(s, target, c);
  }
  item->scrollOffset = s;
}

bool CallScrollbarFunc(UiItem* item) {
  lua_State* L = MenuLua();
  if (!L || !item->scrollbarFunc) return true;
  const int top = lua_gettop(L);
  lua_getglobal(L, item->scrollbarFunc);
  lua_pushnumber(L, item->scrollOffset);
  lua_pushnumber(L, item->height);
  lua_pushnumber(L, item->contentHeight);
  // Stays true when there is no function, the call fails or it returns nil. A returned offset is
  // truncated but not clamped.
  bool noOffset = true;
  if (CallMenuLua(L, 3, 1, item->menu ? item->menu->name : nullptr) == LUA_OK) {
    if (!lua_isnil(L, -1)) {
      item->scrollOffset = int32_t(std::trunc(lua_tonumber(L, -1)));
      noOffset = false;
    }
  }
  lua_settop(L, top);
  return noOffset;
}

// Takes `r` as edges. The bar is 16 wide; arrows and thumb are 22 high.
void ComputeScrollbarRects(const UiItem* item, const CRect& r, CRect& up, CRect& track, CRect& down, CRect& thumb) {
  up = CRect(r.right - 16, r.top, r.right, r.top + 22);
  down = CRect(r.right - 16, r.bottom - 22, r.right, r.bottom);
  track = CRect(r.right - 16, r.top + 22, r.right, r.bottom - 22);
  // In 64 bits: a long list's offset times the track length passes 32 bits.
  const int64_t range = int64_t(item->contentHeight) - item->height;
  const int64_t length = int64_t(down.top) - up.bottom;
  // The thumb travels the track less its own height. Height 144, content 344 and offset -100 give
  // 100 * 78 / 200 = 39. Overscroll is clamped, and content that fits keeps the thumb at the top
  // without dividing by zero.
  const int32_t at =
      range > 0 ? int32_t(std::clamp<int64_t>(-int64_t(item->scrollOffset), 0, range) * (length - 22) / range) : 0;
  thumb = CRect(r.right - 16, r.top + 22 + at, r.right, r.top + 22 + at + 22);
}

int32_t RowAtPoint(int32_t x, int32_t y, const UiItem* item, const CPoint& origin) {
  lua_State* L = MenuLua();
  if (!L) return -1;
  const int32_t s = ClunkyOffset(item);
  // The distance into the content, along x for sideways lists.
  const int32_t p = item->rowWidth ? x - item->x - origin.x - s : y - item->y - origin.y - s;
  lua_getglobal(L, ListRowTableName(item).c_str());
  int32_t found = -1;
  if (lua_istable(L, -1)) {
    double sum = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      sum += lua_tonumber(L, -1);
      // The first row whose running total passes the point wins. With heights 20, 30 and 20, a
      // distance of 25 passes at 50, so row 2. A point beyond the last row leaves -1.
      if (sum > p) {
        found = int32_t(lua_tonumber(L, -2));
        lua_pop(L, 2);
        break;
      }
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
  return found;
}

void DrawListRows(UiItem* item, const CRect& r, const CRect& clip, int32_t alpha, UiMenu* menu) {
  lua_State* L = MenuLua();
  if (!L || item->kind != kList || !item->table) return;
  const int top = lua_gettop(L);
  // When the call fails or gives no table, contentHeight and the selection keep their earlier
  // values.
  if (CallMenuRef(L, item->table, 1) != LUA_OK || !lua_istable(L, -1)) {
    lua_settop(L, top);
    return;
  }
  const int rows = lua_gettop(L);
  RowContext c{item, r, clip, alpha, item->scrollbar ? 16 : 0, menu};
  c.y = ClunkyOffset(item);
  // The Lua variable decides the selection on each draw; a value that is not a number reads as 0,
  // which matches no row.
  if (item->var) {
    lua_getglobal(L, item->var);
    item->selectedRow = int32_t(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
  lua_pushcfunction(L, TraverseRows);
  lua_pushlightuserdata(L, &c);
  lua_pushvalue(L, rows);
  if (CallLuaBudgeted(L, 2, 0, LuaTracebackMessage) != LUA_OK) {
    const char* name = MenuOfLuaRef(item->table);
    LogWarn("Menu \"%s\": list %s: rows end early: %s", name ? name : "?", item->name ? item->name : "(unnamed)",
            lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
  }
  // Must be set before the scrollbar function runs, which receives it as an argument.
  item->contentHeight = c.y - item->scrollOffset;
  lua_settop(L, top);
  if (item->scrollbarFunc) CallScrollbarFunc(item);
}

void DrawScrollbarAndScroll(UiItem* item, const CRect& r, bool funcSuppliedOffset) {
  // A hidden bar also stops the arrow scrolling and the spring back below.
  if (!BarShown(item)) return;
  const CRect rect(r.left, r.top, r.left + r.right, r.top + r.bottom);
  if (item->contentHeight > item->height) {
    CVidCell cell{CResRef(item->scrollbar)};
    if (cell.GetResource()) {
      CRect up, track, down, thumb;
      ComputeScrollbarRects(item, rect, up, track, down, thumb);
      auto frame = [&](int32_t f, const CRect& at) {
        cell.SequenceSet(0);
        cell.FrameSet(uint16_t(f));
        int32_t cx = 0, cy = 0;
        cell.GetFrameCenterPoint(cx, cy);
        cell.RenderFrame(at.left + cx, at.top + cy, rect, 0, 255);
      };
      frame(0, up);
      // The last tile may run past the track: 100 takes five tiles, 110 in all. The lower arrow is
      // drawn afterwards and covers the excess.
      for (int32_t y = track.top; y < track.bottom; y += 22) frame(5, CRect(track.left, y, track.right, y + 22));
      frame(2, down);
      frame(4, thumb);
    }
  }
  // Repeats on each draw while an arrow is held, until ScrollArrowCaptureHandler clears the
  // direction.
  if (item->scrollDirection) ScrollItemBy(item, float(item->scrollDirection * 60));
  SpringBack(item, funcSuppliedOffset);
}

}  // namespace vortan::ui

namespace vortan::ui {

namespace {

// The offset the thumb had when it was pressed (the capture's press point
// holds where it was pressed).
int32_t g_thumbOffset = 0;

CRect ItemRect(const UiItem* item, const CPoint& origin) {
  const int32_t x = origin.x + item->x, y = origin.y + item->y;
  return CRect(x, y, x + item->width, y + item->height);
}

// Right and bottom edges are outside, so a point on a shared border belongs to one rectangle only.
bool Holds(const CRect& r, const CPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool IsRelease(const SDL_Event& event) {
  return event.type == SDL_MOUSEBUTTONUP || event.type == SDL_FINGERUP;
}

}  // namespace

int32_t SelectListRowAt(UiItem* item, const CPoint& origin, const CPoint& point) {
  lua_State* L = MenuLua();
  if (!L || !item) return 0;
  int32_t row = RowAtPoint(point.x, point.y, item, origin);
  int32_t cellNumber = 0;
  if (row != 0) {
    const int32_t sb = item->scrollbar ? 16 : 0;
    const int32_t top = item->rowHeight ? item->y + origin.y + (row - 1) * item->rowHeight + item->scrollOffset
                                        : item->y + origin.y;
    int32_t start = item->x + origin.x;
    if (item->rowWidth) start += (row - 1) * item->rowWidth + item->scrollOffset;
    int32_t index = 1;
    for (const UiColumn* col = item->columns; col; col = col->next, ++index) {
      const int32_t w = ColumnWidth(item, col, sb);
      // A column without cells cannot be hit, but it still takes up its width and its number.
      if (col->firstItem && Holds(CRect(start, top, start + w, top + item->height), point)) {
        cellNumber = index;
        break;
      }
      start += w;
    }
  }
  SetGlobalNumber(L, "cellNumber", cellNumber);
  lua_getglobal(L, ListRowTableName(item).c_str());
  bool known = false;
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, row);
    known = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // The row must have a recorded size. Otherwise, as for the -1 of a miss, selectedRow stays as it
  // was while the Lua variable and the result become 0.
  if (known) {
    item->selectedRow = row;
  } else {
    row = 0;
  }
  if (item->var) SetGlobalNumber(L, item->var, row);
  return row;
}

int32_t SelectListRowAtPoint(const CPoint& point) {
  const UiCapture& capture = InputState().capture;
  if (!capture.item) return 0;
  // The origin has to come from the screen of the last dispatch, or the point and the rows would
  // not line up.
  const UiMenu* menu = capture.menu ? capture.menu : capture.item->menu;
  return SelectListRowAt(capture.item, menu ? MenuOrigin(menu, DispatchScreen()) : CPoint(0, 0), point);
}

bool PressScrollbar(UiItem* item, const CPoint& origin, const CPoint& point) {
  // Content that fits has nothing to scroll, so the press is left to the caller. So is a press on
  // the track beside the thumb.
  if (!item || !item->scrollbar || item->contentHeight <= item->height) return false;
  CRect up, track, down, thumb;
  ComputeScrollbarRects(item, ItemRect(item, origin), up, track, down, thumb);
  UiCapture& capture = InputState().capture;
  auto take = [&](UiEventHandler handler) {
    capture.handler = handler;
    capture.item = item;
    if (!capture.menu) capture.menu = item->menu;
    capture.pressX = point.x;
    capture.pressY = point.y;
  };
  if (Holds(up, point) || Holds(down, point)) {
    const bool isUp = Holds(up, point);
    item->scrollDirection = isUp ? 1 : -1;
    // The first step happens at once; later ones come with the draws.
    ScrollItemBy(item, isUp ? 60.0f : -60.0f);
    take(ScrollArrowCaptureHandler);
    return true;
  }
  if (Holds(track, point) && Holds(thumb, point)) {
    g_thumbOffset = item->scrollOffset;
    take(ScrollThumbCaptureHandler);
    return true;
  }
  return false;
}

bool ScrollArrowCaptureHandler(UiMenu*, const CPoint&, const SDL_Event& event) {
  UiCapture& capture = InputState().capture;
  if (IsRelease(event)) {
    // Has to precede the reset, which loses the item.
    if (capture.item) capture.item->scrollDirection = 0;
    capture = UiCapture{};
  }
  return true;
}

bool ScrollThumbCaptureHandler(UiMenu*, const CPoint&, const SDL_Event& event) {
  UiCapture& capture = InputState().capture;
  UiItem* item = capture.item;
  if (IsRelease(event)) {
    capture = UiCapture{};
    return true;
  }
  CPoint pointer;
  if ((event.type != SDL_MOUSEMOTION && event.type != SDL_FINGERMOTION) || !item || !GetEventPosition(event, pointer))
    return false;
  // Measured from the press point rather than the last event, so rounding does not build up over a
  // long drag.
  const int64_t dy = int64_t(pointer.y) - capture.pressY;
  const int64_t range = int64_t(item->contentHeight) - item->height;
  const int64_t length = int64_t(item->height) - 44;  // between the arrows
  // The inverse of the thumb placement: with height 144 and content 344, pulling down by 39 gives
  // 39 * 200 / 78 = 100, so 0 becomes -100. The lower bound of 1 covers items too short for the
  // thumb to travel.
  const int64_t offset = g_thumbOffset - dy * range / std::max<int64_t>(1, length - 22);
  item->scrollOffset = int32_t(std::clamp<int64_t>(offset, LowerEnd(item), 0));
  return true;
}

bool DragScrollItem(UiItem* item, const CPoint& pointer) {
  if (!item || item->contentHeight <= item->height) return false;
  UiCapture& capture = InputState().capture;
  if (!item->dragScrolling) {
    const double dx = pointer.x - capture.pressX, dy = pointer.y - capture.pressY;
    // Movement in either direction counts, and the distance is truncated, so it must reach 9
    // before a press turns into a drag.
    if (int32_t(std::sqrt(dx * dx + dy * dy)) <= 8) return false;
    // From here pressY holds pointer minus offset, which lets the drag start without a jump.
    // Pointer 120 at offset -30 stores 150, and moving to 110 gives -40.
    capture.pressY = pointer.y - item->scrollOffset;
    item->dragScrolling = 1;
  }
  int32_t offset = pointer.y - capture.pressY;
  // Other items may be dragged past their ends; SpringBack pulls them back once the drag and the
  // capture are over.
  if (item->respectConstraints == 1 || item->clunkyScroll) offset = std::clamp(offset, LowerEnd(item), 0);
  item->scrollOffset = offset;
  return true;
}

}  // namespace vortan::ui
