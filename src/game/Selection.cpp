// Selecting by portrait and all at once, bringing the view to a character, and the hit points of the creatures in view.
#include <vector>

#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "creature/PartyMemberHooks.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/WorldScreenSeam.h"

namespace {

// Creatures with this status bit never show their hit points.
constexpr uint32_t kStatusNoHitPoints = 1u << 23;
constexpr int32_t kSelectVoice = 20;

// The creature lists hold ids in their pointer-sized entries; going through intptr_t turns an
// entry back into its number without ever dereferencing it.
int32_t PtrId(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// With no world screen the key counts as not held, so selection falls back to its plain form.
bool ShiftHeld() {
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->GetShiftKeyState();
}

bool CtrlHeld() {
  vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  return world != nullptr && world->GetCtrlKeyState();
}

int32_t Visibility(const CGameSprite& c) { return vortan::CreaturePartyHooks().GetVisibilityLevel(const_cast<CGameSprite&>(c)); }

// Puts the view of the creature's area at its position, centred.
void CenterViewOn(const CGameSprite& c) {
  // Centring subtracts half the viewport's size from the position: a creature at (1000, 900) in an
  // 800 x 600 viewport puts the view at (600, 600).
  if (c.m_pArea == nullptr) return;
  IAreaViewport& v = *c.m_pArea->m_pViewport;
  const CRect r = v.GetViewportRect();
  v.SetViewPosition(c.m_pos.x - (r.right - r.left) / 2, c.m_pos.y - (r.bottom - r.top) / 2, true);
}

}  // namespace

void CMerGame::SwitchVisibleAreaTo(CGameArea& area) {
  // The area must be the one registered in its own slot, because the visible area is recorded by
  // slot index; the range test comes first to guard the array read.
  if (area.m_nSlot >= kLoadedAreas || m_gameAreas[area.m_nSlot] != &area) return;
  CGameArea* visible = GetVisibleArea();
  if (visible == &area) return;
  // The hover is cleared before the area goes out of view; a leftover id would make SelectPortrait
  // act on that object instead of the portrait.
  if (visible != nullptr) {
    visible->m_bHoverFound = 0;
    visible->m_nHoveredObject = -1;
    visible->m_nHoverTime = 0;
    visible->OnDeactivate();
  }
  SetVisibleAreaIndex(area.m_nSlot);
  area.OnActivate();
}

void CMerGame::SelectMember(CGameSprite& c) {
  // A second call for a member neither inserts its id again nor repeats SetSelected.
  if (m_selectionGroup.IsMember(c.m_id)) return;
  m_selectionGroup.InsertInPartyOrder(c.m_id);
  vortan::CreatureOrders().SetSelected(c, true);
}

// Membership is not tested here; SelectAll asks IsMember first.
void CMerGame::DeselectMember(CGameSprite& c) {
  m_selectionGroup.DetachSprite(c);
  vortan::CreatureOrders().SetSelected(c, false);
}

void CMerGame::SelectPortrait(uint16_t position) {
  CGameArea* visible = GetVisibleArea();
  if (visible != nullptr && visible->m_nHoveredObject != -1) {
    // A portrait clicked while the cursor rests on an object acts on it.
    CAreaObject* obj = vortan::ResolveObject(visible->m_nHoveredObject);
    // An id that no longer resolves still uses up the click; no portrait is selected.
    if (obj == nullptr) return;
    if (m_nInputMode == 1) {
      // The visibility test applies to creatures alone: for any other object the cast gives null
      // and the click goes to its position.
      const auto* c = dynamic_cast<const CGameSprite*>(obj);
      if (obj->m_pArea != nullptr && (c == nullptr || Visibility(*c) > 0)) visible->OnClickGround(obj->m_pos);
    } else {
      obj->OnLeftButtonClick(obj->m_pos);
    }
    return;
  }
  if (position >= m_nPartySize || position >= kPartySlots) return;
  CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[position]);
  if (c == nullptr || c->m_pArea == nullptr || Visibility(*c) <= 0) return;
  if (c->IsControlledHere()) {
    // With Ctrl or Shift held the refresh is skipped, so SelectCharacter works on the group as it
    // stands.
    if (!CtrlHeld() && !ShiftHeld()) RefreshSelection();
    SelectCharacter(c->m_id, true);
    UpdateActionBarForSelection();
  } else {
    // Another player's character: its area is shown, nothing selected.
    RefreshSelection();
    SwitchVisibleAreaTo(*c->m_pArea);
  }
}

// Answers true when a branch below counted as a change, which with Ctrl held, or for a creature
// out of view, happens even if the group stays the same.
bool CMerGame::SelectAll(bool playSound) {
  const CGameArea* visible = GetVisibleArea();
  const bool ctrl = CtrlHeld(), shift = ShiftHeld();
  bool result = false;
  int32_t voice = -1;
  // The first controllable group member passed in speaks: clearing playSound, a by-value
  // parameter, shuts out the later ones.
  auto takeVoice = [&](CGameSprite& c) {
    if (playSound && m_selectionGroup.IsMember(c.m_id) && c.CanBeControlled(0)) {
      voice = c.m_id;
      playSound = false;
    }
  };
  for (int32_t i = 0; i < m_nPartySize && i < kPartySlots; ++i) {
    CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[i]);
    if (c == nullptr) continue;
    // The null test matters when no area is visible: two null pointers would otherwise compare
    // equal and count as in view.
    const bool inView = c->m_pArea != nullptr && c->m_pArea == visible;
    const bool selected = m_selectionGroup.IsMember(c->m_id);
    if (inView && !ctrl) {
      if (!selected && c->CanBeControlled(0)) {
        SelectMember(*c);
        result = true;
      }
      takeVoice(*c);
    } else {
      // Reached with Ctrl held or for a member out of view. Ctrl swaps the selection of those in
      // view, Shift added to it only removes, and a selected member elsewhere is dropped.
      result = true;
      if (selected) DeselectMember(*c);
      else if (inView && !shift) SelectMember(*c);
    }
  }
  // Shift works differently for these creatures: without Ctrl it removes selected ones in view
  // instead of adding, and in the other branch it keeps selected ones.
  for (CPtrList* list : {&m_followingCreatures, &m_controlledCreatures}) {
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
      CGameSprite* c = vortan::ResolveCreature(PtrId(list->GetNext(pos)));
      if (c == nullptr) continue;
      const bool inView = c->m_pArea != nullptr && c->m_pArea == visible;
      const bool selected = m_selectionGroup.IsMember(c->m_id);
      if (inView && !ctrl) {
        if (c->CanBeControlled(0)) {
          result = true;
          if (!selected && !shift) SelectMember(*c);
          else if (selected && shift) DeselectMember(*c);
        }
        // Asked after the change, so a creature just selected can speak and one just deselected
        // cannot.
        takeVoice(*c);
      } else {
        result = true;
        if (selected && !shift) DeselectMember(*c);
        else if (!selected && inView) SelectMember(*c);
      }
    }
  }
  // A plain call that finds the whole party in view and already selected, with no other creature
  // to count, leaves result false and stays silent.
  if (result)
    if (CGameSprite* c = vortan::ResolveCreature(voice)) vortan::CreatureOrders().PlaySoundSetEvent(*c, kSelectVoice);
  UpdateActionBarForSelection();
  return result;
}

void CMerGame::CenterOnGroupLeader() {
  if (const CGameSprite* c = vortan::ResolveCreature(m_selectionGroup.GetFirstId())) CenterViewOn(*c);
}

void CMerGame::CenterOnCharacter(uint16_t position) {
  if (position >= m_nPartySize || position >= kPartySlots) return;
  const CGameSprite* c = vortan::ResolveCreature(m_portraitOrder[position]);
  if (c == nullptr || c->m_pArea == nullptr || Visibility(*c) <= 0) return;
  CenterViewOn(*c);
}

void CMerGame::ShowHitPointsInView(int32_t duration) {
  CGameArea* area = GetVisibleArea();
  if (area == nullptr) return;
  int32_t vx = 0, vy = 0;
  area->m_pViewport->GetViewPosition(vx, vy);
  const CRect r = area->m_pViewport->GetViewportRect();
  // The visible rectangle in area coordinates: a view at (200, 100) with an 800 x 600 viewport
  // gives (200, 100) to (1000, 700).
  const CRect shown(vx, vy, vx + (r.right - r.left), vy + (r.bottom - r.top));
  // Every creature of the area's object layers: the hit points are a
  // creature's, whatever its specifier.
  std::vector<int32_t> ids;
  // The ids are copied first, so the hooks called below never run while a layer list is being
  // walked; each id is resolved again when its turn comes.
  for (int k : {0, 1})
    for (POSITION pos = area->m_layers[k].GetHeadPosition(); pos != nullptr;) ids.push_back(area->m_layers[k].GetNext(pos));
  ICreaturePartyHooks& hooks = vortan::CreaturePartyHooks();
  for (int32_t id : ids) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr || c->m_pArea != area) continue;
    if (!area->m_visionMap.IsCellVisible(area->m_visionMap.GetCellIndex(c->m_pos))) continue;
    const CCreatureStats& s = c->GetLiveStats();
    // The stored 16 bits are read as signed, so 0xFFFF counts as -1 and is skipped like zero.
    if (Visibility(*c) < 1 || int16_t(c->m_baseStats.U16(CCreatureFileHeader::kHitPoints)) < 1 || (s.m_nState & kStatusNoHitPoints) != 0)
      continue;
    // The right and bottom edges are exclusive: with shown.right at 1000, x = 999 is in view and x
    // = 1000 is not.
    if (c->m_pos.x < shown.left || c->m_pos.x >= shown.right || c->m_pos.y < shown.top || c->m_pos.y >= shown.bottom)
      continue;
    const CString text = hooks.GetHitPointText(*c);
    if (!text.IsEmpty()) hooks.ShowFloatingText(*c, text, duration);
  }
}
