// Mouse and touch input of the menus: dispatch, hit tests, presses by kind, capture handlers and slot drag and drop.
#include "ui/MenuMouse.h"

#include <SDL.h>
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "framework/core/ScreenMetrics.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuKeyboard.h"
#include "ui/MenuLoader.h"
#include "ui/MenuScroll.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"

namespace vortan::ui {

namespace {

// Routes input events to the menus and runs the Lua actions of the items they hit.
// DispatchMouseToMenus offers an event to the overlay and then down the stack until
// HandleMenuMouse takes it. A press stores a capture handler in the shared input state, and later
// events reach that handler before hotkeys, drags, scrolling and new presses, until a release
// clears it. Slot drags live in a separate record that outlasts the mouse button. g_screen keeps
// the rectangle of the last dispatch because the handlers receive only an origin.
CRect g_screen(0, 0, 0, 0);
CPoint g_lastPointer;

bool Inside(const CPoint& p, int32_t x, int32_t y, int32_t w, int32_t h) {
  // Left and top edges belong to the rectangle, right and bottom do not: x 10 with width 5 covers
  // 10 to 14, and a width of 0 contains nothing.
  return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h;
}
bool InsideItem(const UiItem* item, const CPoint& origin, const CPoint& p) {
  return Inside(p, origin.x + item->x, origin.y + item->y, item->width, item->height);
}
bool ItemEnabled(const UiItem* item) {
  if (!item->enabled) return true;
  // The enabled function may serve several instances, so it is told which one is meant. The global
  // keeps this id afterwards; code that runs an action after a hit test has to set it again.
  SetInstanceIdGlobal(item->instanceId);
  return CallLuaRefNumber(item->enabled) != 0;
}
bool MenuEnabled(const UiMenu* menu) { return !menu->enabled || CallLuaRefNumber(menu->enabled) != 0; }

bool IsRelease(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONUP; }
bool IsPress(const SDL_Event& e) { return e.type == SDL_MOUSEBUTTONDOWN; }
int32_t ClicksOf(const SDL_Event& e) {
  if (e.type == kEventDoubleTap) return 2;
  if (IsPress(e) || IsRelease(e)) return e.button.clicks;
  return 1;
}
bool IsKey(const SDL_Event& e) { return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP; }

// The scroll code works in virtual coordinates: the event's window pixels
// are turned into virtual ones here, in the one place input converts them.
int32_t SelectListRowOfEvent(const SDL_Event& e) {
  CPoint p;
  // Answers 0 for an event without a position, which the list handler treats as no row chosen.
  return GetEventPosition(e, p) ? SelectListRowAtPoint(p) : 0;
}
// Drag scrolling follows pointer motion only.
void DragScrollOnMotion(UiItem* item, const SDL_Event& e) {
  CPoint p;
  if ((e.type == SDL_MOUSEMOTION || e.type == SDL_FINGERMOTION) && GetEventPosition(e, p)) DragScrollItem(item, p);
}

void SetNumberGlobal(const char* name, double v) {
  lua_State* L = MenuLua();
  if (!L || !name) return;
  lua_pushnumber(L, v);
  lua_setglobal(L, name);
}
double NumberGlobal(const char* name) {
  lua_State* L = MenuLua();
  if (!L || !name) return 0;
  lua_getglobal(L, name);
  // lua_tonumber gives 0 for a boolean, so true is converted by hand to count as 1. A missing
  // global reads as 0.
  double v = lua_isboolean(L, -1) ? double(lua_toboolean(L, -1)) : lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

// Runs one chunk of Lua built by the engine, protected; false on failure
// (logged with its traceback).
bool RunChunk(const char* code, int results = 0) {
  lua_State* L = MenuLua();
  if (!L) return false;
  // A failure restores this height, while success leaves the requested results on the stack for
  // the caller to pop.
  const int top = lua_gettop(L);
  bool ok = luaL_loadbufferx(L, code, std::strlen(code), "=menu", "t") == LUA_OK &&
            CallMenuLua(L, 0, results, nullptr) == LUA_OK;
  if (!ok) {
    lua_settop(L, top);
    return false;
  }
  return true;
}

UiInputState& S() { return InputState(); }

// Resets handler, item, menu and press point together. Handlers therefore copy the item pointer
// before they call this.
void ClearCapture() { S().capture = UiCapture{}; }

// The stacked menus, top first, each at its anchored position without its
// offset: the first item under the point that `take` accepts.
template <class F>
bool WalkStackForDrop(const CPoint& p, F take) {
  // The first item that `take` accepts ends the walk, and a refusal lets it go on to items and
  // menus further down. FindItemAtPoint differs: there the last match in one menu wins.
  for (int32_t i = MenuStackTopIndex(); i >= 0; --i) {
    UiMenu* m = MenuStackAt(i);
    if (!m) continue;
    const CPoint o = MenuOrigin(m, g_screen, false);
    for (UiItem* it = m->firstItem; it; it = it->next) {
      if (!InsideItem(it, o, p)) continue;
      if (take(m, o, it)) return true;
    }
  }
  return false;
}

}  // namespace

void SetInstanceIdGlobal(int32_t id) { SetNumberGlobal("instanceId", id); }

const CRect& DispatchScreen() {
  // Until a dispatch has supplied a rectangle, the whole virtual screen stands in for it.
  if (g_screen.right == 0 && g_screen.bottom == 0) g_screen = CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  return g_screen;
}

const CPoint& LastMenuPointer() { return g_lastPointer; }

CPoint MenuOrigin(const UiMenu* menu, const CRect& screen, bool withOffset) {
  CRect r;
  ComputeAnchoredRect(menu, r, screen);
  // Dispatch hit-tests with the offset included, while drop targets are looked up without it; a
  // point must be compared using the origin of the same kind.
  if (withOffset) return CPoint(r.left + menu->offsetX, r.top + menu->offsetY);
  return CPoint(r.left, r.top);
}

bool GetEventPosition(const SDL_Event& e, CPoint& out) {
  IMenuInputHost& host = MenuInputHost();
  switch (e.type) {
    case SDL_MOUSEMOTION:
      out = host.WindowToVirtual(e.motion.x, e.motion.y);
      // Mouse events record the pointer because wheel and pinch events carry no position used here
      // and borrow this one. Fingers and taps leave it unchanged.
      g_lastPointer = out;
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out = host.WindowToVirtual(e.button.x, e.button.y);
      g_lastPointer = out;
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const CPoint size = host.WindowSize();
      // SDL gives finger positions as fractions of the window, so they are scaled to pixels first:
      // 0.5 in a window 1280 wide is pixel 640.
      out = host.WindowToVirtual(int32_t(e.tfinger.x * float(size.x)), int32_t(e.tfinger.y * float(size.y)));
      return true;
    }
    case SDL_MOUSEWHEEL:
    case kEventPinch:
      out = g_lastPointer;
      return true;
    case kEventTap:
    case kEventDoubleTap:
    case kEventSecondaryTap:
      out = host.WindowToVirtual(int32_t(TapXOf(e)), int32_t(TapYOf(e)));
      return true;
    default:
      // `out` is left as it was, so callers have to check the answer before they use the point.
      return false;
  }
}

bool DispatchMouseToMenus(const SDL_Event& event, const CRect& screen) {
  g_screen = screen;
  CPoint p;
  // Done before the early return below, so the remembered pointer stays current even while the
  // menus take no events.
  if (event.type == SDL_MOUSEMOTION || IsPress(event) || IsRelease(event)) GetEventPosition(event, p);
  if (IsWorldGuiHidden() && IsWorldScreenActive()) return false;
  if (UiMenu* overlay = OverlayMenu()) {
    if (HandleMenuMouse(overlay, event, screen)) return true;
  }
  for (int32_t i = MenuStackTopIndex(); i >= 0; --i) {
    // A handler may pop menus: the index is checked again each turn.
    if (i > MenuStackTopIndex()) continue;
    if (HandleMenuMouse(MenuStackAt(i), event, screen)) return true;
  }
  return false;
}

UiItem* FindItemAtPoint(UiMenu* menu, const CPoint& origin, const CPoint& point) {
  UiItem* found = nullptr;
  for (UiItem* item = menu ? menu->firstItem : nullptr; item; item = item->next) {
    if (!InsideItem(item, origin, point)) continue;
    if (!ItemEnabled(item)) continue;
    // A later match replaces an earlier one, so of two overlapping items the one further on in the
    // list is found. An item with ignoreEvents does not hide the one beneath it.
    if (!item->ignoreEvents) found = item;
  }
  return found;
}

UiItem* FindMenuItemByName(const char* name) {
  lua_State* L = MenuLua();
  if (!L || !name) return nullptr;
  lua_getglobal(L, "nameToItem");
  UiItem* item = nullptr;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, name);
    // The table holds bare pointers as light userdata; any other kind of value counts as not
    // found.
    if (lua_islightuserdata(L, -1)) item = static_cast<UiItem*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // A named instance may have entered the table and been destroyed since.
  return IsLiveItem(item) ? item : nullptr;
}

bool IsPointOverMenuItem(int32_t x, int32_t y) {
  if (IsWorldGuiHidden() && IsWorldScreenActive()) return false;
  const CPoint p(x, y);
  auto over = [&](UiMenu* m) {
    if (!m || !MenuEnabled(m)) return false;
    const CPoint o = MenuOrigin(m, DispatchScreen());
    for (UiItem* it = m->firstItem; it; it = it->next) {
      // Unlike FindItemAtPoint, this also counts items with ignoreEvents: they cover the point
      // even though they take no press.
      if (InsideItem(it, o, p) && ItemEnabled(it)) return true;
    }
    return false;
  };
  for (int32_t i = 0; i <= MenuStackTopIndex(); ++i) {
    if (over(MenuStackAt(i))) return true;
  }
  return over(OverlayMenu());
}

// True means a modal menu lets the event through to whatever lies below; HandleMenuMouse negates
// it for its own answer.
bool IsEventPassedByModal(const SDL_Event& e) {
  if (e.type == SDL_QUIT || e.type == SDL_WINDOWEVENT || e.type == SDL_MOUSEMOTION) return true;
  // The program's own exit request, posted by a menu's quit action, often
  // while a modal menu is still up: swallowing it would keep the program
  // running.
  if (e.type == kEventExit) return true;
  if (!IsKey(e)) return false;
  const SDL_Keycode k = e.key.keysym.sym;
  const uint16_t mod = e.key.keysym.mod;
  // KMOD_ALT and KMOD_GUI each combine the left and right key, so either side will do.
  const bool alt = mod & KMOD_ALT, gui = mod & KMOD_GUI;
  if (k == SDLK_PRINTSCREEN || k == SDLK_LCTRL || k == SDLK_RCTRL) return true;
  if (alt && (k == SDLK_F4 || k == SDLK_RETURN)) return true;
  if (gui && (k == SDLK_q || k == SDLK_f || k == SDLK_h || k == SDLK_m)) return true;
  return false;
}

namespace {

// Step 5: the on-screen keyboard covers the lower part of the window; the
// viewport moves up when the captured item of this menu would be hidden.
bool HandleKeyboardHeight(UiMenu* menu, const SDL_Event& e) {
  IMenuInputHost& host = MenuInputHost();
  const int32_t k = KeyboardHeightOf(e);
  // Height 0 means the keyboard is gone, and the viewport returns to its normal place whichever
  // menu is asked.
  if (k == 0) {
    host.SetViewportY(0);
    return true;
  }
  UiItem* item = S().capture.item;
  // Only the menu that owns the captured item can tell what has to stay visible; the others pass
  // the event on.
  if (!item || item->menu != menu) return false;
  const CPoint o = MenuOrigin(menu, g_screen, false);
  // An edit is measured by its content height, which may differ from the height of its box.
  const int32_t bottomV = o.y + item->y + (item->kind == kEdit ? item->contentHeight : item->height);
  const int32_t bottom = host.VirtualToWindowY(bottomV);
  const int32_t limit = host.WindowSize().y - k;
  if (bottom - limit >= 1) {
    // Moves by the hidden part plus a margin of 40. With a window of 1000, a keyboard of 400 and
    // an item bottom at 650, the limit is 600 and the viewport goes to 90.
    host.SetViewportY(bottom - limit + 40);
    return true;
  }
  return false;
}

void HandleHover(UiMenu* menu, const CPoint& o, const CPoint& p) {
  UiInputState& s = S();
  // Leaving is handled before entering, so one motion can run the exit action of one item and the
  // enter action of the next. While an item of another menu is hovered, nothing new is entered
  // here.
  if (UiItem* h = s.hovered; h && h->menu == menu) {
    if (h->kind == kList) {
      const int32_t r = RowAtPoint(p.x, p.y, h, o);
      // A list runs its enter action again for each change of row, with the new row already in
      // mouseoverRow. Motion within one row runs nothing.
      if (r != int32_t(NumberGlobal("mouseoverRow"))) {
        SetNumberGlobal("mouseoverRow", r);
        SetInstanceIdGlobal(h->instanceId);
        if (h->actionEnter) CallLuaRef(h->actionEnter);
      }
    }
    if (!InsideItem(h, o, p)) {
      s.hovered = nullptr;
      SetInstanceIdGlobal(h->instanceId);
      if (h->actionExit) CallLuaRef(h->actionExit);
    }
  }
  if (!s.hovered) {
    UiItem* under = FindItemAtPoint(menu, o, p);
    // Only items with an enter action become the hovered one, so an item that has just an exit
    // action does not get it called from here.
    if (under && under->actionEnter && (!under->clickable || GetItemIntAttr(under->clickable) != 0)) {
      s.hovered = under;
      if (under->kind == kList) SetNumberGlobal("mouseoverRow", RowAtPoint(p.x, p.y, under, o));
      SetInstanceIdGlobal(under->instanceId);
      CallLuaRef(under->actionEnter);
    }
  }
}

// Step 7.3: false when the portrait under the pointer names no live object.
bool HoverPortrait(UiMenu* menu, const CPoint& o, const CPoint& p) {
  UiItem* under = FindItemAtPoint(menu, o, p);
  if (!under || !under->portrait) return true;
  // The id is read from a Lua global, so it is looked up after HandleHover has run the enter
  // action. A false answer makes HandleMenuMouse give the event up.
  return MenuInputHost().HoverPortraitObject(int64_t(NumberGlobal("mouseOverPortrait")));
}

bool HandleKeyBinding(const SDL_Event& e) {
  int32_t code = e.key.keysym.sym;
  // Codes 33 to 126 are kept and anything else becomes 0: the key a (97) runs setKey(97), while
  // space (32) runs setKey(0).
  if (code < 33 || code >= 127 || code == 13 || code == 27) code = 0;
  char chunk[32];
  std::snprintf(chunk, sizeof chunk, "setKey(%d)", code);
  RunChunk(chunk);
  // One key ends the binding, even if the Lua call failed.
  S().keyBinding = false;
  return true;
}

bool HandleScroll(UiMenu* menu, const CPoint& o, const CPoint& p, float amount) {
  UiItem* item = FindItemAtPoint(menu, o, p);
  if (!item) return false;
  // An item with a scroll bar scrolls itself, and its scroll action is not called.
  if (item->scrollbar) {
    ScrollItemBy(item, amount);
    return true;
  }
  if (item->actionScroll) {
    SetNumberGlobal("scrollDirection", amount);
    SetInstanceIdGlobal(item->instanceId);
    CallLuaRef(item->actionScroll);
    // The amount is valid only during the action; 0 afterwards keeps other scripts from reading an
    // old scroll.
    SetNumberGlobal("scrollDirection", 0);
    return true;
  }
  return false;
}

SDL_Event SyntheticButton(uint32_t type, const CPoint& p) {
  // Zeroing the event first gives the fields not set below a defined value.
  SDL_Event b{};
  b.type = type;
  b.button.button = SDL_BUTTON_RIGHT;
  b.button.clicks = 1;
  b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  b.button.x = p.x;
  b.button.y = p.y;
  return b;
}

bool HandlePress(UiMenu* menu, const CPoint& o, const CPoint& p, const SDL_Event& e) {
  UiItem* item = FindItemAtPoint(menu, o, p);
  if (!item) return false;
  UiInputState& s = S();
  const bool touch = MenuInputHost().IsTouchUI();
  SetInstanceIdGlobal(item->instanceId);
  // In edit mode the press goes to the layout editor, ahead of any action the item has.
  if (IsEditModeOn()) {
    EditModePress(menu, o, item, p);
    return true;
  }
  if (e.type == SDL_FINGERMOTION) return true;
  // A finger going down starts only buttons and handles. Other kinds consume it here and act on
  // the gesture events.
  if (e.type == SDL_FINGERDOWN && item->kind != kButton && item->kind != kHandle) return true;
  // Only an idle drag record may start a drag here. While something is being carried, the drag
  // handler has had the event first and does the dropping.
  if (item->kind == kSlot && !s.drag.handler && (!touch || e.type == kEventTap || e.type == kEventDoubleTap)) {
    BeginSlotDrag(item, o, p, e);
    // HandleMenuMouse calls the drag handler only for the menu named here. It is set only if a
    // drag really began, since the slot's action may refuse.
    if (s.drag.handler) s.drag.dropMenu = menu;
    return true;
  }
  if (touch && e.type == kEventSecondaryTap && item->kind == kSlot) {
    // SlotAltClickHandler finds its slot in the drag record, so the record is filled before the
    // call; the handler empties it again.
    s.drag.item = item;
    s.drag.dropMenu = menu;
    SlotAltClickHandler(menu, o, e);
    return true;
  }
  if (s.drag.handler && item->actionDrag) return true;
  const CRect rect(o.x + item->x, o.y + item->y, item->width, item->height);
  if (e.type == kEventSecondaryTap) {
    SDL_Event down = SyntheticButton(SDL_MOUSEBUTTONDOWN, p);
    SDL_PushEvent(&down);
    PressMenuItem(item, o, p, rect, down);
    s.capture.menu = menu;
    // The press may have installed no handler, for example on a button that is not clickable.
    if (s.capture.handler) {
      SDL_Event up = SyntheticButton(SDL_MOUSEBUTTONUP, p);
      SDL_PushEvent(&up);
      s.capture.handler(menu, o, up);
    }
    return true;
  }
  PressMenuItem(item, o, p, rect, e);
  // Without this the later events would not find their way back to the handler, which is called
  // only for the menu named in the capture.
  s.capture.menu = menu;
  // A double tap is already complete when it arrives, so the new capture receives the same event
  // to finish with.
  if (e.type == kEventDoubleTap && s.capture.handler) s.capture.handler(menu, o, e);
  return true;
}

}  // namespace

bool HandleMenuMouse(UiMenu* menu, const SDL_Event& e, const CRect& screen) {
  g_screen = screen;
  // While a transition runs, every event counts as handled and none reaches an item.
  if (IsMenuTransitionInProgress()) return true;
  if (!menu || !MenuEnabled(menu)) return false;
  UiInputState& s = S();
  if (IsKey(e) && e.key.keysym.sym == SDLK_TAB) s.tooltipDelay = uint32_t(TooltipDelayOption());
  const CPoint o = MenuOrigin(menu, screen);
  CPoint p;
  const bool hasPoint = GetEventPosition(e, p);
  if (e.type == kEventKeyboardHeight && HandleKeyboardHeight(menu, e)) return true;
  if (e.type == SDL_FINGERDOWN) s.fingerDown = true;
  if (e.type == SDL_FINGERUP) s.fingerDown = false;
  if (e.type == SDL_MOUSEMOTION) {
    s.tooltip.pointerX = p.x;
    s.tooltip.pointerY = p.y;
    // Any motion takes the tooltip down and restarts its delay.
    s.tooltipDelay = 0;
    s.tooltip.mayShow = 0;
    s.tooltip.text = nullptr;
    if (IsEditModeOn()) EditModeHover(menu, o, p);
    HandleHover(menu, o, p);
    if (!HoverPortrait(menu, o, p)) return false;
  }
  // Comes before the hotkeys, so the key being bound does not set off an item at the same time.
  if (s.keyBinding && e.type == SDL_KEYDOWN) return HandleKeyBinding(e);
  if (e.type == SDL_KEYUP && EditModeKeyUp(menu, e)) return true;
  // A handler that answers false has only watched the event, as with most motion, and the steps
  // below still see it.
  if (s.capture.handler && s.capture.menu == menu && s.capture.handler(menu, o, e)) return true;
  if (e.type == SDL_KEYDOWN && ActivateItemByHotkey(menu, SDL_GetKeyName(e.key.keysym.sym))) return true;
  if (s.drag.handler && s.drag.dropMenu == menu && s.drag.handler(menu, o, e)) return true;
  // Each wheel step counts as 60 units; a pinch brings its own amount.
  if (e.type == SDL_MOUSEWHEEL && HandleScroll(menu, o, p, float(e.wheel.y) * 60.0f)) return true;
  if (e.type == kEventPinch && HandleScroll(menu, o, p, PinchAmountOf(e))) return true;
  const bool press = (IsPress(e) && e.button.button != SDL_BUTTON_MIDDLE) || IsGesture(e.type) ||
                     e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION;
  if (press && hasPoint && HandlePress(menu, o, p, e)) return true;
  // Escape arrives here only if no capture, hotkey or drag has used it, so it cancels those before
  // it closes the menu.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && !menu->ignoreEsc && MenuStackCount() > 0) {
    PopMenuByName(menu->name);
    return true;
  }
  if (menu->modal && GetItemIntAttr(menu->modal) != 0) return !IsEventPassedByModal(e);
  return false;
}

// ---- presses by kind ----

namespace {

void PressButton(UiItem* item, const CPoint& p) {
  UiInputState& s = S();
  item->pressCounter = 1;
  // Without a capture the release finds no handler, so an unclickable button does nothing.
  if (item->clickable && GetItemIntAttr(item->clickable) == 0) return;
  s.capture.handler = ButtonCaptureHandler;
  s.capture.item = item;
  s.capture.pressX = p.x;
  s.capture.pressY = p.y;
  // The button is captured even if it has neither action nor toggle, so that its hold, drag or
  // alternative action can still run; only the pressed cursor and the sound are left out.
  if (!item->action && !item->toggle) return;
  MenuInputHost().SetCursorPressed(true);
  MenuInputHost().PlayInterfaceSound(item->sound && *item->sound ? item->sound : "GAM_09");
}

void PressMap(UiItem* item, const CPoint& o, const CPoint& p, const SDL_Event& e) {
  UiInputState& s = S();
  const bool dbl = (IsPress(e) && e.button.button == SDL_BUTTON_LEFT && e.button.clicks == 2) ||
                   e.type == kEventDoubleTap;
  // Without a double-click action the second click falls through and is treated as a normal press.
  if (dbl && item->actionDbl) {
    CallLuaRef(item->actionDbl);
    return;
  }
  s.capture.handler = MapCaptureHandler;
  s.capture.item = item;
  s.capture.pressX = p.x;
  s.capture.pressY = p.y;
  if (IsPress(e) && e.button.button == SDL_BUTTON_LEFT && item->action) {
    // Relative to the item's corner: pointer 120, menu origin 50 and item x 20 give 50.
    SetNumberGlobal("eventXCoord", p.x - o.x - item->x);
    SetNumberGlobal("eventYCoord", p.y - o.y - item->y);
    CallLuaRef(item->action);
  }
}

}  // namespace

void PressMenuItem(UiItem* item, const CPoint& o, const CPoint& p, const CRect&, const SDL_Event& e) {
  if (!item) return;
  UiInputState& s = S();
  if (item->kind != kLabel) s.lastPressed = item;
  switch (item->kind) {
    case kText:
      s.capture.item = item;
      s.capture.pressX = p.x;
      s.capture.pressY = p.y;
      if (item->action) MenuInputHost().SetCursorPressed(true);
      // The text handler is installed only if the scroll bar did not take the press.
      if (!PressScrollbar(item, o, p)) s.capture.handler = TextCaptureHandler;
      break;
    case kButton:
      PressButton(item, p);
      break;
    case kList:
      s.capture.item = item;
      s.capture.pressX = p.x;
      s.capture.pressY = p.y;
      if (!PressScrollbar(item, o, p)) {
        s.capture.handler = ListCaptureHandler;
        // The list handler is called directly on the next line, before HandlePress would fill in
        // the menu, so it is set here.
        s.capture.menu = item->menu;
        ListCaptureHandler(item->menu, o, e);
      }
      break;
    case kEdit:
      // With the touch interface a mouse press does not focus the edit; other presses, such as a
      // tap, do.
      if (MenuInputHost().IsTouchUI() && IsPress(e)) break;
      FocusEdit(item, &o, p);
      break;
    case kSlider:
      s.capture.handler = SliderCaptureHandler;
      s.capture.item = item;
      // The slider jumps to the pressed place at once, without waiting for motion.
      SetSliderFromPoint(item, o, p.x);
      MenuInputHost().PlayInterfaceSound("GAM_09");
      break;
    case kHandle:
      s.capture.handler = HandleCaptureHandler;
      s.capture.item = item;
      s.capture.pressX = p.x;
      s.capture.pressY = p.y;
      break;
    case kMap:
      PressMap(item, o, p, e);
      break;
    default:
      break;
  }
}

bool ActivateItem(UiItem* item, int32_t button, int32_t clicks) {
  if (!item) return false;
  bool any = false;
  if (item->toggle) {
    // The toggle names a Lua global that flips between 0 and 1; a global not yet set reads as 0
    // and becomes 1.
    SetNumberGlobal(item->toggle, NumberGlobal(item->toggle) == 0 ? 1 : 0);
    any = true;
  }
  if (item->highlightGroup) {
    if (lua_State* L = MenuLua()) {
      // The global receives the item's address, so comparing it with an item shows which one of
      // the group is chosen.
      lua_pushlightuserdata(L, item);
      lua_setglobal(L, item->highlightGroup);
      any = true;
    }
  }
  // Buttons 1 and 3 are SDL's left and right. 5 is what the button handler passes for a double
  // tap.
  if (button == 1 || button == 5) {
    SetInstanceIdGlobal(item->instanceId);
    // The double action replaces the single one for this click. Without it, a double click runs
    // the normal action.
    if ((clicks == 2 || button == 5) && item->actionDbl) {
      CallLuaRef(item->actionDbl);
      return true;
    }
    if (item->action) {
      CallLuaRef(item->action);
      any = true;
    }
  } else if (button == 3) {
    SetInstanceIdGlobal(item->instanceId);
    if (item->actionAlt) {
      CallLuaRef(item->actionAlt);
      any = true;
    }
  }
  return any;
}

// ---- capture handlers ----

bool ButtonCaptureHandler(UiMenu*, const CPoint& o, const SDL_Event& e) {
  UiInputState& s = S();
  UiItem* item = s.capture.item;
  if (!item) return false;
  IMenuInputHost& host = MenuInputHost();
  // Asked again on each event, since a script may make the button unclickable while it is held;
  // the press is then dropped without running its action.
  if (item->clickable && GetItemIntAttr(item->clickable) == 0) {
    ClearCapture();
    host.SetCursorPressed(false);
    item->pressCounter = 0;
    return false;
  }
  if (e.type == kEventLogicTick && item->actionHold) {
    // The press set the counter to 1, and the value before the increment is tested, so the hold
    // action first runs on the 21st tick and then on each further one.
    const int32_t before = item->pressCounter++;
    if (before > 20) {
      SetInstanceIdGlobal(item->instanceId);
      CallLuaRef(item->actionHold);
    }
  }
  CPoint p;
  const bool hasPoint = GetEventPosition(e, p);
  if (e.type == SDL_MOUSEMOTION) {
    if (item->actionSimpleDrag && !InsideItem(item, o, p)) {
      // Only the handler changes. The capture keeps the item, which the drag handler needs as its
      // source.
      s.capture.handler = SimpleDragHandler;
      SetInstanceIdGlobal(item->instanceId);
      CallLuaRef(item->actionSimpleDrag);
    }
    return false;
  }
  if (IsRelease(e) || IsGesture(e.type) || e.type == SDL_FINGERUP) {
    // Cleared before any action runs, so a capture that the action's script starts is not wiped
    // out afterwards.
    ClearCapture();
    host.SetCursorPressed(false);
    // Letting go outside the button cancels the click.
    if (!hasPoint || !InsideItem(item, o, p)) {
      item->pressCounter = 0;
      return false;
    }
    const int32_t clicks = ClicksOf(e);
    if (e.type == kEventSecondaryTap) {
      ActivateItem(item, 3, clicks);
    } else if (e.type == kEventDoubleTap) {
      ActivateItem(item, 5, clicks);
    } else if (e.type == kEventTap) {
      const bool touch = host.IsTouchUI();
      // Without the touch interface a tap may come with no hover before it, so the enter action is
      // run first and the exit action after the click.
      if (!touch && item->actionEnter && host.HasVisibleArea()) {
        SetInstanceIdGlobal(item->instanceId);
        CallLuaRef(item->actionEnter);
        if (item->portrait) host.SetAreaHoveredObject(int64_t(NumberGlobal("mouseOverPortrait")));
      }
      ActivateItem(item, 1, clicks);
      if (!touch && item->actionExit) {
        SetInstanceIdGlobal(item->instanceId);
        CallLuaRef(item->actionExit);
      }
    } else {
      ActivateItem(item, e.type == SDL_FINGERUP ? 1 : e.button.button, clicks);
    }
    return true;
  }
  // Other events are kept from the menus while the button is held, apart from window and key
  // events.
  return !(e.type == SDL_WINDOWEVENT || IsKey(e));
}

bool TextCaptureHandler(UiMenu*, const CPoint&, const SDL_Event& e) {
  UiInputState& s = S();
  UiItem* item = s.capture.item;
  if (!item) return false;
  if (IsRelease(e) || IsGesture(e.type)) {
    item->dragScrolling = 0;
    MenuInputHost().SetCursorPressed(false);
    ClearCapture();
    // There is no hit test here: letting go anywhere runs the action.
    if (item->action) {
      SetInstanceIdGlobal(item->instanceId);
      CallLuaRef(item->action);
    }
    return true;
  }
  DragScrollOnMotion(item, e);
  return false;
}

bool ListCaptureHandler(UiMenu*, const CPoint&, const SDL_Event& e) {
  UiInputState& s = S();
  UiItem* item = s.capture.item;
  if (!item) return false;
  if (IsPress(e)) {
    // Only lists with a hold or update action choose their row on the press, since those actions
    // work while the button is down. Other lists wait for the release.
    if (!item->actionHold && !item->actionUpdate) return false;
    if (!item->dragScrolling) SelectListRowOfEvent(e);
    return true;
  }
  if (IsGesture(e.type)) {
    if (!item->dragScrolling) {
      // The row is selected before the action runs, so the script finds the new selection. A point
      // on no row runs nothing.
      if (SelectListRowOfEvent(e) != 0) {
        if (e.type == kEventTap) ActivateItem(item, 1, 1);
        else if (e.type == kEventDoubleTap) ActivateItem(item, 1, 2);
        else if (item->actionAlt) ActivateItem(item, 3, 1);
      }
    }
    ClearCapture();
    return true;
  }
  if (IsRelease(e)) {
    // A release that ends a drag scroll neither selects nor activates.
    if (!item->dragScrolling && SelectListRowOfEvent(e) != 0) ActivateItem(item, e.button.button, e.button.clicks);
    item->dragScrolling = 0;
    ClearCapture();
    return true;
  }
  if (e.type == kEventLogicTick && item->actionUpdate) {
    SetInstanceIdGlobal(item->instanceId);
    CallLuaRef(item->actionUpdate);
  }
  // The update may have ended the capture.
  if (S().capture.item == item) DragScrollOnMotion(item, e);
  return false;
}

void SetSliderFromPoint(UiItem* item, const CPoint& o, int32_t x) {
  const int32_t n = item->settings ? GetItemIntAttr(item->settings) : 0;
  // Without settings there are no segments to choose from.
  if (n <= 0 || !item->position) return;
  const int32_t start = item->x + o.x + item->padLeft;
  const int32_t t = item->width - item->padLeft - item->padRight;
  // The track is split into n equal segments, and the one whose centre is nearest wins. Width 100
  // without padding and n 5 give centres 10, 30, 50, 70 and 90; a press at 47 has distances 37, 17
  // and 3, so position 2 is chosen.
  const float seg = float(t) / float(n);
  // Points beyond either end count as the end, so dragging past the track keeps the first or last
  // position.
  const int32_t d = std::clamp(x - start, 0, std::max(t, 0));
  int32_t best = 0;
  int32_t bestDist = std::abs(int32_t(float(d) - seg / 2));
  for (int32_t i = 1; i < n; ++i) {
    const int32_t dist = std::abs(int32_t(float(d) - (float(i) * seg + seg / 2)));
    // Distances shrink up to the nearest centre and then grow, so the search can stop. On a tie
    // the lower position stays.
    if (dist >= bestDist) break;
    best = i;
    bestDist = dist;
  }
  // A position that cannot be read cannot be set either (logged once).
  int32_t current = 0;
  // An unchanged position is not written again and runs no action from here.
  if (!ReadItemPosition(item, current) || current == best) return;
  if (!WriteItemPosition(item, best)) return;
  if (item->action) {
    SetInstanceIdGlobal(item->instanceId);
    CallLuaRef(item->action);
  }
}

bool SliderCaptureHandler(UiMenu*, const CPoint& o, const SDL_Event& e) {
  UiItem* item = S().capture.item;
  if (!item) return false;
  if (e.type == SDL_MOUSEMOTION) {
    CPoint p;
    GetEventPosition(e, p);
    SetSliderFromPoint(item, o, p.x);
    if (item->action) {
      SetInstanceIdGlobal(item->instanceId);
      CallLuaRef(item->action);
    }
    return false;
  }
  // The position was already set by the press and the motions, so a release only ends the capture.
  if (IsRelease(e)) ClearCapture();
  return true;
}

bool HandleCaptureHandler(UiMenu*, const CPoint&, const SDL_Event& e) {
  UiInputState& s = S();
  UiItem* item = s.capture.item;
  if (!item) return false;
  if (e.type == SDL_MOUSEMOTION) {
    CPoint p;
    GetEventPosition(e, p);
    // motionX and motionY hold the step since the previous event, because the press point moves
    // along: from 100 to 103 and then 107 gives 3 and then 4.
    SetNumberGlobal("motionX", p.x - s.capture.pressX);
    SetNumberGlobal("motionY", p.y - s.capture.pressY);
    s.capture.pressX = p.x;
    s.capture.pressY = p.y;
    SetInstanceIdGlobal(item->instanceId);
    if (item->actionDrag) CallLuaRef(item->actionDrag);
    return false;
  }
  if (IsRelease(e)) {
    ClearCapture();
    return true;
  }
  return false;
}

bool MapCaptureHandler(UiMenu*, const CPoint& o, const SDL_Event& e) {
  UiInputState& s = S();
  UiItem* item = s.capture.item;
  if (!item) return false;
  CPoint p;
  if (GetEventPosition(e, p)) {
    SetNumberGlobal("eventXCoord", p.x - o.x - item->x);
    SetNumberGlobal("eventYCoord", p.y - o.y - item->y);
  }
  if (e.type == SDL_MOUSEMOTION) {
    if (item->actionDrag) CallLuaRef(item->actionDrag);
    MenuInputHost().OnMapMouseMove(p.x - o.x - item->x, p.y - o.y - item->y);
    return false;
  }
  if (IsRelease(e)) {
    // The left button's action already ran on the press; the right button acts on its release.
    if (e.button.button == SDL_BUTTON_RIGHT && item->actionAlt) CallLuaRef(item->actionAlt);
    // The release reaches the map's motion handler with the button up.
    MenuInputHost().OnMapMouseMove(p.x - o.x - item->x, p.y - o.y - item->y);
    ClearCapture();
    return true;
  }
  return false;
}

// ---- slot drag and drop ----

int32_t BeginSlotDrag(UiItem* slot, const CPoint& o, const CPoint& p, const SDL_Event& e) {
  UiDrag& d = S().drag;
  const bool touch = MenuInputHost().IsTouchUI();
  // Another mouse button does not pick anything up. The slot is only remembered, and its
  // alternative action waits for the release.
  if (!touch && (IsPress(e) || IsRelease(e)) && e.button.button != SDL_BUTTON_LEFT) {
    d.item = slot;
    d.handler = SlotAltClickHandler;
    return 1;
  }
  if (slot->action) {
    SetInstanceIdGlobal(slot->instanceId);
    // The action's number decides: 0 refuses and leaves the drag record alone, 2 ends the drag and
    // empties the record, and anything else starts or continues a drag from this slot.
    const int32_t r = CallLuaRefNumber(slot->action);
    if (r == 0) return 0;
    if (r == 2) {
      S().drag = UiDrag{};
      return 2;
    }
  }
  // The action's code filled the icon and counts through the script API;
  // only the placement is set here.
  d.grabX = p.x - o.x;
  d.grabY = p.y - o.y;
  d.x = slot->x;
  d.y = slot->y;
  d.width = slot->width;
  d.height = slot->height;
  d.item = slot;
  // The pointer is still on the slot, so the first release there must not count as a drop.
  d.leftSource = 0;
  d.handler = SlotDragHandler;
  return 1;
}

bool SlotDragHandler(UiMenu* menu, const CPoint& o, const SDL_Event& e) {
  UiInputState& s = S();
  UiDrag& d = s.drag;
  UiItem* source = d.item;
  if (!source) return false;
  // The origin passed in belongs to the menu handling the event; the source slot may lie in
  // another one.
  const CPoint so = MenuOrigin(source->menu, g_screen);
  CPoint p;
  const bool hasPoint = GetEventPosition(e, p);
  if (e.type == SDL_MOUSEMOTION || e.type == SDL_WINDOWEVENT) {
    if (hasPoint) {
      // Centres the carried picture on the pointer, in the coordinates of the handling menu.
      d.x = p.x - o.x - d.width / 2;
      d.y = p.y - o.y - d.height / 2;
      // Once set, this stays set when the pointer returns, so the item can also be dropped back on
      // its own slot.
      if (!InsideItem(source, so, p)) d.leftSource = 1;
    }
    return false;
  }
  const bool dbl = (IsPress(e) && e.button.button == SDL_BUTTON_LEFT && e.button.clicks == 2) ||
                   e.type == kEventDoubleTap;
  if (dbl && hasPoint && InsideItem(source, so, p)) {
    const int32_t r = BeginSlotDrag(source, so, p, e);
    if (r != 1 && source->actionDbl) {
      SetInstanceIdGlobal(source->instanceId);
      CallLuaRef(source->actionDbl);
    }
    return true;
  }
  if (IsRelease(e) && e.button.button == SDL_BUTTON_LEFT) {
    if (d.leftSource) {
      const bool taken = WalkStackForDrop(p, [&](UiMenu* m, const CPoint& mo, UiItem* it) {
        const bool candidate = it->kind == kSlot || it->portrait || it->paperdoll;
        if (!candidate || !ItemEnabled(it)) return false;
        if (it->kind == kSlot) {
          // Dropping runs the target slot's own action. A 0 lets the search go on below; otherwise
          // the target has taken the item, possibly giving another in exchange, and the record now
          // describes that slot.
          if (BeginSlotDrag(it, mo, p, e) == 0) return false;
          s.drag.dropMenu = m;
          return true;
        }
        SetInstanceIdGlobal(it->instanceId);
        if (it->paperdoll && it->actionDrag && CallLuaRefNumber(it->actionDrag) != 0) return true;
        if (it->portrait && it->actionDrag && CallLuaRefNumber(it->actionDrag) != 0) {
          // A portrait that accepts the item ends the drag here, whereas the paperdoll branch
          // leaves the record as its action left it.
          s.drag = UiDrag{};
          return true;
        }
        return false;
      });
      if (taken) return true;
    }
    // A click without movement picks the item up; the next click puts it down.
    (void)menu;
    s.drag.leftSource = 1;
    return false;
  }
  return false;
}

bool SlotAltClickHandler(UiMenu*, const CPoint&, const SDL_Event& e) {
  UiInputState& s = S();
  const bool alt = (IsRelease(e) && e.button.button == SDL_BUTTON_RIGHT) || e.type == kEventSecondaryTap;
  if (!alt) return false;
  UiItem* slot = s.drag.item;
  CPoint p;
  // The action runs only if the button is let go over the same slot.
  if (slot && GetEventPosition(e, p) && InsideItem(slot, MenuOrigin(slot->menu, g_screen), p) && slot->actionAlt) {
    SetInstanceIdGlobal(slot->instanceId);
    CallLuaRef(slot->actionAlt);
  }
  // The record is emptied in either case, so a release beside the slot also ends the wait.
  s.drag = UiDrag{};
  return true;
}

bool SimpleDragHandler(UiMenu*, const CPoint&, const SDL_Event& e) {
  UiInputState& s = S();
  if (!IsRelease(e) && e.type != kEventSecondaryTap) return false;
  // Read before the capture is cleared below, as the fallback needs it.
  UiItem* source = s.capture.item;
  CPoint p;
  GetEventPosition(e, p);
  const bool dropped = WalkStackForDrop(p, [&](UiMenu*, const CPoint&, UiItem* it) {
    if (!it->actionSimpleDrop || !ItemEnabled(it)) return false;
    // Comes first, so the drop action may start a capture of its own.
    ClearCapture();
    SetInstanceIdGlobal(it->instanceId);
    CallLuaRef(it->actionSimpleDrop);
    return true;
  });
  if (!dropped) {
    ClearCapture();
    // With no target under the pointer the source's own drop action runs, which tells the script
    // that the drag is over.
    if (source && source->actionSimpleDrop) {
      SetInstanceIdGlobal(source->instanceId);
      CallLuaRef(source->actionSimpleDrop);
    }
  }
  return true;
}

int32_t BeginInventorySlotDrag(int32_t n, int32_t count) {
  char name[32];
  std::snprintf(name, sizeof name, "slot_inv_%d", n);
  UiItem* slot = FindMenuItemByName(name);
  UiMenu* inventory = FindMenuByName("INVENTORY", 0, 0);
  // Answers 2 when nothing could be picked up and 1 when a drag has begun.
  if (!slot || !inventory) return 2;
  // -1 asks for the whole stack, as given by the slot's count.
  if (count == -1) count = slot->count ? GetItemIntAttr(slot->count) : 0;
  // The capture and drag records stay untouched until the host has really handed over an item.
  const UiCursorItem held = MenuInputHost().PickUpInventorySlot(n, count);
  if (!held.present) return 2;
  UiInputState& s = S();
  const CPoint o = MenuOrigin(inventory, DispatchScreen(), false);
  // A script starts this drag without an event, so the last mouse position takes its place.
  const CPoint p = g_lastPointer;
  ClearCapture();
  UiDrag& d = s.drag;
  d.width = slot->width;
  d.height = slot->height;
  d.x = p.x - o.x - slot->width / 2;
  d.y = p.y - o.y - slot->height / 2;
  d.grabX = p.x - o.x;
  d.grabY = p.y - o.y;
  std::memcpy(d.icon, held.icon, sizeof d.icon);
  // Cuts the icon name off after eight characters.
  d.icon[8] = 0;
  // The first charge number is shown either as uses or as a stack size. Maximum stack 20 with 7
  // gives count 7 and usages 0; an identified item with maximum stack 1, a charged ability and 3
  // gives usages 3 and count 0.
  d.usages = held.identified && held.maxStack <= 1 && held.firstAbilityHasCharges ? held.firstCharges : 0;
  d.count = held.maxStack > 1 ? held.firstCharges : 0;
  d.item = slot;
  d.dropMenu = inventory;
  d.leftSource = 0;
  d.handler = SlotDragHandler;
  return 1;
}

}  // namespace vortan::ui
