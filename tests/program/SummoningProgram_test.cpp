// Whole program on the demo installation: a party member's fixture summoning places two allies on the game's list beside it, they leave when its time has run, and a summoning while both stand meets the party's limit; afterwards a charm turns a hostile creature of the area to the party's side until it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

TEST(SummoningProgram, AlliesArriveJoinTheListLeaveAfterTheDurationTheLimitHoldsAndACharmTurnsAFoe) {
  XServer x;
  // 1024 x 768 full screen: window pixels are virtual pixels, and the view
  // at (0, 0) shows the area's pixels where they are.
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/run";
  ASSERT_EQ(RunFixtureGen({"summoning-scene", scripts + "/cucumber.lua", "--every", "400", "--rounds", "2"}), 0);
  ProgramRunOptions options = DemoRunOptions(demo, home.str(), scripts);
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  const unsigned long window = x.FindWindow("Vortan", 120000);
  ASSERT_NE(window, 0u) << run.log();
  // What the X server shows before the first round, while its allies
  // stand, and once they have left.
  ScreenPicture before, standing, gone;
  ASSERT_TRUE(run.WaitForLog("LPRINT: summoning scene: before round 1", 120000)) << run.log();
  ASSERT_TRUE(x.Capture(window, before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: summoning scene: allies standing", 60000)) << run.log();
  ASSERT_TRUE(x.Capture(window, standing));
  ASSERT_TRUE(run.WaitForLog("LPRINT: summoning scene: allies gone", 60000)) << run.log();
  ASSERT_TRUE(x.Capture(window, gone));
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: summoning scene: new game true"), std::string::npos) << log;

  // Two rounds of two allies each, every one on the list, placed beside
  // the summoner.
  std::vector<std::string> summoned = Lines(log, "Summoned ");
  std::erase_if(summoned, [](const std::string& line) { return line.find("(SUMLIST)") == std::string::npos; });
  ASSERT_EQ(summoned.size(), 4u) << log;
  for (size_t i = 0; i < summoned.size(); ++i) {
    const std::string& line = summoned[i];
    int id = 0, px = 0, py = 0, by = 0, listed = 0;
    unsigned ea = 0;
    char name[16] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "Summoned %d (%15[^)]) at (%d, %d) for %d: EA %u, listed %d", &id, name, &px,
                          &py, &by, &ea, &listed),
              7)
        << line;
    EXPECT_STREQ(name, "SUMLIST");
    EXPECT_EQ(ea, 4u) << line;
    EXPECT_EQ(listed, 1) << line;
    if (i >= 2) continue;
    // The first round's allies show where they stand (the creature above
    // its feet) and are gone from there after they have left.
    const int arrived = Changed(before, standing, px - 24, py - 72, px + 24, py + 12);
    const int left = Changed(before, gone, px - 24, py - 72, px + 24, py + 12);
    EXPECT_GT(arrived, 100) << line;
    EXPECT_LT(left, arrived / 10) << line;
  }
  // The summoning a second later meets the limit of two: its line shows and
  // nothing more arrives.
  EXPECT_EQ(Lines(log, "LPRINT: summoning scene: again at the limit").size(), 2u) << log;
  EXPECT_EQ(Lines(log, "Summoning limit reached").size(), 2u) << log;
  // Each ally leaves once the summoning's ten seconds have run, after the
  // limit's line and before the next round.
  const std::vector<std::string> unsummoned = Lines(log, "Unsummoned ");
  EXPECT_EQ(unsummoned.size(), 4u) << log;
  const size_t limit = log.find("Summoning limit reached"), left = log.find("Unsummoned "),
               second = log.find("LPRINT: summoning scene: round 2");
  EXPECT_LT(limit, left);
  EXPECT_LT(left, second);

  // The hostile creature the area's "embedded" calls keeps its file's EA and
  // is not listed; the hero's charm turns it to EA 7 in the records scripts
  // and the live copy read, the original record keeps 255, and once the
  // charm has run out it is hostile again.
  const std::vector<std::string> foe = Lines(log, "(SUMFOE) at ");
  ASSERT_EQ(foe.size(), 1u) << log;
  EXPECT_NE(foe[0].find("EA 255, listed 0"), std::string::npos) << foe[0];
  const std::vector<std::string> allegiance = Lines(log, "Allegiance of foe ");
  ASSERT_EQ(allegiance.size(), 4u) << log;
  // Charmed to EA 7 it joins the game's list of the party's creatures
  // at its next pass, and leaves it once hostile again.
  const char* const expected[] = {"EA 255, live 255, original 255, charmed 0, listed 0",
                                  "EA 7, live 7, original 255, charmed 1, listed ",
                                  "EA 7, live 7, original 255, charmed 1, listed 1",
                                  "EA 255, live 255, original 255, charmed 0, listed 0"};
  for (size_t i = 0; i < allegiance.size(); ++i)
    EXPECT_NE(allegiance[i].find(expected[i]), std::string::npos) << i << ": " << allegiance[i];
  // The charm comes after the first allies have left, and is over before
  // the program quits.
  EXPECT_LT(log.find("Unsummoned "), log.find("LPRINT: summoning scene: charm"));
  EXPECT_NE(log.find("LPRINT: summoning scene: charm over"), std::string::npos) << log;
  EXPECT_EQ(run.exitCode(), 0) << log;
}

}  // namespace
}  // namespace vortan::testing
