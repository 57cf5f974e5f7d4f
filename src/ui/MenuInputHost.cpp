// The program's menu hosts over the application's host and the video object, and the reservation of the program's own event types.
#include "ui/MenuInputHost.h"

#include <SDL.h>

#include <cstring>

#include "framework/core/AppHost.h"
#include "framework/core/ScreenMetrics.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "render/font/FontManager.h"
#include "ui/MenuEvents.h"

namespace vortan::ui {

bool IMenuInputHost::IsTouchUI() { return GetAppHost().IsTouchUI(); }

CPoint IMenuInputHost::WindowToVirtual(int32_t x, int32_t y) {
  if (CVideo* video = ProcessVideo()) {
    int32_t vx = x, vy = y;
    video->WindowToVirtual(x, y, vx, vy);
    return CPoint(vx, vy);
  }
  return CPoint(x, y);
}

int32_t IMenuInputHost::VirtualToWindowY(int32_t d) {
  return ProcessVideo() ? int32_t(vortan::VirtualToWindowY(float(d))) : d;
}

CPoint IMenuInputHost::WindowSize() {
  int32_t w = g_nVirtualWidth, h = g_nVirtualHeight;
  CVideo* video = ProcessVideo();
  if (video && video->m_pWindow) SDL_GetWindowSize(video->m_pWindow, &w, &h);
  return CPoint(w, h);
}

void IMenuInputHost::SetViewportY(int32_t y) {
  // The video object counts its origin from the window's top, so a lift is
  // a negative origin; a positive one would push the edit further under the
  // keyboard. The pointer's mapping follows the same origin.
  if (CVideo* video = ProcessVideo()) video->SetViewportY(-y);
}

// The game's cursor keeps the state (the screens' host reaches it); its
// drawing shows the look.
void IMenuInputHost::SetCursorPressed(bool pressed) { MenuScreenHost().SetCursorPressed(pressed); }

void IMenuInputHost::PlayInterfaceSound(const char* resource) { GetAppHost().PlayInterfaceSound(resource); }

void IMenuInputHost::StartTextInput() {
  GetAppHost().StartTextInputIfScreenKeyboard();
  SDL_StartTextInput();
}

void IMenuInputHost::StopTextInput() {
  GetAppHost().StopTextInputIfScreenKeyboard();
  SDL_StopTextInput();
}

void IMenuInputHost::StopScreenKeyboard() { GetAppHost().StopTextInputIfScreenKeyboard(); }

void IMenuInputHost::ClearScreenModifierStates() { GetAppHost().ClearModifierKeyStates(); }

// No object registry is reachable from here: no portrait names a live
// object, so the event goes on to the screen.
bool IMenuInputHost::HoverPortraitObject(int64_t) { return false; }
bool IMenuInputHost::HasVisibleArea() { return false; }
void IMenuInputHost::SetAreaHoveredObject(int64_t) {}
// The inventory screen's cursor item is not reachable yet: nothing is
// picked up.
UiCursorItem IMenuInputHost::PickUpInventorySlot(int32_t, int32_t) { return UiCursorItem{}; }
void IMenuInputHost::OnMapMouseMove(int32_t, int32_t) {}
uint16_t IMenuInputHost::ModState() { return uint16_t(SDL_GetModState()); }

// Without the game there is no party, no creature and no area.
void IMenuInputHost::DrawPartyPortrait(int32_t, const CPoint&, const CPoint&, const CRect&, bool) {}
bool IMenuInputHost::ShownCreatureColors(bool, uint8_t*) { return false; }
CVidBitmap* IMenuInputHost::MasterPalette() { return nullptr; }
std::vector<uint32_t> IMenuInputHost::ColorChoiceColors(int32_t) { return {}; }
bool IMenuInputHost::PaperDollLayer(int32_t, CVidCell&, std::string&) { return false; }
bool IMenuInputHost::PaperDollCache(int32_t, std::string*& name, uint8_t*& colors) {
  name = nullptr;
  colors = nullptr;
  return false;
}
bool IMenuInputHost::AreaViewPosition(int32_t&, int32_t&) { return false; }
void IMenuInputHost::SetAreaViewPosition(int32_t, int32_t) {}

void IMenuScreenHost::SetCursorPressed(bool) {}
void IMenuScreenHost::ShowPlainCursor() {}
bool IMenuScreenHost::DrawActionButton(const CPoint&, const CRect&, bool, int32_t) { return false; }
void IMenuScreenHost::DrawActionButtonIcon(const CPoint&, const CRect&, bool, int32_t) {}
void IMenuScreenHost::DrawInventoryCounts(const CRect&) {}
void IMenuScreenHost::DrawMap(int32_t, const CRect&) {}
void IMenuScreenHost::DrawFrameTimes(const CRect&) {}
bool IMenuScreenHost::HasMovieScreen() { return false; }
void IMenuScreenHost::DrawMovieSubtitles(CWbmResource*, const char*, int32_t, const CRect&) {}

namespace {
IMenuScreenHost g_absentScreenHost;
IMenuScreenHost* g_screenHost = &g_absentScreenHost;
}  // namespace

IMenuScreenHost& MenuScreenHost() { return *g_screenHost; }
void SetMenuScreenHost(IMenuScreenHost* host) { g_screenHost = host ? host : &g_absentScreenHost; }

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
SDL_Event MakePanEvent(uint32_t kind, float dx, float dy) {
  SDL_Event e{};
  e.type = kind;
  SetPanMotion(e, dx, dy);
  return e;
}
void SetPanMotion(SDL_Event& e, float dx, float dy) {
  Put(e, 24, dx);
  Put(e, 28, dy);
}
int32_t KeyboardHeightOf(const SDL_Event& e) { return Get<int32_t>(e, 16); }
float PinchAmountOf(const SDL_Event& e) { return Get<float>(e, 28); }
float TapXOf(const SDL_Event& e) { return Get<float>(e, 16); }
float TapYOf(const SDL_Event& e) { return Get<float>(e, 20); }
float PanXOf(const SDL_Event& e) { return Get<float>(e, 24); }
float PanYOf(const SDL_Event& e) { return Get<float>(e, 28); }

}  // namespace vortan::ui
