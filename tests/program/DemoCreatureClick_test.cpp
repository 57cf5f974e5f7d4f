// Whole program in the demo installation: the X pointer clicks a party member of a new game, which is selected with its circle and answers with its selection voice on the wave output (a click on its body as well as on its feet); a click on open ground walks it to the point by its move action, its path line on the screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "program/ProgramPictures.h"
#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/WaveFile.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// vgen/creatureui.py: sound-set entry e sounds 300 + 20 e Hz; the first
// selection voice is entry 18 (kind 21's first).
constexpr double kSelectionVoiceHz = 300 + 20 * 18;

// A pure green of the selection circle (the unselected one is 0x008000).
bool SelectedGreen(uint32_t c) { return (c >> 16 & 0xFF) < 0x20 && (c & 0xFF) < 0x20 && (c >> 8 & 0xFF) >= 0xC0; }

int CountIf(const ScreenPicture& p, int left, int top, int right, int bottom, bool (*test)(uint32_t)) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(p.height, bottom); ++y)
    for (int x = std::max(0, left); x < std::min(p.width, right); ++x) n += test(p.At(x, y));
  return n;
}

// Pixel 6 of row n of the installation's colour gradient (0xRRGGBB): the
// colour table's entry n, which paints a creature's path in its major colour.
uint32_t GradientColour(const std::string& install, int n) {
  const std::optional<Bytes> bmp = ReadFile(install + "/override/MPALETTE.bmp");
  if (!bmp || bmp->size() < 54) return 0;
  const uint32_t offset = (*bmp)[10] | (*bmp)[11] << 8 | (*bmp)[12] << 16 | uint32_t((*bmp)[13]) << 24;
  const int32_t height = int32_t((*bmp)[22] | (*bmp)[23] << 8 | (*bmp)[24] << 16 | uint32_t((*bmp)[25]) << 24);
  const size_t at = offset + size_t(height - 1 - n) * 36 + 6 * 3;  // 12 pixels of 3 bytes, bottom row first
  if (at + 3 > bmp->size()) return 0;
  return uint32_t((*bmp)[at + 2]) << 16 | uint32_t((*bmp)[at + 1]) << 8 | (*bmp)[at];
}

struct Member {
  int id = -1, x = 0, y = 0;
};

// The members of the last "party N selected; id(x,y) voice V; ..." line.
std::vector<Member> LastPartyLine(const std::string& log, int* selected = nullptr) {
  std::vector<Member> out;
  const size_t at = log.rfind("LPRINT: party ");
  if (at == std::string::npos) return out;
  const std::string line = log.substr(at, log.find('\n', at) - at);
  if (selected != nullptr) std::sscanf(line.c_str(), "LPRINT: party %d selected", selected);
  for (size_t p = line.find("; "); p != std::string::npos; p = line.find("; ", p + 1)) {
    Member m;
    if (std::sscanf(line.c_str() + p, "; %d(%d,%d)", &m.id, &m.x, &m.y) == 3) out.push_back(m);
  }
  return out;
}

TEST(DemoCreatureClickProgram, AClickSelectsTheMemberItAnswersAndAGroundClickWalksItOnItsPathLine) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home, sound;
  const std::string script =
      "n = 0\n"
      "last = ''\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then\n"
      "    print('new game ' .. tostring(TestHook_NewGame()))\n"
      "    TestHook_ShowArea('AR0100', 0, 0)\n"
      "    TestHook_StartWorldTimer()\n"
      "  end\n"
      "  TestHook_FollowVisibleArea()\n"
      "  local s = TestHook_PartyVoiceState()\n"
      "  if s ~= last then print('party ' .. s) last = s end\n"
      "  if n % 5 == 0 then TestHook_LogPartyWalk() end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--option", "Game Options/Render Path/1",
                           "--cucumber", script}),
            0);
  const std::string wave = sound.str() + "/out.wav", conf = sound.str() + "/alsoft.conf";
  ASSERT_TRUE(WriteFile(conf, "[general]\nsample-type = int16\nchannels = mono\nfrequency = 22050\n[wave]\nfile = " +
                                  wave + "\n"));
  ProgramRunOptions options = ProgramOnServer(x, install, home);
  options.env.push_back({"ALSOFT_DRIVERS", "wave"});
  options.env.push_back({"ALSOFT_CONF", conf});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  ASSERT_TRUE(run.WaitForLog("LPRINT: party 0 selected; ", 120000)) << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  const std::vector<Member> members = LastPartyLine(run.log());
  ASSERT_EQ(members.size(), 6u) << run.log();
  const Member hero = members[0];
  // The area as shown before any click (its green ground, not the
  // background of the screens before it).
  ScreenPicture before;
  const bool shown = run.WaitUntil(
      [&] {
        if (!x.Capture(window, before) || before.width <= hero.x + 60 || before.height <= hero.y + 60) return false;
        const uint32_t ground = before.At(hero.x + 60, hero.y + 60);
        return (ground >> 8 & 0xFF) > (ground & 0xFF) + 30;
      },
      60000, "the area's green ground on the screen");
  ASSERT_TRUE(shown) << run.log();

  // A click just above the foot point (the window shows world (0, 0) at its
  // top left). The first events may come while the window is being mapped.
  bool selected = false;
  for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Click(window, hero.x, hero.y - 2));
    selected = run.WaitForLogAfter(from, "LPRINT: party 1 selected; ", attempt < 2 ? 10000 : 60000);
  }
  ASSERT_TRUE(selected) << "three clicks on the first member selected it not\n" << run.log();
  const std::string standing = std::to_string(hero.id) + "(" + std::to_string(hero.x) + "," + std::to_string(hero.y) + ")";
  ASSERT_TRUE(run.WaitForLog(standing + " voice DEMOV18", 60000)) << run.log();
  // The selection circle: green arcs round the foot point, none before
  // (while the voice plays the circle pulses in the member's own colour).
  const size_t voiced = run.log().find(standing + " voice DEMOV18");
  ASSERT_TRUE(run.WaitForLogAfter(voiced, "LPRINT: party 1 selected; " + standing + " voice -; ", 60000))
      << "the selection voice did not end\n"
      << run.log();
  // The pointer leaves it. The member is still the object the button went
  // down on, so its circle pulses from black through its green to white
  // every 20 frames: some frame shows the green itself.
  ASSERT_TRUE(x.MoveTo(window, 650, 470));
  // Some of the program's frames pass before the pictures count, so that
  // the pointer has left the member in them.
  run.WaitUntil([] { return false; }, 500, "nothing (a pause while the pointer leaves the member)");
  ScreenPicture circled;
  int green = 0;
  run.WaitUntil(
      [&] {
        // The pulse passes: the first picture with the green is kept.
        if (green > 8) return true;
        if (!x.Capture(window, circled)) return false;
        green = CountIf(circled, hero.x - 30, hero.y - 20, hero.x + 30, hero.y + 20, SelectedGreen);
        return green > 8;
      },
      60000, "the selection circle's green");
  EXPECT_GT(green, 8) << "the pointer off the selected member\n" << run.log();
  EXPECT_EQ(CountIf(before, hero.x - 30, hero.y - 20, hero.x + 30, hero.y + 20, SelectedGreen), 0);

  // A click on open ground: the member walks there; "Render Path" draws its
  // path in its major colour (30) from it to the goal, under the area's
  // light (so a little darker than the table's colour).
  const int goalX = 200, goalY = 450;
  ASSERT_TRUE(x.Click(window, goalX, goalY));
  const uint32_t pathColour = GradientColour(install.str(), 30);
  ASSERT_NE(pathColour, 0u);
  auto inPathColour = [&](uint32_t shown, uint32_t ground) {
    if ((shown & 0xFF) < (ground & 0xFF) + 40) return false;  // the ground is far less blue
    for (int s : {0, 8, 16}) {
      const double k = double(shown >> s & 0xFF) / double(std::max(1u, pathColour >> s & 0xFF));
      if (k < 0.6 || k > 1.05) return false;
    }
    return true;
  };
  const int left = std::min(hero.x, goalX) + 10, right = std::max(hero.x, goalX) - 10;
  const int top = std::min(hero.y, goalY), bottom = std::max(hero.y, goalY) + 4;
  int best = 0;
  // While it walks the line runs from it to the goal; pictures until one
  // shows it, as the path search may take a frame or two.
  run.WaitUntil(
      [&] {
        ScreenPicture walking;
        if (!x.Capture(window, walking) || walking.width < before.width || walking.height < before.height)
          return false;
        int n = 0;
        for (int py = top; py < bottom; ++py)
          for (int px = left; px < right; ++px) n += inPathColour(walking.At(px, py), before.At(px, py));
        best = std::max(best, n);
        return best > 60;
      },
      60000, "the walk's path line");
  EXPECT_GT(best, 60) << std::hex << pathColour << std::dec << " after the ground click\n" << run.log();
  int beforeCount = 0;
  for (int py = top; py < bottom; ++py)
    for (int px = left; px < right; ++px) beforeCount += inPathColour(before.At(px, py), 0);
  EXPECT_EQ(beforeCount, 0);
  // Its own move action (23) walks it to the goal, where it stops.
  const bool arrived = run.WaitUntil(
      [&] {
        const std::vector<Member> now = LastPartyLine(run.log());
        return !now.empty() && std::abs(now[0].x - goalX) <= 16 && std::abs(now[0].y - goalY) <= 12;
      },
      60000, "the member at the clicked point");
  EXPECT_TRUE(arrived) << run.log();
  // The walk was the member's move-to-point action (23) to the clicked
  // point, current while it walked.
  const size_t clicked = run.log().find("LPRINT: party 1 selected; ");
  const std::string walking = std::to_string(hero.id) + "(";
  bool byMoveAction = false;
  for (size_t at = run.log().find("Party walk: " + walking, clicked); at != std::string::npos && !byMoveAction;
       at = run.log().find("Party walk: " + walking, at + 1)) {
    const std::string line = run.log().substr(at, run.log().find('\n', at) - at);
    byMoveAction = line.find(") action 23(") < line.find("; ");
  }
  EXPECT_TRUE(byMoveAction) << run.log();

  // A terminating signal ends the run through the program's own exit, which
  // closes the sound device, so the wave writer completes its file.
  run.Signal(SIGTERM);
  ASSERT_TRUE(run.Wait(60000)) << run.log();
  const std::optional<Bytes> out = ReadFile(wave);
  ASSERT_TRUE(out.has_value());
  const std::vector<int16_t> samples = WaveSamples(*out);
  ASSERT_GT(samples.size(), 22050u);
  // Somewhere a tenth of a second holds the selection voice, well above
  // what the neighbouring frequencies carry there (60 Hz off: no voiced
  // entry sounds there, while the walk's answer, 740 to 800 Hz, may overlap).
  double voice = 0, others = 0;
  for (size_t at = 0; at + 2205 <= samples.size(); at += 1102) {
    const double v = ToneLevel(samples, at, 2205, kSelectionVoiceHz, 22050);
    if (v > voice) {
      voice = v;
      others = std::max(ToneLevel(samples, at, 2205, kSelectionVoiceHz - 60, 22050),
                        ToneLevel(samples, at, 2205, kSelectionVoiceHz + 60, 22050));
    }
  }
  EXPECT_GT(voice, 1000.0);
  EXPECT_GT(voice, 4 * others);
}

// A click on the body of a standing member, well above the ellipse at its
// feet, selects it as a click on its feet does; it does not walk there.
TEST(DemoCreatureClickProgram, AClickOnAStandingMembersBodySelectsIt) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir install, home;
  const std::string script =
      "n = 0\n"
      "last = ''\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then\n"
      "    print('new game ' .. tostring(TestHook_NewGame()))\n"
      "    TestHook_ShowArea('AR0100', 0, 0)\n"
      "    TestHook_StartWorldTimer()\n"
      "  end\n"
      "  TestHook_FollowVisibleArea()\n"
      "  local s = TestHook_PartyVoiceState()\n"
      "  if s ~= last then print('party ' .. s) last = s end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  ASSERT_TRUE(run.WaitForLog("LPRINT: party 0 selected; ", 120000)) << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  const std::vector<Member> members = LastPartyLine(run.log());
  ASSERT_EQ(members.size(), 6u) << run.log();
  const Member hero = members[0];
  // The demo's figure stands 19 rows above its foot point and the ellipse
  // reaches 9 rows up: the point 14 rows up, on the figure, differs from
  // the ground beside it.
  const int bodyX = hero.x + 2, bodyY = hero.y - 14;
  ScreenPicture shown;
  const bool drawn = run.WaitUntil(
      [&] {
        if (!x.Capture(window, shown) || shown.width <= hero.x + 60 || shown.height <= hero.y + 60) return false;
        const uint32_t ground = shown.At(hero.x + 60, bodyY);
        return (ground >> 8 & 0xFF) > (ground & 0xFF) + 30 && shown.At(bodyX, bodyY) != ground;
      },
      60000, "the member's figure over the area's green ground");
  ASSERT_TRUE(drawn) << run.log();
  ASSERT_TRUE(ClickUntilLogged(x, window, run, bodyX, bodyY, "LPRINT: party 1 selected; "))
      << "clicks on the first member's body selected it not\n" << run.log();
  const std::vector<Member> after = LastPartyLine(run.log());
  ASSERT_FALSE(after.empty());
  EXPECT_EQ(after[0].id, hero.id);
  EXPECT_EQ(after[0].x, hero.x);
  EXPECT_EQ(after[0].y, hero.y) << "the click was taken as a walk\n" << run.log();
}

// ./run.sh with the "newgame" scene (this build's program, a demo folder of
// the test's own): a click on a member selects it and it answers.
TEST(DemoCreatureClickProgram, RunShAnswersAClickOnAMember) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  TempDir work, home;
  ProgramRunOptions o = RunShOptions(work, home, "newgame");
  o.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  // run.sh makes its demo folder before the program starts.
  ASSERT_TRUE(run.WaitForLog("LPRINT: party: 0 selected; ", 180000)) << run.log();
  const unsigned long window = x.FindWindow("Vortan - ", 60000);
  ASSERT_NE(window, 0u) << run.log();
  Member hero;
  const size_t at = run.log().find("LPRINT: party: 0 selected; ");
  ASSERT_EQ(std::sscanf(run.log().c_str() + at, "LPRINT: party: 0 selected; %d(%d,%d)", &hero.id, &hero.x, &hero.y), 3);
  bool selected = false;
  for (int attempt = 0; attempt < 3 && !selected; ++attempt) {
    const size_t from = run.log().size();
    ASSERT_TRUE(x.Click(window, hero.x, hero.y - 2));
    selected = run.WaitForLogAfter(from, "LPRINT: party: 1 selected; ", attempt < 2 ? 10000 : 60000);
  }
  ASSERT_TRUE(selected) << "three clicks on the first member selected it not\n" << run.log();
  EXPECT_TRUE(run.WaitForLog(") voice DEMOV18", 60000)) << run.log();
  run.Signal(SIGTERM);
  EXPECT_TRUE(run.Wait(60000)) << run.log();
}

}  // namespace
}  // namespace vortan::testing
