// CGameSprite's answers to the pointer: hit tests, clicks by input mode, cursors, selection and auto-pause notices.
#include <cstdlib>

#include "ai/CScript.h"
#include "animation/CreatureAnimation.h"
#include "area/AreaScreenSeam.h"
#include "area/GameArea.h"
#include "area/objects/AreaObjectOrders.h"
#include "creature/BodyColors.h"
#include "creature/CreatureOrders.h"
#include "creature/CreatureStateTypes.h"
#include "creature/GameSprite.h"
#include "game/ButtonArray.h"
#include "game/CursorSeam.h"
#include "game/WorldScreenSeam.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"

namespace {

vortan::CursorSeam* Cursor() { return vortan::CurrentGameServices().cursor; }

// May be null, as may the cursor, so users of either test the pointer first.
vortan::WorldScreenSeam* World() { return vortan::CurrentGameServices().world; }

bool Multiplayer() { return vortan::SessionActive(vortan::CurrentGameServices()); }

// The enemy check in OnLeftButtonClick reads the first entry as a signed ID, where this value is
// -1. After a reset, a click on the same enemy therefore gives an order again.
void ResetLastClicked(CMerGame& game) { game.m_lastClick[0] = game.m_lastClick[1] = game.m_lastClick[2] = 0xFFFFFFFF; }

// A script action aimed at the creature by its instance ID.
CScriptAction ActionAt(uint16_t id, int32_t target) {
  CScriptObjectSpec spec;
  spec.m_Instance = target;
  return CScriptAction(id, spec, 0, 0, 0);
}

// An order for the group's first member only; every other member stops.
void OrderLeader(CMerGame& game, const CScriptAction& leader) {
  game.m_selectionGroup.AddActionToMembers(CScriptAction(0, CPoint(-1, -1), 0, 0), true, &leader);
}

// Looks at the group's first member only, and accepts a character slot or the following list.
// IsInNpcListA is not asked here, unlike in the click handler's own membership test. If the first
// ID resolves to no creature the answer is false.
bool LeaderControllable(CMerGame& game) {
  CGameSprite* leader = vortan::ResolveCreature(game.m_selectionGroup.GetFirstId());
  if (leader == nullptr) return false;
  const int32_t id = leader->m_id;
  return game.GetCharacterSlot(id) != -1 || game.IsInFollowingList(id);
}

// Without a world screen the key counts as not held, so a click then acts as a plain one.
bool CtrlHeld() {
  vortan::WorldScreenSeam* w = World();
  return w != nullptr && w->GetCtrlKeyState();
}
bool ShiftHeld() {
  vortan::WorldScreenSeam* w = World();
  return w != nullptr && w->GetShiftKeyState();
}

}  // namespace

// --- Hit tests.

bool CGameSprite::IsOver(const CPoint& p) const {
  // The cheap refusals come first; the animation is asked for its rectangles only once the
  // creature can be hit at all.
  if (m_revealCountdown <= 0 || !IsPresentHere() || !IsAlive()) return false;
  const CCreatureStats& live = GetLiveStats();
  // GetEA values up to 15 are exempt, so those creatures can still be clicked in this state.
  if (GetEA() > 15 && m_bShimmer && (live.m_nState & 0x10)) return false;
  if (live.GetStat(169) != 0) return false;
  if (m_pAnimation == nullptr) return false;
  const CRect r = m_pAnimation->GetBoundingRect();
  const int32_t ox = p.x - m_pos.x, oy = p.y - m_pos.y;
  // At the feet: the selection ellipse, cut by its rectangle.
  if (ox >= r.left && ox < r.right && oy >= r.top && oy < r.bottom) {
    // Stretching y by 4/3 turns the ellipse into a circle of radius r.right. With a radius of 16,
    // oy = 12 gives 16 and hits the edge, while oy = 13 gives 17 and misses. The squares are
    // formed in 64 bits so that they cannot overflow.
    const int64_t gy = int64_t(oy) * 4 / 3;
    return gy * gy + int64_t(ox) * ox <= int64_t(r.right) * r.right;
  }
  // Above the feet: the figure as drawn. The ellipse alone is a small mark
  // under a standing figure, and a click on the figure's body would
  // otherwise be taken as a ground order behind it.
  if (oy >= r.top) return false;
  CRect frame(0, 0, 0, 0);
  CPoint reference(0, 0);
  // Only the frame's size is used from this call; the place on the map comes from GetPlacedRect
  // below.
  m_pAnimation->GetFrameRect(frame, reference, m_posZ);
  const int32_t width = frame.right - frame.left, height = frame.bottom - frame.top;
  // A frame without area cannot be hit.
  if (width <= 0 || height <= 0) return false;
  CRect placed;
  m_pAnimation->GetPlacedRect(placed, m_pos, reference, m_posZ, width, height);
  return p.x >= placed.left && p.x < placed.right && p.y >= placed.top && p.y < placed.bottom;
}

// Tests the bounding rectangle around the feet, not the drawn figure that IsOver also accepts.
bool CGameSprite::IsInRect(const CRect& rect) const {
  if (m_pAnimation == nullptr) return false;
  CRect r = m_pAnimation->GetBoundingRect();
  r.left += m_pos.x, r.right += m_pos.x, r.top += m_pos.y, r.bottom += m_pos.y;
  // The given rectangle includes its right and bottom edges while the test below excludes them.
  // Without the extra 1, a drag that never moved, such as 100 to 100, would have no width of its
  // own.
  const CRect wide(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  return wide.left < r.right && r.left < wide.right && wide.top < r.bottom && r.top < wide.bottom;
}

bool CGameSprite::IsInArea() const {
  if (m_pArea == nullptr || m_pos.x < 0 || m_pos.y < 0) return false;
  // State bit 0x1 lets a creature count as in the area even when its draw list kind is not 0.
  return m_drawListKind == 0 || (m_derivedStats.m_nState & 0x1) != 0;
}

// Runs through the refusals one by one, with m_bSelectable deciding last. During a cutscene it
// answers true before the reason is touched, so the caller's value stays; on all other paths the
// reason becomes -1.
bool CGameSprite::IsSelectable(bool allowDead, int32_t* reason) const {
  const CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bCutscene) return true;
  if (reason != nullptr) *reason = -1;
  if (!IsPresentHere()) return false;
  // The flag alone does not block selection; its countdown must still be running.
  if ((m_nUnselectableFlags & 0x2) && m_nUnselectableCountdown > 0) return false;
  const CCreatureStats& live = GetLiveStats();
  const uint32_t state = live.m_nState;
  if (state & 0x1000) return false;
  if (state & 0x1) {
    // With state bit 0x1 set, only animation IDs from 0x4400 to 0x4FFF remain selectable.
    const uint16_t anim = m_baseStats.U16(CCreatureFileHeader::kAnimationID);
    if (anim < 0x4400 || anim > 0x4FFF) return false;
  }
  // allowDead lifts these three state bits only; the tests before and after still apply.
  if (!allowDead && (state & (0x800 | 0x80 | 0x40))) return false;
  if ((state & 0x20) || live.GetStat(58) != 0) return false;
  // While one object holds the game exclusively, the other creatures that
  // the exclusive mode does not stop (statistic 197) cannot be selected.
  const int32_t exclusive = vortan::GetCreatureRefreshFlags().exclusiveObject;
  if (exclusive != 0 && exclusive != m_id && live.GetStat(197) != 0) return false;
  return m_bSelectable != 0;
}

// --- Selection.

void CGameSprite::Select() {
  m_bSelected = 1;
  m_bJustSelected = 1;
  if (CMerGame* game = vortan::GetGame()) game->m_selectionGroup.ResortMember(*this);
  m_bSelectionChanged = 1;
  // The linked object's marker is hidden while this creature is selected. Deselect shows it again
  // without asking CanBeControlled, so the marker returns even if control was lost in between.
  if (m_nLinkedObjectId != -1 && CanBeControlled(0))
    if (CGameSprite* linked = vortan::ResolveCreature(m_nLinkedObjectId)) linked->SetSelectionMarkerVisible(false);
}

void CGameSprite::Deselect() {
  m_bSelected = 0;
  if (CMerGame* game = vortan::GetGame()) game->m_selectionGroup.DetachSprite(*this);
  if (m_nLinkedObjectId != -1)
    if (CGameSprite* linked = vortan::ResolveCreature(m_nLinkedObjectId)) linked->SetSelectionMarkerVisible(true);
}

uint32_t CGameSprite::GetMarkerColor() const {
  // Both the flag and the remaining ticks are needed; once the ticks run out the body colour
  // returns, even with the flag still set.
  if (m_bFlashMarker && m_nFlashTicks > 0) return m_rgbFlashColor;
  return vortan::BodyColorTableEntry(m_colors[2]);
}

// --- Clicks.

bool CGameSprite::IsStranger(bool forCursor) const {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return true;
  if (Multiplayer() && !IsControlledHere() && game->m_bRemoteControlSwitch) return true;
  if (game->GetCharacterSlot(m_id) != -1 || game->IsInNpcListA(m_id) || game->IsInFollowingList(m_id)) return false;
  const uint8_t ea = GetEA();
  const bool unbound = GetLiveStats().GetStat(138) == -1 || ea >= 31 || ea == 28;
  // The cursor's test is wider than the click's. With GetEA at 20 and statistic 138 at 5, the
  // cursor treats the creature as a stranger, but a click does not.
  if (forCursor) return unbound || ea > 15;
  return unbound;
}

// An unseen creature passes the click to the base class. After that, the button array's state is
// tested before the input mode: in state 0 a click can only select, otherwise mode 2 aims at a
// target, mode 3 gives a group action and mode 0 is the ordinary click.
void CGameSprite::OnLeftButtonClick(const CPoint& point) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  if (m_revealCountdown < 1 && !game->m_bInputModeSeesUnseen) {
    CAreaObject::OnLeftButtonClick(point);
    return;
  }
  CSelectionGroup& group = game->m_selectionGroup;
  const uint16_t mode = game->m_nInputMode;
  const bool listed = game->GetCharacterSlot(m_id) != -1 || game->IsInNpcListA(m_id) || game->IsInFollowingList(m_id);
  if (game->GetButtonArray().m_nState == 0) {
    if (mode != 0 || !listed || !IsControlledHere()) return;
    ResetLastClicked(*game);
    if (!m_bControlOverride) {
      // With Ctrl or Shift held the refresh is skipped, and SelectCharacter works on the group as
      // it stands.
      if (!CtrlHeld() && !ShiftHeld()) game->RefreshSelection();
      game->SelectCharacter(m_id, true);
      game->UpdateActionBarForSelection();
    }
    return;
  }
  vortan::IAreaObjectOrders& orders = vortan::AreaObjectOrders();
  ICreatureOrders& creatureOrders = vortan::CreatureOrders();
  // Leaves targeting by going back to input mode 0. In mode 2 it runs only after an order was
  // accepted.
  auto endTargeting = [&] {
    orders.SetInputMode(0, 0);
    orders.SetPressedButtonAndRefresh(100);
  };
  auto feedback = [&](int32_t message) {
    if (!game->m_options.m_bExtraFeedback) return;
    if (CGameSprite* leader = vortan::ResolveCreature(group.GetFirstId())) creatureOrders.ShowFeedback(*leader, message);
  };
  if (mode == 2) {
    ResetLastClicked(*game);
    const uint8_t kind = game->m_nTargetingCursor;
    bool done = false;
    switch (kind) {
      case 12:
        // A creature selected alone cannot be its own target. As one of several selected members
        // it can.
        if (!(m_bSelected && group.GetCount() == 1)) {
          group.OrderAttack(m_id);
          feedback(71);
          done = true;
        }
        break;
      case 18:
        if (LeaderControllable(*game)) {
          // The target is told to hold still, and for whom, before the leader gets action 139. The
          // ordinary click on a non-hostile stranger does the same.
          m_nHoldStill = 150;
          m_nHoldStillObject = group.GetFirstId();
          OrderLeader(*game, ActionAt(139, m_id));
          done = true;
        }
        break;
      case 20:
      case 255: {
        // Feedback is given whether or not the ability was used, but targeting ends only if it
        // was.
        const bool used = game->UseTargetedAbilityOnObject(m_id) != 0;
        feedback(70);
        if (used) {
          // Only cursor 20 is reset here; 255 keeps its value.
          if (kind == 20) game->m_nTargetingCursor = 0;
          done = true;
        }
        break;
      }
      case 36:
      case 40:
        // Any selected creature is refused as the target, even if it is not the leader who would
        // act.
        if (!m_bSelected) {
          OrderLeader(*game, ActionAt(25, m_id));
          game->m_nTargetingCursor = 0;
          done = true;
        }
        break;
      default: break;
    }
    // A refused click leaves mode 2 on, so another target can be picked.
    if (done) endTargeting();
    return;
  }
  if (mode == 3) {
    if (m_pArea != nullptr) {
      ResetLastClicked(*game);
      group.AddActionToMembers(ActionAt(87, m_id), true, nullptr);
      m_pArea->m_nFacingDrag = 0;
    }
    // Mode 3 ends even when the creature has no area and no action was given.
    endTargeting();
    return;
  }
  if (mode != 0) return;
  const uint8_t ea = GetEA();
  if (IsStranger(false)) {
    // With nobody selected there is no one to order, so the creature only answers with a sound.
    if (group.GetCount() == 0) {
      ResetLastClicked(*game);
      PlaySoundSetEvent(20, true, false, false);
      return;
    }
    // Below 200, all values but 28 lead to action 139 and never to an attack: 128 gives that
    // action, while 28 and 255 go on to the attack order.
    if (ea < 200 && ea != 28) {
      if (LeaderControllable(*game) && game->GetButtonArray().IsButtonTypeEnabled(5)) {
        m_nHoldStill = 150;
        m_nHoldStillObject = group.GetFirstId();
        OrderLeader(*game, ActionAt(139, m_id));
      }
      return;
    }
    // An enemy: the same one again, with the group unchanged, gives no
    // second order.
    if (ea >= 200 && int32_t(game->m_lastClick[0]) == m_id && !group.m_bChanged) return;
    // Clearing the change mark and storing the ID together arm the repeat test above for the next
    // click. A reset of the last click or a change in the group lifts it.
    group.m_bChanged = 0;
    game->SetLastClickedObject(m_id, 0, 0);
    group.OrderAttack(m_id);
    feedback(71);
    return;
  }
  if (Multiplayer() && !IsControlledHere()) {
    // With an empty group, or a creature in another area, the click moves the view; otherwise the
    // group gets action 180 aimed at the creature.
    if (group.GetCount() == 0 || m_pArea != game->GetVisibleArea()) {
      game->RefreshSelection();
      if (m_pArea != nullptr) game->SwitchVisibleAreaTo(*m_pArea);
    } else {
      group.AddActionToMembers(ActionAt(180, m_id), true, nullptr);
    }
    return;
  }
  ResetLastClicked(*game);
  if (m_bControlOverride) return;
  if (!CtrlHeld() && !ShiftHeld() && !game->m_bSystemKeyHeld) game->RefreshSelection();
  game->SelectCharacter(m_id, true);
  game->UpdateActionBarForSelection();
}

void CGameSprite::OnRightButtonClick(const CPoint& point) {
  if (m_revealCountdown < 1) {
    CAreaObject::OnRightButtonClick(point);
    return;
  }
  PlaySoundSetEvent(20, true, false, true);
}

// --- Cursor.

void CGameSprite::SetCursor(int32_t hoverTime) {
  // Follows the same order of tests as OnLeftButtonClick, so the cursor foretells what a click
  // would do. A new targeting kind has to be handled in both.
  CMerGame* game = vortan::GetGame();
  vortan::CursorSeam* cursor = Cursor();
  if (game == nullptr || cursor == nullptr) return;
  if (m_revealCountdown < 1 && !game->m_bInputModeSeesUnseen) {
    CAreaObject::SetCursor(hoverTime);
    return;
  }
  if (m_pArea != nullptr && m_pArea->m_pScreens != nullptr && m_pArea->m_pScreens->IsTopMenuModal()) return;
  const int32_t tooltips = game->m_options.m_nTooltipDelay;
  // A delay of 99 turns tooltips off. With a delay of 30, they are due from a hover time of 30 on.
  const bool tooltipDue = tooltips != 99 && hoverTime >= tooltips;
  CSelectionGroup& group = game->m_selectionGroup;
  if (game->GetButtonArray().m_nState == 0) {
    if (game->m_nInputMode == 0 && tooltipDue)
      SetHoverToolTip();
    else
      cursor->SetCursor(0, false, -1);
    return;
  }
  const uint8_t kind = game->m_nTargetingCursor;
  const int32_t parameter = game->m_nTargetingCursorFrame;
  switch (game->m_nInputMode) {
    case 0: {
      // A delay of 0 would make the tooltip due at once; the second test holds it back until some
      // hover time has passed.
      if (tooltipDue && hoverTime != 0) SetHoverToolTip();
      // Stays 0 when nobody is selected, or when the leader cannot act on the stranger.
      int32_t shown = 0;
      if (group.GetCount() > 0) {
        const uint8_t ea = GetEA();
        if (IsStranger(true)) {
          if (ea >= 200 || ea == 28)
            shown = 12;
          else if (!LeaderControllable(*game))
            shown = 0;
          else if (game->GetButtonArray().IsButtonTypeEnabled(5))
            shown = 18;
        } else if (Multiplayer() && !IsControlledHere()) {
          shown = 46;
        }
      }
      cursor->SetCursor(shown, false, -1);
      break;
    }
    case 1: cursor->SetCursor(kind == 255 ? 20 : kind, false, parameter); break;
    case 2:
      if (kind == 12) {
        cursor->SetCursor(12, false, -1);
        // Dimmed in the same case in which the click handler refuses the attack. The two branches
        // below follow their own refusals in the same way.
        if (m_bSelected && group.GetCount() == 1) cursor->SetDimmed(true);
      } else if (kind == 18) {
        cursor->SetCursor(18, false, -1);
        if (!LeaderControllable(*game)) cursor->SetDimmed(true);
      } else if (kind == 36 || kind == 40) {
        // Kinds 36 and 40 share one picture, as they share one case in the click handler.
        cursor->SetCursor(40, false, -1);
        if (m_bSelected) cursor->SetDimmed(true);
      } else {
        cursor->SetCursor(kind == 255 ? 20 : kind, false, parameter);
      }
      break;
    case 3: cursor->SetCursor(16, false, -1); break;
    default: break;
  }
}

// --- Auto-pause notices.

uint32_t CGameSprite::AutoPauseStrref(uint32_t reason) {
  switch (reason) {
    case 0x1: return 0xF0000C;
    case 0x2: return 0xF00001;
    case 0x4: return 0xF00006;
    case 0x8: return 0xF00002;
    case 0x10: return 0xF00003;
    case 0x20: return 0xF0000A;
    case 0x40: return 0xF00007;
    case 0x80: return 0xF00005;
    case 0x100: return 0xF00008;
    case 0x200: return 0xF00009;
    case 0x400: return 0xF0000B;
    default: return 17324;
  }
}

void CGameSprite::OnAutoPause(uint32_t reason) {
  // Recorded before the tests below, so it also holds reasons that produced no notice.
  m_nLastAutoPause = reason;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Reason 0x100 passes whatever the options say. For the others the mask decides: a mask of 0x5
  // lets 0x4 through and stops 0x2.
  if (reason != 0x100 && (uint32_t(game->m_options.m_nAutoPauseState) & reason) == 0) return;
  if (game->GetCharacterSlot(m_id) == -1 && !game->IsInNpcListA(m_id) && !game->IsInFollowingList(m_id)) return;
  vortan::WorldScreenSeam* world = World();
  if (world == nullptr) return;
  // In a single-player game the notice needs the world or map screen to be active; a multiplayer
  // session skips this test.
  if (!Multiplayer() && !world->m_bWorldOrMapActive) return;
  // There is room for one notice, so a new one replaces the last; the counter shows that another
  // has come.
  world->m_autoPauseNotice = {m_id, AutoPauseStrref(reason), vortan::NameColor(m_colors[2]), GetNameStrRef()};
  ++world->m_nAutoPauseNotices;
}
