// The selection group: the selected creatures in party order and the orders given to all of them.
#pragma once

#include <cstdint>
#include <vector>

#include "area/Formation.h"
#include "framework/core/Containers.h"
#include "framework/core/Geometry.h"

class CGameSprite;
class CScriptAction;

// The set of creatures the player has selected (party members first, by
// portrait position, then the rest in the order they were added). It says
// whether the membership or order changed since the last order and hands
// moves, formations and actions to every member. Members are object IDs;
// every walk resolves them and skips the ones that no longer resolve.
// A member's node is found by a search of the (at most a few dozen) IDs
// instead of a node position kept in the creature.
class CSelectionGroup {
 public:
  // ---- membership ----
  POSITION InsertInPartyOrder(int32_t id);
  void ResortMember(const CGameSprite& creature);
  void DetachSprite(const CGameSprite& creature);
  void RemoveMember(int32_t id);
  void SortByPartyOrder();
  void RemoveAll();

  // ---- queries ----
  int32_t GetFirstId() const;
  std::vector<int32_t> GetIdArray() const;
  bool IsMember(int32_t id) const;
  int32_t GetCount() const { return m_members.GetCount(); }
  bool FirstMemberIsPartyOrFollower() const;

  // ---- notices to every member ----
  void StopMembers();
  void SetTravelRegion(int32_t region);
  void RemoveFootprints();
  void AddFootprints();

  // ---- formations and orders ----
  // Cells × 1000, one pair per member (at least seven when asked).
  std::vector<vortan::FormationPair> ComputeFormationPoints(int16_t formation, int16_t angle,
                                                            bool atLeastSeven) const;
  std::vector<int16_t> ComputeFormationFacings(int16_t formation, int16_t angle) const;
  // (fx, fy) = (-1, -1): no facing point.
  void GroupMove(int32_t x, int32_t y, bool shift, int16_t formation, int32_t fx, int32_t fy);
  void FollowTheLeader(int32_t x, int32_t y, bool shift);
  void MoveFormationDragged(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy, int32_t length);
  void PreviewFormation(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy);
  void ClearFormationPreview();
  void AddActionToMembers(const CScriptAction& action, bool clearFirst, const CScriptAction* leaderAction);
  void OrderAttack(int32_t creatureId);
  void FollowLeaderStep(const CPoint* path, int16_t count, const CPoint& point, int32_t a, int32_t b, bool shift);
  // The 7-argument form of the creature's walk step (the path's count is
  // carried twice there).
  void FollowLeaderPath(const CPoint* path, int16_t count, int16_t, const CPoint& point, int32_t a, int32_t b,
                        bool shift) {
    FollowLeaderStep(path, count, point, a, b, shift);
  }

  uint32_t m_bChanged = 0;
  CPtrList m_members;

 private:
  vortan::FormationGroupView View() const;
  // The shared walk of the placement move and the preview: preview only
  // writes the markers.
  void PlaceFormation(int32_t x, int32_t y, int16_t formation, int32_t fx, int32_t fy, int32_t length, bool preview);
};
