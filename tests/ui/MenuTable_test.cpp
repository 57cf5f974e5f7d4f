// The menu table, the evaluators and protected calls, the Lua mirrors, sizes, the stack and the input state.
#include "support/TempDir.h"
#include "audio/Sound.h"
#include "ui/MenuEngine.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// Drives the menu engine with menu text and checks the record table, the value evaluators, the
// menu stack and the input state. Load fills the table from Lua text, Menu and Item then look
// records up in it, and Run and Number exchange globals with the same Lua state. Lookups must
// follow the load, since each test starts with no menus. MenuStackTest adds Lua counters that the
// menus' callbacks write to, so a test can tell a silent stack change from one that ran onopen or
// onclose.
TEST_F(MenuTest, TableKeysIgnoreCaseAndKeepPanelAndState) {
  ASSERT_TRUE(Load("menu { name 'Main' label { area 0 0 1 1 } }\n"
                   "menu { name 'MAIN' label { area 0 0 1 1 } }\n"
                   "menu { name 'P' panel 1 label { area 0 0 1 1 } }\n"
                   "menu { name 'S' state 0 label { area 0 0 1 1 } }\n"
                   "menu { name 'S' state 1 label { area 0 0 1 1 } }\n"));
  EXPECT_EQ(MenuCount(), 5);
  ASSERT_NE(Menu("main"), nullptr);
  // Two names differing only in case compare equal, yet both records stay in the table, which is
  // why the count above is 5 and not 4.
  EXPECT_EQ(CompareMenuRecords(*MenuAt(0), *MenuAt(1)), 0);
  // The helper fills in panel 0 and state 0, so a menu declared with panel 1 is not found by name
  // alone.
  EXPECT_EQ(Menu("P"), nullptr);
  EXPECT_NE(Menu("P", 1), nullptr);
  EXPECT_NE(Menu("S", 0, 0), Menu("S", 0, 1));
  EXPECT_NE(Menu("S", 0, 1), nullptr);
  // Neighbours must be in order. The test is <= 0 because the equal pair Main and MAIN compares as
  // 0.
  for (int32_t i = 1; i < MenuCount(); ++i) EXPECT_LE(CompareMenuRecords(*MenuAt(i - 1), *MenuAt(i)), 0);
}

TEST_F(MenuTest, EvaluatorsConvertResultsAndSurviveErrors) {
  // Conversions for values that evaluate without error: true counts as 1 but has no text, the
  // string '12' becomes 12, and -2.9 is cut toward zero to -2, where rounding down would give -3.
  struct Case {
    const char* expression;
    int32_t asInt;
    const char* asText;  // null: the evaluator answers null
  } cases[] = {
      {"true", 1, nullptr}, {"'12'", 12, "12"}, {"{}", 0, nullptr}, {"nil", 0, nullptr},
      {"7", 7, "7"},        {"-2.9", -2, "-2.9"},
  };
  for (const Case& c : cases) {
    UiValue* v = MakeLuaExprValue(c.expression, "variant");
    // Taken after the value is made, so the check at the end of the loop measures the two
    // evaluators alone.
    int top = lua_gettop(L);
    EXPECT_EQ(GetItemIntAttr(v), c.asInt) << c.expression;
    const char* text = GetItemStringAttr(v);
    if (c.asText) {
      EXPECT_STREQ(text, c.asText) << c.expression;
    } else {
      EXPECT_EQ(text, nullptr) << c.expression;
    }
    EXPECT_EQ(lua_gettop(L), top) << c.expression;
  }
  // A result of the wrong type is no error: it answers 0 or null without a log line, unlike the
  // failing expression below, which answers an empty string and logs.
  EXPECT_TRUE(lines.empty()) << Log();

  UiValue* failing = MakeLuaExprValue("error('boom')", "variant");
  int top = lua_gettop(L);
  EXPECT_EQ(GetItemIntAttr(failing), 0);
  EXPECT_STREQ(GetItemStringAttr(failing), "");
  EXPECT_EQ(GetItemFloatAttr(failing), 0.0);
  EXPECT_EQ(lua_gettop(L), top);
  // Each of the three evaluators runs the expression again, so the error is logged three times.
  // This is an ASSERT because lines[0] is read next.
  ASSERT_EQ(LogCount("boom"), 3);
  EXPECT_NE(lines[0].find("stack traceback"), std::string::npos) << lines[0];

  // Literals never reach Lua; read by the other evaluator they convert.
  EXPECT_EQ(GetItemIntAttr(nullptr), 0);
  EXPECT_STREQ(GetItemStringAttr(nullptr), "");
  EXPECT_STREQ(GetItemStringAttr(IntValue(-4)), "-4");
  // A literal's hexadecimal prefix is honoured, giving 16, while text that is no number reads as
  // 0.
  EXPECT_EQ(GetItemIntAttr(StringValue("0x10")), 16);
  EXPECT_EQ(GetItemIntAttr(StringValue("abc")), 0);
  EXPECT_DOUBLE_EQ(GetItemFloatAttr(StringValue("0.5")), 0.5);
}

TEST_F(MenuTest, SizesComeFromItemsWhenEitherIsZero) {
  // One zero is enough to have both sizes computed: A's written height of 100 gives way to 60. The
  // furthest right edge is 5 + 100 = 105, the furthest bottom edge 20 + 40 = 60.
  ASSERT_TRUE(Load("menu { name 'A' size 0 100 label { area 10 20 30 40 } label { area 5 5 100 10 } "
                   "label { area 500 500 0 9 } }\n"
                   "menu { name 'B' size 7 8 label { area 0 0 50 50 } }\n"));
  // The empty rectangle adds nothing to the union but still counts as the
  // smallest x and y it is not.
  EXPECT_EQ(Menu("A")->width, 105);
  EXPECT_EQ(Menu("A")->height, 60);
  // With both sizes nonzero the written ones stand, although the label is larger.
  EXPECT_EQ(Menu("B")->width, 7);
  EXPECT_EQ(Menu("B")->height, 8);
}

TEST_F(MenuTest, NameToItemHoldsTheLaterMenusItemAndSetsOwners) {
  ASSERT_TRUE(Load("menu { name 'B' label { name 'dup' area 0 0 1 1 } }\n"
                   "menu { name 'A' label { name 'dup' area 0 0 1 1 } list { column { width 5 "
                   "label { name 'inner' area 0 0 1 1 } } area 0 0 1 1 } }\n"));
  lua_getglobal(L, "nameToItem");
  lua_getfield(L, -1, "dup");
  // B comes first in the text and still wins, so "later" means later in the table's sorted order,
  // not in load order.
  EXPECT_EQ(lua_touserdata(L, -1), Item("B", "dup"));
  // The index is -2 because the 'dup' value now lies above the table. An item inside a list column
  // gets no entry.
  lua_getfield(L, -2, "inner");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 3);
  EXPECT_EQ(Item("A", "dup")->menu, Menu("A"));
}

TEST_F(MenuTest, TranslationCallsTAndKeepsTheKeyOnError) {
  // Must be defined before the load, which already translates the texts.
  Run("function t(k) if k == 'BAD' then error('no text') end return 'T:' .. k end");
  ASSERT_TRUE(Load("menu { name 'A' label { name 'l' text 'HELLO' area 0 0 1 1 } "
                   "label { name 'b' text 'BAD' area 0 0 1 1 } }"));
  EXPECT_STREQ(GetItemStringAttr(Item("A", "l")->text), "T:HELLO");
  // The key is kept apart from the translated text. Translating again starts from it, so the last
  // check gets "U:HELLO" and not "U:T:HELLO".
  EXPECT_STREQ(Item("A", "l")->textKey, "HELLO");
  EXPECT_STREQ(GetItemStringAttr(Item("A", "b")->text), "BAD");
  EXPECT_EQ(LogCount("no text"), 1);
  Run("function t(k) return 'U:' .. k end");
  TranslateMenuTexts();
  EXPECT_STREQ(GetItemStringAttr(Item("A", "l")->text), "U:HELLO");
}

// Keeps its counts in Lua tables keyed by menu name; records sharing a name share a counter.
class MenuStackTest : public MenuTest {
 protected:
  void SetUp() override {
    // The base must run first, as it creates the Lua state that Run uses.
    MenuTest::SetUp();
    Run("opened, closed = {}, {}\n"
        "function count(t, k) t[k] = (t[k] or 0) + 1 end");
  }
  // A menu that counts its onopen and onclose calls under its name.
  static std::string Counted(const std::string& name, const std::string& extra = "") {
    // The callbacks stand in double quotes so that the single-quoted name can nest inside them; a
    // name holding a quote would break the text.
    return "menu { name '" + name + "' " + extra + " onopen \"count(opened, '" + name +
           "')\" onclose \"count(closed, '" + name + "')\" label { area 0 0 1 1 } }\n";
  }
};

TEST_F(MenuStackTest, PushTwicePopOnceAndStackIndices) {
  ASSERT_TRUE(Load(Counted("A")));
  // The top index is 0 both for an empty stack and for one menu; only the count or MenuStackAt(0)
  // tells them apart.
  EXPECT_EQ(MenuStackTopIndex(), 0);
  EXPECT_EQ(MenuStackAt(0), nullptr);
  EXPECT_FALSE(PopMenuByName(nullptr));
  EXPECT_TRUE(PushMenuByName("A"));
  EXPECT_EQ(MenuStackTopIndex(), 0);
  EXPECT_EQ(MenuStackAt(0), Menu("A"));
  EXPECT_TRUE(PushMenuByName("A"));
  EXPECT_EQ(Number("opened.A"), 2);
  // A pop by name removes both entries at once but runs onclose a single time, against two runs of
  // onopen.
  EXPECT_TRUE(PopMenuByName("A"));
  EXPECT_EQ(MenuStackCount(), 0);
  EXPECT_EQ(Number("closed.A"), 1);
  EXPECT_FALSE(PushMenuByName("NOPE"));
  EXPECT_EQ(LogCount("ATTEMPT TO PUSH MENU THAT DOES NOT EXIST: NOPE"), 1);
  EXPECT_FALSE(PopMenuByName("NOPE"));
  // Popping an unknown name fails silently; the one line is from the push.
  EXPECT_EQ(lines.size(), 1u) << Log();
}

TEST_F(MenuStackTest, NamesOnTheStackCompareExactly) {
  ASSERT_TRUE(Load(Counted("Main")));
  // The push finds the record whatever the case, but the stack is then searched by the record's
  // own spelling, "Main".
  EXPECT_TRUE(PushMenuByName("main"));
  EXPECT_TRUE(IsMenuOnStack("Main"));
  EXPECT_FALSE(IsMenuOnStack("main"));
  EXPECT_FALSE(PopMenuByName("main"));
  EXPECT_EQ(MenuStackCount(), 1);
}

// Only the stacked menus of that name leave; an unstacked (name, 0, 0)
// record keeps its onclose to itself.
TEST_F(MenuStackTest, PopByNameWhenTheRecordFoundIsNotStacked) {
  ASSERT_TRUE(Load(Counted("X") + Counted("X", "panel 1") + Counted("Y", "panel 1")));
  PushMenuOnStack(Menu("X", 1));
  PushMenuOnStack(Menu("Y", 1));
  EXPECT_TRUE(PopMenuByName("X"));
  EXPECT_EQ(MenuStackCount(), 1);
  EXPECT_EQ(MenuStackAt(0), Menu("Y", 1));
  // Both X records count under one key, so a further run from the unstacked record would make this
  // 2.
  EXPECT_EQ(Number("closed.X"), 1);  // the panel-1 menu's, once
  // No (Y, 0, 0) record at all: the stacked Y still leaves, silently.
  EXPECT_TRUE(PopMenuByName("Y"));
  EXPECT_EQ(MenuStackCount(), 0);
  EXPECT_TRUE(lines.empty()) << Log();
}

TEST_F(MenuStackTest, ModalMenusBelowAndAbove) {
  ASSERT_TRUE(Load(Counted("A", "modal") + Counted("B", "modal lua 'modalB'") + Counted("C", "modal 0")));
  // B's modality is a Lua expression read at each query, so changing the global later takes effect
  // without a new push.
  Run("modalB = true");
  PushMenuByName("A");
  PushMenuByName("B");
  EXPECT_TRUE(IsMenuBelowModal(Menu("A")));
  EXPECT_FALSE(IsMenuBelowModal(Menu("B")));
  PushMenuByName("C");
  EXPECT_TRUE(IsMenuBelowModal(Menu("A")));
  EXPECT_FALSE(IsMenuBelowModal(Menu("B")));
  Run("modalB = false");
  // A's own modal flag does not count against itself; only a modal menu above it does.
  EXPECT_FALSE(IsMenuBelowModal(Menu("A")));
}

TEST_F(MenuStackTest, ListsOpenAtTheirTopUnlessSkipReset) {
  ASSERT_TRUE(Load("menu { name 'A' list { column { width 1 label { area 0 0 1 1 } } name 'l' area 0 0 9 9 } "
                   "list { column { width 1 label { area 0 0 1 1 } } name 'k' scrollbar skipReset area 0 0 9 9 } }"));
  Item("A", "l")->scrollOffset = 40;
  Item("A", "k")->scrollOffset = 40;
  PushMenuByName("A");
  EXPECT_EQ(Item("A", "l")->scrollOffset, 0);
  EXPECT_EQ(Item("A", "k")->scrollOffset, 40);
}

TEST_F(MenuStackTest, ReloadRestoresTheStackWithoutCallbacks) {
  ASSERT_TRUE(Load(Counted("R", "state 3") + Counted("Gone") + Counted("Q")));
  PushMenuOnStack(Menu("R", 0, 3));
  PushMenuOnStack(Menu("Gone"));
  PushMenuOnStack(Menu("Q"));
  // The stack has to be saved before ClearMenus empties it; the copy survives in the Lua global
  // uiMenuStack.
  SaveMenuStackToLua();
  EXPECT_EQ(Number("#uiMenuStack"), 3);
  EXPECT_EQ(Number("uiMenuStack[1].state"), 3);
  ClearMenus();
  EXPECT_EQ(MenuStackCount(), 0);
  ASSERT_TRUE(Load(Counted("R", "state - 1") + Counted("Q")));
  RestoreMenuStackFromLua();
  // "Gone" has no record after the second load and is dropped, while the others keep their order.
  ASSERT_EQ(MenuStackCount(), 2);
  // R was saved with state 3 and comes back as the record with state -1.
  EXPECT_EQ(MenuStackAt(0), Menu("R", 0, -1));
  EXPECT_EQ(MenuStackAt(1), Menu("Q"));
  // Only the first pushes opened anything; nothing closed on the way.
  EXPECT_EQ(Number("opened.R"), 1);
  EXPECT_EQ(Number("opened.Q"), 1);
  EXPECT_EQ(Number("next(closed) == nil and 1 or 0"), 1);
}

TEST_F(MenuStackTest, LeavingMenuDropsItsInputState) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 9 9 actionexit 'exits = (exits or 0) + 1' } }\n"
                   "menu { name 'B' button { name 'c' area 0 0 9 9 } }"));
  PushMenuByName("A");
  PushMenuByName("B");
  UiInputState& s = InputState();
  // The state is planted directly, without input events: the press belongs to B, the hover and
  // drop target to A.
  s.capture.item = Item("B", "c");
  s.hovered = Item("A", "b");
  s.drag.dropMenu = Menu("A");
  s.tooltip.text = "tip";
  EXPECT_TRUE(PopMenuByName("A"));
  EXPECT_EQ(s.capture.item, Item("B", "c"));  // another menu's press stays
  EXPECT_EQ(s.hovered, nullptr);
  EXPECT_EQ(s.drag.dropMenu, nullptr);
  EXPECT_EQ(s.tooltip.text, nullptr);
  EXPECT_EQ(Number("exits or 0"), 0);  // forgotten without its actionexit
}

TEST_F(MenuStackTest, ClearMenuFocusRunsActionExitOnce) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 9 9 actionexit 'exits = (exits or 0) + 1' } }"));
  InputState().hovered = Item("A", "b");
  InputState().capture.item = Item("A", "b");
  ClearMenuFocus();
  // The first call has already forgotten the hovered item, so the second finds nothing to leave
  // and exits stays 1.
  ClearMenuFocus();
  EXPECT_EQ(Number("exits"), 1);
  EXPECT_EQ(InputState().capture.item, nullptr);
}


TEST_F(MenuTest, ProgramEngineIsInstalledAndAnswersPushAndPop) {
  ASSERT_TRUE(Load("menu { name 'E' label { area 0 0 1 1 } }"));
  EXPECT_EQ(&MenuEngine(), &ProgramMenuEngine());
  EXPECT_TRUE(::PushMenuByName("E"));
  EXPECT_TRUE(::IsMenuOnStack("E"));
  // A null name pops the top menu, and fails once the stack is empty.
  EXPECT_TRUE(::PopMenuByName(nullptr));
  EXPECT_FALSE(::PopMenuByName(nullptr));
  NullMenuEngine none;
  // The global functions go through the installed engine, so E can no longer be pushed although it
  // is loaded.
  SetMenuEngine(&none);
  EXPECT_FALSE(::PushMenuByName("E"));
  // Null puts the program's engine back, which must happen before the local engine goes out of
  // scope.
  SetMenuEngine(nullptr);
  EXPECT_EQ(&MenuEngine(), &ProgramMenuEngine());
}




TEST_F(MenuTest, EachLoadMakesTheTooltipSound) {
  ASSERT_TRUE(Load("menu { name 'A' label { area 0 0 1 1 } }"));
  // Nothing but the load has run here, so the sound and its settings come from loading.
  CSound* sound = TooltipSound();
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->m_resource, "PAPER");
  EXPECT_EQ(sound->m_range, 0);
  EXPECT_EQ(sound->m_channel, 5);
  EXPECT_EQ(sound->m_settings[1], 0x7fffffff);
}

}  // namespace
}  // namespace vortan::testing
