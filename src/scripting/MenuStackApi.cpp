// Meridian_PushMenu, Meridian_PopMenu and Meridian_IsMenuOnStack: the stack by (name, panel, state) from Lua.
#include "scripting/MeridianApi_local.h"

#include <lua.hpp>

#include "framework/core/AppHost.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan {

namespace {

// The world viewport is set again after a push or pop while the world screen
// is active, so the area clamps it to what the menus leave visible. No area
// keeps a viewport yet, so there is nothing to set; the test for the world
// screen stands where the area's viewport will be re-applied.
void ReapplyWorldViewport() {
  if (GetAppHost().ActiveScreenKind() != ScreenKind::World) return;
}

ui::UiMenu* FindArgumentMenu(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  if (!name) return nullptr;
  return ui::FindMenuByName(name, int32_t(lua_tointeger(L, 2)), int32_t(lua_tointeger(L, 3)));
}

}  // namespace

namespace api {

int PushMenu(lua_State* L) {
  ui::UiMenu* menu = FindArgumentMenu(L);
  if (!menu) return 0;
  if (menu->modal && ui::GetItemIntAttr(menu->modal) != 0) ui::ShowPlainPointerForModal();
  for (ui::UiItem* item = menu->firstItem; item; item = item->next) {
    if (!item->skipReset) item->scrollOffset = 0;
  }
  ui::PushMenuOnStack(menu);
  ReapplyWorldViewport();
  return 0;
}

int PopMenu(lua_State* L) {
  const bool named = lua_gettop(L) > 0;
  ui::UiMenu* menu = nullptr;
  if (!named) {
    menu = ui::MenuStackAt(ui::MenuStackTopIndex());
  } else {
    const char* name = lua_tostring(L, 1);
    if (!ui::IsMenuOnStack(name)) return 0;
    menu = FindArgumentMenu(L);
  }
  ui::UiInputState& s = ui::InputState();
  if (menu) {
    if (ui::IsItemOfMenu(s.capture.item, menu)) ui::ClearMenuFocus();
    if (s.drag.dropMenu == menu) s.drag = ui::UiDrag{};
    if (ui::UiItem* hovered = s.hovered; hovered && ui::IsItemOfMenu(hovered, menu)) {
      s.hovered = nullptr;
      if (hovered->actionExit) ui::CallLuaRef(hovered->actionExit);
    }
  }
  if (named && !menu) return 0;
  s.tooltip = ui::UiTooltipState{};
  if (!named) {
    ui::PopMenuFromStack();
  } else {
    ui::RemoveMenuFromStack(menu);
  }
  ReapplyWorldViewport();
  return 0;
}

// Runs a Lua resource by name through the menu engine's runner (a number
// names the resource of its decimal text).
int DoFile(lua_State* L) {
  if (const char* name = lua_tostring(L, 1)) RunLuaFile(L, name);
  return 0;
}

int IsMenuOnStack(lua_State* L) {
  if (ui::IsMenuOnStack(lua_tostring(L, 1))) {
    lua_pushinteger(L, 1);
  } else {
    lua_pushnil(L);
  }
  return 1;
}

}  // namespace api

}  // namespace vortan
