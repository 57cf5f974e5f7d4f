// Text edits through synthetic key and text events, the UTF-8 operations, templates and the UI edit mode.
#include "ui/MenuDraw.h"
#include "ui/MenuEditMode.h"
#include "ui/MenuInputTestSupport.h"
#include "ui/MenuKeyboard.h"
#include "ui/MenuTemplates.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// Drives text editing, template instances and the edit mode with synthetic events, then compares
// Lua variables and item fields. An edit's text lives in the Lua variable txt, while its cursor
// and selection live on the UiItem, so the tests can change either side between two events. Keys
// reach an edit only after its menu is pushed and the item focused, which FocusedEdit does in that
// order. The template and edit mode fixtures load their own menus, and the edit mode one also
// resets global state around each test.
class MenuKeyboardTest : public MenuInputTest {
 protected:
  // One edit of 200 x 40 at (0, 0) in the menu "A", focused at its end.
  UiItem* FocusedEdit(const std::string& text, const char* extra = "") {
    // The text is pasted into a quoted Lua string, so it must not hold a single quote, a backslash
    // or a line break. It is set before the focus because the cursor starts at its end: 2 for
    // "ab". Only r is defined as a colour.
    Run("txt = '" + text + "' changes = 0 fontcolors = { r = 'ff0000ff' }");
    EXPECT_TRUE(Load(std::string("menu { name 'A' edit { name 'e' area 0 0 200 40 var 'txt'"
                                 " actionalt 'changes = changes + 1' ") + extra + " } }"));
    Push("A");
    FocusMenuItemByName("e");
    EXPECT_TRUE(IsTextEditFocused());
    return Item("A", "e");
  }
  std::string Text() {
    lua_getglobal(L, "txt");
    // lua_tostring gives null for nil, and a std::string must not be built from null, so a missing
    // variable reads as "(nil)".
    std::string s = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(nil)";
    lua_pop(L, 1);
    return s;
  }
};

TEST_F(MenuKeyboardTest, Utf8OperationsCountCharacters) {
  const std::string e = "\xC3\xA9";  // é
  // The accented letter takes two bytes but counts once, so these four bytes have length 3.
  EXPECT_EQ(Utf8Length("a" + e + "b"), 3);
  EXPECT_EQ(Utf8InsertAt("ab", 1, e), "a" + e + "b");
  // A position past the end appends: 9 in a text of two characters acts like 2.
  EXPECT_EQ(Utf8InsertAt("ab", 9, "c"), "abc");
  // The numbers are a start and a count in characters, so a count of 1 removes both bytes of the
  // accented letter.
  EXPECT_EQ(Utf8DeleteRange("a" + e + "b", 1, 1), "ab");
  EXPECT_EQ(Utf8Substring("a" + e + "bc", 1, 2), e + "b");
  // A count of -1 copies through to the end of the text.
  EXPECT_EQ(Utf8Substring("a" + e + "bc", 2, -1), "bc");
  // Insertion refuses results over 8191 bytes; deletion and copies keep
  // longer texts whole.
  const std::string big(8191, 'x');
  EXPECT_EQ(Utf8InsertAt(big, 0, "y"), big);
  EXPECT_EQ(Utf8InsertAt(std::string(8190, 'x'), 0, "y").size(), 8191u);
  const std::string huge(40000, 'z');
  EXPECT_EQ(Utf8DeleteRange(huge + "ab", 40000, 1), huge + "b");
  EXPECT_EQ(Utf8Substring(huge, 0, -1).size(), 40000u);
}

TEST_F(MenuKeyboardTest, TwoByteCharacterAtCursorOneAndArrowKeys) {
  UiItem* e = FocusedEdit("ab");
  EXPECT_EQ(e->cursor, 2);
  EXPECT_EQ(host.modifierClears, 1);
  EXPECT_TRUE(host.textInput);
  Send(Key(SDLK_LEFT));
  EXPECT_EQ(e->cursor, 1);
  EXPECT_TRUE(Send(TextInput("\xC3\xA9")));
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xA9
  // escape.
  EXPECT_EQ(Text(), "a\xC3\xA9" "b");
  // The cursor counts characters, so two inserted bytes move it from 1 to 2.
  EXPECT_EQ(e->cursor, 2);
  EXPECT_EQ(Number("changes"), 1);
  Send(Key(SDLK_LEFT));
  EXPECT_EQ(e->cursor, 1);
  Send(Key(SDLK_END));
  EXPECT_EQ(e->cursor, 3);
  Send(Key(SDLK_RIGHT));
  EXPECT_EQ(e->cursor, 3);
  Send(Key(SDLK_HOME));
  EXPECT_EQ(e->cursor, 0);
  EXPECT_FALSE(Send(Key(SDLK_UP)));
}

TEST_F(MenuKeyboardTest, MaxcharsFiveKeepsFourBytes) {
  UiItem* e = FocusedEdit("abcd", "maxchars 5");
  Send(TextInput("e"));
  // With maxchars 5 a result of five bytes is already refused: 4 + 1 is not below 5, so the text
  // and the cursor at 4 stay.
  EXPECT_EQ(Text(), "abcd");
  EXPECT_EQ(e->cursor, 4);
  EXPECT_EQ(Number("changes"), 1);  // actionalt runs in every case
}

TEST_F(MenuKeyboardTest, ReturnEndsAOneLineEditAndBreaksAMultiLineOne) {
  UiItem* e = FocusedEdit("ab", "maxlines 1");
  EXPECT_TRUE(Send(Key(SDLK_RETURN)));
  EXPECT_FALSE(IsTextEditFocused());
  EXPECT_EQ(e->cursor, -1);
  EXPECT_FALSE(host.textInput);
  EXPECT_EQ(Text(), "ab");
  // FocusedEdit loads another menu named A, so the first is cleared. The old item pointer is not
  // used again before it is reassigned.
  ClearMenus();
  e = FocusedEdit("ab", "maxlines 3");
  EXPECT_TRUE(Send(Key(SDLK_RETURN)));
  EXPECT_TRUE(IsTextEditFocused());
  EXPECT_EQ(Text(), "ab\n");
  EXPECT_EQ(e->cursor, 3);
}

TEST_F(MenuKeyboardTest, EndingAnEditClosesAnOpenColourCode) {
  // What counts is whether a colour is still open at the end: "^-^r" opens one after the closing
  // code and gets another "^-". In "a^q" the letter q is no key of fontcolors, and the text stays
  // as it is.
  struct Case {
    const char* text;
    const char* stored;
  } cases[] = {{"^rred", "^rred^-"}, {"^rred^-", "^rred^-"}, {"plain", "plain"}, {"^-^r", "^-^r^-"}, {"a^q", "a^q"}};
  for (const Case& c : cases) {
    ClearMenus();
    FocusedEdit(c.text);
    EndTextEdit();
    EXPECT_EQ(Text(), c.stored) << c.text;
  }
}

TEST_F(MenuKeyboardTest, ClipboardBackspaceAndDelete) {
  UiItem* e = FocusedEdit("hello");
  SDL_SetClipboardText("keep");
  // Equal ends make an empty selection, and copying that must leave the clipboard alone. Reading
  // "keep" back also proves that the platform has a working clipboard; without one the copy and
  // paste checks are skipped.
  e->selectionStart = e->selectionEnd = 2;
  Send(Key(SDLK_c, KMOD_LCTRL));
  char* clip = SDL_GetClipboardText();
  const bool clipboardWorks = clip && std::string(clip) == "keep";
  SDL_free(clip);
  if (clipboardWorks) {
    // The selection end is exclusive: 1 to 3 of "hello" covers "el".
    e->selectionStart = 1;
    e->selectionEnd = 3;
    Send(Key(SDLK_c, KMOD_LCTRL));
    clip = SDL_GetClipboardText();
    EXPECT_STREQ(clip, "el");
    SDL_free(clip);
    e->cursor = 0;
    Send(Key(SDLK_v, KMOD_LCTRL));
    EXPECT_EQ(Text(), "elhello");
  }
  // Backspace at 0 changes nothing but rewrites the var and calls actionalt.
  Run("txt = 'hello' changes = 0");
  e->cursor = 0;
  // The selection must be empty here, because otherwise Backspace would remove the selected text
  // and not the character before the cursor.
  e->selectionStart = e->selectionEnd = 0;
  Send(Key(SDLK_BACKSPACE));
  EXPECT_EQ(Text(), "hello");
  EXPECT_EQ(Number("changes"), 1);
  e->cursor = 5;
  Send(Key(SDLK_BACKSPACE));
  EXPECT_EQ(Text(), "hell");
  EXPECT_EQ(e->cursor, 4);
  e->cursor = 0;
  Send(Key(SDLK_DELETE));
  EXPECT_EQ(Text(), "ell");
  // A selection goes as a whole.
  e->selectionStart = 0;
  e->selectionEnd = 2;
  e->cursor = 2;
  Send(Key(SDLK_BACKSPACE));
  EXPECT_EQ(Text(), "l");
  EXPECT_EQ(e->cursor, 0);
}

TEST_F(MenuKeyboardTest, EditActionDecidesAndAVarWithoutTextEditsEmpty) {
  Run("answer = 0");
  // The action's return value decides what happens to the input: 0 leaves the text alone and
  // reports the event as not handled, -1 leaves the text alone but takes the event, and 1 lets the
  // edit go ahead.
  UiItem* e = FocusedEdit("x", "action 'seen = key_pressed or letter_pressed return answer'");
  EXPECT_FALSE(Send(TextInput("y")));
  EXPECT_EQ(Text(), "x");
  // The comma expression pushes the global first and then yields the index -1, so the pop below
  // balances the stack.
  EXPECT_EQ(std::string(lua_tostring(L, (lua_getglobal(L, "seen"), -1))), "y");
  lua_pop(L, 1);
  // Both variables are set only while the action runs, so they are nil again by now.
  EXPECT_EQ(Number("key_pressed == nil and letter_pressed == nil and 1 or 0"), 1);
  Run("answer = -1");
  EXPECT_TRUE(Send(TextInput("y")));
  EXPECT_EQ(Text(), "x");
  Run("answer = 1 txt = nil");
  e->cursor = 7;  // past the text: held to its length
  EXPECT_TRUE(Send(TextInput("z")));
  EXPECT_EQ(Text(), "z");
}

TEST_F(MenuKeyboardTest, ClickOutsideEndsTheEditAndClearMenuFocusEndsItToo) {
  UiItem* e = FocusedEdit("ab");
  // The point lies outside the 200 x 40 edit. The press ends the edit but is still reported as not
  // handled.
  EXPECT_FALSE(Send(Down(500, 500)));
  EXPECT_FALSE(IsTextEditFocused());
  EXPECT_EQ(e->cursor, -1);
  FocusMenuItemByName("e");
  ClearMenuFocus();
  EXPECT_EQ(e->cursor, -1);
  EXPECT_FALSE(host.textInput);
}

// ---- templates ----

class MenuTemplateTest : public MenuInputTest {
 protected:
  void SetUp() override {
    MenuInputTest::SetUp();
    // The nested item comes first: its closing brace starts a fresh record
    // for the template's own attributes.
    ASSERT_TRUE(Load("menu { name 'T' template { button { area 0 0 20 30 action 'hit = instanceId' }"
                     " name 'TPL' area 0 0 0 0 } }\n"
                     "menu { name 'E' template { button { area 0 0 5 5 } name 'ONLY' } }"));
  }
  int Count(const char* menu, const char* tpl) {
    int n = 0;
    // Adds 1 for each match. Plain items have no templateName, so the null test must come before
    // the comparison; the template itself is not counted.
    for (UiItem* i = Menu(menu)->firstItem; i; i = i->next) n += i->templateName && std::string(i->templateName) == tpl;
    return n;
  }
};

TEST_F(MenuTemplateTest, InstancesWithOneIdMoveAndLeaveTogether) {
  UiItem* a = CreateTemplateInstance("TPL", 3, 10, 10);
  UiItem* b = CreateTemplateInstance("TPL", 3, 50, 50);
  UiItem* c = CreateTemplateInstance("TPL", 4, 90, 90, 10, 0);
  ASSERT_TRUE(a && b && c);
  // Without a size the instance gets the 20 x 30 of the nested button, as the template's own area
  // is empty. A given size is used as it stands, even a height of 0.
  EXPECT_EQ(a->width, 20);
  EXPECT_EQ(a->height, 30);
  EXPECT_EQ(c->width, 10);
  EXPECT_EQ(c->height, 0);
  EXPECT_EQ(CreateTemplateInstance("NONE", 1, 0, 0), nullptr);
  SetTemplateInstancePosition("TPL", 3, 200, 100);
  EXPECT_EQ(a->x, 200);
  EXPECT_EQ(b->y, 100);
  EXPECT_EQ(c->x, 90);
  // An instance takes input like any item.
  Push("T");
  // Both instances with id 3 now cover (200, 100) to (220, 130), so whichever takes the click, its
  // action stores 3.
  Click(205, 105);
  EXPECT_EQ(Number("hit"), 3);
  DestroyTemplateInstance("TPL", 3);
  EXPECT_EQ(Count("T", "TPL"), 1);
  // The item behind this pointer is gone, so it may only be handed to IsLiveItem and not
  // dereferenced.
  EXPECT_FALSE(IsLiveItem(a));
  EXPECT_TRUE(IsLiveItem(c));
  DestroyItemsByName("TPL");
  EXPECT_EQ(Count("T", "TPL"), 0);
  EXPECT_NE(Menu("T")->firstItem, nullptr);  // the template itself stays
}

TEST_F(MenuTemplateTest, DestroyingTheFirstItemOfAMenu) {
  // Make the instance the first item: take the template out of the list.
  UiMenu* e = Menu("E");
  UiItem* tpl = e->firstItem;
  // The instance is linked in after the template, so moving firstItem past the template makes the
  // instance the head of the list.
  CreateTemplateInstance("ONLY", 1, 0, 0);
  e->firstItem = tpl->next;
  tpl->next = nullptr;
  ASSERT_NE(e->firstItem, nullptr);
  DestroyTemplateInstance("ONLY", 1);
  EXPECT_EQ(e->firstItem, nullptr);
  // Links the template back in; otherwise the menu's list would no longer reach it at teardown.
  e->firstItem = tpl;
}

TEST_F(MenuTemplateTest, DestroyingACapturedHoveredDraggedInstanceLeavesNothingPointingAtIt) {
  Run("function seen() return 1 end");
  UiItem* a = CreateTemplateInstance("TPL", 7, 0, 0, 40, 40);
  Push("T");
  Send(Motion(5, 5));
  Send(Down(5, 5));
  UiInputState& s = InputState();
  // The press above sets the capture. Hover, drag and a queued tooltip are planted by hand, so
  // that a single destroy has to clear all of them.
  s.hovered = a;
  s.drag.item = a;
  s.drag.handler = &SlotDragHandler;
  s.drag.dropMenu = Menu("T");
  s.deferredTooltips.push_back({a, 0, 0, 40, 40, 255});
  ASSERT_EQ(s.capture.item, a);
  DestroyTemplateInstance("TPL", 7);
  EXPECT_EQ(s.capture.item, nullptr);
  EXPECT_EQ(s.hovered, nullptr);
  EXPECT_EQ(s.drag.item, nullptr);
  EXPECT_EQ(s.lastPressed, nullptr);
  EXPECT_TRUE(s.deferredTooltips.empty());
  // A named instance that a later load put into nameToItem leaves it too.
  UiItem* named = CreateTemplateInstance("TPL", 8, 0, 0);
  named->name = "named";
  BuildNameToItem();
  ASSERT_EQ(FindMenuItemByName("named"), named);
  DestroyTemplateInstance("TPL", 8);
  // The item must vanish from the C++ lookup and from the Lua table, which the next line reads
  // directly.
  EXPECT_EQ(FindMenuItemByName("named"), nullptr);
  EXPECT_EQ(Number("nameToItem.named == nil and 1 or 0"), 1);
  // Further events and a frame reach nothing freed (ASan watches).
  Send(Motion(6, 6));
  Send(Up(6, 6));
  Send(Tick());
  ClearMenuFocus();
}

// ---- the UI edit mode ----

int g_saves = 0;

// Swaps the write to disk for a counter, so the tests can tell how often a release saved.
class MenuEditModeTest : public MenuInputTest {
 protected:
  void SetUp() override {
    MenuInputTest::SetUp();
    g_saves = 0;
    // The counter is global because the lambda captures nothing. The increment makes the
    // comparison true, so each save reports success.
    SetEditModeSave([] { return ++g_saves > 0; });
    SetEditModeOption(1);
    EditModeState() = UiEditModeState{};
    ASSERT_TRUE(Load("menu { name 'A' label { name 'fixed' area 100 0 50 50 }"
                     " label { name 'moving' area 0 100 60 60 } }"));
    Push("A");
  }
  // The save function, the option and the edit state are global; left as they are, they would
  // carry edit mode into the next test.
  void TearDown() override {
    SetEditModeSave(nullptr);
    SetEditModeOption(-1);
    EditModeState() = UiEditModeState{};
    MenuInputTest::TearDown();
  }
};

TEST_F(MenuEditModeTest, F11IsInertWithTheOptionOff) {
  SetEditModeOption(0);
  // F11 toggles on the key's release, hence the false for down.
  EXPECT_FALSE(Send(Key(SDLK_F11, 0, false)));
  EXPECT_FALSE(EditModeState().on);
  SetEditModeOption(1);
  EXPECT_TRUE(Send(Key(SDLK_F11, 0, false)));
  EXPECT_TRUE(IsEditModeOn());
  EXPECT_TRUE(Send(Key(SDLK_F11, 0, false)));
  EXPECT_FALSE(IsEditModeOn());
}

TEST_F(MenuEditModeTest, MovingSnapsToASiblingEdgeUnlessShiftAndEdgesResize) {
  Send(Key(SDLK_F11, 0, false));
  UiItem* m = Item("A", "moving");
  // The item starts at x 0 and is grabbed at x 30, so the pointer's target is 30 plus the wanted
  // left edge: 133 asks for 103, which then snaps to the sibling's edge at 100.
  struct Case {
    uint16_t mod;
    int32_t toX, wantX;
  } cases[] = {
      {0, 30 + 103, 100},            // 3 pixels right of the sibling's left edge
      {KMOD_LSHIFT, 30 + 103, 103},  // Shift: neither even nor snapped
      {0, 30 + 51, 50},            // 50 + 60 = 110: near nothing, made even
  };
  for (const Case& c : cases) {
    // Each case starts from the same place, since the drag before it has moved the item.
    m->x = 0;
    m->y = 100;
    m->width = m->height = 60;
    host.mod = c.mod;
    Send(Motion(30, 130));
    Send(Down(30, 130));
    // The grab point is the middle of the 60 x 60 item, 30 from each side, so the whole item
    // moves. Further down, x 55 is only 5 from the right edge and grabs that edge alone.
    ASSERT_EQ(InputState().capture.editFlags, uint32_t(kEditWhole));
    Send(Motion(c.toX, 130));
    EXPECT_EQ(m->x, c.wantX) << c.toX << " mod " << c.mod;
    EXPECT_TRUE(Send(Up(c.toX, 130)));
  }
  EXPECT_EQ(g_saves, 3);  // each release writes the text back
  host.mod = 0;
  // The right edge dragged by 10 widens by 10.
  m->x = 0;
  m->y = 300;
  m->width = m->height = 60;
  Send(Motion(55, 330));
  Send(Down(55, 330));
  EXPECT_EQ(InputState().capture.editFlags, uint32_t(kEditRight));
  Send(Motion(65, 330));
  EXPECT_EQ(m->width, 70);
  EXPECT_EQ(m->x, 0);
  Send(Up(65, 330));
  // Ctrl+Z swaps back, a second one redoes.
  EXPECT_TRUE(Send(Key(SDLK_z, KMOD_LCTRL, false)));
  EXPECT_EQ(m->width, 60);
  Send(Key(SDLK_z, KMOD_LCTRL, false));
  EXPECT_EQ(m->width, 70);
}

TEST_F(MenuEditModeTest, SnapRules) {
  UiItem* m = Item("A", "moving");
  // The sibling spans x 100 to 150 and y 0 to 50, and the moving item is 60 x 60. Distances of 2
  // and 3 snap; y 10 stays because it is 10 from the top edge and its far side at 70 is 20 from
  // the bottom one.
  struct Case {
    int32_t x, y;
    bool moving;
    int32_t wantX, wantY;
  } cases[] = {
      {103, 10, true, 100, 10},   // onto the left edge
      {148, 10, true, 150, 10},   // onto the right edge
      {42, 10, true, 40, 10},     // its right edge (42 + 60) onto the sibling's left
      {42, 10, false, 42, 10},    // only a whole move snaps its far edge
      {10, 52, true, 10, 50},     // y onto the sibling's bottom
  };
  for (const Case& c : cases) {
    int32_t x = c.x, y = c.y;
    // x and y go in as the proposed place and come back snapped. The item gives its size, and its
    // own position is not what the test checks.
    SnapToSiblings(Menu("A"), m, x, y, c.moving);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
}

}  // namespace
}  // namespace vortan::testing
