// The .menu scanner, the parser's error handling and what the rule actions build.
#include <cstring>

#include "ui/MenuLexer.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// One token the scanner returned. Its line is the running line counter as it stood when the token
// had been read, not where the token began.
struct Scanned {
  int32_t code;
  std::string text;
  int32_t line;
};

// Feeds the scanner the rest of the text on each round and moves on by what it consumed. A code of
// 0 means the call passed over text that yields no token, such as a comment, so it is left out of
// the result. The keywords are sorted first, before the first word is looked up.
std::vector<Scanned> Scan(const std::string& text) {
  SortMenuKeywords();
  std::vector<Scanned> out;
  int32_t line = 0;
  size_t offset = 0;
  while (offset < text.size()) {
    int32_t start = 0, length = 0, advance = 0;
    int32_t code = MenuLexNextToken(text.data() + offset, text.size() - offset, start, length, advance, line);
    // The scanner reports start relative to the pointer it was given, so offset has to be added to
    // find the token in the whole text.
    if (code != 0) out.push_back({code, text.substr(offset + size_t(start), size_t(length)), line});
    // Each call has to consume something: offset moves only by advance, and the loop ends only at
    // the end of the text.
    EXPECT_GT(advance, 0);
    offset += size_t(advance);
  }
  return out;
}

// Joins tokens as "code:text " with a blank after the last one too, which is why the non-empty
// expected strings end in a blank.
std::string Codes(const std::vector<Scanned>& tokens) {
  std::string s;
  for (const Scanned& t : tokens) s += std::to_string(t.code) + ":" + t.text + " ";
  return s;
}

TEST_F(MenuTest, ScannerTokens) {
  // 64 characters that begin with a keyword: the word has to come back whole and as code 5,
  // neither cut short nor taken for "menu".
  const std::string longWord = "menu" + std::string(60, 'x');
  // Words and quoted strings share code 5, and a keyword keeps the spelling it was written in. A
  // word may contain digits but not start with one, so 12ab splits while ab12 stays whole.
  // Underscores, unknown characters and bytes above 127 separate words without a token. The zero
  // byte does so as well, and that case passes its length because a plain literal would end there.
  struct Case {
    std::string text;
    std::string tokens;
  } cases[] = {
      {"IGNOREesc ignoreEsc iGnOrEeSc", "16:IGNOREesc 16:ignoreEsc 16:iGnOrEeSc "},
      {"my_list", "5:my 21:list "},
      {"12ab ab12", "125:12 5:ab 5:ab12 "},
      {"- 5 -7", "126:- 125:5 126:- 125:7 "},
      {"name -- the rest { } \"x\"\nmenu", "4:name 1:menu "},
      {"label --", "18:label "},
      {"'a''b' \"c\"", "5:a 5:b 5:c "},
      {"'open to the end", "5:open to the end "},
      {"``{``}", "2:{ 3:} "},
      {"transparent usealpha", "51:transparent 51:usealpha "},
      {longWord, "5:" + longWord + " "},
      {"\x80\xC3\xA9menu ~ $", "1:menu "},
      {std::string("a\0b", 3), "5:a 5:b "},
  };
  for (const Case& c : cases) EXPECT_EQ(Codes(Scan(c.text)), c.tokens) << c.text;
  // The counter after each scan: line feeds inside a string count too.
  std::vector<Scanned> lined = Scan("one\ntwo\nthree 'a\nb' c");
  ASSERT_EQ(lined.size(), 5u);
  // The counter starts at 0, so the two line feeds before "three" give 2, and the one inside the
  // quoted string brings it to 3.
  EXPECT_EQ(lined[2].line, 2);
  EXPECT_EQ(lined[3].line, 3);
  EXPECT_TRUE(lines.empty()) << Log();
}

TEST_F(MenuTest, KeywordTableHasEveryCodeButTheTwoPlaceholders) {
  SortMenuKeywords();
  // Indexed by keyword code, 0 to 128. Several words may share a code, as "transparent" and
  // "usealpha" share 51, so codes are marked here rather than words counted.
  bool seen[129] = {};
  for (size_t i = 0; i < MenuKeywordCount(); ++i) {
    const MenuKeyword& k = MenuKeywords()[i];
    EXPECT_EQ(FindMenuKeyword(k.word, strlen(k.word)), k.code) << k.word;
    seen[k.code] = true;
  }
  // No keyword may claim these: the scanner gives 2 and 3 to the braces, 5 to words and strings,
  // 125 to numbers and 126 to the minus sign.
  for (int32_t code : {2, 3, 5, 90, 125, 126, 128}) EXPECT_FALSE(seen[code]) << code;
  int32_t count = 0;
  for (bool s : seen) count += s;
  // Codes 1 to 128 less the seven above.
  EXPECT_EQ(count, 121);
}

TEST_F(MenuTest, InlineLuaRunsAsItIsMetAndReportsItsErrors) {
  // A failing inline block does not fail the load: it is logged and the text after it is still
  // parsed. The first block has to run before the label's text is evaluated, since that text calls
  // shown().
  ASSERT_TRUE(Load("`function shown() return 3 end`\n"
                   "menu { name 'A' label { name 'l' text lua 'shown()' area 0 0 1 1 } }\n"
                   "`this is not lua`\n"
                   "`error('at run time')`\n"
                   "`\x1bLua binary`\n"));
  EXPECT_STREQ(GetItemStringAttr(Item("A", "l")->text), "3");
  EXPECT_EQ(LogCount("Err: [string \"menu\"]:1:"), 1) << Log();
  // An error at run time is reported with the source of the block as well as with Lua's message.
  EXPECT_EQ(LogCount("with inline lua: error('at run time')"), 1) << Log();
  EXPECT_EQ(LogCount("Error [[string \"menu\"]:1: at run time]"), 1) << Log();
  EXPECT_EQ(LogCount("Err: attempt to load a binary chunk"), 1) << Log();
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(MenuTest, SyntaxErrorsNameTokenAndPosition) {
  // Lines and characters in a report count from 1: "menu {" and four blanks put "bogus" at
  // character 11, and the end of input is one past the last character. For the silent drop, "name
  // 'B'" is two shifts after the first report, too few for a second one; "name 'B' panel 2" makes
  // four.
  struct Case {
    std::string text;
    std::vector<std::string> reports;
  } cases[] = {
      {"menu {    bogus 'A' label { area 0 0 1 1 } }", {"[bogus] on line 1, character 11"}},
      // Item before attributes: one report, the rest dropped until "name"
      // fits again, so the second block's attributes finish the menu.
      {"menu { label { area 0 0 1 1 } }\nmenu { name 'B' label { area 0 0 1 1 } }",
       {"[label] on line 1, character 8"}},
      {"menu { name 'A' list { area 0 0 1 1 } }", {"[area] on line 1, character 24"}},
      // Within three shifts of a report a bad token is dropped silently...
      {"menu { name 'A' left name 'B' left label { area 0 0 1 1 } }", {"[left] on line 1, character 17"}},
      // ...after three it is reported again.
      {"menu { name 'A' left name 'B' panel 2 left label { area 0 0 1 1 } }",
       {"[left] on line 1, character 17", "[left] on line 1, character 39"}},
      {"menu { name 'A'\n  label { area 0 0 1 1 }", {"[end of input] on line 2, character 25"}},
  };
  for (const Case& c : cases) {
    lines.clear();
    Load(c.text);
    // The total is compared first, so a report that should have been held back fails the case even
    // when the expected ones are there.
    ASSERT_EQ(LogCount("Invalid token in menu: "), int(c.reports.size())) << c.text << "\n" << Log();
    for (const std::string& r : c.reports) EXPECT_EQ(LogCount(r), 1) << c.text << "\n" << Log();
    ClearMenus();
  }
}

TEST_F(MenuTest, ErrorRecoveryKeepsEarlierAndLaterMenus) {
  ASSERT_TRUE(Load("menu { name 'A' label { area 0 0 1 1 } }\n"
                   "menu { name 'Bad' label { area 0 0 1 1 } stray }\n"
                   "menu { name 'C' label { area 0 0 1 1 } }\n"));
  EXPECT_NE(Menu("A"), nullptr);
  EXPECT_NE(Menu("C"), nullptr);
  // The stray word follows a finished label, so the menu around it is kept too.
  EXPECT_NE(Menu("Bad"), nullptr);
  EXPECT_EQ(LogCount("Invalid token in menu: [stray] on line 2"), 1) << Log();
}

TEST_F(MenuTest, DeepNumberOverflowsTheStackSilently) {
  std::string minus;
  // The blank after each sign matters, as two adjacent minus signs would start a comment. The
  // signs pile up on the parser's stack until the number arrives.
  for (int i = 0; i < 150; ++i) minus += "- ";
  ASSERT_TRUE(Load("menu { name 'A' offset " + minus + "5 0 label { area 0 0 1 1 } }\n"
                   "menu { name 'B' label { area 0 0 1 1 } }\n"));
  EXPECT_EQ(Menu("A"), nullptr);
  EXPECT_NE(Menu("B"), nullptr);
  // The overflow says nothing; what is left of the broken menu is one
  // syntax error at its first token after the stack was emptied.
  EXPECT_LE(LogCount("Invalid token in menu"), 1) << Log();
  // Nothing but syntax errors may be in the log, so a message about the overflow itself would fail
  // here.
  EXPECT_EQ(int(lines.size()), LogCount("Invalid token in menu")) << Log();
}

TEST_F(MenuTest, MenuAttributes) {
  ASSERT_TRUE(Load("menu { name 'A' align center bottom offset -3 4 size 10 20 ignoreEsc modal "
                   "label { area 0 0 1 1 } }\n"
                   "menu { name 'B' modal lua 'x' opacity lua '0.5' enabled 'true' label { area 0 0 1 1 } }"));
  UiMenu* a = Menu("A");
  EXPECT_EQ(a->alignH, 2);
  EXPECT_EQ(a->alignV, 1);
  EXPECT_EQ(a->offsetX, -3);
  EXPECT_EQ(a->offsetY, 4);
  EXPECT_EQ(a->ignoreEsc, 1);
  ASSERT_NE(a->modal, nullptr);
  // A bare "modal" is stored as the integer 1, while "modal lua" keeps an expression to evaluate.
  EXPECT_EQ(a->modal->kind, kValueInt);
  EXPECT_EQ(a->modal->number, 1);
  EXPECT_EQ(Menu("B")->modal->kind, kValueLua);
  EXPECT_DOUBLE_EQ(GetItemFloatAttr(Menu("B")->opacity), 0.5);
  EXPECT_EQ(CallLuaRefNumber(Menu("B")->enabled), 1);
}

TEST_F(MenuTest, ItemAttributesAndNesting) {
  // The second key is the string '3', so "highlight color 3" finds its colour by the digits as
  // text.
  Run("fontcolors = { red = 'ff0000ff', ['3'] = '00ff00ff' }");
  const std::string text =
      "menu { name 'A'\n"
      "  label { name 'twice' area 1 2 3 4 area 5 6 7 8 }\n"
      "  button { area 9 8 7 6 label { name 'inner' } name 'outer' action 'clicked = 1' tooltip 'tip' }\n"
      "  label { name 'c' text color 255 0 0 255 fill 'red' highlight color 3 hidehighlight }\n"
      "  label { name 'neg' area -   5 1 2 3 pad 1 2 3 4 rectangle 2 text upper }\n"
      "  label { name 'big' rectangle 2147483647 }\n"
      "  list { column { width 40 label { area 0 0 1 1 } } name 'l' rowheight 12 table 'rows' }\n"
      "}";
  ASSERT_TRUE(Load(text));
  UiItem* twice = Item("A", "twice");
  EXPECT_EQ(twice->x, 5);
  EXPECT_EQ(twice->height, 8);
  // The recorded span covers the four numbers of the last area, without the keyword. The rewrite
  // of the menu text replaces this span.
  EXPECT_EQ(text.substr(size_t(twice->areaOffset), size_t(twice->areaLength)), "5 6 7 8");
  EXPECT_EQ(twice->highlightShown, 1);

  UiItem* outer = Item("A", "outer");
  ASSERT_NE(outer->nested, nullptr);
  EXPECT_STREQ(outer->nested->name, "inner");
  EXPECT_EQ(outer->nested->x, 9);  // the attributes before it are the label's
  // The button's only area went to the nested label, so the button keeps zeros.
  EXPECT_EQ(outer->areaOffset, 0);
  EXPECT_EQ(outer->x, 0);
  EXPECT_STREQ(GetItemStringAttr(outer->tooltip), "tip");
  CallLuaRef(outer->action);
  EXPECT_EQ(Number("clicked"), 1);

  UiItem* c = Item("A", "c");
  // Compared as unsigned because a colour with its top bit set does not fit a signed 32-bit
  // integer. Four components and a name from fontcolors lead to the same value.
  EXPECT_EQ(uint32_t(c->textColor->number), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(c->fill->number), 0xFF0000FFu);
  EXPECT_EQ(uint32_t(c->highlightColor->number), 0x00FF00FFu);
  EXPECT_EQ(c->highlightShown, 0);

  UiItem* neg = Item("A", "neg");
  EXPECT_EQ(neg->x, -5);
  // The span starts at the minus sign and includes the blanks after it.
  EXPECT_EQ(text.substr(size_t(neg->areaOffset), size_t(neg->areaLength)), "-   5 1 2 3");
  // Counted from 0: the label is on the fifth line of the text.
  EXPECT_EQ(neg->areaLine, 4);
  EXPECT_EQ(neg->padRight, 3);
  // The style is stored one higher than written, 2 as 3. INT32_MAX has no room for that and is
  // held.
  EXPECT_EQ(neg->rectangle, 3);
  EXPECT_EQ(Item("A", "big")->rectangle, INT32_MAX);  // the largest style stays the largest
  EXPECT_EQ(neg->upper, 1);

  UiItem* list = Item("A", "l");
  EXPECT_EQ(list->kind, kList);
  ASSERT_NE(list->columns, nullptr);
  EXPECT_EQ(GetItemIntAttr(list->columns->width), 40);
  ASSERT_NE(list->listTag, 0u);
  char rows[32];
  // A list with a table gets a global Lua table named "list" followed by its tag in lower-case
  // hexadecimal.
  snprintf(rows, sizeof rows, "list%x", list->listTag);
  lua_getglobal(L, rows);
  EXPECT_TRUE(lua_istable(L, -1)) << rows;
  lua_pop(L, 1);
  EXPECT_TRUE(lines.empty()) << Log();
}

TEST_F(MenuTest, StylesSlotsAndHighlightGroups) {
  Run("fontcolors = { gold = 'ffd0a000' }\n"
      "styles = { title = { color = 'gold', font = 'FONTA', point = 14.7, halign = 'right', valign = 'bottom',"
      " upper = false, pad = { 1, 2, 3, 4 } } }\n"
      "inv = { { valid = true, id = 9, item = { icon = 'ICO', count = 5 } } }\n"
      "function Meridian_SwapSlot(id) swapped = id end");
  ASSERT_TRUE(Load("menu { name 'A'\n"
                   "  label { name 's' text style 'title' }\n"
                   "  label { name 'm' text point 9 text style 'missing' }\n"
                   "  slot { name 'slot' slotinfo 'inv[1]' highlightgroup 'group' }\n"
                   "  slot { name 'other' highlightgroup 'group' }\n"
                   "}"));
  UiItem* s = Item("A", "s");
  EXPECT_EQ(uint32_t(s->textColor->number), 0xFFD0A000u);
  EXPECT_STREQ(s->font, "FONTA");
  // The fraction is cut off, 14.7 to 14.
  EXPECT_EQ(s->point, 14);
  EXPECT_EQ(s->textAlignH, 1);
  EXPECT_EQ(s->textAlignV, 1);
  EXPECT_EQ(s->upper, 1);
  EXPECT_EQ(s->padBottom, 4);
  ASSERT_NE(Item("A", "m"), nullptr) << Log();
  // An unknown style costs one log line; the item and the point size set before it stay.
  EXPECT_EQ(Item("A", "m")->point, 9);
  EXPECT_EQ(LogCount("missing"), 1);

  UiItem* slot = Item("A", "slot");
  // Icon, count, enabled and action all come from the inventory entry that slotinfo names, and the
  // action passes that entry's id, 9.
  EXPECT_STREQ(GetItemStringAttr(slot->icon), "ICO");
  EXPECT_EQ(GetItemIntAttr(slot->count), 5);
  EXPECT_EQ(CallLuaRefNumber(slot->enabled), 1);
  CallLuaRef(slot->action);
  EXPECT_EQ(Number("swapped"), 9);
  lua_getglobal(L, "group");
  // The group is a Lua global that holds its first item; the second slot does not replace it.
  EXPECT_EQ(lua_touserdata(L, -1), slot);
  lua_pop(L, 1);
}

TEST_F(MenuTest, FailingGeneratedFunctionIsReportedOnceAndFailsEachCall) {
  // Unlike an inline block, a function that does not compile makes the load return false and hands
  // back the message in error instead of logging it. The menus are still built.
  EXPECT_FALSE(Load("menu { name 'A' label { name 'l' area 0 0 1 1 action 'this is )' } }\n"
                    "menu { name 'B' label { area 0 0 1 1 } }"));
  EXPECT_NE(error.find("syntax error"), std::string::npos) << error;
  EXPECT_NE(Menu("B"), nullptr);
  EXPECT_TRUE(lines.empty()) << Log();
  CallLuaRef(Item("A", "l")->action);
  CallLuaRef(Item("A", "l")->action);
  // The broken action is still callable from C++, and each of the two calls logs its own error.
  EXPECT_EQ(LogCount("attempt to call"), 2) << Log();
}

TEST_F(MenuTest, TooManyMenusAreRefusedAndLogged) {
  std::string text;
  for (int i = 0; i < 257; ++i) text += "menu { name 'M" + std::to_string(i) + "' label { area 0 0 1 1 } }\n";
  ASSERT_TRUE(Load(text));
  EXPECT_EQ(MenuCount(), 256);
  // Names count from 0, so M256 is the 257th menu and the one refused. The load still succeeds.
  EXPECT_EQ(Menu("M256"), nullptr);
  EXPECT_EQ(LogCount("M256"), 1);
}

}  // namespace
}  // namespace vortan::testing
