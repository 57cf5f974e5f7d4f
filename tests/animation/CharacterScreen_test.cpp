// A fully equipped character drawn on both back ends, judged on what the X server shows: the layer order and the false colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AnimationTestSupport.h"
#include "animation/AnimationFactory.h"
#include "animation/AnimationScreenSupport.h"
#include "animation/character/CreatureAnimationCharacter.h"

namespace vortan::testing {
namespace {

class CharacterScreen : public AnimationScreen {
 protected:
  CharacterScreen() : AnimationScreen("animch", RegisterAnimationFixtures) {}
};

// Gradient pixel (column, row) of the fixture's MPALETTE as 0xRRGGBB.
constexpr uint32_t Gradient(uint32_t x, uint32_t row) { return (10 * row + x) << 16 | (100 + row) << 8 | (200 - x); }

// Colour numbers: range 0 (the body's index 10) row 1, range 4 (the
// weapon's 60) row 2, range 5 (the shield's 70) row 3, range 6 (the
// helmet's 80) row 0.
const uint8_t kColors[7] = {1, 0, 0, 0, 2, 3, 0};
const uint32_t kBody = Gradient(6, 1), kWeapon = Gradient(8, 2), kShield = Gradient(6, 3), kHelmet = Gradient(4, 0);

std::unique_ptr<CCreatureAnimationCharacter> Equipped(uint16_t direction) {
  auto a = std::unique_ptr<CCreatureAnimationCharacter>(
      static_cast<CCreatureAnimationCharacter*>(CreateCreatureAnimation(0x6100, kColors, direction)));
  const uint16_t melee[6] = {34, 33, 33, 0, 0, 0};
  a->EquipWeapon(CString("S1"), kColors, 0, std::span<const uint16_t, 6>(melee));
  a->EquipShield(CString("D1"), kColors);
  a->EquipHelmet(CString("H1"), kColors);
  return a;
}

// World (120, 110) is view (100, 100). Unmirrored, the layers cover
// body x 90..109, y 72..101; weapon x 75..104, y 80..85; shield x 98..105,
// y 82..93; helmet x 95..104, y 68..75.
TEST_P(CharacterScreen, OverlapsShowTheLayerOrderOfEachDirection) {
  const struct {
    int16_t direction;
    uint32_t bodyWeapon, shieldWeapon, helmetBody, shieldBody;
  } cases[] = {
      {0, kWeapon, kWeapon, kHelmet, kShield},
      {4, kBody, kShield, kHelmet, kShield},
      {8, kBody, kShield, kHelmet, kShield},
  };
  for (const auto& c : cases) {
    auto a = Equipped(uint16_t(c.direction));
    ScreenPicture s = Draw(*a, CPoint(120, 110));
    ASSERT_GE(s.width, kW);
    SCOPED_TRACE(c.direction);
    EXPECT_EQ(s.At(92, 82), c.bodyWeapon);
    EXPECT_EQ(s.At(100, 83), c.shieldWeapon);
    EXPECT_EQ(s.At(96, 73), c.helmetBody);
    EXPECT_EQ(s.At(99, 90), c.shieldBody);
    // Pixels of one layer alone: the gradient colours of its ranges.
    EXPECT_EQ(s.At(91, 100), kBody);
    EXPECT_EQ(s.At(76, 81), kWeapon);
    EXPECT_EQ(s.At(104, 92), kShield);
    EXPECT_EQ(s.At(96, 69), kHelmet);
    EXPECT_EQ(s.At(74, 81), 0u);
  }
}

TEST_P(CharacterScreen, DirectionTwelveMirrorsEveryLayer) {
  // Mirrored about each centre: the weapon now reaches x 95..124.
  auto a = Equipped(12);
  ScreenPicture s = Draw(*a, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  EXPECT_EQ(s.At(120, 81), kWeapon);
  EXPECT_EQ(s.At(80, 81), 0u);
  EXPECT_EQ(s.At(100, 83), kShield);  // weapon, body, helmet, shield
  EXPECT_EQ(s.At(96, 81), kBody);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CharacterScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
