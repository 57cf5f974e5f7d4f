// Whole-program touch input: with "Fake Touch UI" 1 the automation script posts taps and keyboard-height events that work the demo's start menu and its second menu.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The script taps through the menus step by step: each step posts its
// events once and waits for its outcome. Where the test must look at the X
// server's pixels first, the script waits for the pointer at a gate point:
// pointer motion is the one input that leaves the menus' state alone.
const char kScript[] =
    "last = ''\n"
    "local L, T = 1024 / 2 - 400 / 2, 768 / 2 - 520 / 2\n"
    "local function tap(x, y)\n"
    "  TestHook_PostTouch('fingerdown', x, y)\n"
    "  TestHook_PostTouch('tap', x, y)\n"
    "end\n"
    "local function state() local focused, top = TestHook_MenuInputState() return focused, top end\n"
    "local function at(x, y) local _, _, px, py = TestHook_MenuInputState() return px == x and py == y end\n"
    "local steps = {\n"
    "  { function() tap(L + 200, T + 330) end, function() return startToggled == 1 end },\n"
    "  { function() tap(L + 200, T + 380) end, function() return startClicks == 1 end },\n"
    "  { function() tap(L + 200, T + 380) end, function() return startClicks == 2 end },\n"
    "  { function() tap(L + 200, T + 285) end, function() return (state()) end },\n"
    "  { function() TestHook_PostTouch('keyboard', 500) end, function() return select(2, state()) < 0 end },\n"
    "  { nil, function() return startName == 'Zo\\195\\169' and not state() end },\n"
    "  { function() TestHook_PostTouch('keyboard', 0) end, function() return select(2, state()) == 0 end },\n"
    "  { nil, function() return at(1000, 740) end },\n"
    "  { function() tap(L + 200, T + 430) end, function() return Meridian_IsMenuOnStack('START_MORE') end },\n"
    "  { nil, function() return at(1000, 20) end },\n"
    "  { function() tap(100, 40) end, function() return not Meridian_IsMenuOnStack('START_MORE') end },\n"
    "}\n"
    "local step, posted, ready = 1, false, 0\n"
    "function tick_cucumber()\n"
    "  local focused, top = state()\n"
    "  local s = 'touch toggle=' .. tostring(startToggled) .. ' clicks=' .. tostring(startClicks) ..\n"
    "            ' name=[' .. tostring(startName) .. '] more=' .. (Meridian_IsMenuOnStack('START_MORE') and 1 or 0) ..\n"
    "            ' focused=' .. (focused and 1 or 0) .. ' top=' .. tostring(top) .. ' step=' .. step\n"
    "  if s ~= last then print(s) last = s end\n"
    "  if not Meridian_IsMenuOnStack('START') then return end\n"
    "  -- A few frames for the window to settle before the first tap.\n"
    "  ready = ready + 1\n"
    "  if ready < 10 or step > #steps then return end\n"
    "  local current = steps[step]\n"
    "  if not posted then\n"
    "    if current[1] then current[1]() end\n"
    "    posted = true\n"
    "  elseif current[2]() then\n"
    "    step, posted = step + 1, false\n"
    "  end\n"
    "end\n";

class MenuTouchProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    x.SetKeyboardLayout("fr");
    ASSERT_EQ(RunFixtureGen({"install", install.str(), "--menus", "--name", "Menus", "--user-folder",
                             home.str() + "/Documents/Menus", "--option", "Program Options/Cucumber/1", "--option",
                             "Program Options/Fake Touch UI/1", "--cucumber", kScript}),
              0);
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}, {"LC_ALL", "C.UTF-8"}};
    ASSERT_TRUE(run.Start(options));
    window = x.FindWindow("Menus - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
  }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }

  static constexpr int kLeft = 1024 / 2 - 400 / 2, kTop = 768 / 2 - 520 / 2;

  uint32_t PixelAt(int px, int py) {
    ScreenPicture shown;
    if (!x.Capture(window, shown) || px < 0 || py < 0 || px >= shown.width || py >= shown.height) return 0xFFFFFFFF;
    return shown.At(px, py);
  }

  XServer x;
  TempDir install, home;
  ProgramRun run;
  unsigned long window = 0;
};

TEST_F(MenuTouchProgramTest, TapsAndKeyboardHeightWorkTheStartMenu) {
  // The toggle, the counter twice, then the edit takes the focus.
  ASSERT_TRUE(run.WaitForLog("touch toggle=1 clicks=0", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("touch toggle=1 clicks=2", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("clicks=2 name=[] more=0 focused=1 top=0", 60000)) << run.log();
  // The panel's colour just above its bottom edge; just below it the
  // frame shows.
  const int panelX = kLeft + 50, inside = kTop + 488 - 4, below = kTop + 488 + 4;
  // One picture gives both pixels, and the first that shows the edge is
  // kept: the lift that follows the focus moves the panel soon after.
  uint32_t panel = 0xFFFFFFFF, under = 0xFFFFFFFF;
  bool edge = false;
  ASSERT_TRUE(run.WaitUntil(
      [&] {
        if (edge) return true;
        ScreenPicture shown;
        if (!x.Capture(window, shown) || panelX >= shown.width || below >= shown.height) return false;
        panel = shown.At(panelX, inside);
        under = shown.At(panelX, below);
        return edge = under != panel;
      },
      60000, "the panel's bottom edge on the screen"));
  ASSERT_NE(under, panel);

  // The keyboard covers the lower 500 pixels, the edit among them: the
  // picture moves up until the edit shows above it, and the X server shows
  // the panel's bottom that much higher.
  // The script moves on to step 6 once the viewport has moved; its line
  // carries the viewport's new top, negative while the picture is lifted.
  ASSERT_TRUE(run.WaitForLog("focused=1 top=", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog(" step=6", 60000)) << run.log();
  const std::string log = run.log();
  const size_t line = log.rfind("focused=1 top=", log.find(" step=6"));
  ASSERT_NE(line, std::string::npos);
  const int lift = -std::atoi(log.c_str() + line + 14);
  // The edit's bottom (window 424 or lower) must rise above 768 - 500.
  ASSERT_GT(lift, 424 - 268) << run.log();
  const auto edgeAt = [&](int shift) {
    return PixelAt(panelX, inside - shift) == panel && PixelAt(panelX, below - shift) != panel;
  };
  EXPECT_TRUE(run.WaitUntil([&] { return edgeAt(lift); }, 60000, "the panel lifted above the keyboard"))
      << std::hex << PixelAt(panelX, inside - lift) << " " << PixelAt(panelX, below - lift) << " " << panel;

  // The keyboard of the X server types into the focused edit; Return ends it.
  const size_t typedFrom = run.log().size();
  ASSERT_TRUE(x.Type(window, "Zo"));
  ASSERT_TRUE(run.WaitForLogAfter(typedFrom, "name=[Zo]", 60000)) << run.log();
  bool typed = false;
  for (int attempt = 0; attempt < 4 && !typed; ++attempt) {
    ASSERT_TRUE(x.Type(window, "\xC3\xA9"));
    typed = run.WaitForLogAfter(typedFrom, "name=[Zo\xC3\xA9]", attempt < 3 ? 5000 : 60000);
  }
  ASSERT_TRUE(typed) << run.log();
  ASSERT_TRUE(x.Key(window, "shift", "Return"));
  // The keyboard goes away: the picture is back in place.
  ASSERT_TRUE(run.WaitForLogAfter(typedFrom, "name=[Zo\xC3\xA9] more=0 focused=0 top=0", 60000)) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return edgeAt(0); }, 60000, "the panel back in its place"))
      << std::hex << PixelAt(panelX, inside) << " " << PixelAt(panelX, below) << " " << panel;

  // The second menu: its green fill shows after the tap on its button...
  const size_t moreFrom = run.log().size();
  ASSERT_TRUE(x.MoveTo(window, 1000, 740));
  ASSERT_TRUE(run.WaitForLogAfter(moreFrom, "more=1", 60000)) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return PixelAt(100, 150) == 0x00FF00; }, 60000, "the second menu's green fill"))
      << std::hex << PixelAt(100, 150);
  // ...and not after the tap on its back button.
  const size_t backFrom = run.log().size();
  ASSERT_TRUE(x.MoveTo(window, 1000, 20));
  ASSERT_TRUE(run.WaitForLogAfter(backFrom, "more=0", 60000)) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return PixelAt(100, 150) != 0x00FF00; }, 60000, "the second menu's green gone"));
  EXPECT_TRUE(
      run.WaitForLogAfter(backFrom, "touch toggle=1 clicks=2 name=[Zo\xC3\xA9] more=0 focused=0 top=0 step=12", 60000))
      << run.log();
  EXPECT_EQ(run.log().find("Error"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vortan::testing
