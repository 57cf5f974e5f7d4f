// Tests of the framework object: input defaults, the frame-rate hold, the tick, screen switching, sound suspension and shut-down.
#include <lua.hpp>

#include "AppTestSupport.h"
#include "audio/SoundMixer.h"
#include "screens/Engine.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/screen/KeyBindings.h"
#include "framework/core/Options.h"
#include "framework/core/Clock.h"

namespace vortan::testing {
namespace {

// Stands in for the program's own framework object: the overridden hooks answer with a fixed value
// or record that they were called, so a test can look at the result without a window or real
// sound.
class TestKestra : public CKestra {
 public:
  using CKestra::CKestra;
  // An empty command line, a count of 0 with a null list, must be accepted by the base
  // constructor; a test that wants arguments uses the inherited constructor instead.
  TestKestra() : CKestra(0, nullptr) {}
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  void OnSoundResumed() override { ++soundResumed; }
  // Keeps the first value alone, F, which is enough to tell how many frames were drawn and in what
  // state.
  void DrawProgress(int32_t f, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override {
    progressDrawn.push_back(f);
  }
  int soundResumed = 0;
  std::vector<int32_t> progressDrawn;
};

// A screen that records the framework's calls and can make its logic take
// time on the manual clock.
class RecordingEngine : public CVortanEngine {
 public:
  void OnActivate() override { calls += "activate;"; }
  void OnDeactivate() override { calls += "deactivate;"; }
  void OnStartup() override { calls += "startup;"; }
  // Moves the manual clock on by logicMs, so a frame seems to take that long without any real
  // waiting. With no clock set, time stands still.
  void UpdateLogic() override {
    calls += "update;";
    if (clock != nullptr) clock->now += logicMs;
  }
  void Draw() override { calls += "draw;"; }
  // Writes to stderr and not to calls, because shut-down runs in the child process of a death
  // test. The parent can match the child's error output but never sees its memory.
  void OnShutDown() override { fprintf(stderr, "screen shut down\n"); }
  // Must agree with the length of keys, since a larger count would send whoever walks the table
  // past its end.
  int16_t GetKeyCount() override { return 2; }
  CKeyBinding* GetKeyTable() override { return keys; }

  std::string calls;
  ManualClock* clock = nullptr;
  uint64_t logicMs = 0;
  CKeyBinding keys[2];
};

// Shows which songs were started and how the mixer was initialised. StartSong replaces the base
// method outright, while Initialize records its call and then still runs the real one.
class RecordingMixer : public CSoundMixer {
 public:
  void StartSong(int32_t song, int32_t, int32_t) override {
    started.push_back(song);
    // The base method is not called, so the current song has to be set here; without it a
    // suspension would find no song to remember.
    m_nCurrentSong = song;
  }
  void Initialize(int32_t mode, int32_t channels) override {
    ++initialized;
    lastChannels = channels;
    CSoundMixer::Initialize(mode, channels);
  }
  std::vector<int32_t> started;
  int initialized = 0;
  int32_t lastChannels = 0;
};

class KestraTest : public ProcessTest {
 protected:
  void TearDown() override {
    // The clock pointer and the frame rate are global and outlive a test. The manual clocks are
    // locals of the tests, so a pointer left behind would dangle.
    SetClock(nullptr);
    g_nMaxFrameRate = 30;
    ProcessTest::TearDown();
  }
};

TEST_F(KestraTest, InputDefaultsFollowTheOptions) {
  {
    // The inner scope ends this object before the second one is built, which lets the test see
    // g_pKestra go back to null and the changed options be read by a new constructor.
    TestKestra k;
    // All in whole numbers: 10000 / 30 is 333, 5000 / 333 is 15, and 1 more gives 16.
    EXPECT_EQ(k.m_nDoubleClickTicks, 16);  // 5000 / (10000 / 30) + 1
    EXPECT_EQ(k.m_nDoubleClickWidth, 4);
    EXPECT_EQ(k.m_nDoubleClickHeight, 4);
    EXPECT_EQ(k.m_nKeyRepeatDelay, 4);
    EXPECT_EQ(k.m_nKeyRepeatInterval, 1);
    EXPECT_EQ(g_pKestra, &k);
  }
  EXPECT_EQ(g_pKestra, nullptr);
  SetOptionString("Program Options", "Fake Touch UI", "1");
  SetOptionString("Mouse", "Double Click Width", "9");
  // A rate of -1 would divide by zero.
  SetOptionString("Keyboard", "Repeat Rate", "-1");
  TestKestra touch;
  EXPECT_TRUE(touch.IsTouchUI());
  EXPECT_EQ(touch.m_nDoubleClickWidth, 9);
  EXPECT_EQ(touch.m_nDoubleClickHeight, 16);  // its own default, not the width's value
  // The longest interval: with the divisor held at 1, 30 / 1 + 1 is 31.
  EXPECT_EQ(touch.m_nKeyRepeatInterval, 31);
}

// Values at the ends of the 32-bit range (saturated from longer texts) give
// held results, never an overflow.
TEST_F(KestraTest, KeyRepeatOptionsAtTheirLimitsDoNotOverflow) {
  // Covers both ends of the range and texts too long for it. 1073741823 is INT32_MAX / 2 and a
  // valid number itself, yet the delay worked out from it no longer fits and is held at INT32_MAX.
  struct Case {
    const char* delay;
    const char* rate;
    int32_t wantDelay;
    int32_t wantInterval;
  } cases[] = {
      {"2147483647", "2147483647", INT32_MAX, 1},
      {"99999999999999", "99999999999999", INT32_MAX, 1},
      {"-2147483648", "-2147483648", INT32_MIN, 31},
      {"1073741823", "0", INT32_MAX, 31},
  };
  for (const Case& c : cases) {
    SetOptionString("Keyboard", "Repeat Delay", c.delay);
    SetOptionString("Keyboard", "Repeat Rate", c.rate);
    // Built anew for each case after the options are set, because the repeat values are read in
    // the constructor.
    TestKestra k;
    EXPECT_EQ(k.m_nKeyRepeatDelay, c.wantDelay) << c.delay;
    EXPECT_EQ(k.m_nKeyRepeatInterval, c.wantInterval) << c.rate;
  }
}

TEST_F(KestraTest, SetArgumentsReachTheOptionsBeforeAnythingReadsThem) {
  // The switch takes the three words after it as section, key and value. The count of 6 passed
  // below includes the program name.
  const char* argv[] = {"vortan", "--SET", "Mouse", "Double Click Width", "12", "--exitonerror"};
  TestKestra k(6, argv);
  EXPECT_STREQ(GetOptionRaw("Mouse", "Double Click Width"), "12");
  // Storing the option would not be enough: 12 appears here only if the arguments are handled
  // before the constructor reads its mouse settings.
  EXPECT_EQ(k.m_nDoubleClickWidth, 12);
  EXPECT_TRUE(k.m_bExitOnError);
  // The version the log, the window title and the peers see.
  EXPECT_EQ(k.GetVersionString(), "v2.5.17.0");
  EXPECT_EQ(k.GetShortVersionString(), "v2.5.17");
}

TEST_F(KestraTest, MaximumFrameRateOutsideItsRangeBecomes30) {
  // The range is 10 to 90 with both ends allowed, so 9 and 91 are the nearest values outside it. A
  // text that is no number ends at 30 as well.
  struct Case {
    const char* value;
    int32_t expected;
  } cases[] = {{"9", 30}, {"10", 10}, {"60", 60}, {"90", 90}, {"91", 30}, {"abc", 30}, {"-5", 30}};
  for (const Case& c : cases) {
    TestKestra k;
    RecordingEngine first;
    k.RegisterEngine(&first);
    k.m_pFirstEngine = &first;
    SetOptionString("Program Options", "Maximum Frame Rate", c.value);
    k.StartRunning();
    EXPECT_EQ(g_nMaxFrameRate, c.expected) << c.value;
    // The same screen is both registered and named as the first one, so it is started up once and
    // then activated, in that order.
    EXPECT_EQ(first.calls, "startup;activate;");
    EXPECT_TRUE(k.m_bStarted);
  }
}

TEST_F(KestraTest, TickSleepsTheRestOfTheFrameBudget) {
  // The budget is 1000 / rate in whole milliseconds: 1000 / 30 is 33, and after 20 ms of logic 13
  // are left to sleep. At rate 60 it is 16, all of it slept when the logic takes no time.
  struct Case {
    int32_t rate;
    uint64_t logicMs;
    bool movie;
    uint64_t slept;
  } cases[] = {
      {30, 20, false, 13},  // budget 33
      {30, 40, false, 0},   // over budget: no sleep, no catching up
      {30, 33, false, 0},
      {60, 0, false, 16},
      {30, 0, true, 0},  // a playing movie paces itself
  };
  for (const Case& c : cases) {
    ManualClock clock;
    // Installed before the framework object is built, so no time from the real clock gets mixed
    // into the measurements.
    SetClock(&clock);
    TestKestra k;
    RecordingEngine screen;
    screen.clock = &clock;
    screen.logicMs = c.logicMs;
    k.SelectEngine(&screen);
    // Set directly because StartRunning, which reads the rate from the options, is not called in
    // this test.
    g_nMaxFrameRate = c.rate;
    k.m_bMoviePlaying = c.movie;
    k.TickFrame();
    EXPECT_EQ(clock.slept, c.slept) << c.rate << " " << c.logicMs;
    // Only the screen's logic moves the manual clock before the sleep, so its time is the whole of
    // what these steps can show.
    EXPECT_EQ(k.GetStepTime(0), c.logicMs);
    EXPECT_EQ(k.GetStepTime(1), c.logicMs);
    EXPECT_EQ(k.GetStepTime(7), 0u);
    EXPECT_TRUE(k.m_bFrameDrawn);
    EXPECT_EQ(screen.calls, "activate;update;draw;");
    // Must happen inside the loop, as the clock object ends with this turn.
    SetClock(nullptr);
  }
}

TEST_F(KestraTest, LogicCountsTicksAndRunsOnlyWhileRunning) {
  TestKestra k;
  RecordingEngine screen;
  // No screen is selected yet, and the tick and press counters must still advance.
  k.StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(k.m_nLogicTicks, 1u);
  EXPECT_EQ(k.m_leftPress.ticks, 1);
  k.SelectEngine(&screen);
  // Stopping holds back the screen's logic but not the counting, hence three ticks at the end and
  // a single update.
  k.m_bRunning = false;
  k.StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(screen.calls, "activate;");
  k.m_bRunning = true;
  k.StepLogic(0, 0, 0, 0, 0);
  EXPECT_EQ(screen.calls, "activate;update;");
  EXPECT_EQ(k.m_nLogicTicks, 3u);
}

TEST_F(KestraTest, SelectingAScreenResetsPressesAndKeyCounters) {
  TestKestra k;
  RecordingEngine a, b;
  k.SelectEngine(nullptr);  // nothing happens
  EXPECT_EQ(k.m_pActiveEngine, nullptr);
  k.SelectEngine(&a);
  EXPECT_EQ(a.m_pPreviousEngine, nullptr);
  // This count and the two repeat counts below start from values other than the expected ones, so
  // that the reset can be seen.
  k.m_leftPress.ticks = 2;
  b.keys[0].m_nRepeatCount = 5;
  b.keys[1].m_nRepeatCount = 7;
  k.SelectEngine(&b);
  EXPECT_EQ(a.calls, "activate;deactivate;");
  EXPECT_EQ(b.m_pPreviousEngine, &a);
  // The reset puts the count at the full double-click span, not at 0.
  EXPECT_EQ(k.m_leftPress.ticks, k.m_nDoubleClickTicks);
  EXPECT_EQ(b.keys[0].m_nRepeatCount, 0u);
  EXPECT_EQ(b.keys[1].m_nRepeatCount, 0u);
  // The active screen again: deactivated and activated.
  k.SelectEngine(&b);
  EXPECT_EQ(b.calls, "activate;deactivate;activate;");
  // Selecting the active screen replaces its link to the earlier screen with one to itself, so the
  // way back to a is lost.
  EXPECT_EQ(b.m_pPreviousEngine, &b);
  EXPECT_TRUE(k.m_bRunning);
}

TEST_F(KestraTest, WhileTheProgressDisplayIsShownOnlyProgressIsDrawn) {
  TestKestra k;
  RecordingEngine screen;
  k.SelectEngine(&screen);
  k.m_bProgressShown = 1;
  k.DrawFrame();  // F starts at 255
  k.m_progress.m_f = 0;
  k.DrawFrame();  // F and A both 0: nothing at all
  // Two frames leave one entry, and the screen got no draw call from either of them.
  EXPECT_EQ(k.progressDrawn, (std::vector<int32_t>{255}));
  EXPECT_EQ(screen.calls, "activate;");
  k.m_bProgressShown = 0;
  k.DrawFrame();
  EXPECT_EQ(screen.calls, "activate;draw;");
}

TEST_F(KestraTest, StaleLuaStackIsReportedNotRepaired) {
  TestKestra k;
  // One string, one boolean and one number cover three ways a value is written to the log. Indexes
  // count from the bottom, so the number pushed last is 3.
  lua_State* L = LuaState();
  lua_pushstring(L, "leaked");
  lua_pushboolean(L, 1);
  lua_pushnumber(L, 2.5);
  LogCapture log;
  k.TickFrame();
  EXPECT_TRUE(log.Has("3: 2.5")) << log.All();
  EXPECT_TRUE(log.Has("2: true"));
  EXPECT_TRUE(log.Has("1: leaked"));
  EXPECT_EQ(lua_gettop(L), 3);
  // The tick leaves the stack as it found it, so the test has to empty it itself.
  lua_settop(L, 0);
}

TEST_F(KestraTest, AutomationTickErrorsAreLoggedAndPopped) {
  TestKestra k;
  k.m_bAutomation = true;
  // The counter goes up before the error is raised, so a final count of 3 shows that the failure
  // in the second tick did not stop the third call.
  Run("count = 0; function tick_cucumber() count = count + 1; if count == 2 then error('second tick') end end");
  LogCapture log;
  k.TickFrame();
  k.TickFrame();
  k.TickFrame();
  EXPECT_EQ(Eval("count"), "3");
  EXPECT_TRUE(log.Has("CUCUMBER: ")) << log.All();
  EXPECT_TRUE(log.Has("second tick"));
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

TEST_F(KestraTest, SoundSuspensionRemembersSongAndListener) {
  TestKestra k;
  // The old mixer is freed before its pointer is overwritten. The new one is made with new and
  // never deleted here, since the framework object takes it over.
  delete k.m_pSoundMixer;
  auto* mixer = new RecordingMixer();
  k.m_pSoundMixer = mixer;
  EXPECT_FALSE(k.SuspendSound());  // not active before Initialize
  // Set by hand in place of starting real audio; SuspendSound refuses while this is false.
  k.m_bSoundActive = true;
  mixer->StartSong(33, 1, 0);
  float listener[4] = {1, 2, 3, 4};
  mixer->SetListenerVector(listener);
  EXPECT_TRUE(k.SuspendSound());
  EXPECT_FALSE(k.SuspendSound());
  EXPECT_EQ(mixer->GetCurrentSong(), -1);
  // Wipes the mixer's own vector, so the 3 read back at the end can only come from the copy made
  // at suspension.
  float cleared[4] = {0, 0, 0, 0};
  mixer->SetListenerVector(cleared);
  EXPECT_TRUE(k.ResumeSound());
  EXPECT_FALSE(k.ResumeSound());
  // Still 1 after two calls of ResumeSound: the second found nothing suspended and must not
  // initialise the mixer again.
  EXPECT_EQ(mixer->initialized, 1);
  EXPECT_EQ(mixer->lastChannels, 16);
  EXPECT_EQ(k.soundResumed, 1);
  EXPECT_EQ(mixer->started.back(), 33);
  float back[4];
  mixer->GetListenerVector(back);
  EXPECT_EQ(back[2], 3.0f);
}

TEST_F(KestraTest, ShutDownExitsZeroNormallyAndNonZeroOnAFailedCheck) {
  const std::string oldStyle = GTEST_FLAG_GET(death_test_style);
  // In this style the child runs the test program again from its start instead of going on from a
  // bare fork, which matters when other threads may hold locks. The flag is global, so the old
  // value is put back at the end.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A line number of -1 with no file and no text stands for a normal exit. The call below passes a
  // real line and file, which makes it a failed check with exit code 1.
  EXPECT_EXIT(
      {
        TestKestra k;
        RecordingEngine screen;
        k.RegisterEngine(&screen);
        k.ShutDown(-1, nullptr, nullptr);
      },
      ::testing::ExitedWithCode(0), "screen shut down");
  EXPECT_EXIT(
      {
        TestKestra k;
        k.ShutDown(12, "Check.cpp", "pointer was null");
      },
      ::testing::ExitedWithCode(1), "An Assertion failed in Check.cpp at line number 12");
  // No window: initialisation fails, and so does the process.
  EXPECT_EXIT(
      {
        TestKestra k;
        k.MainLoop();
      },
      ::testing::ExitedWithCode(1), "Fatal Error: Unable to open the window(.|\n)*Initialize failed");
  GTEST_FLAG_SET(death_test_style, oldStyle);
}

// Assertion texts name sources within the tree, whatever path the compiler
// was given for them.
TEST(SourceTreeName, CutsTheBuildPathsOff) {
  const struct {
    const char* given;
    const char* shown;
  } cases[] = {
      {"/home/builder/vortan/src/framework/app/Kestra.cpp", "src/framework/app/Kestra.cpp"},
      {"../../src/framework/app/Kestra.cpp", "src/framework/app/Kestra.cpp"},
      {"src/framework/app/Kestra.cpp", "src/framework/app/Kestra.cpp"},
      {"/opt/mysrc/src/x.cpp", "src/x.cpp"},     // "mysrc/" is not a src folder
      {"/elsewhere/x.cpp", "/elsewhere/x.cpp"},  // nothing to cut
  };
  for (const auto& c : cases) EXPECT_STREQ(SourceTreeName(c.given), c.shown) << c.given;
  // Null comes back as null, so a caller may pass a missing name.
  EXPECT_EQ(SourceTreeName(nullptr), nullptr);
}

}  // namespace
}  // namespace vortan::testing
