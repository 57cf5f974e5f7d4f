// The frame step: every queued SDL event to the menus first, then to the active screen; window size and mode.
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "audio/SoundMixer.h"
#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "framework/screen/KeyBindings.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/StopSignals.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/PvrzResource.h"
#include "render/draw/Draw.h"
#include "render/font/FontManager.h"
#include "render/draw/Video.h"

extern "C" {
#include <lua.h>
}

namespace {

// Touch events that a windowing layer with gestures posts in SDL's layout.
constexpr uint32_t kScrollGesture = 0x804;
constexpr uint32_t kDoubleTap = 0x806;
constexpr uint32_t kLongPress = 0x807;
// The same gestures as the program's own touch events (the menus' one
// reservation from SDL_USEREVENT): the pinch's amount at byte 28, a tap's
// window position at bytes 16 and 20. The menus take those they hit; the
// rest reach the screen here as the windowing layer's would.
constexpr uint32_t kOwnPinch = 0x8004;
constexpr uint32_t kOwnDoubleTap = 0x8006;
constexpr uint32_t kOwnSecondaryTap = 0x8007;
// The program's own request to end (posted by the menus' exit path).
constexpr uint32_t kExitEvent = 0x8001;

constexpr uint16_t kGuiMods = KMOD_LGUI | KMOD_RGUI;  // 0x0C00
constexpr uint16_t kAltMods = KMOD_LALT | KMOD_RALT;  // 0x0300

float EventFloat(const SDL_Event& e, size_t offset) {
  float v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&e) + offset, sizeof v);
  return v;
}

void ToVirtual(CKestra& k, int32_t wx, int32_t wy, int32_t& vx, int32_t& vy) {
  if (k.m_pVideo) {
    k.m_pVideo->WindowToVirtual(wx, wy, vx, vy);
  } else {
    vx = wx;
    vy = wy;
  }
}

bool WindowIsFullScreenOrMaximized(CKestra& k) {
  return k.m_pVideo && (k.m_pVideo->IsFullScreen() || k.m_pVideo->IsMaximized());
}

void SetOptionNumber(const char* section, const char* key, int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetOptionString(section, key, text);
}

// The saved position is the frame's, the window manager's decoration
// included: that is what the next start's window position places. SDL's
// move events carry the client area's position, which lies inside the
// frame, so saving it would move the window down and right by the
// decoration at every start. Without a window manager there is no frame
// and the two agree.
void SaveWindowPosition(CKestra& k, int32_t clientX, int32_t clientY) {
  int top = 0, left = 0;
  SDL_Window* window = k.m_pVideo ? k.m_pVideo->m_pWindow : nullptr;
  if (window == nullptr || SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SetOptionNumber("Window", "x", clientX - left);
  SetOptionNumber("Window", "y", clientY - top);
}

void HandOverDrawableSize(CKestra& k) {
  int32_t w = 0, h = 0;
  if (!k.m_pVideo || !k.m_pVideo->ReadDrawableSize(w, h)) return;
  DrawSetScreenSize(w, h, k.m_pVideo->IsFullScreen());
}

// The frame is laid out for the size the window really has. SDL's size events
// carry the full-screen size it asked for even where no one carries the
// request out (no window manager), so every window event is followed by a
// look at the real drawable.
void FollowDrawableSize(CKestra& k) {
  int32_t w = 0, h = 0;
  if (!k.m_pVideo || !k.m_pVideo->ReadDrawableSize(w, h)) return;
  if (w != k.m_pVideo->m_nDrawableWidth || h != k.m_pVideo->m_nDrawableHeight) k.SetWindowSize(w, h);
}

void HandleWindowEvent(CKestra& k, CVortanEngine& screen, const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      screen.OnWindowExposed();
      break;
    case SDL_WINDOWEVENT_MOVED:
      if (!WindowIsFullScreenOrMaximized(k)) SaveWindowPosition(k, w.data1, w.data2);
      break;
    case SDL_WINDOWEVENT_RESIZED:
      screen.OnWindowResized(w.data1, w.data2);
      if (!WindowIsFullScreenOrMaximized(k)) {
        SetOptionNumber("Window", "w", w.data1);
        SetOptionNumber("Window", "h", w.data2);
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (k.m_pVideo) {
        int32_t dw = 0, dh = 0;
        if (k.m_pVideo->ReadDrawableSize(dw, dh)) k.SetWindowSize(dw, dh);
      }
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      SetOptionString("Window", "Maximized", "1");
      break;
    case SDL_WINDOWEVENT_RESTORED:
      SetOptionString("Window", "Maximized", "0");
      break;
    case SDL_WINDOWEVENT_ENTER:
      k.m_bMouseInside = 1;
      break;
    case SDL_WINDOWEVENT_LEAVE:
      SDL_ShowCursor(SDL_ENABLE);
      SDL_SetCursor(SDL_GetDefaultCursor());
      k.m_bMouseInside = 0;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      k.ResetInputState();
      if (k.m_pSoundMixer) k.m_pSoundMixer->SetMasterVolume(100);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The game is silent while in the background.
      if (k.m_pSoundMixer) k.m_pSoundMixer->SetMasterVolume(0);
      break;
    default:
      break;
  }
}

void SetModifierState(CVortanEngine& screen, SDL_Keycode key, uint16_t mods, bool down) {
  if (screen.WantsCtrlKey() && (key == SDLK_LCTRL || key == SDLK_RCTRL)) screen.SetCtrlKeyState(down);
  if (screen.WantsShiftKey() && (key == SDLK_LSHIFT || key == SDLK_RSHIFT)) screen.SetShiftKeyState(down);
  if (screen.WantsAltKey() && (key == SDLK_LALT || key == SDLK_RALT)) screen.SetAltKeyState(down);
  if (screen.WantsCapsLock()) screen.SetCapsLockState(mods & KMOD_CAPS);
}

void HandleKeyDown(CKestra& k, CVortanEngine& screen, const SDL_KeyboardEvent& e) {
  SDL_Keycode key = e.keysym.sym;
  uint16_t mods = e.keysym.mod;
  SetModifierState(screen, key, mods, true);

  // Alt+F4 is a close request wherever a window manager does not take it
  // first (it then never reaches us); without one, it must still close.
  if ((key == SDLK_q && (mods & kGuiMods)) || (key == SDLK_F4 && (mods & kAltMods))) {
    SDL_Event quit;
    SDL_zero(quit);
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  } else if ((key == SDLK_RETURN && (mods & kAltMods)) || (key == SDLK_f && (mods & kGuiMods))) {
    k.SetWindowMode();
    return;
  } else if ((key == SDLK_h || key == SDLK_m) && (mods & kGuiMods)) {
    return;  // the system's own
  }

  int16_t count = screen.GetKeyCount();
  CKeyBinding* table = screen.GetKeyTable();
  int32_t* buffer = screen.GetPressedKeyBuffer();
  if (!table || count <= 0) return;
  int32_t collected = 0;
  for (int16_t i = 0; i < count; ++i) {
    CKeyBinding& binding = table[i];
    if (binding.m_nKey == key) {
      // The buffer holds one entry per binding, so it cannot overflow.
      if (binding.CountKeyDown() && buffer) buffer[collected++] = key;
    } else {
      binding.m_nRepeatCount = 0;
    }
  }
  if (collected > 0) screen.OnKeyDown(collected);
}

// Shift+Print Screen hands the screenshot to the menus' Lua function; the
// stack is left as it was found whatever the function does.
bool RunScreenshotHook() {
  lua_State* L = vortan::LuaState();
  if (!L) return false;
  lua_getglobal(L, "loc_screenshot");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
    if (const char* message = lua_tostring(L, -1)) vortan::LogError("Error [%s]", message);
    lua_pop(L, 1);
  }
  return true;
}

void HandleKeyUp(CKestra& k, CVortanEngine& screen, const SDL_KeyboardEvent& e) {
  SDL_Keycode key = e.keysym.sym;
  uint16_t mods = e.keysym.mod;
  SetModifierState(screen, key, mods, false);

  if (key == SDLK_h || key == SDLK_m) {
    bool focused = k.m_pVideo && k.m_pVideo->m_pWindow && SDL_GetKeyboardFocus() == k.m_pVideo->m_pWindow;
    if ((mods & kGuiMods) || !focused) return;
  }
  if (key == SDLK_PRINTSCREEN && (mods & KMOD_SHIFT)) {
    if (RunScreenshotHook()) return;
  }

  int16_t count = screen.GetKeyCount();
  CKeyBinding* table = screen.GetKeyTable();
  int32_t* buffer = screen.GetPressedKeyBuffer();
  if (!table || count <= 0) return;
  int32_t collected = 0;
  for (int16_t i = 0; i < count; ++i) {
    if (table[i].m_nKey != key) continue;
    table[i].m_nRepeatCount = 0;
    if (buffer) buffer[collected++] = key;
  }
  if (collected > 0) screen.OnKeyUp(collected);
}

void HandleButtonDown(CKestra& k, CVortanEngine& screen, uint8_t button, int32_t x, int32_t y) {
  vortan::ButtonPress* press = nullptr;
  bool wants = false;
  switch (button) {
    case SDL_BUTTON_LEFT:
      press = &k.m_leftPress;
      wants = screen.WantsLeftButton();
      break;
    case SDL_BUTTON_MIDDLE:
      press = &k.m_middlePress;
      wants = screen.WantsMiddleButton();
      break;
    case SDL_BUTTON_RIGHT:
      press = &k.m_rightPress;
      wants = screen.WantsRightButton();
      break;
    default:
      return;
  }
  if (!wants) return;
  bool doubleClick = press->ticks < k.m_nDoubleClickTicks && std::abs(x - press->x) <= k.m_nDoubleClickWidth / 2 &&
                     std::abs(y - press->y) <= k.m_nDoubleClickHeight / 2;
  if (doubleClick) {
    // A third press starts a new click.
    press->ticks = k.m_nDoubleClickTicks;
    if (button == SDL_BUTTON_LEFT) screen.OnLeftButtonDoubleClick(x, y);
    else if (button == SDL_BUTTON_MIDDLE) screen.OnMiddleButtonDoubleClick(x, y);
    else screen.OnRightButtonDoubleClick(x, y);
    return;
  }
  if (button == SDL_BUTTON_LEFT) screen.OnLeftButtonDown(x, y);
  else if (button == SDL_BUTTON_MIDDLE) screen.OnMiddleButtonDown(x, y);
  else screen.OnRightButtonDown(x, y);
  press->x = x;
  press->y = y;
  press->ticks = 0;
}

void HandleButtonUp(CVortanEngine& screen, uint8_t button, int32_t x, int32_t y) {
  if (button == SDL_BUTTON_LEFT && screen.WantsLeftButton()) screen.OnLeftButtonUp(x, y);
  else if (button == SDL_BUTTON_MIDDLE && screen.WantsMiddleButton()) screen.OnMiddleButtonUp(x, y);
  else if (button == SDL_BUTTON_RIGHT && screen.WantsRightButton()) screen.OnRightButtonUp(x, y);
}

// Handles one event; false when the rest of the queue must be left alone.
bool HandleEvent(CKestra& k, SDL_Event& e) {
  CVortanEngine* active = k.m_pActiveEngine;
  if (active && active->SendEventToMenus(e, true)) return true;

  switch (e.type) {
    case SDL_QUIT:
      if (k.m_pVideo && k.m_pVideo->m_pWindow &&
          !(SDL_GetWindowFlags(k.m_pVideo->m_pWindow) & SDL_WINDOW_INPUT_FOCUS)) {
        SDL_RestoreWindow(k.m_pVideo->m_pWindow);
        SDL_RaiseWindow(k.m_pVideo->m_pWindow);
      }
      if (k.ConfirmQuit()) k.ShutDown(-1, nullptr, nullptr);
      return true;
    case SDL_APP_TERMINATING:
      k.ShutDown(-1, nullptr, nullptr);
      return false;
    case SDL_APP_LOWMEMORY:
      ReleasePvrzTextures();
      k.ReleaseAllEngines();
      return true;
    case SDL_DROPFILE:
      if (e.drop.file) k.ImportDroppedFile(e.drop.file);
      return true;
    case SDL_RENDER_DEVICE_RESET:
      // The textures and decoders of resident pictures, movies and fonts
      // died with the device; they are made again on their next use.
      dimmUnloadRenderResources();
      ReleasePvrzTextures();
      FontReloadAll();
      HandOverDrawableSize(k);
      return true;
    case kExitEvent:
      // Nothing after it in the queue is processed.
      k.ShutDown(-1, nullptr, nullptr);
      return false;
    default:
      break;
  }
  if (!active) return true;
  CVortanEngine& screen = *active;

  switch (e.type) {
    case SDL_WINDOWEVENT:
      HandleWindowEvent(k, screen, e.window);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(k, screen, e.key);
      break;
    case SDL_KEYUP:
      HandleKeyUp(k, screen, e.key);
      break;
    case SDL_TEXTINPUT:
      screen.OnTextInput(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (screen.WantsMouseMove()) {
        int32_t x, y;
        ToVirtual(k, e.motion.x, e.motion.y, x, y);
        if (x != k.m_nLastMouseX || y != k.m_nLastMouseY) {
          screen.OnMouseMove(x, y);
          k.m_nLastMouseX = x;
          k.m_nLastMouseY = y;
        }
      }
      break;
    case SDL_MOUSEBUTTONDOWN: {
      int32_t x, y;
      ToVirtual(k, e.button.x, e.button.y, x, y);
      HandleButtonDown(k, screen, e.button.button, x, y);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      int32_t x, y;
      ToVirtual(k, e.button.x, e.button.y, x, y);
      HandleButtonUp(screen, e.button.button, x, y);
      break;
    }
    case SDL_MOUSEWHEEL:
      if (screen.WantsMouseWheel()) screen.OnMouseWheel(e.wheel.y >= 0 ? 1 : 0, 1, k.m_nWheelStep, 0);
      break;
    case kScrollGesture:
    case kOwnPinch:
      if (!k.IsTouchUI() && screen.WantsMouseWheel()) {
        float dy = EventFloat(e, 28);
        if (dy < 0) screen.OnMouseWheel(0, 1, 1, 0);
        else if (dy > 0) screen.OnMouseWheel(1, 1, 1, 0);
      }
      break;
    case kDoubleTap:
    case kOwnDoubleTap: {
      const size_t at = e.type == kOwnDoubleTap ? 16 : 24;
      int32_t x, y;
      ToVirtual(k, static_cast<int32_t>(EventFloat(e, at)), static_cast<int32_t>(EventFloat(e, at + 4)), x, y);
      screen.OnLeftButtonDoubleClick(x, y);
      break;
    }
    case kLongPress:
    case kOwnSecondaryTap: {
      // A long press acts as a right click.
      const size_t at = e.type == kOwnSecondaryTap ? 16 : 24;
      int32_t x, y;
      ToVirtual(k, static_cast<int32_t>(EventFloat(e, at)), static_cast<int32_t>(EventFloat(e, at + 4)), x, y);
      screen.OnLeftButtonUp(x, y);
      screen.OnLeftButtonDown(x, y);
      screen.OnLeftButtonUp(x, y);
      screen.OnRightButtonDown(x, y);
      screen.OnRightButtonUp(x, y);
      break;
    }
    default:
      break;
  }
  return true;
}

}  // namespace

void CKestra::ProcessFrame() {
  if (int signal = vortan::StopSignalReceived()) {
    vortan::LogInfo("signal %d: ending the program", signal);
    StopInOrder();
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    bool goOn = HandleEvent(*this, e);
    // Also when the menus took the event: the layout must follow the window.
    if (goOn && e.type == SDL_WINDOWEVENT) FollowDrawableSize(*this);
    // SDL hands the dropped text to us, whoever took the event.
    if ((e.type == SDL_DROPFILE || e.type == SDL_DROPTEXT) && e.drop.file) SDL_free(e.drop.file);
    if (!goOn) return;
  }
}

void CKestra::SetWindowSize(int32_t width, int32_t height) {
  if (!m_pVideo) return;
  if (width <= 0 || height <= 0) {
    vortan::LogWarn("window size %dx%d ignored", width, height);
    return;
  }
  int32_t drawWidth = width, drawHeight = height;
  float a = static_cast<float>(width) / static_cast<float>(height);
  if (a < 1.25f) {
    a = 1.25f;
    height = static_cast<int32_t>(width * 4 / 5);
  }
  if (a > 2.6) {
    a = 2.6f;
    // In double precision: 720 * 2.6 must give 1872, not 1871.
    width = static_cast<int32_t>(height * 2.6);
  }
  m_pVideo->m_nWidth = width;
  m_pVideo->m_nHeight = height;

  int32_t scaleUI = GetOptionInt("Graphics", "Scale UI", m_bTouchUI ? 1 : 0);
  if (height < 768 || width < 1024 || (scaleUI != 0 && a >= 4.0f / 3.0f)) {
    g_nVirtualHeight = 768;
    g_nVirtualWidth = static_cast<int16_t>(a * 768.0f);
  } else {
    g_nVirtualWidth = static_cast<int16_t>(width);
    g_nVirtualHeight = static_cast<int16_t>(height);
  }

  if (m_pVideo->m_pWindow) {
    int32_t w = 0, h = 0;
    if (m_pVideo->ReadDrawableSize(w, h)) {
      drawWidth = w;
      drawHeight = h;
    }
    DrawSetScreenSize(drawWidth, drawHeight, m_pVideo->IsFullScreen());
  }
  m_pVideo->m_nDrawableWidth = drawWidth;
  m_pVideo->m_nDrawableHeight = drawHeight;
  m_pVideo->m_nViewportTop = (drawHeight - height) / 2;
  m_pVideo->m_nViewportLeft = (drawWidth - width) / 2;
  m_pVideo->ApplyViewport();
  vortan::LogInfo("Window: the frame is laid out as %d x %d in %d x %d (virtual screen %d x %d)", width, height,
                  drawWidth, drawHeight, g_nVirtualWidth, g_nVirtualHeight);

  LoadResolutionOptions();
  if (m_pActiveEngine) m_pActiveEngine->OnWindowExposed();
  // Glyphs are rasterised at window pixel sizes: a new scale needs new sheets.
  FontReloadAll();
}

void CKestra::SetWindowMode() {
  if (!m_pVideo || !m_pVideo->m_pWindow) return;
  SDL_Window* window = m_pVideo->m_pWindow;
  if (m_pVideo->IsFullScreen()) {
    SDL_SetWindowGrab(window, SDL_FALSE);
    SDL_SetWindowFullscreen(window, 0);
  } else {
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) SDL_SetWindowDisplayMode(window, &mode);
    SDL_RestoreWindow(window);
    SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN);
    SDL_SetWindowGrab(window, SDL_TRUE);
  }
  HandOverDrawableSize(*this);
  FontReloadAll();
  vortan::LogInfo("Window: switched to %s", m_pVideo->IsFullScreen() ? "full screen" : "a window");
  SetOptionString("Window", "Full Screen", m_pVideo->IsFullScreen() ? "1" : "0");
}

void CKestra::ResetInputState() {
  m_leftPress.ticks = m_rightPress.ticks = m_middlePress.ticks = m_nDoubleClickTicks;
  if (m_pActiveEngine) {
    int16_t count = m_pActiveEngine->GetKeyCount();
    CKeyBinding* table = m_pActiveEngine->GetKeyTable();
    for (int16_t i = 0; table && i < count; ++i) table[i].m_nRepeatCount = 0;
  }
  SDL_SetModState(KMOD_NONE);
}
