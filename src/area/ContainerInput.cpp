// CGameContainer: hit test, clicks, cursor, drawing (outline, ground icons, marker) and the debug report.
#include <algorithm>
#include <cstdio>

#include "game/ButtonArray.h"
#include "area/AreaDrawSeam.h"
#include "area/AreaObjectKinds.h"
#include "area/GameArea.h"
#include "area/objects/AreaObjectOrders.h"
#include "area/objects/ObjectDebugReport.h"
#include "area/objects/ObjectServices.h"
#include "game/CursorSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "render/image/PolygonFill.h"

namespace {

IAreaObjectServices& Services() { return vortan::AreaObjectServices(); }

CScriptObjectSpec SpecOf(int32_t id) {
  CScriptObjectSpec spec;
  spec.m_Instance = id;
  return spec;
}

void ClearLastClick(CMerGame& game) { game.m_lastClick[0] = game.m_lastClick[1] = game.m_lastClick[2] = 0xFFFFFFFF; }

void EndTargeting() {
  vortan::AreaObjectOrders().SetInputMode(0, 0);
  vortan::AreaObjectOrders().SetPressedButtonAndRefresh(100);
}

// Types 1 to 12 return a fixed name, so 4 gives "PILE". Type 0 and those above 12 are formatted
// into the caller's buffer, for example "Custom 13", so that buffer must live as long as the
// returned pointer.
const char* TypeName(uint16_t type, char (&custom)[24]) {
  static const char* const kNames[] = {"BAG",        "CHEST",     "DRAWER", "PILE",   "TABLE",  "SHELF",
                                       "ALTAR",      "NONVISIBLE", "SPELLBOOK", "BODY", "BARREL", "CRATE"};
  if (type >= 1 && type <= 12) return kNames[type - 1];
  std::snprintf(custom, sizeof custom, "Custom %d", int(type));
  return custom;
}

}  // namespace

// The cheap box test comes first and the polygon test last. The box is half-open: a point on the
// right or bottom edge is outside.
bool CGameContainer::IsOver(const CPoint& p) const {
  if (p.x < m_bounds.left || p.x >= m_bounds.right || p.y < m_bounds.top || p.y >= m_bounds.bottom) return false;
  if ((m_flags & kFlagDisabled) != 0) return false;
  // A pile with nothing in it cannot be hit, unless it is still marked as new.
  if (m_containerType == kGroundPile && m_bNew == 0 && GetItemCount() == 0) return false;
  if (!Services().GroupHasControllableLeader()) return false;
  // Without an outline the box alone decides.
  if (m_outline.empty()) return true;
  // The polygon test takes a 16-bit signed count. The cap at 32767 keeps a larger size from
  // turning negative in the cast.
  return IsPointInPolygon(m_outline.data(), int16_t(std::min<size_t>(m_outline.size(), 0x7FFF)), p);
}

void CGameContainer::OnLeftButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  const int mode = game->m_nInputMode;
  // A zero button state, an empty pile and input mode 3 all leave the click to the base class.
  // Past this point only modes 0 and 2 do more than raise the clicked trigger.
  if (game->GetButtonArray().m_nState == 0 || (m_containerType == kGroundPile && m_items.empty()) || mode == 3) {
    ClearLastClick(*game);
    CAreaObject::OnLeftButtonClick(point);
    return;
  }
  IAreaObjectServices& s = Services();
  const std::vector<int32_t> members = game->m_selectionGroup.GetIdArray();
  // The first selected member counts as the one who clicked. The trigger is added before the mode
  // is looked at, so a click in targeting mode raises it too.
  if (!members.empty()) s.AddTrigger(m_id, kTriggerClicked, SpecOf(members.front()));
  if (mode == 0) {
    ClearLastClick(*game);
    if (members.empty()) return;
    // The order matters to the members' queues: first action 112 aimed at this container by id,
    // then action 23 aimed at the point m_location with no target object.
    s.AddActionToMembers(112, m_id, CPoint(-1, -1));
    s.AddActionToMembers(23, -1, m_location);
    return;
  }
  if (mode != 2) return;
  ClearLastClick(*game);
  const bool acted = vortan::ClickLockableWithCursor(*this, s, game->m_nTargetingCursor, point, IsLocked(), IsLocked(),
                                                     IsTrapDetected());
  // Targeting ends only when the click did something. Otherwise the input mode stays as it was and
  // the player can click elsewhere.
  if (acted) EndTargeting();
}

// Mirrors the branches of OnLeftButtonClick: what the base class handles there gets the base
// class's cursor here, and the targeting cursors change with the lock and trap state.
void CGameContainer::SetCursor(int32_t hoverTime) {
  CMerGame* game = vortan::GetGame();
  vortan::CursorSeam* cursor = vortan::CurrentGameServices().cursor;
  if (game == nullptr || cursor == nullptr) return;
  if (game->GetButtonArray().m_nState == 0) {
    CAreaObject::SetCursor(hoverTime);
    return;
  }
  const uint8_t target = game->m_nTargetingCursor;
  switch (game->m_nInputMode) {
    case 0: cursor->SetCursor(game->m_selectionGroup.GetCount() > 0 ? 2 : 0, false, -1); break;
    case 1:
    case 3: CAreaObject::SetCursor(hoverTime); break;
    case 2:
      if (target == 12) {
        if (IsLocked())
          cursor->SetCursor(12, false, -1);
        else
          CAreaObject::SetCursor(hoverTime);
      } else if (target == 18 || target == 40 || target == 255) {
        CAreaObject::SetCursor(hoverTime);
      } else if (target == 20) {
        // This one keeps its own cursor and passes the game's frame along, where the other cases
        // here pass -1.
        cursor->SetCursor(target, false, game->m_nTargetingCursorFrame);
      } else if (target == 36) {
        // A found trap goes before the lock, so a container that is both trapped and locked shows
        // 38 and not 26.
        if (IsTrapDetected())
          cursor->SetCursor(38, false, -1);
        else if (IsLocked())
          cursor->SetCursor(26, false, -1);
        else
          CAreaObject::SetCursor(hoverTime);
      }
      // A targeting cursor not named above leaves the pointer as it is.
      break;
    default: break;
  }
}

void CGameContainer::Render(CGameArea* area, void* target) {
  (void)target;
  if (area == nullptr || area->m_pDrawViewport == nullptr) return;
  IAreaDrawViewport& view = *area->m_pDrawViewport;
  IAreaObjectServices& s = Services();
  CMerGame* game = vortan::GetGame();
  const bool disabled = (m_flags & kFlagDisabled) != 0;
  const bool explored = area->IsVisionCellExplored(m_pos);
  const bool highlight = s.HighlightRequested();
  const bool members = game != nullptr && game->m_selectionGroup.GetCount() > 0;
  // Hovering counts only with a selection, and a selection needs a game. So hovered implies that
  // game is not null, which the icon step below relies on when it reads the input mode.
  const bool hovered = area->m_nHoveredObject == m_id && members;
  const int16_t count = int16_t(std::min<size_t>(m_outline.size(), 0x7FFF));
  // 1. The outline of a container under the pointer, or of every explored
  // one while the highlight key is held.
  if (m_containerType != kGroundPile && !disabled && (hovered || (highlight && explored))) {
    uint32_t colour = kOutlineColour;
    // While targeting, cursor 36 recolours the outline for a found trap or a lock, and cursors 12
    // and 20 for a lock only. With cursor 12, a trapped but unlocked container keeps the plain
    // colour.
    if (game != nullptr && game->m_nInputMode == 2) {
      const uint8_t c = game->m_nTargetingCursor;
      if ((c == 36 && IsTrapDetected()) || ((c == 36 || c == 12 || c == 20) && IsLocked())) colour = kTargetColour;
    }
    view.DrawObjectPolygon(m_outline.data(), count, m_bounds, colour);
  }
  // 2. A pile's icons, stacked on its place, lit as the area is there.
  if (m_containerType == kGroundPile && m_nGroundIcons > 0 && explored) {
    const int32_t margin = s.UseSpriteOutlines() ? 4 : 0;
    // Height and margin both move the icons up the screen. With y at 200, a height offset of 10
    // and a margin of 4, they are drawn at y 186.
    const CPoint at(m_pos.x, m_pos.y - area->GetHeightOffset(m_pos, 0) - margin);
    uint32_t tint = area->GetLightingAt(m_pos, 0) & 0xFFFFFF;
    // Explored ground that is out of sight shows its pile at half brightness. The shift halves the
    // three colour bytes at once, and the mask clears the bit each one spills into its lower
    // neighbour: 0x010203 becomes 0x008101, then 0x000101.
    if (!area->m_visionMap.IsCellVisible(area->m_visionMap.GetCellIndex(m_pos)))
      tint = (tint >> 1) & 0x7F7F7F;
    // The pointer outlines a pile only in input mode 0, while the highlight key does so in every
    // mode.
    const bool outlined = (hovered && game->m_nInputMode == 0) || highlight;
    for (uint8_t i = 0; i < m_nGroundIcons; ++i) view.DrawObjectCell(m_groundIcons[i], at, tint, outlined);
  }
  // 3. A found trap while its highlight lasts.
  if (m_nHighlightCountdown > 0) view.DrawObjectPolygon(m_outline.data(), count, m_bounds, kTrapColour);
  // 4. The marker of the trap, lock or container at the box's centre.
  if (!disabled && s.ShowTriggersOnTab() && highlight && explored) {
    const CPoint centre((m_bounds.left + m_bounds.right) / 2, (m_bounds.top + m_bounds.bottom) / 2);
    // At most one marker is drawn: trap before lock before plain container. An unlocked pile
    // without a found trap gets none.
    if (IsTrapDetected())
      view.DrawObjectMarker(centre, 38);
    else if (IsLocked())
      view.DrawObjectMarker(centre, 26);
    else if (m_containerType != kGroundPile)
      view.DrawObjectMarker(centre, 32);
  }
}

void CGameContainer::DebugDump(const CString& text, uint8_t show) {
  if (!show) return;
  vortan::ObjectDebugReport report(Services());
  // The name is a fixed 32-byte field, so it is printed with an explicit length and does not
  // depend on a closing zero. The item names below are handled the same way with 8 bytes.
  const int name = vortan::ObjectDebugReport::Length(m_name, 32);
  report.Line("DEBUG DUMP: CGameContainer named %.*s", name, reinterpret_cast<const char*>(m_name));
  report.Text(text);
  report.Place(m_pArea != nullptr ? &m_pArea->m_resRef : nullptr, m_pos);
  char custom[24];
  report.Line("Container Type: %s", TypeName(m_containerType, custom));
  report.Line("Locked: %s\n", vortan::ObjectDebugReport::YesNo(IsLocked()));
  report.Line("Lock Difficulty: %d%%\n", int(m_nLockDifficulty));
  uint8_t key[8], script[8];
  m_keyItem.CopyTo(key);
  m_trapScript.CopyTo(script);
  report.Trap(key, m_trap[2] != 0, m_trap[3] != 0, (m_flags & kFlagTrapResets) != 0, int(m_trap[0]), int(m_trap[1]),
              script, m_launch);
  // Empty entries of the list are skipped. Each remaining item is first turned into its saved
  // record, so the report shows the values that would be written.
  for (const auto& item : m_items) {
    if (!item) continue;
    ItemFileRecord rec;
    item->GetFileRecord(rec);
    const int n = vortan::ObjectDebugReport::Length(rec.name, 8);
    if (rec.flags & CItemInstance::kIdentified)
      report.Line("    %.*s, %d, %d, %d, IDENTIFIED", n, reinterpret_cast<const char*>(rec.name), int(rec.usage[0]),
                  int(rec.usage[1]), int(rec.usage[2]));
    else
      report.Line("    %.*s, %d, %d, %d", n, reinterpret_cast<const char*>(rec.name), int(rec.usage[0]),
                  int(rec.usage[1]), int(rec.usage[2]));
  }
}
