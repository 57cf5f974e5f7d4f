// A creature drawn through its animation onto a window on both back ends, judged on what the X server shows: the body at its foot point, mirror copies around it, and nothing from an unexplored cell.
#include <gtest/gtest.h>

#include <cstdlib>

#include "animation/AnimationFactory.h"
#include "animation/CreatureAnimationEffect.h"
#include "creature/CreatureDrawSupport.h"
#include "support/BackendScreen.h"

namespace vortan::testing {
namespace {

// The debris cell of vgen/creaturedraw.py: 8 x 8 of palette index 170,
// centre (4, 4). Palette entry i is (blue i, green 255 - i, red i ^ 0x55).
constexpr uint32_t kDebrisColour = (170u ^ 0x55u) << 16 | (255u - 170u) << 8 | 170u;

class CreatureScreen : public BackendScreen {
 protected:
  CreatureScreen() : BackendScreen("creature", RegisterCreatureDrawCells) {}

  // A creature of the debris animation at world (x, y); the view's origin
  // is world (0, 0).
  DrawnCreature* Make(DrawWorld& w, int32_t x, int32_t y) {
    DrawnCreature* c = w.MakeDrawn(x, y);
    delete c->m_pAnimation;
    c->m_pAnimation = CreateCreatureAnimation(0x0100, nullptr, 0);
    c->anim = nullptr;
    c->drawn = nullptr;
    return c;
  }
  ScreenPicture Draw(DrawWorld& w, DrawnCreature* c) {
    return Present([&] {
      CDirectAnimationViewport view(CRect(0, 0, kW, kH), CPoint(0, 0));
      c->Render(w.b.area.get(), view);
    });
  }
  // Pixels of the debris colour, drawn over black with the transparency
  // (copies: 96), in the 8 x 8 box centred on (x, y); a small tolerance
  // for the blending.
  static int Box(const ScreenPicture& s, int x, int y, int transparency = 0) {
    int n = 0;
    for (int py = y - 4; py < y + 4; ++py)
      for (int px = x - 4; px < x + 4; ++px) {
        bool near = true;
        for (int shift : {0, 8, 16}) {
          const int want = int((kDebrisColour >> shift) & 0xFF) * (255 - transparency) / 255;
          near = near && std::abs(int((s.At(px, py) >> shift) & 0xFF) - want) <= 6;
        }
        n += near;
      }
    return n;
  }
};

TEST_P(CreatureScreen, BodyAndMirrorCopies) {
  DrawWorld w;
  DrawnCreature* c = Make(w, 100, 100);
  ASSERT_NE(c->m_pAnimation, nullptr);
  c->m_nMirrorImages = 3;  // copies 2 (0, -25), 0 (-25, 0) and 1 (25, 0)
  ScreenPicture s = Draw(w, c);
  ASSERT_GE(s.width, kW);
  EXPECT_GE(Box(s, 100, 100), 60);
  EXPECT_GE(Box(s, 100, 75, 96), 60);
  EXPECT_GE(Box(s, 75, 100, 96), 60);
  EXPECT_GE(Box(s, 125, 100, 96), 60);
  EXPECT_EQ(Box(s, 100, 125, 96), 0);  // copy 3 needs four images
  c->RemoveFromArea();
}

TEST_P(CreatureScreen, AnUnexploredCellDrawsNothing) {
  DrawWorld w;
  DrawnCreature* c = Make(w, 100, 100);
  w.b.SeeAll(0);
  ScreenPicture s = Draw(w, c);
  ASSERT_GE(s.width, kW);
  EXPECT_EQ(Box(s, 100, 100), 0);
  c->RemoveFromArea();
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, CreatureScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
