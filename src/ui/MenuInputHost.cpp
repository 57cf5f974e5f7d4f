// The program's menu input host over the application object, and the reservation of the program's own event types.
#include "ui/MenuInputHost.h"

#include <SDL.h>

#include <cstring>

#include "screens/Engine.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "render/draw/Video.h"
#include "render/font/FontManager.h"
#include "screens/GameCursor.h"
#include "ui/MenuEvents.h"

namespace vortan::ui {

bool IMenuInputHost::IsTouchUI() { return g_pKestra && g_pKestra->IsTouchUI(); }

CPoint IMenuInputHost::WindowToVirtual(int32_t x, int32_t y) {
  if (g_pKestra && g_pKestra->m_pVideo) {
    int32_t vx = x, vy = y;
    g_pKestra->m_pVideo->WindowToVirtual(x, y, vx, vy);
    return CPoint(vx, vy);
  }
  return CPoint(x, y);
}

int32_t IMenuInputHost::VirtualToWindowY(int32_t d) {
  return g_pKestra && g_pKestra->m_pVideo ? int32_t(vortan::VirtualToWindowY(float(d))) : d;
}

CPoint IMenuInputHost::WindowSize() {
  int32_t w = g_nVirtualWidth, h = g_nVirtualHeight;
  if (g_pKestra && g_pKestra->m_pVideo && g_pKestra->m_pVideo->m_pWindow) {
    SDL_GetWindowSize(g_pKestra->m_pVideo->m_pWindow, &w, &h);
  }
  return CPoint(w, h);
}

void IMenuInputHost::SetViewportY(int32_t y) {
  // The video object counts its origin from the window's top, so a lift is
  // a negative origin; a positive one would push the edit further under the
  // keyboard. The pointer's mapping follows the same origin.
  if (g_pKestra && g_pKestra->m_pVideo) g_pKestra->m_pVideo->SetViewportY(-y);
}

// The game's cursor keeps the state; its drawing shows the look.
void IMenuInputHost::SetCursorPressed(bool pressed) {
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(pressed);
}

void IMenuInputHost::PlayInterfaceSound(const char* resource) {
  if (g_pVortanKestra) g_pVortanKestra->PlayInterfaceSound(resource);
}

void IMenuInputHost::StartTextInput() {
  if (g_pKestra) g_pKestra->StartTextInputIfScreenKeyboard();
  SDL_StartTextInput();
}

void IMenuInputHost::StopTextInput() {
  if (g_pKestra) g_pKestra->StopTextInputIfScreenKeyboard();
  SDL_StopTextInput();
}

void IMenuInputHost::StopScreenKeyboard() {
  if (g_pKestra) g_pKestra->StopTextInputIfScreenKeyboard();
}

void IMenuInputHost::ClearScreenModifierStates() {
  if (!g_pKestra || !g_pKestra->m_pActiveEngine) return;
  CVortanEngine* screen = g_pKestra->m_pActiveEngine;
  screen->SetCtrlKeyState(false);
  screen->SetShiftKeyState(false);
  screen->SetAltKeyState(false);
}

// No object registry is reachable from here yet: no portrait names a live
// object, so the event goes on to the screen.
bool IMenuInputHost::HoverPortraitObject(int64_t) { return false; }
bool IMenuInputHost::HasVisibleArea() { return false; }
void IMenuInputHost::SetAreaHoveredObject(int64_t) {}
// The inventory screen's cursor item is not reachable yet: nothing is
// picked up.
UiCursorItem IMenuInputHost::PickUpInventorySlot(int32_t, int32_t) { return UiCursorItem{}; }
void IMenuInputHost::OnMapMouseMove(int32_t, int32_t) {}
uint16_t IMenuInputHost::ModState() { return uint16_t(SDL_GetModState()); }

namespace {
IMenuInputHost g_defaultHost;
IMenuInputHost* g_programHost = &g_defaultHost;
IMenuInputHost* g_host = &g_defaultHost;
}  // namespace

IMenuInputHost& MenuInputHost() { return *g_host; }
void SetMenuInputHost(IMenuInputHost* host) { g_host = host ? host : g_programHost; }
void SetProgramMenuInputHost(IMenuInputHost* host) {
  const bool following = g_host == g_programHost;
  g_programHost = host ? host : &g_defaultHost;
  if (following) g_host = g_programHost;
}

bool ReserveMenuEventTypes() {
  static const uint32_t first = SDL_RegisterEvents(kReservedEventCount);
  return first == SDL_USEREVENT;
}

namespace {
template <class T>
void Put(SDL_Event& e, size_t offset, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + offset, &v, sizeof v);
}
template <class T>
T Get(const SDL_Event& e, size_t offset) {
  T v{};
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&e) + offset, sizeof v);
  return v;
}
}  // namespace

SDL_Event MakeKeyboardHeightEvent(int32_t height) {
  SDL_Event e{};
  e.type = kEventKeyboardHeight;
  Put(e, 16, height);
  return e;
}
SDL_Event MakePinchEvent(float amount) {
  SDL_Event e{};
  e.type = kEventPinch;
  Put(e, 28, amount);
  return e;
}
SDL_Event MakeTapEvent(uint32_t kind, float x, float y) {
  SDL_Event e{};
  e.type = kind;
  Put(e, 16, x);
  Put(e, 20, y);
  return e;
}
int32_t KeyboardHeightOf(const SDL_Event& e) { return Get<int32_t>(e, 16); }
float PinchAmountOf(const SDL_Event& e) { return Get<float>(e, 28); }
float TapXOf(const SDL_Event& e) { return Get<float>(e, 16); }
float TapYOf(const SDL_Event& e) { return Get<float>(e, 20); }

}  // namespace vortan::ui
