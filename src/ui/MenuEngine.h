// The menu engine's services to the framework and the screens, behind one replaceable interface.
#pragma once

#include <cstddef>
#include <cstdint>

union SDL_Event;
struct lua_State;
class CResource;
#include "framework/core/Geometry.h"

namespace vortan {

// What the framework, the screens and the resource manager ask of the menu
// engine. One implementation is installed at a time: the menu engine itself
// unless a test installs another (the null engine below answers as an engine
// with no menus would).
class IMenuEngine {
 public:
  virtual ~IMenuEngine() = default;
  // Pushes the named menu; an unknown name logs
  // "ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: %s", changes nothing and
  // answers false.
  virtual bool PushMenuByName(const char* name) = 0;
  // Pops the named menu from anywhere on the stack; null pops the top one.
  // True when a menu left the stack.
  virtual bool PopMenuByName(const char* name) = 0;
  virtual bool IsMenuOnStack(const char* name) = 0;
  // True when the overlay menu or a stacked menu took the event; `rect` is
  // the virtual screen the menus are laid out on.
  virtual bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect) = 0;
  // The overlay menu's name, or null when there is none.
  virtual const char* GetOverlayMenuName() = 0;
  virtual void DrawMenus() = 0;
  // Parses one menu text into the engine's tables. False leaves an error
  // message on the Lua stack for the caller to log and pop.
  virtual bool LoadMenuFile(lua_State* L, const char* text, size_t length) = 0;
  // The same for a menu resource, which the engine keeps for reloading and
  // saving; by default its text goes to the form above.
  virtual bool LoadMenuResource(lua_State* L, CResource* menu);
  // Draws a framed box of border style 0..5 (others count as 0) at the given
  // alpha inside the clip rectangle; 0 when the border picture is missing.
  virtual int32_t DrawBorderBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha,
                                int32_t clipX, int32_t clipY, int32_t clipWidth, int32_t clipHeight) = 0;
  // True over an enabled item of a stacked menu.
  virtual bool IsPointOverMenuItem(int32_t x, int32_t y) {
    (void)x, (void)y;
    return false;
  }
};

// An engine that knows no menus: pushes log and do nothing, nothing is on
// the stack, no event is taken, menu texts are accepted and ignored, and
// border boxes cannot find their picture.
class NullMenuEngine : public IMenuEngine {
 public:
  bool PushMenuByName(const char* name) override;
  bool PopMenuByName(const char*) override { return false; }
  bool IsMenuOnStack(const char*) override { return false; }
  bool DispatchMouseToMenus(const SDL_Event&, const CRect&) override { return false; }
  const char* GetOverlayMenuName() override { return nullptr; }
  void DrawMenus() override {}
  bool LoadMenuFile(lua_State*, const char*, size_t) override { return true; }
  int32_t DrawBorderBox(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                        int32_t) override {
    return 0;
  }
};

// The menu engine of the program: the menus of ui/MenuTable.h on the stack
// of ui/MenuStack.h, loaded by ui/MenuLoader.h.
IMenuEngine& ProgramMenuEngine();

// The installed engine (the program's unless another was set).
IMenuEngine& MenuEngine();
// Installs an engine (not owned); null puts the program's engine back.
void SetMenuEngine(IMenuEngine* engine);

}  // namespace vortan

// Global functions for the other subsystems (the application object, the
// screens, the areas): each forwards to the installed engine.
bool PushMenuByName(const char* name);
bool PopMenuByName(const char* name);
bool IsMenuOnStack(const char* name);
bool DispatchMouseToMenus(const SDL_Event& event, const CRect& rect);
const char* GetOverlayMenuName();
void DrawMenus();
bool LoadMenuFile(lua_State* L, const char* text, size_t length);
bool LoadMenuFile(lua_State* L, CResource* menu);
int32_t DrawBorderBox(int32_t style, int32_t x, int32_t y, int32_t width, int32_t height, int32_t alpha, int32_t clipX,
                      int32_t clipY, int32_t clipWidth, int32_t clipHeight);
inline bool IsPointOverMenuItem(int32_t x, int32_t y) { return vortan::MenuEngine().IsPointOverMenuItem(x, y); }
