// Whole program on the demo installation: a party member's fixture summoning places two allies on the game's list beside it, they leave when its time has run, and a summoning while both stand meets the party's limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

// Every line holding `text`, in order.
std::vector<std::string> Lines(const std::string& log, const std::string& text) {
  std::vector<std::string> out;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
    const size_t end = log.find('\n', at);
    out.push_back(log.substr(at, end == std::string::npos ? std::string::npos : end - at));
  }
  return out;
}

TEST(SummoningProgram, AlliesArriveJoinTheListLeaveAfterTheDurationAndTheLimitHolds) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/run";
  ASSERT_EQ(RunFixtureGen({"summoning-scene", scripts + "/cucumber.lua", "--every", "400", "--rounds", "2"}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), scripts)));
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: summoning scene: new game true"), std::string::npos) << log;

  // Two rounds of two allies each, every one on the list, placed beside
  // the summoner.
  const std::vector<std::string> summoned = Lines(log, "Summoned ");
  ASSERT_EQ(summoned.size(), 4u) << log;
  for (const std::string& line : summoned) {
    int id = 0, x = 0, y = 0, by = 0, listed = 0;
    unsigned ea = 0;
    char name[16] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "Summoned %d (%15[^)]) at (%d, %d) for %d: EA %u, listed %d", &id, name, &x,
                          &y, &by, &ea, &listed),
              7)
        << line;
    EXPECT_STREQ(name, "SUMLIST");
    EXPECT_EQ(ea, 4u) << line;
    EXPECT_EQ(listed, 1) << line;
  }
  // The summoning a second later meets the limit of two: its line shows and
  // nothing more arrives.
  EXPECT_EQ(Lines(log, "LPRINT: summoning scene: again at the limit").size(), 2u) << log;
  EXPECT_EQ(Lines(log, "Summoning limit reached").size(), 2u) << log;
  // Each ally leaves once the summoning's ten seconds have run, after the
  // limit's line and before the next round.
  const std::vector<std::string> unsummoned = Lines(log, "Unsummoned ");
  EXPECT_EQ(unsummoned.size(), 4u) << log;
  const size_t limit = log.find("Summoning limit reached"), gone = log.find("Unsummoned "),
               second = log.find("LPRINT: summoning scene: round 2");
  EXPECT_LT(limit, gone);
  EXPECT_LT(gone, second);
  EXPECT_EQ(run.exitCode(), 0) << log;
}

}  // namespace
}  // namespace vortan::testing
