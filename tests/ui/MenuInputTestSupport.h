// Synthetic SDL events and a recording input host for the menu input tests.
#pragma once

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuMouse.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {

// Window pixels are `scale` virtual pixels wide (1 unless a test sets it);
// the rest is recorded.
class RecordingInputHost : public ui::IMenuInputHost {
 public:
  bool IsTouchUI() override { return touch; }
  // Integer division drops the remainder: with scale 2 the window point (11, 7) becomes (5, 3).
  CPoint WindowToVirtual(int32_t x, int32_t y) override { return CPoint(x / scale, y / scale); }
  int32_t VirtualToWindowY(int32_t d) override { return d; }
  CPoint WindowSize() override { return CPoint(1024, 768); }
  void SetViewportY(int32_t y) override { viewportY = y; }
  void SetCursorPressed(bool p) override { pressed = p; }
  // A null name is stored as an empty string, so the call still shows up in the count of sounds.
  void PlayInterfaceSound(const char* r) override { sounds.emplace_back(r ? r : ""); }
  void StartTextInput() override { textInput = true; }
  void StopTextInput() override { textInput = false; }
  void StopScreenKeyboard() override {}
  void ClearScreenModifierStates() override { ++modifierClears; }
  bool HoverPortraitObject(int64_t id) override { return id == liveObject; }
  bool HasVisibleArea() override { return false; }
  // Records the request and returns a copy of cursorItem. Nothing is cleared, so a second pick
  // returns the same item until the test changes it.
  ui::UiCursorItem PickUpInventorySlot(int32_t slot, int32_t count) override {
    pickedSlot = slot;
    pickedCount = count;
    return cursorItem;
  }
  void OnMapMouseMove(int32_t, int32_t) override {}
  // Separate from the modifiers inside a key event: a test of Shift during a mouse drag sets mod
  // here, while Ctrl+Z carries its modifier in Key.
  uint16_t ModState() override { return mod; }

  int32_t scale = 1;
  bool touch = false;
  bool pressed = false;
  bool textInput = false;
  int32_t viewportY = -1;
  int32_t modifierClears = 0;
  int64_t liveObject = -1;
  uint16_t mod = 0;
  int32_t pickedSlot = -1, pickedCount = 0;
  ui::UiCursorItem cursorItem;
  std::vector<std::string> sounds;
};

inline SDL_Event Motion(int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// The state field follows from the type, so a press and its state cannot disagree; a type other
// than SDL_MOUSEBUTTONDOWN counts as released.
inline SDL_Event Button(uint32_t type, int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT, uint8_t clicks = 1) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.clicks = clicks;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
inline SDL_Event Down(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT, uint8_t clicks = 1) {
  return Button(SDL_MOUSEBUTTONDOWN, x, y, button, clicks);
}
inline SDL_Event Up(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT, uint8_t clicks = 1) {
  return Button(SDL_MOUSEBUTTONUP, x, y, button, clicks);
}
// The default is a press. Shortcuts that act on release, such as F11 in the edit mode tests, need
// down set to false.
inline SDL_Event Key(SDL_Keycode sym, uint16_t mod = 0, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
inline SDL_Event TextInput(const char* text) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds. The event starts zeroed, so the last byte
  // stays the terminator even when a longer text is cut.
  std::strncpy(e.text.text, text, sizeof e.text.text - 1);
  return e;
}
inline SDL_Event Wheel(int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  return e;
}
inline SDL_Event Tick() {
  SDL_Event e{};
  e.type = ui::kEventLogicTick;
  return e;
}

// A menu test with the recording host and a 1024 x 768 virtual screen.
class MenuInputTest : public MenuTest {
 protected:
  // The base fixture comes up first and goes down last. The host is a member of the fixture, so
  // TearDown must uninstall it before the fixture is destroyed.
  void SetUp() override {
    MenuTest::SetUp();
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    ui::SetMenuInputHost(&host);
  }
  void TearDown() override {
    ui::SetMenuInputHost(nullptr);
    MenuTest::TearDown();
  }
  bool Send(const SDL_Event& e) { return ui::DispatchMouseToMenus(e, CRect(0, 0, 1024, 768)); }
  // The motion comes first so that the pointer is already over the target when the press arrives.
  // The three results are dropped; use Send where they matter.
  void Click(int32_t x, int32_t y, uint8_t button = SDL_BUTTON_LEFT) {
    Send(Motion(x, y));
    Send(Down(x, y, button));
    Send(Up(x, y, button));
  }
  // A failed assertion here leaves only this helper, and the calling test runs on.
  void Push(const char* name) { ASSERT_TRUE(ui::PushMenuByName(name)) << name; }

  RecordingInputHost host;
};

}  // namespace vortan::testing
