// Whole program on the demo installation: a ring raises the first member's strength and luck, which its debug dump shows in the log, and taking it off restores them; a level drain lowers its level and maximum hit points, holds through a save and its load, and its expiry restores them; the statistics scene wears the ring in turn.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// vgen/statisticsdemo.py's ring.
constexpr int kStrengthBonus = 2, kLuckBonus = 3;

struct Statistics {
  int levels[3] = {-1, -1, -1};
  int hp = 0, maxHp = 0, strength = 0, luck = 0, experience = 0;
  size_t at = std::string::npos;  // where the line is in the log
};

// The first "Statistics 0 (caption): ..." line at or after `from`.
Statistics StatisticsAt(const std::string& log, const std::string& caption, size_t from = 0) {
  Statistics s;
  const std::string head = "Statistics 0 (" + caption + "): ";
  const size_t at = log.find(head, from);
  if (at == std::string::npos) return s;
  if (std::sscanf(log.c_str() + at + head.size(),
                  "levels %d/%d/%d, hit points %d of %d, strength %d, luck %d, experience %d", &s.levels[0],
                  &s.levels[1], &s.levels[2], &s.hp, &s.maxHp, &s.strength, &s.luck, &s.experience) == 8)
    s.at = at;
  return s;
}

// The luck the debug dump shows after its caption line.
int DumpedLuck(const std::string& log, const std::string& caption) {
  const size_t dump = log.find("DEBUG DUMP: CGameSprite");
  if (dump == std::string::npos) return -1000;
  for (size_t at = log.find(caption, dump); at != std::string::npos; at = log.find(caption, at + 1)) {
    const size_t luck = log.find("Current Luck (with all Modifiers): ", at);
    if (luck == std::string::npos) return -1000;
    int value = 0;
    if (std::sscanf(log.c_str() + luck, "Current Luck (with all Modifiers): %d", &value) == 1) return value;
  }
  return -1000;
}

TEST(StatisticsProgram, TheRingAndTheDrainReachTheLogAndTheDrainOutlastsASaveAndLoad) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo", scene = work.str() + "/scene";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  fs::create_directories(scene);
  ASSERT_EQ(RunFixtureGen({"statistics-scene", scene + "/cucumber.lua"}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo)));
  ASSERT_TRUE(run.Wait(180000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  for (const char* line : {"LPRINT: statistics: new game true", "LPRINT: statistics: ring on true",
                           "LPRINT: statistics: ring off true", "LPRINT: statistics: saved true",
                           "LPRINT: statistics: loaded true"})
    ASSERT_NE(log.find(line), std::string::npos) << line << "\n" << log;

  const Statistics before = StatisticsAt(log, "Before"), on = StatisticsAt(log, "Ring on"),
                   off = StatisticsAt(log, "Ring off");
  ASSERT_NE(before.at, std::string::npos) << log;
  ASSERT_NE(on.at, std::string::npos) << log;
  ASSERT_NE(off.at, std::string::npos) << log;
  EXPECT_EQ(on.strength, before.strength + kStrengthBonus) << log.substr(before.at, off.at - before.at);
  EXPECT_EQ(on.luck, before.luck + kLuckBonus);
  EXPECT_EQ(off.strength, before.strength);
  EXPECT_EQ(off.luck, before.luck);
  // The debug dump in the message lines shows the same luck.
  EXPECT_EQ(DumpedLuck(log, "Ring on"), before.luck + kLuckBonus);
  EXPECT_EQ(DumpedLuck(log, "Ring off"), before.luck);

  // One level drained: the level and maximum hit points fall, and the
  // current hit points with them once.
  const Statistics drained = StatisticsAt(log, "Drained"), loaded = StatisticsAt(log, "Loaded"),
                   expired = StatisticsAt(log, "Expired");
  ASSERT_NE(drained.at, std::string::npos) << log;
  ASSERT_NE(loaded.at, std::string::npos) << log;
  ASSERT_NE(expired.at, std::string::npos) << log;
  ASSERT_GE(before.levels[0], 2);
  EXPECT_EQ(drained.levels[0], before.levels[0] - 1);
  EXPECT_LT(drained.maxHp, before.maxHp);
  EXPECT_GE(drained.maxHp, 1);
  EXPECT_EQ(drained.hp, before.hp - (before.maxHp - drained.maxHp));
  // The load brings the drain back as it was saved: lowered once only.
  EXPECT_EQ(loaded.levels[0], drained.levels[0]);
  EXPECT_EQ(loaded.maxHp, drained.maxHp);
  EXPECT_EQ(loaded.hp, drained.hp);
  // Its expiry gives the level and the maximum back.
  EXPECT_EQ(expired.levels[0], before.levels[0]) << log.substr(loaded.at);
  EXPECT_EQ(expired.maxHp, before.maxHp);
  EXPECT_EQ(log.find("LPRINT: statistics: done after 900"), std::string::npos) << "the drain never ran out";
  EXPECT_TRUE(fs::exists(fs::path(demo) / "documents" / "Vortan" / "save" / "000000002-Drained")) << log;
}

TEST(StatisticsProgram, TheStatisticsSceneWearsTheRingInTurn) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), demo + "/scenes/statistics", kDocumentsInDemo)));
  ASSERT_TRUE(run.WaitForLog("Statistics 0 (Ring on)", 120000)) << run.log();
  const size_t first = run.log().find("Statistics 0 (Ring on)");
  ASSERT_TRUE(run.WaitForLogAfter(first, "Statistics 0 (Ring off)", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(run.log().find("Statistics 0 (Ring off)"), "Statistics 0 (Ring on)", 60000))
      << run.log();
  run.Signal(SIGKILL);
  run.Wait();
  const std::string& log = run.log();
  EXPECT_NE(log.find("LPRINT: statistics scene: new game true"), std::string::npos) << log;
  const Statistics on = StatisticsAt(log, "Ring on"), off = StatisticsAt(log, "Ring off"),
                   again = StatisticsAt(log, "Ring on", off.at);
  ASSERT_NE(again.at, std::string::npos) << log;
  EXPECT_EQ(on.luck, off.luck + kLuckBonus);
  EXPECT_EQ(on.strength, off.strength + kStrengthBonus);
  EXPECT_EQ(again.luck, on.luck);
  EXPECT_NE(log.find("DEBUG DUMP: CGameSprite"), std::string::npos) << log;
}

}  // namespace
}  // namespace vortan::testing
