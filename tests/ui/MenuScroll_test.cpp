// Lists and scrolling on the recording back end: rows in traversal order, hit rows, clunky steps, spring back, the bar's rectangles.
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "ui/MenuDraw.h"
#include "ui/MenuScroll.h"
#include "ui/MenuInput.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

class MenuScrollTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    TheDrawRecorder().SetBackend(&dev);
    ASSERT_TRUE(TheDrawRecorder().Init(nullptr));
    Run("fontcolors = { red = 'ff0000ff' }");
  }
  void TearDown() override {
    TheDrawRecorder().SetBackend(nullptr);
    MenuTest::TearDown();
  }
  // A list of ten rows of height 20 at (0, 100), 200 x 100; one cell each.
  UiItem* TenRows(const char* extra = "") {
    Run("rows = {} for i = 1, 10 do rows[i] = i end");
    EXPECT_TRUE(Load(std::string("menu { name 'A' list { column { width 100 label { area 0 0 -1 -1 fill 'red' } }"
                                 " name 'l' area 0 100 200 100 rowheight 20 table 'rows' ") +
                     extra + " } }"));
    return Item("A", "l");
  }
  void Draw(UiItem* list) { DrawMenuItem(list, CPoint(0, 0), CRect(list->x, list->y, list->width, list->height), 255, Menu("A")); }

  DrawRecordingBackend dev;
};

TEST_F(MenuScrollTest, RowsAreDrawnInOrderAndHitByTheirHeights) {
  UiItem* list = TenRows();
  Draw(list);
  EXPECT_EQ(list->contentHeight, 200);
  EXPECT_EQ(Number("listMetaInfo.l.rowPosY[3]"), 40);
  struct Case {
    int32_t offset, y, row;
  } cases[] = {{0, 145, 3}, {-20, 145, 4}, {0, 90, 1}, {0, 100 + 200, -1}, {-100, 100, 6}};
  for (const Case& c : cases) {
    list->scrollOffset = c.offset;
    EXPECT_EQ(RowAtPoint(10, c.y, list, CPoint(0, 0)), c.row) << c.offset << " " << c.y;
  }
}

TEST_F(MenuScrollTest, OnlyVisibleRowsAreDrawnAndTheSelectedRowIsHighlighted) {
  UiItem* list = TenRows("var 'picked'");
  Run("picked = 2");
  TheDrawRecorder().ResetRecording();
  list->scrollOffset = -20;
  Draw(list);
  EXPECT_EQ(list->selectedRow, 2);
  // Rows 2..6 fill a quad each (rows 1 and 7 only touch the band's edges);
  // the selected row adds the gradient strip.
  int32_t quads = 0, strips = 0;
  for (int32_t i = 0; i < TheDrawRecorder().BatchCount(); ++i) {
    const DrawBatch& b = TheDrawRecorder().Batch(i);
    if (drawstate::Primitive(b.state) == uint32_t(kDrawTriangles)) quads += b.count / 6;
    if (drawstate::Primitive(b.state) == uint32_t(kDrawTriangleStrip)) ++strips;
  }
  EXPECT_EQ(quads, 5);
  EXPECT_EQ(strips, 1);
}

// A cell that removes the key being visited makes `next` raise an error:
// the rows end for this frame with a log line, and the program goes on.
TEST_F(MenuScrollTest, AnErrorRaisedByTheTraversalEndsTheRowsWithALogLine) {
  Run("rows = { a = 1, b = 2, c = 3 } function drop() rows[rowNumber] = nil rows[rowNumber .. 'x'] = 1 return 1 end");
  ASSERT_TRUE(Load("menu { name 'A' list { column { width 100 label { area 0 0 -1 -1 enabled 'drop()' } }"
                   " name 'l' area 0 0 200 100 rowheight 20 table 'rows' } }"));
  UiItem* list = Item("A", "l");
  Draw(list);
  Draw(list);
  EXPECT_GE(LogCount("rows end early"), 1) << Log();
}

TEST_F(MenuScrollTest, ClunkyStepsAndClamps) {
  UiItem item;
  item.height = 100;
  item.contentHeight = 300;
  struct Case {
    int32_t clunky, start;
    float amount;
    int32_t offset;
  } cases[] = {
      {20, 0, -60, -60}, {20, 0, -7, -20}, {20, -60, 7, -40}, {0, 0, -7.5f, -7}, {0, -190, -60, -200},
      {0, -10, 60, 0},   {30, 0, -400, -200},  // the lower end is kept even off the step
  };
  for (const Case& c : cases) {
    item.clunkyScroll = c.clunky;
    item.scrollOffset = c.start;
    ScrollItemBy(&item, c.amount);
    EXPECT_EQ(item.scrollOffset, c.offset) << c.clunky << " " << c.start << " " << c.amount;
  }
}

TEST_F(MenuScrollTest, SpringBackReturnsAnOvershootStepByStep) {
  UiItem item;
  item.height = 100;
  item.contentHeight = 300;
  item.scrollOffset = 30;
  std::vector<int32_t> seen;
  for (int i = 0; i < 6; ++i) {
    SpringBack(&item, false);
    seen.push_back(item.scrollOffset);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{15, 8, 4, 2, 1, 0}));
  // Below the lower end it steps up to it; a drag or a supplied offset holds it.
  item.scrollOffset = -260;
  item.clunkyScroll = 25;
  SpringBack(&item, false);
  EXPECT_EQ(item.scrollOffset, -235);
  SpringBack(&item, false);
  SpringBack(&item, false);
  EXPECT_EQ(item.scrollOffset, -200);
  item.scrollOffset = 30;
  SpringBack(&item, true);
  item.dragScrolling = 1;
  SpringBack(&item, false);
  EXPECT_EQ(item.scrollOffset, 30);
  struct Step {
    int32_t value, target, step, result;
  } steps[] = {{10, 0, 0, 5}, {1, 0, 5, 0}, {-1, 0, 0, 0}, {3, 0, 5, 0}, {30, 0, 5, 25}, {-30, 0, 5, -25}};
  for (const Step& s : steps) EXPECT_EQ(StepToward(s.value, s.target, s.step), s.result) << s.value;
}

TEST_F(MenuScrollTest, ScrollbarRectanglesAndTheThumbPosition) {
  UiItem item;
  item.height = 144;
  item.contentHeight = 344;
  const CRect r(100, 50, 300, 194);
  struct Case {
    int32_t offset, thumbTop;
  } cases[] = {{0, 72}, {-100, 72 + 39}, {-200, 72 + 78}, {-500, 72 + 78}, {40, 72}};
  for (const Case& c : cases) {
    item.scrollOffset = c.offset;
    CRect up, track, down, thumb;
    ComputeScrollbarRects(&item, r, up, track, down, thumb);
    EXPECT_EQ(up, CRect(284, 50, 300, 72));
    EXPECT_EQ(track, CRect(284, 72, 300, 172));
    EXPECT_EQ(down, CRect(284, 172, 300, 194));
    EXPECT_EQ(thumb, CRect(284, c.thumbTop, 300, c.thumbTop + 22)) << c.offset;
  }
}

// A long list: the offset times the track length passes 32 bits.
TEST_F(MenuScrollTest, TheThumbOfAVeryLongListStaysOnItsTrack) {
  UiItem item;
  item.height = 40000;
  item.contentHeight = 4000000;
  item.scrollOffset = -2000000;
  CRect up, track, down, thumb;
  ComputeScrollbarRects(&item, CRect(0, 0, 16, 40000), up, track, down, thumb);
  // 2,000,000 of 3,960,000 along the 39,934 pixels the thumb travels.
  EXPECT_EQ(thumb.top, 22 + 20168);
}

TEST_F(MenuScrollTest, ScrollbarFuncSuppliesTheOffsetOrLeavesIt) {
  Run("function bar(offset, height, content) seen = {offset, height, content} return want end");
  UiItem item;
  item.scrollbarFunc = "bar";
  item.height = 100;
  item.contentHeight = 300;
  item.scrollOffset = -5;
  Run("want = -42.7");
  EXPECT_FALSE(CallScrollbarFunc(&item));
  EXPECT_EQ(item.scrollOffset, -42);
  EXPECT_EQ(Number("seen[1]"), -5);
  EXPECT_EQ(Number("seen[3]"), 300);
  Run("want = nil");
  EXPECT_TRUE(CallScrollbarFunc(&item));
  EXPECT_EQ(item.scrollOffset, -42);
  item.scrollbarFunc = "missing";
  EXPECT_TRUE(CallScrollbarFunc(&item));
}

// Two columns of 50% over the list's 200 pixels (a 16-pixel bar leaves 184:
// 92 each); the bar's column is no cell.
TEST_F(MenuScrollTest, SelectingARowByThePointSetsTheCellTheSelectionAndTheVar) {
  Run("rows = {} for i = 1, 10 do rows[i] = i end");
  ASSERT_TRUE(Load("menu { name 'A' list { column { width 50 label { area 0 0 -1 -1 fill 'red' } }"
                   " column { width 50 label { area 0 0 -1 -1 fill 'red' } }"
                   " name 'l' area 0 100 200 100 rowheight 20 table 'rows' var 'picked' scrollbar 'SB' } }"));
  UiItem* list = Item("A", "l");
  ASSERT_NE(list, nullptr);
  Draw(list);
  struct Case {
    int32_t offset, x, y, row, cell;
  } cases[] = {
      {0, 10, 145, 3, 1},    // 45 below the top: row 3, first column
      {-20, 10, 145, 4, 1},  // scrolled by one row
      {0, 100, 145, 3, 2},   // the second column starts at 92
      {0, 190, 145, 3, 0},   // past the columns
      {0, 10, 100 + 250, 0, 0},  // below every row: no row, no cell
  };
  for (const Case& c : cases) {
    list->scrollOffset = c.offset;
    Run("picked = -7");
    list->selectedRow = 9;
    EXPECT_EQ(SelectListRowAt(list, CPoint(0, 0), CPoint(c.x, c.y)), c.row) << c.x << " " << c.y;
    EXPECT_EQ(Number("cellNumber"), c.cell) << c.x << " " << c.y;
    EXPECT_EQ(Number("picked"), c.row);
    EXPECT_EQ(list->selectedRow, c.row ? c.row : 9);
  }
  // Through the capture: the captured list's menu gives the origin.
  InputState().capture.item = list;
  InputState().capture.menu = Menu("A");
  list->scrollOffset = 0;
  EXPECT_EQ(SelectListRowAtPoint(CPoint(10, 165)), 4);
  InputState().capture = UiCapture{};
  EXPECT_EQ(SelectListRowAtPoint(CPoint(10, 165)), 0);
}

SDL_Event Motion(int32_t x, int32_t y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Release() {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONUP;
  return e;
}

// The list of TenRows with a bar: 200 of content in 100; arrows 22 high at
// x 184..199, the track between them 56 long, the thumb 22 of it.
TEST_F(MenuScrollTest, ArrowsHoldAndTheThumbFollowsThePointer) {
  UiItem* list = TenRows("scrollbar 'SB'");
  Draw(list);
  ASSERT_EQ(list->contentHeight, 200);
  UiCapture& capture = InputState().capture;
  EXPECT_FALSE(PressScrollbar(list, CPoint(0, 0), CPoint(150, 105)));  // not on the bar
  // The down arrow scrolls at once and holds until the release.
  ASSERT_TRUE(PressScrollbar(list, CPoint(0, 0), CPoint(190, 190)));
  EXPECT_EQ(list->scrollOffset, -60);
  EXPECT_EQ(list->scrollDirection, -1);
  EXPECT_EQ(capture.item, list);
  EXPECT_TRUE(capture.handler(nullptr, CPoint(0, 0), Motion(10, 10)));
  EXPECT_EQ(list->scrollDirection, -1);
  EXPECT_TRUE(capture.handler(nullptr, CPoint(0, 0), Release()));
  EXPECT_EQ(list->scrollDirection, 0);
  EXPECT_EQ(capture.item, nullptr);
  // The up arrow: back to 0 and no further.
  ASSERT_TRUE(PressScrollbar(list, CPoint(0, 0), CPoint(190, 101)));
  EXPECT_EQ(list->scrollOffset, 0);
  EXPECT_EQ(list->scrollDirection, 1);
  capture.handler(nullptr, CPoint(0, 0), Release());
  // The track beside the thumb is not taken; the thumb (at 122..143) is.
  EXPECT_FALSE(PressScrollbar(list, CPoint(0, 0), CPoint(190, 160)));
  ASSERT_TRUE(PressScrollbar(list, CPoint(0, 0), CPoint(190, 130)));
  EXPECT_EQ(list->scrollOffset, 0);
  // 14 pixels down the 34 the thumb can travel: 14 x 100 / 34 = 41.
  EXPECT_TRUE(capture.handler(nullptr, CPoint(0, 0), Motion(190, 144)));
  EXPECT_EQ(list->scrollOffset, -41);
  capture.handler(nullptr, CPoint(0, 0), Motion(190, 400));
  EXPECT_EQ(list->scrollOffset, -100);
  capture.handler(nullptr, CPoint(0, 0), Motion(190, 0));
  EXPECT_EQ(list->scrollOffset, 0);
  capture.handler(nullptr, CPoint(0, 0), Motion(190, 147));
  EXPECT_TRUE(capture.handler(nullptr, CPoint(0, 0), Release()));
  EXPECT_EQ(capture.item, nullptr);
  EXPECT_EQ(list->scrollOffset, -50);
  // Content that fits has no bar to press.
  list->contentHeight = 100;
  EXPECT_FALSE(PressScrollbar(list, CPoint(0, 0), CPoint(190, 190)));
}

TEST_F(MenuScrollTest, DragScrollingStartsPast8PixelsAndMayOvershoot) {
  UiItem* list = TenRows("scrollbar 'SB'");
  Draw(list);
  UiCapture& capture = InputState().capture;
  capture.item = list;
  capture.pressX = 50;
  capture.pressY = 150;
  EXPECT_FALSE(DragScrollItem(list, CPoint(53, 154)));  // 5 pixels away
  EXPECT_EQ(list->dragScrolling, 0);
  EXPECT_FALSE(DragScrollItem(list, CPoint(50, 158)));  // 8: not yet
  EXPECT_TRUE(DragScrollItem(list, CPoint(50, 159)));   // 9
  EXPECT_EQ(list->dragScrolling, 1);
  EXPECT_EQ(list->scrollOffset, 0);
  DragScrollItem(list, CPoint(50, 130));
  EXPECT_EQ(list->scrollOffset, -29);
  DragScrollItem(list, CPoint(50, 189));
  EXPECT_EQ(list->scrollOffset, 30);  // past the top: the spring back pulls it home
  list->respectConstraints = 1;
  DragScrollItem(list, CPoint(50, 189));
  EXPECT_EQ(list->scrollOffset, 0);
  DragScrollItem(list, CPoint(50, -200));
  EXPECT_EQ(list->scrollOffset, -100);
  capture = UiCapture{};
}

}  // namespace
}  // namespace vortan::testing
