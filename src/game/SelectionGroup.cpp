// The selection group's membership, queries, formation points and group orders.
#include "game/SelectionGroup.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "net/NetMessages.h"
#include "area/GameArea.h"
#include "area/navigation/PathSearch.h"
#include "game/ObjectRegistrySeam.h"

namespace {

// Keeps the ids of the selected creatures as pointer values in a list, ordered by portrait slot,
// and turns one click into script actions for the members. The formation walks take a copy of the
// ids and skip those that no longer resolve; the first that resolves acts as leader and fixes the
// destination, angle and formation points for the rest. They take the members' footprints out of
// the search map before looking for free cells and put them back on every way out. Moves and
// placements go through QueueOrders, while AddActionToMembers and FollowLeaderStep change the
// creature's actions directly.
void* IdPtr(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t PtrId(void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

// Without a game the answer is -1, the same as for a creature with no slot, so inserts then keep
// the order of arrival.
int32_t PortraitPosition(int32_t id) {
  CMerGame* game = vortan::GetGame();
  return game ? game->GetCharacterSlot(id) : -1;
}

// A cell is 16 by 12 pixels: (100, 50) lies in cell (6, 4), whose centre is (104, 54). The way
// back loses the exact pixel, so GroupMove keeps the clicked point when the cell has not changed.
CPoint CellOf(const CPoint& p) { return {p.x / 16, p.y / 12}; }
CPoint CellCentre(const CPoint& c) { return {c.x * 16 + 8, c.y * 12 + 6}; }

// The free cell nearest the wanted cell on the line toward the creature:
// the walk starts at the wanted cell so that a free destination is taken as
// it is and a blocked one gives way to the nearest free cell before it.
bool FindFreeCell(const CGameSprite& c, CPoint& wantedCell, int16_t steps) {
  if (c.m_pArea == nullptr) return false;
  CPoint own = CellOf(c.m_pos);
  CPoint found = wantedCell;
  if (!c.m_pArea->FindPassablePointOnLine(found, own, vortan::CreatureOrders().GetPersonalSpace(c), steps))
    return false;
  // Written only on success: after a failed search the caller still holds the cell it asked for.
  wantedCell = found;
  return true;
}

// Where formation member k goes: its formation offset from the group's
// destination when that cell is its own or a free one within `steps`, else
// the destination itself; and its facing.
CPoint FormationMemberTarget(const CGameSprite& c, const CPoint& dest, const std::vector<vortan::FormationPair>& points,
                             size_t k, int16_t steps) {
  // A member past the end of the points gets no offset and heads for the destination itself.
  CPoint offset = k < points.size() ? vortan::FormationPixelOffset(points[k]) : CPoint{0, 0};
  if (c.m_pArea == nullptr) return dest;
  CPoint wanted{dest.x + offset.x, dest.y + offset.y};
  CPoint cell = CellOf(wanted);
  return (CellOf(c.m_pos) == cell || FindFreeCell(c, cell, steps)) ? wanted : dest;
}
int16_t FormationMemberFacing(const std::vector<int16_t>& facings, size_t k) {
  return k < facings.size() ? facings[k] : 0;
}

bool WorldTimerRuns() {
  CMerGame* game = vortan::GetGame();
  return game && game->m_worldTimer.m_active != 0;
}

// An order reaches the creature as an action message (to the head of its
// queue, or appended), so that the machine that controls it runs it; the
// queue runs it at the next dispatch. Without a message queue (no game
// world around the creature) the order goes in at once.
void Order(CGameSprite& c, const CScriptAction& a, bool front) {
  ICreatureOrders& o = vortan::CreatureOrders();
  CNetMessageQueue* queue = c.ObjectMessageQueue();
  if (queue == nullptr) {
    if (front)
      o.InsertActionAtFront(c, a);
    else
      o.AppendAction(c, a);
    return;
  }
  if (front)
    queue->Add(std::make_unique<CNetMessageAddAction>(c.m_id, a));
  else
    queue->Add(std::make_unique<CNetMessageAppendAction>(c.m_id, a, 0));
}

// The actions come in reverse running order. With {84, 23}, the plain case puts 84 at the head and
// then 23 before it; under Shift the list is walked backwards, so 23 is appended first and 84
// after it. Either way 23 runs before 84, and a new caller must list its actions the same way.
void QueueOrders(CGameSprite& c, const std::vector<CScriptAction>& prepared, bool shift,
                 std::initializer_list<int32_t> exempt) {
  ICreatureOrders& o = vortan::CreatureOrders();
  if (!shift) {
    o.SetInterruptRequest(c);
    for (const CScriptAction& a : prepared) Order(c, a, true);
    return;
  }
  // Under Shift a creature whose current action is in the exempt list is not interrupted: it
  // finishes that action and the new orders wait behind it. Any other current action gets the
  // interrupt request.
  int32_t current = o.GetCurrentActionId(c);
  bool walking = false;
  for (int32_t id : exempt) walking = walking || current == id;
  if (!walking) o.SetInterruptRequest(c);
  for (auto it = prepared.rbegin(); it != prepared.rend(); ++it) Order(c, *it, false);
}

}  // namespace

// ---- membership ----

POSITION CSelectionGroup::InsertInPartyOrder(int32_t id) {
  // There is no check for an id that is already listed, so a second insert would make a second
  // entry; ResortMember removes the old one first for this reason.
  m_bChanged = 1;
  int32_t mine = PortraitPosition(id);
  if (mine == -1) return m_members.AddTail(IdPtr(id));
  // Walks to the first member with a higher slot or with none. With slots 0, 2, -1 in the list,
  // slot 1 goes before 2 and slot 3 before the -1, which keeps portrait members ahead of the rest.
  for (POSITION pos = m_members.GetHeadPosition(); pos != nullptr;) {
    // GetNext moves pos on, so the node just read has to be kept for InsertBefore.
    POSITION here = pos;
    int32_t other = PortraitPosition(PtrId(m_members.GetNext(pos)));
    if (other == -1 || other > mine) return m_members.InsertBefore(here, IdPtr(id));
  }
  return m_members.AddTail(IdPtr(id));
}

// A creature that was not in the list is added by this call too.
void CSelectionGroup::ResortMember(const CGameSprite& creature) {
  if (POSITION pos = m_members.Find(IdPtr(creature.m_id))) {
    m_members.RemoveAt(pos);
    m_bChanged = 1;
  }
  InsertInPartyOrder(creature.m_id);
}

void CSelectionGroup::DetachSprite(const CGameSprite& creature) {
  m_bChanged = 1;
  if (POSITION pos = m_members.Find(IdPtr(creature.m_id))) m_members.RemoveAt(pos);
}

// The change flag is set even when the id was not a member.
void CSelectionGroup::RemoveMember(int32_t id) {
  if (POSITION pos = m_members.Find(IdPtr(id))) m_members.RemoveAt(pos);
  m_bChanged = 1;
}

void CSelectionGroup::SortByPartyOrder() {
  // Builds the order in a temporary group by repeated insertion. Members without a slot go to the
  // tail one by one, so they keep their order among themselves.
  CSelectionGroup sorted;
  for (POSITION pos = m_members.GetHeadPosition(); pos != nullptr;)
    sorted.InsertInPartyOrder(PtrId(m_members.GetNext(pos)));
  m_members.RemoveAll();
  for (POSITION pos = sorted.m_members.GetHeadPosition(); pos != nullptr;) {
    int32_t id = PtrId(sorted.m_members.GetNext(pos));
    // The copy back is also where ids that no longer resolve are dropped from the list.
    if (vortan::ResolveCreature(id) != nullptr) m_members.AddTail(IdPtr(id));
  }
  m_bChanged = 1;
}

void CSelectionGroup::RemoveAll() {
  m_members.RemoveAll();
  m_bChanged = 1;
}

// ---- queries ----

int32_t CSelectionGroup::GetFirstId() const {
  return m_members.IsEmpty() ? -1 : PtrId(m_members.GetHead());
}

// Returns a copy, so a walk over it stays valid even if a call inside the loop changes the
// membership.
std::vector<int32_t> CSelectionGroup::GetIdArray() const {
  std::vector<int32_t> ids;
  for (POSITION pos = m_members.GetHeadPosition(); pos != nullptr;) ids.push_back(PtrId(m_members.GetNext(pos)));
  return ids;
}

bool CSelectionGroup::IsMember(int32_t id) const { return m_members.Find(IdPtr(id)) != nullptr; }

bool CSelectionGroup::FirstMemberIsPartyOrFollower() const {
  if (m_members.IsEmpty()) return false;
  int32_t id = GetFirstId();
  if (PortraitPosition(id) != -1) return true;
  CMerGame* game = vortan::GetGame();
  return game && game->IsInFollowingList(id);
}

// ---- notices ----

void CSelectionGroup::StopMembers() {
  ICreatureOrders& o = vortan::CreatureOrders();
  for (int32_t id : GetIdArray()) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    o.ClearPath(*c);
    o.ClearActions(*c);
  }
}

void CSelectionGroup::SetTravelRegion(int32_t region) {
  for (int32_t id : GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) vortan::CreatureOrders().SetTravelRegion(*c, region);
}

// Pairs with AddFootprints: between the two calls the members' own footprints are out of the
// search map, so they do not count in the search for a free cell.
void CSelectionGroup::RemoveFootprints() {
  for (int32_t id : GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) vortan::CreatureOrders().RemoveFromSearchMap(*c);
}

void CSelectionGroup::AddFootprints() {
  for (int32_t id : GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) vortan::CreatureOrders().AddToSearchMap(*c);
}

// ---- formations ----

vortan::FormationGroupView CSelectionGroup::View() const {
  vortan::FormationGroupView v;
  std::vector<int32_t> ids = GetIdArray();
  v.memberCount = static_cast<int32_t>(ids.size());
  v.hasLeader = !ids.empty();
  // The arrays stay parallel to the id list: a member that does not resolve still takes an entry,
  // with position (-1, -1) and facing 0. The leader fields are filled only from the id at index 0.
  for (size_t i = 0; i < ids.size(); ++i) {
    CGameSprite* c = vortan::ResolveCreature(ids[i]);
    v.memberResolves.push_back(c != nullptr);
    v.memberPos.push_back(c ? c->m_pos : CPoint{-1, -1});
    v.memberFacing.push_back(c ? vortan::CreatureOrders().GetFacing(*c) : 0);
    if (i == 0 && c != nullptr) {
      v.leaderResolves = true;
      v.leaderPos = c->m_pos;
      v.leaderFacing = v.memberFacing.back();
    }
  }
  return v;
}

std::vector<vortan::FormationPair> CSelectionGroup::ComputeFormationPoints(int16_t formation, int16_t angle,
                                                                           bool atLeastSeven) const {
  return vortan::ComputeFormationPointsFor(View(), formation, angle, atLeastSeven);
}

std::vector<int16_t> CSelectionGroup::ComputeFormationFacings(int16_t formation, int16_t angle) const {
  return vortan::ComputeFormationFacingsFor(View(), formation, angle);
}

// ---- orders ----

void CSelectionGroup::GroupMove(int32_t x, int32_t y, bool shift, int16_t formation, int32_t fx, int32_t fy) {
  if (formation == 0) {
    FollowTheLeader(x, y, shift);
    return;
  }
  // A facing point less than 12 pixels across and 9 down from the destination counts as none. For
  // a destination of (200, 100), (210, 105) is dropped but (215, 105) is kept, since both
  // distances must be small.
  if (std::abs(x - fx) < 12 && std::abs(y - fy) < 9) fx = fy = -1;
  if (m_members.IsEmpty()) return;
  ICreatureOrders& o = vortan::CreatureOrders();
  CPoint dest{x, y};

  // A lone member takes no formation place and no facing, only the walk itself.
  if (m_members.GetCount() == 1) {
    CGameSprite* c = vortan::ResolveCreature(GetFirstId());
    if (c == nullptr) return;
    int16_t load = o.GetLoadState(*c);
    // Load state 2 refuses the move with feedback 15; state 1 shows feedback 14 and lets the move
    // go on.
    if (load == 2) {
      o.ShowFeedback(*c, 15);
      return;
    }
    if (load == 1) o.ShowFeedback(*c, 14);
    // A click inside the creature's own cell needs no search and goes straight to the order.
    if (CellOf(c->m_pos) != CellOf(dest)) {
      if (c->m_pArea == nullptr) return;
      RemoveFootprints();
      CPoint cell = CellOf(dest);
      bool ok = FindFreeCell(*c, cell, 10);
      // Put back before the result is looked at, so that a failed search does not leave the
      // creature out of the search map.
      AddFootprints();
      if (!ok) return;
      // The exact click is kept if its cell was free. Otherwise the centre of the cell found is
      // used: for cell (7, 4) that is (120, 54).
      if (cell != CellOf(dest)) dest = CellCentre(cell);
    }
    o.SetCommandPause(*c, 75);
    o.SetTravelRegion(*c, -1);
    QueueOrders(*c, {CScriptAction(23, dest, 0, -1)}, shift, {23});
    o.PlaySoundSetEvent(*c, 22);
    return;
  }

  RemoveFootprints();
  std::vector<vortan::FormationPair> points;
  std::vector<int16_t> facings;
  bool first = true;
  size_t k = 0;
  for (int32_t id : GetIdArray()) {
    CGameSprite* c = vortan::ResolveCreature(id);
    // Skipped before k advances, so the formation places go to the members that resolve, without
    // gaps.
    if (c == nullptr) continue;
    if (first) {
      first = false;
      o.PlaySoundSetEvent(*c, 22);
      // With no facing point the angle is taken between the destination and the leader's present
      // position. It uses the destination as clicked, before the search below may shift it.
      CPoint ref = (fx == -1 && fy == -1) ? c->m_pos : CPoint{fx, fy};
      int16_t angle = vortan::ComputeFacingAngle(dest, ref);
      points = ComputeFormationPoints(formation, angle, false);
      facings = ComputeFormationFacings(formation, angle);
      if (CellOf(c->m_pos) != CellOf(dest)) {
        CPoint cell = CellOf(dest);
        // If the leader finds no free cell, the order is given up for the whole group. This
        // happens before any member has received an action.
        if (!FindFreeCell(*c, cell, 10)) {
          AddFootprints();
          return;
        }
        if (cell != CellOf(dest)) dest = CellCentre(cell);
      }
    }
    int16_t facing = FormationMemberFacing(facings, k);
    CPoint target = FormationMemberTarget(*c, dest, points, k, 1);
    int16_t load = o.GetLoadState(*c);
    // An overloaded member gets no order but still uses up its formation place, so the others'
    // places do not depend on its load.
    if (load == 2) {
      o.ShowFeedback(*c, 15);
    } else {
      if (load == 1) o.ShowFeedback(*c, 14);
      // Listed in reverse for QueueOrders: the walk (23) runs first and the facing (84) after it.
      std::vector<CScriptAction> prepared{CScriptAction(84, CPoint{-1, -1}, facing, 0),
                                          CScriptAction(23, target, 0, -1)};
      // Last in the list, so it runs before the walk. Its number is 0 to 6: a random value of
      // 16384 gives 16384 * 7 >> 15 = 3, and the highest, 32767, gives 6.
      if (WorldTimerRuns()) prepared.emplace_back(83, CPoint{-1, -1}, (vortan::Rand15() & 0x7FFF) * 7 >> 15, 0);
      o.SetCommandPause(*c, 75);
      o.SetTravelRegion(*c, -1);
      QueueOrders(*c, prepared, shift, {23, 84, 83});
      o.SetPlayerCommand(*c, 1);
      // Takes away the marker that a preview may have left on this member.
      o.SetFormationMarker(*c, CPoint{-1, -1}, false);
    }
    // k stops at 6, so the seventh member and those after it share one formation place.
    if (k < 6) ++k;
  }
  AddFootprints();
}

void CSelectionGroup::FollowTheLeader(int32_t x, int32_t y, bool shift) {
  if (m_members.IsEmpty()) return;
  ICreatureOrders& o = vortan::CreatureOrders();
  // Only the first id gets an order here, and nothing happens if it does not resolve.
  // FollowLeaderStep is what gives the others theirs. The Shift state also travels in the action's
  // number.
  if (CGameSprite* c = vortan::ResolveCreature(GetFirstId())) {
    o.PlaySoundSetEvent(*c, 22);
    o.SetCommandPause(*c, 75);
    o.SetTravelRegion(*c, -1);
    QueueOrders(*c, {CScriptAction(88, CPoint{x, y}, shift ? 1 : 0, -1)}, shift, {23, 84, 83, 88});
    o.SetPlayerCommand(*c, 1);
  }
}

void CSelectionGroup::PlaceFormation(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy,
                                     int32_t length, bool preview) {
  if (m_members.IsEmpty()) return;
  ICreatureOrders& o = vortan::CreatureOrders();
  if (std::abs(x - fx) < 12 && std::abs(y - fy) < 9) fx = fy = -1;
  CPoint dest{x, y};
  // A lone member is sent to the clicked point with no cell search. A preview of one member takes
  // the long way below, because that is where markers are written.
  if (m_members.GetCount() == 1 && !preview) {
    CGameSprite* c = vortan::ResolveCreature(GetFirstId());
    if (c == nullptr) return;
    o.SetCommandPause(*c, 75);
    o.SetTravelRegion(*c, -1);
    QueueOrders(*c, {CScriptAction(27, dest, length, 0)}, false, {});
    o.PlaySoundSetEvent(*c, 22);
    o.SetPlayerCommand(*c, 1);
    return;
  }
  RemoveFootprints();
  std::vector<vortan::FormationPair> points;
  std::vector<int16_t> facings;
  bool first = true;
  size_t k = 0;
  for (int32_t id : GetIdArray()) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    if (first) {
      first = false;
      if (!preview) o.PlaySoundSetEvent(*c, 22);
      CPoint ref = (fx == -1 && fy == -1) ? c->m_pos : CPoint{fx, fy};
      int16_t angle = vortan::ComputeFacingAngle(dest, ref);
      points = ComputeFormationPoints(formation, angle, false);
      facings = ComputeFormationFacings(formation, angle);
      if (CellOf(c->m_pos) != CellOf(dest)) {
        CPoint cell = CellOf(dest);
        // In a preview this leaves the markers as they were; in a real move no member has been
        // ordered yet.
        if (!FindFreeCell(*c, cell, 10)) {
          AddFootprints();
          return;
        }
        if (cell != CellOf(dest)) dest = CPoint{cell.x * 16, cell.y * 12};
      }
    }
    int16_t facing = FormationMemberFacing(facings, k);
    // Up to 10 steps are allowed here for a member's place, against 1 in GroupMove.
    CPoint target = FormationMemberTarget(*c, dest, points, k, 10);
    if (preview) {
      o.SetFormationMarker(*c, target, true);
    } else {
      o.SetCommandPause(*c, 75);
      o.SetTravelRegion(*c, -1);
      // In running order this is 27 to the target and then 84 with the facing. The exempt list is
      // empty because it is read only under Shift.
      QueueOrders(*c, {CScriptAction(84, CPoint{-1, -1}, facing, 0), CScriptAction(27, target, length, 0)}, false,
                  {});
      o.SetPlayerCommand(*c, 1);
      o.SetFormationMarker(*c, CPoint{-1, -1}, false);
    }
    ++k;
  }
  AddFootprints();
}

void CSelectionGroup::MoveFormationDragged(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy,
                                           int32_t length) {
  PlaceFormation(x, y, formation, fx, fy, length, false);
}

// Formation 0 has no places to show, so only the first member's marker is set, at the given point.
// The length of 0 passed on below goes unused, as a preview queues no action.
void CSelectionGroup::PreviewFormation(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy) {
  if (formation == 0) {
    if (CGameSprite* c = vortan::ResolveCreature(GetFirstId())) vortan::CreatureOrders().SetFormationMarker(*c, {x, y}, true);
    return;
  }
  PlaceFormation(x, y, formation, fx, fy, 0, true);
}

void CSelectionGroup::ClearFormationPreview() {
  for (int32_t id : GetIdArray())
    if (CGameSprite* c = vortan::ResolveCreature(id)) vortan::CreatureOrders().SetFormationMarker(*c, {-1, -1}, false);
}

// Appends one action to each member, or leaderAction to the first that resolves. With clearFirst
// false, a second call adds its action behind what an earlier call gave, which OrderAttack relies
// on.
void CSelectionGroup::AddActionToMembers(const CScriptAction& action, bool clearFirst,
                                         const CScriptAction* leaderAction) {
  ICreatureOrders& o = vortan::CreatureOrders();
  bool first = true;
  for (int32_t id : GetIdArray()) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    if (clearFirst) {
      o.ClearActions(*c);
      o.SetInterruptRequest(*c);
    }
    o.SetCommandPause(*c, 75);
    o.SetTravelRegion(*c, -1);
    const CScriptAction& given = (first && leaderAction != nullptr) ? *leaderAction : action;
    bool give = true;
    // Only action 23 depends on the load. A member in state 2 does not get it, yet its old actions
    // are already cleared if clearFirst was set.
    if (given.m_id == 23) {
      int16_t load = o.GetLoadState(*c);
      if (load == 2) {
        o.ShowFeedback(*c, 15);
        give = false;
      } else if (load == 1) {
        o.ShowFeedback(*c, 14);
      }
    }
    if (give) o.AppendAction(*c, given);
    // One member answers for the group, and only on the clearing pass, so an order made of two
    // passes does not sound twice. Actions 94 and 3 stay silent here.
    if (first && clearFirst && action.m_id != 94 && action.m_id != 3) o.PlaySoundSetEvent(*c, 22);
    o.SetPlayerCommand(*c, 1);
    first = false;
  }
}

void CSelectionGroup::OrderAttack(int32_t creatureId) {
  if (m_members.IsEmpty()) return;
  CScriptObjectSpec target;
  target.m_Instance = creatureId;
  CScriptAction attack(3, target, 0, 0, 0);
  if (m_members.GetCount() == 1) {
    AddActionToMembers(attack, true, nullptr);
    return;
  }
  CGameSprite* c = vortan::ResolveCreature(creatureId);
  if (c == nullptr) return;
  CScriptObjectSpec spec = c->GetObjectSpec();
  // Without instance and name the copied spec no longer points at this one creature, only at its
  // remaining fields.
  spec.m_Instance = -1;
  spec.m_name = CString();
  // The order of the two passes matters: this one clears the members and gives 94 with the general
  // spec, the next appends 3 on the chosen creature behind it. Swapped, the clearing would wipe
  // out the attack.
  AddActionToMembers(CScriptAction(94, spec, 0, 0, 0), true, nullptr);
  AddActionToMembers(attack, false, &attack);
}

void CSelectionGroup::FollowLeaderStep(const CPoint* path, int16_t count, const CPoint& point, int32_t a, int32_t b,
                                       bool shift) {
  ICreatureOrders& o = vortan::CreatureOrders();
  // The leader's path as search-map cells, for each follower's own copy.
  std::vector<int32_t> cells;
  // A null path leaves cells empty; the followers then get their 89 without an entry in the path
  // lists.
  for (int16_t i = 0; path != nullptr && i < count; ++i)
    cells.push_back(PackCell(path[i].x / 16, path[i].y / 12));
  bool first = true;
  int32_t m = 0;
  for (int32_t id : GetIdArray()) {
    CGameSprite* c = vortan::ResolveCreature(id);
    if (c == nullptr) continue;
    // The leader is passed over without counting, so the first follower has place 0 and the second
    // 1.
    if (first) {
      first = false;
      continue;
    }
    // Follow the shared path: its place in the column, the leader's start
    // and the destination; the path waits at the head of its two lists.
    CScriptAction follow(89, point, m, a);
    follow.m_number3 = b;
    std::vector<CScriptAction> prepared{follow};
    // An order put at the head of the queue takes the head of the lists,
    // one appended under Shift their end, so each follow takes its own.
    if (!cells.empty()) {
      auto copy = std::make_unique<int32_t[]>(cells.size());
      std::copy(cells.begin(), cells.end(), copy.get());
      const size_t at = shift ? c->m_sharedPaths.size() : 0;
      // Both lists take their entry at the same index; otherwise a path would be read with another
      // path's length.
      c->m_sharedPaths.insert(c->m_sharedPaths.begin() + ptrdiff_t(at), std::move(copy));
      c->m_sharedPathLengths.insert(c->m_sharedPathLengths.begin() + ptrdiff_t(at), int16_t(cells.size()));
    }
    int32_t current = o.GetCurrentActionId(*c);
    // While one of these actions is running under Shift, only the 89 is appended, with no
    // interrupt and without the closing 83 and 99.
    bool busy = current == 23 || current == 84 || current == 83 || current == 89 || current == 90;
    if (!shift || !busy) {
      prepared.emplace_back(83, CPoint{-1, -1}, 5, 0);
      prepared.emplace_back(99, CPoint{-1, -1}, 0, 0);
    }
    if (!shift) {
      o.SetInterruptRequest(*c);
      // Here prepared is in running order, the opposite of QueueOrders. Inserting it backwards at
      // the front leaves 89, 83, 99, the same order the appending branch gives.
      for (auto it = prepared.rbegin(); it != prepared.rend(); ++it) o.InsertActionAtFront(*c, *it);
    } else {
      if (!busy) o.SetInterruptRequest(*c);
      for (const CScriptAction& act : prepared) o.AppendAction(*c, act);
    }
    o.SetCommandPause(*c, 75);
    o.SetTravelRegion(*c, -1);
    o.SetPlayerCommand(*c, 1);
    ++m;
  }
}
