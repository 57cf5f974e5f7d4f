// The stack as the script API's menu functions reach it.
#include "scripting/ScriptApi.h"
#include "ui/MenuStack.h"
#include "ui/MenuTestSupport.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

class MenuStackTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Run("opened, closed = {}, {}\n"
        "function count(t, k) t[k] = (t[k] or 0) + 1 end");
  }
  // A menu that counts its onopen and onclose calls under its name.
  static std::string Counted(const std::string& name, const std::string& extra = "") {
    return "menu { name '" + name + "' " + extra + " onopen \"count(opened, '" + name +
           "')\" onclose \"count(closed, '" + name + "')\" label { area 0 0 1 1 } }\n";
  }
};

TEST_F(MenuStackTest, ScriptFunctionsUseAllThreeKeys) {
  ASSERT_TRUE(Load(Counted("M") + Counted("M", "panel 2")));
  RegisterMeridianApi(L);
  Run("Meridian_PushMenu('M', 2, 0); Meridian_PushMenu('nothing')");
  EXPECT_EQ(MenuStackAt(0), Menu("M", 2));
  Run("onStack = Meridian_IsMenuOnStack('M'); lower = Meridian_IsMenuOnStack('m')");
  EXPECT_EQ(Number("onStack"), 1);
  EXPECT_EQ(Number("lower == nil and 1 or 0"), 1);
  Run("Meridian_PopMenu('m', 2, 0)");  // the stack test is exact
  EXPECT_EQ(MenuStackCount(), 1);
  Run("Meridian_PopMenu('M', 2)");
  EXPECT_EQ(MenuStackCount(), 0);
  Run("Meridian_PopMenu()");
  EXPECT_TRUE(lines.empty()) << Log();
}

// A menu pushed while the text is still loading keeps its slot on the right
// record when later menus sort in before it. (A menu is finished when the
// token after its closing brace arrives, so the push comes one menu later.)
TEST_F(MenuStackTest, StackFollowsRecordsThatMoveDuringALoad) {
  RegisterMeridianApi(L);
  ASSERT_TRUE(Load(Counted("B") + Counted("C") + "`Meridian_PushMenu('B')`\n" + Counted("A") + Counted("AA")));
  ASSERT_EQ(MenuStackCount(), 1);
  EXPECT_EQ(MenuStackAt(0), Menu("B"));
  EXPECT_STREQ(MenuStackAt(0)->name, "B");
}

TEST_F(MenuStackTest, ScriptPopRunsTheHoveredItemsExitButPopByNameDoesNot) {
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 9 9 actionexit 'exits = (exits or 0) + 1' } }"));
  RegisterMeridianApi(L);
  PushMenuByName("A");
  InputState().hovered = Item("A", "b");
  Run("Meridian_PopMenu('A')");
  EXPECT_EQ(Number("exits"), 1);
  EXPECT_EQ(InputState().hovered, nullptr);
  PushMenuByName("A");
  InputState().hovered = Item("A", "b");
  PopMenuByName("A");
  EXPECT_EQ(Number("exits"), 1);
}

}  // namespace
}  // namespace vortan::testing
