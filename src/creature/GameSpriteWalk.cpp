// Walking a path: installing paths, asking for searches, stepping along the cells, turning, footsteps and timed displacements.
#include <cmath>
#include <cstdlib>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/PathSearch.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureTestHooks.h"
#include "creature/GameSprite.h"
#include "framework/core/Options.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessageSpriteUpdate.h"

namespace {
constexpr double kPi = 3.1415926535;

CPoint CellCentre(int32_t packed) {
  const CPoint c = UnpackCell(packed);
  return {c.x * 16 + 8, c.y * 12 + 6};
}


CSearchQueues& Queues() {
  CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_pathQueues : GetSearchQueues();
}

// A request enters its queue: fresh ones (keep 0) the first, which also
// resets the pump's waiting counter; continuations the second.
void Enqueue(CSearchRequest* r) {
  CSearchQueues& q = Queues();
  if (r->m_nQueueMode == 0) {
    q.a.push_back(r);
    q.drainedA = false;
  } else {
    q.b.push_back(r);
  }
}

vortan::PathRequestObserver g_pathRequestObserver = nullptr;

void ObservePathRequest(int32_t requester, const CPoint& goal) {
  if (g_pathRequestObserver != nullptr) g_pathRequestObserver(requester, goal);
}

// The path's own copy for a message and the cell holding the creature.
int32_t PackedCellOf(const CPoint& p) { return PackCell(p.x / 16, p.y / 12); }
}  // namespace

void CGameSprite::SetPath(int32_t* cells, int16_t length) {
  // Paths from a peer are outside input: every cell must lie on the area's
  // search map, or the path goes and the creature stands ready.
  bool fits = cells != nullptr && length > 0;
  const CAreaSearchMap* map = m_pArea != nullptr ? &m_pArea->m_searchMap : nullptr;
  for (int16_t i = 0; fits && i < length; ++i) {
    const int32_t v = cells[i];
    const CPoint c = UnpackCell(v);
    fits = v >= 0 && v < 320 * 320 && map != nullptr && map->Contains(c.x, c.y);
  }
  ClearPath();
  if (!fits) {
    if (cells != nullptr || length != 0)
      vortan::LogWarn("Creature %d: path of %d cells dropped, a cell lies outside its area's search map", m_id,
                      int(length));
    delete[] cells;
    SetSequence(7);
    return;
  }
  m_pPath = cells;
  m_nPathLength = length;
  m_nPathIndex = 1;
  m_ptWaypoint = CPoint(m_pos.x + 4, m_pos.y + 3);
  m_bShortPath = 0;
  const CPoint first = UnpackCell(cells[0]), last = UnpackCell(cells[length - 1]);
  if (length < 5 && std::abs(first.x - last.x) < 5 && std::abs(first.y - last.y) < 5) m_bShortPath = 1;
  SetSequence(10);
}

// The path found goes to every machine; the group and the waiting object
// hear of it.
void CGameSprite::AnnouncePath(const int32_t* cells, int16_t length) {
  CMerGame* game = vortan::GetGame();
  if (m_bShareGroupPath) {
    if (game != nullptr && length > 0) {
      std::vector<CPoint> points;
      for (int16_t i = 0; i < length; ++i) points.push_back(CellCentre(cells[i]));
      game->m_selectionGroup.FollowLeaderPath(points.data(), length, 0, m_ptGroupGoal, m_pos.x, m_pos.y, false);
    }
    m_bShareGroupPath = 0;
    m_nGroupPathValue = 0;
  }
  if (m_nNotifyOnPathId != -1) {
    PostMessage(std::make_unique<CNetMessageSpritePathNotified>(m_nNotifyOnPathId));
    m_nNotifyOnPathId = -1;
  }
}

// The straight two-cell path to a goal: installed here and on every machine.
void CGameSprite::TakeStraightPath(const CPoint& goal) {
  int32_t* cells = new int32_t[2]{PackedCellOf(m_pos), PackedCellOf(goal)};
  ClearPath();
  CancelPathSearch();
  SetPath(cells, 2);
  m_bSpriteUpdatePending = 1;
  SetFootstepSound();
  AnnouncePath(m_pPath, m_nPathLength);
}

namespace vortan {
PathRequestObserver SetPathRequestObserver(PathRequestObserver observer) {
  const PathRequestObserver previous = g_pathRequestObserver;
  g_pathRequestObserver = observer;
  return previous;
}
}  // namespace vortan

void CGameSprite::StartPathRequest(CSearchRequest* r, bool retry, uint8_t mode) {
  const bool keep = mode == 1;
  m_bPathFailed = 0;
  if (r == nullptr) return;
  // Carrying a partial path on from its last cell, or a blocked walker's
  // search again, is the same request.
  if (!keep && !retry)
    ObservePathRequest(m_id, r->m_nGoalPoints > 0 && r->m_pGoalPoints != nullptr ? r->m_pGoalPoints[0] : CPoint(-1, -1));
  const bool flying = IsFlying();
  if (m_pArea != nullptr && m_pAnimation != nullptr && m_pAnimation->GetPathSmooth() != 0) {
    CGameArea& area = *m_pArea;
    const CPoint here = CurrentCell();
    if (!flying) RemoveFromSearchMap(here);
    bool straight = false;
    CPoint goal;
    if (r->m_nGoalPoints > 0 && r->m_pGoalPoints != nullptr) {
      goal = r->m_pGoalPoints[0];
      uint16_t terrain = 0;
      straight = !retry &&
                 area.m_searchMap.GetFootprintCost({goal.x / 16, goal.y / 12}, GetTerrainTable(), GetPersonalSpace(),
                                                   terrain, true) != 255 &&
                 area.IsStraightPathClear(m_pos, goal, GetTerrainTable(), GetPersonalSpace(), 1) != 0;
    } else if (r->m_nTargets > 0 && r->m_pTargets != nullptr) {
      if (CAreaObject* target = vortan::ResolveObject(r->m_pTargets[0])) {
        goal = target->GetPosition();
        straight = area.IsStraightPathClear(m_pos, goal, GetTerrainTable(), GetPersonalSpace(), 1) != 0;
      }
    }
    if (straight) {
      if (r != m_pSearchRequest) delete r;
      TakeStraightPath(goal);
      if (!flying) AddToSearchMap(here, true);
      return;
    }
    if (!flying) AddToSearchMap(here, true);
  }
  if (!keep) ClearPath();
  if (m_pSearchRequest != r) CancelPathSearch();
  m_pSearchRequest = r;
  r->m_nState = CSearchRequest::kQueued;
  r->m_bReSearch = retry ? 1 : 0;
  r->m_nStartDelay = uint8_t(retry ? RandomRange(15) : 0);
  r->m_nQueueMode = mode;
  if (r->m_nStartDelay == 0) Enqueue(r);
  SetSequence(7);
}

void CGameSprite::RequestPathTo(const CPoint& point, bool retry) {
  m_bPathFailed = 0;
  ClearPath();
  CancelPathSearch();
  if (m_pArea == nullptr) return;
  if (!retry) ObservePathRequest(m_id, point);
  CGameArea& area = *m_pArea;
  const bool flying = IsFlying();
  if (m_pAnimation != nullptr && m_pAnimation->GetPathSmooth() == 1) {
    const CPoint here = CurrentCell();
    if (!flying) RemoveFromSearchMap(here);
    uint16_t terrain = 0;
    const bool straight =
        !retry &&
        area.m_searchMap.GetFootprintCost({point.x / 16, point.y / 12}, GetTerrainTable(), GetPersonalSpace(), terrain,
                                          true) != 255 &&
        area.IsStraightPathClear(m_pos, point, GetTerrainTable(), GetPersonalSpace(), 1) != 0;
    if (straight) {
      TakeStraightPath(point);
      if (!flying) AddToSearchMap(here, true);
      return;
    }
    if (!flying) AddToSearchMap(here, true);
  }
  auto* r = new CSearchRequest();
  r->m_pSearchMap = &area.m_searchMap;
  const uint8_t* table = flying ? m_pathTerrainTable : GetTerrainTable();
  for (int i = 0; i < 16; ++i) r->m_terrainTable[i] = table[i];
  r->m_bReSearch = retry ? 1 : 0;
  r->m_nStartDelay = uint8_t(retry ? RandomRange(15) : 0);
  r->m_bHasFootprint = flying ? 0 : 1;
  r->m_bStraighten = m_pAnimation != nullptr ? m_pAnimation->GetPathSmooth() : 0;
  r->m_nRequester = m_id;
  r->m_nRequesterEA = GetEA();
  r->SetGoalPoints(&point, 1);
  if (r->m_nGoalPoints != 1) {
    delete r;
    return;
  }
  if (!IsPartyMember() && area.m_nPathNodeLimit > 0) {
    r->m_nHardBudget = area.m_nPathNodeLimit;
    if (r->m_nSoftBudget > r->m_nHardBudget) r->m_nSoftBudget = r->m_nHardBudget;
  }
  m_pSearchRequest = r;
  if (r->m_nStartDelay == 0) Enqueue(r);
  SetSequence(7);
}

// One step of the collected search (step 1 of walking); true when the
// walk goes on this tick.
bool CGameSprite::CollectSearch() {
  CSearchRequest* r = m_pSearchRequest;
  if (m_pPath != nullptr || r == nullptr) return true;
  switch (r->m_nState) {
    case CSearchRequest::kQueued:
      if (r->m_nStartDelay > 1) {
        --r->m_nStartDelay;
        return false;
      }
      if (r->m_nStartDelay == 1) {
        r->m_nStartDelay = 0;
        Enqueue(r);
        return false;
      }
      if (r->m_nQueueMode == 1) {
        // The partial path it was to continue is gone: search afresh.
        r->m_nState = CSearchRequest::kAbandoned;
        m_pSearchRequest = nullptr;
        auto* copy = new CSearchRequest();
        copy->CopyFrom(*r);
        StartPathRequest(copy, false, 0);
        return false;
      }
      return true;
    case CSearchRequest::kNoGoal:
      m_bPathFailed = 1;
      [[fallthrough]];
    case CSearchRequest::kFailed:
      delete r;
      m_pSearchRequest = nullptr;
      SetSequence(6);
      return false;
    case CSearchRequest::kDone: {
      const int16_t n = int16_t(r->m_nPathLength);
      int32_t* cells = r->m_pPath;
      r->m_pPath = nullptr;
      r->m_nPathLength = 0;
      PostMessage(std::make_unique<CNetMessageSpritePath>(m_id, PackedCellOf(m_pos), cells, n, 1, m_ptGroupGoal));
      if (vortan::SessionActive(vortan::CurrentGameServices())) {
        PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
        m_bSpriteUpdatePending = 0;
      }
      if (r->m_nResult == 0 && n != 1 && n > 0) {
        r->m_explicitStart = UnpackCell(cells[n - 1]);
        StartPathRequest(r, false, 1);
      } else {
        delete r;
        m_pSearchRequest = nullptr;
        if (n <= 1) {
          PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
          if (m_nSequence != 6) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 6));
          delete[] cells;
          return false;
        }
      }
      SetSequence(10);
      SetFootstepSound();
      AnnouncePath(cells, n);
      delete[] cells;
      return true;
    }
    default:
      return true;
  }
}

namespace {
struct Step {
  int32_t x, y;
};
Step StepFor(int32_t ms, int32_t dx, int32_t dy, int32_t d) {
  if (ms <= 8) return {(ms * dx * 1024) / d, (ms * dy * 1024) / d};
  const int32_t k = d < ms ? 1 : (d + ms / 2) / ms;
  return {(dx * 1024) / k, (dy * 1024) / k};
}
}  // namespace

void CGameSprite::RecomputeWalkStep() {
  if (m_pPath == nullptr || m_nPathIndex <= 0 || m_nPathIndex > m_nPathLength) return;
  const int32_t ms = CurrentMoveScale();
  const int32_t cur = m_pPath[m_nPathIndex - 1];
  const CPoint centre = CellCentre(cur), c = UnpackCell(cur);
  const int32_t dx = centre.x - m_pos.x, dy = (c.y * 16 + 8) - (m_pos.y * 4) / 3;
  const int32_t d = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5);
  if (d != 0) {
    const Step s = StepFor(ms, dx, dy, d);
    m_nStepX = s.x;
    m_nStepY = s.y;
  } else if (ms > 8) {
    m_nStepX = m_nStepY = 0;
  }
}

void CGameSprite::DerivePosition() {
  m_pos.x = m_nFixedX >> 10;
  m_pos.y = ((m_nFixedY * 3) / 4) >> 10;
}

void CGameSprite::EndWalkHere() {
  ClearPath();
  SetSequence(m_pSearchRequest != nullptr ? 7 : 6);
}

void CGameSprite::WalkAlongPath() {
  if (!CollectSearch()) return;
  if (m_pPath == nullptr || m_pArea == nullptr) return;
  CGameArea& area = *m_pArea;
  const int32_t ms = CurrentMoveScale();

  if (m_ptWaypoint.x / 8 == (m_pos.x + 4) / 8 && m_ptWaypoint.y / 6 == (m_pos.y + 3) / 6) {
    if (m_nPathIndex >= m_nPathLength) {
      ClearPath();
      SetSequence(m_pSearchRequest != nullptr ? 7 : 6);
      if (!m_bVisionCurrent) MarkVision();
      return;
    }
    const int32_t next = m_pPath[m_nPathIndex++];
    m_ptWaypoint = CellCentre(next);
    const CPoint c = UnpackCell(next);
    const int32_t dx = m_ptWaypoint.x - m_pos.x, dy = (c.y * 16 + 8) - (m_pos.y * 4) / 3;
    const int32_t d = int32_t(std::sqrt(double(dx) * dx + double(dy) * dy) + 0.5);
    if (d == 0) {
      EndWalkHere();
      return;
    }
    const Step s = StepFor(ms, dx, dy, d);
    m_nStepX = s.x;
    m_nStepY = s.y;
    TurnTowards(GetDirectionTo(m_ptWaypoint));
  } else {
    RecomputeWalkStep();
  }
  const int32_t turn = std::abs(m_nDesiredFacing - m_nDirection);
  m_bSharpTurn = (!m_bShortPath && turn >= 5 && turn <= 8) ? 1 : 0;

  SetSequence(10);
  const int32_t oldFixedX = m_nFixedX, oldFixedY = m_nFixedY;
  const CPoint oldPos = m_pos;
  const CPoint oldCell = CurrentCell();
  m_nFixedX += m_nStepX;
  m_nFixedY += m_nStepY;
  m_ptBlurTrail = m_ptPreviousPosition = oldPos;
  DerivePosition();

  if (!(CurrentCell() == oldCell) && !IsFlying()) {
    RemoveFromSearchMap(oldCell);
    bool blocked = false;
    if (IsControlledHere()) {
      const int32_t sub = std::max(std::abs(CurrentCell().x - oldCell.x), std::abs(CurrentCell().y - oldCell.y));
      int32_t fx = oldFixedX, fy = oldFixedY;
      CPoint before = oldCell;
      for (int32_t i = 0; i < sub && !blocked; ++i) {
        fx += m_nStepX / sub;
        fy += m_nStepY / sub;
        const CPoint cell{(fx >> 10) / 16, (((fy * 3) / 4) >> 10) / 12};
        const uint8_t occupancy = area.m_searchMap.GetOccupancy(cell);
        if ((occupancy & CAreaSearchMap::kSolidMask) && IsPartyMember() && m_nBlockedSteps < 25) {
          // Wait for the moving creature to pass.
          m_pos = oldPos;
          m_nFixedX = oldFixedX;
          m_nFixedY = oldFixedY;
          SetSequence(7);
          ++m_nBlockedSteps;
        } else if (area.m_searchMap.GetOccupancyCost(cell, GetTerrainTable(), GetPersonalSpace(), true) == 255 &&
                   !BumpOccupants(before, cell)) {
          blocked = true;
        } else {
          m_nBlockedSteps = 0;
        }
        before = cell;
      }
    }
    if (blocked) {
      AddToSearchMap(oldCell, true);
      m_pos = m_ptBlurTrail;
      UpdateAnimationOffset();
      m_nFixedX = oldFixedX;
      m_nFixedY = oldFixedY;
      m_nBlockedSteps = 0;
      SearchAgain();
      UpdateVision();
      return;
    }
    AddToSearchMap(CurrentCell(), true);
    char buffer[9] = {};
    const char* walk = m_pAnimation != nullptr
                           ? m_pAnimation->GetWalkingSound(buffer, area.m_searchMap.GetTerrainValue(CurrentCell()))
                           : nullptr;
    if (walk != nullptr) m_footstepSounds[m_nFootstepIndex].SetResRef(CResRef(walk));
  }
  PlayFootstep();
  m_overlaySound.SetPosition(m_pos.x, m_pos.y, m_posZ);
  m_loopSound.SetPosition(m_pos.x, m_pos.y, m_posZ);
  UpdateVision();
}

// A blocked walker searches again: afresh without a request, else a copy
// of the pending one (the pump keeps the original it holds).
void CGameSprite::SearchAgain() {
  CSearchRequest* r = m_pSearchRequest;
  if (r == nullptr) {
    const CPoint goal = m_pPath != nullptr && m_nPathLength > 0 ? CellCentre(m_pPath[m_nPathLength - 1]) : m_pos;
    RequestPathTo(goal, true);
    return;
  }
  if ((r->m_nState == CSearchRequest::kQueued && r->m_nStartDelay == 0) || r->m_nState == CSearchRequest::kSearching) {
    r->m_nState = CSearchRequest::kAbandoned;
    m_pSearchRequest = nullptr;
    auto* copy = new CSearchRequest();
    copy->CopyFrom(*r);
    StartPathRequest(copy, true, 0);
    return;
  }
  delete[] r->m_pPath;
  r->m_pPath = nullptr;
  r->m_nPathLength = 0;
  StartPathRequest(r, true, 0);
}

void CGameSprite::MarkVision() {
  if (m_pArea == nullptr) return;
  m_pArea->m_visionMap.SetObserverBits(m_pos, m_ptLastVisionPoint, m_id, GetVisibleTerrainTable(), m_nRangeUnits, 0);
  m_ptLastVisionPoint = m_pos;
  m_bVisionCurrent = 1;
}

void CGameSprite::UpdateVision() {
  if (m_pArea == nullptr) return;
  CGameArea& area = *m_pArea;
  if (m_pos.x / 32 == m_ptLastVisionPoint.x / 32 && m_pos.y / 32 == m_ptLastVisionPoint.y / 32) return;
  if (!area.m_visionMap.IsObserver(m_id)) return;
  CMerGame* game = vortan::GetGame();
  if (game != nullptr && game->m_bCutscene && !IsControlledHere()) return;
  uint16_t terrain = 0;
  if (area.m_searchMap.GetCellCost(CurrentCell(), GetTerrainTable(), terrain, false) == 255)
    m_bVisionCurrent = 0;
  else
    MarkVision();
}

void CGameSprite::PlayFootstep() {
  CMerGame* game = vortan::GetGame();
  if (m_pArea == nullptr || m_pAnimation == nullptr || !IsAudibleHere() || game == nullptr ||
      game->GetVisibleArea() != m_pArea)
    return;
  const uint32_t old = m_nFootstepCounter++;
  const int32_t freq = m_pAnimation->GetSoundFreq();
  if (freq <= 0 || old % uint32_t(freq) != 0) return;
  const uint8_t other = m_nFootstepIndex;
  m_nFootstepIndex ^= 1;
  CSound& sound = m_footstepSounds[m_nFootstepIndex];
  sound.Stop();
  sound.SetResRef(m_footstepSounds[other].GetResRef());
  sound.SetPriority(SoundPriority());
  sound.SetVolume(100);
  sound.PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
}

void CGameSprite::TurnStep() {
  if (m_nDirection == m_nDesiredFacing) return;
  const int32_t ms = CurrentMoveScale();
  if (ms < 12) {
    const uint32_t every = uint32_t(2 - ms / 6);
    CMerGame* game = vortan::GetGame();
    const uint32_t now = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
    if (now % every != uint32_t(m_id) % every) return;
  }
  if (m_nHalfTurnCounter > 0) {
    m_nHalfTurnCounter = int16_t(m_nHalfTurnCounter - 2);
    if (m_nHalfTurnCounter <= 1) m_nDirection = int16_t((m_nDirection + 2 * m_nTurnStep + 32) % 16);
  }
  m_nDirection = int16_t((m_nDirection + m_nTurnStep + 16) % 16);
  if (m_nDirection != m_nDesiredFacing) m_nDirection = int16_t((m_nDirection + m_nTurnStep + 16) % 16);
  if (m_pAnimation != nullptr) m_pAnimation->SetDirection(m_nDirection);
  CMerGame* game = vortan::GetGame();
  if (m_pArea != nullptr && IsAudibleHere() && game != nullptr && game->GetVisibleArea() == m_pArea &&
      m_pAnimation != nullptr) {
    m_armorSounds[0].Stop();
    const char* armor = m_pAnimation->GetArmorSound(0);
    if (armor != nullptr && armor[0] != 0) {
      m_armorSounds[0].SetResRef(CResRef(armor));
      m_armorSounds[0].SetPriority(SoundPriority());
      m_armorSounds[0].PlayAt(m_pos.x, m_pos.y, m_posZ, 0);
    }
  }
}

void CGameSprite::SetFootstepSound() {
  m_nFootstepCounter = 0;
  m_nFootstepIndex = 0;
  char buffer[9] = {};
  const char* walk = nullptr;
  if (m_pAnimation != nullptr && m_pArea != nullptr)
    walk = m_pAnimation->GetWalkingSound(buffer, m_pArea->m_searchMap.GetTerrainValue(CurrentCell()));
  m_footstepSounds[0].SetResRef(CResRef(walk != nullptr ? walk : ""));
}

void CGameSprite::StartDisplacement(uint8_t turns, int8_t sense, int16_t distance) {
  m_bPathFailed = 0;
  ClearPath();
  CancelPathSearch();
  const int32_t ms = CurrentMoveScale();
  m_nDisplaceDistance = distance;
  m_nDisplaceArc = sense;
  m_ptBlurTrail = m_ptPreviousPosition = m_pos;
  m_dDisplaceElapsed = 0;
  m_bSharpTurn = 0;
  m_bShortPath = 0;
  // Without a move scale there is nothing to divide the distance by: the
  // displacement does not start.
  if (ms == 0) {
    m_dDisplaceDuration = 0;
    SetSequence(7);
    return;
  }
  SetSequence(10);
  if (turns == 0) {
    m_nDisplaceArc = 0;
    m_dDisplaceDuration = double(distance / ms);
    return;
  }
  m_dDisplaceDuration = ((double(distance) * turns * kPi) / ms) * 0.5;
  const int32_t r = distance;
  const int32_t q = ((m_nDirection + 2) & ~3) % 16;
  CPoint centre = m_pos;
  if (q == 0) centre.x += sense * r;
  else if (q == 4) centre.y += (sense * r * 3) / 4;
  else if (q == 8) centre.x -= sense * r;
  else centre.y -= (sense * r * 3) / 4;
  m_ptBlurTrail = centre;
  m_dDisplaceAngle = (8 - m_nDirection) * kPi / 8 + (sense == -1 ? kPi : 0);
}

void CGameSprite::StepDisplacement() {
  if (m_dDisplaceElapsed >= m_dDisplaceDuration) return;
  const double t = std::min(m_dDisplaceElapsed + 1, m_dDisplaceDuration);
  const int32_t ms = CurrentMoveScale();
  const CPoint o = m_ptBlurTrail;
  if (m_nDisplaceArc != 0 && m_nDisplaceDistance != 0) {
    const double r = m_nDisplaceDistance;
    const double angle = m_dDisplaceAngle + (m_nDisplaceArc * t * ms) / r;
    m_pos.x = o.x + int32_t(r * std::cos(angle));
    m_pos.y = o.y - int32_t(r * std::sin(angle) * 3 * 0.25);
    const int16_t towards = GetDirectionTo(o);
    TurnTowards(int16_t((towards + (m_nDisplaceArc == 1 ? 4 : 12)) % 16));
  } else {
    const double part = m_nDisplaceDistance * t / m_dDisplaceDuration;
    if (m_nDirection == 4) m_pos.x = o.x - int32_t(part);
    else if (m_nDirection == 12) m_pos.x = o.x + int32_t(part);
    else if (m_nDirection == 0) m_pos.y = o.y + int32_t(part * 0.75);
    else m_pos.y = o.y - int32_t(part * 0.75);
  }
  m_nFixedX = m_pos.x * 1024;
  m_nFixedY = (m_pos.y * 4096) / 3;
  m_dDisplaceElapsed += 1;
  if (m_dDisplaceElapsed + 1 >= m_dDisplaceDuration) SetSequence(7);
}
