// CGameSprite's action display, path lines and edge arrows.
#include <lua.hpp>

#include <algorithm>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/AreaDrawSeam.h"
#include "area/GameArea.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "framework/core/ProcessContext.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"
#include "render/draw/DashedLine.h"
#include "render/draw/DrawInterface.h"
#include "render/image/CVidCell.h"
#include "rules/records/CItemInstance.h"

namespace {

// Draws a creature's orders and whereabouts over the area view: icons and dashed lines for its
// current and queued actions, a line along its path, and an arrow at the view's edge when it is
// out of sight. The drawing methods get a ViewMap from ViewOf, give up if there is none, and turn
// world points into screen points through it. The action display walks its list with a running
// start point. Both marker methods share ArrowFor to place the arrow and DrawArrow to paint it.
// Icons and arrows are also recorded in the creature's fields.
constexpr uint32_t kStretch = 0x8000;
constexpr uint32_t kImageTint = 0x20000;

// The visible area's screen placement: world point minus the scroll plus
// the viewport's corner.
struct ViewMap {
  CPoint scroll;
  CRect screen;
  // With a scroll of 1000 and a viewport starting at 100, world x 1250 lands at 1250 - (1000 -
  // 100) = 350. Zoom is not applied here.
  CPoint ToScreen(const CPoint& w) const { return {w.x - (scroll.x - screen.left), w.y - (scroll.y - screen.top)}; }
};

// On false `v` is left as it was, so callers must return before using it. A true result also
// proves that the area and its viewport are non-null, which later code relies on.
bool ViewOf(const CGameArea* area, ViewMap& v) {
  if (area == nullptr || area->m_pDrawViewport == nullptr) return false;
  v.scroll = area->m_pDrawViewport->GetViewPosition();
  v.screen = area->m_pDrawViewport->GetViewportRect();
  return true;
}

// Rectangles that don't overlap give an inverted result (left beyond right, or top beyond bottom),
// not a zeroed one.
CRect Intersect(const CRect& a, const CRect& b) {
  return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
}

// An icon cell at `at` (+4, +4), or centred there: frames of 16 x 16 and
// more go into the 16 x 16 square stretched, smaller ones as they are.
void DrawIcon(std::vector<CResRef>& shown, const CResRef& bam, uint16_t sequence, uint16_t frame, CPoint at,
              bool centred, const CRect& clip) {
  if (!bam.IsValid()) return;
  // Recorded before the frame is measured, so an icon whose frame turns out to have no size is
  // still listed.
  shown.push_back(bam);
  CVidCell cell(bam);
  cell.SequenceSet(sequence);
  cell.FrameSet(frame);
  int32_t w = 0, h = 0, cx = 0, cy = 0;
  if (!cell.GetFrameSize(w, h) || w <= 0 || h <= 0) return;
  cell.GetFrameCenterPoint(cx, cy);
  // Both branches turn `at` into the frame's top left corner. A centred 21 x 11 frame moves by 10
  // and 5, as the halves round down.
  if (centred) {
    at.x -= w / 2;
    at.y -= h / 2;
  } else {
    at.x += 4;
    at.y += 4;
  }
  if (w >= 16 && h >= 16) {
    const CRect square(at.x, at.y, at.x + 16, at.y + 16);
    // The clip is narrowed to the square as well as the view, so nothing is painted outside the 16
    // x 16 pixels.
    cell.RenderFlagged(at.x + cx, at.y + cy, Intersect(square, clip), kStretch, -1);
  } else {
    cell.RenderFlagged(at.x + cx, at.y + cy, clip, 0, -1);
  }
}

// An out-of-range slot, an empty slot and an invalid item all give a default CResRef, so callers
// can pass the result straight to DrawIcon, which tests it for validity.
CResRef ItemIcon(CGameSprite& c, int32_t slot) {
  if (slot < 0 || slot >= CGameSprite::kSlotCount) return CResRef();
  CItemInstance* item = c.m_equipment[slot].get();
  if (item == nullptr || !item->IsValid()) return CResRef();
  CResRef icon;
  item->GetIcon(icon);
  return icon;
}

// `sidebarVisible`.LEFT / RIGHT: a number other than 0 is true; anything
// else, the table itself missing included, is false.
bool SidebarShown(const char* side) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  lua_getglobal(L, "sidebarVisible");
  bool shown = false;
  if (lua_istable(L, -1)) {
    lua_getfield(L, -1, side);
    // The exact type is tested because lua_isnumber would also accept a string such as "1". A
    // boolean true therefore counts as not shown.
    shown = lua_type(L, -1) == LUA_TNUMBER && lua_tonumber(L, -1) != 0;
    lua_pop(L, 1);
  }
  // Pops the global pushed above, table or not, so the Lua stack ends at the height it had on
  // entry.
  lua_pop(L, 1);
  return shown;
}

}  // namespace

// Only the ID of the current action is filled in; its target, point, numbers and strings keep
// their defaults. Negative IDs become 0, which the display treats as no action. The queued actions
// are full copies, so the caller may change the list freely.
void CGameSprite::GetActionsForDisplay(CScriptAction& current, std::vector<CScriptAction>& queue) const {
  current = CScriptAction();
  current.m_id = uint16_t(std::max<int32_t>(0, GetCurrentActionId()));
  queue.clear();
  for (const CScriptAction* a : m_actionQueue) queue.push_back(*a);
}

void CGameSprite::DrawActionDisplay() {
  CScriptAction current;
  std::vector<CScriptAction> queue;
  GetActionsForDisplay(current, queue);
  // Cleared before the early returns, so the record is empty when nothing is drawn rather than
  // holding the previous icons.
  m_lastActionIcons.clear();
  if (current.m_id == 0 && queue.empty()) return;
  ViewMap v;
  if (!ViewOf(m_pArea, v)) return;
  const CRect& clip = v.screen;
  const uint32_t color = GetMarkerColor();
  const int32_t space = GetPersonalSpace();
  const CPoint self = v.ToScreen(m_pos);
  // The point where the next line starts. Only a move to a point (case 23) advances it, so for a
  // move followed by action 25 the icon appears at the move's destination, not at the creature.
  CPoint chain = self;
  // Goes in front even when its ID is 0; the switch then falls to the default case and draws
  // nothing for it.
  queue.insert(queue.begin(), current);
  for (const CScriptAction& a : queue) {
    CGameSprite* target = vortan::ResolveCreature(a.m_target.m_Instance);
    // Creatures are tried first, then any other object. The result stays null if neither lookup
    // finds the target, and the cases below then leave out the line.
    CAreaObject* targetObject = target != nullptr ? target : vortan::ResolveObject(a.m_target.m_Instance);
    switch (a.m_id) {
      case 3:
      case 105:
      case 134:
        if (targetObject != nullptr) {
          // The fist slot has a fixed icon; other slots take theirs from the item held there.
          if (m_selectedWeapon == kSlotFist)
            DrawIcon(m_lastActionIcons, CResRef("IFIST"), 0, 0, self, false, clip);
          else
            DrawIcon(m_lastActionIcons, ItemIcon(*this, m_selectedWeapon), 0, 0, self, false, clip);
          const CPoint t = v.ToScreen(targetObject->GetPosition());
          DrawDashedLine(chain.x, chain.y, t.x, t.y, clip, color, 2, 8 * space, 4, 10, 0);
        }
        break;
      case 22:
        // An object at exactly (0, 0) is treated as having no place, so no line is drawn to it.
        if (CAreaObject* o = vortan::ResolveObject(a.m_number1); o != nullptr && o->GetPosition() != CPoint(0, 0)) {
          const CPoint t = v.ToScreen(o->GetPosition());
          DrawDashedLine(chain.x, chain.y, t.x, t.y, clip, color, 1, 8 * space, 8 * space, 4, 10);
        }
        break;
      case 23: {
        const CPoint t = v.ToScreen(a.m_point);
        DrawDashedLine(chain.x, chain.y, t.x, t.y, clip, color, 1, 8 * space, 0, 10, 20);
        chain = t;
        break;
      }
      case 25: DrawIcon(m_lastActionIcons, CResRef("CURSORS"), 40, 0, chain, false, clip); break;
      case 27: DrawIcon(m_lastActionIcons, CResRef("CURSORS"), 16, 0, chain, false, clip); break;
      case 145: DrawIcon(m_lastActionIcons, CResRef("CURSORS"), 26, 0, chain, false, clip); break;
      case 112: DrawIcon(m_lastActionIcons, CResRef("CURSORS"), 2, 0, chain, false, clip); break;
      case 28:
      case 87:
      case 139:
        if (targetObject != nullptr) {
          // Action 28 uses sequence 38, action 87 uses 16 and action 139 uses 18.
          DrawIcon(m_lastActionIcons, CResRef("CURSORS"), a.m_id == 28 ? 38 : a.m_id == 87 ? 16 : 18, 0, self, false, clip);
          const CPoint t = v.ToScreen(targetObject->GetPosition());
          DrawDashedLine(chain.x, chain.y, t.x, t.y, clip, color, 1, 0, 0, 4, 10);
        }
        break;
      case 31:
      case 95:
      case 191:
      case 192:
        // The icon is drawn even without a resolved target; only the line needs one.
        DrawIcon(m_lastActionIcons, vortan::SpellIconOf(a.m_string1), 0, 0, self, false, clip);
        if (targetObject != nullptr) {
          const CPoint t = v.ToScreen(targetObject->GetPosition());
          DrawDashedLine(chain.x, chain.y, t.x, t.y, clip, color, 2, 8 * space, 0, 4, 10);
        }
        break;
      case 34:
      case 97:
        // The slot comes from script data: a number outside 0..38 shows nothing.
        DrawIcon(m_lastActionIcons, ItemIcon(*this, a.m_number1), 1, 1, self, false, clip);
        break;
      case 91:
      case 93: {
        CAreaObject* o = vortan::ResolveObject(a.m_number1);
        // Action 91 gives 34 in either case; action 93 gives 34 with a string and 42 without. A
        // trigger's own cursor then replaces the number. An unresolved object fails the cast and
        // keeps it, so an icon is still requested.
        int32_t sequence = (!a.m_string1.IsEmpty() || a.m_id == 91) ? 34 : 42;
        if (auto* region = dynamic_cast<CGameTrigger*>(o); region != nullptr && o->GetObjectType() == kTypeTrigger)
          sequence = region->m_cursor;
        DrawIcon(m_lastActionIcons, CResRef("CURSORS"), uint16_t(sequence), 0, chain, true, clip);
        break;
      }
      case 142:
      case 143:
        if (CAreaObject* o = vortan::ResolveObject(a.m_number1))
          DrawIcon(m_lastActionIcons, CResRef("CURSORS"), 30, 0, v.ToScreen(o->GetPosition()), true, clip);
        break;
      default: break;
    }
  }
}

void CGameSprite::DrawPathLines() {
  // A line needs two nodes, so a path of one draws nothing.
  if (m_pPath == nullptr || m_nPathLength < 2) return;
  ViewMap v;
  if (!ViewOf(m_pArea, v)) return;
  const uint32_t color = GetMarkerColor();
  // Turns a search map node into the world point at its cell's centre: 320 cells of 16 x 12 per
  // row, with rows numbered from the bottom up. Node 325 is column 5 in row 1, giving (5 * 16 + 8,
  // 318 * 12 + 6) = (88, 3822).
  auto centre = [](int32_t n) { return CPoint((n % 320) * 16 + 8, (319 - n / 320) * 12 + 6); };
  for (int32_t i = 1; i < m_nPathLength; ++i) {
    const CPoint a = v.ToScreen(centre(m_pPath[i - 1])), b = v.ToScreen(centre(m_pPath[i]));
    DrawDashedLine(a.x, a.y, b.x, b.y, v.screen, color, 1, 0, 0, -1, 0);
  }
}

namespace {

// Where the arrow goes and which way it points; false for no arrow.
bool ArrowFor(CGameSprite& c, CGameArea* area, const ViewMap& v, CPoint& at, int16_t& direction) {
  // The viewport is used below without a test, so callers must have had ViewOf succeed for the
  // same area first.
  if (!c.IsPresentHere() || !c.IsAlive() || c.m_pArea != area || area == nullptr) return false;
  const bool hidden = area->m_pViewScreens != nullptr && area->m_pViewScreens->IsWorldGuiHidden();
  const float zoom = area->m_pDrawViewport->GetZoom();
  // At zoom 1.5 each shown sidebar takes 120 units off its side of the view. With the world GUI
  // hidden neither side loses anything.
  const int32_t bar = int32_t(80 * zoom);
  const int32_t left = !hidden && SidebarShown("LEFT") ? bar : 0;
  const int32_t right = !hidden && SidebarShown("RIGHT") ? bar : 0;
  const int32_t vw = v.screen.right - v.screen.left, vh = v.screen.bottom - v.screen.top;
  // The free view in world coordinates, to be compared with the creature's position; `at` is in
  // screen coordinates instead.
  const CRect view(v.scroll.x + left, v.scroll.y, v.scroll.x + vw - right, v.scroll.y + vh);
  // Without an animation the creature counts as a single point, one unit wide and high.
  CRect placed(c.m_pos.x, c.m_pos.y, c.m_pos.x + 1, c.m_pos.y + 1);
  int32_t heightOffset = 0;
  if (c.m_pAnimation != nullptr) {
    CRect frame;
    CPoint reference;
    c.m_pAnimation->GetFrameRect(frame, reference, c.m_posZ);
    c.m_pAnimation->GetPlacedRect(placed, c.m_pos, reference, c.m_posZ, frame.right - frame.left,
                                  frame.bottom - frame.top);
  }
  // Touching the free view (sharing one pixel) counts as meeting it.
  if (placed.left < view.right && view.left < placed.right && placed.top < view.bottom && view.top < placed.bottom)
    return false;
  const int32_t y = c.m_pos.y + heightOffset + c.m_posZ;
  const bool above = y < view.top, below = y > view.bottom;
  const CPoint screen = v.ToScreen(CPoint(c.m_pos.x, c.m_pos.y + heightOffset));
  // Directions run counter-clockwise from 0 (right) through 2 (up), 4 (left) and 6 (down), with
  // odd numbers for the corners. The sides are tested first because they also settle the corners;
  // the plain up and down cases are left for positions between the two edges.
  if (c.m_pos.x < view.left) {
    direction = above ? 3 : below ? 5 : 4;
    at = above ? CPoint(v.screen.left + left, v.screen.top)
         : below ? CPoint(v.screen.left + left, v.screen.bottom)
                 : CPoint(v.screen.left + left, screen.y);
  } else if (c.m_pos.x > view.right) {
    direction = above ? 1 : below ? 7 : 0;
    at = above ? CPoint(v.screen.right - right, v.screen.top)
         : below ? CPoint(v.screen.right - right, v.screen.bottom)
                 : CPoint(v.screen.right - right, screen.y);
  } else if (above) {
    direction = 2;
    at = CPoint(screen.x, v.screen.top);
  } else if (below) {
    direction = 6;
    at = CPoint(screen.x, v.screen.bottom);
  } else {
    // The placed rectangle can miss the view while the position itself lies within it; there is
    // then no side to point to.
    return false;
  }
  return true;
}

void DrawArrow(CGameSprite& c, const CPoint& at, int16_t direction, const CRect& clip) {
  CMerGame* game = vortan::GetGame();
  CVidCell fallback(CResRef("LOCATER"));
  CVidCell& cell = game != nullptr ? game->m_locatorCell : fallback;
  // The direction doubles as the sequence number, so the cell's sequences must follow ArrowFor's
  // numbering.
  cell.SequenceSet(uint16_t(direction));
  cell.FrameSet(0);
  // The game's cell is shared between creatures, so the colour has to be set again before each
  // render.
  cell.m_tintColor = c.GetMarkerColor();
  cell.RenderFlagged(at.x, at.y, clip, kImageTint, -1);
  c.m_lastArrow = at;
  c.m_nLastArrowDirection = direction;
  ++c.m_nArrowsDrawn;
}

}  // namespace

void CGameSprite::DrawOffscreenMarker(CGameArea* area, void*) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (vortan::SessionActive(vortan::CurrentGameServices()) && game->m_bPermissionRestricted && !IsControlledHere())
    return;
  int32_t mode = game->m_options.m_nLocatorFeedbackLevel;
  // Out-of-range settings such as 0 or 7 fall back to 3.
  if (mode < 1 || mode > 6) mode = 3;
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  if (world != nullptr && world->m_bPausedMarker) mode = 6;
  // Comes after the pause override so that it wins: mode 1 reaches the default case below and
  // draws nothing.
  if (game->m_bCutscene || game->m_nInteractionMode == 0x3016E) mode = 1;
  if (game->GetPortraitSlot(m_id) < 0) return;
  const bool flashing = m_bFlashMarker && m_nFlashTicks != 0;
  bool draw = false;
  switch (mode) {
    // Blinks on a cycle of 20 frames, shown in the second half: frame 47 gives 7 and is hidden,
    // frame 55 gives 15 and is shown.
    case 2: draw = flashing && (vortan::ApplicationFrameCounter() % 20) >= 10; break;
    case 3: draw = (flashing && (vortan::ApplicationFrameCounter() % 20) >= 10) ||
                   (area != nullptr && area->m_nHoveredObject == m_id);
      break;
    case 4:
    case 5:
    case 6: draw = true; break;
    default: break;
  }
  if (!draw) return;
  ViewMap v;
  if (!ViewOf(area, v)) return;
  CPoint at;
  int16_t direction = 0;
  if (!ArrowFor(*this, area, v, at, direction)) return;
  const float zoom = area->m_pDrawViewport->GetZoom();
  DrawPushState();
  DrawBeginWindowCoords();
  // Window coordinates need the zoom applied by hand: (640, 200) at 1.5 becomes (960, 300). The
  // clip is far larger than a window, so the arrow isn't cut at the viewport's edge.
  DrawArrow(*this, CPoint(int32_t(at.x * zoom), int32_t(at.y * zoom)), direction, CRect(0, 0, 1 << 20, 1 << 20));
  DrawEndWindowCoords();
  DrawPopState();
}

// Skips the feedback level, portrait and flashing tests; a positive countdown is enough. The
// countdown is only read here, and the arrow is drawn unscaled and clipped to the viewport.
void CGameSprite::DrawForcedOffscreenMarker(CGameArea* area, void*) {
  if (m_nEdgeMarkerCountdown <= 0) return;
  ViewMap v;
  if (!ViewOf(area, v)) return;
  CPoint at;
  int16_t direction = 0;
  if (ArrowFor(*this, area, v, at, direction)) DrawArrow(*this, at, direction, v.screen);
}
