// The Meridian_ functions for menu items: look-ups, areas, scrolling, list heights, template instances, movies, capture and focus.
#include <SDL.h>

#include <lua.hpp>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "framework/core/CResRef.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/MovieResource.h"
#include "render/font/CVidFont.h"
#include "render/font/TextLayout.h"
#include "scripting/ApiArgs.h"
#include "scripting/ListRows_local.h"
#include "scripting/MeridianApi_local.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuKeyboard.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"

namespace vortan::api {

using ui::UiItem;
using ui::UiMenu;

namespace {

constexpr int32_t kMovieType = 1023;

// What a protected walk over one list's rows carries; plain data only, so
// an error raised inside the walk leaves nothing to destroy.
struct RowWalk {
  UiItem* list;
  int32_t* counter;
  RowVisitor visit;
  void* context;
  bool stopped;
};

// Runs protected with the row table at index 1 and the walk as a light
// userdata at index 2.
int WalkRowsProtected(lua_State* L) {
  auto* walk = static_cast<RowWalk*>(lua_touserdata(L, 2));
  int32_t top = 0;
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    lua_pop(L, 1);
    const int32_t count = ++*walk->counter;
    lua_pushvalue(L, -1);
    lua_setglobal(L, "rowNumber");
    lua_pushinteger(L, count);
    lua_setglobal(L, "rowSelected");
    walk->list->rowInProgress = count;
    const int32_t height = ListRowHeight(walk->list);
    if (walk->visit && !walk->visit(walk->context, walk->list, count, top, height)) {
      walk->stopped = true;
      return 0;
    }
    top = Clamp32(int64_t(top) + height);
  }
  return 0;
}

// The total the list-height walk adds up.
bool AddRowHeight(void* context, UiItem*, int32_t, int32_t, int32_t height) {
  auto* total = static_cast<int64_t*>(context);
  *total += height;
  return true;
}

}  // namespace

int32_t Clamp32(int64_t value) {
  return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t ColumnWidth(const ui::UiColumn* column, int32_t listWidth) {
  const int64_t p = ui::GetItemIntAttr(column->width);
  return Clamp32(p * (int64_t(listWidth) - 1) / 100);
}

int32_t ListRowHeight(UiItem* list) {
  if (!list->dynamicRowHeight) return list->rowHeight;
  int32_t tallest = -1;
  for (ui::UiColumn* column = list->columns; column; column = column->next) {
    const int32_t width = ColumnWidth(column, list->width);
    for (UiItem* cell = column->firstItem; cell; cell = cell->next) {
      const int32_t cellWidth = cell->width == -1 ? Clamp32(int64_t(width) - cell->x) : cell->width;
      tallest = std::max(tallest, ui::MeasureItemTextHeight(cell, cellWidth));
    }
  }
  return tallest;
}

bool WalkListRows(lua_State* L, UiItem* list, int32_t& counter, RowVisitor visit, void* context) {
  if (!L || !list) return true;
  const int top = lua_gettop(L);
  const char* menu = list->menu ? list->menu->name : nullptr;
  lua_rawgeti(L, LUA_REGISTRYINDEX, list->table);
  if (ui::CallMenuLua(L, 0, 1, menu) != LUA_OK) {
    lua_settop(L, top);
    return true;
  }
  RowWalk walk{list, &counter, visit, context, false};
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, WalkRowsProtected);
    lua_insert(L, -2);
    lua_pushlightuserdata(L, &walk);
    // An error raised by next (a row table changed while it was walked)
    // ends this list's rows; the call logs it.
    ui::CallMenuLua(L, 2, 0, menu);
  }
  lua_settop(L, top);
  return !walk.stopped;
}

CRect ItemScreenRect(const UiItem* item) {
  CPoint origin(0, 0);
  if (item->menu) origin = ui::MenuOrigin(item->menu, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), true);
  const int32_t x = Clamp32(int64_t(origin.x) + item->x);
  const int32_t y = Clamp32(int64_t(origin.y) + item->y);
  return CRect(x, y, Clamp32(int64_t(x) + item->width), Clamp32(int64_t(y) + item->height));
}

UiItem* NamedItem(lua_State* L, int index) {
  const char* name = String(L, index);
  return name ? ui::FindMenuItemByName(name) : nullptr;
}

UiItem* ItemArgument(lua_State* L, int index) {
  if (index == 0 || !lua_islightuserdata(L, index)) return nullptr;
  void* p = lua_touserdata(L, index);
  return ui::IsLiveItem(p) ? static_cast<UiItem*>(p) : nullptr;
}

// nameToItem[name] as a light userdata; a null address (not nil) when the
// table holds no item of that name, as the menus expect.
int FindUIItemByName(lua_State* L) {
  lua_pushlightuserdata(L, NamedItem(L, 1));
  return 1;
}

int GetMenuItemByName(lua_State* L) {
  const char* name = String(L, 1);
  if (name) {
    for (int32_t i = ui::MenuStackTopIndex(); i >= 0; --i) {
      UiMenu* menu = ui::MenuStackAt(i);
      for (UiItem* item = menu ? menu->firstItem : nullptr; item; item = item->next) {
        if (item->name && strcasecmp(item->name, name) == 0) {
          PushRecord(L, item);
          return 1;
        }
      }
    }
  }
  lua_pushnil(L);
  return 1;
}

int GetArea(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (!item) return 0;
  PushInt(L, item->x);
  PushInt(L, item->y);
  PushInt(L, item->width);
  PushInt(L, item->height);
  return 4;
}

// A nil argument keeps the field; an absent one stores 0.
int SetArea(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (!item) return 0;
  int32_t* fields[] = {&item->x, &item->y, &item->width, &item->height};
  for (int i = 0; i < 4; ++i) {
    if (!IsNilArgument(L, i + 2)) *fields[i] = Int(L, i + 2);
  }
  return 0;
}

int ScaleToText(lua_State* L) {
  if (UiItem* item = NamedItem(L, 1)) item->height = ui::MeasureItemTextHeight(item, item->width);
  return 0;
}

int SetScrollTop(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (!item) return 0;
  const int64_t top = Int(L, 2);
  item->scrollOffset = Clamp32(-top);
  if (int64_t(item->contentHeight) < int64_t(item->height) + top)
    item->scrollOffset = Clamp32(int64_t(item->height) - item->contentHeight);
  return 0;
}

int GetContentHeight(lua_State* L) {
  const char* font = String(L, 1);
  const int32_t width = Int(L, 2);
  const char* text = String(L, 3);
  const int32_t point = std::min(Int(L, 4), 79);
  const bool flags = Int(L, 5) != 0;
  int32_t height = -1;
  {
    CVidFont object;
    object.SetResRef(CResRef(font ? font : ""));
    if (CFontObject* ttf = font ? object.TrueTypeFont() : nullptr)
      height = FontMeasureTextHeight(ttf, width, text ? text : "", point, flags);
  }
  PushInt(L, height);
  return 1;
}

int GetListHeight(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (!item) return 0;
  int64_t total = 0;
  int32_t counter = 0;
  WalkListRows(L, item, counter, AddRowHeight, &total);
  PushInt(L, Clamp32(total));
  return 1;
}

// The eight arguments are read from the last one backwards; a call with
// fewer reads the missing leading ones as absent and never looks below its
// own first argument.
int InstanceAnimation(lua_State* L) {
  const int32_t row = Int(L, FromLast(L, 0));
  const char* listName = String(L, FromLast(L, 1));
  const int32_t height = Int(L, FromLast(L, 2));
  const int32_t width = Int(L, FromLast(L, 3));
  int64_t y = Int(L, FromLast(L, 4));
  int64_t x = Int(L, FromLast(L, 5));
  const char* templateName = String(L, FromLast(L, 7));
  lua_getglobal(L, "currentAnimationID");
  const int32_t id = Int(L, -1);
  lua_pop(L, 1);
  if (!templateName) return 0;
  if (UiItem* list = listName ? ui::FindMenuItemByName(listName) : nullptr) {
    const int64_t r = int64_t(row == -1 ? list->selectedRow : row) - 1;
    if (list->rowHeight) {
      x = x + list->x;
      y = y + (y + height) * r + list->scrollOffset + list->y;
    } else if (list->rowWidth) {
      x = x + (x + width) * r + list->scrollOffset + list->x;
      y = y + list->y;
    } else {
      x += list->x;
      y += list->y;
    }
  }
  ui::CreateTemplateInstance(templateName, id, Clamp32(x), Clamp32(y), width, height);
  return 0;
}

int DestroyAnimation(lua_State* L) {
  const int32_t id = Int(L, FromLast(L, 0));
  if (const char* templateName = String(L, FromLast(L, 1))) ui::DestroyTemplateInstance(templateName, id);
  return 0;
}

int PlayMovie(lua_State* L) {
  const char* name = String(L, 1);
  if (!name || !String(L, 2)) return 0;
  auto* movie = dynamic_cast<CWbmResource*>(dimmFindResource(CResRef(name), kMovieType, false));
  if (!movie) return 0;
  UiItem* item = NamedItem(L, 2);
  if (!item) return 0;
  if (item->currentMovie) {
    dimmUnloadResource(static_cast<CWbmResource*>(item->currentMovie));
    item->currentMovie = nullptr;
  }
  movie->EnsureParsed();
  movie->SetLoop(item->loop != 0);
  movie->SetBlendMode(item->movieBlendMode);
  item->currentMovie = movie;
  return 0;
}

int StopMovie(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (item && item->currentMovie) {
    dimmUnloadResource(static_cast<CWbmResource*>(item->currentMovie));
    item->currentMovie = nullptr;
  }
  return 0;
}

// Holds the item as if the pointer had pressed it at the screen's corner.
int StartItemCapture(lua_State* L) {
  UiItem* item = NamedItem(L, 1);
  if (!item) return 0;
  SDL_Event event{};
  ui::PressMenuItem(item, CPoint(0, 0), CPoint(0, 0), CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight), event);
  ui::InputState().capture.menu = item->menu;
  return 0;
}

// Forgets the capture, the tooltip, the drag and the hovered item without
// calling any of their functions.
int StopItemCapture(lua_State*) {
  ui::UiInputState& s = ui::InputState();
  s.capture = ui::UiCapture{};
  s.tooltip = ui::UiTooltipState{};
  s.drag = ui::UiDrag{};
  s.hovered = nullptr;
  return 0;
}

int FocusTextEdit(lua_State* L) {
  if (const char* name = String(L, 1)) ui::FocusMenuItemByName(name);
  return 0;
}

int TextEditHasFocus(lua_State* L) {
  const UiItem* item = ui::InputState().capture.item;
  PushOneOrZero(L, item && item->kind == ui::kEdit);
  return 1;
}

int IsItemEnabled(lua_State* L) {
  UiItem* item = ItemArgument(L, 1);
  PushBoolean(L, item && item->clickable && ui::GetItemIntAttr(item->clickable) != 0);
  return 1;
}

// The pointer relative to the top menu's box centred on the virtual screen.
int GetMousePosition(lua_State* L) {
  UiMenu* top = ui::MenuStackAt(ui::MenuStackTopIndex());
  if (ui::MenuStackCount() == 0 || !top) return 0;
  const CPoint& p = ui::LastMenuPointer();
  PushInt(L, Clamp32(int64_t(p.x) - (int64_t(g_nVirtualWidth) - top->width) / 2));
  PushInt(L, Clamp32(int64_t(p.y) - (int64_t(g_nVirtualHeight) - top->height) / 2));
  return 2;
}

}  // namespace vortan::api
