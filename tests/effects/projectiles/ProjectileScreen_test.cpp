// The animated projectile drawn on both back ends through the effect surface, judged on what the X server shows.
#include <gtest/gtest.h>

#include <filesystem>

#include "area/AreaTestSupport.h"
#include "area/effects/DirectEffectViewport.h"
#include "area/effects/EffectWorld.h"
#include "effects/projectiles/Projectiles.h"
#include "game/ObjectRegistrySeam.h"
#include "support/BackendScreen.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// Palette entry i of the projectile cells as 0xRRGGBB.
constexpr uint32_t CellColor(uint32_t i) { return i << 16 | (255 - i) << 8 | ((4 * i) & 0xFF); }

void RegisterCells() {
  for (const auto& entry : std::filesystem::directory_iterator(GeneratedFixtureDir("projectile-files").path()))
    if (entry.path().extension().string() == ".BAM")
      RegisterResource(entry.path().stem().string().c_str(), 1000, ReadFile(entry.path()).value_or(Bytes{}));
}

// The pixels of one colour: their bounds, or an empty rectangle.
CRect Where(const ScreenPicture& s, uint32_t colour) {
  CRect r(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.At(x, y) == colour) {
        r.left = std::min(r.left, int32_t(x)), r.top = std::min(r.top, int32_t(y));
        r.right = std::max(r.right, int32_t(x + 1)), r.bottom = std::max(r.bottom, int32_t(y + 1));
      }
  return r.left == INT32_MAX ? CRect(0, 0, 0, 0) : r;
}

class ProjectileScreen : public BackendScreen {
 protected:
  ProjectileScreen() : BackendScreen("projectile", RegisterCells) {}
  void TearDown() override {
    SetEffectWorld(nullptr);
    SetEffectViewport(nullptr);
    BackendScreen::TearDown();
  }
  // A projectile of the cell placed at world (120, 110) (view (100, 100))
  // unless told otherwise, facing the direction, drawn once.
  ScreenPicture Show(CProjectileAnimated& p, AreaBuilder& b, uint16_t direction, int32_t z = 0,
                     CPoint at = CPoint(120, 110)) {
    world.visible = CRect(20, 10, 20 + kW, 10 + kH);
    SetEffectWorld(&world);
    int32_t id = -1;
    CObjectRegistry::Add(id, &p);
    p.m_id = id;
    p.AddToArea(b.area.get(), at, z, 0);
    p.m_direction = direction;
    const ScreenPicture s = Present([&] {
      CDirectEffectViewport view(CRect(0, 0, kW, kH), CPoint(20, 10));
      SetEffectViewport(&view);
      p.Render(b.area.get(), nullptr);
      SetEffectViewport(nullptr);
    });
    p.RemoveFromArea();
    CObjectRegistry::Remove(id);
    p.m_id = -1;
    return s;
  }
  CRecordingEffectWorld world;
};

TEST_P(ProjectileScreen, FiveFacingsFlipAndSixteenFacingsMirror) {
  struct Case {
    const char* cell;
    uint16_t facings, direction, sequenceIndex;
    bool mirrored, flipped;
  } cases[] = {{"F5CELL", 5, 7, 11, false, true}, {"F5CELL", 5, 13, 13, true, false},
               {"F16CELL", 16, 12, 24, true, false}, {"F16CELL", 16, 3, 23, false, false}};
  for (const Case& c : cases) {
    AreaBuilder b;
    CProjectileAnimated p{CResRef(c.cell)};
    p.m_facings = c.facings;
    p.m_bTintByLight = 0;
    const ScreenPicture s = Show(p, b, c.direction);
    ASSERT_GE(s.width, kW);
    const CRect body = Where(s, CellColor(c.sequenceIndex));
    const CRect side = Where(s, CellColor(1));
    const CRect top = Where(s, CellColor(3));
    ASSERT_GT(body.right, body.left) << c.cell << " " << c.direction;
    ASSERT_GT(side.right, side.left) << c.cell;
    ASSERT_GT(top.right, top.left) << c.cell;
    // The marked column sits on the right when mirrored, the marked row at
    // the bottom when flipped.
    EXPECT_EQ(side.left >= body.right - 1, c.mirrored) << c.cell << " " << c.direction;
    EXPECT_EQ(top.top >= body.bottom - 1, c.flipped) << c.cell << " " << c.direction;
    // The frame stands at its reference point (2, 1), measured from the
    // right where it is mirrored and from the bottom where it is flipped:
    // 10 x 6 about view (100, 100).
    const CRect frame(std::min(body.left, side.left), std::min(body.top, top.top),
                      std::max(body.right, side.right), std::max(body.bottom, top.bottom));
    EXPECT_EQ(frame.right - frame.left, 10) << c.cell;
    EXPECT_EQ(frame.bottom - frame.top, 6) << c.cell;
    EXPECT_EQ(frame.left, c.mirrored ? 100 - 8 : 100 - 2) << c.cell;
    EXPECT_EQ(frame.top, c.flipped ? 100 - 5 : 100 - 1) << c.cell;
  }
}

TEST_P(ProjectileScreen, NothingOverAnUnseenCell) {
  {
    AreaBuilder b;
    b.SeeAll(CAreaVisionMap::kExplored);  // explored, seen by nobody now
    CProjectileAnimated p{CResRef("F5CELL")};
    p.m_bTintByLight = 0;
    const ScreenPicture s = Show(p, b, 0);
    ASSERT_GE(s.width, kW);
    EXPECT_EQ(Where(s, CellColor(10)).right, 0);
  }
}

// An 8 x 420 frame raised 180 pixels over its shadow needs a 600-pixel
// surface: it is drawn 89 pixels lower, so that the surface is 511 high.
// The shadow stays on the ground.
TEST_P(ProjectileScreen, ARaisedFrameTooTallForTheSurfaceIsDrawnLower) {
  AreaBuilder b;
  CProjectileAnimated p{CResRef("RAISCELL")};
  p.m_bTintByLight = 0;
  p.m_bShadow = 1;
  p.m_shadow.SetResRef(CResRef("F5CELL"));
  const ScreenPicture s = Show(p, b, 0, 180, CPoint(120, 210));
  ASSERT_GE(s.width, kW);
  // Raised by 180 - 89 = 91: the frame's foot (5 below its reference) at
  // view y 200 - 91 + 5, its head above the window.
  EXPECT_EQ(Where(s, CellColor(6)), CRect(96, 0, 104, 200 - 91 + 5));
  const CRect shadow = Where(s, CellColor(10));
  EXPECT_EQ(shadow.top, 200);
  EXPECT_EQ(shadow.left, 99);
}

INSTANTIATE_TEST_SUITE_P(BothBackEnds, ProjectileScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Direct3D" : "OpenGL"; });

}  // namespace
}  // namespace vortan::testing
