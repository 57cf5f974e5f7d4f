// Formation tables and the angle, turning and point computations of group moves.
#include "area/Formation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vortan {
namespace {

// Computes where the members of a moving group should stand and which way they face.
// ComputeFacingAngle turns a move into degrees, and that angle feeds both the points and the
// facings. Points start as table cells or present offsets from the leader, are scaled by 1000 and
// turned by RotateFormation. Nothing is kept between calls.
constexpr float kPi = 3.1415926535f;
constexpr float kTwoPi = 6.283185307f;

// Formations 1..11 (row 0 stands for formation 1, which formation 0 uses).
constexpr int8_t kOffsets[12][kFormationSlots][2] = {
    {{0, 0}, {4, 0}, {-4, 0}, {0, 4}, {0, 7}, {0, 10}, {0, 13}},        // 0 (as 1)
    {{0, 0}, {4, 0}, {-4, 0}, {0, 4}, {0, 7}, {0, 10}, {0, 13}},        // 1
    {{0, -3}, {3, -2}, {-3, -2}, {3, 2}, {-3, 2}, {0, 3}, {3, 4}},      // 2
    {{-1, 6}, {1, 0}, {-1, 2}, {1, 4}, {1, 8}, {-1, 10}, {1, 12}},      // 3
    {{0, 0}, {4, 0}, {-4, 0}, {0, 4}, {4, 4}, {-4, 4}, {0, 8}},         // 4
    {{0, 0}, {0, -3}, {-4, 0}, {4, 0}, {-2, 4}, {2, 4}, {0, 2}},        // 5
    {{-2, 0}, {2, 0}, {-2, 4}, {2, 4}, {-2, 7}, {2, 7}, {-2, 10}},      // 6
    {{-2, 0}, {2, 0}, {-6, 0}, {6, 0}, {-10, 0}, {10, 0}, {-14, 0}},    // 7
    {{0, 6}, {0, 0}, {-2, 3}, {2, 3}, {-4, 6}, {4, 6}, {0, 9}},         // 8
    {{0, 0}, {4, 3}, {-4, 3}, {-8, 6}, {8, 6}, {0, 6}, {0, 9}},         // 9
    {{1, 0}, {-1, 2}, {1, 4}, {-1, 6}, {1, 8}, {-1, 10}, {1, 12}},      // 10
    {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {0, 12}, {0, 15}, {0, 18}},        // 11
};

// Slots in this formation face outward: slot 5, at (0, 3) behind the centre, has 0, the opposite
// of 8.
constexpr uint8_t kFacings2[kFormationSlots] = {8, 10, 6, 14, 2, 0, 8};
constexpr uint8_t kFacings5[kFormationSlots] = {8, 8, 6, 10, 2, 14, 8};

// The angle of (x, y) in [0, 2π) with y down, from acos of |x| / r and the
// signs, as both the facing angle and the turning take it.
float FullCircleAngle(int64_t x, int64_t y, int32_t r) {
  float c = static_cast<float>(std::llabs(x)) / static_cast<float>(r);
  float a = std::acos(std::min(c, 1.0f));
  if (x < 0 && y >= 0) return kPi - a;
  if (x < 0 && y < 0) return kPi + a;
  if (x >= 0 && y < 0) return kTwoPi - a;
  return a;
}

CPoint PresentOffset(const FormationGroupView& g, int32_t i) {
  // The size test must come first, as it protects the lookup in memberResolves. A missing member
  // gets the leader's own cell.
  if (i >= static_cast<int32_t>(g.memberPos.size()) || !g.memberResolves[i]) return {0, 0};
  return {(g.memberPos[i].x - g.leaderPos.x) / 16, (g.memberPos[i].y - g.leaderPos.y) / 12};
}

}  // namespace

CPoint FormationOffset(int32_t formation, int32_t index) {
  if (formation < 0 || formation > 11 || index < 0 || index >= kFormationSlots) return {0, 0};
  return {kOffsets[formation][index][0], kOffsets[formation][index][1]};
}

uint8_t FormationBaseFacing(int32_t formation, int32_t index) {
  if (index < 0 || index >= kFormationSlots) return 0;
  if (formation == 2) return kFacings2[index];
  if (formation == 5) return kFacings5[index];
  if (formation >= 1 && formation <= 11) return 8;
  return 0;
}

int16_t ComputeFacingAngle(const CPoint& destination, const CPoint& reference) {
  int64_t dx = int64_t(destination.x) - reference.x;
  int64_t dy = int64_t(destination.y) - reference.y;
  int32_t r = static_cast<int32_t>(std::sqrt(static_cast<float>(dx * dx + dy * dy)));
  if (r == 0) return 90;
  float a = FullCircleAngle(dx, dy, r);
  // The factor is negative, so 90 - d adds the degrees. Straight down, a is π / 2, d is -90 and
  // the result 180.
  int32_t d = static_cast<int32_t>(a * -360.0f / kTwoPi);
  return static_cast<int16_t>(static_cast<int16_t>(90 - d) % 360);
}

void RotateFormation(FormationPair* pairs, int16_t count, int16_t angle) {
  // This is plain degrees to radians. Turning (0, 4000) by 90 gives (-4000, 0): behind a group
  // facing up becomes left of one facing right.
  float theta = static_cast<float>(2 * angle) * kPi / 360.0f;
  for (int16_t i = 0; i < count; ++i) {
    int64_t x = pairs[i].x, y = pairs[i].y;
    int32_t r = static_cast<int32_t>(std::sqrt(static_cast<float>(x * x + y * y)));
    if (r == 0) continue;
    float a = FullCircleAngle(x, y, r);
    pairs[i].x = static_cast<int32_t>(std::cos(a + theta) * static_cast<float>(r));
    pairs[i].y = static_cast<int32_t>(std::sin(a + theta) * static_cast<float>(r));
  }
}

std::vector<FormationPair> ComputeFormationPointsFor(const FormationGroupView& g, int16_t formation, int16_t angle,
                                                     bool atLeastSeven) {
  // With atLeastSeven, smaller groups are padded to seven points, so the result can be longer than
  // the member list.
  uint8_t n = static_cast<uint8_t>(std::max<int32_t>(g.memberCount, atLeastSeven ? 7 : 1));
  std::vector<FormationPair> pairs(n);
  // A single point stays at (0, 0), with no formation offset.
  if (n == 1) return pairs;
  if (g.hasLeader && !g.leaderResolves) return pairs;
  int16_t turning = angle;
  if (formation == 12) {
    if (!g.hasLeader) return pairs;
    // Present offsets already reflect the leader's facing, so only the difference is turned. A
    // leader facing 8 moving at angle 90 gives 180 + 90 + 180 = 450, which is 90 after the modulo.
    turning = static_cast<int16_t>(static_cast<int16_t>((g.leaderFacing * 360) / 16 + angle + 180) % 360);
  }
  for (int32_t i = 0; i < n; ++i) {
    CPoint cell;
    // Members past the seventh have no table slot and keep their present offset, as all do in
    // formation 12.
    if (i < kFormationSlots && formation != 12)
      cell = FormationOffset(formation, i);
    else if (i >= kFormationSlots || formation == 12)
      cell = g.hasLeader ? PresentOffset(g, i) : CPoint{0, 0};
    // Scaling before the turn limits truncation to thousandths of a cell.
    pairs[i].x = static_cast<int32_t>(int64_t(cell.x) * 1000);
    pairs[i].y = static_cast<int32_t>(int64_t(cell.y) * 1000);
  }
  RotateFormation(pairs.data(), static_cast<int16_t>(n), turning);
  return pairs;
}

std::vector<int16_t> ComputeFormationFacingsFor(const FormationGroupView& g, int16_t formation, int16_t angle) {
  std::vector<int16_t> facings(static_cast<size_t>(std::max(g.memberCount, 0)), 0);
  if (!g.leaderResolves) return facings;
  for (int32_t i = 0; i < g.memberCount; ++i) {
    int32_t base = 0;
    if (i < kFormationSlots && formation != 12) {
      base = FormationBaseFacing(formation, i);
    } else {
      // These vectors are indexed without a size check, so they need memberCount entries. A member
      // that doesn't resolve keeps facing 0.
      if (!g.memberResolves[i]) continue;
      base = g.memberFacing[i];
    }
    // Converts degrees to sixteenths of a turn: base 8 at angle 90 gives 8 + 4 = 12.
    facings[i] = static_cast<int16_t>((base + (angle * 16) / 360) % 16);
  }
  return facings;
}

}  // namespace vortan
