// The burrowing kind: submerged and emerged tables, move scale and bounding box while emerged, mirroring by its own key, two passes.
#include <gtest/gtest.h>

#include <string>

#include "MonsterTestSupport.h"
#include "animation/monster/CreatureAnimationMonsterAnkheg.h"

namespace vortan::testing {
namespace {

using Ankheg = CCreatureAnimationMonsterAnkheg;

// Drives the burrowing monster between its submerged and emerged states and checks the two cells
// it shows, m_pCurrentCell for the body and m_pCurrentDigCell for the ground. SetSequence chooses
// both and also updates m_emerged, so the answer to a number can depend on the calls before it.
// Move scale and bounding box follow that state, and Render draws the ground first and the body
// second.
class AnkhegAnimation : public ::testing::Test {
 protected:
  void SetUp() override { RegisterMonsterFixtures(); }
};

std::string Name(const CVidCell* c) { return std::string(c->GetResRef().ToString().GetString()); }

TEST_F(AnkhegAnimation, SubmergedEmergeAndHideTables) {
  auto m = Make<Ankheg>(0x3000, 2);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->IsVisibleState(), 0);
  CRect r = m->GetBoundingRect();
  // The OR is 0 only when all four sides are 0: a submerged figure has an empty box.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_EQ(m->GetMoveScale(), 6);
  EXPECT_EQ(m->m_personalSpace, 5);
  // The order matters, because each row starts in the state the row before it left. Sequence 14
  // brings the figure up and 15 takes it down; a second 15, already submerged, is answered with 7.
  const struct {
    bool emergedBefore;
    int16_t n, returned;
    const char* file;
    uint16_t group;
    bool emergedAfter;
  } rows[] = {
      {false, 10, 10, "MAKHG1", 0, false}, {false, 3, 7, "MAKHG2", 0, false},  {false, 6, 6, "MAKHG2", 0, false},
      {false, 14, 14, "MAKHG2", 1, true},  {true, 14, 14, "MAKHG1", 3, true},  {true, 11, 0, "MAKHG3", 0, true},
      {true, 12, 0, "MAKHG3", 1, true},    {true, 9, 9, "MAKHG1", 2, true},    {true, 15, 15, "MAKHG2", 2, false},
      {false, 15, 7, "MAKHG2", 0, false},
  };
  for (const auto& row : rows) {
    ASSERT_EQ(m->m_emerged != 0, row.emergedBefore) << row.n;
    EXPECT_EQ(m->SetSequence(row.n), row.returned) << row.n;
    EXPECT_EQ(Name(m->m_pCurrentCell), row.file) << row.n;
    // Skipping four characters of "MAKHG1" leaves "G1", so the ground file expected is "MAKHDG1".
    EXPECT_EQ(Name(m->m_pCurrentDigCell), std::string("MAKHD") + (row.file + 4)) << row.n;
    EXPECT_EQ(m->m_sequenceGroup, row.group) << row.n;
    // Direction 2 is slot 1 of eight, so group 3 gives 3 * 8 + 1 = 25.
    EXPECT_EQ(m->m_pCurrentCell->m_nCurrentSequence, row.group * 8 + 1) << row.n;
    EXPECT_EQ(m->m_emerged != 0, row.emergedAfter) << row.n;
    if (row.emergedAfter) {
      EXPECT_EQ(m->GetMoveScale(), 0);
      EXPECT_EQ(m->GetCurrentMoveScale(), 0);
      EXPECT_EQ(m->GetBoundingRect().right, m->m_ellipseRect.right);
      EXPECT_NE(m->GetBoundingRect().right, 0);
      EXPECT_EQ(m->IsVisibleState(), 1);
    } else {
      EXPECT_EQ(m->GetMoveScale(), 6);
    }
  }
  m->SetColorRange(3, 9);
  EXPECT_FALSE(m->IsFalseColor());
}

TEST_F(AnkhegAnimation, MirrorKeyAgainstEasternFiles) {
  auto east = Make<Ankheg>(0x3000, 12);
  EXPECT_FALSE(east->IsMirrored());
  EXPECT_EQ(Name(east->m_pCurrentCell), "MAKHG1E");
  EXPECT_EQ(Name(east->m_pCurrentDigCell), "MAKHDG1E");
  // Eight slots to a group, with direction 12 halved to 6. The mirrored figure below has nine to a
  // group and stores 12 as 4, giving 31.
  EXPECT_EQ(east->m_pCurrentCell->m_nCurrentSequence, 3 * 8 + 6);

  auto mirrored = Make<Ankheg>(0x3001, 12);
  EXPECT_EQ(mirrored->m_mirror, 1);
  EXPECT_TRUE(mirrored->IsMirrored());
  EXPECT_EQ(Name(mirrored->m_pCurrentCell), "MAKHG1");
  EXPECT_EQ(mirrored->m_pCurrentCell->m_nCurrentSequence, 3 * 9 + 4);
  EXPECT_TRUE(mirrored->m_cellG1E.GetResRef().ToString().IsEmpty());
  CRecordingAnimationViewport vp;
  mirrored->Render(vp, 0, CAnimationRenderArgs{});
  ASSERT_EQ(vp.Names(), "lock begin cell walls blt frame_ex lock begin cell walls blt frame_ex");
  // Each pass records six calls, so the ground's cell is at index 2 and the body's at 2 + 6 = 8.
  EXPECT_EQ(vp.calls[2].cell, mirrored->m_pCurrentDigCell);
  EXPECT_EQ(vp.calls[8].cell, mirrored->m_pCurrentCell);
  EXPECT_EQ(vp.calls[2].flags & 0x15, 0x15u);
  // A ground pass that cannot begin does not stop the body.
  CRecordingAnimationViewport refused;
  refused.beginResult = false;
  mirrored->Render(refused, 0, CAnimationRenderArgs{});
  EXPECT_EQ(refused.Names(), "lock begin lock begin");
}

TEST_F(AnkhegAnimation, FrameRectCoversGroundAndBody) {
  auto m = Make<Ankheg>(0x3000);
  CRect r;
  CPoint ref;
  m->GetFrameRect(r, ref, 0);
  // Frame 0: body 6 x 5, ground 8 x 5, both centred at (2, 3).
  EXPECT_EQ(r.right, 10);
  EXPECT_EQ(r.bottom, 7);
  EXPECT_EQ(ref.x, 3);
  EXPECT_EQ(ref.y, 4);
  m->IncrementFrame();
  EXPECT_EQ(m->m_pCurrentDigCell->m_nCurrentFrame, 1);
  m->SetColorEffect(0, 2, 0x112233, 0);
  // The tint reaches a body cell that is not being shown, while the ground cells keep plain white.
  EXPECT_EQ(m->m_cellG3E.GetTintColor(), 0x112233u);
  EXPECT_EQ(m->m_digCellG1.GetTintColor(), 0xFFFFFFu);
  m->ResetRangeColor(2);
  EXPECT_EQ(m->m_cellG3E.GetTintColor(), 0xFFFFFFu);
}

}  // namespace
}  // namespace vortan::testing
