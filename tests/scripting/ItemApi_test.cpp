// The item functions of the script API: look-ups, areas, scrolling, list heights, instances, movies, capture and focus.
#include <gtest/gtest.h>

#include "framework/resources/KeyFile.h"
#include "scripting/ApiTestSupport.h"
#include "support/ResourceFixtures.h"
#include "ui/MenuDraw.h"
#include "ui/MenuTemplates.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// The last item of the menu that is an instance of the template.
UiItem* LastInstance(UiMenu* menu, const char* tpl) {
  UiItem* found = nullptr;
  for (UiItem* i = menu->firstItem; i; i = i->next) {
    // Items that are no instances have a null templateName, and a std::string must not be built
    // from null, so the pointer is tested first. The walk goes on after a match, so the last one
    // wins; without a match the result is null.
    if (i->templateName && std::string(i->templateName) == tpl) found = i;
  }
  return found;
}

// Adds nothing to ApiTest: the tests load their own small menus. MovieApiTest derives from it for
// a tear-down of its own.
class ItemApiTest : public ApiTest {};

// The two look-ups differ on an unknown name: Meridian_FindUIItemByName gives a userdata that
// other functions have to refuse, Meridian_GetMenuItemByName gives nil. A script that tests the
// first one's result against nil learns nothing.
TEST_F(ItemApiTest, ItemArgumentsMustBeLiveItemsOfTheMenus) {
  ASSERT_TRUE(Load("menu { name 'M' button { name 'b' area 10 10 20 20 }"
                   " template { button { area 0 0 5 5 } name 'TPL' } }"));
  UiItem* b = Item("M", "b");
  ASSERT_NE(b, nullptr);
  b->clickable = IntValue(1);
  PushMenuByName("M");

  // A name no item has gives a light userdata (not nil) that is not enabled.
  Call("missing = Meridian_FindUIItemByName('nothing')\n"
       "missingKind = type(missing) == 'userdata' and missing ~= nil\n"
       "missingEnabled = Meridian_IsItemEnabled(missing)\n"
       "found = Meridian_FindUIItemByName('b')\n"
       "foundEnabled = Meridian_IsItemEnabled(found)\n"
       "byStack = Meridian_GetMenuItemByName('B') == found\n"
       "noneOnStack = Meridian_GetMenuItemByName('nothing') == nil");
  EXPECT_EQ(Number("missingKind and 1 or 0"), 1);
  EXPECT_EQ(Number("missingEnabled == false and 1 or 0"), 1);
  EXPECT_EQ(Number("foundEnabled == true and 1 or 0"), 1);
  EXPECT_EQ(Number("byStack and noneOnStack and 1 or 0"), 1);
  b->clickable = IntValue(0);
  EXPECT_EQ(Number("Meridian_IsItemEnabled(found) and 1 or 0"), 0);
  // An item without a clickable value counts as not enabled, just like one whose value is 0.
  b->clickable = nullptr;
  EXPECT_EQ(Number("Meridian_IsItemEnabled(found) and 1 or 0"), 0);
  // Enabled again, so that the address inside b can be refused only for being no item, not because
  // b is disabled.
  b->clickable = IntValue(1);

  // Addresses that are no live item record: inside a record, elsewhere, and
  // a destroyed instance. None is read through, enabled or clicked.
  int32_t elsewhere = 0;
  UiItem* instance = CreateTemplateInstance("TPL", 1, 0, 0);
  ASSERT_NE(instance, nullptr);
  instance->clickable = IntValue(1);
  // Four bytes into the record: close to a real item, but not the start of one, so comparing with
  // the exact addresses has to reject it.
  lua_pushlightuserdata(L, reinterpret_cast<char*>(b) + 4);
  lua_setglobal(L, "inside");
  lua_pushlightuserdata(L, &elsewhere);
  lua_setglobal(L, "elsewhere");
  lua_pushlightuserdata(L, instance);
  lua_setglobal(L, "instance");
  // Checked before the instance is destroyed, so the refusal below comes from its destruction. The
  // Lua global keeps the old address afterwards.
  EXPECT_EQ(Number("Meridian_IsItemEnabled(instance) and 1 or 0"), 1);
  DestroyTemplateInstance("TPL", 1);
  for (const char* forged : {"inside", "elsewhere", "instance", "42", "{}"}) {
    SCOPED_TRACE(forged);
    EXPECT_EQ(Number((std::string("Meridian_IsItemEnabled(") + forged + ") and 1 or 0").c_str()), 0);
    Call(std::string("Meridian_ClickItem(") + forged + ")");
    EXPECT_TRUE(Pushed().empty());
  }
  // A forged entry of nameToItem finds nothing either.
  Call("nameToItem.b = elsewhere\n"
       "areaResults = select('#', Meridian_GetArea('b'))");
  EXPECT_EQ(Number("areaResults"), 0);
  // Shows that nothing was written through the address either.
  EXPECT_EQ(elsewhere, 0);
}

TEST_F(ItemApiTest, SetAreaKeepsNilFieldsAndStoresZeroForAbsentOnes) {
  ASSERT_TRUE(Load("menu { name 'M' label { name 'l' area 1 2 3 4 } }"));
  UiItem* l = Item("M", "l");
  // An explicit nil keeps a field, so x and y stay 1 and 2. Arguments left off the end are a
  // different case and store 0, as the next two calls show.
  Call("Meridian_SetArea('l', nil, nil, 300, 40)");
  EXPECT_EQ((std::vector<int32_t>{l->x, l->y, l->width, l->height}), (std::vector<int32_t>{1, 2, 300, 40}));
  // Fractions are cut towards zero: 7.9 gives 7 and -2.9 gives -2, not -3.
  Call("Meridian_SetArea('l', 7.9, -2.9)");
  EXPECT_EQ((std::vector<int32_t>{l->x, l->y, l->width, l->height}), (std::vector<int32_t>{7, -2, 0, 0}));
  Call("Meridian_SetArea('l')");
  EXPECT_EQ((std::vector<int32_t>{l->x, l->y, l->width, l->height}), (std::vector<int32_t>{0, 0, 0, 0}));
  // Numbers too large for 32 bits are held at the limits; a NaN and a text that is no number both
  // store 0.
  Call("Meridian_SetArea('l', 1e300, -1e300, 0/0, 'x')");
  EXPECT_EQ((std::vector<int32_t>{l->x, l->y, l->width, l->height}),
            (std::vector<int32_t>{INT32_MAX, INT32_MIN, 0, 0}));
  Call("x, y, w, h = Meridian_GetArea('l')");
  EXPECT_EQ(Number("x"), INT32_MAX);
}

TEST_F(ItemApiTest, SetScrollTopHoldsTheContentsEndAtTheItemsBottom) {
  ASSERT_TRUE(Load("menu { name 'M' text { name 't' area 0 0 10 100 } }"));
  UiItem* t = Item("M", "t");
  struct Case {
    int32_t content, top, offset;
  };
  // The offset is the larger of -top and the item's height less the content. For 400 of content in
  // 100 the limit is -300, so 299 passes as -299 and 301 is held. Content of 50 is shorter than
  // the item, and 100 - 50 = 50 moves it down until its end meets the bottom.
  for (const Case& c : {Case{50, 0, 50}, Case{400, 350, -300}, Case{400, 0, 0}, Case{400, 299, -299},
                        Case{400, 301, -300}}) {
    SCOPED_TRACE(c.content * 1000 + c.top);
    t->contentHeight = c.content;
    Call("Meridian_SetScrollTop('t', " + std::to_string(c.top) + ")");
    EXPECT_EQ(t->scrollOffset, c.offset);
  }
}

TEST_F(ItemApiTest, ListHeightSumsTheRowsAndLeavesTheRowGlobals) {
  ASSERT_TRUE(Load("menu { name 'L' list { column { width 100 label { area 0 0 -1 -1 } }"
                   " name 'l' area 0 0 200 100 rowheight 20 table 'rows' }"
                   " list { column { width 100 label { area 0 0 -1 -1 } }"
                   " name 'bad' area 0 0 200 100 rowheight 20 table 'noRows()' } }"));
  Run("rows = { 'a', 'b', 'c', 'd', 'e', 'f', 'g' }");
  // Seven rows of 20 make 140. The walk over the rows leaves both row globals and the list's
  // rowInProgress at the last row, 7, so a script that needs their earlier values must save them
  // first.
  Call("h = Meridian_GetListHeight('l')");
  EXPECT_EQ(Number("h"), 140);
  EXPECT_EQ(Number("rowSelected"), 7);
  EXPECT_EQ(Number("rowNumber"), 7);
  EXPECT_EQ(Item("L", "l")->rowInProgress, 7);
  // A table function that fails is logged and counts as no rows.
  lines.clear();
  // noRows is not defined, so calling it raises a Lua error. That list still gives a height of 0,
  // while a name no item has gives no value at all, which select('#') tells apart.
  Call("bad = Meridian_GetListHeight('bad')\n"
       "none = select('#', Meridian_GetListHeight('nothing'))");
  EXPECT_EQ(Number("bad"), 0);
  EXPECT_EQ(Number("none"), 0);
  EXPECT_GE(LogCount("noRows"), 1) << Log();
}

TEST_F(ItemApiTest, InstanceAnimationPlacesTheInstanceInItsListsRow) {
  ASSERT_TRUE(Load("menu { name 'T' template { button { area 0 0 5 5 } name 'TPL' }"
                   " list { column { width 100 label { area 0 0 -1 -1 } } name 'l' area 30 40 200 100 } }"));
  UiItem* l = Item("T", "l");
  l->selectedRow = 3;
  l->scrollOffset = -10;
  // New instances take their id from this global, which is why 9 is expected below and passed to
  // Meridian_DestroyAnimation.
  Run("currentAnimationID = 9");
  struct Case {
    int32_t rowHeight, rowWidth, row, x, y;
  };
  // Arguments x 5, y 6, width 7, height 8.
  for (const Case& c : {
           Case{20, 0, -1, 5 + 30, 6 + (6 + 8) * 2 - 10 + 40},  // row -1: the selected row
           Case{20, 0, 2, 5 + 30, 6 + (6 + 8) * 1 - 10 + 40},
           Case{0, 20, 2, 5 + (5 + 7) * 1 - 10 + 30, 6 + 40},  // a horizontal list
           Case{0, 0, 2, 5 + 30, 6 + 40},
       }) {
    SCOPED_TRACE(c.rowHeight * 100 + c.rowWidth * 10 + c.row);
    l->rowHeight = c.rowHeight;
    l->rowWidth = c.rowWidth;
    Call("Meridian_InstanceAnimation('TPL', 'ignored', 5, 6, 7, 8, 'l', " + std::to_string(c.row) + ")");
    UiItem* i = LastInstance(Menu("T"), "TPL");
    ASSERT_NE(i, nullptr);
    EXPECT_EQ((std::vector<int32_t>{i->instanceId, i->x, i->y, i->width, i->height}),
              (std::vector<int32_t>{9, c.x, c.y, 7, 8}));
    // Destroyed within the case, so that LastInstance cannot find an older instance in the next
    // one.
    Call("Meridian_DestroyAnimation('TPL', 9)");
    EXPECT_EQ(LastInstance(Menu("T"), "TPL"), nullptr);
  }
  // Without a list the point stays; a size of 0 keeps the template's.
  Call("Meridian_InstanceAnimation('TPL', '', 11, 12, 0, 0, 'nothing', 1)");
  UiItem* i = LastInstance(Menu("T"), "TPL");
  ASSERT_NE(i, nullptr);
  EXPECT_EQ((std::vector<int32_t>{i->x, i->y, i->width, i->height}), (std::vector<int32_t>{11, 12, 5, 5}));
  // Reading backwards stops at the call's first argument: with fewer than
  // eight the template name is missing and nothing is made or destroyed.
  Call("Meridian_InstanceAnimation('', 5, 6, 7, 8, 'l', -1)\n"
       "Meridian_InstanceAnimation()\n"
       "Meridian_DestroyAnimation(9)\n"
       "Meridian_DestroyAnimation()");
  // Counts the instances of any template: only the one made above is left, so the short calls
  // neither added one nor took it away.
  int n = 0;
  for (UiItem* it = Menu("T")->firstItem; it; it = it->next) n += it->templateName != nullptr;
  EXPECT_EQ(n, 1);
  Call("Meridian_DestroyAnimation('TPL', 9)");
  EXPECT_EQ(LastInstance(Menu("T"), "TPL"), nullptr);
}

// An instance whose Lua makes more instances of its own template doubles
// them every frame: they stop at the bound with one line, and every frame
// returns. An instance whose Lua destroys it while it is drawn is not read
// again.
TEST_F(ItemApiTest, InstancesMadeOrDestroyedWhileTheMenuDrawsKeepTheFrameBounded) {
  // Both functions change the menu's item list while DrawMenus is walking it, because the labels'
  // text is worked out during the draw. The returned strings only give the labels something to
  // show.
  Run("function spawn() Meridian_InstanceAnimation('TPL', '', 0, 0, 0, 0, '', 1) return 'x' end\n"
      "function vanish() Meridian_DestroyAnimation('GONE', 2) return 'y' end");
  ASSERT_TRUE(Load("menu { name 'T' template { label { area 0 0 5 5 text lua 'spawn()' } name 'TPL' } "
                   "template { label { area 0 0 5 5 text lua 'vanish()' } name 'GONE' } }"));
  Run("currentAnimationID = 1");
  Call("Meridian_InstanceAnimation('TPL', '', 0, 0, 0, 0, '', 1)");
  Push("T");
  auto instances = [&](const char* name) {
    int n = 0;
    for (UiItem* it = Menu("T")->firstItem; it; it = it->next) n += it->templateName && !strcmp(it->templateName, name);
    return n;
  };
  // The count goes from 1 to 4096 in twelve doublings, and one more frame sees it unchanged, so
  // about 13 frames are expected. The limit of 20 ends the loop if the count keeps growing.
  int frames = 0;
  for (int last = -1; instances("TPL") != last && frames < 20; ++frames) {
    last = instances("TPL");
    DrawMenus();
  }
  EXPECT_EQ(instances("TPL"), ui::kMaxTemplateInstances);
  EXPECT_LE(frames, 15);
  // Many instances are refused in the last frames, but the log gets a single line.
  EXPECT_EQ(LogCount("Menu \"T\", template \"TPL\": instance refused, it has 4096 already"), 1) << Log();
  // The spawned instances all took id 1, as currentAnimationID did not change, so one call removes
  // them all.
  Call("Meridian_DestroyAnimation('TPL', 1)");
  EXPECT_EQ(instances("TPL"), 0);
  Run("currentAnimationID = 2");
  Call("Meridian_InstanceAnimation('GONE', '', 0, 0, 0, 0, '', 1)\n"
       "Meridian_InstanceAnimation('GONE', '', 0, 0, 0, 0, '', 1)");
  // Two instances share id 2, so the first one drawn destroys itself and the other, which the draw
  // had yet to reach.
  ASSERT_EQ(instances("GONE"), 2);
  DrawMenus();
  EXPECT_EQ(instances("GONE"), 0);
}

class MovieApiTest : public ItemApiTest {
 protected:
  void TearDown() override {
    // The item holds a plain pointer to the resource, so it is cleared before the table is reset
    // and the menus are torn down. The item can be missing when a test stops before its menu is
    // loaded.
    if (UiItem* mv = Item("M", "mv")) mv->currentMovie = nullptr;
    dimmResetResourceTable();
    ItemApiTest::TearDown();
  }
};

TEST_F(MovieApiTest, PlayMovieUnloadsTheOldMovieAndIgnoresAMissingOne) {
  ASSERT_TRUE(Load("menu { name 'M' movie { name 'mv' area 0 0 10 10 } }"));
  UiItem* mv = Item("M", "mv");
  mv->loop = 1;
  // Four bytes are enough, since the test looks only at whether the data is loaded and no frame is
  // drawn.
  const Bytes junk{1, 2, 3, 4};
  CResource* a = RegisterResource("MOVA", 1023, junk);
  CResource* b = RegisterResource("MOVB", 1023, junk);
  ASSERT_TRUE(a && b);
  Call("Meridian_PlayMovie('MOVA', 'mv')");
  EXPECT_EQ(mv->currentMovie, a);
  EXPECT_NE(a->m_data, nullptr);
  // Resource names match in any letter case: 'movb' finds MOVB.
  Call("Meridian_PlayMovie('movb', 'mv')");
  EXPECT_EQ(mv->currentMovie, b);
  EXPECT_EQ(a->m_data, nullptr);  // unloaded first
  EXPECT_NE(b->m_data, nullptr);
  // An unknown movie, an unknown item, a missing item name and a table as the movie name all leave
  // the current movie playing, and MOVA stays unloaded.
  Call("Meridian_PlayMovie('NONE', 'mv')\n"
       "Meridian_PlayMovie('MOVA', 'nothing')\n"
       "Meridian_PlayMovie('MOVA')\n"
       "Meridian_PlayMovie({}, 'mv')");
  EXPECT_EQ(mv->currentMovie, b);
  EXPECT_EQ(a->m_data, nullptr);
  Call("Meridian_StopMovie('mv')");
  EXPECT_EQ(mv->currentMovie, nullptr);
  EXPECT_EQ(b->m_data, nullptr);
  // Stopping with no movie set has to pass without an error.
  Call("Meridian_StopMovie('mv')");
}

TEST_F(ItemApiTest, OnlyAnEditHoldingTheCaptureHasTheFocus) {
  ASSERT_TRUE(Load("menu { name 'M' edit { name 'e' area 0 0 50 10 var 'ev' }"
                   " slider { name 's' area 0 20 50 10 } handle { name 'h' area 0 40 10 10 } }"));
  PushMenuByName("M");
  // The answer is the number 0 or 1, not a boolean. Lua treats 0 as true, so scripts have to
  // compare it.
  EXPECT_EQ(Number("Meridian_TextEditHasFocus()"), 0);
  Call("Meridian_StartItemCapture('h')");
  EXPECT_EQ(InputState().capture.item, Item("M", "h"));
  EXPECT_EQ(InputState().capture.menu, Menu("M"));
  EXPECT_EQ(Number("Meridian_TextEditHasFocus()"), 0);
  // A slider can hold the capture as well, so a capture alone does not mean that text is being
  // typed.
  InputState().capture.item = Item("M", "s");
  EXPECT_EQ(Number("Meridian_TextEditHasFocus()"), 0);
  Call("Meridian_FocusTextEdit('e')");
  EXPECT_EQ(Number("Meridian_TextEditHasFocus()"), 1);
  // Set by hand to show that ending the capture also forgets the hovered item.
  InputState().hovered = Item("M", "s");
  Call("Meridian_StopItemCapture()");
  EXPECT_EQ(InputState().capture.item, nullptr);
  EXPECT_EQ(InputState().hovered, nullptr);
  EXPECT_EQ(Number("Meridian_TextEditHasFocus()"), 0);
}

TEST_F(ItemApiTest, MousePositionIsRelativeToTheTopMenusCentredBox) {
  ASSERT_TRUE(Load("menu { name 'M' label { area 0 0 200 100 } }"));
  Call("none = select('#', Meridian_GetMousePosition())\n"
       "noFont = Meridian_GetContentHeight('NOFONT', 100, 'text', 10, 0)");
  EXPECT_EQ(Number("none"), 0);  // no menu on the stack
  EXPECT_EQ(Number("noFont"), -1);
  PushMenuByName("M");
  Send(Motion(300, 200));
  UiMenu* m = Menu("M");
  // With a size of 0 the formula below would hold for a menu that had not been measured yet.
  ASSERT_GT(m->width, 0);
  ASSERT_GT(m->height, 0);
  Call("x, y = Meridian_GetMousePosition()");
  // The box is centred in 1024 by 768. For a width of 200 its left edge is at 412, so x is 300 -
  // 412 = -112: points left of or above the box are negative.
  EXPECT_EQ(Number("x"), 300 - (1024 - m->width) / 2);
  EXPECT_EQ(Number("y"), 200 - (768 - m->height) / 2);
}

}  // namespace
}  // namespace vortan::testing
