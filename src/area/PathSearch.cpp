// The path-search pump: takes each queued request, prepares the search
// map's working context and runs the game's one path search.
#include "area/PathSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "area/GameArea.h"
#include "area/objects/GameDoor.h"
#include "area/navigation/SearchMap.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace {
// The move-to-point action: a companion carrying it is walking.
constexpr int32_t kMoveToPointAction = 23;

int32_t PersonalSpaceOf(const CGameSprite& c) { return std::clamp(c.GetPersonalSpace(), 0, 255); }

CPoint CellOfPosition(const CPoint& p) {
  CPoint c{p.x / CAreaSearchMap::kCellWidth, p.y / CAreaSearchMap::kCellHeight};
  // A cell of 320 or more would pack past the node table.
  if (c.x < 0 || c.x >= 320) c.x = 0;
  if (c.y < 0 || c.y >= 320) c.y = 0;
  return c;
}

// The goal, or the first passable cell of the line from it back toward
// the start, 10 cells at most; false when none or the line meets the start.
bool PassableGoal(const CAreaSearchMap& map, CPoint& goal, const CPoint& start, bool passYielding) {
  if (goal == start) return false;
  const int32_t dx = start.x - goal.x, dy = start.y - goal.y;
  const int32_t n = std::max(std::abs(dx), std::abs(dy));
  for (int32_t i = 0; i < 10 && i <= n; ++i) {
    CPoint c{goal.x + (n ? (dx * i) / n : 0), goal.y + (n ? (dy * i) / n : 0)};
    if (c == start) return false;
    if (map.Contains(c.x, c.y) && map.GetSearchCost(c.x, c.y, passYielding) < 255) {
      goal = c;
      return true;
    }
  }
  return false;
}

struct Occupant {
  CPoint cell;
  int32_t size;
  bool yielding;
};

// Ends a request: the pump frees an abandoned one, else sets the state.
void Finish(CSearchRequest* r, uint8_t state) {
  if (r->m_nState == CSearchRequest::kAbandoned)
    delete r;
  else
    r->m_nState = state;
}
}  // namespace

void PathSearchPump() {
  CSearchQueues& q = GetSearchQueues();
  while (!q.a.empty() || !q.b.empty()) {
    const bool fromA = !q.a.empty();
    CSearchRequest* r = fromA ? q.a.front() : q.b.front();
    (fromA ? q.a : q.b).pop_front();
    if (r->m_nState == CSearchRequest::kAbandoned) {
      delete r;
      continue;
    }
    if (q.noSearch) {
      r->m_nState = CSearchRequest::kFailed;
      continue;
    }
    if (r->m_nQueueMode == 0 && q.a.empty()) q.drainedA = true;
    r->m_nState = CSearchRequest::kSearching;
    CPathSearch& search = GetPathSearch();
    search.m_bStraighten = r->m_bReSearch ? 0 : r->m_bStraighten;

    CAreaSearchMap* map = r->m_pSearchMap;
    CGameSprite* self = vortan::ResolveCreature(r->m_nRequester);
    CAreaObject* requester = self ? self : vortan::ResolveObject(r->m_nRequester);
    if (map == nullptr || requester == nullptr || (r->m_bHasFootprint && !requester->IsInArea()) ||
        requester->m_pArea == nullptr || &requester->m_pArea->m_searchMap != map) {
      Finish(r, CSearchRequest::kFailed);
      continue;
    }
    const CPoint startCell = CellOfPosition(requester->GetPosition());
    int32_t personal = 0;
    bool yielding = false, passYielding = false;
    // Each footprint leaves the working copy as it was counted: with its
    // creature's own blocking flag, and only when it is on the map.
    bool footprintOnMap = r->m_bHasFootprint != 0;
    if (self != nullptr) {
      personal = PersonalSpaceOf(*self);
      yielding = self->m_bBlocking != 0;
      footprintOnMap = footprintOnMap && self->m_bOnSearchMap;
      passYielding = r->m_nRequesterEA <= 30 && r->m_bPassYielding;
    }

    std::vector<CPoint> goals;
    for (uint8_t i = 0; i < r->m_nGoalPoints; ++i) goals.push_back(r->m_pGoalPoints[i]);
    std::vector<Occupant> remove;
    bool anyTarget = false;
    std::vector<CPoint> targetGoals;
    for (uint8_t i = 0; i < r->m_nTargets; ++i) {
      CGameSprite* tc = vortan::ResolveCreature(r->m_pTargets[i]);
      CAreaObject* t = tc ? tc : vortan::ResolveObject(r->m_pTargets[i]);
      if (t == nullptr || !t->IsInArea() || t->m_pArea != requester->m_pArea) {
        r->m_pTargets[i] = -1;
        targetGoals.push_back({-1, -1});
        continue;
      }
      anyTarget = true;
      // A door is reached at its use point nearer to the requester.
      CPoint at = t->GetPosition();
      if (t->GetObjectType() == CAreaObject::kTypeDoor)
        if (const auto* door = dynamic_cast<const CGameDoor*>(t)) at = door->GetNearestUsePoint(requester->GetPosition());
      const CPoint cell = CellOfPosition(at);
      targetGoals.push_back(cell);
      if (tc != nullptr && tc->m_bOnSearchMap)
        remove.push_back({CellOfPosition(tc->m_pos), PersonalSpaceOf(*tc), tc->m_bBlocking != 0});
    }
    if (goals.empty() && !anyTarget) {
      Finish(r, CSearchRequest::kNoGoal);
      continue;
    }
    if (!r->m_bReSearch)
      for (uint8_t i = 0; i < r->m_nCompanions; ++i) {
        CGameSprite* c = vortan::ResolveCreature(r->m_pCompanions[i]);
        if (c == nullptr || !c->IsInArea() || c->m_pArea != requester->m_pArea) {
          r->m_pCompanions[i] = -1;
          continue;
        }
        // A walking companion leaves its cells free for the search (the
        // creature seam answers the current action; the walking sequence
        // arrives with the animation).
        const bool moving = vortan::CreatureOrders().GetCurrentActionId(*c) == kMoveToPointAction;
        if (moving && c != self && c->m_bOnSearchMap)
          remove.push_back({CellOfPosition(c->m_pos), PersonalSpaceOf(*c), c->m_bBlocking != 0});
      }

    std::vector<uint8_t> copy(map->GetOccupancyGrid() ? map->GetOccupancyGrid() : nullptr,
                              map->GetOccupancyGrid() ? map->GetOccupancyGrid() + map->GetCellCount() : nullptr);
    map->m_pWorkingTable = r->m_terrainTable;
    map->m_pWorkingOccupancy = copy.empty() ? nullptr : copy.data();
    map->m_nWorkingAllegiance = r->m_nRequesterEA;
    map->m_nWorkingPersonalSpace = static_cast<uint8_t>(personal);
    for (const Occupant& o : remove) map->RemoveWorkingOccupant(o.cell, o.size, o.yielding);
    if (footprintOnMap) {
      map->RemoveWorkingOccupant(CellOfPosition(self != nullptr ? self->m_pos : requester->m_pos), personal, yielding);
      if (r->m_bReSearch) map->MarkWorkingCorners(startCell, personal, false);
    }

    bool usable = false;
    for (size_t i = 0; i < goals.size(); ++i) {
      CPoint& g = goals[i];
      if (g.x == -1 && g.y == -1) continue;
      if (r->m_bFirstGoalOnly && usable) {
        g = {-1, -1};
        continue;
      }
      CPoint cell{g.x / CAreaSearchMap::kCellWidth, g.y / CAreaSearchMap::kCellHeight};
      if (g.x < 0 || g.y < 0 || !PassableGoal(*map, cell, startCell, passYielding)) {
        g = {-1, -1};
        continue;
      }
      g = cell;
      usable = true;
    }
    if (!usable && !anyTarget) {
      map->m_pWorkingOccupancy = nullptr;
      Finish(r, CSearchRequest::kNoGoal);
      continue;
    }
    goals.insert(goals.end(), targetGoals.begin(), targetGoals.end());
    const CRect bounds(0, 0, map->m_nWidth - 1, map->m_nHeight - 1);
    uint16_t result;
    if (r->m_nQueueMode == 0)
      result = search.Search(startCell, goals.data(), static_cast<uint16_t>(goals.size()), r->m_nSoftBudget,
                             r->m_nHardBudget, map, r, passYielding, &bounds);
    else
      result = search.Search(r->m_explicitStart, goals.data(), static_cast<uint16_t>(goals.size()),
                             r->m_nSoftBudgetExplicit, r->m_nHardBudgetExplicit, map, r, passYielding, &bounds);
    map->m_pWorkingOccupancy = nullptr;
    r->m_nResult = result;
    delete[] r->m_pPath;
    r->m_pPath = search.TakePath(r->m_nPathLength);
    Finish(r, CSearchRequest::kDone);
  }
}
