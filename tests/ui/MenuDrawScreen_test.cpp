// Menus drawn on a real OpenGL window under Xvfb: the filled panel, the modal dim over what lies below, the label's ink.
#include <string>

#include "render/font/FontTestSupport.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTooltip.h"
#include "ui/MenuEngine.h"

namespace vortan::testing {
namespace {

class MenuScreenTest : public FontScreenTest {
 protected:
  void SetUp() override {
    FontScreenTest::SetUp();
    if (IsSkipped()) return;
    ui::ClearMenus();
    ui::SetWorldScreenActiveQuery([] { return false; });
    ui::SetTooltipDelayOption(15);
  }
  void TearDown() override {
    ui::EditModeState() = ui::UiEditModeState{};
    ui::SetEditModeOption(-1);
    ui::InputState().capture = ui::UiCapture{};
    ui::ClearMenus();
    ui::SetWorldScreenActiveQuery(nullptr);
    ui::SetTooltipDelayOption(-1);
    FontScreenTest::TearDown();
  }
  bool Load(const std::string& text) { return ui::LoadMenuText(LuaState(), text.data(), text.size()); }
};

TEST_F(MenuScreenTest, PanelFillModalDimAndLabelInk) {
  Open();
  ASSERT_NE(Dejavu(), nullptr);
  RunLua("fontcolors = { white = 'ffffffff', teal = 'ff808000', grey = 'ffc0c0c0' }");
  ASSERT_TRUE(Load("menu { name 'BELOW' label { area 0 0 640 480 fill 'grey' } }\n"
                   "menu { name 'PANEL' modal align center center size 200 100\n"
                   "  label { area 0 0 200 100 fill 'teal' }\n"
                   "  label { area 20 30 160 40 text 'HELLO' text font 'DEJAVU' text point 20 text color 'white'"
                   " text align center center }\n"
                   "}\n"));
  ASSERT_TRUE(ui::PushMenuByName("BELOW"));
  ASSERT_TRUE(ui::PushMenuByName("PANEL"));
  drawapi::BeginFrame();
  ui::DrawMenus();
  const std::vector<uint32_t> px = Read();
  // The panel sits at (220, 190): its fill is exact, drawn over the dim.
  EXPECT_EQ(At(px, 221, 191), 0x808000u);
  EXPECT_EQ(At(px, 419, 289), 0x808000u);
  EXPECT_EQ(At(px, 220, 195), 0x808000u);
  // Outside it, the grey below is darkened once by the dim at alpha 176:
  // 192 x 79 / 255 = 59.5.
  for (int x : {5, 219, 420, 635}) {
    const uint32_t p = At(px, x, 100);
    for (int shift : {0, 8, 16}) EXPECT_NEAR(int(p >> shift & 0xFF), 59, 1) << x;
  }
  // Ink of the label inside its rectangle (240..400, 220..260), none of it
  // elsewhere on the panel.
  EXPECT_FALSE(InkColumns(px, 240, 220, 400, 260, 16, 200).empty());
  EXPECT_TRUE(InkColumns(px, 221, 191, 239, 289, 16, 200).empty());
  EXPECT_TRUE(InkColumns(px, 401, 191, 419, 289, 16, 200).empty());
  EXPECT_TRUE(InkColumns(px, 221, 261, 419, 289, 16, 200).empty());
}

// number.bam's digit d is 4 x 6 of palette entry d + 10, whose colour is
// red 255 - i, green 13 i, blue 7 i (modulo 256).
uint32_t DigitColor(int d) {
  const uint32_t i = uint32_t(d + 10);
  return (255 - i) | ((13 * i) % 256) << 8 | ((7 * i) % 256) << 16;
}

TEST_F(MenuScreenTest, DragCountRightToLeftAndUsagesLeftToRight) {
  Open();
  ASSERT_NE(RegisterResource("NUMBER", 1000, GeneratedFixture("images", "number.bam")), nullptr);
  ASSERT_TRUE(Load("menu { name 'DROP' label { area 0 0 1 1 } }\n"));
  ui::UiDrag& drag = ui::InputState().drag;
  drag = ui::UiDrag{};
  drag.dropMenu = ui::FindMenuByName("DROP", 0, 0);
  drag.icon[0] = 'X';  // no such picture: only the digits show
  drag.x = drag.y = 100;
  drag.width = drag.height = 36;
  drag.count = 105;
  drag.usages = 7;
  drawapi::BeginFrame();
  ui::DrawMenus();
  const std::vector<uint32_t> px = Read();
  drag = ui::UiDrag{};
  // Count digits end 4 pixels inside the right edge (132), bottoms at 132.
  EXPECT_EQ(At(px, 129, 128), DigitColor(5));
  EXPECT_EQ(At(px, 125, 128), DigitColor(0));
  EXPECT_EQ(At(px, 121, 128), DigitColor(1));
  EXPECT_EQ(At(px, 121, 131), DigitColor(1));
  EXPECT_EQ(At(px, 121, 132), 0u);
  EXPECT_EQ(At(px, 117, 128), 0u);
  // The usages start 4 pixels inside the left edge.
  EXPECT_EQ(At(px, 104, 126), DigitColor(7));
  EXPECT_EQ(At(px, 103, 126), 0u);
}

// body.bam is 20 x 30, left half palette entry 2, right half entry 3; in a
// 36 x 36 slot it keeps its size, centred at (8, 3).
TEST_F(MenuScreenTest, SlotIconCentredWithCountAndSecondNumber) {
  Open();
  ASSERT_NE(RegisterResource("BODY", 1000, GeneratedFixture("images", "body.bam")), nullptr);
  ASSERT_NE(RegisterResource("NUMBER", 1000, GeneratedFixture("images", "number.bam")), nullptr);
  drawapi::BeginFrame();
  ui::DrawSlotIcon(CPoint(100, 100), CRect(100, 100, 136, 136), "BODY", 0, 1203, false, 7, false,
                   CRect(0, 0, kW, kH), 255);
  const std::vector<uint32_t> px = Read();
  const uint32_t left = 253 | 26u << 8 | 14u << 16, right = 252 | 39u << 8 | 21u << 16;
  EXPECT_EQ(At(px, 109, 104), left);
  EXPECT_EQ(At(px, 126, 104), right);
  EXPECT_EQ(At(px, 107, 110), 0u);
  EXPECT_EQ(At(px, 128, 110), 0u);
  // 1203: four digits ending at 132; 7 from 104.
  EXPECT_EQ(At(px, 129, 128), DigitColor(3));
  EXPECT_EQ(At(px, 117, 128), DigitColor(1));
  EXPECT_EQ(At(px, 115, 128), left);  // the icon, no fifth digit
  EXPECT_EQ(At(px, 104, 128), DigitColor(7));
}

// menuframes.py colours each page by the 3 x 3 grid its corners cut: red,
// green, blue over yellow, white, cyan over magenta; BOX3's top edge piece
// has a dark green right half.
TEST_F(MenuScreenTest, FramePiecesOnTheScreenStretchedAndRepeated) {
  Open();
  for (const char* name : {"BOX1", "BOX3", "BOX8"}) {
    std::string file = name;
    for (char& c : file) c = char(std::tolower(c));
    ASSERT_NE(RegisterResource(name, 1028, GeneratedFixture("menu-frames", file + ".pvrz")), nullptr);
  }
  drawapi::BeginFrame();
  ASSERT_EQ(::DrawBorderBox(5, 100, 100, 300, 200, 255, 0, 0, kW, kH), 1);
  ASSERT_EQ(::DrawBorderBox(2, 40, 340, 560, 100, 255, 0, 0, kW, kH), 1);
  const std::vector<uint32_t> px = Read();
  const uint32_t red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000, yellow = 0x00FFFF, white = 0xFFFFFF,
                 cyan = 0xFFFF00, magenta = 0xFF00FF;
  EXPECT_EQ(At(px, 101, 101), red);
  EXPECT_EQ(At(px, 131, 131), red);
  EXPECT_EQ(At(px, 250, 101), green);
  EXPECT_EQ(At(px, 398, 101), blue);
  EXPECT_EQ(At(px, 101, 200), yellow);
  EXPECT_EQ(At(px, 250, 200), white);
  EXPECT_EQ(At(px, 398, 200), cyan);
  EXPECT_EQ(At(px, 101, 298), magenta);
  EXPECT_EQ(At(px, 400, 200), 0u);  // nothing past the box
  EXPECT_EQ(At(px, 250, 99), 0u);
  // Style 2's top edge from x 72 (under its corner up to 104) repeats its
  // 128-pixel piece: dark green, then green again where a stretched edge
  // would have gone on dark.
  auto green8 = [&](int x) { return int(At(px, x, 350) >> 8 & 0xFF); };
  EXPECT_EQ(At(px, 80, 350), red);
  EXPECT_EQ(green8(110), 255);
  EXPECT_NEAR(green8(72 + 64 + 8), 130, 2);
  EXPECT_EQ(green8(72 + 128 + 8), 255);
  EXPECT_NEAR(green8(72 + 192 + 8), 130, 2);
  EXPECT_EQ(At(px, 72 + 128 + 8, 350) & 0xFF00FF, 0u);
}

// The edit mode on a black screen: drawn items outlined in yellow at alpha
// 16 (premultiplied, so the yellow adds), the grabbed item's edge bars green
// where grabbed or hovered and blue otherwise, its position above it and its
// size at its lower right; tooltips then name the item and sit at the left.
TEST_F(MenuScreenTest, EditModeOutlinesBarsLabelsAndLeftAlignedTooltips) {
  Open();
  ASSERT_NE(Dejavu("NORMAL"), nullptr);
  ASSERT_NE(Dejavu("TOOLTIP"), nullptr);
  ASSERT_TRUE(Load("menu { name 'E'\n"
                   "  button { name 'a' area 100 100 120 60 }\n"
                   "  label { name 'b' area 300 100 100 60 }\n"
                   "  label { name 'off' area 100 300 60 60 enabled 'false' } }\n"));
  ASSERT_TRUE(ui::PushMenuByName("E"));
  ui::UiItem* a = ui::FindMenuItemByName("a");
  ui::UiItem* b = ui::FindMenuItemByName("b");
  ASSERT_TRUE(a && b);
  // The mode off (or not allowed by the option): nothing is outlined.
  ui::SetEditModeOption(0);
  ui::EditModeState().on = true;
  drawapi::BeginFrame();
  ui::DrawMenus();
  EXPECT_EQ(At(Read(), 101, 130), 0u);

  ui::SetEditModeOption(1);
  ui::EditModeState().grabbed = b;
  ui::UiCapture& capture = ui::InputState().capture;
  capture.item = b;
  capture.editFlags = ui::kEditRight;  // the right edge is being dragged
  ui::EditModeState().hoverTop = true;
  drawapi::BeginFrame();
  ui::DrawMenus();
  const std::vector<uint32_t> px = Read();
  EXPECT_EQ(At(px, 100, 130), 0x00FFFFu);  // a's outline, 2 pixels wide
  EXPECT_EQ(At(px, 101, 130), 0x00FFFFu);
  EXPECT_EQ(At(px, 102, 130), 0u);
  EXPECT_EQ(At(px, 160, 159), 0x00FFFFu);
  EXPECT_EQ(At(px, 101, 330), 0u);  // a disabled item is not drawn, nor outlined
  const uint32_t green = 0x00FF00u, idle = 0xFFBE00u;
  EXPECT_EQ(At(px, 302, 130), idle);   // left
  EXPECT_EQ(At(px, 303, 130), idle);
  EXPECT_EQ(At(px, 304, 130), 0u);     // bars are 4 pixels: no outline inside
  EXPECT_EQ(At(px, 398, 130), green);  // right: grabbed
  EXPECT_EQ(At(px, 350, 102), green);  // top: hovered
  EXPECT_EQ(At(px, 320, 158), idle);   // bottom
  // "300, 100" in the 16 pixels above the item; "100x60" at its lower right
  // (white: the only red ink there, the bars carry none).
  const std::vector<int> above = InkColumns(px, 290, 84, 420, 100, 0, 150);
  ASSERT_FALSE(above.empty());
  EXPECT_GE(above.front(), 300);
  EXPECT_LT(above.front(), 304);
  const std::vector<int> size = InkColumns(px, 300, 120, 420, 160, 0, 150);
  ASSERT_FALSE(size.empty());
  EXPECT_GT(size.front(), 340);
  EXPECT_LE(size.back(), 400);
  EXPECT_GE(size.back(), 390);
  int lowestInk = -1;
  for (int y = 104; y < 170; ++y)
    for (int x = 340; x < 400; ++x)
      if ((At(px, x, y) & 0xFF) > 150) lowestInk = y;
  EXPECT_LT(lowestInk, 160);
  EXPECT_GE(lowestInk, 150);

  // The hovered item's tooltip names its kind, line, position and size.
  ui::InputState().tooltip = ui::UiTooltipState{};
  ui::InputState().tooltip.pointerX = 150;
  ui::InputState().tooltip.pointerY = 130;
  ui::InputState().tooltipDelay = 100;
  drawapi::BeginFrame();
  ui::DrawMenus();
  ASSERT_NE(ui::InputState().tooltip.text, nullptr);
  EXPECT_EQ(std::string(ui::InputState().tooltip.text),
            "Type: Button\nLine: " + std::to_string(a->areaLine) + "\nPos: 100, 100\nSize: 120x60");
  // A tooltip's text starts at its box's left in the mode and is centred
  // outside it: the box's text area starts at 400 - 15.
  auto firstInk = [&](bool editing) {
    ui::SetEditModeOption(editing ? 1 : 0);
    drawapi::BeginFrame();
    ui::DrawTooltip(-1, -1, "Tip", 2, CRect(300, 300, 400, 340), CRect(0, 0, 640, 480), 255);
    const std::vector<int> ink = InkColumns(Read(), 380, 280, 500, 360, 0, 20);
    return ink.empty() ? -1 : ink.front();
  };
  const int left = firstInk(true), centred = firstInk(false);
  EXPECT_GE(left, 385);
  EXPECT_LT(left, 390);
  EXPECT_GT(centred, left + 10);
}

}  // namespace
}  // namespace vortan::testing
