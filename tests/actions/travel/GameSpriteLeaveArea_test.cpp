// Leaving the area out of the player's sight (108, 176, 276, 277) and changing into another creature in place (194, 219).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TravelFixture.h"
#include "creature/CreatureFile.h"
#include "effects/CActiveEffect.h"
#include "effects/EffectRecords.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

CScriptAction Leave(uint16_t id, int32_t seconds = 0) {
  CScriptAction a;
  a.m_id = id;
  a.m_number1 = seconds;
  return a;
}

// Runs the action the way the scheduling does: once per update, the run
// counter going up after each run that keeps it current; the runs made
// until it ended (-1 when it still runs after `limit`).
int RunsUntilDone(TravelWorld& w, CGameSprite& c, CScriptAction a, int limit, uint16_t& last) {
  c.SetCurrentAction(a);
  for (int run = 0; run < limit; ++run) {
    last = c.DispatchAction();
    if (last != CScriptedObject::kStatusRunning) return run;
    ++c.m_nActionRunCount;
  }
  (void)w;
  return -1;
}

TEST(LeaveArea, TheTimeLimitEndsTheWalkWhileTheCreatureIsStillSeen) {
  struct Case {
    uint16_t id;
    int32_t seconds;
    int runs;
  } cases[] = {{176, 2, 30}, {176, 1, 15}, {108, 2, 120}, {276, 0, 120}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TravelWorld w;
    StubCreature* c = w.Make(320, 240);
    uint16_t last = 0;
    EXPECT_EQ(RunsUntilDone(w, *c, Leave(k.id, k.seconds), 200, last), k.runs);
    EXPECT_EQ(last, kDone);
    EXPECT_EQ(c->m_bRemovalRequested, 1);
    EXPECT_EQ(c->m_bLeavingArea, 1);
    EXPECT_EQ(c->m_pArea, w.from.area.get());
    // Told once to the other machines, never taken back.
    EXPECT_EQ(w.queue.Count('C', 69), 1);
    EXPECT_EQ(w.queue.Count('C', 82), 0);
  }
}

TEST(LeaveArea, ACreatureOutsideTheViewEndsOnItsFirstRunAndWithoutAreaItFails) {
  TravelWorld w;
  StubCreature* off = w.Make(1000, 900);
  EXPECT_EQ(w.Run(*off, Leave(108)), kDone);
  EXPECT_EQ(off->m_bRemovalRequested, 1);
  // The view moved away from a creature at its top-left corner.
  StubCreature* corner = w.Make(40, 40);
  w.from.area->m_ownViewport.m_view = CPoint(400, 300);
  EXPECT_EQ(w.Run(*corner, Leave(276)), kDone);
  EXPECT_EQ(corner->m_bRemovalRequested, 1);

  StubCreature* nowhere = w.Make(100, 100);
  nowhere->RemoveFromArea();
  EXPECT_EQ(w.Run(*nowhere, Leave(108)), kFailed);
}

TEST(LeaveArea, WithADestinationTheCreatureMovesThereInsteadOfBeingRemoved) {
  TravelWorld w;
  StubCreature* c = w.Make(1000, 900);
  CScriptAction a = Leave(108);
  a.m_string1 = "to";
  a.m_number1 = 600;
  a.m_number2 = 360;
  a.m_number3 = 5;
  EXPECT_EQ(w.Run(*c, a), kDone);
  EXPECT_EQ(c->m_bRemovalRequested, 0);
  EXPECT_EQ(c->m_bLeavingArea, 0);
  // The other machines hear it leave and then arrive elsewhere.
  EXPECT_EQ(w.queue.Count('C', 69), 1);
  EXPECT_EQ(w.queue.Count('C', 82), 1);
  ASSERT_EQ(c->m_pArea, w.to.area.get());
  EXPECT_EQ(Cell(c->m_pos), CPoint(600 / 16, 360 / 12));
  EXPECT_EQ(c->m_nDirection, 5);
}

TEST(LeaveArea, APartyMemberLeavesThePartyFirst) {
  TravelWorld w;
  StubCreature* member = w.Make(1000, 900, true, true);
  ASSERT_TRUE(member->IsPartyMember());
  EXPECT_EQ(w.Run(*member, Leave(108)), kDone);
  EXPECT_FALSE(member->IsPartyMember());
  EXPECT_EQ(member->m_bRemovalRequested, 1);
}

TEST(LeaveArea, OnScreenItWalksToTheNearestExitOr276OffTheEdgeOfTheView) {
  TravelWorld w;
  w.Region(200, 200, 0);
  StubCreature* viaExit = w.Make(300, 240);
  EXPECT_EQ(w.Run(*viaExit, Leave(108)), CScriptedObject::kStatusRunning);
  EXPECT_EQ(viaExit->m_curAction.m_point, CPoint(-1, -1));  // no walk-off spot was chosen
  EXPECT_NE(viaExit->m_pSearchRequest, nullptr);

  // 276 ignores the exit and takes the spot beyond the nearer edges: the
  // left edge is at the area's first cell, so the right one.
  StubCreature* offEdge = w.Make(300, 240);
  EXPECT_EQ(w.Run(*offEdge, Leave(276)), CScriptedObject::kStatusRunning);
  const CPoint spot = offEdge->m_curAction.m_point;
  EXPECT_GE(spot.x, 640);
  EXPECT_EQ(offEdge->m_ptRememberedDestination, spot);
  EXPECT_EQ(offEdge->m_bRemovalRequested, 0);
}

class ChangeFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachBytes("NEWFORM", 1009, GenerateRecord("cre", R"({"hp": 30, "max_hp": 30})"));
  }
  // The creature the old one's script name names in the area.
  CGameSprite* Named(TravelWorld& w, const char* name) {
    const CGameVariable* v = w.from.area->m_scriptNames.FindVariable(name);
    return v != nullptr ? dynamic_cast<CGameSprite*>(ResolveObject(v->m_intValue)) : nullptr;
  }
};

TEST_F(ChangeFormTest, TheNewCreatureTakesThePlaceHitPointsEffectsAndNameAnd194AddsThreeVisuals) {
  struct Case {
    uint16_t id;
    int16_t hitPoints;
    bool dead;
    int visuals;
  } cases[] = {{194, 7, false, 3}, {194, 0, true, 3}, {219, -4, true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    TravelWorld w;
    StubCreature* old = w.Make(300, 240);
    std::memcpy(old->m_scriptName, "shifter", 7);
    old->m_baseStats.SetU16(CCreatureFileHeader::kHitPoints, uint16_t(k.hitPoints));
    ItemEffectRecord record;
    InitItemEffectRecord(record, 17);
    old->TimedEffectList().AddTail(
        CActiveEffect::CreateFromRecord(record, EffectSourcePoint(old->m_pos), old->m_id, EffectTargetPoint(), -1));
    CScriptAction a;
    a.m_id = k.id;
    a.m_string1 = "newform";
    EXPECT_EQ(w.Run(*old, a), kDone);
    EXPECT_EQ(old->m_bRemovalRequested, 1);
    CGameSprite* fresh = Named(w, "shifter");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->m_pArea, w.from.area.get());
    EXPECT_EQ(fresh->m_pos, old->m_pos);
    EXPECT_EQ(fresh->m_resRef, CResRef("NEWFORM"));
    EXPECT_EQ(int16_t(fresh->m_baseStats.U16(CCreatureFileHeader::kHitPoints)), k.hitPoints);
    EXPECT_EQ((fresh->m_baseStats.U32(CCreatureFileHeader::kState) & 0x800) != 0, k.dead);
    EXPECT_EQ(fresh->TimedEffectList().GetCount(), 1);
    EXPECT_EQ(w.queue.Count('C', 1), k.visuals);
  }
}

TEST_F(ChangeFormTest, AMissingFileFailsAndAPartyMemberIsNotRemoved) {
  TravelWorld w;
  StubCreature* member = w.Make(300, 240, true, true);
  CScriptAction a;
  a.m_id = 194;
  a.m_string1 = "NOSUCH";
  EXPECT_EQ(w.Run(*member, a), kFailed);
  EXPECT_EQ(member->m_bRemovalRequested, 0);
}

}  // namespace
}  // namespace vortan::testing
