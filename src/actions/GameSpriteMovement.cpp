// The creature's movement actions: walking to points and objects, the follows, trimming shared paths, jumping, vision range.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "animation/CreatureAnimation.h"
#include "area/AreaMapScreenSeam.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteUpdate.h"

namespace {
constexpr uint16_t kDone = CScriptedObject::kStatusDone;
constexpr uint16_t kFailed = CScriptedObject::kStatusFailed;

// A search cell is 16 by 12 pixels, so (100, 50) lies in cell (6, 4). Division truncates toward
// zero: -5 also falls in cell 0, which is why callers check or clamp points first.
CPoint CellOf(const CPoint& p) { return {p.x / 16, p.y / 12}; }

// A diagonal step counts as one: from (0, 0) to (3, 5) the distance is 5.
int32_t MaxAxisDistance(const CPoint& a, const CPoint& b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The squares are formed in 64 bits, so distant points do not overflow. Callers compare squares
// and need no root.
int64_t SquaredPixels(const CPoint& a, const CPoint& b) {
  const int64_t dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

// A party walker's searches use the option's budgets; every other creature
// searches within its area's node value, which bounds the cost of crowds.
void ApplyNodeBudget(CSearchRequest& r, const CGameSprite& walker) {
  if (walker.IsPartyMember() || walker.m_pArea == nullptr || walker.m_pArea->m_nPathNodeLimit <= 0) return;
  r.m_nHardBudget = walker.m_pArea->m_nPathNodeLimit;
  // The soft budget may not exceed the hard one: with a soft budget of 4000 and an area limit of
  // 2000, both become 2000.
  if (r.m_nSoftBudget > r.m_nHardBudget) r.m_nSoftBudget = r.m_nHardBudget;
}

// Without a running session there is no other machine to own the creature, so every creature
// counts as controlled here.
bool ControlledHere(const CGameSprite& c) {
  return !vortan::SessionActive(vortan::CurrentGameServices()) || c.IsControlledHere();
}
}  // namespace

// ---- The per-action state.

void CGameSprite::ResetMovementRequests(const CScriptAction& action) {
  // (-1, -1) stands for no request yet. The movement actions compare against this point to decide
  // whether a search is still needed, so a stale value would make a new action wait for a walk
  // nobody started.
  m_ptLastRequestedDestination = CPoint(-1, -1);
  m_nReRequestCounter = 0;
  m_nCrossAreaFollowCounter = 0;
  // An action with id 0 keeps the mark of a request made for an object.
  if (action.m_id != 0) m_bObjectRequest = 0;
}

// ---- The recurring checks.

void CGameSprite::MovementFeedback(int32_t kind) { BuildFeedbackText(kind, 0, 0, 0, -1, 0, CString()); }

// A value of 2 forbids the walk. A value of 1 only gives feedback, and the caller goes on.
bool CGameSprite::MovementPrevented() {
  const int32_t held = GetLiveStats().GetStat(71);
  if (held == 2) {
    MovementFeedback(15);
    return true;
  }
  if (held == 1) MovementFeedback(14);
  return false;
}

// Burrowing animations walk only below ground: one standing above ground
// is told to hide first, and the walk waits while it does.
CGameSprite::Burrow CGameSprite::BurrowingCheck() {
  // Only animation ids 0x3000 to 0x3FFF burrow; all others may walk at once.
  if ((m_baseStats.U16(CCreatureFileHeader::kAnimationID) & 0xF000) != 0x3000) return Burrow::kWalk;
  if (m_pAnimation != nullptr && m_pAnimation->IsVisibleState()) {
    // The message is posted only until sequence 15 is running, so repeated runs do not restart it.
    if (m_nSequence != 15) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 15));
    return Burrow::kSurfaced;
  }
  // Already out of sight but still in the sequence: the walk waits until it ends.
  return m_nSequence == 15 ? Burrow::kHiding : Burrow::kWalk;
}

// Gives the distance in cells at which the walker counts as having reached the target. For other
// objects it is the walker's own space. For a creature both half widths are joined: spaces of 3
// and 5 give 2 + 1 - 1 = 2.
uint8_t CGameSprite::ReachTo(const CAreaObject& target) const {
  const int32_t own = GetPersonalSpace();
  if (target.GetObjectType() != CAreaObject::kTypeCreature) return uint8_t(own);
  const auto* c = dynamic_cast<const CGameSprite*>(&target);
  const int32_t other = c != nullptr ? c->GetPersonalSpace() : 3;
  return uint8_t(((other - 1) >> 1) + ((own - 1) >> 1) - 1);
}

// ---- Requests.

CPoint CGameSprite::ClampGoal(const CPoint& goal) const {
  // The search map has no column at width / 16 although the area accepts
  // x = width: the goal handed to the search stays on the map.
  const CAreaSearchMap& map = m_pArea->m_searchMap;
  // A map 100 cells wide allows x up to 1599. The floor of 0 keeps the upper bound from falling
  // below the lower one, which std::clamp does not allow.
  const int32_t maxX = std::max(map.m_nWidth * 16 - 1, 0), maxY = std::max(map.m_nHeight * 12 - 1, 0);
  return {std::clamp(goal.x, 0, maxX), std::clamp(goal.y, 0, maxY)};
}

// Prepares what all walking requests share and leaves the goal to the caller. The creature must be
// in an area. The caller owns the request until it passes it to StartPathRequest, and deletes it
// if the goal is refused.
CSearchRequest* CGameSprite::NewMoveRequest(bool objectFollow) {
  auto* r = new (std::nothrow) CSearchRequest();
  if (r == nullptr) return nullptr;
  r->m_pSearchMap = &m_pArea->m_searchMap;
  const bool flying = m_pAnimation != nullptr && m_pAnimation->GetListType() == 2;
  // A flying creature uses its own path table only when it walks to a point. Following an object
  // uses the ordinary terrain table.
  const uint8_t* table = (flying && !objectFollow) ? m_pathTerrainTable : GetTerrainTable();
  // The request gets its own copy of the table, so it does not depend on the creature's table
  // afterwards.
  std::memcpy(r->m_terrainTable, table, sizeof r->m_terrainTable);
  if (!objectFollow) r->m_bHasFootprint = flying ? 0 : 1;
  r->m_bStraighten = m_pAnimation != nullptr ? m_pAnimation->GetPathSmooth() : 0;
  r->m_nRequester = m_id;
  r->m_nRequesterEA = GetEA();
  ApplyNodeBudget(*r, *this);
  return r;
}

void CGameSprite::AddGroupFields(CSearchRequest& r, bool always) const {
  CMerGame* game = vortan::GetGame();
  // Normally only a selected walker brings its group along. With always set, the selection is
  // added even if the walker is not part of it.
  if (game == nullptr || (!always && !game->m_selectionGroup.IsMember(m_id))) return;
  const std::vector<int32_t> ids = game->m_selectionGroup.GetIdArray();
  // The count is passed in one byte, so it is capped: 300 ids would otherwise wrap to 44.
  if (!ids.empty()) r.SetCompanions(ids.data(), uint8_t(std::min<size_t>(ids.size(), 255)));
}

uint16_t CGameSprite::RequestPointPath(const CPoint& destination) {
  CSearchRequest* r = NewMoveRequest(false);
  if (r == nullptr) return kFailed;
  const CPoint goal = ClampGoal(destination);
  r->SetGoalPoints(&goal, 1);
  // The goal was not taken. The request has not been handed on yet, so it is freed here.
  if (r->m_nGoalPoints != 1) {
    delete r;
    return kFailed;
  }
  r->m_bFirstGoalOnly = 1;
  AddGroupFields(*r, false);
  uint8_t mode = 0;
  // A first number of -2 selects the short search. MoveToPointAction also reads it and does not
  // retry such a walk.
  if (m_curAction.m_number1 == -2) {
    // The short search: from the walker's own cell, on a small budget.
    mode = 2;
    r->m_explicitStart = CurrentCell();
    r->m_nSoftBudgetExplicit = 110;
    r->m_nHardBudgetExplicit = PathSearchNodeBudget() / 10;
  }
  StartPathRequest(r, false, mode);
  return kStatusYielding;
}

// ---- Walking to a point.

uint16_t CGameSprite::MoveToPoint(const CPoint& destination) {
  // Arrival is tested before the bounds, so a creature already standing there is done in any case.
  if (ArrivedAt(destination)) return kDone;
  if (m_pArea == nullptr || destination.x < 0 || destination.x > m_pArea->m_nAreaWidth || destination.y < 0 ||
      destination.y > m_pArea->m_nAreaHeight)
    return kFailed;
  if (BurrowingCheck() != Burrow::kWalk) return kStatusYielding;
  // The search for this point has been asked for already. Asking again on each run would keep
  // starting the search over.
  if (destination == m_ptLastRequestedDestination) return kStatusYielding;
  m_ptLastRequestedDestination = destination;
  return RequestPointPath(destination);
}

// Works out the destination by action id, then runs the same checks for all of them. It is called
// again on each update: the first run asks for a path, later runs wait, and a walk that ended
// short is queued anew with a raised try count.
uint16_t CGameSprite::MoveToPointAction() {
  CScriptAction& a = m_curAction;
  const uint16_t id = a.m_id;
  // Action 207 reports running where the others yield; the rest of the method keeps to this
  // choice.
  const uint16_t walking = id == 207 ? kStatusRunning : kStatusYielding;
  const uint16_t count = m_nActionRunCount;
  if (m_pArea == nullptr) return kFailed;
  CGameArea& area = *m_pArea;

  CPoint dest = a.m_point;
  if (id == 297) {
    // "SCOPE" + name; the value packs x in its upper and y in its lower half.
    const CString& joined = a.m_string1;
    // The first six characters are the scope and the rest is the name: "GLOBALdoor" splits into
    // "GLOBAL" and "door". A shorter string leaves the name empty.
    const int32_t split = std::min<int32_t>(6, joined.GetLength());
    CString scope = joined.Left(split), name = joined.Mid(split);
    scope.MakeUpper();
    if (const CGameVariable* v = FindVariable(scope, name)) {
      // A value of 0x012C00C8 gives the point (300, 200).
      const uint32_t value = uint32_t(v->m_intValue);
      dest = CPoint(int32_t(value >> 16), int32_t(value & 0xFFFF));
    } else {
      // Without such a variable the creature keeps its present destination.
      dest = m_ptDestination;
    }
  } else if (id == 239) {
    int32_t vx = 0, vy = 0;
    area.m_pViewport->GetViewPosition(vx, vy);
    CRect view = area.m_pViewport->GetViewportRect();
    // An empty viewport rectangle falls back on the area's view size, so the centre can still be
    // computed.
    if (view.IsRectEmpty()) view = CRect(0, 0, area.m_nViewWidth, area.m_nViewHeight);
    // The scroll position plus half the view: scrolled to x 500 with a view 800 wide, the centre
    // is at 900.
    dest = CPoint(vx + ((view.right - view.left) >> 1), vy + ((view.bottom - view.top) >> 1));
  }

  if (MovementPrevented()) return kFailed;
  if (ArrivedAt(dest)) {
    m_ptDestination = m_pos;
    return kDone;
  }
  // Here x equal to the width is refused, while MoveToPoint accepts it.
  if (dest.x < 0 || dest.x >= area.m_nAreaWidth || dest.y < 0 || dest.y >= area.m_nAreaHeight) return kFailed;
  switch (BurrowingCheck()) {
    case Burrow::kSurfaced:
      if (id == 207) return kStatusRunning;
      // Action 239 keeps running for as many runs as its first number says, and yields after that.
      if (id == 239) return int32_t(count) < a.m_number1 ? kStatusRunning : kStatusYielding;
      return kStatusYielding;
    case Burrow::kHiding:
      return walking;
    case Burrow::kWalk:
      break;
  }

  // The run count matters: on the first run it is normal to have neither path nor search, because
  // nothing has been asked for yet.
  if (m_pPath == nullptr && m_pSearchRequest == nullptr && count >= 1) {
    // The search found nothing or the walk ended short: wait 1 to 8
    // updates and ask again, at most four times.
    if (a.m_number1 == -2) return kFailed;
    if (a.m_number2 >= 4) return kFailed;  // the count comes from scripts too: no overflow
    // The second number counts the tries. It travels with the action queued below, so the limit
    // holds across the retries.
    ++a.m_number2;
    uint16_t terrain = 0;
    // A goal cell with cost 255 gives up at once, since another search would not change it.
    // Terrain 14 is the exception and is tried again.
    if (area.m_searchMap.GetCellCost(CellOf(dest), GetTerrainTable(), terrain, false) == 255 && terrain != 14)
      return kFailed;
    m_ptLastRequestedDestination = dest;
    std::unique_ptr<CScriptAction> keep;
    // An action 91 or 93 waiting at the head of the queue is copied, so that it can be put back
    // ahead of the retry.
    if (!m_actionQueue.empty() && (m_actionQueue[0]->m_id == 93 || m_actionQueue[0]->m_id == 91))
      keep = std::make_unique<CScriptAction>(*m_actionQueue[0]);
    // A response queued meanwhile wins: the retry would stand before it.
    if (!m_bResponseQueued) {
      // Inserted in reverse order: the walk first, then the wait in front of it, and last the kept
      // copy in front of both.
      InsertActionAtFront(CScriptAction(id == 90 ? 90 : 23, dest, a.m_number1, a.m_number2));
      InsertActionAtFront(CScriptAction(83, CPoint(-1, -1), 1 + RandomRange(8), -1));
    }
    m_ptDestination = m_pos;
    if (keep != nullptr) InsertActionAtFront(*keep);
    return kDone;
  }

  if (dest == m_ptLastRequestedDestination) {
    CMerGame* game = vortan::GetGame();
    // Without the enhanced search option, an unchanged destination simply waits for the walk to go
    // on.
    if (game == nullptr || !game->m_options.m_bEnhancedPathSearch) return walking;
    // The counter rises for every creature, but only a party member on action 23 searches again,
    // once it passes 60.
    if (++m_nStuckCounter <= 60 || !IsPartyMember() || id != 23) return walking;
    // Restarts at a random 0 to 29, so the next search comes 32 to 61 runs later and the party
    // does not search all at once.
    m_nStuckCounter = (vortan::Rand15() * 30) >> 15;
    // With one or two steps left and the path ending in the goal cell, a new search would gain
    // nothing.
    if (m_pPath != nullptr && m_nPathLength <= 2 && m_nPathLength > 0 &&
        m_pPath[m_nPathLength - 1] == PackCell(dest.x / 16, dest.y / 12))
      return walking;
  } else {
    // A new destination starts the counter at a random 0 to 14, which also spreads out the later
    // searches.
    m_nStuckCounter = (vortan::Rand15() * 15) >> 15;
  }
  m_ptLastRequestedDestination = dest;
  const uint16_t status = RequestPointPath(dest);
  // RequestPointPath yields on success; this turns it into the status that the action reports
  // while walking.
  return status == kFailed ? kFailed : walking;
}

// ---- Walking to an object.

uint16_t CGameSprite::MoveToObject(CAreaObject* target) {
  // Follows a target that may move. It asks for a new path only when the target has changed cell
  // or the old path is gone, and then at most on every eighth run. Actions 180, 208 and 386 use
  // the same code with the differences marked below.
  const uint16_t id = m_curAction.m_id;
  const uint16_t walking = id == 208 ? kStatusRunning : kStatusYielding;
  if (m_pArea == nullptr) return kFailed;
  if (MovementPrevented()) return kFailed;
  if (target == nullptr) return kFailed;
  if (BurrowingCheck() != Burrow::kWalk) return walking;

  if (target->m_pArea != m_pArea) {
    // Stops at 151, just past the limit, so a long wait cannot make the counter grow without end.
    if (m_nCrossAreaFollowCounter <= 150) ++m_nCrossAreaFollowCounter;
    CMerGame* game = vortan::GetGame();
    // Party members and listed followers do not chase a target into another area. Others head for
    // the exit until the counter passes 150.
    if ((game != nullptr && game->IsInFollowingList(m_id)) || IsPartyMember() || target->m_pArea == nullptr ||
        m_nCrossAreaFollowCounter > 150)
      return kFailed;
    const uint16_t status = MoveToAreaExit(target->m_pArea->m_resRef);
    // The area is tested again because the call above may have taken the creature out of it.
    if (m_pArea != nullptr) m_pArea->m_bSavedOnDeparture = 0;
    return status;
  }
  m_nCrossAreaFollowCounter = 0;

  CPoint point = target->GetPosition();
  // A door is approached at the use point nearest to the walker, not at its own position.
  if (target->GetObjectType() == CAreaObject::kTypeDoor)
    if (const auto* door = dynamic_cast<const CGameDoor*>(target)) point = door->GetNearestUsePoint(m_pos);
  // For action 386 the action's point is an offset in pixels from the target.
  if (id == 386) point = CPoint(point.x + m_curAction.m_point.x, point.y + m_curAction.m_point.y);

  const int64_t d = MaxAxisDistance(CurrentCell(), CellOf(point));
  const int64_t r = ReachTo(*target);
  // Action 180 is content four cells beyond the reach: with a reach of 1 it stops within 5 cells.
  // It stops the walk but never reports done, so it resumes when the target moves off.
  if (id == 180 && d * d <= (r + 4) * (r + 4)) {
    if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
    return walking;
  }
  // The others finish one cell beyond the reach: with a reach of 1, at 2 cells.
  if (d * d <= (r + 1) * (r + 1)) {
    m_ptDestination = m_pos;
    return kDone;
  }

  m_nMoveRestrictDistanceToObject = 0;
  // The target is still in the cell last asked for and a path or search is under way, so nothing
  // needs to change.
  if (m_ptLastRequestedDestination.x != -1 && CellOf(point) == CellOf(m_ptLastRequestedDestination) &&
      m_bObjectRequest && (m_pPath != nullptr || m_pSearchRequest != nullptr))
    return walking;
  // With the mark cleared, the following runs get past the test above until the counter reaches a
  // multiple of 8.
  m_bObjectRequest = 0;
  // Searches at counts 0, 8, 16 and so on, which limits the cost of following a target that
  // changes cell constantly.
  if (m_nReRequestCounter % 8 == 0) {
    m_ptLastRequestedDestination = point;
    CSearchRequest* req = NewMoveRequest(true);
    if (req == nullptr) return kFailed;
    // An offset place is a plain point, so it goes in as a clamped goal. Otherwise the search is
    // given the target's id.
    if (id == 386) {
      const CPoint goal = ClampGoal(point);
      req->SetGoalPoints(&goal, 1);
      AddGroupFields(*req, false);
      if (req->m_nGoalPoints != 1) {
        delete req;
        return kFailed;
      }
    } else {
      const int32_t targetId = target->m_id;
      req->SetTargets(&targetId, 1);
      // A refused target or one outside the area cannot be searched for. The request is still
      // owned here and has to be freed.
      if (req->m_nTargets != 1 || !target->IsInArea()) {
        delete req;
        return kFailed;
      }
    }
    m_bObjectRequest = 1;
    StartPathRequest(req, false, 0);
  }
  ++m_nReRequestCounter;
  return walking;
}

// Does something only when the target stands in another area. The status is dropped, so a failure
// has no effect on the caller.
void CGameSprite::FollowIntoArea(int32_t target) {
  CAreaObject* object = vortan::ResolveObject(target);
  if (object != nullptr && object->m_pArea != nullptr && object->m_pArea != m_pArea) MoveToObject(object);
}

// ---- The follows.

uint16_t CGameSprite::FollowInFormation(CGameSprite* leader) {
  // A leader that is missing, invisible, unavailable or inactive ends the follow.
  if (leader == nullptr || !leader->m_bVisible || !leader->m_bAvailable || !leader->m_bActive) return kFailed;
  if (m_pArea == nullptr || MovementPrevented()) return kFailed;
  if (BurrowingCheck() != Burrow::kWalk) return kStatusYielding;
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return kFailed;

  int32_t place = m_curAction.m_number2 & 0xFF;
  // The limit is the group's size but at least 6: in a group of three, place 5 is kept and place 7
  // becomes 0.
  if (place >= std::max<int32_t>(game->m_selectionGroup.GetCount(), 6)) place = 0;
  // Turns the leader's direction, one of 16, by half a circle into degrees. Direction 0 gives 180;
  // direction 12 gives 450, which wraps to 90.
  const int16_t angle = int16_t(((leader->m_nDirection + 8) * 360 / 16) % 360);
  const std::vector<vortan::FormationPair> offsets =
      game->m_selectionGroup.ComputeFormationPoints(int16_t(m_curAction.m_number1), angle, true);
  if (place >= int32_t(offsets.size())) return kFailed;
  const CPoint leaderCell = leader->CurrentCell();
  // The offsets are in thousandths of a cell and are truncated: 2500 moves the place by 2 cells.
  const CPoint cell(leaderCell.x + offsets[place].x / 1000, leaderCell.y + offsets[place].y / 1000);
  // Aims at the middle of the cell: cell (10, 10) gives (168, 126).
  const CPoint dest(cell.x * 16 + 8, cell.y * 12 + 6);

  // Standing in place still yields. This follow never reports done, so it goes on until it fails
  // or something else ends it.
  if (CurrentCell() == cell) return kStatusYielding;
  if (m_ptLastRequestedDestination.x != -1 && CellOf(m_ptLastRequestedDestination) == cell && m_bObjectRequest &&
      (m_pPath != nullptr || m_pSearchRequest != nullptr))
    return kStatusYielding;
  m_bObjectRequest = 0;
  // The same limit as in MoveToObject: at most one search in eight runs.
  if (m_nReRequestCounter % 8 == 0) {
    CSearchRequest* r = NewMoveRequest(true);
    if (r == nullptr) return kFailed;
    const CPoint goal = ClampGoal(dest);
    r->SetGoalPoints(&goal, 1);
    if (r->m_nGoalPoints != 1) {
      delete r;
      return kFailed;
    }
    m_ptLastRequestedDestination = dest;
    m_bObjectRequest = 1;
    StartPathRequest(r, false, 0);
  }
  ++m_nReRequestCounter;
  return kStatusYielding;
}

// Keeps the creature at a fixed offset from the leader's destination. Like the formation follow,
// it returns only failed or yielding and never finishes by itself.
uint16_t CGameSprite::FollowAtOffset(CAreaObject* leaderObject) {
  auto* leader = dynamic_cast<CGameSprite*>(leaderObject);
  if (leaderObject == nullptr || m_pArea == nullptr) return kFailed;
  if (leader != nullptr && (!leader->m_bVisible || !leader->m_bAvailable || !leader->m_bActive)) return kFailed;

  // Takes the point the leader is heading for, so the follower goes straight there and does not
  // trail behind. With no such request, or a leader that is not a creature, the leader's position
  // is used.
  CPoint leaderDest = leader != nullptr ? leader->m_ptLastRequestedDestination : CPoint(-1, -1);
  if (leaderDest.x == -1 || leaderDest.y == -1) leaderDest = leaderObject->m_pos;
  // The offset, in search cells, is a script's any 32-bit value: the point
  // is held to a million pixels, farther than any area reaches.
  auto held = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -(int64_t(1) << 20), int64_t(1) << 20)); };
  const CPoint own(held(int64_t(leaderDest.x) + int64_t(m_curAction.m_point.x) * 16),
                   held(int64_t(leaderDest.y) + int64_t(m_curAction.m_point.y) * 12));

  if (own == m_ptLastRequestedDestination && m_bObjectRequest) {
    // A counter of 0 means that the next change of destination is searched for at once, not up to
    // seven runs later.
    m_nReRequestCounter = 0;
    return kStatusYielding;
  }
  const int64_t d = MaxAxisDistance(CurrentCell(), CellOf(own));
  const int64_t r = int64_t(ReachTo(*leaderObject)) + 1;
  if (d * d <= r * r) {
    m_nReRequestCounter = 0;
    m_bObjectRequest = 0;
    return kStatusYielding;
  }
  m_ptLastRequestedDestination = own;
  m_bObjectRequest = 0;
  if (m_nReRequestCounter % 8 == 0) {
    CSearchRequest* req = NewMoveRequest(true);
    if (req == nullptr) return kFailed;
    // The follower's own place comes first and the leader's destination second. Both are clamped
    // to the map, and unless both are taken the request is dropped.
    const CPoint goals[2] = {ClampGoal(own), ClampGoal(leaderDest)};
    req->SetGoalPoints(goals, 2);
    if (req->m_nGoalPoints != 2) {
      delete req;
      return kFailed;
    }
    req->m_bFirstGoalOnly = 1;
    // The selected group is added as companions even if this creature is not selected.
    AddGroupFields(*req, true);
    m_bObjectRequest = 1;
    StartPathRequest(req, false, 0);
  }
  ++m_nReRequestCounter;
  return kStatusYielding;
}

// Walks a copy of a leader's path, shortened at its end. The second and third numbers give the
// path's start and the first how much to trim. The flag 0x10000000 separates the two phases:
// getting to the start, then walking the path.
uint16_t CGameSprite::FollowSharedPath() {
  CScriptAction& a = m_curAction;
  const CPoint start(a.m_number2, a.m_number3);
  // Replaces the shared walk with an ordinary action 90 to the same end point. Returning done lets
  // the inserted action take over.
  auto fallBack = [&]() {
    InsertActionAtFront(CScriptAction(90, a.m_point, 0, -1));
    return kDone;
  };
  // The two lists run in step, a path and its length at the same index, so both lose their front
  // entry together.
  auto takeShared = [&](std::unique_ptr<int32_t[]>& path, int16_t& length) {
    if (m_sharedPaths.empty() || m_sharedPathLengths.empty()) return false;
    path = std::move(m_sharedPaths.front());
    length = m_sharedPathLengths.front();
    m_sharedPaths.erase(m_sharedPaths.begin());
    m_sharedPathLengths.erase(m_sharedPathLengths.begin());
    return true;
  };
  // Walks to the leader's start; standing there, the shared path becomes
  // the walker's own. Anything else gives the path back for the next run.
  auto approach = [&](std::unique_ptr<int32_t[]> path, int16_t length) -> int32_t {
    const uint16_t status = MoveToPoint(start);
    if (status == kDone) {
      // From now on later runs skip the approach and only watch the walk.
      a.m_flags |= 0x10000000;
      // The array is released to SetPath, so it is no longer freed here. The -1 below tells the
      // caller that the path was taken over.
      SetPath(path.release(), length);
      return -1;
    }
    if (status == kFailed) return fallBack();
    m_sharedPaths.insert(m_sharedPaths.begin(), std::move(path));
    m_sharedPathLengths.insert(m_sharedPathLengths.begin(), length);
    return kStatusYielding;
  };

  if (!(a.m_flags & 0x10000000)) {
    std::unique_ptr<int32_t[]> path;
    int16_t length = 0;
    // Trimming belongs to the first run only. The path goes back in trimmed, and a second trim
    // would shorten it again.
    if (m_nActionRunCount == 0) {
      if (!takeShared(path, length)) return kFailed;
      int32_t extrapolated = 0;
      const CPoint end = TrimPathEnd(path.get(), length, uint16_t(a.m_number1), extrapolated);
      // The trimmed end is stored in the action, because later runs and the fallback both read it
      // from there.
      a.m_point = end;
      // 0x40000 is 512 squared. The shared path is given up if its start is more than 512 pixels
      // away, if its end is nearer than its start, or if it was too short to trim.
      if (SquaredPixels(start, m_pos) > 0x40000 || SquaredPixels(end, m_pos) < SquaredPixels(start, m_pos) ||
          extrapolated)
        return fallBack();
    } else if (!takeShared(path, length)) {
      return fallBack();
    }
    const int32_t status = approach(std::move(path), length);
    if (status >= 0) return uint16_t(status);
  }
  if (ArrivedAt(a.m_point)) return kDone;
  // The path is still being walked, or this is the first run, so the creature waits. Below, the
  // path is gone short of the end and an ordinary walk finishes the way.
  if (m_pPath != nullptr || m_nActionRunCount == 0) return kStatusYielding;
  return fallBack();
}

// Cuts n * 3 cells off the end of the path and returns the new end in pixels, as the corner of its
// cell. The length is changed through the reference, and the last cell may be rewritten in place.
// An empty path gives (-1, -1), and a single cell is left alone.
CPoint CGameSprite::TrimPathEnd(int32_t* path, int16_t& length, uint16_t n, int32_t& extrapolated) {
  if (path == nullptr || length <= 0) return CPoint(-1, -1);
  const auto corner = [](const CPoint& c) { return CPoint(c.x * 16, c.y * 12); };
  if (length < 2) return corner(UnpackCell(path[0]));
  const int16_t original = length;
  int32_t budget = int32_t(n) * 3;
  CPoint e = UnpackCell(path[length - 1]), f = UnpackCell(path[length - 2]);
  int32_t d = MaxAxisDistance(e, f);
  // Drops whole steps while they fit in the budget. For cells x = 0, 4, 8, 12 and n = 2 the budget
  // is 6: the last step costs 4 and goes, leaving 2.
  while (d < budget) {
    if (d == 0 ? length - 1 < 2 : length - 1 < 3) {
      // Too short to trim: the end is extrapolated beyond the last step
      // (equal cells give no direction to extrapolate along).
      length = original;
      extrapolated = 1;
      if (d == 0) return corner(e);
      // With budget 6, a last cell at 12 and the one before at 8, k is 6 / 4 + 1 = 2 and the end
      // lands at 4.
      const int32_t k = budget / d + 1;
      return corner(CPoint(e.x - k * (e.x - f.x), e.y - k * (e.y - f.y)));
    }
    // A step between equal cells is dropped at no cost.
    --length;
    budget -= d;
    e = f;
    f = UnpackCell(path[length - 2]);
    d = MaxAxisDistance(e, f);
  }
  // The budget ends exactly on the previous cell, so the last step is dropped whole, but only if
  // more than three cells are left.
  if (d == budget) {
    if (length > 3) --length;
  } else {
    const int64_t dx = f.x - e.x, dy = f.y - e.y;
    const int64_t l = std::max<int64_t>(int64_t(std::lround(std::sqrt(double(dx * dx + dy * dy)))), 1);
    // Moves the end back along the last step by what remains. In the example, 2 cells of the step
    // from 8 to 4 put the end at 6. The factor 1024 keeps fractions through the division.
    e = CPoint(e.x + int32_t((dx * 1024 * budget / l) >> 10), e.y + int32_t((dy * 1024 * budget / l) >> 10));
    path[length - 1] = PackCell(e.x, e.y);
  }
  return corner(UnpackCell(path[length - 1]));
}

// ---- Jumping.

uint16_t CGameSprite::JumpToPoint(const CPoint& point, int32_t sendUpdate, int32_t keepWalking, int32_t cancelStep,
                                  int32_t exact) {
  // Moves the creature at once and brings all that depends on its place up to date: path, search
  // map, fixed-point position, vision, sound and map markers. The order matters, as the old
  // footprint must come off before the position changes.
  if (m_pArea == nullptr) return kFailed;
  CGameArea& area = *m_pArea;
  const CPoint clamped(std::clamp(point.x, 0, std::max(area.m_nAreaWidth - 1, 0)),
                       std::clamp(point.y, 0, std::max(area.m_nAreaHeight - 1, 0)));
  const CPoint cell = CellOf(clamped);
  const bool here = ControlledHere(*this);

  // Where the creature is controlled here, the stop goes out as a message; elsewhere the path is
  // just cleared locally.
  if (!keepWalking) {
    CancelPathSearch();
    if (m_pPath != nullptr) {
      if (here)
        PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
      else
        ClearPath();
    }
  }
  const bool footprint = m_drawListKind == 0 || m_drawListKind == 1;
  // Taken off before the search for an open point, so that the creature's own mark does not count
  // as an obstacle.
  if (footprint) RemoveFromSearchMap(CurrentCell());

  // If this cell stays the one asked for, the exact pixel is kept. A different open cell puts the
  // creature at that cell's corner: (10, 10) gives (160, 120).
  CPoint open = cell;
  // A nonzero stat 75 skips the search for open ground.
  if (GetLiveStats().GetStat(75) == 0) {
    const uint16_t animation = m_baseStats.U16(CCreatureFileHeader::kAnimationID);
    const uint8_t* table =
        ((animation & 0xF000) == 0x4000 && animation >= 0x4400) ? m_visibleTerrainTable : GetTerrainTable();
    open = area.m_searchMap.FindNearestOpenPoint(cell.x, cell.y, table, GetPersonalSpace(), 0xFFFF);
  }
  // Even an exact jump lands inside the area: a point from a message or a
  // script can lie anywhere, and one far outside overflowed the fixed-point
  // place below.
  const CPoint target = (exact || open == CellOf(point)) ? clamped : CPoint(open.x * 16, open.y * 12);
  const bool moved = !(target == m_pos);

  if (moved) {
    if (keepWalking && m_pPath != nullptr) {
      if (here)
        PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
      else
        ClearPath();
    }
    // A step aside still under way refers to the place just left, so it is dropped together with
    // its origin.
    if (cancelStep && m_nBumpCountdown != 0) {
      m_nBumpCountdown = 0;
      m_ptBumpOrigin = CPoint(-1, -1);
    }
  }
  m_pos = target;
  // The fixed-point place has 10 fraction bits, and y is stretched by 4/3: y = 120 is stored as
  // 160 << 10. This makes the 16 by 12 cells square.
  m_nFixedX = target.x << 10;
  m_nFixedY = ((target.y << 10) * 4) / 3;
  UpdateAnimationOffset();
  if (footprint) AddToSearchMap(CurrentCell(), true);  // back only where it was taken off

  CMerGame* game = vortan::GetGame();
  // During a cutscene, creatures controlled elsewhere do not change the explored view.
  if (area.m_visionMap.IsObserver(m_id) && !(game != nullptr && game->m_bCutscene && !here)) {
    area.m_visionMap.SetObserverBits(m_pos, m_ptLastVisionPoint, m_id, m_visibleTerrainTable, m_nRangeUnits,
                                     m_bForceVisionRefresh);
    m_ptLastVisionPoint = m_pos;
    m_bForceVisionRefresh = 0;
  }
  RestartLoopSoundAfterJump();
  if (sendUpdate && here) {
    PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
    // The message just posted covers any update that was still waiting.
    m_bSpriteUpdatePending = 0;
  }
  if (game == nullptr || (game->m_options.m_bPausingMap && !vortan::SessionActive(vortan::CurrentGameServices())))
    return kDone;
  // The area map shows the party where it stands now.
  if (moved && IsPartyMember())
    if (vortan::AreaMapScreenSeam* map = vortan::CurrentAreaMapScreen(); map != nullptr && map->IsActiveScreen()) {
      // Capped at 31, since shifting a 32-bit one by 32 is undefined. A party of 6 gives the mask
      // 63, one bit for each member.
      const int32_t count = std::clamp<int32_t>(game->m_nPartySize, 0, 31);
      map->RefreshPartyMarkers((1u << count) - 1);
    }
  return kDone;
}

// The looping sound follows the creature to its new place, or stops where
// the creature is not to be heard or stands in a sequence without it.
void CGameSprite::RestartLoopSoundAfterJump() {
  if (!IsAudibleHere() || m_nSequence == 5 || m_nSequence == 9 || m_nSequence == 10 || m_nSequence == 1 ||
      m_pAnimation == nullptr) {
    m_loopSound.Stop();
    return;
  }
  SyncWalkLoopSound();
}

// ---- Screen and sight.

int32_t CGameSprite::IsOnScreen(int32_t useFrameRect) const {
  if (m_pArea == nullptr) return 0;
  CGameArea& area = *m_pArea;
  // A position outside the area is pulled to its edge first, so the cell index below is computed
  // from valid coordinates.
  const CPoint at(std::clamp(m_pos.x, 0, std::max(area.m_nAreaWidth - 1, 0)),
                  std::clamp(m_pos.y, 0, std::max(area.m_nAreaHeight - 1, 0)));
  const CAreaVisionMap& vision = area.m_visionMap;
  const int32_t index = (at.y / CAreaVisionMap::kCellSize) * vision.m_nWidth + at.x / CAreaVisionMap::kCellSize;
  // A creature in an unexplored cell is never on screen, even if the view covers it.
  if (index < 0 || index >= vision.GetCellCount() || !vision.IsCellExplored(index)) return 0;

  // Without an animation, a box of 32 by 32 pixels around the position stands in for the frame.
  CRect frame(-16, -16, 16, 16);
  CPoint reference(0, 0);
  if (m_pAnimation != nullptr) {
    if (useFrameRect)
      m_pAnimation->GetExtentRect(frame, reference);
    else
      m_pAnimation->GetFrameRect(frame, reference, m_posZ);
    // An animation without frames yet answers its bounding box.
    if (frame.IsRectEmpty()) {
      frame = m_pAnimation->GetBoundingRect();
      reference = CPoint(0, 0);
    }
  }
  const int32_t lift = area.GetHeightOffset(m_pos, m_drawListKind);
  // Lays the frame's reference point on the creature's position, raised by the height offset.
  const int32_t ox = m_pos.x - reference.x, oy = m_pos.y - lift - reference.y;
  const CRect placed(frame.left + ox, frame.top + oy, frame.right + ox, frame.bottom + oy);
  int32_t vx = 0, vy = 0;
  area.m_pViewport->GetViewPosition(vx, vy);
  CRect view = area.m_pViewport->GetViewportRect();
  if (view.IsRectEmpty()) view = CRect(0, 0, area.m_nViewWidth, area.m_nViewHeight);
  // The viewport's size at the scroll position gives the view in area coordinates, the same as the
  // placed frame.
  const CRect moved(vx, vy, vx + (view.right - view.left), vy + (view.bottom - view.top));
  CRect meet;
  meet.IntersectRect(placed, moved);
  // Frames that only touch the edge of the view have no overlap in width or height and do not
  // count.
  return (meet.right - meet.left > 0 && meet.bottom - meet.top > 0) ? 1 : 0;
}

// Changes the sight range and returns the old one, so that a caller can put it back later.
uint8_t CGameSprite::RefreshVision(uint8_t range) {
  const uint8_t old = m_nRangeUnits;
  if (IsPartyMember() && m_pArea != nullptr) {
    CAreaVisionMap& vision = m_pArea->m_visionMap;
    // The old bits must be cleared with the old range before the new one is stored, or part of the
    // former view would stay marked.
    vision.ClearObserverBits(m_pos, m_id, old, true);
    m_nRangeUnits = range;
    m_bVisionObserverHere = vision.AddObserver(m_pos, m_id, m_visibleTerrainTable, range) ? 1 : 0;
  } else {
    // Others have no observer entry to rebuild here, so only the range is stored.
    m_nRangeUnits = range;
  }
  return old;
}
