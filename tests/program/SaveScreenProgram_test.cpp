// Whole program on the X server, clicks only: a save on a full disk in each save mode, no save from the start menus, an overwrite that keeps its row's name and a seventh save reached by scrolling.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
// LOAD 400 x 390 at (312, 189), SAVE 400 x 430 at (312, 169), ESC_MENU
// 400 x 280 at (312, 244), the popup and the start menu's options page
// 400 x 160 at (312, 304). The lists' rows are 40 high from 80 down, their
// scroll bar's arrows the right 16 pixels of the list, 22 high.
struct Point {
  int x, y;
};
constexpr Point kStartLoad{417, 358}, kStartOptions{607, 358}, kStartQuit{512, 304};
constexpr Point kWorldOptions{968, 738};
constexpr Point kEscSave{512, 304}, kEscSaveQuit{660, 304}, kEscSaveLoad{660, 364}, kEscBack{512, 484};
constexpr Point kPopupDone{512, 434}, kOptionsBack{512, 424};
constexpr Point kSaveBack{512, 566};
constexpr int kLoadTop = 189, kSaveTop = 169;
constexpr uint32_t kPanel = 0x182860;  // fill 'panel'
Point Row(int top, int row) { return {512, top + 80 + (row - 1) * 40 + 20}; }
constexpr Point kLoadDown{664, kLoadTop + 80 + 240 - 11};
// The thumb's middle: below the up arrow at the top of the list, above the
// down arrow at its end (a track of 196 pixels between the arrows).
constexpr int kThumbTop = kLoadTop + 80 + 22 + 11, kThumbBottom = kLoadTop + 80 + 240 - 22 - 11;

// The menus on the stack, logged at each change, with the popup's text and
// the game's state when the world shows.
constexpr char kObserver[] = R"(
local last = ''
function tick_cucumber()
  local names = {}
  for _, m in ipairs({'START', 'LOAD', 'SAVE', 'ESC_MENU', 'OPTIONS_GAMEPLAY', 'WORLD_ACTIONBAR', 'POPUP_INFO'}) do
    if Meridian_IsMenuOnStack(m) then names[#names + 1] = m end
  end
  local now = table.concat(names, ',')
  if now ~= last then
    last = now
    print('menus: ' .. now)
    if Meridian_IsMenuOnStack('POPUP_INFO') then print('popup: ' .. frontPopupText()) end
    if now == 'WORLD_ACTIONBAR' then TestHook_LogGame() end
  end
end
)";

using Files = std::map<std::string, std::string>;

// Every file under `folder` with its bytes, by its path below it.
Files Contents(const fs::path& folder) {
  Files out;
  if (!fs::exists(folder)) return out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), folder).string()] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

class SaveScreenProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    // The program ends before its Documents folder goes.
    if (run.pid() > 0 && !run.exited() && run.termSignal() == 0) {
      run.Signal(SIGTERM);
      run.Wait(30000);
    }
    if (!mounted.empty()) umount2(mounted.c_str(), MNT_DETACH);
  }
  // The demo with its saves; `scripts` holds the observer.
  void MakeDemo() {
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
    fs::create_directories(work.str() + "/observer");
    std::ofstream(work.str() + "/observer/cucumber.lua") << kObserver;
  }
  void Start() {
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), work.str() + "/observer", kDocumentsInDemo);
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan - ", 90000);
    ASSERT_NE(window, 0u) << run.log();
    ASSERT_TRUE(run.WaitForLog("LPRINT: menus: START\n", 60000)) << run.log();
  }
  // Clicks until the log shows `text` after the click (the first clicks may
  // come before the menu takes input).
  bool ClickUntil(Point p, const std::string& text) {
    return ClickUntilLogged(x, window, run, p.x, p.y, text);
  }
  // START, Load, the row of the listed save (newest first).
  void LoadRow(int row, const std::string& party) {
    ASSERT_TRUE(ClickUntil(kStartLoad, "LPRINT: menus: LOAD\n")) << run.log();
    const size_t from = run.log().size();
    ASSERT_TRUE(ClickUntil(Row(kLoadTop, row), "LPRINT: menus: WORLD_ACTIONBAR\n")) << run.log();
    ASSERT_TRUE(run.WaitForLogAfter(from, "Game state: ", 60000)) << run.log();
    EXPECT_NE(run.log().find(party, from), std::string::npos) << run.log().substr(from);
  }
  fs::path Saves() const { return fs::path(demo) / "documents" / "Vortan" / "save"; }

  XServer x;
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ProgramRun run;
  unsigned long window = 0;
  std::string mounted;
};

// A disk that is full when the player saves: in each save mode (back to
// the game, save and quit, save and load) the failure popup shows its
// text, the save screen stays, and the player goes back to the running
// game; the save that was to be replaced keeps every byte and no other
// folder is left.
TEST_F(SaveScreenProgram, AFullDiskShowsThePopupKeepsTheSaveAndTheGameInEveryMode) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_NO_FATAL_FAILURE(MakeDemo());
  // The demo's Documents folder on a small file system of its own.
  const fs::path documents = fs::path(demo) / "documents", kept = fs::path(demo) / "documents.kept";
  fs::rename(documents, kept);
  fs::create_directories(documents);
  if (mount("tmpfs", documents.c_str(), "tmpfs", 0, "size=2m") != 0)
    GTEST_SKIP() << "mounting a tmpfs on the Documents folder was refused (" << std::strerror(errno)
                 << "); the full-disk save needs root with the right to mount";
  mounted = documents.string();
  fs::copy(kept, documents, fs::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadRow(2, "party 1: aria@AR0100"));
  const Files before = Contents(Saves() / "000000001-Demo");
  ASSERT_EQ(before.count("VORTAN.SAV"), 1u);
  const std::set<std::string> folders = Names(Saves());

  // The disk fills up: two pages are left, less than any save needs.
  struct statvfs fsInfo {};
  ASSERT_EQ(statvfs(documents.c_str(), &fsInfo), 0);
  const uint64_t room = uint64_t(fsInfo.f_bavail) * fsInfo.f_frsize;
  ASSERT_GT(room, 8192u);
  std::ofstream(documents / "filler", std::ios::binary) << std::string(room - 8192, 'x');

  const size_t filled = run.log().size();
  for (const Point button : {kEscSave, kEscSaveQuit, kEscSaveLoad}) {
    SCOPED_TRACE(button.x * 1000 + button.y);
    ASSERT_TRUE(ClickUntil(kWorldOptions, "LPRINT: menus: ESC_MENU\n")) << run.log();
    ASSERT_TRUE(ClickUntil(button, "LPRINT: menus: SAVE\n")) << run.log();
    // Over the loaded save, nothing typed: the same folder written anew.
    const size_t saving = run.log().size();
    ASSERT_TRUE(ClickUntil(Row(kSaveTop, 2), "LPRINT: menus: SAVE,POPUP_INFO\n")) << run.log();
    EXPECT_TRUE(run.WaitForLogAfter(saving, "LPRINT: popup: The game could not be saved.\n", 60000)) << run.log();
    EXPECT_NE(run.log().find("Save game \"000000001-Demo\" failed", saving), std::string::npos) << run.log();
    // On the screen: the popup's Done over the save screen's empty rows
    // (there the save screen shows only its fill).
    ScreenPicture shown;
    EXPECT_TRUE(XServer::WaitUntil(
        [&] {
          if (!x.Capture(window, shown) || shown.width != 1024) return false;
          int text = 0;
          for (int py = kPopupDone.y - 20; py < kPopupDone.y + 20; ++py)
            for (int px = kPopupDone.x - 100; px < kPopupDone.x + 100; ++px) text += shown.At(px, py) != kPanel;
          return text > 20;
        },
        10000));
    EXPECT_EQ(Contents(Saves() / "000000001-Demo"), before);
    EXPECT_EQ(Names(Saves()), folders);
    ASSERT_TRUE(ClickUntil(kPopupDone, "LPRINT: menus: SAVE\n")) << run.log();
    ASSERT_TRUE(ClickUntil(kSaveBack, "LPRINT: menus: ESC_MENU\n")) << run.log();
    const size_t back = run.log().size();
    ASSERT_TRUE(ClickUntil(kEscBack, "LPRINT: menus: WORLD_ACTIONBAR\n")) << run.log();
    ASSERT_TRUE(run.WaitForLogAfter(back, "Game state: ", 60000)) << run.log();
    EXPECT_NE(run.log().find("party 1: aria@AR0100", back), std::string::npos) << run.log().substr(back);
  }
  // The game never ended: no start menu, no load screen after the disk
  // filled up.
  EXPECT_EQ(run.log().find("LPRINT: menus: START\n", filled), std::string::npos) << run.log().substr(filled);
  EXPECT_EQ(run.log().find("LPRINT: menus: LOAD\n", filled), std::string::npos) << run.log().substr(filled);
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
  EXPECT_EQ(Contents(Saves() / "000000001-Demo"), before);
  EXPECT_EQ(Names(Saves()), folders);
}

// The start menu's Options opens the options page, not the game's escape
// menu: where its Save would be nothing saves, and the saves are as they
// were. Its Back and the Escape key go back to the start menu.
TEST_F(SaveScreenProgram, TheStartMenusOptionsOfferNoSave) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_NO_FATAL_FAILURE(MakeDemo());
  const Files before = Contents(Saves());
  ASSERT_NO_FATAL_FAILURE(Start());
  const size_t opened = run.log().size();
  ASSERT_TRUE(ClickUntil(kStartOptions, "LPRINT: menus: OPTIONS_GAMEPLAY\n")) << run.log();
  // Where the escape menu's Save and a save row would be.
  for (const Point p : {kEscSave, kEscSaveQuit, kEscSaveLoad, Row(kSaveTop, 1), Row(kSaveTop, 2)})
    ASSERT_TRUE(x.Click(window, p.x, p.y));
  ASSERT_TRUE(ClickUntil(kOptionsBack, "LPRINT: menus: START\n")) << run.log();
  ASSERT_TRUE(ClickUntil(kStartOptions, "LPRINT: menus: OPTIONS_GAMEPLAY\n")) << run.log();
  const size_t escaped = run.log().size();
  ASSERT_TRUE(x.KeyDown(window, "Escape") && x.KeyUp(window, "Escape"));
  EXPECT_TRUE(run.WaitForLogAfter(escaped, "LPRINT: menus: START\n", 60000)) << run.log().substr(escaped);
  const std::string after = run.log().substr(opened);
  for (const char* never : {"menus: ESC_MENU", "menus: SAVE", "Save game", "WORLD_ACTIONBAR"})
    EXPECT_EQ(after.find(never), std::string::npos) << never << "\n" << after;
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
  EXPECT_EQ(Contents(Saves()), before);
}

// Saving over a listed save with the name field empty writes that save
// anew under its own name: no nameless folder, nothing deleted.
TEST_F(SaveScreenProgram, AnOverwriteWithNoNameTypedKeepsTheRowsName) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_NO_FATAL_FAILURE(MakeDemo());
  const Files world = Contents(Saves() / "000000002-World");
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(LoadRow(2, "party 1: aria@AR0100"));
  ASSERT_TRUE(ClickUntil(kWorldOptions, "LPRINT: menus: ESC_MENU\n")) << run.log();
  ASSERT_TRUE(ClickUntil(kEscSave, "LPRINT: menus: SAVE\n")) << run.log();
  ASSERT_TRUE(ClickUntil(Row(kSaveTop, 1), "LPRINT: menus: WORLD_ACTIONBAR\n")) << run.log();
  EXPECT_EQ(Names(Saves()), (std::set<std::string>{"000000001-Demo", "000000002-World"}));
  // The loaded game (one member) is what the folder holds now.
  const Files written = Contents(Saves() / "000000002-World");
  ASSERT_EQ(written.count("VORTAN.gam"), 1u);
  EXPECT_NE(written.at("VORTAN.gam"), world.at("VORTAN.gam"));
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
}

// Seven saves: the oldest is below the six rows the load list shows; the
// list's down arrow brings it up, and a click on it loads it.
TEST_F(SaveScreenProgram, TheSeventhSaveIsReachedByScrolling) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  ASSERT_NO_FATAL_FAILURE(MakeDemo());
  for (int n = 3; n <= 7; ++n)
    fs::copy(Saves() / "000000002-World", Saves() / ("00000000" + std::to_string(n) + "-World"),
             fs::copy_options::recursive);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(ClickUntil(kStartLoad, "LPRINT: menus: LOAD\n")) << run.log();
  // Row 7 (000000001-Demo, a party of one) lies below the list: the sixth
  // row's place holds 000000002-World until the list scrolls.
  // The thumb stands at the top of the bar, and at its bottom once the
  // list has scrolled its one row.
  ScreenPicture shown;
  auto thumbAt = [&](int y) {
    const uint32_t c = shown.At(kLoadDown.x, y);
    return (c >> 16 & 0xFF) > 180 && (c >> 8 & 0xFF) > 180 && (c & 0xFF) > 180;
  };
  ASSERT_TRUE(XServer::WaitUntil([&] { return x.Capture(window, shown) && thumbAt(kThumbTop); }, 60000)) << run.log();
  bool scrolled = false;
  for (int attempt = 0; attempt < 4 && !scrolled; ++attempt) {
    ASSERT_TRUE(x.Click(window, kLoadDown.x, kLoadDown.y));
    scrolled = XServer::WaitUntil([&] { return x.Capture(window, shown) && thumbAt(kThumbBottom); }, attempt < 3 ? 10000 : 60000);
  }
  ASSERT_TRUE(scrolled) << run.log();
  EXPECT_FALSE(thumbAt(kThumbTop));
  const size_t from = run.log().size();
  ASSERT_TRUE(ClickUntil(Row(kLoadTop, 6), "LPRINT: menus: WORLD_ACTIONBAR\n")) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(from, "Game state: ", 60000)) << run.log();
  EXPECT_NE(run.log().find("party 1: aria@AR0100", from), std::string::npos) << run.log().substr(from);
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(30000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
