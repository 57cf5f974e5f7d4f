// Creatures made by scripts: at a point or a variable's point, at or near an object, out of the player's sight, and what their script names and makers give them.
#include "ai/CreationActions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "area/GameContainer.h"
#include "creature/CreatureAreaFixture.h"
#include "effects/CActiveEffect.h"
#include "framework/core/Random.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// Drives the creation functions directly: each test puts a CScriptAction into an object's
// m_curAction, calls the point or object variant and checks the status it returns. The creature
// made is then looked up through the area's script-name table and judged by its cell and fields.
// World and actor are shared by the cases of one test, so earlier creatures stay in the area and
// the lookup has to give the latest one.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

class CreationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachBytes("SPAWNED", 1009, GenerateRecord("cre", R"({"script_name": "spawned", "hp": 8, "max_hp": 8})"));
    AttachBytes("NONAME", 1009, GenerateRecord("cre", R"({"hp": 8, "max_hp": 8})"));
    actor = w.Make(320, 240);
  }
  CScriptAction Action(uint16_t id, CPoint point = {-1, -1}, const char* name = "spawned") {
    CScriptAction a;
    a.m_id = id;
    a.m_point = point;
    a.m_string1 = name;
    return a;
  }
  // The creation functions take no action argument, so it has to be in m_curAction first. They may
  // write to that copy, as 238 does with m_number2, while the caller's action stays unchanged for
  // the next call.
  uint16_t AtPoint(CScriptedObject& self, const CScriptAction& a) {
    self.m_curAction = a;
    return creation::CreateCreatureAtPoint(self, nullptr);
  }
  uint16_t AtObject(CScriptedObject& self, const CScriptAction& a, CAreaObject* target) {
    self.m_curAction = a;
    return creation::CreateCreatureAtObject(self, target);
  }
  // The creature the area knows by the name.
  CGameSprite* Named(const char* name = "spawned") {
    // The variable's integer is an object id, not a pointer. An unknown name, or an object that is
    // not a CGameSprite, gives null.
    const CGameVariable* v = w.b.area->m_scriptNames.FindVariable(name);
    return v != nullptr ? dynamic_cast<CGameSprite*>(ResolveObject(v->m_intValue)) : nullptr;
  }
  // Search cells are 16 wide and 12 high, so (100, 80) is cell (6, 6). A missing creature gives
  // (-9, -9), which equals no cell expected here, instead of a null dereference.
  CPoint CellOf(const CGameSprite* c) const { return c != nullptr ? CPoint(c->m_pos.x / 16, c->m_pos.y / 12) : CPoint(-9, -9); }
  CreatureWorld w;
  TestCreature* actor = nullptr;
};

// The high half is x and the low half y. With 60000 in the high half the stored int32_t is
// negative, yet the half must read as 60000, not -5536, to end at column 39 instead of 0.
TEST_F(CreationTest, AVariablesPointIsReadFromItsTwoHalvesAndHeldInsideTheArea) {
  struct Case {
    uint32_t value;
    bool exists;
    CPoint cell;
  } cases[] = {{(100u << 16) | 80u, true, {6, 6}},
               {(60000u << 16) | 9000u, true, {39, 39}},  // held to the area's last cell
               {0, false, {0, 0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    // Without this the last case would still find SPOT from the case before it.
    w.game.m_variables.Clear();
    if (k.exists) {
      CGameVariable v;
      v.SetName("SPOT");
      v.m_intValue = int32_t(k.value);
      w.game.m_variables.SetVariable(v);
    }
    // The first string carries the scope and the variable's name run together, so for 246 the
    // creature file goes in the second string.
    CScriptAction a = Action(246, {5, 5}, "GLOBALSPOT");
    a.m_string2 = "SPAWNED";
    ASSERT_EQ(AtPoint(*actor, a), kDone);
    EXPECT_EQ(CellOf(Named()), k.cell);
  }
}

TEST_F(CreationTest, OnAnOccupiedPoint7MovesAside323StaysAnd228MovesOnlyOffAWallMark) {
  TestCreature* blocker = w.Make(160, 120);
  // Cell (10, 10) is that of point (160, 120); unless the blocker occupies it, the cases at that
  // point would prove nothing.
  ASSERT_GT(w.Occupancy(10, 10), 0);
  const CPoint door(20, 20);
  w.b.area->m_searchMap.SetCellMarks(&door, 1, false, false);  // a closed door's wall mark
  struct Case {
    uint16_t id;
    CPoint point;
    bool stays;
  } cases[] = {{7, {160, 120}, false}, {323, {160, 120}, true}, {228, {328, 246}, false}, {228, {160, 120}, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    ASSERT_EQ(AtPoint(*actor, Action(k.id, k.point)), kDone);
    // Compared by cell, not by pixel: (328, 246) falls in cell (20, 20), the one marked as a door
    // above.
    const CPoint want(k.point.x / 16, k.point.y / 12);
    EXPECT_EQ(CellOf(Named()) == want, k.stays);
  }
  (void)blocker;
}

TEST_F(CreationTest, MissingFilesFailAndTheFacingIsTakenModulo16) {
  EXPECT_EQ(AtPoint(*actor, Action(7, {100, 100}, "NOSUCH")), kFailed);
  // The target is valid here, so the failure can come only from the missing file.
  EXPECT_EQ(AtObject(*actor, Action(227, {0, 0}, "NOSUCH"), actor), kFailed);
  CScriptAction a = Action(7, {100, 100});
  // 22 modulo 16 is 6, the direction expected below.
  a.m_number1 = 22;
  ASSERT_EQ(AtPoint(*actor, a), kDone);
  EXPECT_EQ(Named()->m_nDirection, 6);
  // (-1, -1) is the actor's own launch point.
  ASSERT_EQ(AtPoint(*actor, Action(323)), kDone);
  // The actor itself stands in this cell, and 323 still uses it because it does not move aside.
  EXPECT_EQ(CellOf(Named()), CPoint(320 / 16, 240 / 12));
}

TEST_F(CreationTest, AScriptNameMadeTwiceNamesTheNewerCreature) {
  ASSERT_EQ(AtPoint(*actor, Action(7, {100, 100})), kDone);
  CGameSprite* first = Named();
  ASSERT_EQ(AtPoint(*actor, Action(7, {200, 100})), kDone);
  CGameSprite* second = Named();
  ASSERT_NE(first, nullptr);
  // Both creatures are still in the area; the name's single entry has been pointed at the second.
  EXPECT_NE(first, second);
  EXPECT_EQ(CellOf(second), CPoint(200 / 16, 100 / 12));
}

// The maker's script name decides: ACT in either case followed by two digits gives an expiry of
// the current game time plus 216000, here 221000. ACTOR, ACT0X and AC07 each break the pattern,
// and 0xFFFFFFFF stands for no expiry.
TEST_F(CreationTest, AnActContainersCreaturesExpireTwoDaysLaterAndOthersNever) {
  w.game.m_worldTimer.m_gameTime = 5000;
  struct Case {
    const char* container;
    uint32_t expiry;
  } cases[] = {{"ACT07", 5000 + 216000}, {"act12", 5000 + 216000}, {"ACTOR", 0xFFFFFFFF}, {"ACT0X", 0xFFFFFFFF}, {"AC07", 0xFFFFFFFF}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.container);
    CGameContainer* box = w.b.Container(300, 300);
    box->m_scriptName = k.container;
    ASSERT_EQ(AtPoint(*box, Action(7, {300, 300})), kDone);
    ASSERT_NE(Named(), nullptr);
    EXPECT_EQ(Named()->m_nRemovalTime, k.expiry);
  }
  // A creature as the maker sets no expiry at the same game time.
  ASSERT_EQ(AtPoint(*actor, Action(7, {300, 300})), kDone);
  EXPECT_EQ(Named()->m_nRemovalTime, 0xFFFFFFFFu);
}

TEST_F(CreationTest, TheArrivalOf231GivesTheAppearanceEffectFor45Ticks) {
  w.game.m_worldTimer.m_gameTime = 700;
  ASSERT_EQ(AtPoint(*actor, Action(231, {100, 100})), kDone);
  CGameSprite* c = Named();
  ASSERT_NE(c, nullptr);
  const CActiveEffect* e = c->TimedEffectList().FindByOpcode(271);
  ASSERT_NE(e, nullptr);
  // The effect's duration holds the game time at which it ends, 700 + 45, not a length.
  EXPECT_EQ(e->m_duration, 745u);
  // The control case: Named() now gives the newer creature, which must lack the effect.
  ASSERT_EQ(AtPoint(*actor, Action(7, {100, 100})), kDone);
  EXPECT_EQ(Named()->TimedEffectList().FindByOpcode(271), nullptr);
}

TEST_F(CreationTest, NearAnObject252AddsTheOffset295TakesThePointAndBothNeedTheObject) {
  TestCreature* model = w.Make(200, 200);
  model->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, 0x6100);
  model->m_sName = "Twin";
  model->m_colors[0] = 77;
  // The offset counts from the model's position: (200, 200) plus (48, 24) is (248, 224), cell (15,
  // 18). 227 gets the same point below and must not end there.
  ASSERT_EQ(AtObject(*actor, Action(252, {48, 24}), model), kDone);
  EXPECT_EQ(CellOf(Named()), CPoint(248 / 16, 224 / 12));
  ASSERT_EQ(AtObject(*actor, Action(227, {48, 24}), model), kDone);
  EXPECT_NE(CellOf(Named()), CPoint(248 / 16, 224 / 12));

  ASSERT_EQ(AtObject(*actor, Action(295, {480, 360}), model), kDone);
  CGameSprite* copy = Named();
  EXPECT_EQ(CellOf(copy), CPoint(480 / 16, 360 / 12));
  // Animation, name and colour come from the model, not from the SPAWNED record; the values set on
  // it above are there to tell the two apart.
  EXPECT_EQ(copy->m_baseStats.U16(CCreatureFileHeader::kAnimationID), 0x6100);
  EXPECT_EQ(copy->m_sName, CString("Twin"));
  EXPECT_EQ(copy->m_colors[0], 77);
  EXPECT_EQ(AtObject(*actor, Action(295, {480, 360}), nullptr), kFailed);
  EXPECT_EQ(AtObject(*actor, Action(250, {480, 360}), nullptr), kFailed);
  EXPECT_EQ(AtObject(*actor, Action(252, {480, 360}), nullptr), kFailed);
}

// Three answers matter: 0 on an update whose run count is no multiple of 20, 1 when an attempt
// found no unseen place, and 0xFFFF once the creature is made. The run count is set by hand
// because nothing here advances it.
TEST_F(CreationTest, OutOfSight238WaitsWhileTheWholeBorderIsSeenAndTriesEvery20Updates) {
  // A fixed seed makes the random choices repeat from run to run.
  SeedRand15(7);
  CScriptAction a = Action(238);
  for (uint16_t off : {5, 10, 39}) {
    actor->m_nActionRunCount = off;
    EXPECT_EQ(AtObject(*actor, a, nullptr), 0);
    EXPECT_EQ(actor->m_curAction.m_number2, 0);  // nothing built on an off update
  }
  actor->m_nActionRunCount = 20;
  EXPECT_EQ(AtObject(*actor, a, nullptr), 1);
  EXPECT_EQ(Named(), nullptr);
  EXPECT_GT(actor->m_curAction.m_number2, 0);  // the size is kept
  // A script's number 2 far beyond any creature's size is measured anew.
  const int32_t size = actor->m_curAction.m_number2;
  CScriptAction huge = a;
  huge.m_number2 = 1 << 20;
  EXPECT_EQ(AtObject(*actor, huge, nullptr), 1);
  EXPECT_EQ(actor->m_curAction.m_number2, size);

  // The view moves in from the area's corner and the vision column under
  // its left edge goes unseen: the creature appears on that edge.
  w.b.area->m_ownViewport.m_view = CPoint(64, 48);
  CAreaVisionMap& vision = w.b.area->m_visionMap;
  // Clears one vision cell in each row, 32 pixels apart, so the column at x 64 is unseen over the
  // map's full height.
  for (int32_t row = 0; row < vision.m_nHeight; ++row) vision.SetCell(vision.GetCellIndex(CPoint(64, row * 32)), 0);
  actor->m_nActionRunCount = 40;
  actor->m_curAction = a;
  ASSERT_EQ(creation::CreateCreatureAtObject(*actor, nullptr), kDone);
  CGameSprite* c = Named();
  ASSERT_NE(c, nullptr);
  // The band runs from 16 pixels left of the view's edge at x 64 to 48 right of it, so the exact
  // spot may vary.
  EXPECT_GE(c->m_pos.x, 48);
  EXPECT_LT(c->m_pos.x, 112);
}

// Unlike 238, 233 does not wait when no edge is unseen but finishes at once by the object. The
// object occupies its own cell (18, 16), so the creature may land up to six cells away, columns
// and rows added together.
TEST_F(CreationTest, Action233OutOfSightKeepsTheObjectsPointWhenEveryEdgeIsSeen) {
  TestCreature* near = w.Make(300, 200);
  ASSERT_EQ(AtObject(*actor, Action(233), near), kDone);
  CGameSprite* c = Named();
  ASSERT_NE(c, nullptr);
  EXPECT_LE(std::abs(CellOf(c).x - 300 / 16) + std::abs(CellOf(c).y - 200 / 12), 6);
}

}  // namespace
}  // namespace vortan::testing
