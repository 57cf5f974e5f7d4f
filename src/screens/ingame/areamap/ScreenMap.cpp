// The area map screen's entry and exit, the shown area, the picture with its fog, markers and view frame, scrolling, the mouse, the portraits and the keys.
#include "screens/ingame/areamap/ScreenMap.h"

#include <SDL2/SDL_events.h>
#include <lua.hpp>

#include <algorithm>

#include "area/GameArea.h"
#include "area/viewport/Meridian.h"
#include "area/viewport/ViewportSeams.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/VideoHelpers.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ingame/InGameSteps.h"
#include "ui/MenuEngine.h"
#include "ui/MenuEvents.h"
#include "ui/MenuInput.h"
#include "ui/MenuMouse.h"

namespace {

constexpr int32_t kEscapeKey = 27;
constexpr int32_t kSpaceKey = 32;
constexpr int32_t kPrintScreenKey = 0x40000046;
// SDL key codes: for keys without a character, SDL sets bit 0x40000000 on the scancode.
constexpr int32_t kRightKey = 0x4000004F, kLeftKey = 0x40000050, kDownKey = 0x40000051, kUpKey = 0x40000052;
constexpr int32_t kLastMapBinding = 61;
constexpr int32_t kRestBinding = 32;
// Bindings 56 up to kLastMapBinding (61) stand for party slots 0..5, by subtracting this number.
constexpr int32_t kFirstPortraitBinding = 56;
constexpr int32_t kDestinationCursor = 20;
constexpr uint32_t kViewFrameColour = 0x00FF00;
// A diagonal step of 14 on both axes covers about 19.8 pixels, so scrolling runs at nearly the
// same speed in all directions.
constexpr int32_t kScrollStep = 20, kDiagonalStep = 14;
constexpr uint16_t kExtendedNightFlag = 0x40;
constexpr int32_t kMosType = 1004;

int32_t Wd(const CRect& r) { return r.right - r.left; }
int32_t Ht(const CRect& r) { return r.bottom - r.top; }

bool SessionRunning() { return vortan::SessionActive(vortan::CurrentGameServices()); }

CMerGame* Game() { return vortan::GetScreenBaseLinks().game; }

bool PausingMap() {
  const CMerGame* game = Game();
  return game != nullptr && game->m_options.m_bPausingMap != 0;
}

// The party member of a joining index, when it exists.
CGameSprite* PartyMember(int32_t index) {
  const CMerGame* game = Game();
  return game != nullptr ? vortan::ResolveCreature(game->GetCharacterSlotId(index)) : nullptr;
}

// An empty name is refused before the resource lookup.
bool MosExists(const std::string& name) { return !name.empty() && dimmHasResource(name.c_str(), kMosType); }

void SetLuaNumber(const char* name, double value) {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushnumber(L, value);
    lua_setglobal(L, name);
  }
}

// The scroll step of a direction (0 up, clockwise to 7 up-left).
CPoint ScrollDelta(int32_t direction) {
  // World y grows downwards, so up is the negative step. Any number outside 0..7 yields no
  // movement.
  switch (direction) {
    case 0: return {0, -kScrollStep};
    case 1: return {kDiagonalStep, -kDiagonalStep};
    case 2: return {kScrollStep, 0};
    case 3: return {kDiagonalStep, kDiagonalStep};
    case 4: return {0, kScrollStep};
    case 5: return {-kDiagonalStep, kDiagonalStep};
    case 6: return {-kScrollStep, 0};
    case 7: return {-kDiagonalStep, -kDiagonalStep};
    default: return {0, 0};
  }
}

}  // namespace

CScreenMap::CScreenMap() { BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize); }

// Party members can stand in different areas, so the selected member's area comes first. The
// game's visible area is used when that slot has no creature or the creature has no area.
CGameArea* CScreenMap::ActivationArea() {
  CMerGame* game = Game();
  if (game == nullptr) return nullptr;
  if (CGameSprite* member = PartyMember(GetSelectedPartySlot()); member != nullptr && member->m_pArea != nullptr)
    return member->m_pArea;
  return game->GetVisibleArea();
}

// Sets up the Lua value, the area and the cursor before the menu is pushed, then zooms the world
// view out. OnDeactivate takes back the menu and the zoom.
void CScreenMap::OnActivate() {
  const vortan::ScreenBaseLinks& links = vortan::GetScreenBaseLinks();
  CMerGame* game = links.game;
  SetLuaNumber("showNotes", game != nullptr && game->m_bShowNotes != 0 ? 1 : 0);
  LoadAreaMap(ActivationArea());
  const int32_t cursor = HasDestination() ? kDestinationCursor : 0;
  if (HasDestination()) vortan::ui::ClearMenuFocus();
  if (links.cursor != nullptr) links.cursor->SetCursor(cursor, false, -1);
  SetCursorKind(cursor);
  CScreenWorld* world = links.world;
  // When the map is not set to pause the game, the world timer is started here, but only if the
  // world was not already paused.
  if (!PausingMap() && world != nullptr && !world->CheckIfPaused() && game != nullptr)
    game->m_worldTimer.StartTime();
  PushMenuByName("AREA_MAP");
  if (world != nullptr) world->ZoomToAreaMap(1);
}

void CScreenMap::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  PopMenuByName("AREA_MAP");
  if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) world->RemoveAreaMapZoom();
}

// Loading a null area drops the picture and markers but keeps m_pArea, so that pointer is cleared
// separately. The cast is needed because a bare nullptr would fit both LoadAreaMap overloads.
void CScreenMap::ResetGameState() {
  m_nSelectedSlot = 0;
  LoadAreaMap(static_cast<CGameArea*>(nullptr));
  m_pArea = nullptr;
  ClearDestination();
  const CMerGame* game = Game();
  m_bShowExplored = game != nullptr && game->m_options.m_bRenderExploredMap != 0 ? 1 : 0;
}

void CScreenMap::ClearDestination() {
  m_nMapTargetObject = -1;
  m_nMapTargetValue = 0;
  m_nMapTargetFlag = 0;
}

// The search runs through all loaded areas, so the last match would win. An unknown or null name
// logs a warning and then clears the picture through the null-area path.
void CScreenMap::LoadAreaMap(const char* areaName) {
  const CMerGame* game = Game();
  CGameArea* found = nullptr;
  if (game != nullptr && areaName != nullptr)
    for (CGameArea* a : game->m_gameAreas)
      if (a != nullptr && a->m_resRef == CResRef(areaName)) found = a;
  if (found == nullptr) vortan::LogWarn("area map: no loaded area \"%s\"", areaName != nullptr ? areaName : "");
  LoadAreaMap(found);
}

// Checks that m_pArea is still among the game's loaded areas. Only the addresses are compared, so
// a pointer to an area that has gone is never followed; it is forgotten together with its picture
// and markers. Call this before using m_pArea in any method that can run after areas have been
// unloaded.
CGameArea* CScreenMap::ShownArea() {
  if (m_pArea == nullptr) return nullptr;
  const CMerGame* game = Game();
  if (game != nullptr)
    for (const CGameArea* a : game->m_gameAreas)
      if (a == m_pArea) return m_pArea;
  m_pArea = nullptr;
  m_resMap.clear();
  m_bMapLoaded = 0;
  m_nMarkers = 0;
  return nullptr;
}

// Loads the picture, tint, markers and view frame for one area. With a null area, the picture and
// markers go but m_pArea stays. An area without a picture still becomes the shown one, with
// markers and frame filled in; DrawAreaMap then returns false because m_bMapLoaded is 0.
void CScreenMap::LoadAreaMap(CGameArea* area) {
  // Must come before the old area's notes are hidden, since that step follows m_pArea.
  ShownArea();
  if (area == nullptr) {
    m_resMap.clear();
    m_bMapLoaded = 0;
    m_nMarkers = 0;
    return;
  }
  // Notes leave the map only when the area really changes; reloading the same area leaves them
  // shown.
  if (m_pArea != nullptr && m_pArea != area) m_pArea->m_mapNotes.HideFromMap();
  m_pArea = area;
  // For example, an area "XX01N" with the flag set and no picture of that name falls back to
  // "XX01". If that is missing too, no map is loaded.
  std::string name = area->m_resRef.ToString().GetString();
  // An area with night tiles names its night map with a trailing "N"; when
  // only the day map exists it is shown instead.
  if ((area->m_nAreaTypeFlags & kExtendedNightFlag) != 0 && !name.empty() && (name.back() == 'N' || name.back() == 'n') &&
      !MosExists(name))
    name.pop_back();
  if (!MosExists(name)) {
    m_resMap.clear();
    m_bMapLoaded = 0;
  } else {
    m_resMap = name;
    m_mosMap.SetResRef(CResRef(name.c_str()));
    // The viewport's tint darkens the map of a day-and-night area at night;
    // every other map is drawn white.
    const CMeridian* view = vortan::AreaMeridian(area);
    // Both the area's day-and-night flag and the night lighting state are required. Without a
    // meridian view the tint is plain white.
    const bool atNight = view != nullptr && (view->m_areaFlags & CMeridian::kFlagDayNight) != 0 &&
                         (view->GetLightingState() & CMeridian::kNight) != 0;
    m_rgbMapTint = view != nullptr ? view->ComputeTint(!atNight) : 0xFFFFFF;
    m_bMapLoaded = 1;
  }
  m_nMarkers = 0;
  // Markers are packed: if only party slots 0, 2 and 3 are in this area, they fill markers 0..2. A
  // marker's index is therefore not a party slot, and later updates must match by creature id.
  for (int32_t i = 0; i < kMarkerSlots; ++i)
    if (CGameSprite* member = PartyMember(i); member != nullptr && member->m_pArea == area)
      m_markers[m_nMarkers++] = {member->m_pos.x, member->m_pos.y, member->m_id};
  for (int32_t i = m_nMarkers; i < kMarkerSlots; ++i) m_markers[i] = Marker{};
  int32_t vx = 0, vy = 0;
  area->m_pViewport->GetViewPosition(vx, vy);
  const CRect r = area->m_pViewport->GetViewportRect();
  // The frame is in world coordinates: the view position plus the size of the viewport rectangle.
  m_rView = CRect(vx, vy, vx + Wd(r), vy + Ht(r));
  // A frame reaching past the last pixel moves back by one with its size unchanged: in an area
  // 1000 wide, right = 1000 becomes 999.
  if (m_rView.right > area->m_nAreaWidth - 1) --m_rView.left, --m_rView.right;
  if (m_rView.bottom > area->m_nAreaHeight - 1) --m_rView.top, --m_rView.bottom;
  // The test keeps a reload of the same area from showing its notes a second time.
  if (area->m_mapNotes.m_bShown == 0) area->m_mapNotes.ShowOnMap();
}

// Gives a point relative to the picture's own top left corner, not to the screen. Without a loaded
// picture or with an area of no size it returns (0, 0), which also avoids dividing by zero.
CPoint CScreenMap::MapPointFromWorld(int32_t x, int32_t y) {
  ShownArea();
  int32_t w = 0, h = 0;
  if (m_pArea == nullptr || m_bMapLoaded == 0 || !m_mosMap.GetSize(w, h) || m_pArea->m_nAreaWidth <= 0 ||
      m_pArea->m_nAreaHeight <= 0)
    return {0, 0};
  // The product is taken in 64 bits so that it cannot overflow. A picture 400 wide for an area
  // 3000 wide puts world x 1500 at 400 * 1500 / 3000 = 200.
  return {int32_t(int64_t(w) * x / m_pArea->m_nAreaWidth), int32_t(int64_t(h) * y / m_pArea->m_nAreaHeight)};
}

// Draws in layers: picture, unexplored cells, party markers, then the view frame, so each lies
// over the one before. Returns false when there is no picture to draw.
bool CScreenMap::DrawAreaMap(const CRect& rect) {
  ShownArea();
  int32_t pw = 0, ph = 0;
  if (m_bMapLoaded == 0 || m_pArea == nullptr || !m_mosMap.GetSize(pw, ph)) return false;
  const int32_t w = Wd(rect), h = Ht(rect);
  // Centres the picture: one 400 wide in a rectangle 600 wide starts 100 pixels from its left
  // edge.
  const int32_t x = rect.left + ((w - pw) >> 1), y = rect.top + ((h - ph) >> 1);
  const CRect drawn(x, y, x + std::min(w, pw), y + std::min(h, ph));
  if (drawn == CRect()) return true;
  m_mosMap.m_tintColor = m_rgbMapTint;
  m_mosMap.Render(drawn.left, drawn.top, drawn, kDrawFlags);

  // The cells not yet explored, each over its share of the picture.
  const CAreaVisionMap& vision = m_pArea->m_visionMap;
  const int32_t cols = vision.m_nWidth, rows = vision.m_nHeight, dw = Wd(drawn), dh = Ht(drawn);
  if (cols > 0 && rows > 0)
    for (int32_t row = 0; row < rows; ++row)
      for (int32_t col = 0; col < cols; ++col) {
        const uint32_t colour = vision.GetMapCellColour(row * cols + col);
        // The top byte is the alpha; a cell with alpha 0 has nothing to cover.
        if ((colour >> 24) == 0) continue;
        // Each edge is computed from its column or row number rather than by adding a rounded cell
        // size, so neighbours share edges without gaps. Three columns over 100 pixels have edges
        // at 0, 33, 66 and 100.
        const CRect cell(drawn.left + dw * col / cols, drawn.top + dh * row / rows, drawn.left + dw * (col + 1) / cols,
                         drawn.top + dh * (row + 1) / rows);
        if (!cell.IsRectEmpty()) DrawFillRect(cell, drawn, colour);
      }

  CVideo* video = vortan::ProcessVideo();
  // The clip is shared drawing state, so it is saved here and put back after the markers, which
  // could otherwise leave later drawing cut to the map.
  const CRect oldClip = video != nullptr ? video->m_rClip : CRect();
  if (video != nullptr) video->SetClipRect(drawn);
  // Uses the positions stored in the markers, not the creatures' current ones; UpdateLogic
  // refreshes them. An id that no longer resolves is skipped.
  for (int32_t i = 0; i < m_nMarkers && i < kMarkerSlots; ++i)
    if (CGameSprite* member = vortan::ResolveCreature(m_markers[i].id))
      member->DrawAreaMapMarker(drawn, MapPointFromWorld(m_markers[i].x, m_markers[i].y));
  if (video != nullptr) video->SetClipRect(oldClip);

  // The lower bound of 1 guards the divisions below against an area of zero size.
  const int32_t aw = std::max(1, m_pArea->m_nAreaWidth), ah = std::max(1, m_pArea->m_nAreaHeight);
  // Scales the frame from world to picture: left = 500 in an area 2000 wide, drawn 400 wide, lies
  // 100 pixels from the picture's left edge.
  const CRect frame(drawn.left + int32_t(int64_t(m_rView.left) * dw / aw),
                    drawn.top + int32_t(int64_t(m_rView.top) * dh / ah),
                    drawn.left + int32_t(int64_t(m_rView.right) * dw / aw),
                    drawn.top + int32_t(int64_t(m_rView.bottom) * dh / ah));
  const uint32_t green = video != nullptr ? video->ApplyBrightnessContrast(kViewFrameColour) : kViewFrameColour;
  DrawRectOutline(frame, drawn, 0xFF000000u | green);
  return true;
}

// Converts through the game's visible area, which need not be m_pArea. Without a visible area the
// point comes back unchanged.
CPoint CScreenMap::ScreenToWorld(const CPoint& screen) const {
  const CMerGame* game = Game();
  CGameArea* visible = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (visible == nullptr) return screen;
  if (const CMeridian* view = vortan::AreaMeridian(visible)) return view->ScreenToWorldScaled(screen);
  // A viewport without zoom of its own: its plain conversion, held inside it.
  const IAreaViewport& view = *visible->m_pViewport;
  return view.ScreenToWorld(view.ClampToViewportRect(screen));
}

void CScreenMap::CenterViewAt(const CPoint& screen) {
  ShownArea();
  const CPoint world = ScreenToWorld(screen);
  if (m_pArea != nullptr) {
    const int32_t w = Wd(m_rView), h = Ht(m_rView);
    // The right and bottom edges are built from left and top plus the full size, so an odd size is
    // kept: width 101 around x 500 gives 450..551.
    m_rView = CRect(world.x - w / 2, world.y - h / 2, world.x - w / 2 + w, world.y - h / 2 + h);
  }
  // The world view itself is zoomed out over the whole area; it comes back
  // to this centre when the map closes.
  if (CScreenWorld* worldScreen = vortan::GetScreenBaseLinks().world) worldScreen->m_zoom.storedCentre = world;
}

void CScreenMap::UpdateLogic() {
  ShownArea();
  if (m_pArea != nullptr) m_pArea->m_mapNotes.PlaceWidgets();
  CScreenWorld* world = vortan::GetScreenBaseLinks().world;
  // Restores the zoomed-out view if it has been lost while the map is open.
  if (world != nullptr && !world->m_zoom.active) world->ZoomToAreaMap(0);
  if (m_nMapScrollDirection != kNoScroll && m_pArea != nullptr) {
    // The main view's frame moves over the area by the step, held inside
    // it; the world view follows when the map closes.
    const CPoint d = ScrollDelta(m_nMapScrollDirection);
    const int32_t w = Wd(m_rView), h = Ht(m_rView);
    // The inner max keeps the upper bound from falling below 0, since std::clamp needs ordered
    // bounds; a frame wider than the area stays at 0. In an area 1000 wide with a frame of 640, a
    // step right from 350 stops at 360.
    const int32_t left = std::clamp(m_rView.left + d.x, 0, std::max(0, m_pArea->m_nAreaWidth - w));
    const int32_t top = std::clamp(m_rView.top + d.y, 0, std::max(0, m_pArea->m_nAreaHeight - h));
    m_rView = CRect(left, top, left + w, top + h);
    if (world != nullptr) world->m_zoom.storedCentre = CPoint(left + w / 2, top + h / 2);
  }
  if (world != nullptr) world->UpdateWorld(0);
  SetCursorKind(HasDestination() ? kDestinationCursor : 0);
  // With a pausing map and no running session, marker refreshes end here; scrolling and the world
  // update above have already run.
  if (PausingMap() && !SessionRunning()) return;
  const CMerGame* game = Game();
  if (game == nullptr) return;
  // One party slot is served per frame: with six slots, frame 20 looks at slot 2. A set bit in
  // m_nPartyMarkerRefresh waits until its slot's turn comes.
  const int32_t n = int32_t(game->m_nFrameCounter % kMarkerSlots);
  if ((m_nPartyMarkerRefresh & (1u << n)) == 0) return;
  // The bit is used up before the area test, so a request for a member in another area is dropped
  // rather than retried.
  m_nPartyMarkerRefresh &= ~(1u << n);
  CGameSprite* member = PartyMember(n);
  if (member == nullptr || member->m_pArea != m_pArea || m_pArea == nullptr) return;
  // Only an existing marker moves. A member who has just entered the area gets one at the next
  // LoadAreaMap.
  for (int32_t i = 0; i < m_nMarkers; ++i)
    if (m_markers[i].id == member->m_id) {
      m_markers[i].x = member->m_pos.x;
      m_markers[i].y = member->m_pos.y;
    }
}

void CScreenMap::Draw() {
  // Runs ahead of the area check, so a pending save does not depend on there being an area to
  // draw.
  vortan::ingame::RunPendingSave();
  CMerGame* game = Game();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  if (area == nullptr) return;
  const CMeridian* view = vortan::AreaMeridian(area);
  if (view != nullptr && view->m_bDrawReady != 0) {
    // The area gets its video before rendering, and the scissor is on only around that call.
    area->m_pVideo = vortan::ProcessVideo();
    EnableScissor();
    area->RenderToTarget();
    DisableScissor();
  }
}

bool CScreenMap::SendEventToMenus(const SDL_Event& event, bool flag) {
  (void)flag;
  // Only a positive pinch amount is taken here, and it acts as panel button 0, like a double click
  // or the wheel. Other events go to the menus.
  if (event.type == vortan::ui::kEventPinch && vortan::ui::PinchAmountOf(event) > 0.0f) {
    OnLeftPanelButtonClick(0);
    return true;
  }
  const CRect screen(0, 0, g_nVirtualWidth, g_nVirtualHeight);
  return ::DispatchMouseToMenus(event, screen);
}

bool CScreenMap::WorldPointExplored(const CPoint& world) const {
  return m_pArea != nullptr && m_pArea->m_visionMap.IsCellExplored(m_pArea->m_visionMap.GetCellIndex(world));
}

void CScreenMap::OnLeftButtonDoubleClick(int32_t, int32_t) { OnLeftPanelButtonClick(0); }

void CScreenMap::OnLeftButtonDown(int32_t, int32_t) {
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(true);
}

// A click on the map recentres the view in any case. When a destination is being chosen, it also
// reveals the clicked point and returns to the world screen.
void CScreenMap::OnLeftButtonUp(int32_t x, int32_t y) {
  ShownArea();
  if (vortan::ui::IsPointOverMenuItem(x, y)) return;
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(false);
  CenterViewAt(CPoint(x, y));
  if (!HasDestination() || m_pArea == nullptr) return;
  const CPoint world = ScreenToWorld(CPoint(x, y));
  // An unexplored point is refused unless m_nMapTargetFlag is set. The destination is kept then,
  // so another point can be clicked.
  if (m_nMapTargetFlag == 0 && !WorldPointExplored(world)) return;
  // If the object no longer exists, nothing is revealed, but the choice still ends and the screen
  // still changes.
  if (CAreaObject* object = vortan::ResolveObject(m_nMapTargetObject))
    m_pArea->AddVisionReveal(object, world.x, world.y, m_nMapTargetValue);
  // Comes after the reveal, which reads the target values, and before the switch, so the choice
  // does not survive into the next opening of the map.
  ClearDestination();
  if (CScreenWorld* worldScreen = vortan::GetScreenBaseLinks().world) SwitchToEngine(worldScreen);
}

void CScreenMap::OnRightButtonDown(int32_t x, int32_t y) {
  if (CGameCursor* cursor = vortan::GetScreenBaseLinks().cursor) cursor->SetPressed(true);
  OnMapAddNote(x, y);
}

void CScreenMap::OnMouseWheel(int32_t direction, int32_t, int32_t, int32_t) {
  if (direction != 0) OnLeftPanelButtonClick(0);
}

void CScreenMap::OnPortraitLClick(int16_t slot) {
  CMerGame* game = Game();
  if (game == nullptr || slot < 0 || slot >= game->m_nPartySize) return;
  const int16_t old = m_nSelectedSlot;
  m_nSelectedSlot = slot;
  game->SelectPortrait(uint16_t(slot));
  const int32_t oldId = game->GetCharacterSlotId(old);
  CGameSprite* before = vortan::ResolveCreature(oldId);
  // An id of -1 means the old slot was empty and goes on to reload. A valid id whose creature
  // cannot be found stops here.
  if (oldId != -1 && before == nullptr) return;
  CGameSprite* now = PartyMember(slot);
  if (now == nullptr) return;
  // Members in the same area share the map, so the picture and the scrolled frame are left alone.
  if (before != nullptr && before->m_pArea == now->m_pArea) return;
  LoadAreaMap(ActivationArea());
}

void CScreenMap::Hook61(int32_t index) {
  ShownArea();
  CGameSprite* member = PartyMember(index);
  if (member == nullptr || m_pArea == nullptr || member->m_pArea != m_pArea) return;
  const CRect r = m_pArea->m_pViewport->GetViewportRect();
  CenterViewAt(CPoint(member->m_pos.x - Wd(r) / 2, member->m_pos.y - Ht(r) / 2));
}

void CScreenMap::OnRestButtonClick() {
  // The qualified name calls the CScreenOptions version itself, without virtual dispatch.
  if (CScreenOptions* options = vortan::GetScreenBaseLinks().options) options->CScreenOptions::OnRestButtonClick();
}

// Arrows combine into the eight directions while they are held.
void CScreenMap::MoveScroll(int32_t key, bool down) {
  // A reference to the member, so the assignment below changes the scroll state. Here 8 means no
  // scrolling, and 0..7 are the directions of ScrollDelta.
  int32_t& d = m_nMapScrollDirection;
  struct Step {
    int32_t key, from, to;
  };
  // Each row is key, current direction, new direction. With Up held (0), pressing Right gives 1,
  // up-right; releasing Up then gives 2, right. A press opposite to the current direction has no
  // row and changes nothing.
  static constexpr Step kDown[] = {{kRightKey, 8, 2}, {kRightKey, 0, 1}, {kRightKey, 4, 3}, {kLeftKey, 8, 6},
                                   {kLeftKey, 0, 7},  {kLeftKey, 4, 5},  {kDownKey, 8, 4},  {kDownKey, 2, 3},
                                   {kDownKey, 6, 5},  {kUpKey, 8, 0},    {kUpKey, 2, 1},    {kUpKey, 6, 7}};
  static constexpr Step kUp[] = {{kRightKey, 2, 8}, {kRightKey, 1, 0}, {kRightKey, 3, 4}, {kLeftKey, 6, 8},
                                 {kLeftKey, 7, 0},  {kLeftKey, 5, 4},  {kDownKey, 4, 8},  {kDownKey, 5, 6},
                                 {kDownKey, 3, 2},  {kUpKey, 0, 8},    {kUpKey, 7, 6},    {kUpKey, 1, 2}};
  const Step* first = down ? std::begin(kDown) : std::begin(kUp);
  const Step* last = down ? std::end(kDown) : std::end(kUp);
  for (const Step* s = first; s != last; ++s)
    if (s->key == key && s->from == d) {
      d = s->to;
      return;
    }
}

void CScreenMap::OnKeyDown(int32_t count) {
  // Both bounds are needed: the count comes from the caller, while m_pressedKeys holds
  // kScreenKeymapSize entries.
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    if (key == kRightKey || key == kLeftKey || key == kDownKey || key == kUpKey) {
      MoveScroll(key, true);
      continue;
    }
    if (key == kEscapeKey) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) SwitchToEngine(world);
      continue;
    }
    if (key == kSpaceKey) {
      if (CScreenWorld* world = vortan::GetScreenBaseLinks().world) world->TogglePauseGame(1, 1, 0, 1, 0);
      continue;
    }
    if (key == kPrintScreenKey) {
      vortan::RequestScreenshot();
      continue;
    }
    const CMerGame* game = Game();
    if (game == nullptr) continue;
    int32_t id = 0;
    // Binding ids are slot numbers plus one, which leaves 0 for no match. The key and the Ctrl
    // state must both agree, and the first matching slot wins.
    for (int32_t entry = 0; entry < CKeyBindingTable::kSlots; ++entry)
      if (game->m_keyBindings.keys[entry] == key && game->m_keyBindings.second[entry] == int32_t(m_nCtrl)) {
        id = entry + 1;
        break;
      }
    if (id == 0 || id > kLastMapBinding) continue;
    switch (id) {
      case 1: OnLeftPanelButtonClick(3); break;
      case 2: OnLeftPanelButtonClick(4); break;
      case 3:
      case 5: OnLeftPanelButtonClick(0); break;
      case 4: OnLeftPanelButtonClick(2); break;
      case 6: OnLeftPanelButtonClick(5); break;
      case 7: OnLeftPanelButtonClick(6); break;
      case 8: OnLeftPanelButtonClick(7); break;
      case 9:
        if (SessionRunning()) OnLeftPanelButtonClick(8);
        break;
      case kRestBinding: OnRestButtonClick(); break;
      default:
        // Id 57 selects party slot 1. OnPortraitLClick refuses slots beyond the party's size; the
        // remaining ids below 56 do nothing here.
        if (id >= kFirstPortraitBinding) OnPortraitLClick(int16_t(id - kFirstPortraitBinding));
        break;
    }
  }
}

void CScreenMap::OnKeyUp(int32_t count) {
  for (int32_t i = 0; i < count && i < kScreenKeymapSize; ++i) {
    const int32_t key = m_pressedKeys[i];
    // Only arrows react to release; whatever other arrow is still held goes on scrolling along its
    // own axis.
    if (key == kRightKey || key == kLeftKey || key == kDownKey || key == kUpKey) MoveScroll(key, false);
  }
}
