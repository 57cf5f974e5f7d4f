// Whole program: the party's rest runs each member's rest action (fatigue gone, spells and rechargeable charges back); a member's song reaches the whole party; a thief's stealth holds as often as its chance says in light and in dark, a hidden ally is drawn translucent, and the stealth scene hides it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The per-frame script's head: frame 1 starts a new game in AR0100.
constexpr char kNewGameFrame[] = R"(
local n = 0
function tick_cucumber()
  n = n + 1
  if n == 1 then
    print("new game " .. tostring(TestHook_NewGame()))
    TestHook_ShowArea("AR0100", 0, 0)
    TestHook_StartWorldTimer()
  end
)";

// Member 0 is tired, its two first-level spells spent and its recharging
// wand down to one charge; member 1 carries the demo wand, which rest does
// not recharge.
constexpr char kScript[] = R"(
  if n == 3 then
    TestHook_TireMember(0, 12, 2, "DEMORCH")
    TestHook_TireMember(1, 7, 0, "DEMOWND")
  end
  if n == 5 then
    print("tired")
    TestHook_LogRestState(0)
    TestHook_LogRestState(1)
    TestHook_RestParty(1)
  end
  if n == 20 then
    print("rested")
    TestHook_LogRestState(0)
    TestHook_LogRestState(1)
  end
  if n == 21 then print("ran") TestHook_Quit() end
)";

// The "Rest state" line of member `index` after `mark`.
std::string RestStateAfter(const std::string& log, const std::string& mark, int index) {
  const size_t from = log.find(mark);
  if (from == std::string::npos) return "";
  const std::string key = "Rest state " + std::to_string(index) + ": ";
  const size_t at = log.find(key, from);
  if (at == std::string::npos) return "";
  return log.substr(at + key.size(), log.find('\n', at) - at - key.size());
}

// Runs `steps` (the body of the per-frame script after a first frame that
// starts a new game in the start area with the world clock running) in a
// fresh demo installation to its end; the run's log. Call under
// ASSERT_NO_FATAL_FAILURE.
void RunDemoScript(const char* steps, std::string& log) {
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kNewGameFrame << steps << "end\n";
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scripts)));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  log = run.log();
}

TEST(CreatureStateProgram, ThePartysRestRunsEachMembersRestAction) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  std::string log;
  ASSERT_NO_FATAL_FAILURE(RunDemoScript(kScript, log));
  ASSERT_NE(log.find("LPRINT: ran"), std::string::npos) << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: tired", 0), "fatigue 12, spells 0 of 2, charges 1") << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: tired", 1), "fatigue 7, spells 0 of 0, charges 1") << log;
  EXPECT_NE(log.find("Rest: done"), std::string::npos) << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: rested", 0), "fatigue 0, spells 2 of 2, charges 5") << log;
  EXPECT_EQ(RestStateAfter(log, "LPRINT: rested", 1), "fatigue 0, spells 0 of 0, charges 1") << log;
}

// Six members; the first sings. The built-in song (no BARDSONG in this
// installation) hands its four effects to every member on each of the
// singer's modal turns, one update in a hundred of its own clock.
// Each frame steps the area (its members update every second frame).
constexpr char kSongScript[] = R"(
local n = 0
function tick_cucumber()
  n = n + 1
  if n == 1 then
    TestHook_BuildPartyArea(640, 480, 6)
    TestHook_StartWorldTimer()
    TestHook_LogHandOuts(true)
    TestHook_SetModalState(0, 1)
  end
  -- The built area is none of the game's loaded ones: the script steps it.
  if n > 1 then TestHook_UpdateShownArea() end
  if n % 100 == 0 then TestHook_LogModalState(0) end
  if n == 460 then
    TestHook_LogHandOuts(false)
    print("sung")
    TestHook_Quit()
  end
end
)";

TEST(CreatureStateProgram, ASongReachesAllSixMembersOnEachOfTheSingersTurns) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  ProgramRun run;
  ASSERT_NO_FATAL_FAILURE(StartScriptedRun(run, install, home, "Song", kSongScript));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: sung"), std::string::npos) << log;
  // Opcode 142 (the song's icon) by target.
  std::map<int, int> icons;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("Effect handed out: opcode 142 ");
    if (at == std::string::npos) continue;
    const size_t to = line.rfind(" to ");
    if (to != std::string::npos) ++icons[std::stoi(line.substr(to + 4))];
  }
  ASSERT_EQ(icons.size(), 6u) << log;
  // Two turns of the singer's clock fit in the run; every member got the
  // song from each.
  for (const auto& [id, count] : icons) EXPECT_GE(count, 2) << "member " << id << "\n" << log;
}

// A thief of skills 60 in the start area: a thousand seeded stealth checks
// where it stands in full light, then a thousand in the light map's dark
// corner (vgen/installareas.py, DARK_SPOT).
constexpr char kStealthScript[] = R"(
  if n == 3 then TestHook_SetStealthSkills(0, 60, 60) end
  if n == 5 then
    TestHook_StealthSteps(0, 1000, 7)
    TestHook_StealthSteps(0, 1000, 8, 24, 472)
    print("stepped")
    TestHook_Quit()
  end
)";

struct StealthLine {
  int hidden = -1, steps = -1, chance = -1, light = -1;
};

// Each check holds when its roll 1..100 is at most the chance, and never
// on a roll of 100; the chance grows as the light falls.
TEST(CreatureStateProgram, AThiefStaysHiddenAsOftenAsItsChanceSaysInLightAndInDark) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  std::string log;
  ASSERT_NO_FATAL_FAILURE(RunDemoScript(kStealthScript, log));
  ASSERT_NE(log.find("LPRINT: stepped"), std::string::npos) << log;
  StealthLine lines[2];
  std::string shown;
  size_t at = 0;
  for (StealthLine& l : lines) {
    at = log.find("Stealth 0: ", at);
    ASSERT_NE(at, std::string::npos) << log;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "Stealth 0: %d of %d hidden, chance %d, light %d", &l.hidden, &l.steps,
                          &l.chance, &l.light),
              4)
        << log;
    shown += log.substr(at, log.find('\n', at) - at) + "\n";
    ++at;
  }
  SCOPED_TRACE(shown);
  // Full light is level 50, black -38 (the levels of the light colours).
  const int expectedLight[2] = {50, -38};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "light" : "dark");
    const StealthLine& l = lines[i];
    ASSERT_EQ(l.steps, 1000);
    EXPECT_EQ(l.light, expectedLight[i]);
    EXPECT_EQ(l.chance, (100 - l.light) * 60 / 100);
    EXPECT_NEAR(l.hidden, 10 * l.chance, 50);
  }
  EXPECT_GT(lines[1].hidden, lines[0].hidden + 300);
}

// The demo scene as ./run.sh --scene stealth plays it.
TEST(CreatureStateProgram, TheStealthSceneHidesTheThiefAndWalksItPastTheGuard) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), demo + "/scenes/stealth")));
  ASSERT_TRUE(run.WaitForLog("LPRINT: stealth scene: hidden", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: stealth scene: past the guard", 60000)) << run.log();
  // Still in stealth after the walk there and back.
  const size_t past = run.log().find("LPRINT: stealth scene: past the guard");
  ASSERT_TRUE(run.WaitForLogAfter(past, "Modal state 0: 3,", 60000)) << run.log();
}

// The start area's first creature takes the debris animation (8 x 8 of one
// colour, vgen/creaturedraw.py) and, once drawn opaque, hides as an ally
// with the best skills until it is in stealth.
constexpr char kHideScript[] = R"(
  if n >= 2 then id = TestHook_ShowCreature(256) end
  if n == 30 then print("opaque") end
  if n > 40 and hidden == nil and n % 4 == 0 and TestHook_HideCreature(id) == 3 then hidden = n end
  if hidden ~= nil and n == hidden + 30 then print("hidden") end
)";

// The debris colour as the X server shows it (0xRRGGBB).
constexpr uint32_t kDebris = (170u ^ 0x55u) << 16 | (255u - 170u) << 8 | 170u;

int Channel(uint32_t c, int shift) { return int(c >> shift & 0xFF); }

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(Channel(a, shift) - Channel(b, shift)) > tolerance) return false;
  return true;
}

// A hidden ally is drawn see-through: inside the body's box the dump shows
// neither the body's colour nor the ground's, but a mix of the two.
TEST(CreatureStateProgram, AHiddenAllyIsDrawnTranslucentOnTheScreen) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/script";
  fs::create_directories(scripts);
  std::ofstream(scripts + "/cucumber.lua") << kNewGameFrame << kHideScript << "end\n";
  ProgramRunOptions options = DemoRunOptions(demo, home.str(), scripts);
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: opaque", 120000)) << run.log();
  // The body's box in the opaque picture, awaited until the dump shows it.
  ScreenPicture opaque;
  int left = 0, top = 0, right = -1, bottom = -1, body = 0;
  const auto findBody = [&] {
    left = opaque.width, top = opaque.height, right = -1, bottom = -1, body = 0;
    for (int py = 0; py < opaque.height; ++py)
      for (int px = 0; px < opaque.width; ++px)
        if (NearColour(opaque.At(px, py), kDebris, 24)) {
          ++body;
          left = std::min(left, px), right = std::max(right, px);
          top = std::min(top, py), bottom = std::max(bottom, py);
        }
    return body >= 48 && right - left <= 8 && bottom - top <= 8;
  };
  run.WaitUntil([&] { return x.ReadDump(opaque) && findBody(); }, 60000, "the opaque body in the server's dump");
  ASSERT_GE(body, 48) << "the dump after the body was drawn opaque\n" << run.log();
  ASSERT_LE(right - left, 8);
  ASSERT_LE(bottom - top, 8);
  // The mean red (the body's strongest channel, the ground's weakest) of
  // the box, and of the ground to its left.
  auto meanRed = [](const ScreenPicture& p, int x0, int y0, int x1, int y1) {
    int64_t sum = 0, n = 0;
    for (int py = y0; py <= y1; ++py)
      for (int px = x0; px <= x1; ++px)
        if (px >= 0 && py >= 0 && px < p.width && py < p.height) sum += Channel(p.At(px, py), 16), ++n;
    return n != 0 ? int(sum / n) : -1;
  };
  const int bodyRed = meanRed(opaque, left + 1, top + 1, right - 1, bottom - 1);
  ASSERT_TRUE(run.WaitForLog("LPRINT: hidden", 60000)) << run.log();
  // The see-through body, awaited until the dump shows it.
  ScreenPicture hidden;
  int groundRed = -1, hiddenRed = -1, stillOpaque = -1;
  const auto translucent = [&] {
    if (hidden.width < opaque.width || hidden.height < opaque.height) return false;
    groundRed = meanRed(hidden, left - 68, top, left - 60, bottom);  // clear of the circle
    hiddenRed = meanRed(hidden, left + 1, top + 1, right - 1, bottom - 1);
    stillOpaque = 0;
    for (int py = top; py <= bottom; ++py)
      for (int px = left; px <= right; ++px) stillOpaque += NearColour(hidden.At(px, py), kDebris, 24);
    return bodyRed - groundRed > 100 && hiddenRed > groundRed + 30 && hiddenRed < bodyRed - 30 && stillOpaque == 0;
  };
  run.WaitUntil([&] { return x.ReadDump(hidden) && translucent(); },
      60000, "the see-through body in the server's dump");
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  ASSERT_GE(hidden.width, opaque.width) << log;
  EXPECT_GT(bodyRed - groundRed, 100) << bodyRed << " " << groundRed;
  EXPECT_GT(hiddenRed, groundRed + 30) << hiddenRed;
  EXPECT_LT(hiddenRed, bodyRed - 30) << hiddenRed;
  EXPECT_EQ(stillOpaque, 0);
}

}  // namespace
}  // namespace vortan::testing
