// A path across a doorway: partial while the door is closed, through once it opens, and to the use point when the door is the target.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "area/AreaTestSupport.h"
#include "area/PathSearch.h"
#include "area/navigation/PathSearch.h"
#include "area/objects/GameDoor.h"
#include "area/objects/ObjectServices.h"
#include "framework/core/ByteReader.h"

namespace vortan::testing {
namespace {

CPoint Px(int32_t cx, int32_t cy) { return {cx * 16 + 8, cy * 12 + 6}; }

CSearchRequest* Request(AreaBuilder& b, int32_t requester, CPoint goal) {
  auto* r = new CSearchRequest;
  r->m_nRequester = requester;
  r->m_pSearchMap = &b.area->m_searchMap;
  std::memset(r->m_terrainTable, 5, 16);
  r->m_terrainTable[0] = 255;
  r->SetGoalPoints(&goal, 1);
  return r;
}

CPoint LastCell(const CSearchRequest& r) { return UnpackCell(r.m_pPath[r.m_nPathLength - 1]); }

TEST(DoorPath, AClosedDoorStopsThePathAndAnOpenOnePassesToTheUsePoint) {
  AreaBuilder b(20 * 16, 20 * 12);
  b.area->m_searchMap.m_pArea = b.area.get();
  IAreaObjectServices services;
  // A wall down column 10 with a three-cell doorway (rows 4 to 6) that the
  // door's closed cells fill.
  for (int32_t y = 0; y < 20; ++y)
    if (y < 4 || y > 6) b.area->m_searchMap.SetTerrainValue(10, y, 0);
  vortan::ByteWriter v;
  for (int32_t y = 4; y <= 6; ++y) v.u16le(10), v.u16le(uint16_t(y));
  DoorRecord rec;
  std::memcpy(rec.name, "Gate", 4);
  rec.closedCellsFirst = 0;
  rec.closedCellsCount = 3;
  const CPoint near = Px(9, 5), far = Px(11, 5);
  rec.usePoints[0] = uint16_t(near.x), rec.usePoints[1] = uint16_t(near.y);
  rec.usePoints[2] = uint16_t(far.x), rec.usePoints[3] = uint16_t(far.y);
  CGameDoor* door = CGameDoor::Create(b.area.get(), rec, v.buffer(), 3);
  ASSERT_NE(door, nullptr);
  auto* c = b.Creature(Px(2, 5).x, Px(2, 5).y);
  CSearchQueues& q = GetSearchQueues();

  CSearchRequest* shut = Request(b, c->m_id, Px(15, 5));
  q.Append(shut);
  PathSearchPump();
  ASSERT_EQ(shut->m_nState, CSearchRequest::kDone);
  ASSERT_GT(shut->m_nPathLength, 0);
  EXPECT_LT(LastCell(*shut).x, 10);  // partial: it ends before the door
  delete shut;

  door->SetDoorOpen(CScriptObjectSpec(), 0);
  ASSERT_TRUE(door->IsOpen());
  CSearchRequest* open = Request(b, c->m_id, Px(15, 5));
  q.Append(open);
  PathSearchPump();
  ASSERT_EQ(open->m_nState, CSearchRequest::kDone);
  EXPECT_EQ(LastCell(*open), CPoint(15, 5));  // through the doorway
  delete open;

  // With the door as the target the walk ends at the nearer use point.
  CSearchRequest* use = Request(b, c->m_id, Px(15, 5));
  use->SetGoalPoints(nullptr, 0);
  use->SetTargets(&door->m_id, 1);
  q.Append(use);
  PathSearchPump();
  ASSERT_EQ(use->m_nState, CSearchRequest::kDone);
  ASSERT_GT(use->m_nPathLength, 0);
  EXPECT_EQ(LastCell(*use), CPoint(9, 5));
  delete use;
}

}  // namespace
}  // namespace vortan::testing
