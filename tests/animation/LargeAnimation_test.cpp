// The large monster kinds: built-in rows, sequence groups over G1..G3, both direction layouts, colours and sounds.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/other/CreatureAnimationMonsterLarge.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Large = CCreatureAnimationMonsterLarge;

std::unique_ptr<Large> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, nullptr, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  // The top four bits of the id choose the expected kind: 0x9 is the large one, and anything else
  // is taken as the 16-direction one. Pass only ids of these two families, as both are cast to the
  // same class.
  AnimationKind kind = (id & 0xF000) == 0x9000 ? AnimationKind::MonsterLarge : AnimationKind::MonsterLarge16;
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(kind));
  return std::unique_ptr<Large>(static_cast<Large*>(a));
}
std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }

class LargeAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetSpriteMirror(false);
    SeedRand15(7);
  }
  void TearDown() override { SetSpriteMirror(false); }
};

TEST_F(LargeAnimation, BuiltInRowsNameTheirCellsAndSounds) {
  auto a = Make(0x9000);
  const char* const kNames[6] = {"MOGRG1", "MOGRG1E", "MOGRG2", "MOGRG2E", "MOGRG3", "MOGRG3E"};
  // The names come in pairs, western then eastern: n = 1 compares entries 2 and 3, MOGRG2 and
  // MOGRG2E.
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(Name(a->Cell(n)), kNames[2 * n]);
    EXPECT_EQ(Name(a->East(n)), kNames[2 * n + 1]);
  }
  EXPECT_EQ(std::string(a->m_soundRef.ToString().GetString()), "MOGR");
  EXPECT_EQ(a->GetMoveScale(), 6);
  EXPECT_STREQ(a->m_soundDeath, "FAL_03B");
  EXPECT_EQ(a->GetAltWalkSound(0), nullptr);

  auto c = Make(0xA100);
  EXPECT_EQ(std::string(c->m_soundRef.ToString().GetString()), "MCWL");
  EXPECT_EQ(c->m_colorBlood, 56);
  EXPECT_EQ(c->m_personalSpace, 5);

  auto w = Make(0xA000);
  std::set<std::string> alt;
  for (int i = 0; i < 20; ++i) alt.insert(w->GetAltWalkSound(0));
  EXPECT_EQ(alt, (std::set<std::string>{"WAL_77", "WAL_77a"}));

  // Set before the animation is made: with mirroring on, the eastern cells get no file name, since
  // the western ones are drawn mirrored instead.
  SetSpriteMirror(true);
  auto m = Make(0x9000);
  EXPECT_EQ(Name(m->East(2)), "");
}

TEST_F(LargeAnimation, Large16DirectionsWhileMirroring) {
  SetSpriteMirror(true);
  auto w = Make(0xA000, 12);
  EXPECT_EQ(w->SetSequence(10), 10);  // walking: G1, group 0
  EXPECT_EQ(w->m_currentCell, &w->m_body);
  EXPECT_EQ(w->m_currentCell->m_nCurrentSequence, 4);
  EXPECT_TRUE(w->IsMirrored());
  EXPECT_EQ(w->SetSequence(7), 7);  // ready: G2, group 1
  EXPECT_EQ(w->m_currentCell, &w->m_g2);
  // Group 1 starts at cycle 16, and facing 12 lands on 5 within it, not on the 4 of the walking
  // group, giving 21. Unmirrored, the direction is added as it is: 16 + 12 = 28 in the eastern
  // file.
  EXPECT_EQ(w->m_currentCell->m_nCurrentSequence, 16 + 5);
  SetSpriteMirror(false);
  auto e = Make(0xA000, 12);
  e->SetSequence(7);
  EXPECT_EQ(e->m_currentCell, &e->m_g2e);
  EXPECT_EQ(e->m_currentCell->m_nCurrentSequence, 16 + 12);
}

TEST_F(LargeAnimation, SequenceGroups) {
  // Each row gives the sequence asked for, the one reported back, the cell (0 to 2 for G1 to G3)
  // and the group inside that cell.
  const struct {
    uint16_t id;
    int16_t n, shows;
    int cell, group;
  } kCases[] = {
      {0x9000, 12, 0, 1, 1}, {0x9000, 1, 1, 2, 2}, {0x9000, 8, 7, 0, 1}, {0x9000, 10, 10, 0, 2}, {0x9000, 9, 9, 2, 3},
      {0xA000, 12, 0, 2, 1}, {0xA000, 13, 0, 2, 2}, {0xA000, 9, 9, 1, 4}, {0xA000, 15, 7, 1, 1},
  };
  for (const auto& c : kCases) {
    auto a = Make(c.id, 2);
    EXPECT_EQ(a->SetSequence(c.n), c.shows) << std::hex << c.id << std::dec << " " << c.n;
    EXPECT_EQ(a->m_groupCell, &a->Cell(c.cell)) << c.n;
    EXPECT_EQ(a->m_group, c.group) << c.n;
    // Facing 2 is step 1 in the layout with 8 cycles a group, where two directions share a cycle,
    // and step 2 in the one with 16. Sequence 9 thus gives 3 * 8 + 1 = 25 for 0x9000 and 4 * 16 +
    // 2 = 66 for 0xA000.
    const int expected = (c.id & 0xF000) == 0x9000 ? c.group * 8 + 1 : c.group * 16 + 2;
    EXPECT_EQ(a->m_currentCell->m_nCurrentSequence, expected) << c.n;
  }
}

TEST_F(LargeAnimation, LargeWithoutFalseColoursOnlyTints) {
  auto a = Make(0x9101);
  ASSERT_FALSE(a->IsFalseColor());
  EXPECT_EQ(a->GetPalette(0), nullptr);
  // Kinds 2 and 1 must leave every cell with an empty range mask and a white tint; only kind 0,
  // further down, changes the tint.
  a->SetColorEffect(2, 0, 0x112233, 20);
  a->SetColorEffectAll(1, 0x112233, 20);
  for (int n = 0; n < 3; ++n) {
    EXPECT_EQ(a->Cell(n).m_rangeMask, 0u) << n;
    EXPECT_EQ(a->Cell(n).m_tintColor, 0xFFFFFFu) << n;
  }
  a->SetColorEffectAll(0, 0x808080, 0);
  EXPECT_EQ(a->m_g3.m_tintColor, 0x808080u);
  a->ResetAllRangeColors();
  EXPECT_EQ(a->m_g3.m_tintColor, 0xFFFFFFu);
}

TEST_F(LargeAnimation, DrawsTheCurrentCellThroughTheSharedProcedure) {
  auto a = Make(0x9000, 3);
  // Sequence 9 selects G3, as in the group table above, so the cell recorded third, after lock and
  // begin, has to be m_g3.
  a->SetSequence(9);
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  args.surfaceRect = CRect(0, 0, 30, 30);
  a->Render(v, 0, args);
  EXPECT_EQ(v.Names(), "lock begin cell walls blt frame_ex");
  EXPECT_EQ(v.calls[2].cell, &a->m_g3);
  EXPECT_EQ(v.calls[0].flags, 0x84u);
}

}  // namespace
}  // namespace vortan::testing
