// Whole-program menu input: the pointer and the keyboard of a private X server work the demo's start menu and its second menu's slots.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// Reports the menus' state whenever it changes.
const char kScript[] =
    "last = ''\n"
    "function tick_cucumber()\n"
    "  local s = 'ui toggle=' .. tostring(startToggled) .. ' clicks=' .. tostring(startClicks) ..\n"
    "            ' name=[' .. tostring(startName) .. '] more=' .. (Meridian_IsMenuOnStack('START_MORE') and 1 or 0) ..\n"
    "            ' icons=[' .. tostring(moreIcons[1]) .. '|' .. tostring(moreIcons[2]) .. ']'\n"
    "  if s ~= last then print(s) last = s end\n"
    "end\n";

class MenuInputProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1024 x 768 full screen: window pixels are virtual pixels.
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    // A keyboard with the accented letter on a key of its own: xdotool then
    // types it without mapping a spare key for a moment.
    x.SetKeyboardLayout("fr");
    ASSERT_EQ(RunFixtureGen({"install", install.str(), "--menus", "--name", "Menus", "--user-folder",
                             home.str() + "/Documents/Menus", "--option", "Program Options/Cucumber/1", "--cucumber",
                             kScript}),
              0);
    ProgramRunOptions options;
    options.installFolder = install.str();
    options.home = home.str();
    // A UTF-8 locale, as a desktop session has, so X input methods hand over UTF-8.
    options.env = {{"CUCUMBER_TEST_ROOT", install.str()}, {"DISPLAY", x.display()}, {"LC_ALL", "C.UTF-8"}};
    ASSERT_TRUE(run.Start(options));
    window = x.FindWindow("Menus - ", 120000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: ui toggle=0 clicks=0 name=[] more=0 icons=[DEMOICON|]", 120000)) << run.log();
  }
  void TearDown() override {
    run.Signal(SIGKILL);
    run.Wait();
  }

  // START (400 x 520) is centred: its origin on the 1024 x 768 screen.
  static constexpr int kLeft = 1024 / 2 - 400 / 2, kTop = 768 / 2 - 520 / 2;

  // Clicks at a point of START until the log shows `text` (the first click
  // may come while the window is still being mapped).
  bool ClickUntil(int x0, int y0, const std::string& text) {
    const size_t from = run.log().size();
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (!x.Click(window, kLeft + x0, kTop + y0)) return false;
      if (run.WaitForLogAfter(from, text, attempt < 2 ? 10000 : 60000)) return true;
    }
    return false;
  }
  uint32_t PixelAt(int px, int py) {
    ScreenPicture shown;
    if (!x.Capture(window, shown) || px >= shown.width || py >= shown.height) return 0xFFFFFFFF;
    return shown.At(px, py);
  }

  XServer x;
  TempDir install, home;
  ProgramRun run;
  unsigned long window = 0;
};

TEST_F(MenuInputProgramTest, PointerAndKeyboardWorkTheStartMenu) {
  // The toggle button, then the counter twice.
  ASSERT_TRUE(ClickUntil(200, 330, "toggle=1 clicks=0")) << run.log();
  ASSERT_TRUE(ClickUntil(200, 380, "toggle=1 clicks=1")) << run.log();
  ASSERT_TRUE(ClickUntil(200, 380, "toggle=1 clicks=2")) << run.log();

  // The edit field takes UTF-8 text from the keyboard; Return ends it.
  ASSERT_TRUE(x.Click(window, kLeft + 200, kTop + 285));
  const size_t typedFrom = run.log().size();
  ASSERT_TRUE(x.Type(window, "Zo"));
  ASSERT_TRUE(run.WaitForLogAfter(typedFrom, "name=[Zo]", 60000)) << run.log();
  // Should the layout be missing, xdotool maps a spare key for a moment,
  // and a program that reads the key after the map went back finds no
  // character: a character lost that way is typed again.
  bool typed = false;
  for (int attempt = 0; attempt < 4 && !typed; ++attempt) {
    ASSERT_TRUE(x.Type(window, "\xC3\xA9"));
    typed = run.WaitForLogAfter(typedFrom, "name=[Zo\xC3\xA9]", attempt < 3 ? 5000 : 60000);
  }
  ASSERT_TRUE(typed) << run.log();
  ASSERT_TRUE(x.Key(window, "shift", "Return"));

  // The second menu: its green fill is what the X server shows at the top
  // left after its button, and not after its back button.
  const uint32_t before = PixelAt(100, 150);
  ASSERT_TRUE(ClickUntil(200, 430, "more=1")) << run.log();
  ASSERT_TRUE(run.WaitUntil([&] { return PixelAt(100, 150) == 0x00FF00; }, 60000, "the second menu's green fill"))
      << std::hex << PixelAt(100, 150);
  EXPECT_NE(before, 0x00FF00u);

  // Its two slots: the icon is dragged from the first to the second, and the
  // X server shows it there.
  const auto red = [&](int px, int py) { return PixelAt(px, py) == 0xFF0000; };
  ASSERT_TRUE(run.WaitUntil([&] { return red(40, 100) && !red(140, 100); }, 60000, "the icon in the first slot only"))
      << std::hex << PixelAt(40, 100) << " " << PixelAt(140, 100);
  const size_t dragFrom = run.log().size();
  ASSERT_TRUE(x.Drag(window, 40, 100, 140, 100));
  ASSERT_TRUE(run.WaitForLogAfter(dragFrom, "icons=[|DEMOICON]", 60000)) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return !red(40, 100) && red(140, 100); }, 60000, "the icon moved to the second slot"))
      << std::hex << PixelAt(40, 100) << " " << PixelAt(140, 100);
  const size_t backFrom = run.log().size();
  ASSERT_TRUE(x.Click(window, 100, 40));
  ASSERT_TRUE(run.WaitForLogAfter(backFrom, "more=0", 60000)) << run.log();
  EXPECT_TRUE(run.WaitUntil([&] { return PixelAt(100, 150) != 0x00FF00; }, 60000, "the second menu's green gone"));
  EXPECT_EQ(run.log().find("Error"), std::string::npos) << run.log();
}

}  // namespace
}  // namespace vortan::testing
