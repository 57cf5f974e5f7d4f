// The application's screens host behind the menus: the game cursor's pressed look and plain pointer.
#include "screens/EngineLinks.h"
#include "framework/app/MenuScreenHost.h"
#include "framework/app/VortanKestra.h"
#include "screens/GameCursor.h"
#include "ui/MenuInputTestSupport.h"
#include "ui/MenuStack.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

class MenuPressedCursorTest : public MenuInputTest {};

// The menus' own host hands the pressed state through the application's
// screens host to the game's cursor (the one linked to the screens): shown
// while a button with an action or an action text is held, and not for a
// button without either.
class ProgramCursorHost : public RecordingInputHost {
 public:
  void SetCursorPressed(bool p) override { ui::IMenuInputHost::SetCursorPressed(p); }
};

TEST_F(MenuPressedCursorTest, TheGameCursorShowsPressedWhileAnActionIsHeld) {
  ProgramCursorHost program;
  SetMenuInputHost(&program);
  SetMenuScreenHost(&ApplicationMenuScreenHost());
  CGameCursor cursor;
  ScreenBaseLinks links;
  links.cursor = &cursor;
  SetScreenBaseLinks(links);
  Run("clicks = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 action 'clicks = clicks + 1' }"
                   " button { name 'bare' area 0 60 50 50 }"
                   " text { name 't' area 0 120 50 50 text 'x' action 'clicks = clicks + 10' } }"));
  Push("A");
  struct Row {
    int32_t y;
    bool pressedWhileHeld;
    double clicksAfter;
  } rows[] = {{10, true, 1}, {70, false, 1}, {130, true, 11}};
  for (const Row& r : rows) {
    Send(Down(10, r.y));
    EXPECT_EQ(cursor.m_bPressed, r.pressedWhileHeld) << r.y;
    Send(Up(10, r.y));
    EXPECT_FALSE(cursor.m_bPressed) << r.y;
    EXPECT_EQ(Number("clicks"), r.clicksAfter) << r.y;
  }
  SetScreenBaseLinks(ScreenBaseLinks{});
  SetMenuScreenHost(nullptr);
  SetMenuInputHost(&host);
}

class MenuModalCursorTest : public MenuTest {};

// The framework object installs the screens host; a modal menu puts the
// application's cursor back to the plain pointer.
TEST_F(MenuModalCursorTest, ModalPushShowsThePlainPointer) {
  ASSERT_TRUE(Load("menu { name 'Plain' label { area 0 0 1 1 } }\n"
                   "menu { name 'Modal' modal label { area 0 0 1 1 } }\n"));
  CVortanKestra app(0, nullptr);
  app.m_pCursor = new CGameCursor;
  PushMenuByName("Plain");
  EXPECT_EQ(app.m_pCursor->m_nSetCount, 0u);
  app.m_pCursor->m_nKind = 7;
  PushMenuByName("Modal");
  EXPECT_EQ(app.m_pCursor->m_nSetCount, 1u);
  EXPECT_EQ(app.m_pCursor->m_nKind, 0);
  EXPECT_TRUE(app.m_pCursor->m_bForced);
  EXPECT_EQ(app.m_pCursor->m_nFrame, -1);
}

}  // namespace
}  // namespace vortan::testing
