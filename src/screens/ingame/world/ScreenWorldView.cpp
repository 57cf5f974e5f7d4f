// The world screen's drawing and its view over the visible area: the frame, the view rectangle, the zoom limits and the area-map zoom, the interface's hiding and the party slot the panels show.
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "framework/core/CString.h"
#include "framework/core/Log.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuDraw.h"

namespace {

constexpr uint32_t kStrDateTime = 0xF004C3;

CGameArea* VisibleArea() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->GetVisibleArea() : nullptr;
}

}  // namespace

void CScreenWorld::Draw() {
  // A released pan goes on: each frame pans by the velocity's share of a
  // second, then the velocity decays until it is too small to move.
  if (const float vx = SavedPanX(), vy = SavedPanY(); vx != 0 || vy != 0) {
    const float rate = float(g_nMaxFrameRate > 0 ? g_nMaxFrameRate : 1);
    SetSavedPan(vx / rate, vy / rate);
    SDL_Event pan;
    std::memcpy(&pan, m_savedPanEvent, sizeof pan);
    SendEventToMenus(pan, false);
    const auto decay = [](float v) { return std::fabs(v * 0.75f) < 0.0001f ? 0.0f : v * 0.75f; };
    SetSavedPan(decay(vx), decay(vy));
  }
  // The game's pending save takes its picture in a drawn frame.
  CMerGame* game = vortan::GetGame();
  if (game != nullptr) game->ProcessPendingSave();
  // The container panel's grids read the loot table every drawn frame.
  UpdateContainerTables();
  // A newly shown area's first frames run the world's time again.
  if (CGameArea* shown = VisibleArea(); shown != nullptr && shown->m_nScrollHold > 0 && !m_bPaused)
    game->m_worldTimer.StartTime();
  // A scene of the automation mode shows its own area without a game.
  if (m_drawWorld) {
    m_drawWorld();
    return;
  }
  if (m_bGameStarting != 0) return;
  DrawVisibleArea();
}

void CScreenWorld::DrawVisibleArea() {
  // Only an area whose viewport has its tile layout draws.
  CGameArea* area = VisibleArea();
  const CMeridian* view = area != nullptr ? vortan::AreaMeridian(area) : nullptr;
  if (view == nullptr || view->m_bDrawReady == 0) return;
  area->m_pVideo = vortan::ProcessVideo();
  area->Render(area->m_pVideo);
}

void CScreenWorld::StartScroll(int32_t x, int32_t y, int16_t speed) {
  CMeridian* view = vortan::AreaMeridian(VisibleArea());
  if (view == nullptr || view->m_bDrawReady == 0) return;
  view->StartAutoScroll(CPoint(x, y));
  view->m_nAutoScrollSpeed = speed > 0 ? int16_t(int32_t(speed) * g_nMaxFrameRate / 24) : speed;
}

bool CScreenWorld::RenderSaveScreenshot(CGameArea* area, CVideo* target) {
  if (area == nullptr) area = VisibleArea();
  CMeridian* view = vortan::AreaMeridian(area);
  if (view == nullptr || view->m_bDrawReady == 0) return false;
  // Drawing an area that is not the shown one moves its viewport; the
  // picture must leave the view as the player had it.
  int32_t x = 0, y = 0;
  view->GetViewPosition(x, y);
  const CRect rect = view->m_viewportRect;
  area->m_pVideo = target;
  area->Render(target);
  view->SetViewportRect(rect);
  if (target != nullptr) target->SetScissorRect(rect);
  view->SetViewPosition(x, y, false);
  return true;
}

CRect CScreenWorld::GetViewRect() const {
  const CGameArea* area = VisibleArea();
  if (area == nullptr || area->m_pViewport == nullptr) return CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  return area->m_pViewport->GetViewportRect();
}

void CScreenWorld::OnWindowResized(int32_t width, int32_t height) {
  (void)width, (void)height;
  // The framework has set the new virtual screen; the zoom keeps its place
  // between the limits and the view its centre.
  CGameArea* area = VisibleArea();
  const float oldMin = CMeridian::MinZoom(), oldMax = CMeridian::MaxZoom();
  CMeridian::ComputeZoomLimits(g_nVirtualWidth, g_nVirtualHeight);
  if (area == nullptr || area->m_pViewport == nullptr) return;
  IAreaViewport& view = *area->m_pViewport;
  const float z = view.GetZoom();
  const float a = oldMax > 0 ? z / oldMax : 1.0f, b = oldMin > 0 ? z / oldMin : 1.0f;
  int32_t x = 0, y = 0;
  view.GetViewPosition(x, y);
  const CRect r = view.GetViewportRect();
  const int32_t cx = x + (r.right - r.left) / 2, cy = y + (r.bottom - r.top) / 2;
  view.SetZoom(std::fabs(1.0f - b) > std::fabs(1.0f - a) ? a * CMeridian::MaxZoom() : b * CMeridian::MinZoom());
  view.SetViewPosition(cx - (r.right - r.left) / 2, cy - (r.bottom - r.top) / 2, false);
}

void CScreenWorld::ZoomToAreaMap(uint8_t store) {
  if (m_zoom.active) {
    RemoveAreaMapZoom();
    return;
  }
  CGameArea* area = VisibleArea();
  if (area == nullptr || area->m_pViewport == nullptr) return;
  IAreaViewport& view = *area->m_pViewport;
  const CRect r = view.GetViewportRect();
  const float z = view.GetZoom();
  const float h = float(vortan::world::EvaluateNumber(
      "(Meridian_GetArea and select(4, Meridian_GetArea('AREA_MAP_BACKGROUND'))) or 0"));
  const float wDiv = float(r.right - r.left), hDiv = float(r.bottom - r.top) - h * z;
  // A view with no room left for the area would give an endless zoom.
  if (wDiv <= 0 || hDiv <= 0) {
    vortan::LogWarn("world: no room for the area map zoom (%g x %g)", double(wDiv), double(hDiv));
    return;
  }
  const float wRatio = float(area->m_nAreaWidth) / wDiv, hRatio = float(area->m_nAreaHeight) / hDiv;
  const float factor = hRatio > wRatio ? hRatio : wRatio;
  if (factor > 0.999f && factor < 1.001f) return;
  int32_t x = 0, y = 0;
  view.GetViewPosition(x, y);
  m_zoom.active = true;
  m_zoom.step = 0;
  m_zoom.from = z;
  m_zoom.to = z * factor;
  m_zoom.fromRect = r;
  m_zoom.fromCentre = CPoint(x + (r.right - r.left) / 2, y + (r.bottom - r.top) / 2);
  m_zoom.toCentre = CPoint(area->m_nAreaWidth / 2, int32_t(float(area->m_nAreaHeight / 2) - h * 0.5f * factor));
  if (store != 0) {
    m_zoom.storedRect = r;
    m_zoom.storedCentre = m_zoom.fromCentre;
    m_zoom.storedZoom = z;
  }
}

void CScreenWorld::RemoveAreaMapZoom() {
  m_zoom.from = m_zoom.to;
  m_zoom.fromCentre = m_zoom.toCentre;
  m_zoom.to = m_zoom.storedZoom;
  m_zoom.toCentre = m_zoom.storedCentre;
  if (m_zoom.active) {
    m_zoom.step = 10 - m_zoom.step;
  } else {
    m_zoom.active = true;
    m_zoom.step = 0;
  }
}

void CScreenWorld::HideInterface() {
  if (!vortan::ui::IsWorldGuiHidden()) vortan::ui::SetWorldGuiHidden(true);
}

void CScreenWorld::UnhideInterface() {
  if (vortan::ui::IsWorldGuiHidden()) vortan::ui::SetWorldGuiHidden(false);
}

const char* CScreenWorld::GetCurrentTimeString() {
  Record("GetCurrentTimeString");
  const CMerGame* game = vortan::GetGame();
  CString text;
  if (game != nullptr) CTimerWorld::FormatDateTime(game->m_worldTimer.m_gameTime, kStrDateTime, text);
  m_timeText = text.GetString();
  return m_timeText.c_str();
}

void CScreenWorld::SetHighlightEnabled(bool on) {
  Record("SetHighlightEnabled", on);
  m_bHighlightEnabled = on ? 1 : 0;
  vortan::world::SetGlobalNumber("highlightButtonToggle", m_bHighlightEnabled);
}

bool CScreenWorld::IsHighlightActive() const {
  if (m_bHighlightEnabled == 0) return false;
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return host == nullptr || host->ActiveEngine() == this;
}

int16_t CScreenWorld::GetSelectedPartySlot() {
  const CMerGame* game = vortan::GetGame();
  int16_t slot = 0;
  if (game != nullptr) {
    const vortan::GameServices s = vortan::CurrentGameServices();
    if (game->m_selectionGroup.GetCount() == 0) {
      for (int32_t i = 0; i < CMerGame::kPartySlots && i < game->m_nPartySize; ++i) {
        const CAreaObject* member = vortan::ResolveObject(game->GetCharacterSlotId(i));
        if (member == nullptr) continue;
        if (vortan::SessionActive(s) && member->m_remotePlayerId != vortan::LocalPlayerId(s)) continue;
        slot = int16_t(i);
        break;
      }
    } else {
      const int32_t first = game->GetCharacterSlot(game->m_selectionGroup.GetFirstId());
      slot = first >= 0 ? int16_t(first) : int16_t(0);
    }
  }
  m_nSelectedSlot = slot;
  return slot;
}

void CScreenWorld::OnPortraitLClick(int16_t slot) {
  if (CMerGame* game = vortan::GetGame(); game != nullptr && slot >= 0) game->SelectPortrait(uint16_t(slot));
}
