// Whole program on the demo installation: a party member given a character body and turned to stone is drawn in colour 72, leaves the party with KickedOut set, and the way back gives it 1 hit point and its General again.
#include <gtest/gtest.h>

#include <cstdio>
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

int Channel(uint32_t c, int shift) { return int(c >> shift & 0xFF); }

int CountNear(const ScreenPicture& p, uint32_t colour, int tolerance) {
  int n = 0;
  for (uint32_t px : p.pixels) {
    bool near = true;
    for (int shift : {0, 8, 16}) near = near && std::abs(Channel(px, shift) - Channel(colour, shift)) <= tolerance;
    n += near;
  }
  return n;
}

struct Strike {
  int before = -1, after = -1, general = -1;
  unsigned state = 0;
};

// The hook's line for the effect after `from`.
Strike StrikeLine(const std::string& log, const std::string& effect) {
  Strike s;
  const std::string head = "TestHook_StrikeCreature: hero strikes friend with " + effect + ": ";
  const size_t at = log.find(head);
  if (at == std::string::npos) return s;
  std::sscanf(log.c_str() + at + head.size(), "hit points %d to %d, state 0x%X, General %d", &s.before, &s.after,
              &s.state, &s.general);
  return s;
}

TEST(StoneProgram, AStoneMemberIsGreyLeavesThePartyAndComesBack) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/run";
  fs::create_directories(scripts);
  ASSERT_EQ(RunFixtureGen({"stone-scene", scripts + "/cucumber.lua", "--every", "60"}), 0);
  std::ifstream greyFile(scripts + "/grey.txt");
  std::string greyText;
  greyFile >> greyText;
  const uint32_t grey = uint32_t(std::stoul(greyText, nullptr, 16));

  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.WaitForLog("LPRINT: stone-and-form scene: shown stone 1", 120000)) << run.log();
  ScreenPicture stone;
  ASSERT_TRUE(x.ReadDump(stone));
  ASSERT_TRUE(run.WaitForLog("LPRINT: stone-and-form scene: shown flesh 1", 60000)) << run.log();
  ScreenPicture flesh;
  ASSERT_TRUE(x.ReadDump(flesh));
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(run.exitCode(), 0) << log;

  const Strike toStone = StrikeLine(log, "FXSTONE");
  EXPECT_GT(toStone.before, 0) << log;
  EXPECT_EQ(toStone.after, 0) << log;
  EXPECT_EQ(toStone.state & 0x80, 0x80u) << log;
  EXPECT_EQ(toStone.general, 6) << log;
  EXPECT_NE(log.find("LPRINT: stone-and-form scene: KickedOut 1"), std::string::npos) << log;
  // After the flesh, the glow and the form change run and the form runs out.
  EXPECT_NE(log.find("with FXSGLOW"), std::string::npos) << log;
  EXPECT_NE(log.find("with FXSFORM"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: stone-and-form scene: returned 1"), std::string::npos) << log;
  // The roster after the stone no longer names the member (Orrin).
  const size_t roster = log.find("Party roster:", log.find("FXSTONE"));
  ASSERT_NE(roster, std::string::npos) << log;
  const std::string rosterLine = log.substr(roster, log.find('\n', roster) - roster);
  EXPECT_NE(rosterLine.find("Tamsin"), std::string::npos) << rosterLine;
  EXPECT_EQ(rosterLine.find("Orrin"), std::string::npos) << rosterLine;

  const Strike back = StrikeLine(log, "FXFLESH");
  EXPECT_EQ(back.before, 0) << log;
  EXPECT_EQ(back.after, 1) << log;
  EXPECT_EQ(back.state & 0x80, 0u) << log;
  EXPECT_NE(back.general, 6) << log;
  EXPECT_GE(back.general, 0) << log;

  // The grey body on the X server's screen, gone again with the flesh.
  const int greyStone = CountNear(stone, grey, 6), greyFlesh = CountNear(flesh, grey, 6);
  EXPECT_GE(greyStone, 200) << greyText << " " << greyFlesh;
  EXPECT_LT(greyFlesh, 20) << greyText << " " << greyStone;
}

}  // namespace
}  // namespace vortan::testing
