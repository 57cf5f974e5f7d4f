// A monster with a weapon and a glow layer, mirrored at direction 12 about its hotspot, on both back ends, judged on what the X server shows.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "MonsterTestSupport.h"
#include "animation/AnimationScreenSupport.h"
#include "animation/monster/CreatureAnimationMonster.h"

namespace vortan::testing {
namespace {

// Palette entry i of the fixture BAMs as 0xRRGGBB.
constexpr uint32_t BamColor(uint32_t i) { return (i ^ 0x55) << 16 | (255 - i) << 8 | i; }

class MonsterScreen : public AnimationScreen {
 protected:
  MonsterScreen() : AnimationScreen("animmon", RegisterMonsterFixtures) {}
};

TEST_P(MonsterScreen, WeaponAndGlowMirroredAboutTheHotspot) {
  // 0x7F3B facing 12 draws stored direction 4 mirrored. Frame 0 of the glow
  // (8 x 5, centre (2, 3)) covers the body (6 x 5, same centre); the weapon
  // (6 x 5, centre (6, 7)) is drawn last. Mirrored about the hotspot, a
  // frame of width w and centre x spans [p - (w - cx), p + cx) with its left
  // column at the right. World (120, 110) is view (100, 100).
  auto m = Make<CCreatureAnimationMonster>(0x7F3B, 12);
  ASSERT_NE(m, nullptr);
  m->SetWeaponCode(CString("SW"), nullptr, 0, std::array<uint16_t, 6>{});
  ASSERT_TRUE(m->IsMirrored());
  ScreenPicture s = Draw(*m, CPoint(120, 110));
  ASSERT_GE(s.width, kW);
  const int glowLeft = 100 - (8 - 2), glowTop = 100 - 3;
  for (int y = glowTop + 1; y < glowTop + 5; ++y)
    for (int x = glowLeft; x < glowLeft + 8; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == glowLeft + 7 ? 20 : 9)) << x << "," << y;
  const int weaponLeft = 100 - (6 - 6), weaponTop = 100 - 7;
  for (int y = weaponTop; y < weaponTop + 5; ++y)
    for (int x = weaponLeft; x < weaponLeft + 6; ++x)
      ASSERT_EQ(s.At(x, y), BamColor(x == weaponLeft + 5 ? 20 : 13)) << x << "," << y;
  EXPECT_EQ(s.At(glowLeft - 1, glowTop + 2), 0u);
  EXPECT_EQ(s.At(weaponLeft + 6, weaponTop), 0u);
  EXPECT_EQ(s.At(weaponLeft - 1, weaponTop), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, MonsterScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
