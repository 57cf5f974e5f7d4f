// The colour table from the generated colour gradient: entry 6 of each row, and a reset of the resource table leaving no stale gradient behind.
#include <gtest/gtest.h>

#include "animation/CreatureAnimation.h"
#include "framework/resources/KeyFile.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | g << 8 | b << 16; }

TEST(ColorGradient, TheTableTakesEntrySixOfEachRowAndFollowsTheRegisteredGradient) {
  const Bytes gradient = GeneratedFixture("creatureui", "override/MPALETTE.bmp");
  RegisterResource("MPALETTE", 1, gradient);
  ASSERT_EQ(RefreshColorTable(), 256);
  const struct {
    int n;
    uint32_t rgb;
  } known[] = {{0, Rgb(116, 113, 123)}, {1, Rgb(162, 125, 79)}, {2, Rgb(237, 188, 106)}, {3, Rgb(211, 160, 65)},
               {25, Rgb(255, 252, 0)},  {80, Rgb(228, 159, 5)},  {147, Rgb(238, 213, 33)}, {193, Rgb(93, 131, 116)}};
  for (const auto& k : known) EXPECT_EQ(g_colorTable[k.n], k.rgb) << k.n;
  for (int n : {63, 64, 65, 66, 74, 75, 136, 222}) {
    const uint32_t c = g_colorTable[n];
    EXPECT_TRUE((c & 0xFF) == (c >> 8 & 0xFF) && (c & 0xFF) == (c >> 16 & 0xFF)) << n << " " << std::hex << c;
  }
  // Once the table of resources is reset the gradient is gone: nothing is
  // read (the freed resource least of all) until it is registered again.
  dimmResetResourceTable();
  EXPECT_EQ(RefreshColorTable(), 0);
  EXPECT_EQ(g_colorTable[1], 0u);
  RegisterResource("MPALETTE", 1, gradient);
  EXPECT_EQ(RefreshColorTable(), 256);
  EXPECT_EQ(g_colorTable[193], Rgb(93, 131, 116));
}

}  // namespace
}  // namespace vortan::testing
