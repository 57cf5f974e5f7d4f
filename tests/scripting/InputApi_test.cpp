// The synthetic input of the script API: clicks and keys pushed as SDL events, list and dialog rows, scrolling, edits and the item searches.
#include <gtest/gtest.h>

#include "area/AreaTestSupport.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "scripting/ApiTestSupport.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuMouse.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// Runs the script API's input functions from Lua and reads back the SDL events they leave on the
// queue, so no mouse or keyboard is needed. SetUp loads a generated menu file and fills the Lua
// tables for its lists; a test then stacks menus, makes a call and compares the click with a point
// worked out from the item's place on screen. Reading the queue empties it, so events have to be
// read between two calls that both push some. World points go through the viewport of a game the
// test builds.
class InputApiTest : public ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    Run("function t(key) return key end");
    const Bytes text = GeneratedFixture("menu-api-lists", "lists.menu");
    ASSERT_TRUE(Load(std::string(text.begin(), text.end()))) << error;
    ASSERT_TRUE(lines.empty()) << Log();
    // The first person has an empty name on purpose: a search for any text has to pass over that
    // row, and the rows after it sit one row height lower than their place among the named ones.
    Run("people = { { name = '' }, { name = 'Ansel', bam = 'B1', seq = 0 }, { name = 'Bea', bam = 'B2', seq = 1 } }\n"
        "steps = { 'one', 'two' }\n"
        "dialogReplies = { 'Yes', 'No' }");
  }
  // Where the drawing puts the item's top-left corner.
  CPoint ScreenCorner(UiItem* item) {
    // An item's x and y count from its menu's origin, which depends on the screen size. The list's
    // scrollOffset is not part of the result, so tests of scrolled lists add it themselves.
    const CPoint o = MenuOrigin(item->menu, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
    return CPoint(o.x + item->x, o.y + item->y);
  }
};

TEST_F(InputApiTest, KeyPressesNameEscapeAndSpaceElseTakeTheFirstByte) {
  struct Case {
    const char* arguments;
    int32_t code;
  };
  // The names are matched in any letter case and the last argument decides: 'a', 'escape' gives
  // 27, while 'escape', 'a' gives 97. 'enter' is no known name, so its 'e' counts, 101. The first
  // byte is read as signed: 0xC3 is 195, and 195 - 256 = -61. The number 12 is taken as the text
  // "12".
  for (const Case& c : {Case{"'Escape'", 27}, Case{"'SPACE'", 32}, Case{"'enter'", 101}, Case{"'a', 'escape'", 27},
                        Case{"'escape', 'a'", 97}, Case{"''", 0}, Case{"", 0}, Case{"'\\xC3\\xA9'", -61},
                        Case{"12", '1'}}) {
    SCOPED_TRACE(c.arguments);
    Call(std::string("Meridian_PressKeyboardButton(") + c.arguments + ")");
    const std::vector<SDL_Event> e = Pushed();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].type, uint32_t(SDL_KEYDOWN));
    EXPECT_EQ(e[1].type, uint32_t(SDL_KEYUP));
    EXPECT_EQ(e[0].key.keysym.sym, c.code);
    EXPECT_EQ(e[1].key.keysym.sym, c.code);
    // The state field stays 0 even on the key-down event, where SDL's own events carry
    // SDL_PRESSED, so the two events are told apart by their type.
    EXPECT_EQ(e[0].key.state, 0);
  }
}

TEST_F(InputApiTest, ClickItemHitsTheCentreWhereTheMenuIsDrawn) {
  PushMenuByName("LISTS");
  UiItem* b = Item("LISTS", "lowerBtn");
  lua_pushlightuserdata(L, b);
  lua_setglobal(L, "button");
  Call("Meridian_ClickItem(button)");
  const CPoint corner = ScreenCorner(b);
  const CPoint plain = PushedClick();
  EXPECT_EQ(plain, CPoint(corner.x + 5, corner.y + 5));
  // The offset is added to the earlier click instead of asking ScreenCorner again, so this check
  // does not lean on MenuOrigin.
  Menu("LISTS")->offsetX = 10;
  Menu("LISTS")->offsetY = 20;
  Call("Meridian_ClickItem(button)");
  EXPECT_EQ(PushedClick(), CPoint(plain.x + 10, plain.y + 20));
  Call("Meridian_ClickScreen()");
  EXPECT_EQ(PushedClick(), CPoint(g_nVirtualWidth / 2, g_nVirtualHeight / 2));
}

// The text picks the row; the bam is then looked for in that row and the ones after it, so 'Ansel'
// with 'B2' clicks Bea's row, but 'Bea' with 'B1' does not go back. A third argument must also
// equal the sequence: Bea has 1, so 0 fails. A text found without its bam still clicks, at (0, 0),
// which differs from a text not found, where nothing is pushed.
TEST_F(InputApiTest, SelectListItemChoosesARowByTextAndAColumnByBam) {
  PushMenuByName("LISTS");
  const CPoint list = ScreenCorner(Item("LISTS", "people"));
  Item("LISTS", "people")->scrollOffset = -10;
  // Columns of 50% of 200 pixels; rows 30 high.
  const int32_t top = list.y - 10;
  struct Case {
    const char* arguments;
    CPoint click;  // (-1, -1): nothing pushed
  };
  for (const Case& c : {
           Case{"' '", CPoint(list.x + 50, top + 30 + 15)},  // the first row with any text
           Case{"'bea'", CPoint(list.x + 50, top + 60 + 15)},
           Case{"'Ansel', 'b1'", CPoint(list.x + 150, top + 30 + 15)},
           Case{"'Ansel', 'B2'", CPoint(list.x + 150, top + 60 + 15)},  // a later row's bam
           Case{"'Ansel', 'B2', 1", CPoint(list.x + 150, top + 60 + 15)},
           Case{"'Ansel', 'B2', 0", CPoint(0, 0)},  // no column matched
           Case{"'Bea', 'B1'", CPoint(0, 0)},
           Case{"'nobody'", CPoint(-1, -1)},
           Case{"", CPoint(-1, -1)},
       }) {
    SCOPED_TRACE(c.arguments);
    Call(std::string("Meridian_SelectListItem(") + c.arguments + ")");
    EXPECT_EQ(PushedClick(), c.click);
  }
}

TEST_F(InputApiTest, SelectDialogueOptionClicksTheRepliesFirstColumn) {
  UiItem* replies = Item("WORLD_DIALOG", "replies");
  const CPoint list = ScreenCorner(replies);
  // The first column is 20% of 400 pixels.
  Run("dialogChoice = 2");
  // No menu is pushed first. The column is 80 wide, so its middle is at 40; the second reply
  // starts 20 down and its middle is 10 further.
  Call("Meridian_SelectDialogueOption(2)");
  EXPECT_EQ(PushedClick(), CPoint(list.x + 40, list.y + 20 + 10));
  EXPECT_EQ(replies->selectedRow, 2);
  // The row number is cut to a whole number: 1.7 means the first reply.
  Call("Meridian_SelectDialogueOption(1.7)");
  EXPECT_EQ(PushedClick(), CPoint(list.x + 40, list.y + 10));
  // Only two replies exist, so 3 is past the end; rows count from 1, so 0 is outside as well. A
  // missing argument or a table also clicks nothing.
  for (const char* beyond : {"3", "0", "-1", "", "{}"}) {
    Call(std::string("Meridian_SelectDialogueOption(") + beyond + ")");
    EXPECT_TRUE(Pushed().empty()) << beyond;
  }
}

TEST_F(InputApiTest, WithoutTheDialogMenuNoReplyIsClicked) {
  // Drops the fixture's menus, so the reply list the call needs is no longer loaded.
  ClearMenus();
  ASSERT_TRUE(Load("menu { name 'OTHER' label { area 0 0 1 1 } }"));
  Call("Meridian_SelectDialogueOption(1)");
  EXPECT_TRUE(Pushed().empty());
}

TEST_F(InputApiTest, ScrollListsMovesEveryListInItsClunkySteps) {
  PushMenuByName("LISTS");
  UiItem* people = Item("LISTS", "people");  // 90 high, steps of 100
  UiItem* fifty = Item("LISTS", "fifty");    // 100 high, steps of 50
  // The content heights are set by hand to give room on both sides of -300. The lower end is the
  // height less the content: 90 - 1000 = -910 and 100 - 1000 = -900.
  people->contentHeight = fifty->contentHeight = 1000;
  struct Case {
    const char* steps;
    int32_t peopleAfter, fiftyAfter;
  };
  // One unit asks for 60 pixels, fitted to the list's own step but to no less than one of them. A
  // positive count moves towards the top, so 1 takes -300 to -200 in one list and -250 in the
  // other. Text that is no number counts as 0.
  for (const Case& c : {
           Case{"1", -200, -250},     // 60 grows to one step of 100; 60 falls to 50
           Case{"-2", -400, -400},    // 120 falls to 100 in both
           Case{"0", -300, -300},     // nothing moves
           Case{"1e300", 0, 0},       // held at the top
           Case{"-1e300", -910, -900},  // held at the lower end, which is no step
           Case{"'x'", -300, -300},
       }) {
    SCOPED_TRACE(c.steps);
    // Both lists start again from -300, so no case depends on the one before.
    people->scrollOffset = fifty->scrollOffset = -300;
    Call(std::string("Meridian_ScrollLists(") + c.steps + ")");
    EXPECT_EQ(people->scrollOffset, c.peopleAfter);
    EXPECT_EQ(fifty->scrollOffset, c.fiftyAfter);
  }
}

TEST_F(InputApiTest, SearchesFindTheTopmostMenusItemFirst) {
  PushMenuByName("LISTS");
  PushMenuByName("TOPMENU");
  // One result is popped, so the call given must return one value. A nil and a value that is no
  // userdata both come back as nullptr.
  auto found = [this](const std::string& call) {
    EXPECT_EQ(luaL_dostring(L, ("return " + call).c_str()), LUA_OK);
    void* p = lua_touserdata(L, -1);
    lua_pop(L, 1);
    return static_cast<UiItem*>(p);
  };
  EXPECT_EQ(found("Meridian_FindItemWithBam('shared')"), Item("TOPMENU", "upperBtn"));
  EXPECT_EQ(found("Meridian_FindItemWithBam('SHARED', 3)"), Item("TOPMENU", "seqBtn"));
  EXPECT_EQ(found("Meridian_FindItemWithBam('SHARED', 0)"), Item("TOPMENU", "upperBtn"));
  EXPECT_EQ(found("Meridian_FindItemWithBam('iconOnly')"), Item("TOPMENU", "iconBtn"));
  // The same bam is found without a sequence, but giving one, even 0, rules this item out.
  EXPECT_EQ(found("Meridian_FindItemWithBam('ICONONLY', 0)"), nullptr);
  EXPECT_EQ(found("Meridian_FindItemWithBam()"), nullptr);
  EXPECT_EQ(found("Meridian_FindItemWithText('HELLO')"), Item("TOPMENU", "upperText"));
  EXPECT_EQ(found("Meridian_FindItemWithText('Ansel')"), nullptr);  // list cells are not searched
  // With the upper menu gone the same search reaches the lower one, so both menus hold a match and
  // the stack order decided before.
  PopMenuByName("TOPMENU");
  EXPECT_EQ(found("Meridian_FindItemWithBam('shared')"), Item("LISTS", "lowerBtn"));
  EXPECT_EQ(found("Meridian_FindItemWithText('hello')"), Item("LISTS", "lowerText"));
}

TEST_F(InputApiTest, EnterEditFillsTheVarOfEveryStackedEditOfThatName) {
  PushMenuByName("LISTS");
  PushMenuByName("TOPMENU");
  // Lua tells typed and TYPED apart, so the first call has to fill two variables. The calls with
  // too few arguments come after it, and the check below shows that they leave 'abc' in place.
  Call("Meridian_EnterEdit('abc', 'Typed')\n"
       "Meridian_EnterEdit('x')\n"
       "Meridian_EnterEdit()");
  EXPECT_EQ(Number("typed == 'abc' and TYPED == 'abc' and 1 or 0"), 1);
  Call("Meridian_EnterEdit(42, 'typed')");
  // In Lua 42 == '42' is false, so this holds only when the number was stored as text.
  EXPECT_EQ(Number("typed == '42' and 1 or 0"), 1);
}

// World points reach the window through the visible area's view position,
// viewport rectangle and zoom.
TEST_F(InputApiTest, WorldPointsGoThroughTheViewportAndItsZoom) {
  auto game = std::make_unique<CMerGame>();
  AreaBuilder b;
  // The game only borrows the area, which the builder owns. The builder is destroyed before the
  // game, so the slot is cleared at the end of the test.
  game->m_gameAreas[0] = b.area.get();
  game->SetVisibleAreaIndex(0);
  CRecordingViewport& view = b.area->m_ownViewport;
  view.m_view = CPoint(100, 50);
  view.m_rect = CRect(10, 20, 650, 500);
  view.m_fZoom = 2.0f;
  Call("Meridian_ClickWorldAt(300, 201)");
  // 90 is the view's 100 less the rectangle's left 10, and 30 is 50 less 20. The click lands at
  // 210 / 2 = 105 and 171 / 2 = 85, the half pixel dropped.
  EXPECT_EQ(PushedClick(), CPoint((300 - 90) / 2, (201 - 30) / 2));
  view.m_fZoom = 0.0f;  // no factor to divide by: counts as 1
  Call("Meridian_HoverMouseOver(300.9, 200)");
  const std::vector<SDL_Event> e = Pushed();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].type, uint32_t(SDL_MOUSEMOTION));
  EXPECT_EQ(CPoint(e[0].motion.x, e[0].motion.y), CPoint(210, 170));
  EXPECT_EQ(e[0].motion.windowID, 1u);
  EXPECT_EQ(CPoint(e[0].motion.xrel, e[0].motion.yrel), CPoint(1, 1));
  // The area has no script runner: objects by name find nothing to click.
  Call("Meridian_ClickObjectInWorld('door')\n"
       "Meridian_HoverMouseOverObject('door')\n"
       "Meridian_LookAtObjectInWorld('door')");
  // A name that finds no object must neither push an event nor, for the look-at call, move the
  // view.
  EXPECT_TRUE(Pushed().empty());
  EXPECT_EQ(view.m_view, CPoint(100, 50));
  game->m_gameAreas[0] = nullptr;
}

}  // namespace
}  // namespace vortan::testing
