// The one-cell kinds: built-in rows, sequence groups, directions with and without mirroring, gore, drawing and descriptions.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/other/CreatureAnimationAmbient.h"
#include "animation/other/CreatureAnimationMonsterLarge.h"
#include "framework/core/Random.h"

namespace vortan::testing {
namespace {

// Creates one-cell figures through the factory and checks which cell, sequence and frame they
// settle on, what they send to a recording viewport, and the text of a description. Make compares
// the kind and casts to the class; Ambient, Static, Bird and Town pair each class with its kind.
// Sprite mirroring and gore are global switches, so tests set them before building a figure, and
// the fixture resets both around each test. Sequence numbers are written as group times directions
// per group plus direction slot, which shows the layout each kind uses.
template <class T>
std::unique_ptr<T> Make(uint16_t id, AnimationKind kind, uint16_t direction = 0) {
  CCreatureAnimation* a = CreateCreatureAnimation(id, nullptr, direction);
  EXPECT_NE(a, nullptr) << std::hex << id;
  // 0xFF stands in for the kind of a null figure, so a failed creation is reported here instead of
  // being dereferenced.
  EXPECT_EQ(a ? a->GetKindId() : 0xFF, uint8_t(kind));
  return std::unique_ptr<T>(static_cast<T*>(a));
}
// Each of these four helpers ties a class to the kind it must have, which is what makes the
// static_cast in Make valid.
auto Ambient(uint16_t id, uint16_t d = 0) { return Make<CCreatureAnimationAmbient>(id, AnimationKind::Ambient, d); }
auto Static(uint16_t id, uint16_t d = 0) {
  return Make<CCreatureAnimationAmbientStatic>(id, AnimationKind::AmbientStatic, d);
}
auto Bird(uint16_t id, uint16_t d = 0) { return Make<CCreatureAnimationFlying>(id, AnimationKind::Flying, d); }
auto Town(uint16_t id, uint16_t d = 0) { return Make<CCreatureAnimationTownStatic>(id, AnimationKind::TownStatic, d); }

std::string Name(const CVidCell& cell) { return cell.GetResRef().ToString().GetString(); }

class OneCellAnimation : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetSpriteMirror(false);
    SetAnimationGoreOption(false);
    SeedRand15(5);
  }
  // TearDown runs even when a fatal assertion ends the test early, so the global switches cannot
  // leak into later tests.
  void TearDown() override {
    SetSpriteMirror(false);
    SetAnimationGoreOption(false);
  }
};

TEST_F(OneCellAnimation, AmbientBuiltInRowLoadsBodyAndEasternCells) {
  auto a = Ambient(0xC100);
  EXPECT_EQ(Name(a->m_body), "ACATG1");
  EXPECT_EQ(Name(a->m_east), "ACATG1E");
  EXPECT_EQ(std::string(a->m_soundRef.ToString().GetString()), "ACAT");
  EXPECT_EQ(a->GetMoveScale(), 4);
  EXPECT_EQ(a->m_colorChunks, 255);
  EXPECT_FALSE(a->IsFalseColor());
  EXPECT_STREQ(a->m_soundDeath, "FAL_01B");
  // The expected box comes from the base class's own scaling instead of a fixed number, so this
  // checks the ellipse value and not the scale.
  BareAnimation twelve;  // the ellipse of 12, as the base scales it
  twelve.m_ellipseRect.right = 12;
  twelve.CalculateEllipseRect();
  EXPECT_EQ(a->GetBoundingRect().right, twelve.GetBoundingRect().right);

  // Set before the figure is built, because the choice to load the eastern cell is made at
  // creation.
  SetSpriteMirror(true);
  auto m = Ambient(0xC100);
  EXPECT_EQ(Name(m->m_east), "");  // no eastern cell while mirroring
  EXPECT_EQ(m->m_body.m_bShadow, 0);  // no false colours: the shadow switch goes off
}

TEST_F(OneCellAnimation, AmbientDirectionsWithAndWithoutMirroring) {
  auto a = Ambient(0xC100, 12);
  EXPECT_EQ(a->m_currentCell, &a->m_east);
  // Group 1 with eight slots to a group, and direction 12 halved to slot 6, gives 14. Direction 4
  // below gives 8 + 2 = 10 in the body cell.
  EXPECT_EQ(a->m_currentCell->m_nCurrentSequence, 1 * 8 + 6);
  EXPECT_FALSE(a->IsMirrored());
  a->SetDirection(4);
  EXPECT_EQ(a->m_currentCell, &a->m_body);
  EXPECT_EQ(a->m_currentCell->m_nCurrentSequence, 1 * 8 + 2);

  SetSpriteMirror(true);
  auto m = Ambient(0xC100, 12);
  EXPECT_EQ(m->m_currentCell, &m->m_body);
  EXPECT_EQ(m->m_currentCell->m_nCurrentSequence, 1 * 8 + 2);  // (17 - 12) mod 16 = 5, halved
  EXPECT_TRUE(m->IsMirrored());
}

TEST_F(OneCellAnimation, AmbientSequenceGroups) {
  // Direction 2 is slot 1, so each case below must end at group * 8 + 1; sequence 1 in group 4
  // gives 33.
  auto a = Ambient(0xC100, 2);
  const struct {
    int16_t n, shows, group;
  } kCases[] = {{1, 1, 4}, {5, 5, 4}, {4, 4, 3}, {6, 6, 2}, {3, 3, 1}, {12, 7, 1}, {9, 9, 5}, {10, 10, 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(a->SetSequence(c.n), c.shows) << c.n;
    EXPECT_EQ(a->m_group, c.group) << c.n;
    EXPECT_EQ(a->m_currentCell->m_nCurrentSequence, c.group * 8 + 1) << c.n;
  }
  // Awake plays backwards: it starts at the frame before 0.
  a->SetSequence(1);
  EXPECT_EQ(a->m_currentCell->m_nCurrentFrame, -1);
  // A number outside the table changes nothing.
  EXPECT_EQ(a->SetSequence(17), 17);
  // The number 17 is handed back, but the group is still the 4 that sequence 1 chose.
  EXPECT_EQ(a->m_group, 4);

  // List type 2 shows 7 for everything but 10.
  auto bat = Ambient(0xC500);
  EXPECT_EQ(bat->GetListType(), 2);
  EXPECT_FALSE(bat->IsDetectedByInfravision());
  EXPECT_EQ(bat->SetSequence(4), 7);
  EXPECT_EQ(bat->m_group, 1);
  EXPECT_EQ(bat->SetSequence(10), 10);
  EXPECT_EQ(bat->m_group, 0);
}

TEST_F(OneCellAnimation, RandomStartOnlyWhenTheGroupChanges) {
  std::set<int> starts;
  for (uint32_t seed = 1; seed < 40; ++seed) {
    SeedRand15(seed * 0x9E3779B9u);
    // A new figure for each seed, sent to group 0 first, so that the following change to group 2
    // is a real change of group.
    auto a = Ambient(0xC100);
    a->SetSequence(10);
    a->SetSequence(6);  // group 0 -> 2: random start
    starts.insert(a->m_currentCell->m_nCurrentFrame);
    // Moves the frame on, so that the 0 below comes from the restart.
    a->IncrementFrame();
    a->SetSequence(6);  // same group: frame 0
    EXPECT_EQ(a->m_currentCell->m_nCurrentFrame, 0);
  }
  EXPECT_EQ(starts, (std::set<int>{0, 1, 2}));
}

TEST_F(OneCellAnimation, StaticFigures) {
  SetSpriteMirror(true);
  auto s = Static(0xB000, 8);
  EXPECT_EQ(Name(s->m_body), "ACOWG1");
  // Static figures mirror with 15 - d, where the ambient kind uses 17 - d, so direction 8 is
  // already mirrored here.
  EXPECT_EQ(s->m_currentCell->m_nCurrentSequence, 0 * 8 + 3);  // 15 - 8 = 7, halved
  EXPECT_TRUE(s->IsMirrored());
  EXPECT_EQ(s->GetMoveScale(), 0);
  EXPECT_EQ(s->m_personalSpace, 5);
  // Walking is answered with ready, which fits a figure whose move scale is 0.
  EXPECT_EQ(s->SetSequence(10), 7);
  EXPECT_EQ(s->SetSequence(9), 9);
  EXPECT_EQ(s->m_currentCell->m_nCurrentSequence, 4 * 8 + 3);
  SetSpriteMirror(false);
  auto e = Static(0xB000, 8);
  EXPECT_EQ(e->m_currentCell, &e->m_east);
  // Without mirroring, direction 8 is simply halved to slot 4 and read from the eastern cell.
  EXPECT_EQ(e->m_currentCell->m_nCurrentSequence, 4);
}

// The shadow entry goes green in the palette the cells draw with, not only
// in the kind's own copy.
TEST_F(OneCellAnimation, MirroredFalseColourFiguresHideTheirShadowInTheCellsPalette) {
  SetSpriteMirror(true);
  auto s = Static(0xB200);
  ASSERT_TRUE(s->IsFalseColor());
  // The mask drops the top byte, so only the colour of the shadow entry is compared.
  EXPECT_EQ(s->m_body.m_palette.GetEntry(1) & 0xFFFFFF, 0x00FF00u);
  // With false colours the shadow switch stays on; the figure without them, tested above, has it
  // off.
  EXPECT_EQ(s->m_body.m_bShadow, 1);
}

TEST_F(OneCellAnimation, TownFigureKeepsItsDirection) {
  auto t = Town(0x4000, 3);
  EXPECT_EQ(Name(t->m_body), "SNOMC");
  // Town figures have sixteen slots to a group and use the direction as it is. The one given at
  // creation stays, so turning to 11 changes nothing, and sequence 9 gives 4 * 16 + 3 = 67.
  EXPECT_EQ(t->m_currentCell->m_nCurrentSequence, 3);
  EXPECT_EQ(t->m_soundDeath, nullptr);
  EXPECT_FALSE(t->CanLieDown());
  t->SetDirection(11);
  EXPECT_EQ(t->m_currentCell->m_nCurrentSequence, 3);
  EXPECT_EQ(t->SetSequence(9), 9);
  EXPECT_EQ(t->m_currentCell->m_nCurrentSequence, 4 * 16 + 3);
  EXPECT_FALSE(t->IsMirrored());
}

TEST_F(OneCellAnimation, BirdGroupsAndDirections) {
  auto b = Bird(0xD300, 12);
  EXPECT_EQ(Name(b->m_body), "ABIRG1");
  // Birds store nine directions to a group; direction 12 is drawn as a mirrored 4, which gives 9 +
  // 4 = 13.
  EXPECT_EQ(b->m_currentCell->m_nCurrentSequence, 1 * 9 + 4);
  EXPECT_TRUE(b->IsMirrored());
  EXPECT_EQ(b->GetListType(), 2);
  EXPECT_EQ(b->SetSequence(4), 7);
  EXPECT_EQ(b->SetSequence(3), 3);
  std::set<int> groups;
  for (uint32_t seed = 1; seed < 60; ++seed) {
    SeedRand15(seed * 0x9E3779B9u);
    // Sequence 10 picks group 0 or 1 at random. The sequence must follow the group picked, and the
    // frame is 0 even when the group changes, unlike the ambient kind.
    EXPECT_EQ(b->SetSequence(10), 10);
    groups.insert(b->m_group);
    EXPECT_EQ(b->m_currentCell->m_nCurrentSequence, b->m_group * 9 + 4);
    EXPECT_EQ(b->m_currentCell->m_nCurrentFrame, 0);
  }
  EXPECT_EQ(groups, (std::set<int>{0, 1}));
  // For this ID sequence 10 has no random choice; ten rounds would very likely expose one.
  auto always = Bird(0xD400);
  for (int i = 0; i < 10; ++i) {
    always->SetSequence(10);
    EXPECT_EQ(always->m_group, 1);
  }
  // Birds have no shadow: the switch is cleared whatever the mirroring.
  EXPECT_EQ(always->m_body.m_bShadow, 0);
}

TEST_F(OneCellAnimation, GoreClearsTheChildrensInvulnerability) {
  EXPECT_TRUE(Ambient(0xC700)->IsInvulnerable());
  EXPECT_TRUE(Static(0xB300)->IsInvulnerable());
  SetAnimationGoreOption(true);
  EXPECT_FALSE(Ambient(0xC700)->IsInvulnerable());
  EXPECT_FALSE(Static(0xB300)->IsInvulnerable());
}

TEST_F(OneCellAnimation, DrawingFlagsAndTint) {
  auto a = Ambient(0xC100);
  a->m_currentCell->m_tintColor = 0xFF80FF;
  CRecordingAnimationViewport v;
  CAnimationRenderArgs args;
  args.surfaceRect = CRect(0, 0, 20, 20);
  args.position = CPoint(100, 50);
  args.zOffset = -4;
  args.tint = 0x40FFFF;
  a->Render(v, 0, args);
  EXPECT_EQ(v.Names(), "lock begin cell walls blt frame_ex");
  EXPECT_EQ(v.calls[0].flags, 0x84u);
  // The z offset is added to the vertical position: 50 - 4 = 46.
  EXPECT_EQ(v.calls[0].point.y, 46);
  // From the top byte down: 0x40 + 0xFF - 0xFF = 0x40, 0xFF + 0x80 - 0xFF = 0x80, and 0xFF stays
  // 0xFF.
  EXPECT_EQ(v.calls[2].tint, 0x4080FFu);            // per channel max(0, t + c - 255)
  EXPECT_EQ(a->m_currentCell->m_tintColor, 0xFF80FFu);  // restored afterwards

  // The viewport is reused, and the checks below index its calls from 0, so the earlier ones must
  // go.
  v.calls.clear();
  args.transparency = 100;
  auto bird = Bird(0xD300, 12);
  bird->Render(v, 0, args);
  // A bird makes no walls call, which moves blt forward to index 3.
  EXPECT_EQ(v.Names(), "lock begin cell blt frame_ex");
  EXPECT_EQ(v.calls[0].flags, 0x92u);
  EXPECT_EQ(v.calls[2].alpha, 100);

  v.calls.clear();
  v.beginResult = false;
  Town(0x4400)->Render(v, 0, args);
  // When begin is refused, nothing may be drawn or finished after it.
  EXPECT_EQ(v.Names(), "lock begin");
  EXPECT_EQ(v.calls[0].flags, 0x486u);
}

TEST_F(OneCellAnimation, FlyingDescriptionAndItsText) {
  auto b = Bird(0xD301);
  EXPECT_EQ(Name(b->m_body), "BIRDX");
  EXPECT_TRUE(b->IsFalseColor());
  char* text = nullptr;
  int32_t length = 0;
  b->WriteIni(text, length);
  ASSERT_NE(text, nullptr);
  std::string s(text, size_t(length));
  delete[] text;
  // The type is written as the family value d000, not as the figure's own ID d301.
  EXPECT_NE(s.find("animation_type=d000\n"), std::string::npos);
  EXPECT_NE(s.find("\n[flying]\nfalse_color=1\nresref=BIRDX\n"), std::string::npos) << s;
}

// Every 16th ID of the one-cell and large kinds gets its kind from the
// factory and survives a stream of sequences, directions and frames; the
// kinds of other folders are tested with them.
TEST_F(OneCellAnimation, FactoryMakesTheBuiltKindsForEveryId) {
  // The counter is 32 bits wide because a 16-bit one would wrap before reaching 0x10000 and the
  // loop would never end.
  for (uint32_t id = 0; id < 0x10000; id += 0x10) {
    AnimationKind kind = AnimationKindOf(uint16_t(id));
    if (kind == AnimationKind::None) {
      EXPECT_EQ(CreateCreatureAnimation(uint16_t(id), nullptr, 0), nullptr);
      continue;
    }
    if (!GetAnimationMaker(kind)) continue;
    if (kind != AnimationKind::Ambient && kind != AnimationKind::AmbientStatic && kind != AnimationKind::Flying &&
        kind != AnimationKind::TownStatic && kind != AnimationKind::MonsterLarge &&
        kind != AnimationKind::MonsterLarge16)
      continue;
    SetSpriteMirror((id & 0x10) != 0);
    std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(uint16_t(id), nullptr, uint16_t(id & 15)));
    ASSERT_NE(a, nullptr) << std::hex << id;
    EXPECT_EQ(a->GetKindId(), uint8_t(kind)) << std::hex << id;
    CRecordingAnimationViewport v;
    CAnimationRenderArgs args;
    args.surfaceRect = CRect(0, 0, 40, 40);
    for (int step = 0; step < 40; ++step) {
      // One draw supplies the whole step: the remainder gives sequences 0 to 19, some outside the
      // tables; bits 5 to 8 the direction; bits 9 to 11 up to seven frames forward; bit 14 one
      // frame back.
      const int r = Rand15();
      a->SetSequence(int16_t(r % 20));
      a->SetDirection(int16_t((r >> 5) & 15));
      for (int k = (r >> 9) & 7; k > 0; --k) a->IncrementFrame();
      if (r & 0x4000) a->DecrementFrame();
      CRect rect;
      CPoint reference;
      a->GetFrameRect(rect, reference, 0);
      a->Render(v, 0, args);
      // Drops the recorded calls, which would otherwise pile up over the forty steps.
      v.calls.clear();
    }
  }
  SetSpriteMirror(false);
}

}  // namespace
}  // namespace vortan::testing
