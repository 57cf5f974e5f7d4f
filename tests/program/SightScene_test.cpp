// Whole program on the demo installation: in the scene "sight" the party's first member walks into the start area's door's sight and the door's script turns the view to the door with a click, in the log and on the X server's screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// The reach of the door's sight: the scripted object's radius of 14 × 32
// pixels, with y differences counted 4/3.
constexpr long long kSight = 14 * 32;

struct Member {
  int id = 0, x = 0, y = 0;
};

// The first member of a "Party walk: id(x,y) action ..." line.
bool FirstOfWalk(const std::string& log, size_t at, Member& m) {
  return std::sscanf(log.c_str() + at, "Party walk: %d(%d,%d)", &m.id, &m.x, &m.y) == 3;
}

bool InSight(const Member& m, int doorX, int doorY) {
  const long long dx = m.x - doorX, dy = m.y - doorY;
  return dx * dx + 16 * dy * dy / 9 <= kSight * kSight;
}

constexpr int kNoView = -100000;
struct View {
  int x = kNoView, y = kNoView;
};
View ViewAt(const std::string& log, size_t from) {
  View v;
  const size_t at = log.find("Travel view: AR0100 at (", from);
  if (at != std::string::npos) std::sscanf(log.c_str() + at, "Travel view: AR0100 at (%d, %d)", &v.x, &v.y);
  return v;
}

}  // namespace

TEST(SightScene, TheFirstMemberWalkingIntoTheDoorsSightTurnsTheViewToTheDoorWithAClick) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, dump, home;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  // The scene as the demo carries it, on this test's X server.
  ProgramRunOptions options = DemoRunOptions(install.str(), home.str(), install.str() + "/scenes/sight");
  options.env.push_back({"DISPLAY", x.display()});
  ProgramRun run;
  ASSERT_TRUE(run.Start(options));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: sight scene: carrying", 120000)) << run.log();
  // A few frames more, so the picture away from the door is on the screen.
  run.WaitForLogAfter(run.log().size() + 1, "Travel view: ", 60000);
  ScreenPicture before;
  ASSERT_TRUE(x.ReadDump(before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: sight scene: back", 60000)) << run.log();
  ASSERT_TRUE(run.WaitForLogAfter(run.log().find("LPRINT: sight scene: back"), "action 26 status", 60000))
      << run.log();
  // The scroll takes a while at its speed: wait until the view, logged
  // every 30 ticks, stays where it is.
  View last;
  size_t settled = run.log().size();
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(run.WaitForLogAfter(settled, "Travel view: ", 60000)) << run.log();
    const size_t at = run.log().find("Travel view: ", settled);
    const View now = ViewAt(run.log(), at);
    settled = at + 1;
    if (now.x == last.x && now.y == last.y) break;
    last = now;
  }
  ScreenPicture after;
  ASSERT_TRUE(x.ReadDump(after));
  const WindowState place = x.State(window);
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: sight scene: true"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: sight scene: carrying true"), std::string::npos) << log;
  int doorX = 0, doorY = 0;
  const size_t doorAt = log.find("LPRINT: sight scene: door at (");
  ASSERT_NE(doorAt, std::string::npos) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + doorAt, "LPRINT: sight scene: door at (%d, %d)", &doorX, &doorY), 2);

  // The door's sight block answers only after the walk back began, and
  // within 16 of the door's updates of the party's first member (the walk
  // line's first) coming within its sight: of the last update before the
  // answer at which the walk showed that member out of sight. (A walk line
  // shows the member before the update that moves it on.)
  const size_t back = log.find("LPRINT: sight scene: back");
  const std::string doorName = " (Door1), ";
  size_t response = std::string::npos;
  for (size_t at = log.find("Script response: "); at != std::string::npos; at = log.find("Script response: ", at + 1))
    if (log.substr(at, log.find('\n', at) - at).find(doorName + "slot 0 block 1 ") != std::string::npos) {
      response = at;
      break;
    }
  ASSERT_NE(response, std::string::npos) << log;
  EXPECT_GT(response, back);
  Member first;
  int outOfSightAt = -1;
  bool wasOut = false;
  for (size_t at = log.find("Party walk: ", back); at != std::string::npos && at < response;
       at = log.find("Party walk: ", at + 1)) {
    Member m;
    if (!FirstOfWalk(log, at, m)) continue;
    first = m;
    // The scene asks the door's state right after each walk line.
    if (!InSight(m, doorX, doorY)) {
      wasOut = true;
      outOfSightAt = NumberAfter(log, ", update ", log.find("Script state Door1: ", at));
    }
  }
  ASSERT_TRUE(wasOut) << "the walk back started in the door's sight\n" << log;
  const int answeredAt = NumberAfter(log, ", update ", log.find("Script state Door1: ", response));
  EXPECT_LE(answeredAt - outOfSightAt, 16) << outOfSightAt << " " << answeredAt << "\n" << log;
  // In the end the member stands within the door's sight.
  Member later;
  ASSERT_TRUE(FirstOfWalk(log, log.rfind("Party walk: "), later)) << log;
  EXPECT_EQ(later.id, first.id);
  EXPECT_TRUE(InSight(later, doorX, doorY)) << later.x << ", " << later.y;

  // Its response: the view scroll to the door and the click, both done.
  EXPECT_NE(log.find(doorName + "action 49 status 0xFFFF", response), std::string::npos) << log.substr(response, 4000);
  EXPECT_NE(log.find(doorName + "action 26 status 0xFFFF", response), std::string::npos) << log.substr(response, 4000);
  // What the door saw last (its recorded object) is the first member.
  int seen = -1;
  for (size_t at = log.find("LPRINT: sight scene: door saw ", back); at != std::string::npos;
       at = log.find("LPRINT: sight scene: door saw ", at + 1))
    seen = NumberAfter(log, "LPRINT: sight scene: door saw ", at);
  EXPECT_EQ(seen, first.id) << log;

  // The view moved from the bottom-right corner towards the door.
  const View from = ViewAt(log, log.find("LPRINT: sight scene: carrying"));
  const View to = last;
  ASSERT_NE(from.x, kNoView) << log;
  ASSERT_NE(to.x, kNoView) << log;
  EXPECT_LT(to.x, from.x) << log;
  EXPECT_LT(to.y, from.y) << log;

  // On the X server's screen the area's tiles moved with the view: the
  // door's red tile lies (from − to) window pixels further on, whole.
  const FrameLayout layout = LayoutFor(place.width, place.height);
  const double scale = double(layout.width) / layout.virtualWidth;
  const Box red0 = RedBox(before), red1 = RedBox(after);
  ASSERT_GT(red0.count, 1000) << "no red tile before";
  EXPECT_NEAR(red1.left - red0.left, (from.x - to.x) * scale, 2.0);
  EXPECT_NEAR(red1.top - red0.top, (from.y - to.y) * scale, 2.0);
  EXPECT_EQ(red1.right - red1.left, red0.right - red0.left);
  EXPECT_EQ(red1.bottom - red1.top, red0.bottom - red0.top);
}

}  // namespace vortan::testing
