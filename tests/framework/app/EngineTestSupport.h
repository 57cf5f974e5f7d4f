// A framework object, a recording screen and a recording menu engine for the screen-base and frame-step tests.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "framework/screen/KeyBindings.h"
#include "ui/MenuEngine.h"

namespace vortan::testing {

// The framework object of a test: nothing but the abstract query filled in,
// and the quit confirmation counted.
class TestKestra : public CKestra {
 public:
  // A live object also supplies the screen host, so a test creates it before any code that asks
  // GetScreenHost().
  TestKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  // False declines the quit, so the frame step goes on after a quit event and a test can still
  // read the count.
  bool ConfirmQuit() override {
    ++confirmQuitCalls;
    return false;
  }
  int confirmQuitCalls = 0;
};

// A menu engine that writes each call into a shared journal and can take
// events of one type.
class RecordingMenus : public IMenuEngine {
 public:
  // Installs itself as the global menu engine; the destructor sets that to null rather than back
  // to an earlier one, so only one may live at a time. The journal is borrowed and must outlive
  // this object.
  explicit RecordingMenus(std::vector<std::string>* journal) : journal_(journal) { SetMenuEngine(this); }
  ~RecordingMenus() override { SetMenuEngine(nullptr); }

  // Takes any name, a repeated one too: two pushes of one name need two pops.
  bool PushMenuByName(const char* name) override {
    journal_->push_back(std::string("push ") + name);
    stack.push_back(name);
    return true;
  }
  // The call is journalled before the search, so a pop of a menu that is not open still leaves its
  // line; the switch test reads its four popup pops that way. A null name is written as "(top)"
  // but removes nothing and returns false.
  bool PopMenuByName(const char* name) override {
    journal_->push_back(std::string("pop ") + (name ? name : "(top)"));
    for (auto it = stack.begin(); it != stack.end(); ++it) {
      if (name && *it == name) {
        // erase() invalidates the iterator, so the loop must end here; with a repeated name the
        // oldest entry goes.
        stack.erase(it);
        return true;
      }
    }
    return false;
  }
  bool IsMenuOnStack(const char* name) override {
    for (const std::string& s : stack) {
      if (s == name) return true;
    }
    return false;
  }
  bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect) override {
    journal_->push_back("menus " + std::to_string(event.type));
    lastRect = rect;
    // SDL gives no real event the type 0, so with takeType at its default nothing is kept from the
    // screen.
    return event.type == takeType;
  }
  const char* GetOverlayMenuName() override { return nullptr; }
  void DrawMenus() override { journal_->push_back("draw menus"); }
  bool LoadMenuFile(lua_State*, const char*, size_t) override { return true; }
  int32_t DrawBorderBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t) override {
    return 0;
  }

  std::vector<std::string> stack;
  uint32_t takeType = 0;
  CRect lastRect;

 private:
  std::vector<std::string>* journal_;
};

// A screen that wants every input and writes each handler call as text.
class RecordingScreen : public CVortanEngine {
 public:
  explicit RecordingScreen(std::vector<std::string>* journal) : journal_(journal) {}

  void Note(const std::string& s) { journal_->push_back(s); }
  static std::string XY(const char* what, int32_t x, int32_t y) {
    return std::string(what) + " " + std::to_string(x) + "," + std::to_string(y);
  }

  void OnActivate() override { Note("activate"); }
  void OnDeactivate() override { Note("deactivate"); }
  void OnSwitchAway() override { Note("switch away"); }
  // Not journalled: a test sees the hand-over only when the new screen receives it in SetHandOver.
  void GetHandOver(CString& text, int32_t& value) override {
    text = handOverText.c_str();
    value = handOverValue;
  }
  void SetHandOver(const CString& text, int32_t value) override {
    Note(std::string("hand over ") + text.GetString() + " " + std::to_string(value));
  }
  bool WantsCtrlKey() override { return true; }
  void SetCtrlKeyState(bool on) override { Note(std::string("ctrl ") + (on ? "1" : "0")); }
  bool WantsShiftKey() override { return true; }
  void SetShiftKeyState(bool on) override { Note(std::string("shift ") + (on ? "1" : "0")); }
  bool WantsMouseMove() override { return true; }
  void OnMouseMove(int32_t x, int32_t y) override { Note(XY("move", x, y)); }
  bool WantsLeftButton() override { return true; }
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override { Note(XY("ldouble", x, y)); }
  void OnLeftButtonDown(int32_t x, int32_t y) override { Note(XY("ldown", x, y)); }
  void OnLeftButtonUp(int32_t x, int32_t y) override { Note(XY("lup", x, y)); }
  bool WantsRightButton() override { return true; }
  void OnRightButtonDown(int32_t x, int32_t y) override { Note(XY("rdown", x, y)); }
  bool WantsMouseWheel() override { return true; }
  void OnMouseWheel(int32_t direction, int32_t count, int32_t amount, int32_t flag) override {
    Note("wheel " + std::to_string(direction) + " " + std::to_string(count) + " " + std::to_string(amount) + " " +
         std::to_string(flag));
  }
  // Count and table both come from keys, so they agree; an empty list gives 0 and null. Assigning
  // keys again can leave an earlier table pointer dangling.
  int16_t GetKeyCount() override { return static_cast<int16_t>(keys.size()); }
  CKeyBinding* GetKeyTable() override { return keys.empty() ? nullptr : keys.data(); }
  // One slot per binding, so all bound keys fit at once. The size is set anew at each call, as a
  // test may change keys between steps.
  int32_t* GetPressedKeyBuffer() override {
    pressed.resize(keys.size());
    return pressed.data();
  }
  void OnKeyDown(int32_t count) override { NoteKeys("keydown", count); }
  void OnKeyUp(int32_t count) override { NoteKeys("keyup", count); }
  void OnTextInput(const char* text) override { Note(std::string("text ") + text); }
  void OnWindowExposed() override { Note("exposed"); }
  void ReleaseResources() override { Note("release"); }
  void OnPortraitNotice(int32_t a, int32_t b, int32_t c) override {
    Note("portrait " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
  }

  std::vector<CKeyBinding> keys;
  std::vector<int32_t> pressed;
  std::string handOverText;
  int32_t handOverValue = 0;

 private:
  // Reads the first count entries of pressed, which the caller must have filled through
  // GetPressedKeyBuffer(); a larger count would run past the end. One entry SDLK_a gives "keydown
  // A".
  void NoteKeys(const char* what, int32_t count) {
    std::string s = what;
    // Appended piece by piece: GCC 12 sees an overlap (-Wrestrict) in
    // " " + std::string that cannot happen.
    for (int32_t i = 0; i < count; ++i) s.append(" ").append(SDL_GetKeyName(pressed[i]));
    Note(s);
  }
  std::vector<std::string>* journal_;
};

}  // namespace vortan::testing
