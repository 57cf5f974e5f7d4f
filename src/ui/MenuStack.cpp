// The menu stack: push and pop by record and by name, modal queries, and the uiMenuStack round trip.
#include "ui/MenuStack.h"

#include <lua.hpp>
#include <SDL.h>

#include <cstring>

#include "framework/core/Log.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuInput.h"
#include "ui/MenuTable.h"
#include "ui/detail/MenuInternal.h"

namespace vortan::ui {

namespace {

// Keeps the open menus as a bottom-first array of pointers into the menu table, so the records are
// borrowed and the table must report when it shifts them. Pushing by name resets scroll offsets
// and then runs the menu's onopen; popping by name first drops the input state tied to the leaving
// menu, then unstacks it and runs its onclose. Saving and restoring through Lua carry name, state
// and panel instead of pointers.
UiMenu* g_stack[kMaxStackedMenus] = {};
int32_t g_stackCount = 0;

}  // namespace

namespace detail {

// AddMenu calls this after shifting the records in [from, end) up by one slot. With five menus and
// an insertion at index 2, a stacked pointer to index 3 must become index 4, or it would name its
// neighbour.
void MenusMovedUp(UiMenu* from, UiMenu* end) {
  for (int32_t i = 0; i < g_stackCount; ++i) {
    if (g_stack[i] >= from && g_stack[i] < end) ++g_stack[i];
  }
}

}  // namespace detail

bool IsItemOfMenu(const UiItem* item, const UiMenu* menu) {
  if (!item || !menu) return false;
  if (item->menu == menu) return true;
  for (const UiItem* i = menu->firstItem; i; i = i->next) {
    if (i == item) return true;
  }
  return false;
}

void ShowPlainPointerForModal() {
  MenuScreenHost().ShowPlainCursor();
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_ENABLE);
  if (CVideo* video = ProcessVideo()) video->m_nCursorShown = 1;
}

void PushMenuOnStack(UiMenu* menu) {
  if (g_stackCount >= kMaxStackedMenus) return;
  // The entry is stacked before onopen runs, so the script already sees its menu as open. On a
  // full stack the function has returned earlier and onopen does not run.
  g_stack[g_stackCount++] = menu;
  CallMenuOnOpen(menu);
}

void PopMenuFromStack() {
  if (g_stackCount > 0) --g_stackCount;
  UiMenu* menu = g_stack[g_stackCount];
  // The slot is emptied before onclose, which may itself push or pop menus. On an empty stack slot
  // 0 is null, so nothing is called.
  g_stack[g_stackCount] = nullptr;
  if (menu) CallMenuOnClose(menu);
}

void RemoveMenuFromStack(UiMenu* menu) {
  int32_t kept = 0;
  for (int32_t i = 0; i < g_stackCount; ++i) {
    // Compacts in place and drops duplicates too: removing A from A, B, A, C leaves B, C, and
    // onclose still runs once.
    if (g_stack[i] != menu) g_stack[kept++] = g_stack[i];
  }
  for (int32_t i = kept; i < g_stackCount; ++i) g_stack[i] = nullptr;
  g_stackCount = kept;
  CallMenuOnClose(menu);
}

int32_t MenuStackCount() { return g_stackCount; }
int32_t MenuStackTopIndex() { return g_stackCount > 0 ? g_stackCount - 1 : 0; }
UiMenu* MenuStackAt(int32_t index) { return index >= 0 && index < g_stackCount ? g_stack[index] : nullptr; }

bool IsMenuOnStack(const char* name) {
  if (!name) return false;
  for (int32_t i = 0; i < g_stackCount; ++i) {
    if (g_stack[i] && g_stack[i]->name && strcmp(g_stack[i]->name, name) == 0) return true;
  }
  return false;
}

bool IsMenuBelowModal(const UiMenu* menu) {
  // Scans from the top down and stops at the menu itself, so its own modal flag does not count.
  // With A, modal B, C stacked, only A is below a modal.
  for (int32_t i = g_stackCount - 1; i >= 0 && g_stack[i] != menu; --i) {
    if (g_stack[i] && g_stack[i]->modal && GetItemIntAttr(g_stack[i]->modal) != 0) return true;
  }
  return false;
}

void ClearLeavingMenuInput(const UiMenu* menu) {
  UiInputState& s = InputState();
  if (s.capture.item && IsItemOfMenu(s.capture.item, menu)) ClearMenuFocus();
  if (s.drag.dropMenu == menu) s.drag = UiDrag{};
  if (s.hovered && IsItemOfMenu(s.hovered, menu)) s.hovered = nullptr;
  s.tooltip = UiTooltipState{};
}

bool PushMenuByName(const char* name) {
  UiMenu* menu = name ? FindMenuByName(name, 0, 0) : nullptr;
  if (!menu) {
    LogWarn("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: %s", name ? name : "(null)");
    return false;
  }
  if (menu->modal && GetItemIntAttr(menu->modal) != 0) ShowPlainPointerForModal();
  for (UiItem* item = menu->firstItem; item; item = item->next) {
    if (!item->skipReset) item->scrollOffset = 0;
  }
  PushMenuOnStack(menu);
  return true;
}

bool PopMenuByName(const char* name) {
  if (!name) {
    if (g_stackCount == 0) return false;
    ClearLeavingMenuInput(MenuStackAt(MenuStackTopIndex()));
    PopMenuFromStack();
    return true;
  }
  if (!IsMenuOnStack(name)) return false;
  UiMenu* menu = FindMenuByName(name, 0, 0);
  bool stacked = false;
  // FindMenuByName ignores case while IsMenuOnStack does not, so the record itself is looked for
  // on the stack.
  for (int32_t i = 0; menu && i < g_stackCount; ++i) stacked = stacked || g_stack[i] == menu;
  if (stacked) {
    ClearLeavingMenuInput(menu);
    RemoveMenuFromStack(menu);
    return true;
  }
  // The (name, 0, 0) record is not stacked (or there is none): the menus
  // stacked under exactly this name leave instead, each closing once. An
  // unstacked record is no reason to run its onclose or to answer true.
  bool left = false;
  for (;;) {
    UiMenu* found = nullptr;
    // The search restarts from the top each round because the onclose just run may have changed
    // the stack.
    for (int32_t i = g_stackCount - 1; i >= 0 && !found; --i) {
      if (g_stack[i] && g_stack[i]->name && strcmp(g_stack[i]->name, name) == 0) found = g_stack[i];
    }
    if (!found) break;
    ClearLeavingMenuInput(found);
    RemoveMenuFromStack(found);
    left = true;
  }
  return left;
}

void SaveMenuStackToLua() {
  lua_State* L = MenuLua();
  if (!L) return;
  lua_newtable(L);
  for (int32_t i = 0; i < g_stackCount; ++i) {
    const UiMenu* menu = g_stack[i];
    if (!menu) continue;
    lua_newtable(L);
    lua_pushstring(L, menu->name ? menu->name : "");
    lua_setfield(L, -2, "name");
    lua_pushinteger(L, menu->state);
    lua_setfield(L, -2, "state");
    lua_pushinteger(L, menu->panel);
    lua_setfield(L, -2, "panel");
    // Lua arrays start at 1, so the bottom menu gets key 1.
    lua_rawseti(L, -2, i + 1);
  }
  lua_setglobal(L, "uiMenuStack");
}

void RestoreMenuStackFromLua() {
  lua_State* L = MenuLua();
  if (!L) return;
  lua_getglobal(L, "uiMenuStack");
  if (lua_istable(L, -1)) {
    int32_t n = static_cast<int32_t>(lua_rawlen(L, -1));
    for (int32_t i = 1; i <= n && g_stackCount < kMaxStackedMenus; ++i) {
      lua_rawgeti(L, -1, i);
      if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "name");
        lua_getfield(L, -2, "panel");
        lua_getfield(L, -3, "state");
        const char* name = lua_tostring(L, -3);
        int32_t panel = static_cast<int32_t>(lua_tointeger(L, -2));
        int32_t state = static_cast<int32_t>(lua_tointeger(L, -1));
        UiMenu* menu = name ? FindMenuByName(name, panel, state) : nullptr;
        // Falls back to the record with state -1 when none has the saved state; an entry matching
        // neither is dropped.
        if (!menu && name) menu = FindMenuByName(name, panel, -1);
        // Stored directly, so restoring appends to the current stack without running onopen.
        if (menu) g_stack[g_stackCount++] = menu;
        lua_pop(L, 3);
      }
      lua_pop(L, 1);
    }
  }
  lua_pop(L, 1);
}

void ClearMenuStack() {
  for (int32_t i = 0; i < kMaxStackedMenus; ++i) g_stack[i] = nullptr;
  g_stackCount = 0;
}

}  // namespace vortan::ui
