// Formation tables, the facing angle of a move and the turning of formation offsets.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/Geometry.h"

namespace vortan {

// One formation point: search-cell offsets × 1000 (x, y).
struct FormationPair {
  int32_t x = 0;
  int32_t y = 0;
};

// The thirteen formations (0 follow the leader, 12 the members' present
// offsets) hold seven offsets each, in search cells, for a group facing up
// the screen with y growing downward.
constexpr int kFormationCount = 13;
constexpr int kFormationSlots = 7;

// Offset i (0..6) of formation f in cells; formation 0 answers formation
// 1's, 12 and the formations past the table (0, 0).
CPoint FormationOffset(int32_t formation, int32_t index);
// The base facing (16 directions, 8 up the screen) of slot i of formation f;
// 0 for formation 0 and the formations past the table. Formation 12 has no
// base facing (the members keep theirs): this answers 0 for it.
uint8_t FormationBaseFacing(int32_t formation, int32_t index);

// The angle (0 up the screen, 90 right, 180 down, 270 left) of a move from
// the reference point to the destination; 90 when both are the same point.
// The computation is the single-precision one the formation points were
// tuned with: a double-precision angle straight up reads 359, not 0.
int16_t ComputeFacingAngle(const CPoint& destination, const CPoint& reference);

// Turns the pairs in place by the angle (degrees, clockwise on screen).
// Squares are taken in 64 bits: members far from the leader overflow 32.
void RotateFormation(FormationPair* pairs, int16_t count, int16_t angle);

// The data the point computation reads of the group: whether it has a first
// member that resolves, that member's position and facing, and each
// member's position (-1, -1 for one that does not resolve).
struct FormationGroupView {
  int32_t memberCount = 0;
  bool hasLeader = false;
  bool leaderResolves = false;
  CPoint leaderPos;
  uint8_t leaderFacing = 0;
  std::vector<CPoint> memberPos;      // by member index, size memberCount
  std::vector<bool> memberResolves;   // by member index
  std::vector<uint8_t> memberFacing;  // by member index
};

// The formation points of the group in cells × 1000, turned to the angle
// (see CSelectionGroup::ComputeFormationPoints).
std::vector<FormationPair> ComputeFormationPointsFor(const FormationGroupView& group, int16_t formation,
                                                     int16_t angle, bool atLeastSeven);

// One facing per member (see CSelectionGroup::ComputeFormationFacings).
std::vector<int16_t> ComputeFormationFacingsFor(const FormationGroupView& group, int16_t formation, int16_t angle);

// A point offset to pixels: x × 16 / 1000, y × 12 / 1000.
inline CPoint FormationPixelOffset(const FormationPair& p) {
  return CPoint{static_cast<int32_t>(int64_t(p.x) * 16 / 1000), static_cast<int32_t>(int64_t(p.y) * 12 / 1000)};
}

}  // namespace vortan
