// The automation mode's touch calls.
#include "ui/MenuTestHooks.h"

#include <SDL.h>

#include <lua.hpp>

#include <cstring>

#include "framework/core/Log.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInputHost.h"
#include "ui/MenuKeyboard.h"

namespace vortan::ui {
namespace {

// Turns named touch kinds from a Lua script into SDL events and reads back the input state those
// events change. PostTouch builds one event per call and hands it to this helper, which counts
// only an answer of 1 as queued, because SDL answers 0 for an event its filter dropped and a
// negative number on an error. Queuing is separate from handling, so a script has to let a frame
// step run before it looks for the effect through MenuInputState.
bool Push(SDL_Event& e) { return SDL_PushEvent(&e) == 1; }

// A finger's position travels normalised to the window, as a touch surface
// hands it over.
SDL_Event Finger(uint32_t type, float x, float y) {
  // In a window 800 pixels wide, x = 200 travels as 0.25. A window without a size gives 0 instead
  // of a division by zero.
  const CPoint size = MenuInputHost().WindowSize();
  SDL_Event e{};
  e.type = type;
  e.tfinger.timestamp = SDL_GetTicks();
  e.tfinger.x = size.x > 0 ? x / float(size.x) : 0.0f;
  e.tfinger.y = size.y > 0 ? y / float(size.y) : 0.0f;
  e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
  return e;
}

int PostTouch(lua_State* L) {
  // A missing or mistyped kind or first number raises a Lua error here, before any event is built.
  // The second number defaults to 0, so the kinds that take one amount can leave it out.
  const char* kind = luaL_checkstring(L, 1);
  const float a = float(luaL_checknumber(L, 2));
  const float b = float(luaL_optnumber(L, 3, 0));
  struct Gesture {
    const char* name;
    uint32_t type;
  };
  static const Gesture kGestures[] = {{"tap", kEventTap},
                                      {"doubletap", kEventDoubleTap},
                                      {"secondarytap", kEventSecondaryTap},
                                      {"fingerdown", SDL_FINGERDOWN},
                                      {"fingermotion", SDL_FINGERMOTION},
                                      {"fingerup", SDL_FINGERUP}};
  SDL_Event e{};
  bool known = false;
  if (std::strcmp(kind, "keyboard") == 0) {
    e = MakeKeyboardHeightEvent(int32_t(a));
    known = true;
  } else if (std::strcmp(kind, "pinch") == 0) {
    e = MakePinchEvent(a);
    known = true;
  } else if (std::strcmp(kind, "pan") == 0 || std::strcmp(kind, "paninertia") == 0) {
    // Only "pan" and "paninertia" reach this line, so the character at index 3 tells them apart:
    // the end of the text for the first, 'i' for the second.
    e = MakePanEvent(kind[3] == '\0' ? kEventPan : kEventPanInertia, a, b);
    known = true;
  }
  for (const Gesture& g : kGestures) {
    if (known || std::strcmp(kind, g.name) != 0) continue;
    // Taps keep window pixels, while the raw finger types go through Finger to be normalised.
    e = IsGesture(g.type) ? MakeTapEvent(g.type, a, b) : Finger(g.type, a, b);
    known = true;
  }
  if (!known) {
    LogWarn("TestHook_PostTouch: unknown kind \"%s\"", kind);
    lua_pushboolean(L, 0);
    return 1;
  }
  const bool queued = Push(e);
  LogInfo("TestHook_PostTouch(%s, %g, %g)%s", kind, double(a), double(b), queued ? "" : ": not queued");
  lua_pushboolean(L, queued ? 1 : 0);
  return 1;
}

int MenuInputState(lua_State* L) {
  lua_pushboolean(L, IsTextEditFocused() ? 1 : 0);
  const CVideo* video = vortan::ProcessVideo();
  // Without a video the top reads as 0, the same as a picture that is not lifted.
  const int32_t top = video ? video->m_nViewportTop : 0;
  lua_pushinteger(L, top);
  // The pointer lets a test hand the script a signal that changes nothing
  // in the menus.
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  lua_pushinteger(L, x);
  lua_pushinteger(L, y);
  return 4;
}

}  // namespace

void RegisterMenuTestHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_register(L, "TestHook_PostTouch", PostTouch);
  lua_register(L, "TestHook_MenuInputState", MenuInputState);
}

}  // namespace vortan::ui
