// Whole program on the demo installation: the demo save's fighter levels up from 1 to 2 on the record screen through the pointer of a private X server; the level-up text shows, a cancel and a second entry show the same hit points, and done keeps level 2.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// Virtual rectangles of the demo menus (vgen/levelupscene.py,
// vgen/chargendemo.py): the record page's level-up button, and in the
// level-up menu (its 400 x 560 panel centred at 312, 104) the text of the
// level up, an empty stretch of the panel, done and cancel.
struct Rect {
  int x, y, w, h;
};
constexpr Rect kLevelUpButton{20, 250, 200, 40};
constexpr Rect kLevelInfo{352, 444, 320, 150};
constexpr Rect kEmptyPanel{682, 444, 20, 150};
constexpr Rect kDone{352, 604, 150, 40};
constexpr Rect kCancel{522, 604, 150, 40};

// Loads the demo save, opens the record screen on its one member and then
// logs, whenever it changes, where the level up stands: whether its menu
// is up, generation's step, the member's record and the button's state.
const char kScript[] = R"(
local ticks = 0
local last = nil
local function shown(menu)
  local v = Meridian_IsMenuOnStack(menu)
  return v ~= nil and v ~= false and v ~= 0
end
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 2 then
    print('levelup walk: loaded ' .. tostring(TestHook_LoadGame('000000001-Demo')))
    TestHook_ShowWorld()
  elseif ticks == 8 then
    e:SelectEngine(characterScreen)
  elseif ticks > 12 then
    local line = 'menu ' .. tostring(shown('LEVELUP_PROFICIENCIES')) ..
                 ' record ' .. tostring(shown('CHARACTER')) ..
                 ' step ' .. createCharScreen:GetCurrentStep() .. ' ' .. TestHook_LevelState(0) ..
                 ' button ' .. tostring(characterScreen:IsLevelUpButtonClickable())
    if line ~= last then
      last = line
      print('levelup walk: ' .. line)
    end
  end
end
)";

// The number after `key` in the last line of the log that holds `mark`.
int LastNumber(const std::string& log, const std::string& mark, const std::string& key) {
  const size_t at = log.rfind(mark);
  if (at == std::string::npos) return -1;
  const size_t k = log.find(key, at);
  if (k == std::string::npos || k > log.find('\n', at)) return -1;
  return std::atoi(log.c_str() + k + key.size());
}

class RecordLevelUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
    demo = work.str() + "/demo";
    ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  }
  // Starts the program on the demo with `script` (the walk's, or the
  // demo's scene when empty) as its per-frame script.
  void Start(const std::string& script) {
    std::string scripts = demo + "/scenes/levelup";
    if (!script.empty()) {
      scripts = work.str() + "/script";
      fs::create_directories(scripts);
      std::ofstream(scripts + "/cucumber.lua") << script;
    }
    ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts, kDocumentsInDemo);
    o.env.push_back({"DISPLAY", x.display()});
    ASSERT_TRUE(run.Start(o));
    window = x.FindWindow("Vortan", 120000);
    ASSERT_NE(window, 0u) << run.log();
    const WindowState state = x.State(window);
    layout = LayoutFor(state.width, state.height);
  }
  void TearDown() override {
    if (run.pid() <= 0) return;
    run.Signal(SIGKILL);
    run.Wait();
  }
  int WX(int vx) const { return layout.left + vx * layout.width / layout.virtualWidth; }
  int WY(int vy) const { return layout.top + vy * layout.height / layout.virtualHeight; }
  bool ClickOn(const Rect& r) { return x.Click(window, WX(r.x + r.w / 2), WY(r.y + r.h / 2)); }
  // Pixels of the rectangle, as the X server shows it, unlike the colour
  // at its top-left corner's left neighbour on the panel.
  int Ink(const Rect& r, uint32_t fill) {
    ScreenPicture shown;
    if (!x.Capture(window, shown)) return -1;
    int n = 0;
    for (int y = WY(r.y); y < WY(r.y + r.h) && y < shown.height; ++y)
      for (int px = WX(r.x); px < WX(r.x + r.w) && px < shown.width; ++px) n += (shown.At(px, y) & 0xFFFFFF) != fill;
    return n;
  }
  uint32_t PanelFill() {
    ScreenPicture shown;
    if (!x.Capture(window, shown)) return 0;
    return shown.At(WX(kEmptyPanel.x + 5), WY(kEmptyPanel.y + 5)) & 0xFFFFFF;
  }

  XServer x;
  TempDir work, home;
  ProgramRun run;
  std::string demo;
  unsigned long window = 0;
  FrameLayout layout;
};

TEST_F(RecordLevelUpTest, AFighterLevelsUpOnTheRecordScreenAndACancelKeepsTheRolledHitPoints) {
  ASSERT_NO_FATAL_FAILURE(Start(kScript));
  const std::string ready = "levelup walk: menu false record true step ";
  ASSERT_TRUE(run.WaitForLog(ready, 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("level 1/0/0 xp 2000 hp 24/24 thac0 20 button true", 60000)) << run.log();

  // The level-up button enters the level-up step: level 2 with its text.
  size_t from = run.log().size();
  ASSERT_TRUE(ClickOn(kLevelUpButton));
  ASSERT_TRUE(run.WaitForLogAfter(from, "levelup walk: menu true record false step 28 level 2/0/0", 60000))
      << run.log();
  const int hp = LastNumber(run.log(), "step 28 level 2/0/0", " hp ");
  EXPECT_GT(hp, 24) << run.log();
  EXPECT_NE(run.log().find("thac0 19", from), std::string::npos) << run.log();
  uint32_t fill = 0;
  ASSERT_TRUE(XServer::WaitUntil([&] { return (fill = PanelFill()) != 0 && Ink(kEmptyPanel, fill) == 0; }, 60000))
      << "the level-up menu's panel is not shown";
  EXPECT_TRUE(XServer::WaitUntil([&] { return Ink(kLevelInfo, fill) > 50; }, 60000))
      << "the X server shows no level-up text";

  // Cancel gives back level 1 and its hit points, and the record screen.
  from = run.log().size();
  ASSERT_TRUE(ClickOn(kCancel));
  ASSERT_TRUE(run.WaitForLogAfter(from, "levelup walk: menu false record true step 28 level 1/0/0 xp 2000 hp 24/24 "
                                        "thac0 20 button true",
                                  60000))
      << run.log();

  // Entering again rolls nothing new.
  from = run.log().size();
  ASSERT_TRUE(ClickOn(kLevelUpButton));
  ASSERT_TRUE(run.WaitForLogAfter(from, "levelup walk: menu true record false step 28 level 2/0/0", 60000))
      << run.log();
  EXPECT_EQ(LastNumber(run.log(), "step 28 level 2/0/0", " hp "), hp) << run.log();

  // Done commits: back on the record screen at level 2, with no level up left.
  from = run.log().size();
  ASSERT_TRUE(ClickOn(kDone));
  const std::string committed = "levelup walk: menu false record true step 28 level 2/0/0 xp 2000 hp " +
                                std::to_string(hp) + "/" + std::to_string(hp) + " thac0 19 button false";
  ASSERT_TRUE(run.WaitForLogAfter(from, committed, 60000)) << run.log();
  EXPECT_EQ(run.log().find("CUCUMBER:"), std::string::npos) << run.log();
  EXPECT_EQ(run.log().find("ERROR"), std::string::npos) << run.log();
}

// The demo's scene "levelup" walks the same way through the screens' own
// bound methods and logs the level-up texts with the demo's engine texts.
TEST_F(RecordLevelUpTest, TheSceneLogsTheTextsAndCommitsLevelTwo) {
  ASSERT_NO_FATAL_FAILURE(Start(""));
  ASSERT_TRUE(run.WaitForLog("LPRINT: levelup scene: done", 60000)) << run.log();
  const std::string& log = run.log();
  EXPECT_NE(log.find("levelup scene: record level 1/0/0 xp 2000 hp 24/24 thac0 20 button true"), std::string::npos)
      << log;
  const int hp = LastNumber(log, "levelup scene: step 28 level 2/0/0", " hp ");
  EXPECT_GT(hp, 24) << log;
  for (const std::string line : {"levelInfo Level up", "levelInfo THAC0: 1", "levelInfo Hit points: ",
                                 "charInfo THAC0: 19", "charInfo Saving throws", "charInfo Death: 14"})
    EXPECT_NE(log.find("LPRINT: levelup scene: " + line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(LastNumber(log, "levelInfo Hit points: ", ": "), hp - 24) << log;
  EXPECT_NE(log.find("levelup scene: committed level 2/0/0 xp 2000 hp " + std::to_string(hp) + "/" +
                     std::to_string(hp) + " thac0 19 button false"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
