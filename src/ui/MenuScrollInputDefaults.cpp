// Stand-ins for the pointer's side of scrolling, until the list and scroll code defines its own (these are weak).
#include <SDL.h>
#include <lua.hpp>

#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"
#include "ui/MenuScroll.h"
#include "ui/MenuScrollInput.h"
#include "ui/MenuTable.h"

namespace vortan::ui {

// No scroll bar takes a press.
__attribute__((weak)) bool PressScrollbar(UiItem*, const CPoint&, const CPoint&) { return false; }

// The row under the pointer when the row table knows it, stored in the var.
__attribute__((weak)) int32_t SelectListRowAtPoint(const SDL_Event& event) {
  UiCapture& c = InputState().capture;
  UiItem* item = c.item;
  lua_State* L = MenuLua();
  CPoint p;
  if (!item || !L || !c.menu || !GetEventPosition(event, p)) return 0;
  const CPoint o = MenuOrigin(c.menu, DispatchScreen());
  int32_t row = RowAtPoint(p.x, p.y, item, o);
  lua_pushnumber(L, 0);
  lua_setglobal(L, "cellNumber");
  lua_getglobal(L, ListRowTableName(item).c_str());
  bool known = false;
  if (lua_istable(L, -1) && row > 0) {
    lua_rawgeti(L, -1, row);
    known = !lua_isnil(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  if (known) item->selectedRow = row;
  else row = 0;
  if (item->var) {
    lua_pushnumber(L, row);
    lua_setglobal(L, item->var);
  }
  return row;
}

// No drag scrolling.
__attribute__((weak)) void DragScrollItem(UiItem*, const CPoint&, const SDL_Event&) {}

}  // namespace vortan::ui
