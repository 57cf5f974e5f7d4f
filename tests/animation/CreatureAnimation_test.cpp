// The base: ellipse, combat rounds, direction offsets, the holder's override; the description reader and writer.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationIni.h"
#include "animation/CreatureAnimationEffect.h"
#include "framework/core/Random.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidPalette.h"

namespace vortan::testing {
namespace {

class AnimationBase : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterAnimationFixtures();
    SetAnimationTouchUIForTesting(0);
  }
  void TearDown() override { SetAnimationTouchUIForTesting(-1); }
};

TEST_F(AnimationBase, EllipseFromPersonalSpaceOrRadius) {
  const struct {
    uint8_t space;
    int32_t radius;
    int touch;
    CRect want;
  } cases[] = {
      {3, 0, 0, CRect(-17, -9, 17, 9)},   // radius 16, 9.6 -> 9, x 1.1
      {1, 0, 0, CRect(-1, 0, 1, 0)},      // 8 - 8 raised to 1
      {3, 0, 1, CRect(-22, -12, 22, 12)}, // x 1.4 on the touch interface
      {3, 10, 0, CRect(-11, -6, 11, 6)},  // an "ellipse" key wins
  };
  for (const auto& c : cases) {
    SetAnimationTouchUIForTesting(c.touch);
    BareAnimation a;
    a.m_personalSpace = c.space;
    a.m_ellipseRect.right = c.radius;
    a.CalculateEllipseRect();
    CRect r = a.GetBoundingRect();
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom) << int(c.space) << " touch " << c.touch;
  }
}

TEST_F(AnimationBase, CombatRoundValuesAndRefusedArguments) {
  BareAnimation a;
  EXPECT_EQ(a.GetCombatRoundValue(1, 0, 101), 15);
  EXPECT_EQ(a.GetCombatRoundValue(6, 0, 0), 0);
  EXPECT_EQ(a.GetCombatRoundValue(0, 0, 0), 0);
  EXPECT_EQ(a.GetCombatRoundValue(1, 11, 0), 0);
  // Pixel (x, y) of bitmap n holds (x + 10 y + n) mod 256.
  EXPECT_EQ(a.GetCombatRoundValue(1, 2, 3), 24);
  EXPECT_EQ(a.GetCombatRoundValue(5, 10, 100), (100 + 100 + 5) % 256);
}

TEST_F(AnimationBase, DirectionOffsetsPairUpAndStayInsideTheTable) {
  BareAnimation a;
  int16_t offsets[16];
  for (int i = 0; i < 16; ++i) offsets[i] = int16_t(i * 3 - 7);
  EXPECT_EQ(a.SetDirectionOffsets(offsets), offsets[15]);
  for (int16_t k = 0; k < 8; ++k) {
    CPoint even = a.GetDirectionOffset(int16_t(2 * k)), odd = a.GetDirectionOffset(int16_t(2 * k + 1));
    EXPECT_EQ(even.x, offsets[2 * k]);
    EXPECT_EQ(even.y, offsets[2 * k + 1]);
    EXPECT_EQ(odd.x, even.x);
    EXPECT_EQ(odd.y, even.y);
  }
  for (int16_t d : {int16_t(-1), int16_t(-2), int16_t(16), int16_t(0x7FFF)}) {
    CPoint p = a.GetDirectionOffset(d);
    EXPECT_EQ(p.x, 0) << d;
    EXPECT_EQ(p.y, 0) << d;
  }
}

TEST_F(AnimationBase, BaseBodiesAndHolderOverride) {
  auto* a = new BareAnimation;
  a->m_personalSpace = 5;
  EXPECT_EQ(a->SetSequence(13), 13);
  CRect extent;
  CPoint ref;
  a->GetExtentRect(extent, ref);
  EXPECT_EQ(extent.right, 512);
  EXPECT_EQ(ref.x, 256);
  EXPECT_EQ(a->GetLaunchHeight(), 35);
  EXPECT_STREQ(a->GetSoundDeath(0), "FAL_02B");
  CGameAnimation holder;
  holder.m_animation = a;
  EXPECT_EQ(holder.GetPersonalSpace(), 5);
  holder.m_overrideMask = CGameAnimation::kOverridePersonalSpace;
  holder.m_overridePersonalSpace = 0;
  EXPECT_EQ(holder.GetPersonalSpace(), 0);
}

TEST_F(AnimationBase, ColorTableIsEntrySixOfEachGradientRow) {
  ASSERT_EQ(RefreshColorTable(), 4);
  // Pixel (6, row): red 10 row + 6, green 100 + row, blue 194.
  for (uint32_t row = 0; row < 4; ++row) EXPECT_EQ(g_colorTable[row], (10 * row + 6) | (100 + row) << 8 | 194u << 16);
  EXPECT_EQ(g_colorTable[4], 0u);
}

// ---- the description reader ----

std::unique_ptr<CCreatureAnimation> Make(uint16_t id, uint16_t direction = 0) {
  return std::unique_ptr<CCreatureAnimation>(CreateCreatureAnimation(id, nullptr, direction));
}

TEST_F(AnimationBase, GeneralKeysByPrefixAndExactName) {
  auto a = Make(0x0D01);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->m_moveScale, 7);        // Move_Scale by its prefix
  EXPECT_EQ(a->m_colorBlood, 12);      // "color" set nothing, color_blood did
  EXPECT_EQ(a->m_colorChunks, 255);    // the effect kind's default
  EXPECT_STREQ(a->GetSoundDeath(0), "");  // sound_death is not read
  EXPECT_EQ(a->m_personalSpace, 1);
  EXPECT_EQ(std::string(a->m_walkSound), "WAL_5 ");  // trimmed, upper-cased, one blank
  EXPECT_EQ(a->m_walkSoundCount, 3);   // WAL_5, WAL_5A, WAL_5B
  EXPECT_EQ(a->m_soundRef.ToString(), CString("SNDX"));
  EXPECT_EQ(a->m_combatRound[1].GetResRef().ToString(), CString("RNDBASE2"));  // combat_round_9 set nothing
  auto& fx = static_cast<CCreatureAnimationEffect&>(*a);
  EXPECT_EQ(fx.m_mainCell.GetResRef().ToString(), CString("FXA"));
  EXPECT_EQ(fx.m_translucent, 1);
  EXPECT_EQ(fx.m_fallStep, 5);
}

TEST_F(AnimationBase, GeneralWithoutKindSectionKeepsItsValues) {
  auto a = Make(0x0D02);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->m_moveScale, 7);  // "movement" counts as move_scale
  EXPECT_EQ(a->m_castFrame, 9);
  EXPECT_FALSE(a->ReadIni(CResRef("0D02")));
  EXPECT_TRUE(a->ReadIni(CResRef("0D03")));
  EXPECT_EQ(std::string(a->m_walkSound), "-");  // kept as it is, nothing counted
  EXPECT_EQ(a->m_walkSoundCount, 0);
}

TEST_F(AnimationBase, RandomRenderZeroStillStartsAtRandom) {
  std::set<std::pair<int, int>> starts;
  SeedRand15(5);
  for (int i = 0; i < 40; ++i) {
    auto a = Make(0x0D01);
    auto& fx = static_cast<CCreatureAnimationEffect&>(*a);
    ASSERT_LT(fx.m_sequence, 3);
    starts.insert({fx.m_sequence, fx.m_mainCell.m_nCurrentFrame});
  }
  EXPECT_GT(starts.size(), 3u);
}

TEST_F(AnimationBase, WriteIniGivesTheDescriptionText) {
  auto a = Make(0x0D01);
  char* text = nullptr;
  int32_t length = 0;
  a->WriteIni(text, length);
  Bytes want = GeneratedFixture("animation", "0d01.expected");
  EXPECT_EQ(std::string(text, size_t(length)), std::string(want.begin(), want.end()));
  delete[] text;
}

TEST_F(AnimationBase, WriteIniCutsAnOverlongSectionAtALineEnd) {
  char buffer[40];
  IniTextWriter w(buffer, sizeof(buffer));
  EXPECT_TRUE(w.Line("[general]\n"));
  EXPECT_TRUE(w.Line("a=%s\n", "0123456789"));
  EXPECT_FALSE(w.Line("b=%s\n", "0123456789012345678901234567"));
  EXPECT_FALSE(w.Line("c\n"));  // once cut, the section ends there
  EXPECT_EQ(std::string(w.Text()), "[general]\na=0123456789\n");

  // A sound_ref cannot overflow, but the whole text stays within 2,048 even
  // with a [general] at its bound.
  auto a = Make(0x0D01);
  char* text = nullptr;
  int32_t length = 0;
  a->WriteIni(text, length);
  EXPECT_LE(length, kIniTotalLimit);
  EXPECT_EQ(int32_t(std::strlen(text)), length);
  delete[] text;
}

TEST_F(AnimationBase, KeyCodes) {
  EXPECT_EQ(KeyCodeOf("move_scale"), KeyCode("MOVE"));
  EXPECT_EQ(KeyCodeOf("Movement"), KeyCode("MOVE"));
  EXPECT_EQ(KeyCodeOf("die"), KeyCode("DIE\0"));
  EXPECT_EQ(KeyCodeOf(""), 0u);
  EXPECT_EQ(KeyCodeOf(nullptr), 0u);
  EXPECT_EQ(SoundListOfKey(CString("die")), 5);
  EXPECT_EQ(SoundListOfKey(CString("die_frame")), -1);
  EXPECT_EQ(SoundListOfKey(CString("attack_jab_frame")), 13);
  EXPECT_EQ(SoundListOfKey(CString("attack_bogus")), -1);
  EXPECT_EQ(SoundListOfKey(CString("walk_frame")), 10);
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

// The colour-effect pattern over a body and an eastern cell: with false
// colours per range, without them on the whole image; the eastern cell only
// while "Sprite Mirror" is off.
TEST(AnimationColorPattern, RangesGlobalsAndTheEasternCell) {
  for (bool mirror : {false, true}) {
    SetSpriteMirror(mirror);
    CVidCell body, east;
    CVidPalette palette(1);
    ColorCells ranged{&body, &east, &palette, true};
    SetColorEffectOn(ranged, 1, 3, 0x112233, 5);
    EXPECT_EQ(body.m_rangeMask, CVidImage::kRangeMasks[3]);
    EXPECT_EQ(east.m_rangeMask, mirror ? 0 : CVidImage::kRangeMasks[3]) << mirror;
    SetColorEffectOn(ranged, 1, 16, 0x112233, 5);  // range 16: refused
    ResetRangeColorOn(ranged, 3);
    EXPECT_EQ(body.m_rangeMask, 0);
    EXPECT_FALSE(body.m_effects[CVidImage::kScreen][3].value.has_value());
    SetColorEffectAllOn(ranged, 2, 0x445566, 1);
    EXPECT_EQ(body.m_rangeMask, 0x7F);

    CVidCell plainBody, plainEast;
    ColorCells plain{&plainBody, &plainEast, nullptr, false};
    SetColorEffectOn(plain, 0, 2, 0x808080, 0);  // kind 0: the tint
    EXPECT_EQ(plainBody.m_tintColor, 0x808080u);
    SetColorEffectOn(plain, 1, 2, 0x102030, 4);  // a global effect in slot 0
    EXPECT_EQ(plainBody.m_effects[CVidImage::kScreen][0].value.value_or(0), 0x102030u);
    EXPECT_EQ(plainEast.m_tintColor, mirror ? 0xFFFFFFu : 0x808080u);
    ResetAllRangeColorsOn(plain);
    EXPECT_EQ(plainBody.m_tintColor, 0xFFFFFFu);
    EXPECT_FALSE(plainBody.m_effects[CVidImage::kScreen][0].value.has_value());
    SetColorRangeAllOn(plain, 3);  // no ranges without false colours: nothing
  }
  SetSpriteMirror(false);
}

// Every description cut at every length still builds an animation, and its
// writer stays within its bounds.
TEST(AnimationReaderTruncation, EveryPrefixOfEveryDescription) {
  RegisterAnimationFixtures();
  for (const char* file : {"0d01.ini", "0d02.ini", "0d04.ini", "0d05.ini"}) {
    Bytes full = GeneratedFixture("animation", file);
    for (size_t n = 0; n <= full.size(); ++n) {
      Bytes cut(full.begin(), full.begin() + long(n));
      RegisterResource("0D09", 0x802, cut);
      std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x0D09, nullptr, 0));
      ASSERT_TRUE(a) << file << " " << n;
      char* text = nullptr;
      int32_t length = 0;
      a->WriteIni(text, length);
      ASSERT_LE(length, kIniTotalLimit);
      delete[] text;
    }
  }
}

TEST(AnimationEffectFrames, FrameRectCoversTheShadowAndTheRaisedMain) {
  RegisterAnimationFixtures();
  std::unique_ptr<CCreatureAnimationEffect> fx(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(0x0D01, nullptr, 0)));
  // Main: FXA frame 0 (4 x 3, centre (0, 0)); shadow: SPIceStm frame 2
  // (6 x 5, centre (2, 4)).
  fx->m_mainCell.SequenceSet(0);
  fx->m_mainCell.FrameSet(0);
  CRect r;
  CPoint ref;
  fx->GetFrameRect(r, ref, 0);
  EXPECT_EQ(r.right, 4);
  EXPECT_EQ(r.bottom, 3);
  EXPECT_EQ(ref.x, 0);
  fx->m_shadowCell.SetResRef(CResRef("SPIceStm"));
  fx->m_shadowCell.SequenceSet(1);
  fx->m_shadowCell.FrameSet(0);
  fx->m_shadow = &fx->m_shadowCell;
  fx->m_fxHeight = 10;  // z 0 means 10 up
  fx->GetFrameRect(r, ref, 0);
  // ref = (max(0, 2), max(0 - 10, 4)) = (2, 4); right = max(2 + 4, 0 + 6);
  // bottom = max(4 + 10 + 3, 0 + 5); then y = min(0, 4 - 10).
  EXPECT_EQ(ref.x, 2);
  EXPECT_EQ(ref.y, -6);
  EXPECT_EQ(r.right, 6);
  EXPECT_EQ(r.bottom, 17);
  CRect placed;
  fx->GetPlacedRect(placed, CPoint(100, 100), CPoint(2, 4), 0, 6, 17);
  EXPECT_EQ(placed.left, 98);
  EXPECT_EQ(placed.top, 100 - 4 - 10);
}

}  // namespace
}  // namespace vortan::testing
