// Fuzz target: random SDL event sequences (touch kinds included) and template and stack operations over generated menus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../ui/MenuFuzzLua.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInput.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuKeyboard.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"

using namespace vortan::ui;

namespace {

// Turns one input into a menu session: a menu text is generated and loaded into a fresh Lua state,
// menu A and sometimes B are pushed, and the remaining bytes choose events and direct menu calls
// until they run out. After every step the Lua stack must be empty and the input state may point
// only at live items, or the run traps. The menus, input state, host, edit mode and Lua pointer
// outlive a single call, so a run resets them at both ends.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Done() const { return at >= size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
  // Takes two bytes and gives -20 to 491 (255 * 2 + 1 - 20), so points left of and above the
  // screen occur too; an exhausted input gives -20.
  int32_t Coord() { return int32_t(Next()) * 2 + (Next() & 1) - 20; }
};

// Everything outside the engine answers as a quiet desktop or touch device.
class FuzzHost : public IMenuInputHost {
 public:
  bool IsTouchUI() override { return touch; }
  CPoint WindowToVirtual(int32_t x, int32_t y) override { return CPoint(x, y); }
  int32_t VirtualToWindowY(int32_t d) override { return d; }
  CPoint WindowSize() override { return CPoint(640, 480); }
  void SetViewportY(int32_t) override {}
  void SetCursorPressed(bool) override {}
  void PlayInterfaceSound(const char*) override {}
  void StartTextInput() override {}
  void StopTextInput() override {}
  void StopScreenKeyboard() override {}
  void ClearScreenModifierStates() override {}
  bool HoverPortraitObject(int64_t id) override { return id % 2 == 0; }
  bool HasVisibleArea() override { return true; }
  void SetAreaHoveredObject(int64_t) override {}
  // An odd count yields an item and an even one an empty cursor: 3 gives a stack of 3 with 3
  // charges, 2 gives nothing present. The copy of 5 bytes includes the terminator of "ICON".
  UiCursorItem PickUpInventorySlot(int32_t, int32_t count) override {
    UiCursorItem c;
    c.present = count % 2 != 0;
    std::memcpy(c.icon, "ICON", 5);
    c.maxStack = count;
    c.firstCharges = count;
    return c;
  }
  void OnMapMouseMove(int32_t, int32_t) override {}
  uint16_t ModState() override { return mod; }
  bool touch = false;
  uint16_t mod = 0;
};

// Every kind that takes input, overlapping, with holds, drags, drops,
// hotkeys, toggles, highlight groups and a template.
std::string MenuText(Bytes& b) {
  auto area = [&](int w, int h) {
    // The position is 0 to 255 on both axes while the caller fixes the size, which keeps items
    // close enough to overlap often.
    return " area " + std::to_string(b.Next()) + " " + std::to_string(b.Next()) + " " + std::to_string(w) + " " +
           std::to_string(h) + " ";
  };
  std::string t;
  t += "menu { name 'A' " + std::string(b.Next() & 1 ? "ignoreEsc " : "") + (b.Next() & 1 ? "modal " : "");
  t += "button { name 'b1'" + area(60, 30) +
       "on 'a' toggle 'tg' highlightgroup 'hg' action 'n = (n or 0) + 1' actionHold 'h = (h or 0) + 1'"
       " actionalt 'Meridian_Nothing()' actionenter 'e = 1' actionexit 'e = 0' clickable lua 'can' }";
  t += "button { name 'b2'" + area(50, 50) +
       "actionsimpledrag 'sd = 1' actionsimpledrop 'DestroyMe()' actiondbl 'ClearAll()' }";
  t += "slot { name 'slot_inv_1'" + area(40, 40) + "action 'return answer' actionalt 'x = 1' actiondbl 'x = 2' }";
  t += "slot { name 's2'" + area(40, 40) + "action 'return answer2' }";
  t += "label { name 'ign'" + area(80, 80) + "ignoreEvents portrait lua '1' actiondrag 'true' }";
  // Limits of zero are included, and maxchars stops at 7, so the eight-letter text event is longer
  // than any nonzero limit made here.
  t += "edit { name 'e1'" + area(120, 30) + "var 'typed' maxlines " + std::to_string(b.Next() % 3) +
       " maxchars " + std::to_string(b.Next() % 8) + " actionalt 'c = (c or 0) + 1' }";
  t += "slider { name 'sl'" + area(100, 20) + "position 'pos' settings lua 'steps' action 'm = 1' }";
  t += "handle { name 'hd'" + area(20, 20) + "actiondrag 'true' }";
  t += "map { name 'mp'" + area(90, 90) + "action 'k = eventXCoord' actionalt 'k = 0' }";
  t += "text { name 'tx'" + area(70, 70) + "scrollbar 'SB' actionScroll 'z = scrollDirection' action 'q = 1' }";
  t += "list { column { width 100 label { area 0 0 -1 -1 } } name 'ls'" + area(100, 60) +
       "rowheight 20 table 'rows' var 'sel' action 'r = 1' actionUpdate 'u = 1' }";
  // The second closing brace ends menu A, so the template belongs to that menu.
  t += "template { button { area 0 0 30 30 action 'DestroyMe()' } name 'TPL' area 0 0 0 0 } }\n";
  t += "menu { name 'INVENTORY' align center center slot { name 'i1'" + area(40, 40) + "action 'return 1' } }\n";
  t += "menu { name 'B' offset " + std::to_string(b.Next()) + " 3 button { name 'bb'" + area(100, 100) +
       "on 'Return' action 'Meridian_Pop()' } }\n";
  return t;
}

// Kinds 15 to 17 fall to the default, making three of the 18 kinds logic ticks.
SDL_Event NextEvent(Bytes& b, FuzzHost& host) {
  SDL_Event e{};
  const uint8_t kind = b.Next() % 18;
  switch (kind) {
    case 0: case 1: e.type = SDL_MOUSEMOTION; e.motion.x = b.Coord(); e.motion.y = b.Coord(); break;
    case 2: case 3: case 4:
      e.type = kind == 4 ? SDL_MOUSEBUTTONUP : (b.Next() & 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP);
      e.button.x = b.Coord();
      e.button.y = b.Coord();
      e.button.button = uint8_t(1 + b.Next() % 3);
      e.button.clicks = uint8_t(1 + b.Next() % 2);
      break;
    // The signed remainder gives -2 to 2, with zero among them: byte 200 is -56, which scrolls by
    // -2.
    case 5: e.type = SDL_MOUSEWHEEL; e.wheel.y = int8_t(b.Next()) % 3; break;
    case 6: case 7: {
      static const SDL_Keycode keys[] = {SDLK_a, SDLK_z, SDLK_c, SDLK_v, SDLK_RETURN, SDLK_ESCAPE, SDLK_TAB,
                                         SDLK_BACKSPACE, SDLK_DELETE, SDLK_LEFT, SDLK_RIGHT, SDLK_HOME, SDLK_END,
                                         SDLK_F4, SDLK_F5, SDLK_F11};
      e.type = b.Next() & 1 ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.keysym.sym = keys[b.Next() % 16];
      e.key.keysym.mod = uint16_t(b.Next() & 1 ? KMOD_LCTRL : 0) | uint16_t(b.Next() & 1 ? KMOD_LALT : 0);
      // The host keeps these modifiers until the next key event, so mouse events in between see
      // them as held. Shift is reported only here, not in the event's own modifiers.
      host.mod = e.key.keysym.mod | uint16_t(b.Next() & 1 ? KMOD_LSHIFT : 0);
      break;
    }
    case 8: {
      static const char* const texts[] = {"x", "\xC3\xA9", "^r", "\n", "abcdefgh", "\xE2\x82\xAC"};
      e.type = SDL_TEXTINPUT;
      // The longest text is 8 bytes plus its terminator, well within SDL's 32-byte field; a longer
      // entry must respect that size.
      std::strcpy(e.text.text, texts[b.Next() % 6]);
      break;
    }
    case 9: case 10: case 11:
      // SDL numbers finger down, up and motion consecutively, so kinds 9, 10 and 11 map to them in
      // that order.
      e.type = SDL_FINGERDOWN + uint32_t(kind - 9);
      e.tfinger.x = float(b.Next()) / 255.0f;
      e.tfinger.y = float(b.Next()) / 255.0f;
      break;
    case 12: e = MakeTapEvent(kEventTap + uint32_t(b.Next() % 3), float(b.Coord()), float(b.Coord())); break;
    case 13: e = MakePinchEvent(float(int8_t(b.Next()))); break;
    // Heights reach 510, more than the 480 rows the host reports for its window.
    case 14: e = MakeKeyboardHeightEvent(b.Next() * 2); break;
    default: e.type = kEventLogicTick; break;
  }
  return e;
}

// Capture and drag name only items that are still there.
void CheckLive() {
  const UiInputState& s = InputState();
  for (const void* p : {static_cast<const void*>(s.capture.item), static_cast<const void*>(s.drag.item),
                        static_cast<const void*>(s.hovered), static_cast<const void*>(s.lastPressed)}) {
    // Null means nothing is held and passes. The pointers are only handed to the liveness test,
    // never dereferenced here, since a stale one may refer to a destroyed item.
    if (p && !IsLiveItem(p)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  SDL_LogSetOutputFunction(vortan::fuzzing::QuietLog, nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Declared ahead of the state made with it, so it is still in scope when that state is closed.
  vortan::fuzzing::CappedLua cap;
  lua_State* L = vortan::fuzzing::NewCappedLua(cap);
  if (!L) return 0;
  Bytes b{data, size};
  FuzzHost host;
  host.touch = b.Next() & 1;
  SetMenuInputHost(&host);
  SetEditModeOption(b.Next() % 3 == 0 ? 1 : 0);
  EditModeState() = UiEditModeState{};
  SetMenuLua(L);
  ClearMenus();
  InputState() = UiInputState{};
  const std::string text = MenuText(b);
  luaL_dostring(L,
                "rows = {1, 2, 3} can = 1 answer = 1 answer2 = 2 steps = 3 pos = 0 typed = 'ab'"
                " function DestroyMe() Meridian_Destroy = true end function ClearAll() cleared = true end");
  // A failing script leaves its error message on the stack; clearing it gives the loop's balance
  // check a zero starting depth.
  lua_settop(L, 0);
  if (!LoadMenuText(L, text.data(), text.size())) lua_settop(L, 0);
  PushMenuByName("A");
  if (b.Next() & 1) PushMenuByName("B");
  const CRect screen(0, 0, 640, 480);
  int32_t nextId = 0;
  // Each round takes at least the operation byte, so the loop ends; an operation begun on the last
  // byte fills its missing arguments with zeros.
  while (!b.Done()) {
    const uint8_t op = b.Next();
    // About 78% of operation values (200 of 256) send an event; the rest change templates, the
    // menu stack, focus, drags or Lua globals between events.
    if (op < 200) {
      DispatchMouseToMenus(NextEvent(b, host), screen);
    } else if (op < 215) {
      // Create, destroy and move share the numbers 0 to 3, so they meet existing, repeated and
      // absent instances.
      CreateTemplateInstance("TPL", int32_t(b.Next() % 4), b.Coord(), b.Coord(), b.Next() % 2 * 10, 0);
      ++nextId;
    } else if (op < 225) {
      DestroyTemplateInstance("TPL", int32_t(b.Next() % 4));
    } else if (op < 230) {
      DestroyItemsByName("TPL");
    } else if (op < 235) {
      SetTemplateInstancePosition("TPL", int32_t(b.Next() % 4), b.Coord(), b.Coord());
    } else if (op < 240) {
      PopMenuByName(b.Next() & 1 ? "A" : "B");
    } else if (op < 245) {
      PushMenuByName(b.Next() & 1 ? "A" : "B");
    } else if (op < 248) {
      ClearMenuFocus();
    } else if (op < 250) {
      FocusMenuItemByName(b.Next() & 1 ? "e1" : "b1");
    } else if (op < 252) {
      BeginInventorySlotDrag(1, int32_t(b.Next() % 4) - 1);
    } else {
      // Changes the globals that loaded menus refer to, so a value such as typed can become nil
      // while its edit item exists.
      luaL_dostring(L, b.Next() & 1 ? "can = 0 answer = 0" : "can = 1 answer = 2 typed = nil steps = 0");
      lua_settop(L, 0);
    }
    if (lua_gettop(L) != 0) __builtin_trap();
    CheckLive();
  }
  (void)nextId;
  // Focus, template items and input state go before the menus and their pool, so no capture or
  // drag outlives its item. The host and Lua state stay attached until that is done.
  ClearMenuFocus();
  DestroyItemsByName("TPL");
  InputState() = UiInputState{};
  EditModeState() = UiEditModeState{};
  ClearMenus();
  ReleaseMenuPool();
  // The host is a local object and the state is about to close, so both registrations are dropped
  // before either one ends.
  SetMenuInputHost(nullptr);
  SetEditModeOption(-1);
  SetMenuLua(nullptr);
  lua_close(L);
  return 0;
}
