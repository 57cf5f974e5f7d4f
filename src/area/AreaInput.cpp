// The area's mouse input: presses, moves, releases, the ground and edge clicks, drag selection and edge scrolling.
#include <SDL2/SDL_log.h>
#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/ButtonArray.h"
#include "ai/CScript.h"
#include "area/AreaObjectKinds.h"
#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "render/image/PolygonFill.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace {

// A press and a release make one click within this many pixels each way.
constexpr int32_t kClickSlop = 8;
// The header member holds the area file's bytes 0x008.. : the flags, then
// the four neighbours (name and link flags), north, east, south, west.
constexpr size_t kHeaderFlags = 0x0C;
constexpr size_t kHeaderNeighbours = 0x10;
// With this bit set in the header flags, a left release does not become edge travel, neither from
// a touch tap nor from the exit hover.
constexpr uint32_t kNoEdgeTravel = 0x40;

// Without a world screen the key counts as not held.
bool ShiftHeld() {
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->GetShiftKeyState();
}

bool CtrlHeld() {
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->GetCtrlKeyState();
}

CMerGame* Game() { return vortan::GetGame(); }

// Builds the value from single bytes, lowest first, so the offset needs no alignment and the
// host's byte order does not matter. The bytes 40 00 00 00 give 0x40.
uint32_t HeaderU32(const uint8_t* h, size_t off) {
  return uint32_t(h[off]) | uint32_t(h[off + 1]) << 8 | uint32_t(h[off + 2]) << 16 | uint32_t(h[off + 3]) << 24;
}

// The limit is inclusive and the corners may come in either order: a width of 8 is still a click,
// 9 is a drag. The unset rectangle (-1,-1,-1,-1) passes too, which is how a touch tap without a
// rectangle counts as a click.
bool IsClick(const CRect& r) {
  return std::abs(r.right - r.left) <= kClickSlop && std::abs(r.bottom - r.top) <= kClickSlop;
}

// Leaves a request in the game's cursor override. The left press reads it back: kind 4 there
// allows a formation preview.
void RequestCursor(uint8_t kind) {
  if (CMerGame* g = Game()) g->m_nCursorOverride = kind;
}

// The touch interface's selection button mirrors the toggle mode in Lua.
void ClearSelectionButtonToggle() {
  if (lua_State* L = vortan::LuaState()) {
    lua_pushboolean(L, 0);
    lua_setglobal(L, "selectionButtonToggle");
  }
}

void LeaveTargeting() {
  if (CMerGame* g = Game()) g->SetInputMode(0, 0);
}

// The rectangle a container, door or region is picked by; false for the
// other kinds, which are picked by their position.
bool PickRectangle(const CAreaObject& obj, CRect& out) {
  // The type tag alone justifies each cast. On false, out keeps its old contents, so the caller
  // must not read it.
  switch (obj.GetObjectType()) {
    case CAreaObject::kTypeContainer: out = static_cast<const CGameContainer&>(obj).m_bounds; return true;
    case CAreaObject::kTypeDoor: out = static_cast<const CGameDoor&>(obj).GetBounds(); return true;
    case CAreaObject::kTypeTrigger: out = static_cast<const CGameTrigger&>(obj).m_bounds; return true;
    default: return false;
  }
}

}  // namespace


// Returns 0 for no scrolling, else 1 to 8 clockwise from the top: 1 up, 3 right, 5 down, 7 left,
// the even numbers being the corners. The side columns are tested before the top and bottom rows.
// At 800 by 600 the point (0,50) gives 8, as 600 / 12 is 50, while (0,51) gives 7 and (0,549)
// gives 6.
int32_t CGameArea::EdgeScrollDirection(const CPoint& p, int32_t wz, int32_t hz) {
  if (p.x < 0 || p.y < 0 || p.x > wz || p.y > hz) return 0;
  if (p.x <= 1) return p.y <= hz / 12 ? 8 : (p.y >= 11 * hz / 12 - 1 ? 6 : 7);
  if (p.x >= wz - 3) return p.y <= hz / 12 ? 2 : (p.y >= 11 * hz / 12 - 1 ? 4 : 3);
  if (p.y <= 1) return p.x <= wz / 16 ? 8 : (p.x >= 15 * wz / 16 - 1 ? 2 : 1);
  if (p.y >= hz - 3) return p.x <= wz / 16 ? 6 : (p.x >= 15 * wz / 16 - 1 ? 4 : 5);
  return 0;
}

// Takes a point and an area size in world pixels. The outer two cells on each side decide first,
// west and east before north and south; further in, only the four corner ninths count, and -1
// means no exit. In an area of 1600 by 1200, x below 32 gives 4 and x from 1568 gives 12, while
// (800,600) gives -1.
int32_t CGameArea::WorldMapExitDirection(const CPoint& p, int32_t w, int32_t h) {
  int32_t cx = p.x / 16, cy = p.y / 12;
  if (cx < 2) return 4;
  if (cx >= w / 16 - 2) return 12;
  if (cy < 2) return 8;
  if (cy >= h / 12 - 2) return 0;
  if (p.x < w / 3 && p.y < h / 3) return 8;
  if (p.x < w / 3 && p.y > 2 * h / 3) return 4;
  if (p.x > 2 * w / 3 && p.y > 2 * h / 3) return 0;
  if (p.x > 2 * w / 3 && p.y < h / 3) return 12;
  return -1;
}

// Records what the release needs: the press point, the pressed object and the start of the
// rectangle. No order is given here, since only the release can tell a click from a drag.
void CGameArea::OnLeftButtonDown(const CPoint& screen) {
  CMerGame* game = Game();
  if (game == nullptr || !m_pViewport->IsInViewportRect(screen)) return;
  CPoint w = m_pViewport->ScreenToWorld(screen);
  // In mode 3 a press on open ground is refused only where the cell is both unexplored and of cost
  // 255; either one alone lets it through.
  if (game->m_nInputMode == 3 && m_nHoveredObject == -1) {
    uint16_t v = 0;
    CPoint cell{w.x / 16, w.y / 12};
    if (!IsVisionCellExplored(w) && m_searchMap.GetCellCost(cell.x, cell.y, m_terrainTable, v, false) == 255) return;
  }
  // On a touch device outside the selection mode the rectangle is left alone, so that a finger
  // moving over the area does not start a drag selection.
  if (!(m_pScreens->IsTouchDevice() && m_nSelectionToggleMode == 0)) m_dragRect = CRect(w.x, w.y, w.x, w.y);
  if (m_bHoverFound) {
    // The release compares this with the object hovered by then, and takes an object click only
    // when both are the same.
    m_nPressedObject = m_nHoveredObject;
  } else {
    // Without an object under the cursor the press takes the best object
    // near it, within the zoomed "Smart Radius".
    const int32_t smart = GetOptionInt("Game Options", "Smart Radius", m_pScreens->IsTouchDevice() ? 24 : 0);
    // The option is scaled by the zoom and cut to whole pixels: 24 at a zoom of 1.5 gives 36. A
    // radius of 0, the default without touch, makes the pick below answer -1.
    const int32_t radius = static_cast<int32_t>(m_pViewport->GetZoom() * static_cast<float>(smart));
    const int32_t picked = PickObjectNearPoint(w, radius);
    if (picked != -1) {
      // The hovered object is set along with the pressed one, as the release needs the two to
      // match.
      m_nHoveredObject = m_nPressedObject = picked;
      m_bHoverFound = 1;
    }
  }
  // Clicks are carried out at this point, not where the button comes up, and facing is measured
  // from it.
  m_pressPoint = w;
  if (game->m_nCursorOverride == 4 || m_pScreens->m_nCursor == 4)
    game->m_selectionGroup.PreviewFormation(w.x, w.y, static_cast<int16_t>(game->m_nCurrentFormation), -1, -1);
  if (game->m_nInputMode == 3 && game->m_selectionGroup.GetCount() > 0) m_nFacingDrag = 1;
}

// Serves three things in turn: turning a formation about the press point, stretching the selection
// rectangle, and finding the edge scroll direction. The first two exclude each other.
void CGameArea::OnMouseMove(const CPoint& screen) {
  if (!m_bAreaLoaded) return;
  CMerGame* game = Game();
  m_mouseScreen = screen;
  m_nHoverTime = 0;
  // The screen point (-1,-1) stands for no position. It is mapped to a negative world point, so
  // the validity test below fails and neither the preview nor the rectangle changes.
  CPoint w = (screen.x == -1 && screen.y == -1) ? CPoint{-2, -2} : m_pViewport->ScreenToWorld(screen);
  bool valid = w.x >= 0 && w.y >= 0;
  int16_t formation = game ? static_cast<int16_t>(game->m_nCurrentFormation) : 1;
  if (m_nFacingDrag && valid && game != nullptr) {
    // Within the click distance no facing is chosen yet, which the pair -1, -1 tells the preview.
    if (std::abs(w.x - m_pressPoint.x) <= kClickSlop && std::abs(w.y - m_pressPoint.y) <= kClickSlop) {
      game->m_selectionGroup.PreviewFormation(m_pressPoint.x, m_pressPoint.y, formation, -1, -1);
      if (game->m_nInputMode == 0) RequestCursor(4);
    } else {
      // The facing point is the cursor mirrored through the press point. With a press at (100,100)
      // and the cursor at (130,100) it is (70,100). Both release paths use the same formula, so
      // the order matches the preview.
      CPoint f{2 * m_pressPoint.x - w.x, 2 * m_pressPoint.y - w.y};
      game->m_selectionGroup.PreviewFormation(m_pressPoint.x, m_pressPoint.y, formation, f.x, f.y);
      if (game->m_nInputMode == 0) RequestCursor(8);
    }
    // Mode 3 keeps the rectangle up to date as well, because the release takes the length of the
    // drag from it.
    if (game->m_nInputMode == 3 && m_dragRect.left != -1) {
      m_dragRect.right = w.x;
      m_dragRect.bottom = w.y;
    }
  } else {
    // In the touch interface's selection mode the first move starts the rectangle.
    if (m_pScreens->IsTouchDevice() && m_nSelectionToggleMode && m_dragRect.left == -1 && valid)
      m_dragRect = CRect(w.x, w.y, w.x, w.y);
    // A left edge of -1 marks that no rectangle is open, so plain hovering skips this block.
    if (m_dragRect.left != -1 && valid) {
      m_dragRect.right = w.x;
      m_dragRect.bottom = w.y;
      if (game != nullptr) {
        // While the rectangle is still small enough for a click, the formation is shown at the
        // press point. Once it grows beyond that, the preview goes away, as the release will
        // select and not move.
        if (IsClick(m_dragRect)) {
          game->m_selectionGroup.PreviewFormation(m_pressPoint.x, m_pressPoint.y, formation, -1, -1);
          if (game->m_nInputMode == 0) RequestCursor(4);
        } else {
          if (game->m_nInputMode == 0) RequestCursor(0);
          game->m_selectionGroup.ClearFormationPreview();
        }
      }
    }
  }
  // Edge scrolling over the viewport's screen rectangle.
  CPoint corner = m_pViewport->ClampToViewportRect({1 << 30, 1 << 30});
  // The size is the bottom right corner plus one, counted from the screen's origin.
  int32_t wz = corner.x + 1, hz = corner.y + 1;
  if (screen.x < 0 || screen.y < 0 || screen.x > wz || screen.y > hz) return;
  // A running scroll hold suppresses edge scrolling and also puts a scroll already under way back
  // to idle.
  if (m_nScrollHold > 0) {
    m_nScrollDirection = 0;
    m_pViewport->SetScrollState(IAreaViewport::kScrollIdle);
    return;
  }
  m_nScrollDirection = EdgeScrollDirection(screen, wz, hz);
  // Directions 1 to 8 become 0 to 7 for the cursor. This comes before the checks below, so the
  // cursor is set even when the scrolling itself is then dropped.
  if (m_nScrollDirection != 0) m_pScreens->SetCursor(100, m_nScrollDirection - 1);
  // A negative override asks the application window; 0 forces windowed behaviour and a positive
  // value forces fullscreen.
  bool fullscreen = m_nFullscreenOverride >= 0 ? m_nFullscreenOverride != 0 : vortan::GetAppHost().IsWindowFullscreen();
  if (m_pScreens->IsTouchDevice() || !fullscreen || (game != nullptr && game->GetScrollSpeed() == 0))
    m_nScrollDirection = 0;
}

// Sorts the release into a click or a drag, then by input mode into an object click, ground order,
// formation move, edge travel or drag selection. Apart from the two early returns, each path ends
// by clearing the preview and the rectangle.
void CGameArea::OnLeftButtonUp(const CPoint& screen) {
  CMerGame* game = Game();
  if (game == nullptr) return;
  // In the selection mode a release without a rectangle has nothing to select, and it must not
  // fall through to a ground order.
  if (m_nSelectionToggleMode && m_dragRect.left == -1) return;
  CPoint w = m_pViewport->ScreenToWorld(screen);
  bool valid = w.x >= 0 && w.y >= 0;
  // A release outside the world keeps the corner from the last valid move. Such a release is not a
  // click, but it can still finish a drag.
  if (m_dragRect.left != -1 && valid) {
    m_dragRect.right = w.x;
    m_dragRect.bottom = w.y;
  }
  // Only the copy is sorted, so that the hit tests below can compare left with right and top with
  // bottom.
  CRect r = m_dragRect;
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  // A touch press outside the selection mode starts no rectangle: its
  // release is a tap, a click at the press point.
  bool click = (r.left != -1 || m_pScreens->IsTouchDevice()) && IsClick(r) && valid;
  uint16_t mode = game->m_nInputMode;
  // The press point is tested, not the release point, because the click is carried out there.
  bool explored = IsVisionCellExplored(m_pressPoint);
  // The targeting modes take clicks only; a drag in them does nothing but reset the state at the
  // end. Mode 2 wants an object, and the other modes pass the ground point on.
  if (mode != 0 && mode != 3) {
    if (click && explored) {
      if (mode == 2) {
        if (m_nPressedObject != -1 && m_nPressedObject == m_nHoveredObject) ClickHoveredObject(m_pressPoint);
      } else {
        OnClickGround(m_pressPoint);
      }
    }
  } else if (click) {
    if (explored) {
      if (m_nPressedObject != -1 && m_nPressedObject == m_nHoveredObject) {
        ClickHoveredObject(m_pressPoint);
      } else if (mode == 3) {
        int32_t dx = r.right - r.left, dy = r.bottom - r.top;
        // The height is scaled by 4/3 because a search cell is 16 wide and 12 high, so equal
        // lengths cover equal cells. For dx 30 and dy 30 the height counts as 40 and the length is
        // 50.
        int32_t length = static_cast<int32_t>(static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy * 4 / 3) * (dy * 4 / 3))) + 0.5);
        game->m_selectionGroup.MoveFormationDragged(m_pressPoint.x, m_pressPoint.y,
                                                    static_cast<int16_t>(game->m_nCurrentFormation),
                                                    2 * m_pressPoint.x - w.x, 2 * m_pressPoint.y - w.y, length);
        // The facing drag ends together with mode 3; left set, the next mouse move would go on
        // turning the formation.
        m_nFacingDrag = 0;
        LeaveTargeting();
      } else if (m_pScreens->IsTouchDevice()) {
        // A tap on travel ground near nothing else leaves by the edge.
        const bool travel = (HeaderU32(m_header, kHeaderFlags) & kNoEdgeTravel) == 0 &&
                            m_searchMap.GetTerrainValue({w.x / 16, w.y / 12}) == 14 && game->GetButtonArray().m_nState != 0 &&
                            IsVisionCellExplored(w);
        if (travel) {
          // Sets the exit hover itself, as a tap need not have been preceded by a hover.
          m_bWorldExitHover = 1;
          OnClickWorldMapEdge(w);
        } else {
          OnClickGround(m_pressPoint);
        }
      } else if (m_bWorldExitHover && (HeaderU32(m_header, kHeaderFlags) & kNoEdgeTravel) == 0) {
        OnClickWorldMapEdge(m_pressPoint);
      } else {
        OnClickGround(m_pressPoint);
      }
    }
  } else if (r.left != -1) {
    if (mode == 3) {
      int32_t dx = r.right - r.left, dy = r.bottom - r.top;
      int32_t length = static_cast<int32_t>(static_cast<int32_t>(std::sqrt(double(dx) * dx + double(dy * 4 / 3) * (dy * 4 / 3))) + 0.5);
      // A release outside the world can leave the rectangle at a single point, which gives a
      // length of 0. No move is ordered then and mode 3 stays on.
      if (length > 0) {
        game->m_selectionGroup.MoveFormationDragged(m_pressPoint.x, m_pressPoint.y,
                                                    static_cast<int16_t>(game->m_nCurrentFormation),
                                                    2 * m_pressPoint.x - w.x, 2 * m_pressPoint.y - w.y, length);
        m_nFacingDrag = 0;
        LeaveTargeting();
      }
    } else {
      // Drag selection: party members in portrait order, then the
      // following and the controlled creatures.
      std::vector<int32_t> candidates;
      // Bounded by both the party size and the number of slots, so the portrait order is not read
      // past its end.
      for (int32_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i)
        candidates.push_back(game->m_portraitOrder[i]);
      for (CPtrList* list : {&game->m_followingCreatures, &game->m_controlledCreatures})
        for (POSITION pos = list->GetHeadPosition(); pos != nullptr;)
          candidates.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(list->GetNext(pos))));
      bool first = true;
      for (int32_t id : candidates) {
        CGameSprite* c = vortan::ResolveCreature(id);
        // The candidates are bare IDs, so each is checked for being gone, standing in another area
        // or not being controllable.
        if (c == nullptr || c->m_pArea != this || !c->CanBeControlled(0)) continue;
        if (vortan::CreaturePartyHooks().GetVisibilityLevel(*c) <= 0) continue;
        // Creatures are tested by their position alone, and the rectangle's borders count as
        // inside.
        if (c->m_pos.x < r.left || c->m_pos.x > r.right || c->m_pos.y < r.top || c->m_pos.y > r.bottom) continue;
        // The old selection is dropped only when the first creature is found, and not at all while
        // Ctrl or Shift is held. A rectangle around nothing therefore keeps the selection.
        if (first && !CtrlHeld() && !ShiftHeld()) game->UnselectAll();
        game->SelectCharacter(id, first);
        first = false;
      }
      if (first) game->UpdateActionBarForSelection();
      if (m_pScreens->IsTouchDevice()) {
        // The touch selection mode lasts for one drag; the Lua button must be reset with it or it
        // would still show the mode as on.
        m_nSelectionToggleMode = 0;
        ClearSelectionButtonToggle();
      }
      SDL_Log("Drag selection (%d,%d)-(%d,%d): %d selected", r.left, r.top, r.right, r.bottom,
              game->m_selectionGroup.GetCount());
    }
  }
  game->m_selectionGroup.ClearFormationPreview();
  m_dragRect = CRect(-1, -1, -1, -1);
  RequestCursor(4);
}

// Handles a ground point by input mode: mode 1 takes it as a target, mode 0 as a move order for
// the selection, and other modes ignore it.
void CGameArea::OnClickGround(const CPoint& p) {
  CMerGame* game = Game();
  if (game == nullptr) return;
  if (game->m_nInputMode == 1) {
    // Forgets the last ground click, so that the next move order to the same spot is not dropped
    // as a repeat.
    game->m_lastClick[0] = game->m_lastClick[1] = game->m_lastClick[2] = 0xFFFFFFFF;
    uint16_t v = 0;
    // A cell of cost 255 is no target. Returning here leaves the targeting mode on, so the player
    // can click again.
    if (m_searchMap.GetCellCost(p.x / 16, p.y / 12, m_terrainTable, v, false) == 255) return;
    uint8_t cursor = game->m_nTargetingCursor;
    if (cursor == 20 || cursor == 255) {
      // A result of 0 also keeps the targeting mode on.
      if (game->AddTargetPoint(p.x, p.y) == 0) return;
    }
    if (cursor == 20) m_pScreens->SetCursor(0, -1);
    LeaveTargeting();
    return;
  }
  if (game->m_nInputMode != 0) return;
  CSelectionGroup& group = game->m_selectionGroup;
  // A second click on the same pixel does nothing while the selection is unchanged, which keeps
  // repeated clicks from stopping and restarting the march.
  if (!group.m_bChanged && game->m_lastClick[0] == uint32_t(p.x) && game->m_lastClick[1] == uint32_t(p.y)) return;
  group.m_bChanged = 0;
  game->m_lastClick[0] = uint32_t(p.x);
  game->m_lastClick[1] = uint32_t(p.y);
  game->m_lastClick[2] = 0xFFFFFFFF;
  if (group.GetCount() == 0) return;
  bool shift = ShiftHeld();
  // Without Shift the members stop before they get the new order; with it they keep what they
  // have, and the move call is told so.
  if (!shift) group.StopMembers();
  // A lone member goes to the clicked point with the fixed formation number 12 and no facing, even
  // during a facing drag.
  if (group.GetCount() == 1) {
    group.GroupMove(p.x, p.y, shift, 12, -1, -1);
  } else if (m_nFacingDrag) {
    // Here p is the release point: the group walks to the press point and the release only sets
    // the facing. The flag and the press point must still stand when this runs.
    CPoint f{2 * m_pressPoint.x - p.x, 2 * m_pressPoint.y - p.y};
    group.PreviewFormation(m_pressPoint.x, m_pressPoint.y, static_cast<int16_t>(game->m_nCurrentFormation), f.x, f.y);
    group.GroupMove(m_pressPoint.x, m_pressPoint.y, shift, static_cast<int16_t>(game->m_nCurrentFormation), f.x, f.y);
  } else {
    group.GroupMove(p.x, p.y, shift, static_cast<int16_t>(game->m_nCurrentFormation), -1, -1);
  }
  SDL_Log("Ground order to (%d,%d) for %d members", p.x, p.y, group.GetCount());
}

void CGameArea::OnClickWorldMapEdge(const CPoint& p) {
  CMerGame* game = Game();
  if (game == nullptr) return;
  int32_t direction = WorldMapExitDirection(p, m_nAreaWidth, m_nAreaHeight);
  if (direction < 0) return;
  // North, east, south, west neighbours in the header; direction 8, 12, 0, 4.
  size_t index = direction == 8 ? 0 : direction == 12 ? 1 : direction == 0 ? 2 : 3;
  // Each neighbour takes 12 bytes, an 8-byte name and 4 bytes of flags, so the entries start at
  // 0x10, 0x1C, 0x28 and 0x34.
  const uint8_t* n = m_header + kHeaderNeighbours + index * 12;
  // One byte more than the name, so a name that fills all 8 bytes still ends in a zero.
  char name[9] = {};
  std::memcpy(name, n, 8);
  uint32_t flags = HeaderU32(n, 8);
  game->m_lastClick[0] = game->m_lastClick[1] = game->m_lastClick[2] = 0xFFFFFFFF;
  // The action's number carries the direction in its low bits and the lowest link flag in bit 16:
  // direction 12 with the flag set gives 65548.
  CScriptAction leave(91, p, static_cast<int32_t>((flags & 1) * 65536 + uint32_t(direction)), 0);
  leave.m_string1 = CString(name);
  game->m_selectionGroup.AddActionToMembers(leave, true, nullptr);
  game->m_selectionGroup.AddActionToMembers(CScriptAction(23, p, 0, -1), false, nullptr);
}

int32_t CGameArea::ClickHoveredObject(const CPoint& world) {
  CAreaObject* obj = vortan::ResolveObject(m_nHoveredObject);
  if (obj == nullptr) return 0;
  // A creature takes its own click: selection, orders by input mode and
  // targeting kind.
  if (obj->GetObjectType() == CAreaObject::kTypeCreature) {
    obj->OnLeftButtonClick(world);
    return 1;
  }
  return 0;
}

// In mode 0 this centres the view on the point. While targets are being picked it ends the picking
// early instead.
void CGameArea::CenterViewOnPoint(const CPoint& screen) {
  CMerGame* game = Game();
  if (game == nullptr || !m_pViewport->IsInViewportRect(screen)) return;
  CPoint w = m_pViewport->ScreenToWorld(screen);
  if (game->m_nInputMode == 0) {
    const CRect r = m_pViewport->GetViewportRect();
    // Half the viewport is taken off each way: for a rectangle of 800 by 600, the world point
    // (1000,900) puts the view at (600,600).
    m_pViewport->SetViewPosition(w.x - (r.right - r.left) / 2, w.y - (r.bottom - r.top) / 2, true);
    return;
  }
  int32_t done = 0;
  // The values -1 stand for no further target. Targeting is left below whatever the call answers.
  if (game->m_nInputMode == 1 && game->m_nTargetsRemaining > 0) done = game->AddTargetPoint(-1, -1);
  else if (game->m_nInputMode == 2) done = game->AddTargetObject(-1);
  else return;
  (void)done;
  LeaveTargeting();
}

void CGameArea::OnRightButtonDown(const CPoint& screen) {
  CMerGame* game = Game();
  if (game == nullptr || !m_pViewport->IsInViewportRect(screen)) return;
  CPoint w = m_pViewport->ScreenToWorld(screen);
  if (game->m_nInputMode == 0 && m_dragRect.left == -1 && IsVisionCellExplored(w)) {
    // Stored even with nothing selected, as the release needs it to recognise a right click on an
    // object.
    m_pressPoint = w;
    if (game->m_selectionGroup.GetCount() > 0) {
      game->m_selectionGroup.PreviewFormation(w.x, w.y, static_cast<int16_t>(game->m_nCurrentFormation), -1, -1);
      m_nFacingDrag = 1;
    }
    return;
  }
  // A valid release point is at least 9 pixels from here, beyond the click distance of 8, so this
  // press cannot end as a click.
  m_pressPoint = CPoint{-9, -9};
}

void CGameArea::OnRightButtonUp(const CPoint& screen) {
  CMerGame* game = Game();
  if (game == nullptr) return;
  if (game->m_nInputMode != 0) {
    // A right release cancels targeting, except while a left drag in mode 3 is still open.
    if (!(game->m_nInputMode == 3 && m_dragRect.left != -1)) {
      LeaveTargeting();
      RequestCursor(4);
    }
    return;
  }
  CPoint w = m_pViewport->ScreenToWorld(screen);
  const bool valid = w.x >= 0 && w.y >= 0;
  const bool click = valid && std::abs(w.x - m_pressPoint.x) <= kClickSlop && std::abs(w.y - m_pressPoint.y) <= kClickSlop;
  // A click on an object goes to that object and gives no move order; the ground order is only the
  // alternative.
  CAreaObject* hovered = click ? vortan::ResolveObject(m_nHoveredObject) : nullptr;
  if (hovered != nullptr) hovered->OnRightButtonClick(w);
  else if (m_nFacingDrag && valid) OnClickGround(w);
  // Cleared only after the ground order above, which reads the flag to choose the facing.
  if (m_nFacingDrag) {
    game->m_selectionGroup.ClearFormationPreview();
    m_nFacingDrag = 0;
    RequestCursor(4);
  }
}

// Drops hover, preview and rectangle without giving an order. With the hovered object at -1, a
// later release no longer matches the pressed one.
void CGameArea::CancelMouseInput() {
  m_nHoverTime = 0;
  m_nHoveredObject = -1;
  if (CMerGame* game = Game()) game->m_selectionGroup.ClearFormationPreview();
  RequestCursor(4);
  m_nFacingDrag = 0;
  m_dragRect = CRect(-1, -1, -1, -1);
}

void CGameArea::SetSelectionToggleMode(int32_t mode) {
  m_nSelectionToggleMode = mode;
  if (mode == 0) ClearSelectionButtonToggle();
  // The mode starts without a rectangle; the first valid move then opens one.
  if (mode == 1) m_dragRect = CRect(-1, -1, -1, -1);
}

int32_t CGameArea::PickObjectNearPoint(const CPoint& p, int32_t radius) {
  // Also keeps the divisor M in the scoring above zero.
  if (radius <= 0) return -1;
  struct Candidate {
    int32_t id = -1;
    int64_t distance = 0;
    int32_t weight = 0;
  } candidates[5];
  int used = 0;
  // M starts at the radius and grows to the largest distance taken, so that no candidate's scale
  // falls below 1 / M.
  int64_t m = radius;
  for (int layer = 0; layer < 3; ++layer) {
    for (POSITION pos = m_layers[layer].GetTailPosition(); pos != nullptr;) {
      // GetPrev moves the position on before any test, so each continue below goes to the next
      // object.
      int32_t id = m_layers[layer].GetPrev(pos);
      CAreaObject* obj = vortan::ResolveObject(id);
      if (obj == nullptr || obj->m_pArea != this) continue;
      uint8_t type = obj->GetObjectType();
      if (type == CAreaObject::kTypeNone) continue;
      int64_t distance = 0;
      CRect b;
      if (PickRectangle(*obj, b)) {
        // Touching the square is enough here, so the centre of a large rectangle may lie farther
        // away than the radius.
        if (b.right < p.x - radius || b.left > p.x + radius || b.bottom < p.y - radius || b.top > p.y + radius)
          continue;
        // Between the centres of the object's rectangle and the square.
        int64_t dx = (b.left + b.right) / 2 - p.x, dy = (b.top + b.bottom) / 2 - p.y;
        distance = static_cast<int64_t>(std::sqrt(double(dx * dx + dy * dy)));
      } else {
        int64_t dx = obj->m_pos.x - p.x, dy = obj->m_pos.y - p.y;
        distance = static_cast<int64_t>(std::sqrt(double(dx * dx + dy * dy)));
        if (distance >= radius) continue;
      }
      if (type == CAreaObject::kTypeCreature &&
          (static_cast<const CGameSprite*>(obj)->GetLiveStats().m_nState & 0x800) != 0)
        continue;
      uint16_t v = 0;
      CPoint cell{obj->m_pos.x / 16, obj->m_pos.y / 12};
      if (m_searchMap.GetFootprintCost(cell, m_terrainTable, 1, v, false) == 255) continue;
      if (type == CAreaObject::kTypeContainer && (static_cast<const CGameContainer*>(obj)->m_flags & 0x20) != 0)
        continue;
      // Only the first five are kept, with layer 0 before 1 and 2 and each from its tail; later
      // ones are passed over however near they are.
      if (used == 5) continue;
      int32_t weight = 2;
      if (type == CAreaObject::kTypeCreature) weight = obj->GetObjectSpec().m_EnemyAlly == 255 ? 10 : 2;
      else if (type == CAreaObject::kTypeDoor) weight = (static_cast<const CGameDoor*>(obj)->m_doorFlags & 1) ? 2 : 5;
      else if (type == CAreaObject::kTypeTrigger) {
        const auto* t = static_cast<const CGameTrigger*>(obj);
        // A region of weight 0 still takes a place among the candidates and is returned if nothing
        // beats it.
        weight = t->m_triggerType == CGameTrigger::kTravel ? 5 : (t->IsClickable() ? 3 : 0);
      }
      candidates[used++] = {id, distance, weight};
      if (distance > m) m = distance;
    }
  }
  if (used == 0) return -1;
  // Each weight is scaled by (M - distance + 1) / M; the candidates are
  // ordered by descending distance × weight, a difference below one
  // counting as a tie (the earlier candidate stays first).
  double bestScore = 0.0;
  int32_t bestId = -1;
  for (int i = 0; i < used; ++i) {
    // With M 24, a creature of weight 10 at distance 12 scores 12 × 10 × 13 / 24 = 65, and a door
    // of weight 5 at distance 6 scores 23.75, so the creature is taken.
    double w = candidates[i].weight * double(m - candidates[i].distance + 1) / double(m);
    double score = double(candidates[i].distance) * w;
    if (bestId == -1 || static_cast<int64_t>(score - bestScore) > 0) {
      bestScore = score;
      bestId = candidates[i].id;
    }
  }
  return bestId;
}

int32_t CGameArea::PickObjectUnderPoint(const CPoint& p) {
  // The pressed object is forgotten as well, so a release after this call no longer matches a
  // press made before it.
  m_nPressedObject = m_nHoveredObject = m_nHoveredLinked = -1;
  m_bHoverFound = 0;
  CMerGame* game = Game();
  if (game == nullptr || game->GetVisibleArea() != this) return 0;
  // Layer 0 is searched before layer 1 and each from its tail; the first object hit in an explored
  // cell ends the search. Layer 2 is left out.
  for (int layer = 0; layer < 2; ++layer) {
    for (POSITION pos = m_layers[layer].GetTailPosition(); pos != nullptr;) {
      int32_t id = m_layers[layer].GetPrev(pos);
      CAreaObject* obj = vortan::ResolveObject(id);
      if (obj == nullptr || !obj->IsOver(p) || !IsVisionCellExplored(p)) continue;
      m_nHoveredObject = id;
      m_nHoverTime = 0;
      if (obj->GetObjectType() == CAreaObject::kTypeCreature &&
          static_cast<const CGameSprite*>(obj)->CanBeControlled(0))
        m_nHoveredLinked = obj->GetLinkedObjectId();
      m_bHoverFound = 1;
      return 1;
    }
  }
  return 0;
}
