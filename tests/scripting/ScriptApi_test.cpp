// The functions of no family (log, clocks, random number, Lua files) and the menu stack, transition and geometry functions.
#include <gtest/gtest.h>

#include "ProgramStateApiTest.h"
#include "framework/core/Clock.h"
#include "framework/core/Random.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "ui/MenuDraw.h"
#include "ui/MenuLoader.h"

namespace vortan::testing {
namespace {

using namespace vortan::ui;

// The menus count their onopen and onclose calls by name.
std::string Counted(const std::string& name, const std::string& extra = "") {
  // The handlers stand in double quotes, so the names inside them take single ones: for START,
  // onopen becomes "count(opened, 'START')". A name containing a quote would break the menu text.
  return "menu { name '" + name + "' " + extra + " onopen \"count(opened, '" + name +
         "')\" onclose \"count(closed, '" + name + "')\" label { area 0 0 1 1 } }\n";
}

// Adds five loaded menus to the base fixture. Four report their opening and closing through the
// Lua function count; PANEL has no handlers and starts at offset 5,6 for the geometry tests.
class StackApiTest : public ProgramStateApiTest {
 protected:
  void SetUp() override {
    ProgramStateApiTest::SetUp();
    // MenuTransition() hands out a reference to state that outlives the test, so it is reset here
    // and in TearDown; a fade left half done would otherwise show up as in progress in the next
    // test.
    MenuTransition() = UiMenuTransition{};
    // A key appears with its first call and then holds 1; a menu that has not been opened or
    // closed has no key, so reading it gives nil and not 0.
    Run("opened, closed = {}, {}\nfunction count(t, k) t[k] = (t[k] or 0) + 1 end");
    ASSERT_TRUE(Load(Counted("START") + Counted("MORE") + Counted("BACK") + Counted("BACK2") +
                     "menu { name 'PANEL' offset 5 6 label { area 0 0 1 1 } }\n"));
  }
  void TearDown() override {
    MenuTransition() = UiMenuTransition{};
    ProgramStateApiTest::TearDown();
  }
};

// A viewport that records what is set on it.
struct RecordingViewport : IWorldViewport {
  // Reports one fixed position, so a recorded "120,340" shows that the position read was written
  // back unchanged.
  bool GetViewPosition(int32_t& x, int32_t& y) override {
    x = 120;
    y = 340;
    return true;
  }
  void SetViewPosition(int32_t x, int32_t y, bool smooth) override {
    // The suffix makes the expected text "120,340" also prove that the move was not smooth.
    sets.push_back(std::to_string(x) + "," + std::to_string(y) + (smooth ? " smooth" : ""));
  }
  std::vector<std::string> sets;
};

TEST_F(ProgramStateApiTest, RandomNumberTruncatesItsArgumentsAndTakesTheRemainderOfTheProgramsGenerator) {
  struct Case {
    const char* call;
    int64_t base, count;  // count 0: the base alone
  };
  // Fractions are cut toward zero, so -2.9 gives -2 and not -3. With -4 the C++ remainder keeps
  // the sign of the draw, which gives 10 to 13 for a draw of zero or more. Numeric strings
  // convert, a table reads as 0, and 1e300 is held at INT32_MAX.
  const Case cases[] = {{"5, 1", 5, 1},      {"1.9, 3.7", 1, 3}, {"-2.9, 10", -2, 10},
                        {"10, -4", 10, -4},  {"7, 0", 7, 0},     {"'3', '5'", 3, 5},
                        {"{}, 1e300", 0, INT32_MAX}};
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 77u, 4242u}) {
      SeedRand15(seed);
      const int64_t r = Rand15();
      // Seeding again rewinds the generator, so the API call below draws the same number that r
      // already holds.
      SeedRand15(seed);
      // A count of 0 must skip the remainder, since dividing by zero is undefined.
      const int64_t expected = c.count != 0 ? c.base + r % c.count : c.base;
      EXPECT_EQ(Values(std::string("Meridian_RandomNumber(") + c.call + ")"), std::to_string(expected))
          << c.call << " seed " << seed;
    }
  }
  // The generator is shared by the whole process; this leaves it at a fixed seed and not at the
  // last one of the loop.
  SeedRand15(1);
}

TEST_F(ProgramStateApiTest, LogWritesTextsAndNumbersAndHandsThemToTheAutomationHook) {
  Run("seen = {} function log(t) seen[#seen + 1] = t end");
  EXPECT_EQ(Values("Meridian_Log(42)"), "");
  EXPECT_EQ(Values("Meridian_Log({})"), "");
  EXPECT_EQ(Values("Meridian_Log()"), "");
  EXPECT_EQ(LogCount("LUA: 42"), 1) << Log();
  // Three calls and one line with the prefix: a table or a missing argument writes nothing, not
  // even an empty entry.
  EXPECT_EQ(LogCount("LUA:"), 1) << Log();
  EXPECT_EQ(Number("#seen"), 0);  // not in the automation mode
  // The option takes effect on the next call, with no new registration of the API.
  SetOptionString("Program Options", "Cucumber", "1");
  Run("Meridian_Log('hello')");
  // Being the first entry, 'hello' also shows that the earlier 42 was not queued for the hook.
  EXPECT_EQ(Values("seen[1]"), "hello");
  // The hook's failure, and a hook that is not there, are dropped.
  Run("function log(t) error('broken hook') end");
  EXPECT_EQ(Values("Meridian_Log('again')"), "");
  Run("log = nil");
  EXPECT_EQ(Values("Meridian_Log('once more')"), "");
  EXPECT_EQ(LogCount("LUA: once more"), 1);
  // The swallowed hook errors must not leave their messages behind on the Lua stack.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ProgramStateApiTest, ClocksCountWorldTicksFrameStepsAndMilliseconds) {
  EXPECT_EQ(Values("Meridian_GetGameTicks()"), "0");  // no game yet
  // The frame rate is a global, so it is saved here and put back after the block.
  const int32_t rate = g_nMaxFrameRate;
  {
    // Constructing the game is enough for the API to find it, since nothing here passes it on.
    CMerGame game;
    EXPECT_EQ(Values("Meridian_GetGameTicks()"), "0");
    game.m_worldTimer.m_gameTime = 7;
    g_nMaxFrameRate = 30;
    // 7 x 60 = 420 with the frame rate set to 30: the factor is a fixed 60 and does not follow the
    // rate.
    EXPECT_EQ(Values("Meridian_GetGameTicks()"), "420");
    game.m_worldTimer.m_gameTime = 0x40000000u;  // x 60 wraps in 32 bits
    // 2^30 x 60 is 15 x 2^32, so the low 32 bits, and with them the expected text, are 0.
    EXPECT_EQ(Values("Meridian_GetGameTicks()"), std::to_string(uint32_t(0x40000000u * 60u)));
  }
  g_nMaxFrameRate = rate;
  host.frameCounter = 0x80000005u;  // signed 32-bit
  EXPECT_EQ(Values("Meridian_GetFrameCounter()"), std::to_string(int32_t(0x80000005u)));
  ManualClock clock;
  // Just past the 32-bit limit: the API keeps the low 32 bits, which leaves 25.
  clock.now = (uint64_t(1) << 32) + 25;
  SetClock(&clock);
  EXPECT_EQ(Values("Meridian_GetClockTicks()"), "25");
  // The clock was installed by pointer to a local, so it has to be taken out before the test
  // returns.
  SetClock(nullptr);
  EXPECT_EQ(Values("Meridian_LaunchURL('http://example.invalid')"), "");
}

TEST_F(ProgramStateApiTest, DoFileRunsTheResourceNamedByANumbersText) {
  auto text = [](const std::string& s) { return Bytes(s.begin(), s.end()); };
  RegisterResource("12", 1033, text("ranTwelve = true"));
  EXPECT_EQ(Values("Meridian_DoFile(12)"), "");
  EXPECT_EQ(Values("ranTwelve"), "true") << Log();
  // Values would give "error: ..." if the call raised, so "" here means that a table and an
  // unknown name are both passed over quietly.
  EXPECT_EQ(Values("Meridian_DoFile({})"), "");
  EXPECT_EQ(Values("Meridian_DoFile('missing')"), "");
}

TEST_F(StackApiTest, PopMenuOnAnEmptyStackStillSetsTheWorldViewportAgain) {
  RecordingViewport viewport;
  SetWorldViewport(&viewport);
  host.activeScreen = ScreenKind::World;
  Run("Meridian_PopMenu()");
  EXPECT_EQ(viewport.sets, std::vector<std::string>{"120,340"});
  Run("Meridian_PushMenu('START'); Meridian_PushMenu('missing')");
  // Two pushes add a single set to the earlier one, and the one pop below empties the stack, so
  // the unknown name was not pushed.
  EXPECT_EQ(viewport.sets.size(), 2u);
  host.activeScreen = ScreenKind::Start;
  Run("Meridian_PopMenu()");
  EXPECT_EQ(viewport.sets.size(), 2u);  // only on the world screen
  EXPECT_EQ(MenuStackCount(), 0);
  SetWorldViewport(nullptr);
}

TEST_F(StackApiTest, PopByNameIsExactAboutCaseWhilePushFindsAnyCase) {
  Run("Meridian_PushMenu('start')");
  ASSERT_EQ(MenuStackCount(), 1);
  // Set by hand as a marker: a pop that finds no match must leave it at 1, and a real one clears
  // it to 0.
  InputState().tooltip.mayShow = 1;
  Run("Meridian_PopMenu('start')");
  EXPECT_EQ(MenuStackCount(), 1);
  EXPECT_EQ(InputState().tooltip.mayShow, 1);  // not even the tooltip changes
  Run("Meridian_PopMenu('START')");
  EXPECT_EQ(MenuStackCount(), 0);
  EXPECT_EQ(InputState().tooltip.mayShow, 0);
  EXPECT_EQ(Number("closed.START"), 1);
}

TEST_F(StackApiTest, SetOffsetStoresAbsentArgumentsAsZeroAndKeepsNilOnes) {
  EXPECT_EQ(Values("Meridian_GetOffset('PANEL')"), "5,6");
  Run("Meridian_SetOffset('PANEL', nil, 40)");
  EXPECT_EQ(Values("Meridian_GetOffset('PANEL')"), "5,40");
  // 7.9 is cut to 7, and the absent y overwrites the 40 stored before with 0, where an explicit
  // nil would have kept it.
  Run("Meridian_SetOffset('PANEL', 7.9)");
  EXPECT_EQ(Values("Meridian_GetOffset('PANEL')"), "7,0");
  Run("Meridian_SetOffset('PANEL')");
  EXPECT_EQ(Values("Meridian_GetOffset('PANEL')"), "0,0");
  Menu("PANEL")->width = 300;
  Menu("PANEL")->height = 200;
  Run("Meridian_SetOffset('PANEL', -3, 1e300)");
  // The area is the offset followed by the size: -3 passes through, and 1e300 is held at the
  // largest 32-bit integer.
  EXPECT_EQ(Values("Meridian_GetMenuArea('PANEL')"), "-3,2147483647,300,200");
  // For an unknown menu both functions return no values at all, which select('#') tells apart from
  // returning nil.
  EXPECT_EQ(Values("select('#', Meridian_GetOffset('nothing')), select('#', Meridian_GetMenuArea('nothing'))"), "0,0");
  EXPECT_EQ(Values("Meridian_SetOffset({}, 1, 1)"), "");
}

TEST_F(StackApiTest, TransitionFadesBetweenMenusOrActsAtOnceWhenItCannotFade) {
  // A missing target pops the top at once.
  Run("Meridian_PushMenu('START'); Meridian_TransitionMenu('nothing')");
  // The empty stack is also the starting point of the next step, which needs nothing to fade from.
  EXPECT_EQ(MenuStackCount(), 0);
  EXPECT_EQ(Values("Meridian_GetTransitionInProgress()"), "false");
  // An empty stack takes the target at once.
  Run("Meridian_TransitionMenu('START')");
  EXPECT_TRUE(IsMenuOnStack("START"));
  EXPECT_EQ(Values("Meridian_GetTransitionInProgress()"), "false");
  // Otherwise it fades: in progress from the request to the end of the fade-in.
  Run("Meridian_TransitionMenu('MORE')");
  EXPECT_EQ(MenuTransition().source, Menu("START"));
  EXPECT_EQ(MenuTransition().target, Menu("MORE"));
  EXPECT_TRUE(IsMenuOnStack("START"));
  int frames = 0;
  // Each DrawMenus moves the fade on by a frame. The limit of 20 turns a fade that does not finish
  // into a failed count below instead of an endless loop.
  while (Values("Meridian_GetTransitionInProgress()") == "true" && frames < 20) {
    DrawMenus();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
  EXPECT_TRUE(IsMenuOnStack("MORE"));
  EXPECT_FALSE(IsMenuOnStack("START"));
  EXPECT_EQ(Values("Meridian_GetCurrentScreenName()"), "MORE");
  Run("Meridian_PopMenu()");
  EXPECT_EQ(Values("Meridian_GetCurrentScreenName()"), "");
}

TEST_F(StackApiTest, BackgroundAndOverlaySlotsCloseTheFormerMenuUnlessCleared) {
  struct Slot {
    const char* function;
    // Returns a reference to the slot's pointer, so each s.slot() reads what the slot holds at
    // that moment.
    UiMenu*& (*slot)();
  };
  for (const Slot& s : {Slot{"Meridian_SetBackground", BackgroundMenu}, Slot{"Meridian_SetOverlay", OverlayMenu}}) {
    // Both rounds use the same menus, so the counters restart here; otherwise the second slot
    // would begin with the counts of the first.
    Run("opened, closed = {}, {}");
    const std::string f = s.function;
    Run(f + "('BACK')");
    EXPECT_EQ(s.slot(), Menu("BACK")) << f;
    EXPECT_EQ(Number("opened.BACK"), 1) << f;
    Run(f + "('BACK2')");  // the former closes, the new one opens
    EXPECT_EQ(s.slot(), Menu("BACK2")) << f;
    EXPECT_EQ(Number("closed.BACK"), 1) << f;
    EXPECT_EQ(Number("opened.BACK2"), 1) << f;
    Run(f + "(nil)");  // cleared without its onclose
    EXPECT_EQ(s.slot(), nullptr) << f;
    // BACK2 was not closed, so its key is nil; "or 0" gives Number something to read.
    EXPECT_EQ(Number("closed.BACK2 or 0"), 0) << f;
    Run(f + "('BACK')");
    Run(f + "()");  // no argument clears as nil does
    EXPECT_EQ(s.slot(), nullptr) << f;
    // Still the 1 from the replacement by BACK2: clearing the slot a moment ago did not add to it.
    EXPECT_EQ(Number("closed.BACK"), 1) << f;
    Run(f + "('BACK')");
    Run(f + "('nothing')");  // the slot empties after the former closes
    EXPECT_EQ(s.slot(), nullptr) << f;
    EXPECT_EQ(Number("closed.BACK"), 2) << f;
  }
}

}  // namespace
}  // namespace vortan::testing
