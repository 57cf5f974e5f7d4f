// The factory's dispatch and sub-tests, and the effect kind's table, frame stepping and drawing requests.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimationEffect.h"
#include "framework/core/Random.h"
#include "support/Fixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Checks which animation kind an ID gives, then follows effect animations through their sequences
// and records what they ask a viewport to draw. The fixture class registers the resources before
// each of its tests, while the plain tests further down do it through their own calls. Tests of
// random behaviour seed the generator first, so a run can be repeated. Several frame tests swap in
// a small cell with known frame counts and place it on its last frame, so that each step exercises
// a change of state and not a plain advance.
class AnimationFactory : public ::testing::Test {
 protected:
  void SetUp() override { RegisterAnimationFixtures(); }
};

TEST_F(AnimationFactory, KindsByIdAndSubTests) {
  using K = AnimationKind;
  // The rows sit on both sides of the borders between kinds. For example 0x7B06 is still
  // MonsterOld while 0x7B07 is Monster, so the low digit of an ID can matter.
  const struct {
    uint16_t id;
    K kind;
  } cases[] = {
      {0x7000, K::MonsterOld},     {0x7002, K::Monster},        {0x7B06, K::MonsterOld}, {0x7B07, K::Monster},
      {0x7300, K::Monster},        {0x7F00, K::Monster},        {0x7600, K::MonsterOld}, {0x7A05, K::Monster},
      {0x5400, K::CharacterOld},   {0x5500, K::Character},      {0x6000, K::Character},  {0x5000, K::Character},
      {0x6600, K::CharacterOld},   {0x1000, K::MonsterQuadrant}, {0x1100, K::MonsterQuadrant},
      {0x1200, K::MonsterMulti},   {0x1300, K::MonsterMultiNew}, {0x13FF, K::MonsterMultiNew},
      {0x0000, K::Effect},         {0x0FFF, K::Effect},         {0xE000, K::MonsterKelvash},
      {0xF123, K::None},
  };
  for (const auto& c : cases) EXPECT_EQ(int(AnimationKindOf(c.id)), int(c.kind)) << std::hex << c.id;
  EXPECT_FALSE(IsMonsterMultiAnimation(0x1100));
  EXPECT_TRUE(IsMonsterMultiAnimation(0x1200));
}

// Every ID picks the generator's expected kind, and every kind is built:
// each ID below 0xF000 makes an animation of that kind, the rest none.
TEST_F(AnimationFactory, EveryIdMakesTheExpectedKind) {
  TempDir dir;
  const std::string file = dir.str() + "/kinds.txt";
  // The generator writes one kind name per line in ID order, and the loop below relies on the line
  // position to know the ID.
  ASSERT_EQ(RunFixtureGen({"animkinds", file}), 0);
  std::ifstream in(file);
  std::string expected;
  int wrong = 0;
  for (uint32_t id = 0; id < 0x10000 && std::getline(in, expected); ++id) {
    const AnimationKind kind = AnimationKindOf(uint16_t(id));
    // The counter rises only on a mismatch, and just the first nine are reported one by one. The
    // total is checked after the loop, so a broken table does not flood the log.
    if (expected != AnimationKindName(kind) && ++wrong < 10) ADD_FAILURE() << std::hex << id << ": " << expected;
    if (kind == AnimationKind::None) continue;
    EXPECT_NE(GetAnimationMaker(kind), nullptr) << AnimationKindName(kind);
  }
  EXPECT_EQ(wrong, 0);
  // One made animation per family and kind (the families decide the rows).
  for (uint32_t id = 0; id < 0x10000; id += 0x10) {
    // Stepping by 0x10 builds 4096 animations instead of 65536. Copying the second-lowest digit
    // into the lowest still varies the last digit: 0x0120 becomes 0x0122.
    std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(uint16_t(id | (id >> 4 & 0xF)), nullptr, 0));
    const AnimationKind kind = AnimationKindOf(uint16_t(id | (id >> 4 & 0xF)));
    if (kind == AnimationKind::None) {
      EXPECT_EQ(a, nullptr) << std::hex << id;
      continue;
    }
    ASSERT_NE(a, nullptr) << std::hex << id;
    EXPECT_EQ(a->GetKindId(), uint8_t(kind)) << std::hex << id;
  }
}

TEST_F(AnimationFactory, NullForNoKindAndDirectionsTakenModulo16) {
  EXPECT_EQ(CreateCreatureAnimation(0xF123, nullptr, 0), nullptr);
  EXPECT_EQ(CreateCreatureAnimation(0xFFFF, nullptr, 0), nullptr);
  std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x0000, nullptr, 17));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetKindId(), uint8_t(AnimationKind::Effect));
  EXPECT_EQ(a->m_animationID, 0x0000);
  // The cast relies on the kind checked above, as the direction is read here through the effect
  // class.
  EXPECT_EQ(static_cast<CCreatureAnimationEffect&>(*a).m_direction, 1);  // 17 AND 15
}

// Wraps the raw pointer from the factory so that the caller owns it. The cast is unchecked, so the
// ID must belong to the effect kind, as those from 0x0000 to 0x0FFF in the tests do.
std::unique_ptr<CCreatureAnimationEffect> Effect(uint16_t id, uint16_t direction = 0) {
  return std::unique_ptr<CCreatureAnimationEffect>(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(id, nullptr, direction)));
}

TEST_F(AnimationFactory, SpringPlaysOnceThenLoopsSequenceOne) {
  auto fx = Effect(0x0000, 3);
  EXPECT_EQ(fx->m_mainCell.GetResRef().ToString(), CString("SPRING"));
  EXPECT_EQ(fx->m_soundRef.ToString(), CString("SPRI"));
  EXPECT_EQ(fx->m_lightSource, 1);
  // Asking for sequence 10 answers 7 and leaves the effect in its own sequence 0, as the cell's
  // row on the next line shows.
  EXPECT_EQ(fx->SetSequence(10), 7);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentSequence, 3);  // sequence 0 x 9 + direction 3
  int guard = 0;
  while (fx->m_sequence == 0 && ++guard < 10) fx->IncrementFrame();
  EXPECT_EQ(fx->m_sequence, 1);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentSequence, 12);  // 1 x 9 + 3
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, 0);
  // Twenty more steps make sure that sequence 1 repeats and does not hand over to another one.
  for (int i = 0; i < 20; ++i) {
    fx->IncrementFrame();
    EXPECT_EQ(fx->m_sequence, 1);
  }
}

TEST_F(AnimationFactory, IceStormFalls) {
  int hidden = 0;
  SeedRand15(11);
  // Two thirds of 300 is 200 hidden effects. The standard deviation is about 8, so a margin of 30
  // allows for chance but not for a different ratio.
  for (int i = 0; i < 300; ++i) hidden += Effect(0x0610)->m_visible == 0;
  EXPECT_NEAR(hidden, 200, 30);  // two times in three

  // Seeding again makes the fall independent of how many random numbers the 300 effects above
  // used.
  SeedRand15(3);
  auto fx = Effect(0x0610);
  int guard = 0;
  // A new effect may already be visible by chance. Hiding it forces the path through a
  // reappearance, which is what sets the height and sequence checked below.
  if (fx->m_visible) fx->m_visible = 0;  // wait for a reappearance
  while (!fx->m_visible && ++guard < 5000) fx->IncrementFrame();
  ASSERT_TRUE(fx->m_visible);
  EXPECT_EQ(fx->m_fxHeight, 200);
  EXPECT_EQ(fx->m_sequence, 0);
  while (fx->m_sequence == 0) fx->IncrementFrame();
  ASSERT_EQ(fx->m_sequence, 1);
  int drops = 0;
  while (fx->m_sequence == 1) {
    uint16_t before = fx->m_fxHeight;
    fx->IncrementFrame();
    // The step that lands also changes the sequence, so the drop of 20 is checked only while the
    // effect is still falling.
    if (fx->m_sequence == 1) {
      EXPECT_EQ(before - fx->m_fxHeight, 20);
    }
    ++drops;
  }
  // From 200, nine drops of 20 leave 20, and the tenth step reaches 0 and moves to sequence 2.
  EXPECT_EQ(drops, 10);  // nine drops of 20, then the landing
  EXPECT_EQ(fx->m_fxHeight, 0);
  EXPECT_EQ(fx->m_sequence, 2);
  guard = 0;
  while (fx->m_visible && ++guard < 10) fx->IncrementFrame();
  EXPECT_FALSE(fx->m_visible);
}

TEST_F(AnimationFactory, SmokePuffIsTranslucentAndPicksItsSequence) {
  // The values 0, 5, 10 and 15 show that the low digit of the ID selects the sequence directly.
  for (uint16_t v = 0; v < 16; v += 5) {
    auto fx = Effect(uint16_t(0x0300 | v));
    EXPECT_EQ(fx->m_translucent, 1);
    EXPECT_EQ(fx->m_mainCell.m_nCurrentSequence, v);
  }
  auto fx = Effect(0x0303);
  const struct {
    uint8_t transparency;
    int32_t alpha;
  } cases[] = {{0, 128}, {100, 100 * 128 / 255 + 128}, {255, 255}};  // 256 is held at 255
  // Alpha runs from 128 upwards: transparency 100 adds 12800 / 255 = 50 and gives 178, while 255
  // adds 128 and would give 256 without the limit. A fresh viewport for each case keeps the call
  // indexes starting at 0.
  for (const auto& c : cases) {
    CRecordingAnimationViewport v;
    CAnimationRenderArgs args;
    args.transparency = c.transparency;
    fx->Render(v, 0, args);
    ASSERT_EQ(v.Names(), "lock begin cell walls blt frame");
    EXPECT_EQ(v.calls[2].alpha, c.alpha) << int(c.transparency);
    // Of the three masked bits, 0x80 and 0x02 must be set and 0x01 clear. Other bits are left out
    // of the check.
    EXPECT_EQ(v.calls[0].flags & 0x83, 0x82u);
  }
}

TEST_F(AnimationFactory, DirectionRowsOnlyWhereTheFamilyHasThem) {
  auto turns = Effect(0x0B01, 3);
  EXPECT_EQ(turns->m_mainCell.m_nCurrentSequence, 3);
  // Directions above 8 reuse the row of their mirror image, so 12 takes row 4 and is flagged as
  // mirrored.
  turns->SetDirection(12);
  EXPECT_EQ(turns->m_mainCell.m_nCurrentSequence, 4);  // 16 - 12
  EXPECT_TRUE(turns->IsMirrored());
  auto fixed = Effect(0x0B02, 3);
  EXPECT_EQ(fixed->m_mainCell.m_nCurrentSequence, 0);
  // This ID differs from the one above only in its last digit, yet it has a single row and stays
  // on it for any direction given here.
  fixed->SetDirection(12);
  EXPECT_EQ(fixed->m_mainCell.m_nCurrentSequence, 0);
}

TEST_F(AnimationFactory, InertFamilyAndEmptyEllipse) {
  auto fx = Effect(0x0D00);
  EXPECT_FALSE(fx->m_mainCell.GetResRef().IsValid());
  int16_t frame = fx->m_mainCell.m_nCurrentFrame;
  for (int i = 0; i < 5; ++i) fx->IncrementFrame();
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, frame);
  CRect r = fx->GetBoundingRect();
  // The OR of the four sides is 0 only if every side is 0, so one check covers the whole
  // rectangle.
  EXPECT_EQ(r.left | r.top | r.right | r.bottom, 0);
  EXPECT_FALSE(fx->IsDetectedByInfravision());
}

TEST_F(AnimationFactory, RenderRequestsOfALightSource) {
  // Direction 12 is chosen because it is drawn mirrored, which accounts for the 0x10 in the flags
  // below.
  auto fx = Effect(0x0000, 12);
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  args.position = CPoint(100, 80);
  args.reference = CPoint(5, 6);
  args.tint = 0x123456;
  args.flags = 0x30000;
  fx->Render(v, 0, args);
  // The order of the names fixes the indexes used next: 0 is the lock, 2 the cell and 5 the frame.
  ASSERT_EQ(v.Names(), "lock begin cell walls blt frame");
  EXPECT_EQ(v.calls[0].flags, 0x10u | 0x01u);        // mirrored, keyed; tint bits cleared
  EXPECT_EQ(v.calls[2].tint, 0xFFFFFFu);             // a light source draws untinted
  EXPECT_EQ(v.calls[5].point.x, 100);

  CRecordingAnimationViewport refused;
  // When the viewport refuses to begin, rendering must stop there and send no cell, wall or blit
  // request.
  refused.beginResult = false;
  fx->Render(refused, 0, args);
  EXPECT_EQ(refused.Names(), "lock begin");
  // A hidden effect returns before its first request, so not even the lock is recorded.
  fx->SetVisible(0);
  CRecordingAnimationViewport hidden;
  fx->Render(hidden, 0, args);
  EXPECT_EQ(hidden.Names(), "");
}

TEST_F(AnimationFactory, ReplaceResRefKeepsAValidSequence) {
  auto fx = Effect(0x0D01);  // FXA, 3 sequences
  fx->m_sequence = 2;
  // The current sequence survives a change of resource as long as the new one has it, here through
  // two replacements.
  fx->ReplaceResRef(CResRef("SPIceStm"), 0);
  EXPECT_EQ(fx->m_sequence, 2);
  fx->ReplaceResRef(CResRef("SPCSPRA2"), 1);
  EXPECT_EQ(fx->m_sequence, 2);
  // FXA has only sequences 0 to 2, so 12 cannot be kept, and the replacement falls back to
  // sequence 0 at frame 0.
  fx->m_sequence = 12;
  fx->ReplaceResRef(CResRef("FXA"), 0);
  EXPECT_EQ(fx->m_sequence, 0);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, 0);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

TEST(AnimationEffectTable, PuffTintedWithTheColourOfCreatureColourOne) {
  RegisterAnimationFixtures();
  // Only entry 1 is set, and its value 2 selects the gradient row. Red goes in the lowest byte of
  // the tint, so 26, 102 and 194 combine to 0xC2661A.
  const uint8_t colors[7] = {0, 2, 0, 0, 0, 0, 0};
  std::unique_ptr<CCreatureAnimationEffect> fx(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(0x0520, colors, 0)));
  // Row 2 of the gradient, entry 6: red 26, green 102, blue 194.
  EXPECT_EQ(fx->m_mainCell.GetTintColor(), 26u | 102u << 8 | 194u << 16);
  EXPECT_EQ(fx->m_lightSource, 1);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The tests below use no fixture class, so the resources are registered here before the factory
// needs them.
std::unique_ptr<CCreatureAnimationEffect> Fx(uint16_t id) {
  RegisterAnimationFixtures();
  return std::unique_ptr<CCreatureAnimationEffect>(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(id, nullptr, 0)));
}

// Puts the main cell on the last frame of its sequence (FXA: 4, 5 and 6
// frames), where each step is a transition of the family's machine.
void AtEnd(CCreatureAnimationEffect& fx) {
  // Frames count from 0, so a sequence of 4 frames ends at frame 3. The count is read for the
  // cell's current sequence, which may have changed since the last call.
  fx.m_mainCell.FrameSet(uint16_t(fx.m_mainCell.GetFrameCount(fx.m_mainCell.m_nCurrentSequence) - 1));
}

TEST(AnimationEffectFrames, ThreeStageCycle) {
  SeedRand15(21);
  auto fx = Fx(0x0510);
  fx->ReplaceResRef(CResRef("FXA"), 0);
  // Set by hand so that the cycle starts from a known state, whatever the random start gave.
  fx->m_visible = 1;
  // Three steps go from frame 0 to frame 3, the last of four, and the fourth step below leaves the
  // sequence.
  for (int i = 0; i < 3; ++i) fx->IncrementFrame();
  EXPECT_EQ(fx->m_sequence, 0);
  fx->IncrementFrame();  // the end of sequence 0
  EXPECT_EQ(fx->m_sequence, 1);
  int steps = 0;
  while (fx->m_sequence == 1 && ++steps < 2000) {
    // Going back to the last frame each time makes every step a chance to leave, without playing
    // the five frames in between. The limit of 2000 steps ends the loop if the chance never comes.
    AtEnd(*fx);
    fx->IncrementFrame();
  }
  ASSERT_EQ(fx->m_sequence, 2);  // left sequence 1 by its 1-in-60 chance
  // More than one step means that the effect stayed in sequence 1 at least once before leaving.
  EXPECT_GT(steps, 1);
  steps = 0;
  // One call is enough here, because the effect stays on its last frame while it waits.
  AtEnd(*fx);
  while (fx->m_sequence == 2 && ++steps < 2000) {
    fx->IncrementFrame();  // waits hidden at the end until its 1-in-30 chance
    if (fx->m_sequence == 2) {
      EXPECT_EQ(fx->m_visible, 0);
    }
  }
  EXPECT_EQ(fx->m_sequence, 0);
  EXPECT_EQ(fx->m_visible, 1);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, 0);
}

TEST(AnimationEffectFrames, StormFamilyEndsOrFallsThroughItsSequences) {
  auto vanishing = Fx(0x0F00);
  vanishing->ReplaceResRef(CResRef("FXA"), 0);
  int guard = 0;
  while (vanishing->m_visible && ++guard < 20) vanishing->IncrementFrame();
  EXPECT_EQ(vanishing->m_visible, 0);
  EXPECT_EQ(guard, 4);  // three frames advance, the last one ends it

  auto falling = Fx(0x0F01);
  falling->ReplaceResRef(CResRef("FXA"), 0);
  falling->m_fallStep = 5;
  // With a step of 5 the height goes 12, 7, 2 and then 0. The last drop is larger than what is
  // left, and the unsigned height must stop at 0 and not wrap round.
  falling->m_fxHeight = 12;
  const uint16_t heights[] = {7, 2, 0};
  for (uint16_t h : heights) {
    AtEnd(*falling);
    falling->IncrementFrame();
    EXPECT_EQ(falling->m_fxHeight, h);
  }
  EXPECT_EQ(falling->m_sequence, 1);
  EXPECT_EQ(falling->m_mainCell.m_nCurrentFrame, 0);
  // The first of these three ends moves from sequence 1 to 2, and the other two show that it stays
  // there and remains visible.
  for (int i = 0; i < 3; ++i) {
    AtEnd(*falling);
    falling->IncrementFrame();
  }
  EXPECT_EQ(falling->m_sequence, 2);  // the last sequence is kept
  EXPECT_EQ(falling->m_visible, 1);
}

TEST(AnimationEffectFrames, StormCloudSkipsAFifthOfItsFrames) {
  SeedRand15(9);
  auto fx = Fx(0x0C00);
  fx->ReplaceResRef(CResRef("FXA"), 0);
  int advanced = 0;
  for (int i = 0; i < 1000; ++i) {
    int16_t before = fx->m_mainCell.m_nCurrentFrame;
    fx->IncrementFrame();
    // A return from the last frame to the first also counts as an advance, since the frame number
    // changes.
    advanced += fx->m_mainCell.m_nCurrentFrame != before;
  }
  // Four fifths of 1000 steps is 800, and the margin of 60 is more than four standard deviations
  // of about 13.
  EXPECT_NEAR(advanced, 800, 60);
}

TEST(AnimationEffectFrames, ToggleAtEachEnd) {
  SeedRand15(4);
  auto fx = Fx(0x0A11);
  fx->ReplaceResRef(CResRef("FXA"), 0);
  // The starting visibility is stored and not assumed, so the test checks changes only: one end
  // flips it and the second restores it.
  uint8_t before = fx->m_visible;
  fx->IncrementFrame();  // not at the end: a frame on
  EXPECT_EQ(fx->m_visible, before);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, 1);
  AtEnd(*fx);
  fx->IncrementFrame();
  EXPECT_NE(fx->m_visible, before);
  EXPECT_EQ(fx->m_mainCell.m_nCurrentFrame, 0);  // a random sequence from its start
  // The sequence was just picked at random, so its last frame has to be looked up again.
  AtEnd(*fx);
  fx->IncrementFrame();
  EXPECT_EQ(fx->m_visible, before);
}

}  // namespace
}  // namespace vortan::testing
