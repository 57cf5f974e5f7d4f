// Whole program: a save killed with SIGKILL at each step of replacing its older folder, and what the next start makes of it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// The game time of the n-th "Game state:" line after `from` (-1 when the
// log has none).
long GameTimeAfter(const std::string& log, size_t from, int n) {
  const std::string key = "Game state: time ";
  size_t at = from;
  for (int i = 0; i <= n; ++i) {
    at = log.find(key, at);
    if (at == std::string::npos) return -1;
    at += key.size();
  }
  return std::strtol(log.c_str() + at, nullptr, 10);
}

std::set<std::string> Folders(const fs::path& root) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(root)) out.insert(e.path().filename().string());
  return out;
}

// One program run: the save list, the given save loaded and its state
// logged, five game minutes later the game saved as "Kept" with the
// replacement armed to kill the program at `killStep` (0: never, the
// program quits in order).
void WriteScript(const std::string& folder, const std::string& load, int killStep) {
  std::ofstream(folder + "/cucumber.lua") << "local ticks = 0\n"
                                             "function tick_cucumber()\n"
                                             "  ticks = ticks + 1\n"
                                             "  if ticks ~= 2 then return end\n"
                                             "  TestHook_LogSaveSlots()\n"
                                             "  print('kill run: loaded ' .. tostring(TestHook_LoadGame('"
                                          << load
                                          << "')))\n"
                                             "  TestHook_LogGame()\n"
                                             "  TestHook_AdvanceWorldTime(4500)\n"
                                             "  TestHook_LogGame()\n"
                                             "  TestHook_KillAtReplacingStep("
                                          << killStep
                                          << ")\n"
                                             "  print('kill run: saved ' .. tostring(TestHook_SaveGame('Kept')))\n"
                                             "  TestHook_Quit()\n"
                                             "end\n";
}

// The save "Kept" is written once, then saved again in one run per step of
// the replacement, each killed there. Every next start lists both saves and
// loads "Kept": the older game up to the step where the new folder is
// complete on disk, the newer one from then on; nothing of the killed
// writers is left in the save root at the end.
TEST(SaveReplacementKill, ASaveKilledAtEachStepIsListedAndLoadsWholeAfterARestart) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scene = work.str() + "/scene";
  fs::create_directories(scene);
  const fs::path root = demo + "/documents/Vortan/save";
  const std::set<std::string> saves = {"000000001-Demo", "000000002-World", "Kept"};

  long expected = -1;  // the game time "Kept" must load with
  constexpr int kSteps = 6;
  constexpr int kFirstComplete = 3;  // from this step on the new folder is the save
  for (int step = 0; step <= kSteps + 1; ++step) {
    const int kill = step <= kSteps ? step : 0;
    WriteScript(scene, step == 0 ? "000000001-Demo" : "Kept", kill);
    ProgramRun run;
    ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo))) << step;
    ASSERT_TRUE(run.Wait(120000)) << step << run.log();
    const std::string& log = run.log();
    const size_t loaded = log.find("LPRINT: kill run: loaded true");
    ASSERT_NE(loaded, std::string::npos) << "step " << step << "\n" << log;
    if (step > 0) {
      EXPECT_NE(log.find("Saved game: Kept, slot \"Kept\""), std::string::npos) << step << log;
      EXPECT_NE(log.find("Saved game: 000000001-Demo, slot \"Demo\""), std::string::npos) << step << log;
      EXPECT_EQ(GameTimeAfter(log, loaded, 0), expected) << "after a kill at step " << step - 1 << "\n" << log;
      // Whatever the killed writer left is put right at start, before any
      // screen lists the saves (a kill after the old folder went leaves
      // nothing to do).
      if (step - 1 >= 1 && step - 1 < kSteps) {
        EXPECT_NE(log.find("home:/save: 1 interrupted saves put right"), std::string::npos) << step << log;
      }
      // A complete new folder that had not yet taken the save's name is put
      // in place by the start, and says so.
      if (step - 1 == kFirstComplete || step - 1 == kFirstComplete + 1) {
        EXPECT_NE(log.find("Kept: put in place from"), std::string::npos) << step << log;
      }
    }
    const long older = GameTimeAfter(log, loaded, 0), newer = GameTimeAfter(log, loaded, 1);
    ASSERT_GT(newer, older) << step << log;
    if (kill == 0) {
      EXPECT_TRUE(run.exited() && run.termSignal() == 0 && run.exitCode() == 0) << step << log;
      EXPECT_NE(log.find("LPRINT: kill run: saved true"), std::string::npos) << step << log;
      expected = newer;
      continue;
    }
    EXPECT_EQ(run.termSignal(), SIGKILL) << step << log;
    EXPECT_NE(log.find("killed at step " + std::to_string(kill)), std::string::npos) << step << log;
    // Between moving the old folder aside and renaming the new one in, no
    // folder has the save's name: only the next start brings it back.
    EXPECT_EQ(fs::exists(root / "Kept"), kill != 4) << step;
    expected = kill >= kFirstComplete ? newer : older;
  }
  EXPECT_EQ(Folders(root), saves);
}

}  // namespace
}  // namespace vortan::testing
