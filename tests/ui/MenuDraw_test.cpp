// The menu pass on the recording back end: anchoring, the single modal dim, skipped menus, the fade, tooltip timing, item layers.
#include <algorithm>
#include <array>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/Clock.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEngine.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// Runs the menu code against a recording back end, so the tests check recorded vertices, return
// values and global state instead of pixels. The fixture attaches its own device to the
// process-wide recorder and resets the menu globals before and after each test. A typical test
// loads menu text, pushes the menus, clears the recording, draws, and reads the quads back in draw
// order, each reduced to two opposite corners and one colour. Clearing just before drawing
// matters, because the expected number of quads counts all that was recorded since.
struct Fill {
  int32_t l, t, r, b;
  uint32_t color;  // red in the low byte, alpha in the top byte
};

// The answer that the installed query gives. Tests set it to act as if the world screen were
// showing, and SetUp puts it back to false.
bool g_worldActive = false;
bool WorldActive() { return g_worldActive; }

class MenuDrawTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // The expected coordinates rest on this size: a menu 300 wide aligned right must start at 1024
    // - 300 = 724.
    g_nVirtualWidth = 1024;
    g_nVirtualHeight = 768;
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
    // Drops whatever was recorded up to here, so a test that draws without a reset of its own
    // starts from an empty recording.
    rec().ResetRecording();
    SetTooltipDelayOption(15);
    SetWorldScreenActiveQuery(WorldActive);
    g_worldActive = false;
    SetWorldGuiHidden(false);
    MenuTransition() = UiMenuTransition{};
    Run("fontcolors = { red = 'ff0000ff', green = 'ff00ff00', blue = 'ffff0000' }");
  }
  void TearDown() override {
    SetWorldScreenActiveQuery(nullptr);
    SetTooltipDelayOption(-1);
    SetWorldGuiHidden(false);
    MenuTransition() = UiMenuTransition{};
    // The recorder outlives the fixture, while dev is a member of it, so the recorder must let go
    // of dev before the fixture is destroyed.
    rec().SetBackend(nullptr);
    MenuTest::TearDown();
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }

  // Every quad of the triangle batches recorded since the last reset.
  std::vector<Fill> Fills() const {
    std::vector<Fill> out;
    for (int32_t i = 0; i < rec().BatchCount(); ++i) {
      const DrawBatch& b = rec().Batch(i);
      if (drawstate::Primitive(b.state) != uint32_t(kDrawTriangles)) continue;
      // A quad is two triangles, six vertices. The bound skips an incomplete tail: a batch of 8
      // vertices gives one quad, since 6 + 5 is past its end.
      for (int32_t v = b.first; v + 5 < b.first + b.count; v += 6) {
        // The first and sixth vertices are taken as opposite corners and the colour comes from the
        // first alone, so a quad with a gradient would show only that corner's colour.
        const DrawVertexRecord& a = rec().VertexAt(v);
        const DrawVertexRecord& z = rec().VertexAt(v + 5);
        out.push_back({a.x, a.y, z.x, z.y,
                       uint32_t(a.r) | uint32_t(a.g) << 8 | uint32_t(a.b) << 16 | uint32_t(a.a) << 24});
      }
    }
    return out;
  }
  static int32_t CountColor(const std::vector<Fill>& fills, uint32_t color) {
    return int32_t(std::count_if(fills.begin(), fills.end(), [&](const Fill& f) { return f.color == color; }));
  }

  DrawRecordingBackend dev;
};

TEST_F(MenuDrawTest, AnchoringPlacesMenusInTheParent) {
  struct Case {
    int32_t alignH, alignV;
    CRect parent;
    int32_t x, y;
  } cases[] = {
      {1, 1, CRect(0, 0, 1024, 768), 724, 568},
      {2, 2, CRect(0, 0, 1024, 768), 362, 284},
      {2, 2, CRect(0, 0, 1023, 767), 361, 283},  // each half rounds toward zero
      {0, 0, CRect(40, 30, 1024, 768), 40, 30},  // only align 0 reads the parent's origin
      {1, 2, CRect(40, 30, 1024, 768), 724, 284},
  };
  for (const Case& c : cases) {
    UiMenu menu;
    menu.alignH = c.alignH;
    menu.alignV = c.alignV;
    menu.width = 300;
    menu.height = 200;
    CRect out;
    ComputeAnchoredRect(&menu, out, c.parent);
    // The last two values of the result are width and height, not right and bottom, which is why
    // they stay 300 and 200 in every case. For the odd parent, x is 1023 / 2 - 300 / 2 = 511 - 150
    // = 361.
    EXPECT_EQ(out, CRect(c.x, c.y, 300, 200)) << c.alignH << " " << c.alignV;
  }
}

// Two modal menus and a non-modal one above them: one dim, laid by the
// higher modal menu just before its own items.
TEST_F(MenuDrawTest, OnlyTheHighestModalMenuDimsTheScreenOnce) {
  ASSERT_TRUE(Load("menu { name 'M1' modal label { area 0 0 10 10 fill 'red' } }\n"
                   "menu { name 'M2' modal label { area 0 0 20 20 fill 'green' } }\n"
                   "menu { name 'TOP' label { area 0 0 30 30 fill 'blue' } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("M1"));
  ASSERT_TRUE(ui::PushMenuByName("M2"));
  ASSERT_TRUE(ui::PushMenuByName("TOP"));
  rec().ResetRecording();
  ui::DrawMenus();
  const std::vector<Fill> fills = Fills();
  // Three labels and one dim. A second dim for M1 would make five.
  ASSERT_EQ(fills.size(), 4u);
  EXPECT_EQ(fills[0].color, 0xFF0000FFu);
  EXPECT_EQ(fills[1].color, 0xB0000000u);
  EXPECT_EQ(fills[1].r, 1024);
  EXPECT_EQ(fills[1].b, 768);
  EXPECT_EQ(fills[2].color, 0xFF00FF00u);
  EXPECT_EQ(fills[3].color, 0xFFFF0000u);
  // Only the uppermost menu counts here: M2 is modal and still on the stack, but TOP lies over it.
  // Popping TOP makes the answer true.
  EXPECT_FALSE(IsTopMenuModal());
  ui::PopMenuByName("TOP");
  EXPECT_TRUE(IsTopMenuModal());
}

TEST_F(MenuDrawTest, MenuOffsetOpacityAndGreyscale) {
  ASSERT_TRUE(Load("menu { name 'A' align right top size 100 50 offset 5 7 greyscale lua '1' opacity lua '0.5'\n"
                   "  label { area 10 20 30 40 fill 'red' } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("A"));
  rec().ResetRecording();
  ui::DrawMenus();
  const std::vector<Fill> fills = Fills();
  // The label and the veil. The veil's alpha is expected at its full 176 although the menu's
  // opacity is 0.5.
  ASSERT_EQ(fills.size(), 2u);
  // The item sits at the anchored origin plus the offset.
  EXPECT_EQ(fills[0].l, 924 + 5 + 10);
  EXPECT_EQ(fills[0].t, 7 + 20);
  // The menu starts at 1024 - 100 + 5 = 929, and the label's right edge is 10 + 30 further on.
  EXPECT_EQ(fills[0].r, 924 + 5 + 40);
  // The greyscale veil covers the menu's own rectangle.
  EXPECT_EQ(fills[1].color, 0xB0000000u);
  EXPECT_EQ(fills[1].l, 929);
  EXPECT_EQ(fills[1].t, 7);
  EXPECT_EQ(fills[1].r, 1029);  // the veil is not cut by the screen
  EXPECT_EQ(fills[1].b, 57);
}

TEST_F(MenuDrawTest, AFailingEnabledFunctionSkipsItsMenuEachFrameAndThePassGoesOn) {
  ASSERT_TRUE(Load("menu { name 'BAD' enabled 'error(\"broken menu\")' label { area 0 0 10 10 fill 'red' } }\n"
                   "menu { name 'OFF' enabled 'false' label { area 0 0 10 10 fill 'red' } }\n"
                   "menu { name 'GOOD' label { area 0 0 10 10 fill 'green' } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("BAD"));
  ASSERT_TRUE(ui::PushMenuByName("OFF"));
  ASSERT_TRUE(ui::PushMenuByName("GOOD"));
  // The second frame shows that a failure does not switch the menu off for good: the function is
  // called again and logs again, hence two log entries in the end. OFF is skipped too, but without
  // an error.
  for (int frame = 0; frame < 2; ++frame) {
    rec().ResetRecording();
    ui::DrawMenus();
    const std::vector<Fill> fills = Fills();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].color, 0xFF00FF00u);
  }
  EXPECT_EQ(LogCount("broken menu"), 2) << Log();
}

TEST_F(MenuDrawTest, BackgroundBelowTheStackAndOverlayAbove) {
  ASSERT_TRUE(Load("menu { name 'BG' label { area 0 0 10 10 fill 'red' } }\n"
                   "menu { name 'S' label { area 0 0 10 10 fill 'green' } }\n"
                   "menu { name 'OV' label { area 0 0 10 10 fill 'blue' } }\n"));
  // Neither of these two menus is pushed. They are held apart from the stack and still drawn
  // together with it.
  SetBackgroundMenu(Menu("BG"));
  SetOverlayMenu(Menu("OV"));
  ASSERT_TRUE(ui::PushMenuByName("S"));
  rec().ResetRecording();
  ui::DrawMenus();
  const std::vector<Fill> fills = Fills();
  ASSERT_EQ(fills.size(), 3u);
  EXPECT_EQ(fills[0].color, 0xFF0000FFu);
  EXPECT_EQ(fills[1].color, 0xFF00FF00u);
  EXPECT_EQ(fills[2].color, 0xFFFF0000u);
  EXPECT_STREQ(::GetOverlayMenuName(), "OV");

  // A hidden interface hides every menu on the world screen only.
  SetWorldGuiHidden(true);
  rec().ResetRecording();
  ui::DrawMenus();
  EXPECT_EQ(Fills().size(), 3u);
  g_worldActive = true;
  rec().ResetRecording();
  ui::DrawMenus();
  EXPECT_TRUE(Fills().empty());
}

TEST_F(MenuDrawTest, TransitionSwapsOnTheFourthFrameAndEndsFourLater) {
  ASSERT_TRUE(Load("menu { name 'FROM' label { area 0 0 1 1 } }\nmenu { name 'TO' label { area 0 0 1 1 } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("FROM"));
  StartMenuTransition(Menu("FROM"), Menu("TO"));
  // Alpha of the black cover on each frame. It rises by 75 to 225 on the fourth frame, where the
  // menus are swapped; 300 is capped at 255 on the fifth, and then it falls by 75 a frame to 30 on
  // the eighth.
  const uint32_t drawn[] = {0, 75, 150, 225, 255, 180, 105, 30};
  for (int frame = 1; frame <= 8; ++frame) {
    rec().ResetRecording();
    ui::DrawMenus();
    const std::vector<Fill> fills = Fills();
    // Neither menu's label has a fill, so the one quad is the cover itself, even on the first
    // frame when its alpha is 0.
    ASSERT_EQ(fills.size(), 1u) << frame;
    EXPECT_EQ(fills[0].color, drawn[frame - 1] << 24) << frame;
    EXPECT_EQ(ui::IsMenuOnStack("TO"), frame >= 4) << frame;
    EXPECT_EQ(ui::IsMenuOnStack("FROM"), frame < 4) << frame;
    EXPECT_EQ(IsMenuTransitionInProgress(), frame < 8) << frame;
  }
  EXPECT_EQ(MenuTransition().source, nullptr);
}

TEST_F(MenuDrawTest, TooltipMayShowAfterTheDelayAndNeverAt99) {
  for (int32_t option : {15, 99}) {
    // Starts the waiting time afresh, so the second option does not inherit the frames counted
    // under the first.
    InputState() = UiInputState{};
    SetTooltipDelayOption(option);
    int32_t firstFrame = 0;
    for (int32_t frame = 1; frame <= 200 && !firstFrame; ++frame) {
      ui::DrawMenus();
      if (InputState().tooltip.mayShow) firstFrame = frame;
    }
    // Zero means that no frame of the 200 allowed a tooltip. With a delay of 15 the first one is
    // frame 17.
    EXPECT_EQ(firstFrame, option == 15 ? 17 : 0) << option;
  }
}

TEST_F(MenuDrawTest, DisabledItemsDrawNothingAndSeeTheirInstanceId) {
  // The function copies instanceId into a global before it refuses, so the test can see which
  // value was in place while the enabled check ran.
  Run("function check() seen = instanceId return false end");
  ASSERT_TRUE(Load("menu { name 'A' label { area 0 0 10 10 fill 'red' enabled 'check()' } }"));
  UiItem* item = Menu("A")->firstItem;
  item->instanceId = 42;
  EXPECT_FALSE(DrawMenuItem(item, CPoint(0, 0), CRect(0, 0, 10, 10), 255, Menu("A")));
  EXPECT_EQ(Number("seen"), 42);
  EXPECT_TRUE(Fills().empty());
  // A null item is accepted and reported as not drawn.
  EXPECT_FALSE(DrawMenuItem(nullptr, CPoint(0, 0), CRect(0, 0, 10, 10), 255, Menu("A")));
}

TEST_F(MenuDrawTest, ItemFillIsClippedByTheCallersRectangle) {
  ASSERT_TRUE(Load("menu { name 'A' label { area 10 10 100 100 fill 'red' } }"));
  UiItem* item = Menu("A")->firstItem;
  // The item covers 15 to 115 on both axes, and the clip covers 50 to 80 by 20 to 220. Left, top
  // and right therefore come from the clip and the bottom from the item.
  EXPECT_TRUE(DrawMenuItem(item, CPoint(5, 5), CRect(50, 20, 30, 200), 255, Menu("A")));
  const std::vector<Fill> fills = Fills();
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].l, 50);
  EXPECT_EQ(fills[0].t, 20);
  EXPECT_EQ(fills[0].r, 80);
  EXPECT_EQ(fills[0].b, 115);
}

// The filled part of the bar is the last strip; its right end is limited by
// the progress, at most the item's right edge.
TEST_F(MenuDrawTest, ProgressBarClampsAndTakesTheFullColour) {
  ASSERT_TRUE(Load("menu { name 'A' label { area 0 0 200 40 progressbar lua 'progress'\n"
                   "  progressbar color 'red' progressbar full color 'green' } }"));
  UiItem* item = Menu("A")->firstItem;
  struct Case {
    int32_t progress;
    int32_t maxX;
    uint32_t top;
  } cases[] = {{50, 100, 0xFF0000FF}, {100, 200, 0xFF00FF00}, {150, 200, 0xFF00FF00}};
  for (const Case& c : cases) {
    // The bar reads its progress from this Lua global, so the one loaded item can be drawn with a
    // new value each time.
    Run("progress = " + std::to_string(c.progress));
    rec().ResetRecording();
    ASSERT_TRUE(DrawMenuItem(item, CPoint(0, 0), CRect(0, 0, 200, 40), 255, Menu("A")));
    const DrawBatch& last = rec().Batch(rec().BatchCount() - 1);
    ASSERT_EQ(last.count, 8) << c.progress;
    int32_t maxX = 0;
    // The largest x of the strip is the bar's right end: progress 50 on a width of 200 gives 100,
    // and 150 stops at 200.
    for (int32_t v = last.first; v < last.first + last.count; ++v) maxX = std::max<int32_t>(maxX, rec().VertexAt(v).x);
    EXPECT_EQ(maxX, c.maxX) << c.progress;
    const DrawVertexRecord& top = rec().VertexAt(last.first + 2);  // (left + b, top)
    EXPECT_EQ(uint32_t(top.r) | uint32_t(top.g) << 8 | uint32_t(top.b) << 16 | uint32_t(top.a) << 24, c.top)
        << c.progress;
  }
  // Greyed, each channel is a third of their sum, and the lower half is
  // darker by 60.
  ASSERT_TRUE(Load("menu { name 'G' label { area 0 0 200 40 progressbar lua '50' greyscale lua '1'\n"
                   "  progressbar color 'red' } }"));
  rec().ResetRecording();
  ASSERT_TRUE(DrawMenuItem(Menu("G")->firstItem, CPoint(0, 0), CRect(0, 0, 200, 40), 255, Menu("G")));
  const DrawBatch& last = rec().Batch(rec().BatchCount() - 1);
  const DrawVertexRecord& top = rec().VertexAt(last.first + 2);
  const DrawVertexRecord& low = rec().VertexAt(last.first + 3);
  // Red alone sums to 255. The expected 84 is one below the exact third of 85, and the lower half
  // is 84 - 60 = 24.
  EXPECT_EQ(top.r, 84);
  EXPECT_EQ(top.b, 84);
  EXPECT_EQ(low.g, 24);
}

TEST_F(MenuDrawTest, ButtonFramesFollowPressToggleAndClickable) {
  ASSERT_TRUE(Load("menu { name 'A'\n"
                   "  button { name 'toggled' area 0 0 10 10 toggle 'flag' }\n"
                   "  button { name 'plain' area 0 0 10 10 }\n"
                   "  button { name 'dead' area 0 0 10 10 clickable lua 'false' }\n"
                   "}"));
  struct Case {
    const char* item;
    const char* flag;
    bool pressed;
    int32_t f, shown;
  } cases[] = {
      {"toggled", "1", false, 0, 2}, {"toggled", "0", false, 0, 0}, {"toggled", "nil", false, 0, 0},
      {"toggled", "1", true, 0, 1},  {"plain", "0", false, 4, 4},   {"dead", "0", false, 0, 3},
      {"dead", "0", true, 0, 1},
  };
  for (const Case& c : cases) {
    Run(std::string("flag = ") + c.flag);
    UiItem* item = Item("A", c.item);
    // A button counts as pressed while it holds the capture. The cases show that this wins over
    // both the toggle and an unclickable state: frame 1 appears instead of 2 or 3. With none of
    // these, the requested frame is kept, as with 4 for the plain button.
    InputState().capture.item = c.pressed ? item : nullptr;
    EXPECT_EQ(SelectButtonFrame(item, c.f), c.shown) << c.item << " " << c.flag << " " << c.pressed;
  }
  // The capture is global and would otherwise keep pointing at an item of this test's menu.
  InputState().capture.item = nullptr;
}

TEST_F(MenuDrawTest, TheFirstDrawnMemberOfAHighlightGroupIsHighlighted) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'one' area 0 0 1 1 highlightgroup 'grp' }\n"
                   "  button { name 'two' area 0 0 1 1 highlightgroup 'grp' } }"));
  UiItem* one = Item("A", "one");
  UiItem* two = Item("A", "two");
  // The call does more than choose a frame: it claims the group by storing the item in the Lua
  // global named after it. The order of these calls is therefore part of the test, as asking for
  // the second button first would highlight that one.
  EXPECT_EQ(SelectButtonFrame(one, 0), 2);
  EXPECT_EQ(SelectButtonFrame(two, 0), 0);
  EXPECT_EQ(SelectButtonFrame(one, 0), 2);  // still the group's highlight
  lua_getglobal(L, "grp");
  EXPECT_EQ(lua_touserdata(L, -1), one);
  lua_pop(L, 1);
}

TEST_F(MenuDrawTest, ButtonTextSizesGrowForWideGlyphFonts) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 1 1 text 'x' text point 14 }\n"
                   "  label { name 'l' area 0 0 1 1 text 'x' text point 14 }\n"
                   "  label { name 'z' area 0 0 1 1 text 'x' } }"));
  struct Case {
    const char* font;
    const char* item;
    int32_t size;
  } cases[] = {{"", "b", 14},  {"MEIRYO", "b", 28}, {"NANUM", "b", 22}, {"SIMSUN", "b", 22},
               {"MEIRYO", "l", 14}, {"", "z", 10}};
  for (const Case& c : cases) {
    SetLanguageFontOption(c.font);
    // Point 14 becomes 28 or 22 on a button, depending on the font, but stays 14 on a label. An
    // item without a point size gets 10.
    EXPECT_EQ(ItemFontSize(Item("A", c.item)), c.size) << c.font << " " << c.item;
  }
  // The TearDown of this fixture leaves the font option alone, so it is put back here.
  SetLanguageFontOption(nullptr);
}

TEST_F(MenuDrawTest, HoveredItemsOfferTheirTooltipUnlessAModalMenuLiesAbove) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 10 10 50 20 tooltip 'press me' }\n"
                   "  label { name 'l' area 10 40 50 20 tooltip 'label tip' } }\n"
                   "menu { name 'M' modal label { area 0 0 1 1 } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("A"));
  struct Case {
    int32_t x, y;
    bool modalAbove;
    const char* text;  // null: no tooltip taken
  } cases[] = {{20, 15, false, "press me"}, {20, 45, false, nullptr}, {70, 15, false, nullptr},
               {20, 15, true, nullptr}};
  // The cases share one stack and M is never popped, so the case with the modal menu has to come
  // last.
  for (const Case& c : cases) {
    if (c.modalAbove) {
      ASSERT_TRUE(ui::PushMenuByName("M"));
    }
    // Clears the text taken in the previous case, which would otherwise be mistaken for this one's
    // result.
    InputState().tooltip = UiTooltipState{};
    InputState().tooltip.pointerX = c.x;
    InputState().tooltip.pointerY = c.y;
    // Well past the delay of 15, so only the pointer's position, the kind of item and the modal
    // menu decide.
    InputState().tooltipDelay = 100;
    ui::DrawMenus();
    if (c.text) {
      EXPECT_STREQ(InputState().tooltip.text, c.text) << c.x << " " << c.y;
      EXPECT_EQ(InputState().tooltip.width, 50);
    } else {
      EXPECT_EQ(InputState().tooltip.text, nullptr) << c.x << " " << c.y;
    }
  }
}

TEST_F(MenuDrawTest, SlotIconsFitAndCentreInTheirSlot) {
  struct Case {
    int32_t slotW, slotH, w, h;
    bool drawn;
    CRect out;
  } cases[] = {
      {36, 36, 40, 20, true, CRect(12, 30, 44, 46)},  // 32 x 16 at offset (2, 10)
      {36, 36, 20, 10, true, CRect(18, 33, 38, 43)},  // smaller: kept and centred
      {36, 36, 10, 60, true, CRect(25, 22, 30, 54)},  // height first limits the width
      {3, 36, 10, 10, false, CRect()},               // a slot under 4 pixels
      {36, 36, 0, 10, false, CRect()},               // a frame of zero size
  };
  // The icon gets the slot less 4 pixels, here 32 x 32, and keeps its proportions. A 10 x 60 frame
  // becomes 32 high and 10 x 32 / 60 = 5 wide, and sits (36 - 5) / 2 = 15 from the slot's left, at
  // x 25.
  for (const Case& c : cases) {
    CRect out;
    EXPECT_EQ(FitSlotIcon(CPoint(10, 20), CRect(10, 20, 10 + c.slotW, 20 + c.slotH), c.w, c.h, out), c.drawn)
        << c.w << "x" << c.h;
    // The rectangle has no expected value when nothing is to be drawn, so only the return value is
    // checked then.
    if (c.drawn) {
      EXPECT_EQ(out, c.out) << c.w << "x" << c.h;
    }
  }
}

TEST_F(MenuDrawTest, SliderKnobRunsFromTheTrackStartToItsEndLess16) {
  struct Case {
    int32_t p, n, x;
  } cases[] = {{0, 5, 100}, {4, 5, 100 + 200 - 16}, {2, 5, 100 + 100 - 8}, {1, 3, 100 + 100 - 8},
               {0, 1, 100}, {3, 0, 100}, {1, 1, 100}};
  // The knob has 200 - 16 = 184 pixels to travel over n - 1 steps: position 2 of 5 gives 100 + 184
  // x 2 / 4 = 192. With one step or none there is nothing to divide by, and the knob stays at the
  // track's start, even for position 3 of 0.
  for (const Case& c : cases) EXPECT_EQ(SliderKnobX(100, 200, c.p, c.n), c.x) << c.p << " of " << c.n;
}

TEST_F(MenuDrawTest, PopupInfoSetsItsTextAndPushesItsMenu) {
  ASSERT_TRUE(Load("menu { name 'POPUP_INFO' modal label { area 0 0 1 1 } }"));
  ShowPopupInfo(0, 0xFFFFFFFFu);
  // The top bit is set on purpose: the number must reach Lua as unsigned, not as -1.
  EXPECT_EQ(Number("TEXT_popup_info"), 4294967295.0);
  EXPECT_TRUE(ui::IsMenuOnStack("POPUP_INFO"));
  EXPECT_TRUE(IsTopMenuModal());
}

// The glow's inner rectangle (inset by 10) carries alpha 64, or while
// pulsing trunc(128 sin(t / 400) + 128) capped at 255; a rectangle of 20 or
// less has no inside and draws nothing.
TEST_F(MenuDrawTest, GlowAlphaSteadyAndPulsing) {
  ManualClock clock;
  // The clock is a local object, so it must be taken out again before the test returns.
  SetClock(&clock);
  struct Case {
    bool pulsing;
    uint64_t t;
    uint32_t alpha;
  } cases[] = {{false, 0, 64}, {true, 0, 128}, {true, 629, 255}, {true, 1885, 0}, {true, 200, 189}};
  for (const Case& c : cases) {
    // At 200 the alpha is 128 x sin(0.5) + 128 = 189.4, cut to 189. The times 629 and 1885 lie
    // near the sine's highest and lowest points, giving 255 and 0.
    clock.now = c.t;
    rec().ResetRecording();
    DrawGlow(100, 100, 60, 40, nullptr, c.pulsing);
    const std::vector<Fill> fills = Fills();
    ASSERT_EQ(fills.size(), 1u) << c.t;
    EXPECT_EQ(fills[0].l, 110);
    EXPECT_EQ(fills[0].b, 130);
    EXPECT_EQ(fills[0].color >> 24, c.alpha) << c.pulsing << " " << c.t;
  }
  rec().ResetRecording();
  DrawGlow(100, 100, 20, 40, nullptr, false);
  // The batch count is checked because an empty list of fills would also hide batches that are not
  // triangles.
  EXPECT_EQ(rec().BatchCount(), 0);
  SetClock(nullptr);
}

// Hiding or showing the world screen's menus sets the view position again,
// unsmoothed, so the viewport clamps it for the new screen space; on other
// screens the viewport is left alone.
TEST_F(MenuDrawTest, WorldGuiHiddenSetsTheViewPositionAgainOnTheWorldScreen) {
  // Reports a fixed view position and keeps each position set, with the smooth flag as 0 or 1 so
  // that one comparison covers all three values.
  struct Viewport : IWorldViewport {
    bool GetViewPosition(int32_t& x, int32_t& y) override {
      x = 300;
      y = 200;
      return true;
    }
    void SetViewPosition(int32_t x, int32_t y, bool smooth) override {
      sets.push_back({x, y, smooth ? 1 : 0});
    }
    std::vector<std::array<int32_t, 3>> sets;
  } viewport;
  SetWorldViewport(&viewport);
  g_worldActive = false;
  SetWorldGuiHidden(true);
  EXPECT_TRUE(IsWorldGuiHidden());
  EXPECT_TRUE(viewport.sets.empty());
  g_worldActive = true;
  SetWorldGuiHidden(false);
  EXPECT_FALSE(IsWorldGuiHidden());
  // Only the second of the two calls adds an entry, as the first ran while the world screen was
  // inactive.
  ASSERT_EQ(viewport.sets.size(), 1u);
  EXPECT_EQ(viewport.sets[0], (std::array<int32_t, 3>{300, 200, 0}));
  // The viewport is a local object, so the global seam must drop it before the test ends.
  SetWorldViewport(nullptr);
  // Without a game the default viewport has no area: nothing is set.
  SetWorldGuiHidden(true);
  // The world screen is still active at this point, so the call above went through the default
  // viewport, and the seam must no longer return the local one.
  EXPECT_EQ(&WorldViewport() == &viewport, false);
  g_worldActive = false;
}

}  // namespace
}  // namespace vortan::testing
