// The quadrant monster kind: eastern files against mirroring, the two mirrored layouts, caster rows, the shadow entry and the draw flags.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "animation/other/CreatureAnimationMonsterQuadrant.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Quadrant = CCreatureAnimationMonsterQuadrant;

// Builds quadrant monsters and checks how direction and sequence choose among their cells. Cell(g,
// q) reaches a stored cell by group and quadrant, both counted from 0, while Current(q) is the one
// chosen by the latest SetSequence and SetDirection. The global mirror switch decides whether
// eastern files serve the far directions, so it is set before a figure is built and switched off
// again around each test.
std::unique_ptr<Quadrant> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, nullptr, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(AnimationKind::MonsterQuadrant));
  return std::unique_ptr<Quadrant>(static_cast<Quadrant*>(a));
}
std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }

class QuadrantAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetSpriteMirror(false);
    SeedRand15(5);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

TEST_F(QuadrantAnimation, WyvernMirrorsByRowLayout) {
  auto a = Make(0x1000, 12);
  EXPECT_EQ(a->m_quadrants, 4);
  // The mirror switch is off, yet this figure uses no eastern files and mirrors anyway. Its 12
  // cells are three groups of four quadrants.
  EXPECT_FALSE(a->EastInUse());
  EXPECT_EQ(a->m_cellCount, 12);
  // Group index 1 and quadrant index 3 become the digits 2 and 4 in the name.
  EXPECT_EQ(Name(a->Cell(1, 3)), "MWYVG24");
  EXPECT_EQ(a->SetSequence(7), 7);  // ready: G2 row 1, stored 17 - 12
  EXPECT_TRUE(a->IsMirrored());
  // Row 1 starts at sequence 16, and 17 - 12 = 5 is added to it, giving 21. Walking uses the other
  // layout, where 16 - 12 = 4.
  EXPECT_EQ(a->Current(0).m_nCurrentSequence, 16 + 5);
  EXPECT_EQ(a->SetSequence(10), 10);  // walking: G1 row 0, stored 16 - 12
  EXPECT_EQ(a->Current(3).m_nCurrentSequence, 4);
  EXPECT_EQ(Name(a->Current(0)), "MWYVG11");
  // No false colours, no eastern files, maximum 9: entry 1 is drawn as 0.
  for (int g = 0; g < 3; ++g)
    for (int q = 0; q < 4; ++q) EXPECT_EQ(a->Cell(g, q).m_bShadow, 0);
  // The old layout's flags: 0x01 opaque, 0x82 with a transparency.
  for (const auto& [level, flags] : {std::pair<uint8_t, uint32_t>{0, 0x11}, {40, 0x92}}) {
    CRecordingAnimationViewport view;
    CAnimationRenderArgs args;
    args.transparency = level;
    a->Render(view, 0, args);
    EXPECT_EQ(a->m_lastQuadrantsDrawn, 4);
    for (const auto& c : view.calls) {
      if (c.op == "cell") {
        EXPECT_EQ(c.flags, flags) << int(level);
      }
    }
  }
  std::set<std::string> alt;
  for (int i = 0; i < 30; ++i) alt.insert(a->GetAltWalkSound(0));
  EXPECT_EQ(alt, (std::set<std::string>{"WAL_77", "WAL_77a"}));
}

TEST_F(QuadrantAnimation, EasternFilesServeTheFarDirectionsUnmirrored) {
  auto a = Make(0x1100, 12);
  ASSERT_TRUE(a->EastInUse());
  // Eastern groups follow the three western ones, so index 3 is G1 again with an E at the end and
  // index 4 is G2.
  EXPECT_EQ(Name(a->Cell(3, 0)), "MTANG11E");
  a->SetSequence(7);
  EXPECT_FALSE(a->IsMirrored());
  EXPECT_EQ(a->m_currentCell, &a->Cell(4, 0));
  EXPECT_EQ(Name(a->Current(0)), "MTANG21E");
  // Eastern files are read with the full direction number: 16 + 12 = 28.
  EXPECT_EQ(a->Current(0).m_nCurrentSequence, 16 + 12);
  a->SetDirection(9);
  // Direction 9 still belongs to the western file.
  EXPECT_EQ(Name(a->Current(0)), "MTANG21");
  CRecordingAnimationViewport view;
  a->Render(view, 0, CAnimationRenderArgs());
  for (const auto& c : view.calls) {
    if (c.op == "cell") {
      EXPECT_EQ(c.flags, 0x84u);
    }
  }

  SetSpriteMirror(true);
  auto m = Make(0x1100, 12);
  EXPECT_FALSE(m->EastInUse());
  EXPECT_EQ(m->m_cellCount, 12);
  m->SetSequence(7);
  EXPECT_TRUE(m->IsMirrored());
  EXPECT_EQ(m->Current(0).m_nCurrentSequence, 16 + 5);
}

TEST_F(QuadrantAnimation, CasterAndNonCasterRows) {
  // The same number can land in different places: 13 is shown as 0 in group index 2 for both IDs,
  // but in row 0 for 0x1100 and row 2 for 0x1000.
  const struct {
    uint16_t id;
    int16_t n, shows;
    int group, row;
  } cases[] = {
      {0x1100, 2, 2, 2, 2}, {0x1100, 13, 0, 2, 0}, {0x1000, 2, 2, 1, 1}, {0x1000, 13, 0, 2, 2},
      {0x1000, 8, 7, 1, 1}, {0x1000, 14, 7, 1, 1}, {0x1000, 1, 1, 1, 3},  {0x1000, 9, 9, 1, 4},
      {0x1000, 11, 0, 2, 0}, {0x1000, 12, 0, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // A new figure for each case, so no result depends on the sequence before it.
    auto a = Make(c.id);
    EXPECT_EQ(a->SetSequence(c.n), c.shows);
    // Compares addresses: the western pointer must be the first quadrant's cell of the expected
    // group.
    EXPECT_EQ(a->m_currentWest, &a->Cell(c.group, 0));
    EXPECT_EQ(a->m_row, c.row);
  }
  auto a = Make(0x1000);
  char buffer[9];
  std::set<std::string> walk;
  for (int i = 0; i < 30; ++i) walk.insert(a->GetWalkingSound(buffer, 1));
  EXPECT_EQ(walk, (std::set<std::string>{"WAL_17a", "WAL_17"}));
  CRect rect;
  CPoint ref;
  a->GetExtentRect(rect, ref);
  EXPECT_EQ(rect, CRect(0, 0, 1024, 1024));
  CString prefix;
  a->GetResRefString(prefix, 0);
  EXPECT_STREQ(prefix.GetString(), "MWYV");
}

}  // namespace
}  // namespace vortan::testing
