// Whole program: an automation script orders the demo's six members to a point in formation; five walk to their formation cells on one path request each and show there on the screen, a walled-in one retries four times and gives up.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

struct Walker {
  int id = 0, x = 0, y = 0, action = 0, n1 = 0, n2 = 0, paths = 0;
  std::string queue;
};

// The members of one "Party walk: id(x,y) action A(n1,n2) paths P queue Q;
// ..." line.
std::vector<Walker> WalkLine(const std::string& log, size_t at) {
  std::vector<Walker> out;
  std::string line = log.substr(at, log.find('\n', at) - at);
  line = line.substr(line.find("Party walk: ") + 12);
  for (size_t p = 0; p < line.size();) {
    size_t end = line.find("; ", p);
    if (end == std::string::npos) end = line.size();
    const std::string one = line.substr(p, end - p);
    Walker w;
    int used = 0;
    if (std::sscanf(one.c_str(), "%d(%d,%d) action %d(%d,%d) paths %d queue%n", &w.id, &w.x, &w.y, &w.action, &w.n1,
                    &w.n2, &w.paths, &used) != 7)
      break;
    w.queue = one.substr(size_t(used));
    out.push_back(w);
    p = end + 2;
  }
  return out;
}

std::vector<std::vector<Walker>> WalkLines(const std::string& log) {
  std::vector<std::vector<Walker>> out;
  for (size_t at = log.find("Party walk: "); at != std::string::npos; at = log.find("Party walk: ", at + 1))
    out.push_back(WalkLine(log, at));
  return out;
}

// The goal of each member: the point of the move (23) in its queue or, for
// a member whose turn came in the step that ran the order, its current
// action ("current 23(x,y)" after the queue).
bool Goals(const std::vector<Walker>& ordered, std::vector<std::pair<int, int>>& out) {
  out.clear();
  for (const Walker& w : ordered) {
    const size_t at = w.queue.find(" 23(");
    int x = 0, y = 0;
    if (at == std::string::npos || std::sscanf(w.queue.c_str() + at + 4, "%d,%d", &x, &y) != 2) return false;
    out.emplace_back(x, y);
  }
  return true;
}

// Pixels of the box above a foot point (where the walking monster's body
// stands, clear of its selection circle) that differ from the picture taken
// before the walk.
int BodyPixels(const ScreenPicture& now, const ScreenPicture& before, int left, int top, int x, int y) {
  int n = 0;
  for (int py = y - 16; py <= y - 6; ++py)
    for (int px = x - 3; px <= x + 9; ++px) {
      const int sx = left + px, sy = top + py;
      if (sx < 0 || sy < 0 || sx >= now.width || sy >= now.height) continue;
      const uint32_t a = now.At(sx, sy), b = before.At(sx, sy);
      int d = 0;
      for (int s : {0, 8, 16}) d = std::max(d, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
      n += d > 40;
    }
  return n;
}

// The demo's six members are ordered to a point in the game's formation; the
// sixth stands walled in. The five others walk to their formation cells on
// one path request each (their walks' own searches again around each other
// are not requests), and the screen (the server's frame-buffer dump) shows
// their bodies there; the walled one waits and asks again until its retry
// count passes 4, then gives up.
TEST(GroupWalkProgram, SixMembersWalkToTheirFormationCellsAndAWalledOneGivesUpWhenItsRetriesRunOut) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  // The demo's new game (the generator seeded, so that the members' bump
  // waits repeat): its members stand at (380, 300), (420, 300),
  // (400, 330), (360, 330), (440, 330) and (400, 360); the last one's
  // search-map cell (25, 30) gets a ring of wall two cells out.
  const std::string script =
      "n = 0\n"
      "function tick_cucumber()\n"
      "  n = n + 1\n"
      "  if n == 1 then\n"
      "    TestHook_SeedRandom(7)\n"
      "    print('new game ' .. tostring(TestHook_NewGame()))\n"
      "    TestHook_ShowArea('AR0100', 0, 0)\n"
      "  end\n"
      "  if n == 2 then TestHook_StartWorldTimer() TestHook_WallPartyRing(23, 28, 27, 32) end\n"
      "  if n == 30 then print('standing') end\n"
      "  if n == 60 then TestHook_PartyGroupMove(200, 450) end\n"
      "  if n == 61 then TestHook_LogPartyWalk() end\n"
      "  TestHook_FollowVisibleArea()\n"
      "  if n > 60 then TestHook_LogPartyWalk() end\n"
      "  if n == 700 then print('walked') end\n"
      "end\n";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1", "--cucumber", script}),
            0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: standing", 120000)) << run.log();
  ScreenPicture before;
  ASSERT_TRUE(x.ReadDump(before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walked", 240000)) << run.log();
  // A few frames more, so the last positions are drawn.
  run.WaitForLogAfter(run.log().size() + 1, "Party walk: ", 60000);
  run.WaitForLogAfter(run.log().size() + 1, "Party walk: ", 60000);
  const WindowState place = x.State(window);
  const std::string log = run.log();
  const std::vector<std::vector<Walker>> lines = WalkLines(log);
  ASSERT_GT(lines.size(), 600u) << log;

  // The orders travel as action messages, which the next step's dispatch
  // runs: then each member holds a move to its formation point, the
  // leader's the clicked point.
  const std::vector<Walker>& ordered = lines.front();
  ASSERT_EQ(ordered.size(), 6u) << log;
  std::vector<std::pair<int, int>> goals;
  ASSERT_TRUE(Goals(ordered, goals)) << log;
  EXPECT_EQ(goals[0], std::make_pair(200, 450));
  const std::vector<Walker>& last = lines.back();
  ASSERT_EQ(last.size(), 6u);
  // The dump is read until the frames of the walk's end reach it: every
  // member's body where it stopped.
  ScreenPicture after;
  run.WaitUntil(
      [&] {
        if (!x.ReadDump(after)) return false;
        for (const Walker& m : last)
          if (BodyPixels(after, before, place.x, place.y, m.x, m.y) <= 30) return false;
        return true;
      },
      60000, "the members' bodies where they stopped, in the server's dump");
  ASSERT_GT(after.width, 0) << "no dump of the screen";
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const Walker& m = last[i];
    // In its goal's cell, done, on the one search of its one destination.
    EXPECT_EQ(m.x / 16, goals[i].first / 16) << log;
    EXPECT_EQ(m.y / 12, goals[i].second / 12) << log;
    EXPECT_EQ(m.action, 0);
    EXPECT_EQ(m.paths, 1);
    const std::string request = "Party path request: " + std::to_string(m.id) + " ";
    EXPECT_EQ(log.find(request + "to (" + std::to_string(goals[i].first) + ", " + std::to_string(goals[i].second) + ")"),
              log.find(request));
    // Its body on the screen, where nothing stood before the walk.
    EXPECT_GT(BodyPixels(after, before, place.x, place.y, m.x, m.y), 30);
  }
  // The walled member: each failed search is followed by a wait of 1 to 8
  // updates and a new move carrying the retry count; the fifth failure
  // ends it where it stood.
  const Walker& walled = last[5];
  std::vector<int> waits, retries;
  int previous = -1;
  for (const std::vector<Walker>& line : lines) {
    const Walker& w = line[5];
    if (w.action == 83 && previous != 83) waits.push_back(w.n1);
    if (w.action == 23 && (retries.empty() || retries.back() != w.n2)) retries.push_back(w.n2);
    previous = w.action;
  }
  // The group's order starts the count at -1: five retries (0 to 4), and
  // the sixth failed search ends the walk.
  EXPECT_EQ(retries, (std::vector<int>{-1, 0, 1, 2, 3, 4})) << log;
  // One wait a retry, after the group's own start wait when that one lasted
  // long enough to be logged (a short one ends in the update that makes it
  // current).
  ASSERT_GE(waits.size(), 5u) << log;
  for (size_t i = waits.size() - 5; i < waits.size(); ++i) {
    EXPECT_GE(waits[i], 1);
    EXPECT_LE(waits[i], 8);
  }
  EXPECT_EQ(walled.paths, 6) << log;
  EXPECT_EQ(walled.action, 0);
  // Inside its ring, where its partial paths took it.
  EXPECT_GE(walled.x / 16, 24);
  EXPECT_LE(walled.x / 16, 26);
  EXPECT_GE(walled.y / 12, 29);
  EXPECT_LE(walled.y / 12, 31);
  // Its body is shown where it gave up. (Its goal cell is not checked for
  // emptiness: the destination marker of its failed walk may still be
  // fading there when the dump is taken.)
  EXPECT_GT(BodyPixels(after, before, place.x, place.y, walled.x, walled.y), 30);
  run.Signal(SIGKILL);
  run.Wait();
}

// The demo's "walk" scene: the party goes round its loop in formation; at
// the end of each of the first two legs every member stands in the cell
// the leg's order gave it.
TEST(GroupWalkProgram, TheWalkSceneTakesTheSixRoundItsLoopInFormation) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), demo + "/scenes/walk");
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.WaitForLog("LPRINT: walk scene: true", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: walk scene: leg 3 to (680, 330)", 240000)) << run.log();
  const std::string log = run.log();
  const std::pair<int, int> corners[] = {{200, 450}, {600, 460}};
  for (int leg = 1; leg <= 2; ++leg) {
    SCOPED_TRACE(leg);
    const std::string order = "LPRINT: walk scene: leg " + std::to_string(leg) + " to (";
    const size_t ordered = log.find(order), next = log.find("LPRINT: walk scene: leg " + std::to_string(leg + 1));
    ASSERT_NE(ordered, std::string::npos);
    ASSERT_NE(next, std::string::npos);
    std::vector<std::pair<int, int>> goals;
    ASSERT_TRUE(Goals(WalkLine(log, log.find("Party walk: ", ordered)), goals)) << log;
    ASSERT_EQ(goals.size(), 6u);
    EXPECT_EQ(goals[0], corners[leg - 1]);
    const std::vector<Walker> end = WalkLine(log, log.rfind("Party walk: ", next));
    ASSERT_EQ(end.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(end[i].x / 16, goals[i].first / 16) << i << "\n" << log;
      EXPECT_EQ(end[i].y / 12, goals[i].second / 12) << i;
    }
  }
  run.Signal(SIGKILL);
  run.Wait();
}

}  // namespace
}  // namespace vortan::testing
