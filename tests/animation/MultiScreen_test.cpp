// A nine-quadrant dragon drawn on both back ends, judged on what the X server shows: the pieces join at their centres and mirror as one picture.
#include <gtest/gtest.h>

#include <memory>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationScreenSupport.h"
#include "animation/other/CreatureAnimationMonsterMulti.h"

namespace vortan::testing {
namespace {

class MultiScreen : public AnimationScreen {
 protected:
  MultiScreen() : AnimationScreen("animmulti", RegisterAnimationFixtures) {}
};

// Quadrant q's flat index 30 + q through the palette bitmap MDR1_GR2
// (entry i: red 255 - i, green 5 i, blue 3 i + 80), as 0xRRGGBB.
constexpr uint32_t Piece(int q) {
  const uint32_t i = uint32_t(30 + q);
  return (255 - i) << 16 | (5 * i % 256) << 8 | ((3 * i + 80) % 256);
}

// The dragon's 30 x 24 picture has its anchor at (15, 20); at world
// (120, 110), view (100, 100), it covers x 85..114 and y 80..103, each
// piece 10 x 8. Mirrored, column c of the pieces lies at 105 - 10 c.
TEST_P(MultiScreen, NineQuadrantsJoinAtTheAnchorAndMirrorAsOnePicture) {
  for (int16_t direction : {0, 12}) {
    SCOPED_TRACE(direction);
    std::unique_ptr<CCreatureAnimation> a(CreateCreatureAnimation(0x1203, nullptr, uint16_t(direction)));
    ASSERT_NE(a, nullptr);
    ScreenPicture s = Draw(*a, CPoint(120, 110));
    ASSERT_GE(s.width, kW);
    const bool mirrored = direction == 12;
    for (int q = 1; q <= 9; ++q) {
      const int c = (q - 1) % 3, r = (q - 1) / 3;
      const int left = mirrored ? 105 - 10 * c : 85 + 10 * c, top = 80 + 8 * r;
      SCOPED_TRACE(q);
      // Every corner of the piece: no gap and no overlap at the joins.
      EXPECT_EQ(s.At(left, top), Piece(q));
      EXPECT_EQ(s.At(left + 9, top), Piece(q));
      EXPECT_EQ(s.At(left, top + 7), Piece(q));
      EXPECT_EQ(s.At(left + 9, top + 7), Piece(q));
    }
    for (int y : {80, 91, 103}) {
      EXPECT_EQ(s.At(84, y), 0u);
      EXPECT_EQ(s.At(115, y), 0u);
    }
    EXPECT_EQ(s.At(100, 79), 0u);
    EXPECT_EQ(s.At(100, 104), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MultiScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
