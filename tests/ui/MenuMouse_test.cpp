// Mouse and touch input through synthetic SDL events: dispatch, presses by kind, holds, slots, the wheel, hotkeys and key binding.
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInputTestSupport.h"
#include "ui/MenuKeyboard.h"
#include "ui/MenuScroll.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// Adds nothing to MenuInputTest; it gives these tests a suite name of their own. The unnamed
// namespace reopened near the end is the same one, so the tests there use this fixture too.
class MenuMouseTest : public MenuInputTest {};

TEST_F(MenuMouseTest, IgnoreEventsLetsTheItemBelowTakeTheClickAndStillCountsAsOverAMenu) {
  Run("hits = ''");
  ASSERT_TRUE(Load("menu { name 'A'"
                   " button { name 'below' area 0 0 100 100 action 'hits = hits .. \"below\"' }"
                   " button { name 'above' area 0 0 100 100 ignoreEvents action 'hits = hits .. \"above\"' }"
                   " label { name 'deco' area 200 200 50 50 ignoreEvents } }"));
  Push("A");
  Click(10, 10);
  // The comma expression pushes hits first and then yields index -1, so lua_tostring reads the
  // value just pushed. std::string copies the text before lua_pop takes it off the stack.
  EXPECT_EQ(std::string(lua_tostring(L, (lua_getglobal(L, "hits"), -1))), "below");
  lua_pop(L, 1);
  // (210, 210) lies on 'deco', which ignores events: it still counts as menu area here, while the
  // item search below finds nothing at the same point.
  EXPECT_TRUE(IsPointOverMenuItem(210, 210));
  EXPECT_FALSE(IsPointOverMenuItem(500, 500));
  EXPECT_EQ(FindItemAtPoint(Menu("A"), CPoint(0, 0), CPoint(210, 210)), nullptr);
}

TEST_F(MenuMouseTest, EscapeAndModalRulesRowByRow) {
  ASSERT_TRUE(Load("menu { name 'LOW' label { area 0 0 10 10 } }\n"
                   "menu { name 'TOP' ignoreEsc label { area 0 0 10 10 } }\n"
                   "menu { name 'MODAL' modal button { name 'b' area 0 0 10 10 } }\n"));
  Push("LOW");
  Push("TOP");
  // Escape: TOP ignores it, LOW takes it and leaves.
  EXPECT_TRUE(Send(Key(SDLK_ESCAPE)));
  EXPECT_TRUE(IsMenuOnStack("TOP"));
  EXPECT_FALSE(IsMenuOnStack("LOW"));

  // MODAL now stands above TOP, the only other menu left on the stack.
  Push("MODAL");
  // The rows run in order against one stack, without a reset between them. A consumed event stops
  // at the menus; one that passes is left for the rest of the program. The points at 500 lie far
  // outside the button's 10 x 10 area.
  struct Case {
    const char* what;
    SDL_Event event;
    bool consumed;
  } cases[] = {
      {"Alt+F4 passes", Key(SDLK_F4, KMOD_LALT), false},
      {"motion passes", Motion(500, 500), false},
      {"a click outside its items is swallowed", Down(500, 500), true},
      {"a plain key is swallowed", Key(SDLK_x), true},
      {"GUI+Q passes", Key(SDLK_q, KMOD_LGUI), false},
      {"Ctrl itself passes", Key(SDLK_LCTRL), false},
      {"the program's exit request passes", [] { SDL_Event e{}; e.type = kEventExit; return e; }(), false},
      {"the logic tick is held", Tick(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(Send(c.event), c.consumed) << c.what;
}

TEST_F(MenuMouseTest, HeldButtonCallsActionHoldFromTheTwentyFirstTick) {
  Run("holds = 0 clicks = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 action 'clicks = clicks + 1'"
                   " actionHold 'holds = holds + 1' } }"));
  Push("A");
  Send(Down(10, 10));
  EXPECT_TRUE(host.pressed);
  ASSERT_EQ(host.sounds.size(), 1u);
  EXPECT_EQ(host.sounds[0], "GAM_09");
  // Twenty ticks must leave holds at 0; the 21st makes it 1 and the 22nd makes it 2, so from then
  // on the action runs on every tick, not once per press.
  for (int i = 0; i < 20; ++i) Send(Tick());
  EXPECT_EQ(Number("holds"), 0);
  Send(Tick());
  EXPECT_EQ(Number("holds"), 1);
  Send(Tick());
  EXPECT_EQ(Number("holds"), 2);
  // Holding does not use up the click: a release inside the button still runs action once, clears
  // the pressed state and gives up the capture.
  Send(Up(10, 10));
  EXPECT_FALSE(host.pressed);
  EXPECT_EQ(Number("clicks"), 1);
  EXPECT_EQ(InputState().capture.handler, nullptr);
}

// The program's host hands the pressed state to the game's cursor: shown
// while a button with an action or an action text is held, and not for a
// button without either.
class ProgramCursorHost : public RecordingInputHost {
 public:
  // The qualified name calls IMenuInputHost's own body directly. An unqualified call would be
  // dispatched back to this override and recurse without end.
  void SetCursorPressed(bool p) override { ui::IMenuInputHost::SetCursorPressed(p); }
};

TEST_F(MenuMouseTest, TheGameCursorShowsPressedWhileAnActionIsHeld) {
  ProgramCursorHost program;
  // The program host, the cursor and the links are locals, but the menu code reaches them through
  // global settings, so both settings have to be put back before the test returns.
  SetMenuInputHost(&program);
  CGameCursor cursor;
  ScreenBaseLinks links;
  links.cursor = &cursor;
  SetScreenBaseLinks(links);
  Run("clicks = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 action 'clicks = clicks + 1' }"
                   " button { name 'bare' area 0 60 50 50 }"
                   " text { name 't' area 0 120 50 50 text 'x' action 'clicks = clicks + 10' } }"));
  Push("A");
  // Each y picks one item: 10 is in 'b' (0 to 50), 70 in 'bare' (60 to 110), 130 in 't' (120 to
  // 170). The click counts add up over the rows: 1, still 1 after 'bare', then 1 + 10 = 11.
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
  // Puts back empty links and the fixture's host while cursor and program still exist; left in
  // place, the global settings would point at destroyed objects.
  SetScreenBaseLinks(ScreenBaseLinks{});
  SetMenuInputHost(&host);
}

TEST_F(MenuMouseTest, ButtonReleaseCases) {
  Run("clicks = 0 alts = 0 can = 1 dbl = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 clickable lua 'can' toggle 'flag'"
                   " action 'clicks = clicks + 1' actionalt 'alts = alts + 1' actiondbl 'dbl = dbl + 1' } }"));
  Push("A");
  // Clickable turning 0 while held cancels the press.
  Send(Down(10, 10));
  // The change comes between press and release, so the click is dropped only if clickable is
  // evaluated again on the release.
  Run("can = 0");
  Send(Up(10, 10));
  EXPECT_EQ(Number("clicks"), 0);
  EXPECT_EQ(InputState().capture.item, nullptr);
  Run("can = 1");
  // Released outside: nothing.
  Send(Down(10, 10));
  // The release is not consumed, and the full click that follows counts as 1, so the abandoned
  // press leaves nothing behind.
  EXPECT_FALSE(Send(Up(80, 80)));
  EXPECT_EQ(Number("clicks"), 0);
  // A click toggles and acts; a right click calls actionalt; a double click actiondbl.
  Click(10, 10);
  EXPECT_EQ(Number("clicks"), 1);
  // The variable 'flag' is not set before the first click; toggling takes it from unset to 1. The
  // right click toggles as well, which brings it back to 0.
  EXPECT_EQ(Number("flag"), 1);
  Click(10, 10, SDL_BUTTON_RIGHT);
  EXPECT_EQ(Number("alts"), 1);
  EXPECT_EQ(Number("flag"), 0);
  // The last argument is the click count. With 2, actiondbl runs in place of action, so clicks
  // stays at 1.
  Send(Down(10, 10, SDL_BUTTON_LEFT, 2));
  Send(Up(10, 10, SDL_BUTTON_LEFT, 2));
  EXPECT_EQ(Number("dbl"), 1);
  EXPECT_EQ(Number("clicks"), 1);
  // A secondary tap presses with a synthetic right button and calls actionalt.
  host.touch = true;
  Send(MakeTapEvent(kEventSecondaryTap, 10, 10));
  EXPECT_EQ(Number("alts"), 2);
  SDL_Event queued;
  // Empties SDL's event queue, which belongs to the whole process, so that events left over from
  // the tap cannot turn up in a later test.
  while (SDL_PollEvent(&queued)) {
  }
}

// The number a slot's action returns decides what its press does, and the three answers are tried
// on 's1' in turn. 's2' counts drops and returns 2, so dropping on it starts no new drag.
TEST_F(MenuMouseTest, SlotActionsDecideTheDrag) {
  Run("answer = 0 drops = 0");
  ASSERT_TRUE(Load("menu { name 'A'"
                   " slot { name 's1' area 0 0 40 40 action 'return answer' }"
                   " slot { name 's2' area 100 0 40 40 action 'drops = drops + 1 return 2' } }"));
  Push("A");
  UiDrag& d = InputState().drag;
  // 0: the slot cannot be picked up.
  Send(Down(10, 10));
  EXPECT_EQ(d.handler, nullptr);
  Send(Up(10, 10));
  // 2: the action did the work; no drag.
  Run("answer = 2");
  Send(Down(10, 10));
  EXPECT_EQ(d.handler, nullptr);
  Send(Up(10, 10));
  // 1: a drag starts; a release without movement keeps it, the next click on
  // the other slot drops there.
  Run("answer = 1");
  Send(Down(10, 10));
  ASSERT_EQ(d.handler, &SlotDragHandler);
  EXPECT_EQ(d.item, Item("A", "s1"));
  // A release on the spot is not consumed and does not end the drag. It sets leftSource, so the
  // item stays on the pointer and the next full click can drop it.
  EXPECT_FALSE(Send(Up(10, 10)));
  EXPECT_EQ(d.handler, &SlotDragHandler);
  EXPECT_EQ(d.leftSource, 1);
  Send(Motion(110, 10));
  EXPECT_TRUE(Send(Down(110, 10)));
  // The press over 's2' is consumed but drops nothing yet; the drop action runs on the release,
  // which also ends the drag.
  EXPECT_EQ(Number("drops"), 0);
  EXPECT_TRUE(Send(Up(110, 10)));
  EXPECT_EQ(Number("drops"), 1);
  EXPECT_EQ(d.handler, nullptr);
}

TEST_F(MenuMouseTest, SlotDraggedOutAndDroppedAndRightClickedSlot) {
  Run("moved = 0 alt = 0");
  ASSERT_TRUE(Load("menu { name 'A'"
                   " slot { name 's1' area 0 0 40 40 action 'return 1' actionalt 'alt = alt + 1' }"
                   " slot { name 's2' area 100 0 40 40 action 'moved = moved + 1 return 2' } }"));
  Push("A");
  Send(Down(10, 10));
  // x 60 is past the right edge of 's1' (40), so leftSource is set while the button is still down.
  // The release over 's2' then drops at once, without the second click of the test above.
  Send(Motion(60, 20));
  EXPECT_EQ(InputState().drag.leftSource, 1);
  // The drag's x is kept 20 pixels left of the pointer: 60 - 20 = 40.
  EXPECT_EQ(InputState().drag.x, 60 - 20);
  Send(Motion(120, 20));
  EXPECT_TRUE(Send(Up(120, 20)));
  EXPECT_EQ(Number("moved"), 1);
  // A right press on a slot waits for the right release inside it.
  Send(Down(10, 10, SDL_BUTTON_RIGHT));
  // A right press uses the drag record too, with a handler of its own; actionalt runs on the
  // release, and the record is then cleared.
  EXPECT_EQ(InputState().drag.handler, &SlotAltClickHandler);
  EXPECT_TRUE(Send(Up(10, 10, SDL_BUTTON_RIGHT)));
  EXPECT_EQ(Number("alt"), 1);
  EXPECT_EQ(InputState().drag.handler, nullptr);
}

TEST_F(MenuMouseTest, WheelScrollsATextWithAScrollbarBySixtyAndCallsActionScrollElsewhere) {
  Run("dir = 0");
  ASSERT_TRUE(Load("menu { name 'A' text { name 't' area 0 0 100 100 scrollbar 'SB' }"
                   " label { name 'l' area 200 0 50 50 actionScroll 'dir = scrollDirection' } }"));
  Push("A");
  UiItem* t = Item("A", "t");
  // No frame is drawn in this test, so the content height is set by hand: 400 in an area 100 high
  // leaves more than enough room for one wheel step of 60.
  t->contentHeight = 400;
  Send(Motion(10, 10));
  EXPECT_TRUE(Send(Wheel(-1)));
  // Offsets are zero or negative: scrolling towards the end of the content moves it up, so one
  // step down gives -60.
  EXPECT_EQ(t->scrollOffset, -60);
  Send(Motion(210, 10));
  EXPECT_TRUE(Send(Wheel(1)));
  EXPECT_EQ(Number("dir"), 60);
  // scrollDirection holds the amount only while actionScroll runs and is 0 again afterwards, which
  // is why the script copies it into dir.
  EXPECT_EQ(Number("scrollDirection"), 0);
  // The pointer is still over 'l', so a pinch reaches the same action. Its amount arrives
  // unchanged as -30, not in steps of 60.
  EXPECT_TRUE(Send(MakePinchEvent(-30.0f)));
  EXPECT_EQ(Number("dir"), -30);
}

TEST_F(MenuMouseTest, KeyBindingAndHotkeys) {
  Run("keys = {} function setKey(k) keys[#keys + 1] = k end hits = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 1 1 on 'a' action 'hits = hits + 1' }"
                   " button { name 'r' area 0 0 1 1 on 'RETURN' action 'hits = hits + 10' } }"));
  Push("A");
  // Printable characters are bound by their code; the rest give 0. Space (32) already counts as
  // not bindable, while '!' (33) is the first character after it. Return (13), Escape (27) and
  // Delete (127) give 0 as well.
  struct Case {
    SDL_Keycode key;
    int code;
  } cases[] = {{SDLK_RETURN, 0}, {SDLK_a, 97}, {SDLK_ESCAPE, 0}, {SDLK_SPACE, 0}, {SDLK_DELETE, 0}, {'!', 33}};
  int n = 0;
  for (const Case& c : cases) {
    // Set again for each row, because a single key ends the binding, even one that yields 0.
    InputState().keyBinding = true;
    EXPECT_TRUE(Send(Key(c.key)));
    // Lua tables count from 1, so n goes up before it is used as the index of the newest entry.
    ++n;
    EXPECT_EQ(Number(("keys[" + std::to_string(n) + "]").c_str()), c.code) << c.key;
    EXPECT_FALSE(InputState().keyBinding);
  }
  // Return and 'a' are hotkeys of this menu, yet neither fired: while a binding is awaited, the
  // key goes to setKey and not to the hotkeys.
  EXPECT_EQ(Number("hits"), 0);
  // SDL names the keys "A" and "Return": matched without regard to case.
  EXPECT_TRUE(Send(Key(SDLK_a)));
  EXPECT_TRUE(Send(Key(SDLK_RETURN)));
  // The two actions add 1 and 10, so 11 shows that each ran exactly once.
  EXPECT_EQ(Number("hits"), 11);
  EXPECT_FALSE(Send(Key(SDLK_b)));
}

TEST_F(MenuMouseTest, HoverEnterAndExitOnce) {
  Run("enter = 0 exit = 0");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 actionenter 'enter = enter + 1'"
                   " actionexit 'exit = exit + 1' } }"));
  Push("A");
  Send(Motion(10, 10));
  // A second motion inside the same button must not count as entering again.
  Send(Motion(20, 20));
  EXPECT_EQ(Number("enter"), 1);
  EXPECT_EQ(InputState().hovered, Item("A", "b"));
  Send(Motion(80, 80));
  EXPECT_EQ(Number("exit"), 1);
  EXPECT_EQ(InputState().hovered, nullptr);
}

TEST_F(MenuMouseTest, SliderTakesTheNearestSegmentAndZeroSettingsChangeNothing) {
  Run("pos = 0 moved = 0 n = 4");
  ASSERT_TRUE(Load("menu { name 'A' slider { name 's' area 0 0 100 20 settings lua 'n' position 'pos'"
                   " action 'moved = moved + 1' } }"));
  Push("A");
  // With 4 settings the position runs from 0 to 3 over the 100 pixels. An x past the right end,
  // such as 300, is held at 3.
  struct Case {
    int32_t x, pos;
  } cases[] = {{0, 0}, {12, 0}, {30, 1}, {60, 2}, {99, 3}, {300, 3}};
  for (const Case& c : cases) {
    SetSliderFromPoint(Item("A", "s"), CPoint(0, 0), c.x);
    EXPECT_EQ(Number("pos"), c.pos) << c.x;
  }
  EXPECT_EQ(Number("moved"), 3);  // 0 stayed 0 twice, 3 stayed 3 once
  // The settings expression is read anew on each call, so n = 0 takes effect at once. With no
  // settings there is nothing to choose from, and pos keeps its 1.
  Run("n = 0 pos = 1");
  SetSliderFromPoint(Item("A", "s"), CPoint(0, 0), 90);
  EXPECT_EQ(Number("pos"), 1);
  // Pressing the slider captures it and sets it from the pointer.
  Run("n = 4");
  // The position follows the press itself (60 gives 2) and then each motion (95 gives 3); it does
  // not wait for the release.
  Send(Down(60, 5));
  EXPECT_EQ(Number("pos"), 2);
  EXPECT_EQ(InputState().capture.handler, &SliderCaptureHandler);
  Send(Motion(95, 5));
  EXPECT_EQ(Number("pos"), 3);
  EXPECT_TRUE(Send(Up(95, 5)));
  EXPECT_EQ(InputState().capture.handler, nullptr);
}

TEST_F(MenuMouseTest, HandleReportsMotionAndSimpleDragDropsOnAnotherItem) {
  Run("dx = 0 dy = 0 dropped = '' function moved() dx = dx + motionX dy = dy + motionY return 1 end");
  ASSERT_TRUE(Load("menu { name 'A' handle { name 'h' area 0 0 20 20 actiondrag 'moved()' }"
                   " button { name 'src' area 100 0 20 20 actionsimpledrag 'dragging = 1'"
                   " actionsimpledrop 'dropped = \"self\"' }"
                   " label { name 'dst' area 200 0 20 20 actionsimpledrop 'dropped = \"dst\"' } }"))
      << error;
  Push("A");
  Send(Down(5, 5));
  Send(Motion(9, 12));
  Send(Motion(12, 14));
  // Each call sees the motion since the previous event, not since the press: x 5 to 9 to 12 gives
  // 4 + 3 = 7, y 5 to 12 to 14 gives 7 + 2 = 9. Distances from the press would add up to 11 and
  // 16.
  EXPECT_EQ(Number("dx"), 7);
  EXPECT_EQ(Number("dy"), 9);
  EXPECT_TRUE(Send(Up(12, 14)));
  Send(Down(105, 5));
  // x 150 lies outside 'src' (100 to 120) and over no other item; by then the button's press has
  // become a simple drag.
  Send(Motion(150, 5));
  EXPECT_EQ(InputState().capture.handler, &SimpleDragHandler);
  EXPECT_TRUE(Send(Up(205, 5)));
  // 'src' has a drop action too. The answer "dst" shows that the item under the release is asked,
  // not the one the drag came from.
  EXPECT_EQ(std::string(lua_tostring(L, (lua_getglobal(L, "dropped"), -1))), "dst");
  lua_pop(L, 1);
  EXPECT_EQ(InputState().capture.handler, nullptr);
}

TEST_F(MenuMouseTest, ListReleaseSelectsTheRowAndActivates) {
  Run("rows = {1, 2, 3} picks = 0");
  ASSERT_TRUE(Load("menu { name 'A' list { column { width 100 label { area 0 0 -1 -1 } }"
                   " name 'l' area 0 0 100 60 rowheight 20 table 'rows' var 'sel' action 'picks = picks + 1' } }"));
  Push("A");
  DrawMenus();  // the drawing stores the row heights the hit test uses
  // With rows 20 high, y 45 falls in the third (40 to 60), and the selection counts from 1, so sel
  // becomes 3. Both the selection and the action are checked after the release.
  Send(Down(10, 45));
  EXPECT_EQ(InputState().capture.handler, &ListCaptureHandler);
  EXPECT_TRUE(Send(Up(10, 45)));
  EXPECT_EQ(Number("sel"), 3);
  EXPECT_EQ(Number("picks"), 1);
}

// A window twice the virtual screen: rows, drag scrolling and the thumb all
// see the pointer in virtual pixels (unconverted, each case lands elsewhere).
TEST_F(MenuMouseTest, ListScrollingSeesThePointerInVirtualPixels) {
  Run("rows = {} for i = 1, 10 do rows[i] = i end");
  ASSERT_TRUE(Load("menu { name 'A' list { column { width 100 label { area 0 0 -1 -1 } }"
                   " name 'l' area 0 0 200 100 rowheight 20 table 'rows' var 'sel' scrollbar 'SB' } }"));
  Push("A");
  UiItem* list = Item("A", "l");
  ASSERT_NE(list, nullptr);
  DrawMenus();
  // Ten rows of 20 make 200 in an area 100 high, so there is something to scroll.
  ASSERT_EQ(list->contentHeight, 200);
  // From here on window coordinates are twice the virtual ones; the events below are given in
  // window pixels, the expected values in virtual pixels.
  host.scale = 2;
  // Window (20, 90) is virtual (10, 45): row 3.
  Send(Down(20, 90));
  EXPECT_TRUE(Send(Up(20, 90)));
  EXPECT_EQ(Number("sel"), 3);
  // Drag scrolling: 15 virtual pixels start it, 20 more move the rows by 20.
  Send(Down(20, 180));
  // Window y 180, 150 and 110 are virtual 90, 75 and 55. The first 15 pixels only start the drag
  // and are not made up for later, so the offset ends at -20, not -35.
  Send(Motion(20, 150));
  EXPECT_EQ(list->dragScrolling, 1);
  Send(Motion(20, 110));
  EXPECT_EQ(list->scrollOffset, -20);
  EXPECT_TRUE(Send(Up(20, 110)));
  EXPECT_EQ(list->dragScrolling, 0);
  EXPECT_EQ(Number("sel"), 3);  // a drag selects nothing
  // The thumb (virtual 184..199 x 22..43 at offset 0) follows 14 pixels
  // down: 14 x 100 / 34 = 41.
  list->scrollOffset = 0;
  // Window (380, 60) is virtual (190, 30), on the thumb; unconverted, x 380 would miss the
  // 200-pixel list altogether. Window y 88 is virtual 44, hence the 14 pixels.
  Send(Down(380, 60));
  EXPECT_EQ(InputState().capture.handler, &ScrollThumbCaptureHandler);
  Send(Motion(380, 88));
  EXPECT_EQ(list->scrollOffset, -41);
  Send(Up(380, 88));
  EXPECT_EQ(InputState().capture.handler, nullptr);
}

TEST_F(MenuMouseTest, TouchTapsPressButtonsAndKeyboardHeightMovesTheViewport) {
  Run("clicks = 0 text = 'x'");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'b' area 0 0 50 50 action 'clicks = clicks + 1' }"
                   " edit { name 'e' area 0 700 200 40 var 'text' } }"));
  Push("A");
  host.touch = true;
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  // SDL gives finger positions as fractions of the window, so 10 / 1024 and 10 / 768 stand for the
  // point (10, 10).
  finger.tfinger.x = 10.0f / 1024;
  finger.tfinger.y = 10.0f / 768;
  EXPECT_TRUE(Send(finger));
  EXPECT_TRUE(InputState().fingerDown);
  EXPECT_EQ(InputState().capture.handler, &ButtonCaptureHandler);
  // The finger has already captured the button; the tap that follows completes this press, and the
  // count stays at one click.
  EXPECT_TRUE(Send(MakeTapEvent(kEventTap, 10, 10)));
  EXPECT_EQ(Number("clicks"), 1);
  // A plain button down on the touch interface does not focus an edit; a tap does.
  Send(Down(10, 710));
  EXPECT_FALSE(IsTextEditFocused());
  Send(MakeTapEvent(kEventTap, 10, 710));
  ASSERT_TRUE(IsTextEditFocused());
  // Set by hand, since no frame is drawn here.
  Item("A", "e")->contentHeight = 40;
  // The keyboard covers 300 pixels: the edit's bottom (740) lies 272 below 468.
  EXPECT_TRUE(Send(MakeKeyboardHeightEvent(300)));
  // The screen is 768 high, so the keyboard's top edge is at 768 - 300 = 468. The view moves by
  // the 272 pixels needed to clear the edit and by 40 more.
  EXPECT_EQ(host.viewportY, 272 + 40);
  EXPECT_TRUE(Send(MakeKeyboardHeightEvent(0)));
  EXPECT_EQ(host.viewportY, 0);
}

TEST_F(MenuMouseTest, PortraitWithoutALiveObjectLeavesTheMotionToTheScreen) {
  Run("mouseOverPortrait = 7");
  ASSERT_TRUE(Load("menu { name 'A' button { name 'p' area 0 0 50 50 portrait lua '1' } }"));
  Push("A");
  EXPECT_FALSE(Send(Motion(10, 10)));
  // Send's answer must not depend on the object: inside the portrait's area the motion is passed
  // on both before and after this is set.
  host.liveObject = 7;
  EXPECT_FALSE(Send(Motion(11, 10)));  // motion is never consumed by the menu itself
}

TEST_F(MenuMouseTest, HiddenWorldInterfaceTakesNothing) {
  // A modal menu would normally swallow the click, so the refusal below shows that hiding the
  // interface comes before the modal rule.
  ASSERT_TRUE(Load("menu { name 'A' modal label { area 0 0 10 10 } }"));
  Push("A");
  SetWorldScreenActiveQuery([] { return true; });
  SetWorldGuiHidden(true);
  EXPECT_FALSE(Send(Down(5, 5)));
  EXPECT_FALSE(IsPointOverMenuItem(5, 5));
  // Both settings live outside the fixture and are undone here; the same click is then consumed
  // again.
  SetWorldGuiHidden(false);
  SetWorldScreenActiveQuery(nullptr);
  EXPECT_TRUE(Send(Down(5, 5)));
}

TEST_F(MenuMouseTest, InventorySlotDragWithoutItsSlotOrMenuAnswersTwo) {
  ASSERT_TRUE(Load("menu { name 'OTHER' slot { name 'slot_inv_3' area 0 0 40 40 count lua '5' } }"));
  // The slot's name alone is not enough: 'slot_inv_3' exists here, but in a menu other than
  // INVENTORY. The next call asks for a slot that no menu has.
  EXPECT_EQ(BeginInventorySlotDrag(3, -1), 2);
  EXPECT_EQ(BeginInventorySlotDrag(4, 1), 2);
  EXPECT_EQ(InputState().drag.handler, nullptr);
  ClearMenus();
  ASSERT_TRUE(Load("menu { name 'INVENTORY' slot { name 'slot_inv_3' area 0 0 40 40 count lua '5' } }"));
  // INVENTORY is loaded but not pushed, so the slot is found without being on the stack. With -1
  // as the amount, the slot's own count expression supplies the 5 that the host is asked to pick
  // up.
  EXPECT_EQ(BeginInventorySlotDrag(3, -1), 2);  // the cursor took nothing
  EXPECT_EQ(host.pickedCount, 5);
  host.cursorItem.present = true;
  // Seven bytes: the six characters and the terminating zero.
  std::memcpy(host.cursorItem.icon, "SW1H01", 7);
  host.cursorItem.maxStack = 10;
  host.cursorItem.firstCharges = 4;
  // Gives the drag a pointer position to start from; its x becomes 100 - 20 = 80.
  Send(Motion(100, 100));
  EXPECT_EQ(BeginInventorySlotDrag(3, 2), 1);
  const UiDrag& d = InputState().drag;
  EXPECT_EQ(d.handler, &SlotDragHandler);
  EXPECT_STREQ(d.icon, "SW1H01");
  // The count shown comes from the item on the cursor (firstCharges, 4), not from the 2 passed in.
  EXPECT_EQ(d.count, 4);
  EXPECT_EQ(d.x, 80);
  EXPECT_EQ(d.dropMenu, Menu("INVENTORY"));
}

}  // namespace
}  // namespace vortan::testing

namespace vortan::testing {
namespace {

using namespace vortan::ui;

TEST_F(MenuMouseTest, TextMapAndTabRows) {
  Run("read = 0 mx = -1 my = -1 alt = 0 dbl = 0");
  SetTooltipDelayOption(15);
  ASSERT_TRUE(Load("menu { name 'A' offset 10 20"
                   " text { name 't' area 0 0 100 40 action 'read = read + 1' }"
                   " map { name 'm' area 0 100 200 200 action 'mx = eventXCoord my = eventYCoord'"
                   " actionalt 'alt = alt + 1' actiondbl 'dbl = dbl + 1' } }"));
  Push("A");
  // A text acts on its release, with the pointer anywhere.
  Send(Down(20, 30));
  EXPECT_EQ(InputState().capture.handler, &TextCaptureHandler);
  EXPECT_TRUE(host.pressed);
  EXPECT_TRUE(Send(Up(500, 500)));
  EXPECT_EQ(Number("read"), 1);
  EXPECT_FALSE(host.pressed);
  // A map takes points relative to itself (the menu's offset counted).
  Send(Down(10 + 30, 20 + 100 + 40));
  // The map's corner is at (10, 120) once the menu's offset is added, so the press at (40, 160) is
  // (30, 40) inside it. The action runs on the press.
  EXPECT_EQ(Number("mx"), 30);
  EXPECT_EQ(Number("my"), 40);
  // No right press is sent first: the release alone runs actionalt, with the coordinates updated
  // before it (170 - 120 = 50).
  EXPECT_TRUE(Send(Up(10 + 30, 20 + 150, SDL_BUTTON_RIGHT)));
  EXPECT_EQ(Number("alt"), 1);
  EXPECT_EQ(Number("eventYCoord"), 50);
  Send(Down(40, 160, SDL_BUTTON_LEFT, 2));
  EXPECT_EQ(Number("dbl"), 1);
  // A map works without capture; none is left even after a press with no release.
  EXPECT_EQ(InputState().capture.handler, nullptr);
  // Tab brings the tooltip on at once; motion starts the delay again.
  InputState().tooltipDelay = 3;
  Send(Key(SDLK_TAB));
  // Tab sets the counter to the configured delay of 15, as if the wait were already over.
  EXPECT_EQ(InputState().tooltipDelay, 15u);
  Send(Motion(1, 1));
  EXPECT_EQ(InputState().tooltipDelay, 0u);
  // The delay option outlives the test, so it is put back here.
  SetTooltipDelayOption(-1);
}

TEST_F(MenuMouseTest, OverlayFirstAndTransitionsTakeEverything) {
  Run("hits = ''");
  ASSERT_TRUE(Load("menu { name 'OV' button { area 0 0 50 50 action 'hits = hits .. \"o\"' } }\n"
                   "menu { name 'S' button { area 0 0 50 50 action 'hits = hits .. \"s\"' } }"));
  Push("S");
  // OV is not pushed; being the overlay is enough for it to take the click ahead of S, whose
  // button covers the same area.
  SetOverlayMenu(Menu("OV"));
  Click(10, 10);
  SetOverlayMenu(nullptr);
  Click(10, 10);
  EXPECT_EQ(std::string(lua_tostring(L, (lua_getglobal(L, "hits"), -1))), "os");
  lua_pop(L, 1);
  // While the state is not 0, even a motion over no item is consumed. The transition is shared
  // state, so it is reset before the same motion is sent again and passes.
  MenuTransition().state = 1;
  EXPECT_TRUE(Send(Motion(500, 500)));
  MenuTransition() = UiMenuTransition{};
  EXPECT_FALSE(Send(Motion(500, 500)));
}

}  // namespace
}  // namespace vortan::testing
