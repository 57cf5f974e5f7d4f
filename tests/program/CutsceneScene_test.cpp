// Whole program on the demo installation: the start area's door opens and closes itself by its own script, and in the scene "cutscene" the door starts a cut-scene script that the party's first member plays, in the log and on the X server's screen.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <algorithm>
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

// The door's red closed tile shows whole above this many pixels; an open
// door shows none of it.
constexpr int kWholeTile = 1000, kNoTile = 50;

// Starts a scene of the demo on this test's X server, whose frame-buffer
// dumps the test reads.
struct SceneRun {
  bool Start(const std::string& scene) {
    x.dumpFolder = dump.str();
    if (!x.Start(1024, 768)) return false;
    if (RunFixtureGen({"demo", install.str()}) != 0) return false;
    ProgramRunOptions options = DemoRunOptions(install.str(), home.str(), install.str() + "/scenes/" + scene);
    options.env.push_back({"DISPLAY", x.display()});
    return run.Start(options);
  }
  // A dump of the screen now; its area part's mean brightness is kept in
  // mean. The tests sample it in run.WaitUntil, which reads the log between.
  Box NextBox() {
    ScreenPicture p;
    if (!x.ReadDump(p)) return Box();
    mean = AreaBrightness(p);
    return RedBox(p);
  }
  // The mean of the channels over the picture's upper half, which the area
  // fills.
  static double AreaBrightness(const ScreenPicture& p) {
    const FrameLayout layout = LayoutFor(p.width, p.height);
    double sum = 0;
    long n = 0;
    for (int y = layout.top; y < layout.top + layout.height / 2 && y < p.height; ++y)
      for (int x = layout.left; x < layout.left + layout.width && x < p.width; ++x, ++n) {
        const uint32_t c = p.At(x, y);
        sum += double((c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF)) / 3.0;
      }
    return n > 0 ? sum / double(n) : 0.0;
  }
  double mean = 0;
  ~SceneRun() {
    run.Signal(SIGKILL);
    run.Wait();
  }
  TempDir install, dump, home;
  XServer x;
  ProgramRun run;
};

bool SameBox(const Box& a, const Box& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string LineAt(const std::string& log, size_t at) { return log.substr(at, log.find('\n', at) - at); }

}  // namespace

// The scripts scene makes the door's toggle timer run out: the door's own
// script opens it (143) and, when the timer it started runs out, closes it
// (144). The dumps show the closed tile, then none, then the same tile.
TEST(CutsceneScene, TheDoorOpensAndClosesItselfByItsOwnScript) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SceneRun s;
  ASSERT_TRUE(s.Start("scripts")) << s.run.log();
  ASSERT_TRUE(s.run.WaitForLog("LPRINT: scripts scene: true", 120000)) << s.run.log();
  Box closed, open, closedAgain;
  // Dumps until the door has shown closed, open and closed again: its
  // toggle timer runs some seconds of the program's time each way.
  s.run.WaitUntil(
      [&] {
        const Box b = s.NextBox();
        if (closed.count == 0 && b.count > kWholeTile) closed = b;
        else if (closed.count != 0 && open.count == 0 && b.count < kNoTile) open.count = 1;
        else if (open.count != 0 && b.count > kWholeTile) closedAgain = b;
        return closedAgain.count != 0;
      },
      180000, "the door closed, opened and closed again in the dumps");
  ASSERT_GT(closed.count, kWholeTile) << s.run.log();
  ASSERT_NE(open.count, 0) << "the door never opened\n" << s.run.log();
  ASSERT_GT(closedAgain.count, kWholeTile) << "the door never closed again\n" << s.run.log();
  EXPECT_TRUE(SameBox(closed, closedAgain));
  EXPECT_EQ(closed.count, closedAgain.count);

  const std::string& log = s.run.log();
  const size_t opened = log.find("(Door1), action 143 status 0xFFFF");
  ASSERT_NE(opened, std::string::npos) << log;
  const size_t closing = log.find("(Door1), action 144 status 0xFFFF", opened);
  ASSERT_NE(closing, std::string::npos) << log;
  // The open response (the third block) started the toggle timer again;
  // its end closed the door (the fourth). Both hold Continue: they are
  // queued as the last level's.
  EXPECT_NE(log.rfind("(Door1), slot 6 block 3 response ", opened), std::string::npos) << log;
  EXPECT_NE(log.find("(Door1), action 61 status 0xFFFF", opened), std::string::npos) << log;
  EXPECT_NE(log.rfind("(Door1), slot 6 block 4 response ", closing), std::string::npos) << log;
}

// The cutscene scene: the door's script starts VNCUT (120); its first
// action names the party's first member, who plays the rest in order: the
// mode on, the scroll to the area's corner, the shake, the save, the
// journal entry, both globals, the item, a wait, the fade out and back in
// and the mode off.
TEST(CutsceneScene, TheFirstMemberPlaysTheCutsceneScriptTheDoorStarts) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  SceneRun s;
  ASSERT_TRUE(s.Start("cutscene")) << s.run.log();
  ASSERT_TRUE(s.run.WaitForLog("LPRINT: cutscene scene: true", 120000)) << s.run.log();
  ASSERT_TRUE(s.run.WaitForLog("Travel view: ", 60000)) << s.run.log();
  // The view at (0, 0) as the dump shows it once drawn.
  Box start;
  s.run.WaitUntil(
      [&] {
        start = s.NextBox();
        return start.count > kWholeTile;
      },
      60000, "the door's red tile in the first dump");
  ASSERT_TRUE(s.run.WaitForLog("LPRINT: cutscene scene: start true", 60000)) << s.run.log();

  // Dumps until the scene is done, each with the log's length once it was
  // read.
  struct Shot {
    size_t logAt;
    Box box;
    double mean;
  };
  std::vector<Shot> shots;
  size_t doneAt = std::string::npos;
  s.run.WaitUntil(
      [&] {
        const Box b = s.NextBox();
        shots.push_back({s.run.log().size(), b, s.mean});
        doneAt = s.run.log().find("LPRINT: cutscene scene: done");
        return doneAt != std::string::npos;
      },
      180000, "the cut-scene's end");
  ASSERT_NE(doneAt, std::string::npos) << s.run.log();
  const std::string log = s.run.log();

  // The door started the cut-scene script.
  EXPECT_NE(log.find("(Door1), action 120 status 0xFFFF"), std::string::npos) << log;
  // The actor's actions, each done, in order, all on one object.
  const size_t on = log.find("Cut-scene mode: on");
  ASSERT_NE(on, std::string::npos) << log;
  const size_t modeOn = log.find(", action 121 status 0xFFFF");
  ASSERT_NE(modeOn, std::string::npos) << log;
  const size_t first = log.rfind("Script action: object ", modeOn);
  ASSERT_NE(first, std::string::npos) << log;
  const std::string line = LineAt(log, first);
  const std::string actor = line.substr(0, line.find(", action "));
  EXPECT_EQ(actor.find("Door1"), std::string::npos) << line;
  size_t at = first;
  for (int id : {121, 49, 254, 190, 173, 109, 30, 82, 63, 202, 63, 203, 63, 122}) {
    at = log.find(actor + ", action " + std::to_string(id) + " status 0xFFFF", at);
    ASSERT_NE(at, std::string::npos) << "action " << id << " of " << actor << "\n" << log.substr(first, 8000);
  }
  const size_t modeOff = log.find("Cut-scene mode: off", on);
  ASSERT_NE(modeOff, std::string::npos) << log;
  EXPECT_EQ(log.find("Cut-scene mode: on", modeOff), std::string::npos) << "the mode came back on";

  // Afterwards: a readable save, the journal entry, both globals and the
  // created stones in the member's backpack.
  const size_t set = log.find("LPRINT: cutscene scene: variables set");
  ASSERT_NE(set, std::string::npos) << log;
  const size_t saved = log.find("Saved game: ", set);
  ASSERT_NE(saved, std::string::npos) << log.substr(set);
  EXPECT_NE(LineAt(log, saved).find(", slot \""), std::string::npos) << LineAt(log, saved);
  const size_t before = log.find("Game state: ");
  const size_t after = log.find("Game state: ", set);
  ASSERT_LT(before, set) << log;
  ASSERT_NE(after, std::string::npos) << log;
  const std::string stateAfter = LineAt(log, after);
  EXPECT_NE(stateAfter.find(" VNCUTCOUNT=5"), std::string::npos) << stateAfter;
  EXPECT_NE(stateAfter.find(" VNCUTDONE=1"), std::string::npos) << stateAfter;
  EXPECT_EQ(NumberAfter(log, " journal ", after), NumberAfter(log, " journal ", before) + 1) << LineAt(log, before)
                                                                                              << "\n" << stateAfter;
  const size_t items = log.find("Items: none [", set);
  ASSERT_NE(items, std::string::npos) << log.substr(set);
  EXPECT_NE(LineAt(log, items).find("DEMOSTN"), std::string::npos) << LineAt(log, items);

  // On the X server's screen: the door's tile moved with the view from
  // (0, 0) to where the scroll left it, whole, while the mode lasted (its
  // end gives the zoom back, which moves the view again).
  int viewX = 0, viewY = 0;
  const size_t view = log.rfind("Travel view: AR0100 at (", modeOff);
  ASSERT_NE(view, std::string::npos) << log;
  ASSERT_GT(view, log.find(actor + ", action 49 status 0xFFFF")) << log;
  ASSERT_EQ(std::sscanf(log.c_str() + view, "Travel view: AR0100 at (%d, %d)", &viewX, &viewY), 2);
  EXPECT_TRUE(viewX > 0 || viewY > 0) << LineAt(log, view);
  const FrameLayout layout = LayoutFor(1024, 768);
  const double scale = double(layout.width) / layout.virtualWidth;
  const Shot* last = nullptr;
  for (const Shot& shot : shots)
    if (shot.logAt < modeOff) last = &shot;
  ASSERT_NE(last, nullptr);
  const Box end = last->box;
  ASSERT_GT(start.count, kWholeTile) << "no red tile at the start";
  ASSERT_GT(end.count, kWholeTile) << "no red tile at the end of the mode";
  EXPECT_NEAR(start.left - end.left, viewX * scale, 2.0);
  EXPECT_NEAR(start.top - end.top, viewY * scale, 2.0);
  EXPECT_EQ(end.right - end.left, start.right - start.left);
  // The shake: once the scroll has brought the tile to its end place (the
  // scroll never goes back), the tile stood off that place in some dumps.
  const size_t shook = log.find(actor + ", action 254 status 0xFFFF");
  bool arrived = false;
  int shaken = 0;
  for (const Shot& shot : shots) {
    if (shot.logAt <= shook || shot.logAt >= modeOff || shot.box.count <= kWholeTile) continue;
    const bool atEnd = shot.box.left == end.left && shot.box.top == end.top;
    arrived = arrived || atEnd;
    if (arrived && (std::abs(shot.box.left - end.left) >= 2 || std::abs(shot.box.top - end.top) >= 2)) ++shaken;
  }
  std::string seen;
  for (const Shot& shot : shots)
    if (shot.logAt > shook && shot.logAt < modeOff)
      seen += " (" + std::to_string(shot.box.left) + ", " + std::to_string(shot.box.top) + ")";
  EXPECT_GT(shaken, 0) << "no dump showed the shake; the tile from (" << start.left << ", " << start.top << ") to ("
                       << end.left << ", " << end.top << ") stood at" << seen;

  // The fade: the area darkens well below the picture before it, then comes
  // back.
  const size_t fadeOut = log.find(actor + ", action 202 status 0xFFFF");
  const size_t fadeIn = log.find(actor + ", action 203 status 0xFFFF", fadeOut);
  ASSERT_NE(fadeIn, std::string::npos) << log;
  double lit = -1, darkest = 1e9, back = -1;
  std::string means;
  for (const Shot& shot : shots) {
    if (shot.logAt <= shook || shot.logAt >= modeOff) continue;
    means += " " + std::to_string(int(shot.mean));
    if (shot.logAt < fadeOut) lit = shot.mean;
    else if (shot.logAt < fadeIn) darkest = std::min(darkest, shot.mean);
    else back = shot.mean;
  }
  ASSERT_GT(lit, 20.0) << "the area was dark before the fade:" << means;
  EXPECT_LT(darkest, lit * 0.25) << "no dump showed the faded screen:" << means;
  EXPECT_GT(back, lit * 0.8) << "the screen did not come back:" << means;
}

}  // namespace vortan::testing
