// Framed boxes on the recording back end (the six styles, repeated edges, the quarter inset, scaled pages) and tooltip placement, timing and sound.
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "support/ResourceFixtures.h"
#include "RecordedQuads.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEngine.h"
#include "ui/RecordedMenuTest.h"
#include "ui/MenuTooltip.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// One textured quad: where it landed and which texels it took.
struct Quad {
  int32_t l, t, r, b;
  int32_t u0, v0, u1, v1;
  uint8_t alpha;
  bool operator==(const Quad& o) const {
    return l == o.l && t == o.t && r == o.r && b == o.b && u0 == o.u0 && v0 == o.v0 && u1 == o.u1 && v1 == o.v1;
  }
};

std::ostream& operator<<(std::ostream& os, const Quad& q) {
  return os << "(" << q.l << "," << q.t << ")-(" << q.r << "," << q.b << ") tex (" << q.u0 << "," << q.v0 << ")-("
            << q.u1 << "," << q.v1 << ")";
}

class MenuFrameTest : public RecordedMenuTest {
 protected:
  void SetUp() override {
    RecordedMenuTest::SetUp();
    if (HasFatalFailure()) return;
    SetTooltipDelayOption(15);
    SetWorldScreenActiveQuery([] { return false; });
  }
  void TearDown() override {
    SetWorldScreenActiveQuery(nullptr);
    SetTooltipDelayOption(-1);
    RecordedMenuTest::TearDown();
  }
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    ForEachRecordedQuad([&](const DrawVertexRecord& a, const DrawVertexRecord& z, const DrawBatch&) {
      out.push_back({a.x, a.y, z.x, z.y, a.u, a.v, z.u, z.v, a.a});
    });
    return out;
  }

};

TEST_F(MenuFrameTest, StyleIndexOutsideTheTableIsStyleZero) {
  EXPECT_STREQ(FrameStyle(0).resource, "BOX1");
  EXPECT_STREQ(FrameStyle(5).resource, "BOX8");
  EXPECT_EQ(FrameStyle(5).flags, 3u);
  for (int32_t i : {-1, 6, 9, 1000}) EXPECT_EQ(&FrameStyle(i), &FrameStyle(0)) << i;
}

TEST_F(MenuFrameTest, AMissingPageDrawsNothingAndAnswersZero) {
  EXPECT_EQ(::DrawBorderBox(0, 10, 10, 100, 100, 255, 0, 0, 1024, 768), 0);
  EXPECT_TRUE(Quads().empty());
}

// Style 0 stretches every piece; nine quads, centre first, then top, right,
// bottom, left and the corners at their own sizes.
TEST_F(MenuFrameTest, StretchedStyleLaysNinePiecesInOrder) {
  RegisterFrameBoxes();
  ASSERT_EQ(::DrawBorderBox(0, 100, 50, 200, 120, 255, 0, 0, 1024, 768), 1);
  const std::vector<Quad> q = Quads();
  const std::vector<Quad> expected = {
      {132, 82, 268, 138, 16, 16, 48, 48, 0},   // centre: inset by the full thicknesses
      {132, 50, 268, 82, 16, 0, 48, 32, 0},     // top
      {268, 82, 300, 138, 32, 16, 64, 48, 0},   // right
      {132, 138, 268, 170, 16, 32, 48, 64, 0},  // bottom
      {100, 82, 132, 138, 0, 16, 32, 48, 0},    // left
      {100, 50, 132, 82, 0, 0, 32, 32, 0},      // corners
      {268, 50, 300, 82, 32, 0, 64, 32, 0},
      {268, 138, 300, 170, 32, 32, 64, 64, 0},
      {100, 138, 132, 170, 0, 32, 32, 64, 0},
  };
  EXPECT_EQ(q, expected);
  // Style 9 draws exactly what style 0 draws.
  rec().ResetRecording();
  ASSERT_EQ(::DrawBorderBox(9, 100, 50, 200, 120, 255, 0, 0, 1024, 768), 1);
  EXPECT_EQ(Quads(), expected);
}

// Style 5 (the tooltip's): repeated edges overlap the corners by half the
// corner width, the centre is inset by a quarter of the thicknesses.
TEST_F(MenuFrameTest, RepeatedEdgesAndQuarterInset) {
  RegisterFrameBoxes();
  ASSERT_EQ(::DrawBorderBox(5, 100, 100, 300, 200, 128, 0, 0, 1024, 768), 1);
  const std::vector<Quad> q = Quads();
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q[0], (Quad{108, 108, 392, 292, 64, 64, 65, 65, 0}));
  EXPECT_EQ(q[0].alpha, 128);
  // Top edge from 116, 268 long: copies of 64 at 116, 180, 244, 308, and the
  // fifth cut at 384 (20 of its 64 texels).
  std::vector<Quad> top(q.begin() + 1, q.begin() + 6);
  EXPECT_EQ(top[0], (Quad{116, 100, 180, 132, 32, 0, 96, 32, 0}));
  EXPECT_EQ(top[3], (Quad{308, 100, 372, 132, 32, 0, 96, 32, 0}));
  EXPECT_EQ(top[4], (Quad{372, 100, 384, 132, 32, 0, 44, 32, 0}));
  // Right edge from y 116, 168 long in copies of 64: three.
  EXPECT_EQ(q[6], (Quad{368, 116, 400, 180, 96, 32, 128, 96, 0}));
  EXPECT_EQ(q[8], (Quad{368, 244, 400, 284, 96, 32, 128, 72, 0}));
  // 1 centre + 5 top + 3 right + 5 bottom + 3 left + 4 corners.
  EXPECT_EQ(q.size(), 21u);
  EXPECT_EQ(q[17], (Quad{100, 100, 132, 132, 0, 0, 32, 32, 0}));
}

TEST_F(MenuFrameTest, PagesOfAnotherSizeScaleTheSourceRectangles) {
  RegisterResource("BOX8", 1028, GeneratedFixture("menu-frames", "box8x2.pvrz"));
  ASSERT_EQ(::DrawBorderBox(5, 0, 0, 128, 128, 255, 0, 0, 1024, 768), 1);
  const std::vector<Quad> q = Quads();
  ASSERT_FALSE(q.empty());
  EXPECT_EQ(q[0], (Quad{8, 8, 120, 120, 128, 128, 130, 130, 0}));
  EXPECT_EQ(q.back(), (Quad{0, 96, 32, 128, 0, 192, 64, 256, 0}));
}

TEST_F(MenuFrameTest, EveryPieceIsCutByTheClip) {
  RegisterFrameBoxes();
  ASSERT_EQ(::DrawBorderBox(0, 100, 50, 200, 120, 255, 150, 0, 50, 100), 1);
  for (const Quad& q : Quads()) {
    EXPECT_GE(q.l, 150) << q;
    EXPECT_LE(q.r, 200) << q;
    EXPECT_LE(q.b, 100) << q;
  }
  // The top edge keeps its texels in step with the cut: 18 of its 136
  // pixels on the left are 4 of its 32 texels, 68 on the right are 16.
  EXPECT_EQ(Quads()[1], (Quad{150, 50, 200, 82, 20, 0, 32, 32, 0}));
}

TEST_F(MenuFrameTest, TooltipPlacementsAndFallbacks) {
  const CRect screen(0, 0, 1024, 768);
  struct Case {
    int32_t px, py, placement;
    CRect anchor;
    int32_t x, y;
  } cases[] = {
      {500, 300, 0, CRect(), 500, 268},                        // at the pointer, above it
      {1000, 300, 0, CRect(), 900, 268},                       // near the right border: left of the pointer
      {500, 40, 0, CRect(), 500, 32},                          // near the top
      {0, 0, 1, CRect(100, 100, 200, 150), 100, 150},          // centred below
      {0, 0, 2, CRect(100, 100, 200, 150), 200, 100},          // right, at the top
      {0, 0, 3, CRect(100, 100, 200, 150), 100, 68},           // centred above
      {0, 0, 3, CRect(100, 10, 200, 60), 200, 10},             // above would leave the screen: right of it
      {0, 0, 2, CRect(900, 100, 980, 150), 800, 100},          // no room on the right: left of it
      {0, 0, 2, CRect(10, 100, 960, 150), 435, 150},           // no room either side: centred below
      {0, 0, 1, CRect(950, 100, 1000, 150), 850, 100},         // below passes the border: left of it
  };
  for (const Case& c : cases) {
    const CPoint p = PlaceTooltip(c.px, c.py, 100, 32, c.placement, c.anchor, screen);
    EXPECT_EQ(p.x, c.x) << c.placement << " " << c.anchor.left;
    EXPECT_EQ(p.y, c.y) << c.placement << " " << c.anchor.left;
  }
}

// The hovered tooltip opens right of its item, framed in style 5 (the box
// is at least 64 x 32); its sound plays once per new text.
TEST_F(MenuFrameTest, HoveredTooltipIsFramedAndSoundsOncePerText) {
  RegisterFrameBoxes();
  ASSERT_TRUE(Load("menu { name 'A' button { area 100 100 200 40 tooltip 'first' }\n"
                   "  button { area 100 200 200 40 tooltip 'second' } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("A"));
  UiInputState& input = InputState();
  input.tooltip.pointerX = 150;
  input.tooltip.pointerY = 110;
  const uint32_t before = TooltipSoundStarts();
  for (int frame = 1; frame <= 16; ++frame) ui::DrawMenus();
  EXPECT_EQ(TooltipSoundStarts(), before);
  rec().ResetRecording();
  ui::DrawMenus();  // the 17th frame
  EXPECT_EQ(TooltipSoundStarts(), before + 1);
  std::vector<Quad> q = Quads();
  // The frame over (270, 90) .. (364, 132): each edge one copy, 9 pieces.
  ASSERT_EQ(q.size(), 9u);
  EXPECT_EQ(q[5], (Quad{270, 90, 302, 122, 0, 0, 32, 32, 0}));
  ui::DrawMenus();
  EXPECT_EQ(TooltipSoundStarts(), before + 1);  // the same item again: no sound
  input.tooltip.pointerY = 210;
  ui::DrawMenus();
  EXPECT_EQ(TooltipSoundStarts(), before + 2);
  input.tooltip.pointerY = 110;
  ui::DrawMenus();
  EXPECT_EQ(TooltipSoundStarts(), before + 3);
  // Off every item the text stays and so does its box, without a sound.
  input.tooltip.pointerY = 500;
  ui::DrawMenus();
  EXPECT_EQ(TooltipSoundStarts(), before + 3);
}

TEST_F(MenuFrameTest, ItemTooltipNearTheRightEdgeOpensOnTheLeft) {
  RegisterFrameBoxes();
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 980 100 40 20 tooltip 'edge' } }\n"));
  UiItem* item = Item("A", "b");
  ASSERT_NE(item, nullptr);
  // No "NORMAL" font here: the text measures 0 wide, the box 64 x 32. The
  // point is 30 left of the item, at its bottom; at the pointer the box
  // would pass the border, so it opens left of the point.
  DrawItemTooltip(item, 980, 100, 40, 20, 255);
  const std::vector<Quad> q = Quads();
  ASSERT_EQ(q.size(), 9u);
  EXPECT_EQ(q[5].l, 886 - 30);
  EXPECT_EQ(q[5].t, 88 - 10);
  // Deferred tooltips are drawn by the end-of-frame pass and forgotten.
  rec().ResetRecording();
  InputState().deferredTooltips.push_back({item, 980, 100, 40, 20, 255});
  DrawPendingTooltips();
  EXPECT_EQ(Quads().size(), 9u);
  EXPECT_TRUE(InputState().deferredTooltips.empty());
}

}  // namespace
}  // namespace vortan::testing
