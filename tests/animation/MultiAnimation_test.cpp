// The multi-part monster kinds: split quadrant names, groups and rows, mirroring, frames shared by the quadrants, drawing piece by piece, sounds and launch points.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationViewport.h"
#include "animation/other/CreatureAnimationMonsterMulti.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

using Multi = CCreatureAnimationMonsterMulti;
using MultiNew = CCreatureAnimationMonsterMultiNew;

// Builds multi-part monsters through the factory and checks what they show after a change of
// sequence or direction: cell names, group and row, frame, rectangles, recorded draw calls, sounds
// and the written description. Make creates the figure, the tests drive it with SetSequence and
// SetDirection, and Name and CurrentNames read the cells back. The fixture reseeds the random
// generator before each test, so random start frames and sound variants repeat from run to run.
// Make does not check the kind before its cast, so the ID passed in must belong to the class asked
// for.
template <class T>
std::unique_ptr<T> Make(uint16_t id, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, nullptr, direction);
  // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
  // used in a function that returns one.
  EXPECT_NE(a, nullptr) << std::hex << id;
  return std::unique_ptr<T>(static_cast<T*>(a));
}

// The std::string result makes EXPECT_EQ compare text; two const char pointers would be compared
// by address.
std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }

// The names of the N cells drawn now, joined by spaces.
std::string CurrentNames(CCreatureAnimationQuadrants& a) {
  std::string out;
  for (int q = 0; q < a.m_quadrants; ++q) out += (q ? " " : "") + Name(a.Current(q));
  return out;
}

// Fills in the quadrant digits 1 to 9, so "MDR12%d00" becomes "MDR12100 MDR12200 ... MDR12900", in
// the format CurrentNames returns. A name may have at most 15 characters; snprintf cuts off the
// rest.
std::string Quadrants(const char* pattern) {  // pattern with one %d
  std::string out;
  char name[16];
  for (int q = 1; q <= 9; ++q) {
    snprintf(name, sizeof name, pattern, q);
    out += (q > 1 ? " " : "") + std::string(name);
  }
  return out;
}

class MultiAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SeedRand15(11);
  }
};

TEST_F(MultiAnimation, DragonSplitNamesFollowGroupRowAndDirection) {
  auto a = Make<Multi>(0x1203);
  EXPECT_EQ(a->GetKindId(), uint8_t(AnimationKind::MonsterMulti));
  EXPECT_EQ(a->m_quadrants, 9);
  // The name reads as prefix MDR1, group 2, the quadrant digit, row 0 and direction 0.
  EXPECT_EQ(CurrentNames(*a), Quadrants("MDR12%d00"));
  // The index counts from 0 while names and palette bitmaps count from 1: index 1 goes with
  // MDR12... and MDR1_GR2.
  EXPECT_EQ(a->CurrentGroupIndex(), 1);
  ASSERT_NE(a->m_currentPaletteBitmap, nullptr);
  EXPECT_STREQ(a->m_currentPaletteBitmap->GetResRef().ToString().GetString(), "MDR1_GR2");
  EXPECT_STREQ(a->m_soundRef.ToString().GetString(), "MDR4");
  EXPECT_EQ(a->m_hasNewPalette, 1);

  a->SetDirection(4);
  EXPECT_EQ(a->SetSequence(10), 10);  // walking: G1 row 0
  EXPECT_EQ(CurrentNames(*a), Quadrants("MDR11%d04"));
  EXPECT_STREQ(a->m_currentPaletteBitmap->GetResRef().ToString().GetString(), "MDR1_GR1");
  // Checks the last of the nine cells, so a direction that reached only the first piece would be
  // noticed.
  EXPECT_EQ(a->Current(8).m_nCurrentSequence, 4);

  // Direction 12 draws stored direction 4 mirrored: the direction
  // character of every piece becomes '4'.
  a->SetSequence(7);
  a->SetDirection(12);
  EXPECT_TRUE(a->IsMirrored());
  EXPECT_EQ(CurrentNames(*a), Quadrants("MDR12%d04"));
  EXPECT_EQ(a->Current(0).m_nCurrentSequence, 4);
  // Direction 8 is still drawn unmirrored, and going back to it must clear the flag that direction
  // 12 set.
  a->SetDirection(8);
  EXPECT_FALSE(a->IsMirrored());
}

// Split names are formed from their parts: the direction character sits
// after the prefix, group, quadrant and row characters, whatever the
// prefix's length. Quadrant counts are held to 1..9.
TEST_F(MultiAnimation, SplitNamesOfOtherPrefixLengthsAndQuadrantCounts) {
  auto a = Make<Multi>(0x1402);
  // Here the prefix is only MX, followed by group 2, quadrant 1, row 0 and direction 0. A
  // direction digit written at a fixed position taken from the MDR1 names would miss its place.
  EXPECT_EQ(Name(a->Current(0)), "MX2100");
  a->SetDirection(4);
  EXPECT_EQ(Name(a->Current(0)), "MX2104");
  a->SetDirection(12);
  EXPECT_EQ(Name(a->Current(0)), "MX2104");
  EXPECT_EQ(Make<Multi>(0x1401)->m_quadrants, 1);
  EXPECT_EQ(Make<Multi>(0x1403)->m_quadrants, 9);
}

TEST_F(MultiAnimation, SequenceTablesAnswerTheShownSequence) {
  auto a = Make<Multi>(0x1203);
  // Each case gives the number passed in, the number SetSequence answers, and the resulting group
  // index and row. 11 is answered with 0 in group 2, row 0. The cases run in order on one figure,
  // and the last leaves it in group 3, which the check after the loop relies on.
  const struct {
    int16_t n, shows;
    int group, row;
  } cases[] = {
      {11, 0, 2, 0}, {12, 0, 2, 0}, {13, 0, 2, 0}, {14, 7, 1, 0}, {15, 7, 1, 0}, {1, 1, 3, 1}, {2, 2, 4, 1},
      {8, 8, 4, 1},  {9, 9, 3, 2},  {10, 10, 0, 0}, {16, 16, 3, 1}, {4, 4, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(a->SetSequence(c.n), c.shows);
    EXPECT_EQ(a->CurrentGroupIndex(), c.group);
    EXPECT_EQ(a->m_row, c.row);
  }
  // 0 and numbers past 16 keep group and row and restart the frame.
  a->IncrementFrame();
  // Without the increment before this call, frame 0 below could simply be left over from the last
  // case.
  EXPECT_EQ(a->SetSequence(17), 17);
  EXPECT_EQ(a->CurrentGroupIndex(), 3);
  EXPECT_EQ(a->Current(0).m_nCurrentFrame, 0);

  // This class has its own table: 11 lands in group index 1 here and in 2 above, and 8 uses row 3
  // instead of row 1.
  auto n = Make<MultiNew>(0x1300);
  EXPECT_EQ(n->SetSequence(14), 7);
  EXPECT_EQ(n->SetSequence(11), 0);
  EXPECT_EQ(n->CurrentGroupIndex(), 1);
  EXPECT_EQ(n->SetSequence(8), 8);
  EXPECT_EQ(n->m_row, 3);  // the shoot row
}

TEST_F(MultiAnimation, ReadyAfterWalkStartsAllQuadrantsOnOneRandomFrame) {
  auto a = Make<Multi>(0x1203, 4);
  a->SetSequence(10);
  std::set<int> starts;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SeedRand15(seed * 2654435761u);  // small seeds all start with small draws
    // Walking has to come first in every round. The random start is for ready after another
    // sequence; ready after ready starts at frame 0, as the end of the round checks.
    a->SetSequence(10);
    a->SetSequence(7);
    const int k = a->Current(0).m_nCurrentFrame;
    starts.insert(k);
    // All nine cells must share the one drawn number, or the pieces would show different moments
    // of the movement.
    for (int q = 1; q < 9; ++q) ASSERT_EQ(a->Current(q).m_nCurrentFrame, k);
    a->IncrementFrame();
    a->SetSequence(7);  // ready again: frame 0
    for (int q = 0; q < 9; ++q) ASSERT_EQ(a->Current(q).m_nCurrentFrame, 0);
  }
  // Equality with the whole set shows two things: each of the three frames turns up, and no other
  // start does.
  EXPECT_EQ(starts, (std::set<int>{0, 1, 2}));
  // Awake is played backwards: it starts one before frame 0.
  a->SetSequence(1);
  EXPECT_EQ(a->Current(4).m_nCurrentFrame, -1);
  EXPECT_EQ(a->GetAwakePlayback(), 1);
}

TEST_F(MultiAnimation, UnionFrameAndPlacedRectangles) {
  auto a = Make<Multi>(0x1203);
  CRect rect;
  CPoint ref;
  a->GetFrameRect(rect, ref, 0);
  // Nine pieces of 10 x 8 in three columns and three rows make 30 x 24.
  EXPECT_EQ(rect, CRect(0, 0, 30, 24));
  EXPECT_EQ(ref, CPoint(15, 20));
  EXPECT_EQ(a->GetHeight(), 8);  // the first quadrant's height
  CRect placed;
  // Left is 100 - 15 = 85 and top is 100 - 20 + 3 = 83; the size 10 x 8 then gives right 95 and
  // bottom 91.
  a->GetPlacedRect(placed, CPoint(100, 100), CPoint(15, 20), 3, 10, 8);
  EXPECT_EQ(placed, CRect(85, 83, 95, 91));
  a->SetDirection(12);
  // Mirrored, the span 85..95 is reflected about x = 100 and becomes 105..115. The vertical span
  // stays the same.
  a->GetPlacedRect(placed, CPoint(100, 100), CPoint(15, 20), 3, 10, 8);
  EXPECT_EQ(placed, CRect(105, 83, 115, 91));

  auto n = Make<MultiNew>(0x1300);
  n->GetExtentRect(rect, ref);
  EXPECT_EQ(rect, CRect(0, 0, 1024, 1024));
  EXPECT_EQ(ref, CPoint(512, 512));
}

TEST_F(MultiAnimation, RenderDrawsEachPieceAtThePosition) {
  auto a = Make<Multi>(0x1203, 12);
  CRecordingAnimationViewport view;
  CAnimationRenderArgs args;
  args.position = CPoint(200, 150);
  args.tint = 0x808080;
  a->Current(0).m_tintColor = 0xC0C0C0;
  a->Render(view, 0, args);
  EXPECT_EQ(a->m_lastQuadrantsDrawn, 9);
  int cells = 0;
  for (const auto& c : view.calls) {
    // The view records other operations too, so only the cell calls are counted and checked.
    if (c.op != "cell") continue;
    ++cells;
    EXPECT_EQ(c.flags & 0x94, 0x94u);  // 0x84 and mirrored
    EXPECT_EQ(c.alpha, 0);
  }
  EXPECT_EQ(cells, 9);
  EXPECT_EQ(view.calls[2].tint, 0x414141u);  // combined for the draw: 0x80 + 0xC0 - 0xFF
  EXPECT_EQ(a->Current(0).m_tintColor, 0xC0C0C0u);  // then restored

  // Translucent multi_new: 128 at level 0, held at 255 at the top.
  auto n = Make<MultiNew>(0x1301);
  EXPECT_EQ(n->m_quadrants, 4);
  EXPECT_EQ(n->m_translucent, 1u);
  for (const auto& [level, alpha] : {std::pair<uint8_t, int32_t>{0, 128}, {255, 255}, {51, 153}}) {
    CRecordingAnimationViewport v;
    args.transparency = level;
    n->Render(v, 0, args);
    for (const auto& c : v.calls) {
      if (c.op != "cell") continue;
      EXPECT_EQ(c.alpha, alpha) << int(level);
      // The 0x2 bit must be set even at transparency level 0, because the figure itself is
      // translucent.
      EXPECT_NE(c.flags & 0x2, 0u);
    }
  }

  // An ID past the dragon table: no prefix, nothing drawn.
  auto none = Make<Multi>(0x1209);
  CString prefix;
  none->GetResRefString(prefix, 0);
  EXPECT_TRUE(none->m_prefix.IsEmpty());
  EXPECT_EQ(Name(none->Current(0)), "");
  CRecordingAnimationViewport empty;
  none->Render(empty, 0, args);
  EXPECT_EQ(none->m_lastQuadrantsDrawn, 0);
}

TEST_F(MultiAnimation, MultiNewSplitNamesIncludeTheSevenCharacterOnes) {
  auto n = Make<MultiNew>(0x1300);
  EXPECT_EQ(n->GetKindId(), uint8_t(AnimationKind::MonsterMultiNew));
  EXPECT_EQ(n->m_quadrants, 4);
  EXPECT_EQ(CurrentNames(*n), "MDEMG11 MDEMG12 MDEMG13 MDEMG14");
  n->SetSequence(10);
  // The quadrant digit stays the seventh character; walking adds an eighth and uses files of its
  // own.
  EXPECT_EQ(CurrentNames(*n), "MDEMG111 MDEMG121 MDEMG131 MDEMG141");
  EXPECT_EQ(n->Current(0).m_nCurrentSequence, 0);
  n->SetSequence(7);
  EXPECT_EQ(CurrentNames(*n), "MDEMG11 MDEMG12 MDEMG13 MDEMG14");
  // Ready shares its shorter-named file with other rows and starts at sequence 9. Direction 13 is
  // stored as 16 - 13 = 3, hence 9 + 3 below.
  EXPECT_EQ(n->Current(0).m_nCurrentSequence, 9);
  n->SetDirection(13);
  EXPECT_EQ(n->Current(0).m_nCurrentSequence, 9 + 3);
  CString prefix;
  n->GetResRefString(prefix, 0);
  EXPECT_STREQ(prefix.GetString(), "MDEM");
  n->GetResRefString(prefix, 1);
  EXPECT_TRUE(prefix.IsEmpty());
  EXPECT_EQ(n->GetPathSmooth(), 1);
  EXPECT_EQ(n->GetPalette(0), nullptr);  // no false colours
}

TEST_F(MultiAnimation, WalkingSoundsAndLaunchPoints) {
  auto a = Make<Multi>(0x1203, 2);
  // Room for an eight-character name and its terminating zero.
  char buffer[9];
  std::set<std::string> walk;
  for (int i = 0; i < 60; ++i) walk.insert(a->GetWalkingSound(buffer, 1));
  EXPECT_EQ(walk, (std::set<std::string>{"WAL_09a", "WAL_09b", "WAL_09c", "WAL_09"}));
  EXPECT_EQ(a->GetLaunchHeight(), 144);
  CPoint p;
  a->GetLaunchOffset(p);
  EXPECT_EQ(p, CPoint(-180, 115));
  a->SetDirection(12);
  a->GetLaunchOffset(p);
  EXPECT_EQ(p, CPoint(233, 0));  // stored 4, mirrored
  // A figure outside the dragon values falls back to height 35, no offset and no walking sound.
  auto other = Make<Multi>(0x1400);
  EXPECT_EQ(other->GetLaunchHeight(), 35);
  other->GetLaunchOffset(p);
  EXPECT_EQ(p, CPoint(0, 0));
  EXPECT_STREQ(other->GetWalkingSound(buffer, 1), "");

  auto n = Make<MultiNew>(0x1300);
  walk.clear();
  for (int i = 0; i < 60; ++i) walk.insert(n->GetWalkingSound(buffer, 1));
  EXPECT_EQ(walk, (std::set<std::string>{"WAL_30a", "WAL_30b", "WAL_30c", "WAL_30"}));
  n->m_walkSound = "*";
  // Only six characters are compared, since a variant letter may follow the terrain's name.
  EXPECT_EQ(std::string(n->GetWalkingSound(buffer, 2)).substr(0, 6), "WAL_MT");
  n->m_walkSound = "OWN_1  ";
  n->m_walkSoundCount = 0;  // a name without variants: the terrain decides
  EXPECT_EQ(std::string(n->GetWalkingSound(buffer, 7)).substr(0, 6), "WAL_03");
  // Asking for a sound must leave the stored name as it was, trailing spaces included.
  EXPECT_EQ(n->m_walkSound.Compare("OWN_1  "), 0);
  n->m_walkSound = "-";
  EXPECT_STREQ(n->GetWalkingSound(buffer, 2), "");
}

TEST_F(MultiAnimation, DescriptionsReadAndWriteTheirSections) {
  auto a = Make<Multi>(0x1400);
  EXPECT_EQ(a->m_quadrants, 9);
  EXPECT_EQ(a->m_doubleBlit, 1u);
  EXPECT_EQ(a->m_split, 0u);
  EXPECT_EQ(Name(a->Current(0)), "");  // no MDRX files: the pieces stay empty
  char* text = nullptr;
  int32_t length = 0;
  a->WriteIni(text, length);
  ASSERT_NE(text, nullptr);
  // The text is copied by its length before the buffer is released; WriteIni leaves the delete[]
  // to its caller.
  const std::string written(text, size_t(length));
  delete[] text;
  // Searching for the section as one run of text also fixes the order of its keys, which is
  // alphabetical.
  EXPECT_NE(written.find("[monster_multi]\ndouble_blit=1\nquadrants=9\nresref=mdrx\nsplit_bams=0\n"),
            std::string::npos)
      << written;

  auto n = Make<MultiNew>(0x1301);
  n->WriteIni(text, length);
  ASSERT_NE(text, nullptr);
  const std::string multiNew(text, size_t(length));
  delete[] text;
  EXPECT_NE(multiNew.find("[multi_new]\ncan_lie_down=1\ndetected_by_infravision=1\nfalse_color=1\npath_smooth=0\n"
                          "quadrants=4\nresref=mdem\nsplit_bams=0\ntranslucent=1\n"),
            std::string::npos)
      << multiNew;
}

}  // namespace
}  // namespace vortan::testing
