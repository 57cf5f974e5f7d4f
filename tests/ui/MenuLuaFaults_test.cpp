// Menu texts that misuse Lua or numbers: slider positions of every shape, endless loops in menu functions, areas far beyond the screen.
#include <string>
#include <vector>

#include "framework/core/ScreenMetrics.h"
#include "framework/core/LuaSandbox.h"
#include "framework/resources/KeyFile.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "support/ResourceFixtures.h"
#include "RecordedQuads.h"
#include "ui/MenuDraw.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInputTestSupport.h"
#include "ui/RecordedMenuTest.h"
#include "ui/MenuMouse.h"
#include "ui/MenuTooltip.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

struct Quad {
  int32_t l, t, r, b;
  bool textured;
};

// The recording back end, a knob picture and the frame pages; a script
// budget short enough for a test.
class MenuLuaFaultTest : public MenuInputTest {
 protected:
  void SetUp() override {
    MenuInputTest::SetUp();
    dimmResetResourceTable();
    rec().SetBackend(&dev);
    ASSERT_TRUE(rec().Init(nullptr));
    rec().ResetRecording();
    SetWorldScreenActiveQuery([] { return false; });
    RegisterResource("STONSLOT", 1000, GeneratedFixture("menu-frames", "stonslot.bam"));
    RegisterFrameBoxes();
    SetScriptBudgetMs(50);
  }
  void TearDown() override {
    SetScriptBudgetMs(0);
    SetWorldScreenActiveQuery(nullptr);
    rec().SetBackend(nullptr);
    dimmResetResourceTable();
    MenuInputTest::TearDown();
  }
  static DrawRecorder& rec() { return TheDrawRecorder(); }
  std::vector<Quad> Quads() const {
    std::vector<Quad> out;
    ForEachRecordedQuad([&](const DrawVertexRecord& a, const DrawVertexRecord& z, const DrawBatch& b) {
      out.push_back({a.x, a.y, z.x, z.y, drawstate::Texture(b.state) != 0});
    });
    return out;
  }
  int32_t TexturedQuads() const {
    int32_t n = 0;
    for (const Quad& q : Quads()) n += q.textured;
    return n;
  }
  // One frame of the stacked menus, recorded from empty.
  void Frame() {
    rec().ResetRecording();
    DrawMenus();
  }

  DrawRecordingBackend dev;
};

// Every position is drawn for 1,000 frames: the Lua stack keeps its height,
// a usable one draws the knob, any other leaves it out with one log line in
// all (naming the menu and the item). The pointer then moves the slider to
// its last setting when the position can be read and assigned; otherwise
// nothing changes and the fault is still logged once.
TEST_F(MenuLuaFaultTest, SliderPositionsOfEveryShapeKeepTheStackAndLogOnce) {
  struct Case {
    const char* position;
    bool draws, moves;
  } cases[] = {
      {"pos", true, true},
      {"unset", true, true},  // a variable not set yet stands at 0
      {"\"2\"", true, false},  // reads as 2, but a text cannot be assigned
      {"pos, pos", false, false},
      {"", false, false},
      {"(", false, false},
      {"error(\"bad\")", false, false},
      {"\"abc\"", false, false},
      {"{}", false, false},
  };
  for (const Case& c : cases) {
    ClearMenus();
    lines.clear();
    Run("pos = 2 unset = nil");
    ASSERT_TRUE(Load(std::string("menu { name 'SL' slider { name 'knob' area 0 0 100 20 bam 'STONSLOT' settings 4 "
                                 "position '") +
                     c.position + "' } }"))
        << c.position << ": " << error;
    Push("SL");
    const int top = lua_gettop(L);
    for (int frame = 0; frame < 1000; ++frame) DrawMenus();
    EXPECT_EQ(lua_gettop(L), top) << c.position;
    Frame();
    EXPECT_EQ(TexturedQuads() > 0, c.draws) << c.position;
    const std::string line = "Menu \"SL\", item \"knob\": position";
    EXPECT_EQ(LogCount(line), c.draws ? 0 : 1) << c.position << "\n" << Log();
    SetSliderFromPoint(Item("SL", "knob"), CPoint(0, 0), 99);
    EXPECT_EQ(lua_gettop(L), top) << c.position;
    EXPECT_EQ(LogCount(line), c.moves ? 0 : 1) << c.position << "\n" << Log();
    EXPECT_EQ(int(lines.size()), c.moves ? 0 : 1) << c.position << "\n" << Log();
    if (c.moves) {
      EXPECT_EQ(Number(c.position), 3) << c.position;
    } else {
      EXPECT_EQ(Number("pos"), 2) << c.position;
    }
  }
}

// Each endless loop stops at the budget with one line naming its menu, and
// the program goes on: the next call runs, with no hook left behind.
TEST_F(MenuLuaFaultTest, EndlessMenuFunctionsStopAtTheBudgetNamingTheirMenu) {
  Run("function spin() while true do end end function caught() while true do pcall(error, 'x') end end");
  ASSERT_TRUE(Load("menu { name 'OPENS' onopen 'spin()' label { area 0 0 10 10 } }\n"
                   "menu { name 'CLICKS' button { name 'b' area 0 0 50 50 action 'while true do end' } }\n"
                   "menu { name 'ROWS' list { column { width 100 label { area 0 0 -1 -1 } } area 0 0 100 100 "
                   "rowheight 10 table 'spin()' } }\n"
                   "menu { name 'CATCHES' label { area 0 0 10 10 enabled 'caught()' } }\n"))
      << error;
  enum Trigger { kPush, kClick, kDraw };
  struct Case {
    const char* menu;
    Trigger trigger;
  } cases[] = {{"OPENS", kPush}, {"CLICKS", kClick}, {"ROWS", kDraw}, {"CATCHES", kDraw}};
  for (const Case& c : cases) {
    lines.clear();
    const int top = lua_gettop(L);
    Push(c.menu);
    if (c.trigger == kClick) Click(10, 10);
    if (c.trigger == kDraw) Frame();
    EXPECT_EQ(LogCount(std::string("Menu \"") + c.menu + "\": "), 1) << c.menu << "\n" << Log();
    EXPECT_EQ(LogCount("ran longer than 50 ms"), 1) << c.menu << "\n" << Log();
    EXPECT_EQ(int(lines.size()), 1) << c.menu << "\n" << Log();
    EXPECT_EQ(lua_gettop(L), top) << c.menu;
    EXPECT_EQ(Number("(function() local n = 0 for i = 1, 1e6 do n = n + 1 end return n end)()"), 1e6) << c.menu;
    PopMenuByName(c.menu);
  }
}

// A function the budget stopped is not called again on later frames (each
// call would take the whole budget, every frame), whichever attribute it
// is; the menu is drawn without it, and a new load of the menus calls it
// again.
TEST_F(MenuLuaFaultTest, AFunctionThatRanOutOfTimeIsNotCalledAgainUntilTheMenusLoad) {
  Run("function spin(what) calls[what] = (calls[what] or 0) + 1 while true do end end calls = {}\n"
      "function kept() shown = (shown or 0) + 1 return 'x' end");
  const std::string text =
      "menu { name 'SPINS' label { area 0 0 10 10 text lua 'spin(\"text\")' }"
      " label { area 0 0 10 10 enabled 'spin(\"enabled\")' rectangle 1 }"
      " list { column { width 100 label { area 0 0 -1 -1 } } area 0 0 100 100 rowheight 10 table 'spin(\"rows\")' }"
      " label { name 'kept' area 20 20 10 10 rectangle 1 text lua 'kept()' } }";
  ASSERT_TRUE(Load(text)) << error;
  Push("SPINS");
  for (int frame = 0; frame < 100; ++frame) Frame();
  for (const char* what : {"text", "enabled", "rows"}) {
    EXPECT_EQ(Number((std::string("calls.") + what).c_str()), 1) << what;
  }
  EXPECT_EQ(LogCount("ran longer than 50 ms"), 3) << Log();
  // The rest of the menu is drawn every frame.
  EXPECT_EQ(Number("shown"), 100);
  EXPECT_FALSE(Quads().empty());
  ClearMenus();
  ASSERT_TRUE(Load(text)) << error;
  Push("SPINS");
  Frame();
  Frame();
  EXPECT_EQ(Number("calls.text"), 2);
  EXPECT_EQ(LogCount("ran longer than 50 ms"), 6) << Log();
}

// The area numbers of the menu text reach far past 32 bits; the item keeps
// the screen's 16-bit range (one line naming the menu and the item, none at
// the range's own ends) and its frame is drawn with a bounded number of
// pieces.
TEST_F(MenuLuaFaultTest, HugeAreasAreHeldToTheScreensRangeAndDrawn) {
  ASSERT_TRUE(Load("menu { name 'BIG' label { name 'huge' area -99999999999 99999999999 2147483648 -2147483649 "
                   "rectangle 1 } label { name 'wide' area -32769 0 99999999999 32768 rectangle 1 } "
                   "label { name 'edge' area -32768 32767 32767 -32768 rectangle 1 } }"))
      << error;
  struct Case {
    const char* item;
    int32_t x, y, width, height;
    int logged;
  } cases[] = {
      {"huge", -32768, 32767, 32767, -32768, 1},
      {"wide", -32768, 0, 32767, 32767, 1},
      {"edge", -32768, 32767, 32767, -32768, 0},
  };
  for (const Case& c : cases) {
    const UiItem* item = Item("BIG", c.item);
    ASSERT_NE(item, nullptr) << c.item;
    EXPECT_EQ(item->x, c.x) << c.item;
    EXPECT_EQ(item->y, c.y) << c.item;
    EXPECT_EQ(item->width, c.width) << c.item;
    EXPECT_EQ(item->height, c.height) << c.item;
    EXPECT_EQ(LogCount(std::string("Menu \"BIG\", item \"") + c.item + "\""), c.logged) << Log();
  }
  EXPECT_EQ(LogCount("Menu \"BIG\": size and offset"), 0) << Log();
  // The menu's own size and offset add to its items' positions: held alike.
  ASSERT_TRUE(Load("menu { name 'FAR' size 99999999999 32767 offset -99999999999 -32769 "
                   "label { area 0 0 10 10 } }"))
      << error;
  const UiMenu* far = Menu("FAR");
  EXPECT_EQ(far->width, 32767);
  EXPECT_EQ(far->height, 32767);
  EXPECT_EQ(far->offsetX, -32768);
  EXPECT_EQ(far->offsetY, -32768);
  EXPECT_EQ(LogCount("Menu \"FAR\": size and offset held"), 1) << Log();
  Push("BIG");
  Frame();
  const std::vector<Quad> quads = Quads();
  EXPECT_FALSE(quads.empty());
  // Tiled along 32767 pixels by pieces of a few pixels each: thousands of
  // quads, not the billions a 2^31-pixel edge would take.
  EXPECT_LT(quads.size(), 200000u);
}

}  // namespace
}  // namespace vortan::testing
