// The world screen's input: the gestures and middle drag of the event slot, and the mouse slots, which hand the zoomed point to the visible area.
#include <SDL2/SDL.h>

#include <cstring>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/TileSet.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/ScreenMetrics.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "screens/ScreenWorld.h"
#include "ui/MenuEngine.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInput.h"

namespace {

constexpr int32_t kModeDialog = 0x502;
// SDL's own: the render device was lost; a platform notice (on a desktop,
// SDL's locale change, whose value at byte 16 is always 0).
constexpr uint32_t kRenderDeviceReset = 0x2001;
constexpr uint32_t kPlatformNotice = 0x107;
static_assert(sizeof(SDL_Event) == 56, "the saved pan event is one SDL event record");

uint32_t U32At(const SDL_Event& e, size_t offset) {
  uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&e) + offset, sizeof v);
  return v;
}

// A gesture's float truncated to a screen distance: outside events carry
// any value, so NaN is 0 and the rest is held to +-2^30, which leaves room
// for the view arithmetic that follows.
int32_t Truncate(float v) {
  constexpr float kLimit = 1073741824.0f;
  if (!(v == v)) return 0;
  return int32_t(v < -kLimit ? -kLimit : v > kLimit ? kLimit : v);
}

// The pointer's last place on the virtual screen.
CPoint MousePoint() {
  int32_t x = 0, y = 0;
  vortan::GetAppHost().LastMousePosition(x, y);
  return CPoint(x, y);
}

// Every loaded area lets go of its tiles, then the game's cache drops its
// textures: the next frames take them afresh on the new device.
void EmptyTileCache() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  for (CGameArea* area : game->m_gameAreas)
    if (CMeridian* view = vortan::AreaMeridian(area)) view->InvalidateTileCache();
  GameTileCache().FreeAll();
}

void SetPressed(bool on) {
  if (vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor) cursor->m_bPressed = on, cursor->SetPressed(on);
}

bool TouchUI() { return vortan::GetAppHost().IsTouchUI(); }

}  // namespace

// The visible area while the world takes input (bit 0 of the interaction
// mode), else null.
CGameArea* CScreenWorld::InputArea() const {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || (game->m_nInteractionMode & 1) == 0) return nullptr;
  return game->GetVisibleArea();
}

CPoint CScreenWorld::ZoomedPoint(CGameArea& area, int32_t x, int32_t y) {
  const CMeridian* view = vortan::AreaMeridian(&area);
  if (view == nullptr || view->m_bDrawReady == 0) return CPoint(x, y);
  return view->ApplyZoomToPoint(CPoint(x, y));
}

bool CScreenWorld::SendEventToMenus(const SDL_Event& event, bool flag) {
  CGameArea* area = InputArea();
  if (event.type == vortan::ui::kEventPinch) {
    // The menus first: a scrolling list under the fingers takes it.
    if (CVortanEngine::SendEventToMenus(event, flag)) return true;
    if (area != nullptr) PinchZoom(*area, vortan::ui::PinchAmountOf(event));
    return true;
  }
  if (event.type == vortan::ui::kEventTap) {
    int32_t vx = 0, vy = 0;
    const int32_t wx = Truncate(vortan::ui::TapXOf(event)), wy = Truncate(vortan::ui::TapYOf(event));
    if (const CVideo* video = vortan::ProcessVideo()) video->WindowToVirtual(wx, wy, vx, vy);
    else vx = wx, vy = wy;
    if (::IsPointOverMenuItem(vx, vy)) return CVortanEngine::SendEventToMenus(event, flag);
    if (area != nullptr) {
      if (const CMeridian* view = vortan::AreaMeridian(area); view != nullptr && view->m_bDrawReady != 0)
        area->m_mouseWorld = view->ScreenToWorldScaled(CPoint(vx, vy));
      const CPoint p = ZoomedPoint(*area, vx, vy);
      area->OnLeftButtonDown(p);
      area->OnLeftButtonUp(p);
    }
    return true;
  }
  if (event.type == vortan::ui::kEventPan) {
    const CPoint mouse = MousePoint();
    if (::IsPointOverMenuItem(mouse.x, mouse.y)) return CVortanEngine::SendEventToMenus(event, flag);
    if (area != nullptr) PanView(*area, vortan::ui::PanXOf(event), vortan::ui::PanYOf(event));
    return true;
  }
  if (event.type == vortan::ui::kEventPanInertia) {
    // Kept for the drawn frames, which go on panning by it; the menus see a
    // plain pan.
    SDL_Event pan = event;
    pan.type = vortan::ui::kEventPan;
    std::memcpy(m_savedPanEvent, &pan, sizeof m_savedPanEvent);
    return CVortanEngine::SendEventToMenus(pan, flag);
  }
  if (event.type == kRenderDeviceReset) {
    EmptyTileCache();
  } else if (event.type == kPlatformNotice) {
    if (U32At(event, 16) == 0) vortan::ui::ClearMenuFocus();
  } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
    // The pointer left with the focus: the view stops scrolling at an edge.
    CMerGame* game = vortan::GetGame();
    if (CGameArea* visible = game != nullptr ? game->GetVisibleArea() : nullptr) visible->m_nScrollDirection = 0;
  } else if (event.type == SDL_MOUSEMOTION && m_bMiddleButtonDown != 0 && area != nullptr &&
             !::IsPointOverMenuItem(event.motion.x, event.motion.y)) {
    DragView(*area, float(event.motion.xrel), float(event.motion.yrel));
  }
  return CVortanEngine::SendEventToMenus(event, flag);
}

void CScreenWorld::PinchZoom(CGameArea& area, float factor) {
  IAreaViewport& view = *area.m_pViewport;
  float z = factor * view.GetZoom();
  if (!(z >= CMeridian::MinZoom())) z = CMeridian::MinZoom();  // NaN too
  if (z > CMeridian::MaxZoom()) z = CMeridian::MaxZoom();
  view.SetZoom(z);
}

void CScreenWorld::PanView(CGameArea& area, float xMotion, float yMotion) {
  if (area.m_dragRect.left != -1) {
    // A drag selection under the finger follows it.
    const CPoint mouse = MousePoint();
    const CPoint p(Truncate(float(mouse.x) + xMotion), Truncate(float(mouse.y) + yMotion));
    area.OnMouseMove(ZoomedPoint(area, p.x, p.y));
    return;
  }
  IAreaViewport& view = *area.m_pViewport;
  // The motion is in window pixels; the view moves in tenths of a virtual
  // pixel, scaled by the zoom.
  int32_t windowW = g_nVirtualWidth, windowH = g_nVirtualHeight;
  if (const CVideo* video = vortan::ProcessVideo(); video != nullptr && video->m_pWindow != nullptr) {
    int w = 0, h = 0;
    SDL_GetWindowSize(video->m_pWindow, &w, &h);
    if (w > 0 && h > 0) windowW = w, windowH = h;
  }
  const float scale = view.GetZoom() * 10.0f;
  const int32_t dx = Truncate(xMotion * scale * float(g_nVirtualWidth) / float(windowW));
  const int32_t dy = Truncate(yMotion * scale * float(g_nVirtualHeight) / float(windowH));
  int32_t x = 0, y = 0;
  view.GetViewPosition(x, y);
  view.SetViewPosition(x - dx / 10, y - dy / 10, true);
}

float CScreenWorld::SavedPanX() const {
  float v = 0;
  std::memcpy(&v, m_savedPanEvent + 24, sizeof v);
  return v;
}

float CScreenWorld::SavedPanY() const {
  float v = 0;
  std::memcpy(&v, m_savedPanEvent + 28, sizeof v);
  return v;
}

void CScreenWorld::SetSavedPan(float x, float y) {
  std::memcpy(m_savedPanEvent + 24, &x, sizeof x);
  std::memcpy(m_savedPanEvent + 28, &y, sizeof y);
}

void CScreenWorld::DragView(CGameArea& area, float xMotion, float yMotion) {
  IAreaViewport& view = *area.m_pViewport;
  const float z = view.GetZoom();
  const int32_t dx = Truncate(xMotion * 10.0f * z), dy = Truncate(yMotion * 10.0f * z);
  m_bMiddleButtonDragged = 1;
  int32_t x = 0, y = 0;
  view.GetViewPosition(x, y);
  view.SetViewPosition(x - dx / 10, y - dy / 10, true);  // with the smooth-scroll anchor
}

void CScreenWorld::OnSelectionButtonClick() {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area != nullptr) area->SetSelectionToggleMode(area->m_nSelectionToggleMode == 0 ? 1 : 0);
}

void CScreenWorld::OnMouseMove(int32_t x, int32_t y) {
  if (TouchUI()) return;
  if (CGameArea* area = InputArea()) area->OnMouseMove(ZoomedPoint(*area, x, y));
}

void CScreenWorld::OnLeftButtonDown(int32_t x, int32_t y) {
  if (!TouchUI()) {
    vortan::ui::ClearMenuFocus();
    if (CGameArea* area = InputArea()) area->OnLeftButtonDown(ZoomedPoint(*area, x, y));
  }
  SetPressed(true);
}

void CScreenWorld::OnLeftButtonUp(int32_t x, int32_t y) {
  CGameArea* area = InputArea();
  if (TouchUI() && (area == nullptr || area->m_pressPoint.x < 0)) return;
  SetPressed(false);
  if (area != nullptr) area->OnLeftButtonUp(ZoomedPoint(*area, x, y));
}

void CScreenWorld::OnLeftButtonDoubleClick(int32_t x, int32_t y) {
  if (CGameArea* area = InputArea()) area->CenterViewOnPoint(ZoomedPoint(*area, x, y));
  SetPressed(true);
}

void CScreenWorld::OnMiddleButtonDown(int32_t, int32_t) { m_bMiddleButtonDown = 1; }

void CScreenWorld::OnMiddleButtonUp(int32_t, int32_t) {
  CMerGame* game = vortan::GetGame();
  CGameArea* area = InputArea();
  if (m_bMiddleButtonDragged == 0 && area != nullptr && game->m_nInteractionMode != kModeDialog)
    area->m_pViewport->SetZoom(1.0f);
  m_bMiddleButtonDown = m_bMiddleButtonDragged = 0;
}

void CScreenWorld::OnRightButtonDoubleClick(int32_t, int32_t) { SetPressed(true); }

void CScreenWorld::OnRightButtonDown(int32_t x, int32_t y) {
  if (CGameArea* area = InputArea()) area->OnRightButtonDown(ZoomedPoint(*area, x, y));
}

void CScreenWorld::OnRightButtonUp(int32_t x, int32_t y) {
  if (CGameArea* area = InputArea()) area->OnRightButtonUp(ZoomedPoint(*area, x, y));
  SetPressed(false);
}

void CScreenWorld::OnMouseWheel(int32_t direction, int32_t, int32_t, int32_t) {
  // The pointer's place on the virtual screen.
  int wx = 0, wy = 0;
  SDL_GetMouseState(&wx, &wy);
  int32_t mx = wx, my = wy;
  if (const CVideo* video = vortan::ProcessVideo()) video->WindowToVirtual(wx, wy, mx, my);
  if (::IsPointOverMenuItem(mx, my)) return;
  if (CGameArea* area = InputArea()) {
    CMeridian* view = vortan::AreaMeridian(area);
    if (view != nullptr && view->m_bDrawReady != 0 && view->m_bZoomEnabled != 0) {
      float step = direction == 1 ? -0.05f : 0.05f;
      if (GetOptionInt("Game Options", "Reverse Mouse Wheel Zoom", 0) != 0) step = -step;
      const float before = view->m_fZoom;
      view->ChangeZoomBy(step);
      if (view->m_fZoom != before) view->KeepViewCentre();
    }
  }
  OnMouseMove(mx, my);
}
