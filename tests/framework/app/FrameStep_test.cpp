// Frame step: menus before the screen, double clicks, key repeat, the screenshot key, window options and sizes.
#include <gtest/gtest.h>

#include <SDL.h>
#include <lua.hpp>

#include <cstring>

#include "AppTestSupport.h"
#include "EngineTestSupport.h"
#include "audio/SoundMixer.h"
#include "framework/core/Options.h"
#include "render/draw/Video.h"
#include "render/font/FontManager.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

class FrameStepTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    kestra = std::make_unique<TestKestra>();
    screen = std::make_unique<RecordingScreen>(&journal);
    kestra->SelectEngine(screen.get());
    journal.clear();
  }
  void TearDown() override {
    screen.reset();
    kestra.reset();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    ProcessTest::TearDown();
  }

  void Push(const SDL_Event& e) { ASSERT_EQ(SDL_PushEvent(const_cast<SDL_Event*>(&e)), 1) << SDL_GetError(); }
  void Key(uint32_t type, SDL_Keycode key, uint16_t mods = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mods;
    Push(e);
  }
  void Button(uint32_t type, uint8_t button, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    Push(e);
  }
  void Window(uint8_t event, int a = 0, int b = 0) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.data1 = a;
    e.window.data2 = b;
    Push(e);
  }
  void Step() { kestra->ProcessFrame(); }

  std::vector<std::string> journal;
  std::unique_ptr<TestKestra> kestra;
  std::unique_ptr<RecordingScreen> screen;
};

TEST_F(FrameStepTest, MenusSeeEveryEventFirstAndMayKeepIt) {
  RecordingMenus menus(&journal);
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"menus 1025", "ldown 10,20"}));

  journal.clear();
  menus.takeType = SDL_KEYDOWN;
  screen->keys = {CKeyBinding(SDLK_a, 0, 0)};
  Key(SDL_KEYDOWN, SDLK_a);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"menus 768"}));
}

TEST_F(FrameStepTest, DoubleClickNeedsTimeAndDistance) {
  // Defaults: 16 ticks, 4 x 4 pixels (halves of 2).
  ASSERT_EQ(kestra->m_nDoubleClickTicks, 16);
  ASSERT_EQ(kestra->m_nDoubleClickWidth, 4);
  kestra->m_leftPress.ticks = 16;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 100);
  Step();
  kestra->m_leftPress.ticks = 10;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 102, 98);
  Step();
  kestra->m_leftPress.ticks += 5;  // a third press starts a new click
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 102, 98);
  Step();
  kestra->m_leftPress.ticks = 1;
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 105, 98);  // 3 pixels off: too far
  Step();
  kestra->m_rightPress.ticks = 1;  // each button has its own counter and position
  Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 105, 98);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"ldown 100,100", "ldouble 102,98", "ldown 102,98", "ldown 105,98",
                                               "rdown 105,98"}));
}

TEST_F(FrameStepTest, HeldKeyRepeatsByItsBindingAndAnotherKeyResetsIt) {
  screen->keys = {CKeyBinding(SDLK_a, 4, 1), CKeyBinding(SDLK_b, 0, 0)};
  for (int i = 0; i < 5; ++i) Key(SDL_KEYDOWN, SDLK_a);
  Key(SDL_KEYDOWN, SDLK_b);
  Key(SDL_KEYDOWN, SDLK_a);
  Key(SDL_KEYUP, SDLK_a);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"keydown A", "keydown A", "keydown A", "keydown B", "keydown A",
                                               "keyup A"}));
  EXPECT_EQ(screen->keys[0].m_nRepeatCount, 0u);
}

TEST_F(FrameStepTest, ModifiersAndSystemCombinations) {
  screen->keys = {CKeyBinding(SDLK_RETURN, 0, 0), CKeyBinding(SDLK_h, 0, 0)};
  Key(SDL_KEYDOWN, SDLK_LSHIFT);
  Key(SDL_KEYUP, SDLK_RCTRL);
  Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT);  // full-screen toggle, not the screen's key
  Key(SDL_KEYDOWN, SDLK_h, KMOD_RGUI);       // the system's
  Key(SDL_KEYDOWN, SDLK_RETURN);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"shift 1", "ctrl 0", "keydown Return"}));

  // GUI+Q and Alt+F4 ask for a quit through the queue: the application's
  // confirmation answers and the program goes on. F4 alone is a plain key.
  Key(SDL_KEYDOWN, SDLK_q, KMOD_LGUI);
  Step();
  Step();  // SDL hands out what was posted during a drain on the next one
  EXPECT_EQ(kestra->confirmQuitCalls, 1);
  Key(SDL_KEYDOWN, SDLK_F4, KMOD_RALT);
  Key(SDL_KEYDOWN, SDLK_F4);
  Step();
  Step();
  EXPECT_EQ(kestra->confirmQuitCalls, 2);
}

TEST_F(FrameStepTest, ShiftPrintScreenRunsTheScreenshotFunctionOnce) {
  screen->keys = {CKeyBinding(SDLK_PRINTSCREEN, 255, 0)};
  lua_State* L = LuaState();
  lua_pushinteger(L, 42);  // something a caller left: it must stay
  Run("shots = 0; function loc_screenshot() shots = shots + 1 end");
  Key(SDL_KEYUP, SDLK_PRINTSCREEN, KMOD_LSHIFT);
  Step();
  EXPECT_EQ(Eval("shots"), "1");
  EXPECT_TRUE(journal.empty());  // the key table does not see it
  EXPECT_EQ(lua_gettop(L), 1);

  LogCapture log;
  Run("function loc_screenshot() error('no disk') end");
  Key(SDL_KEYUP, SDLK_PRINTSCREEN, KMOD_RSHIFT);
  Step();
  EXPECT_TRUE(log.Has("Error [")) << log.All();
  EXPECT_TRUE(log.Has("no disk"));
  EXPECT_EQ(lua_gettop(L), 1);

  Run("loc_screenshot = nil");
  Key(SDL_KEYUP, SDLK_PRINTSCREEN, KMOD_LSHIFT);
  Key(SDL_KEYUP, SDLK_PRINTSCREEN);  // without Shift: only the key table
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"keyup PrintScreen", "keyup PrintScreen"}));
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
}

TEST_F(FrameStepTest, WindowEventsWriteTheWindowOptions) {
  SetOptionsChanged(false);
  Window(SDL_WINDOWEVENT_MOVED, 40, 50);
  Window(SDL_WINDOWEVENT_RESIZED, 800, 600);
  Window(SDL_WINDOWEVENT_MAXIMIZED);
  Window(SDL_WINDOWEVENT_EXPOSED);
  Step();
  EXPECT_STREQ(GetOptionRaw("Window", "x"), "40");
  EXPECT_STREQ(GetOptionRaw("Window", "y"), "50");
  EXPECT_STREQ(GetOptionRaw("Window", "w"), "800");
  EXPECT_STREQ(GetOptionRaw("Window", "h"), "600");
  EXPECT_STREQ(GetOptionRaw("Window", "Maximized"), "1");
  EXPECT_TRUE(OptionsChanged());
  EXPECT_EQ(journal, std::vector<std::string>({"exposed"}));
  Window(SDL_WINDOWEVENT_RESTORED);
  Window(SDL_WINDOWEVENT_LEAVE);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Step();
  EXPECT_STREQ(GetOptionRaw("Window", "Maximized"), "0");
  EXPECT_EQ(kestra->m_bMouseInside, 0);
  EXPECT_EQ(kestra->m_pSoundMixer->m_nMasterVolume, 0);
  screen->keys = {CKeyBinding(SDLK_a, 0, 0)};
  screen->keys[0].m_nRepeatCount = 3;
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Step();
  EXPECT_EQ(kestra->m_pSoundMixer->m_nMasterVolume, 100);
  EXPECT_EQ(screen->keys[0].m_nRepeatCount, 0u);
  EXPECT_EQ(kestra->m_leftPress.ticks, kestra->m_nDoubleClickTicks);
}

TEST_F(FrameStepTest, WheelMoveTextAndQuit) {
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  Push(e);
  e.wheel.y = 0;
  Push(e);
  SDL_zero(e);
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 5;
  e.motion.y = 6;
  Push(e);
  Push(e);  // same place: not passed again
  SDL_zero(e);
  e.type = SDL_TEXTINPUT;
  std::strcpy(e.text.text, "\xc3\xa9");
  Push(e);
  SDL_zero(e);
  e.type = SDL_QUIT;
  Push(e);
  kestra->RegisterEngine(screen.get());
  e.type = SDL_APP_LOWMEMORY;  // every registered screen lets go of what it can
  Push(e);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"wheel 0 1 3 0", "wheel 1 1 3 0", "move 5,6", "text \xc3\xa9",
                                               "release"}));
  EXPECT_EQ(kestra->confirmQuitCalls, 1);
}

TEST_F(FrameStepTest, DroppedFilesGoToTheImportAndAreFreedEvenWhenAMenuTakesThem) {
  LogCapture log;
  RecordingMenus menus(&journal);
  SDL_Event e;
  SDL_zero(e);
  e.type = SDL_DROPFILE;
  e.drop.file = SDL_strdup("/tmp/a.zip");
  Push(e);
  Step();
  EXPECT_TRUE(log.Has("/tmp/a.zip")) << log.All();
  menus.takeType = SDL_DROPFILE;
  e.drop.file = SDL_strdup("/tmp/b.zip");  // freed by the frame step: no leak
  Push(e);
  Step();
  EXPECT_FALSE(log.Has("/tmp/b.zip"));
}

TEST_F(FrameStepTest, ProgramExitEventEndsTheProcessWithCodeZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        SDL_Event e;
        SDL_zero(e);
        e.type = 0x8001;
        SDL_PushEvent(&e);
        Key(SDL_KEYDOWN, SDLK_a);
        kestra->ProcessFrame();
        std::fprintf(stderr, "still running\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

// The touch events a gesture layer posts: floats at bytes 24 and 28.
TEST_F(FrameStepTest, TouchGestures) {
  auto gesture = [&](uint32_t type, float a, float b) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + 24, &a, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + 28, &b, 4);
    Push(e);
  };
  gesture(0x804, 0, -1.5f);
  gesture(0x804, 0, 0.0f);  // no movement: nothing
  gesture(0x804, 0, 2.0f);
  gesture(0x806, 12.7f, 30.2f);
  gesture(0x807, 4.0f, 5.0f);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"wheel 0 1 1 0", "wheel 1 1 1 0", "ldouble 12,30", "lup 4,5",
                                               "ldown 4,5", "lup 4,5", "rdown 4,5"}));
  journal.clear();
  // The program's own touch events that no menu took: a pinch's amount at
  // byte 28, a tap's position at bytes 16 and 20.
  auto own = [&](uint32_t type, float a, float b, size_t at) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + at, &a, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + at + 4, &b, 4);
    Push(e);
  };
  own(0x8004, 0, -1.5f, 24);
  own(0x8006, 12.7f, 30.2f, 16);
  own(0x8007, 4.0f, 5.0f, 16);
  Step();
  EXPECT_EQ(journal, std::vector<std::string>({"wheel 0 1 1 0", "ldouble 12,30", "lup 4,5", "ldown 4,5", "lup 4,5",
                                               "rdown 4,5"}));
  journal.clear();
  kestra->m_bTouchUI = true;  // the touch interface scrolls by itself
  gesture(0x804, 0, -1.0f);
  Step();
  EXPECT_TRUE(journal.empty());
}

// SetWindowSize over a video object without a window: the aspect clamps and
// the virtual screen rules.
TEST_F(FrameStepTest, WindowSizeClampsTheAspectAndSetsTheVirtualScreen) {
  CVideo video;
  kestra->m_pVideo = &video;
  struct Case {
    int w, h, scaleUI;
    int videoW, videoH, virtualW, virtualH;
  };
  for (Case c : {Case{1280, 720, 0, 1280, 720, 1365, 768}, Case{1920, 1080, 0, 1920, 1080, 1920, 1080},
                 Case{1000, 1000, 0, 1000, 800, 960, 768}, Case{2000, 720, 0, 1872, 720, 1996, 768},
                 Case{1920, 1080, 1, 1920, 1080, 1365, 768}, Case{1024, 768, 1, 1024, 768, 1024, 768}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    SetOptionString("Graphics", "Scale UI", c.scaleUI ? "1" : "0");
    kestra->SetWindowSize(c.w, c.h);
    EXPECT_EQ(video.m_nWidth, c.videoW);
    EXPECT_EQ(video.m_nHeight, c.videoH);
    EXPECT_EQ(g_nVirtualWidth, c.virtualW);
    EXPECT_EQ(g_nVirtualHeight, c.virtualH);
    // Without a window the drawable is the size given: the picture is
    // centred inside it.
    EXPECT_EQ(video.m_nViewportTop, (c.h - c.videoH) / 2);
    EXPECT_EQ(video.m_nViewportLeft, (c.w - c.videoW) / 2);
  }
  EXPECT_EQ(journal.back(), "exposed");
  kestra->SetWindowSize(0, 0);  // ignored rather than dividing by zero
  EXPECT_EQ(video.m_nWidth, 1024);
  kestra->m_pVideo = nullptr;
}

// Glyphs are rasterised at the window's pixel scale: a new size rebuilds
// every font's sheets.
TEST_F(FrameStepTest, NewWindowSizeRebuildsTheGlyphSheets) {
  CVideo video;
  kestra->m_pVideo = &video;
  const Bytes ttf = GeneratedFixture("fonts", "dejavu.ttf");
  CFontObject* font = LoadFont("FONTA", ttf.data(), uint32_t(ttf.size()));
  ASSERT_NE(font, nullptr);
  AddFontSheet(font, 'A', 20);
  ASSERT_EQ(font->sizeCount, 1);
  kestra->SetWindowSize(1280, 720);
  EXPECT_EQ(font->sizeCount, 0);
  FontDestroy(font);
  kestra->m_pVideo = nullptr;
}

}  // namespace
}  // namespace vortan::testing
