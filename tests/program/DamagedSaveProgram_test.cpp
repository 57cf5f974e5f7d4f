// Whole program on the X server: a damaged save chosen in the load list is refused with the popup on the screen, the program stays on its list and the save folder keeps its bytes; a whole save then loads.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "ProgramPictures.h"
#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The demo's menus on the 1024 x 768 window (vgen/menus.py and
// vgen/frontdoor_menus.py), each centred: START 400 x 520 at (312, 124),
// LOAD 400 x 390 at (312, 189) with its rows every 40 pixels from y 80,
// POPUP_INFO 400 x 160 at (312, 304) with its text in 10 10 380 90 and
// its button at 100 110 200 40.
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
struct Point {
  int x, y;
};
constexpr Point kStartLoad{417, 358};
constexpr Point kLoadRow1{512, 286}, kLoadRow3{512, 366};
constexpr int kPopupX = 312, kPopupY = 304;
constexpr Point kPopupDone{512, 434};

// Each change of the menus on the stack goes to the log, and the popup's
// text with it.
constexpr char kObserver[] = R"(
local last = ''
function tick_cucumber()
  local names = {}
  for _, m in ipairs({'START', 'LOAD', 'WORLD_ACTIONBAR', 'POPUP_INFO'}) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = table.concat(names, ',')
  if now ~= last then
    last = now
    print('menus: ' .. now)
    if Meridian_IsMenuOnStack('POPUP_INFO') then print('popup: ' .. frontPopupText()) end
  end
end
)";

// Every file under a folder with its bytes.
std::map<std::string, Bytes> TreeBytes(const fs::path& folder) {
  std::map<std::string, Bytes> out;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out[fs::relative(e.path(), folder).string()] = ReadFile(e.path()).value_or(Bytes{});
  return out;
}

int NotPanel(const ScreenPicture& p, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += p.At(x, y) != kPanel;
  return n;
}

class DamagedSaveProgram : public ::testing::Test {
 protected:
  // Clicks until the log shows `text` after the click (the first clicks may
  // come before the menu takes input).
  bool ClickUntil(Point p, const std::string& text) {
    return ClickUntilLogged(x, window, run, p.x, p.y, text);
  }
  XServer x;
  TempDir work, home;
  ProgramRun run;
  unsigned long window = 0;
};

// The demo's saves and a copy of its first whose archive was cut in half:
// the list shows the damaged one first (newest number). Choosing it shows
// the damaged-save text in the popup over the list; nothing on disk
// changes; the popup's button leaves the list as it was, and the demo's
// own save loads from it into the world.
TEST_F(DamagedSaveProgram, ADamagedSaveInTheLoadListIsRefusedOnTheScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo", scripts = work.str() + "/observer";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const fs::path saves = fs::path(demo) / "documents" / "Vortan" / "save";
  const fs::path damaged = saves / "000000003-Damaged";
  fs::copy(saves / "000000001-Demo", damaged, fs::copy_options::recursive);
  const Bytes archive = *ReadFile(damaged / "VORTAN.SAV");
  ASSERT_GT(archive.size(), 64u);
  ASSERT_TRUE(WriteFile(damaged / "VORTAN.SAV", Bytes(archive.begin(), archive.begin() + long(archive.size() / 2))));
  const std::map<std::string, Bytes> before = TreeBytes(saves);

  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kObserver;
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
  o.env.push_back({"DISPLAY", x.display()});
  ASSERT_TRUE(run.Start(o));
  window = x.FindWindow("Vortan - ", 90000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: menus: START", 60000)) << run.log();
  ASSERT_TRUE(ClickUntil(kStartLoad, "LPRINT: menus: LOAD")) << run.log();

  const size_t chosen = run.log().size();
  ASSERT_TRUE(ClickUntil(kLoadRow1, "LPRINT: menus: LOAD,POPUP_INFO")) << run.log();
  EXPECT_TRUE(run.WaitForLogAfter(chosen, "LPRINT: popup: This saved game is damaged and cannot be loaded.", 60000))
      << run.log();
  EXPECT_TRUE(run.WaitForLogAfter(chosen, "the game is left as it was", 60000)) << run.log();
  EXPECT_NE(run.log().find("000000003-Damaged/VORTAN.SAV: the archive is cut short", chosen), std::string::npos)
      << run.log();
  // The popup over the list, its text drawn in its text area.
  ScreenPicture shown;
  EXPECT_TRUE(XServer::WaitUntil(
      [&] {
        return x.Capture(window, shown) && shown.width == 1024 && shown.At(kPopupX + 5, kPopupY + 5) == kPanel &&
               NotPanel(shown, kPopupX + 10, kPopupY + 10, kPopupX + 390, kPopupY + 100) > 40;
      },
      20000))
      << run.log();
  EXPECT_EQ(TreeBytes(saves), before);
  EXPECT_EQ(run.log().find("LPRINT: menus: WORLD_ACTIONBAR"), std::string::npos) << run.log();

  ASSERT_TRUE(ClickUntil(kPopupDone, "LPRINT: menus: LOAD\n")) << run.log();
  const size_t loading = run.log().size();
  ASSERT_TRUE(ClickUntil(kLoadRow3, "LPRINT: menus: WORLD_ACTIONBAR")) << run.log();
  EXPECT_EQ(run.log().find("the game is left as it was", loading), std::string::npos) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
