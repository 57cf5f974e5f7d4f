// Whole program on the demo installation: the leader's decoy stands beside it, linked to it, while the leader is invisible, and leaves after its time; a maze takes a member out of play and brings it back; the leader calls its familiar.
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

TEST(ImagesProgram, DecoyStandsLinkedAndLeavesMazeTakesOutAndBringsBackFamiliarArrives) {
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/run";
  ASSERT_EQ(RunFixtureGen({"images-scene", scripts + "/cucumber.lua", "--rounds", "1"}), 0);
  ProgramRunOptions options = DemoRunOptions(demo, home.str(), scripts);
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  const unsigned long window = x.FindWindow("Vortan", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ScreenPicture before, standing, gone;
  ASSERT_TRUE(run.WaitForLog("LPRINT: images scene: new game true", 120000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: images scene: decoy 1", 60000)) << run.log();
  // The strike runs inside the same tick as the marker: the picture
  // before it is the one already shown.
  ASSERT_TRUE(x.Capture(window, before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: images scene: decoy standing 1", 60000)) << run.log();
  // The frames that show the decoy, and then its going, reach the X server
  // in their own time: the pictures are awaited until they show them. Its
  // place comes from the log.
  int px = 0, py = 0, arrived = 0, left = 0;
  const auto place = [&] {
    const std::vector<std::string> images = Lines(run.log(), "Image ");
    for (const std::string& line : images)
      if (line.find("(kind 1) at") != std::string::npos)
        return std::sscanf(line.c_str(), "Image %*d of %*d (kind 1) at (%d, %d)", &px, &py) == 2;
    return false;
  };
  run.WaitUntil(
      [&] {
        return place() && x.Capture(window, standing) &&
               (arrived = Changed(before, standing, px - 24, py - 72, px + 24, py + 12)) > 100;
      },
      60000, "the decoy on the screen");
  ASSERT_GT(standing.width, 0) << "no picture of the window with the decoy\n" << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: images scene: decoy gone 1", 60000)) << run.log();
  run.WaitUntil(
      [&] {
        if (!x.Capture(window, gone)) return false;
        left = Changed(before, gone, px - 24, py - 72, px + 24, py + 12);
        return left < arrived / 2;
      },
      60000, "the decoy gone from the screen");
  ASSERT_GT(gone.width, 0) << "no picture of the window once the decoy left\n" << run.log();
  ASSERT_TRUE(run.Wait(240000)) << run.log();
  const std::string log = run.log();

  // The decoy: one copy of the leader, linked both ways.
  const std::vector<std::string> images = Lines(log, "Image ");
  std::vector<std::string> placed;
  for (const std::string& line : images)
    if (line.find("(kind 1) at") != std::string::npos) placed.push_back(line);
  ASSERT_EQ(placed.size(), 1u) << log;
  int image = 0, master = 0;
  ASSERT_EQ(std::sscanf(placed[0].c_str(), "Image %d of %d (kind 1) at (%d, %d)", &image, &master, &px, &py), 4)
      << placed[0];
  const std::vector<std::string> link = Lines(log, "Image link: ");
  ASSERT_EQ(link.size(), 1u) << log;
  char expected[160];
  std::snprintf(expected, sizeof expected, "Image link: image %d statistics 138 %d, 139 1; master %d statistic 141 %d",
                image, master, master, image);
  EXPECT_EQ(link[0], expected);
  // The leader turned invisible for the decoy's time.
  EXPECT_NE(log.find("TestHook_StrikeCreature: hero strikes hero with FXDECOY"), std::string::npos) << log;
  // The X server shows the decoy where it was set down, and not once it
  // has left.
  EXPECT_GT(arrived, 100) << placed[0];
  EXPECT_LT(left, arrived / 2) << placed[0];
  const size_t unsummoned = log.find("Unsummoned " + std::to_string(image) + " ");
  ASSERT_NE(unsummoned, std::string::npos) << log;
  EXPECT_LT(log.find("LPRINT: images scene: decoy standing 1"), unsummoned);
  EXPECT_LT(unsummoned, log.find("LPRINT: images scene: decoy gone 1"));

  // The maze: out of play, and back after its five seconds.
  const size_t out = log.find("Maze: ");
  const size_t back = log.find("Freedom: ");
  ASSERT_NE(out, std::string::npos) << log;
  ASSERT_NE(back, std::string::npos) << log;
  EXPECT_LT(log.find("LPRINT: images scene: maze 1"), out);
  EXPECT_LT(out, back);
  EXPECT_LT(back, log.find("LPRINT: images scene: maze over 1"));

  // The familiar: placed beside the leader, master slot 0.
  const std::vector<std::string> familiar = Lines(log, "Familiar ");
  bool arrivedFamiliar = false;
  for (const std::string& line : familiar)
    arrivedFamiliar = arrivedFamiliar || line.find("(FXFAMIL1) of " + std::to_string(master)) != std::string::npos;
  EXPECT_TRUE(arrivedFamiliar) << log;
  EXPECT_NE(Lines(log, "Area creatures:").back().find("FXFAMIL1("), std::string::npos) << log;
  EXPECT_EQ(run.exitCode(), 0) << log;
}

}  // namespace
}  // namespace vortan::testing
