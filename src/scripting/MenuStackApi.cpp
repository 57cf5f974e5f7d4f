// The menu stack, the fade between menus, the background and overlay slots and the menus' offsets from Lua.
#include "scripting/MeridianApi_local.h"

#include <lua.hpp>

#include "framework/core/AppHost.h"
#include "scripting/ApiArgs.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan {

namespace {

// The world viewport is set again after a push or pop while the world screen
// is active, so the area clamps it to what the menus now leave visible.
void ReapplyWorldViewport() {
  if (GetAppHost().ActiveScreenKind() != ScreenKind::World) return;
  ui::IWorldViewport& viewport = ui::WorldViewport();
  int32_t x = 0, y = 0;
  if (viewport.GetViewPosition(x, y)) viewport.SetViewPosition(x, y, false);
}

// The menu named by (name, panel, state) of the first three arguments.
ui::UiMenu* FindArgumentMenu(lua_State* L) {
  const char* name = api::String(L, 1);
  if (!name) return nullptr;
  return ui::FindMenuByName(name, api::Int(L, 2), api::Int(L, 3));
}

// The menu named by the first argument with panel and state 0.
ui::UiMenu* FindNamedMenu(lua_State* L) {
  const char* name = api::String(L, 1);
  return name ? ui::FindMenuByName(name, 0, 0) : nullptr;
}

// One of the two single slots: the former menu closes, the named one (or
// none) takes the slot and opens. A nil argument, and no argument at all,
// empty the slot without closing the former menu.
void SetMenuSlot(lua_State* L, ui::UiMenu* former, void (*set)(ui::UiMenu*)) {
  const int last = api::FromLast(L, 0);
  if (last == 0 || lua_isnil(L, last)) {
    set(nullptr);
    return;
  }
  if (former && former->onClose) ui::CallLuaRef(former->onClose);
  ui::UiMenu* menu = FindNamedMenu(L);
  set(menu);
  if (menu && menu->onOpen) ui::CallLuaRef(menu->onOpen);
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
    const char* name = api::String(L, 1);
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
  if (const char* name = api::String(L, 1)) RunLuaFile(L, name);
  return 0;
}

int IsMenuOnStack(lua_State* L) {
  api::PushOneOrNil(L, ui::IsMenuOnStack(api::String(L, 1)));
  return 1;
}

// A missing target pops the top at once; an empty stack takes the target
// at once; otherwise the menu engine fades out, swaps and fades back in.
int TransitionMenu(lua_State* L) {
  ui::UiMenu* target = FindArgumentMenu(L);
  ui::UiMenu* top = ui::MenuStackCount() > 0 ? ui::MenuStackAt(ui::MenuStackTopIndex()) : nullptr;
  if (!target) {
    if (top) ui::PopMenuByName(top->name);
    return 0;
  }
  if (!top) {
    ui::PushMenuByName(target->name);
    return 0;
  }
  ui::StartMenuTransition(top, target);
  return 0;
}

int GetTransitionInProgress(lua_State* L) {
  api::PushBoolean(L, ui::IsMenuTransitionInProgress());
  return 1;
}

int SetBackground(lua_State* L) {
  SetMenuSlot(L, ui::BackgroundMenu(), ui::SetBackgroundMenu);
  return 0;
}

int SetOverlay(lua_State* L) {
  SetMenuSlot(L, ui::OverlayMenu(), ui::SetOverlayMenu);
  return 0;
}

int GetMenuArea(lua_State* L) {
  const ui::UiMenu* menu = FindNamedMenu(L);
  if (!menu) return 0;
  api::PushInt(L, menu->offsetX);
  api::PushInt(L, menu->offsetY);
  api::PushInt(L, menu->width);
  api::PushInt(L, menu->height);
  return 4;
}

int GetOffset(lua_State* L) {
  const ui::UiMenu* menu = FindNamedMenu(L);
  if (!menu) return 0;
  api::PushInt(L, menu->offsetX);
  api::PushInt(L, menu->offsetY);
  return 2;
}

// A nil offset stays; an absent one is not nil and stores 0.
int SetOffset(lua_State* L) {
  ui::UiMenu* menu = FindNamedMenu(L);
  if (!menu) return 0;
  if (!api::IsNilArgument(L, 2)) menu->offsetX = api::Int(L, 2);
  if (!api::IsNilArgument(L, 3)) menu->offsetY = api::Int(L, 3);
  return 0;
}

int GetCurrentScreenName(lua_State* L) {
  const ui::UiMenu* top = ui::MenuStackCount() > 0 ? ui::MenuStackAt(ui::MenuStackTopIndex()) : nullptr;
  lua_pushstring(L, top && top->name ? top->name : "");
  return 1;
}

}  // namespace api

}  // namespace vortan
