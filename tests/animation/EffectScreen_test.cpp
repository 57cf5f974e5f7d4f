// An effect drawn at a world point, on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationScreenSupport.h"
#include "animation/CreatureAnimationEffect.h"

namespace vortan::testing {
namespace {

// Palette entry i of the fixture BAMs as 0xRRGGBB.
constexpr uint32_t BamColor(uint32_t i) { return (i ^ 0x55) << 16 | (255 - i) << 8 | i; }

class EffectScreen : public AnimationScreen {
 protected:
  EffectScreen() : AnimationScreen("animfx", RegisterAnimationFixtures) {}
};

std::unique_ptr<CCreatureAnimationEffect> Effect(uint16_t id, uint16_t direction) {
  auto fx = std::unique_ptr<CCreatureAnimationEffect>(
      static_cast<CCreatureAnimationEffect*>(CreateCreatureAnimation(id, nullptr, direction)));
  fx->m_mainCell.FrameSet(0);
  return fx;
}

TEST_P(EffectScreen, LandsAtPositionMinusCentre) {
  // 0x0B01 facing 3: cycle 3, whose first frame (number 6) is 10 x 9 with
  // centre (6, 12). World (120, 110) is view (100, 100).
  auto fx = Effect(0x0B01, 3);
  ScreenPicture s = Draw(*fx, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int left = 100 - 6, top = 100 - 12;
  for (int y = top; y < top + 9; ++y)
    for (int x = left; x < left + 10; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == left ? 20 : 2 + 6 % 7)) << x << "," << y;
  EXPECT_EQ(s.At(left - 1, top), 0u);
  EXPECT_EQ(s.At(left + 10, top), 0u);
  EXPECT_EQ(s.At(left, top - 1), 0u);
  EXPECT_EQ(s.At(left, top + 9), 0u);
}

TEST_P(EffectScreen, DirectionTwelveIsMirrored) {
  // Facing 12: cycle 16 - 12 = 4, first frame number 8: 12 x 11, centre
  // (8, 16), drawn mirrored about its centre: its left column on the right.
  auto fx = Effect(0x0B01, 12);
  ASSERT_TRUE(fx->IsMirrored());
  ScreenPicture s = Draw(*fx, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int left = 100 - (12 - 8), top = 100 - 16;
  for (int y = top; y < top + 11; ++y)
    for (int x = left; x < left + 12; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == left + 11 ? 20 : 2 + 8 % 7)) << x << "," << y;
  EXPECT_EQ(s.At(left - 1, top), 0u);
  EXPECT_EQ(s.At(left + 12, top), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, EffectScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
