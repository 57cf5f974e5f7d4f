// Whole program on the demo installation: the named creature turns the hero's missile back at her; the turning visual and the returning missile are on the X server's pixels, and the blow it carried hits the hero with its damage line, which reaches the message box; then the hero strikes the creature and its contingency casts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// vgen/projectiles.py's palette: entry i = (blue 4 i, green 255 - i, red i);
// the straight missile is index 200, the turning visual (vgen/
// spellturning.py) index 150, a 40 x 40 cell centred 4 above its foot.
constexpr uint32_t Entry(uint32_t i) { return i << 16 | (255u - i) << 8 | ((4u * i) & 0xFFu); }
constexpr uint32_t kMissile = Entry(200), kTurning = Entry(150);

// The pixels of the rectangle that differ between two pictures of the
// same window.
int CountChanged(const ScreenPicture& a, const ScreenPicture& b, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min({a.height, b.height, bottom}); ++y)
    for (int x = std::max(0, left); x < std::min({a.width, b.width, right}); ++x) n += a.At(x, y) != b.At(x, y);
  return n;
}

// The hero's hit points of the n-th "Hit points 0:" line after `from`.
int HitPointsAt(const std::string& log, size_t from, int nth) {
  size_t at = from;
  for (int k = 0; k <= nth; ++k) {
    at = log.find("Hit points 0: ", k == 0 ? at : at + 1);
    if (at == std::string::npos) return -1000;
  }
  int hp = 0, maximum = 0;
  return std::sscanf(log.c_str() + at, "Hit points 0: %d of %d", &hp, &maximum) == 2 ? hp : -1000;
}

TEST(SpellTurningProgram, TheMissileComesBackAndHitsItsCaster) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  const std::string captured = install.str() + "/captured";
  ASSERT_EQ(RunFixtureGen({"spell-turning-scene", install.str() + "/cucumber.lua", "--wait-file", captured}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: turning: flying back", 90000)) << run.log();
  // The world clock is held while the missile flies back.
  ScreenPicture shown;
  ASSERT_TRUE(x.ReadDump(shown));
  const WindowState place = x.State(window);
  std::ofstream(captured) << "1";
  // The blow's line reaches the world screen's message box (the lines
  // over the action bar, vgen/menus.py) once the hit is logged.
  ASSERT_TRUE(run.WaitForLog("LPRINT: turning: done", 90000)) << run.log();
  ASSERT_TRUE(run.WaitForLog(" hits Tamsin for ", 60000)) << "the missile's hit:\n" << run.log();
  // The blow's line is drawn in its own colours over the area: a few
  // hundred pixels of the box change (the box holds the earlier lines too).
  // The frames go on being drawn meanwhile: a few are read until one shows
  // it.
  const int boxTop = place.y + 588, boxBottom = place.y + 708;
  int textAfter = 0;
  run.WaitUntil(
      [&] {
        ScreenPicture afterHit;
        if (x.ReadDump(afterHit)) textAfter = CountChanged(shown, afterHit, place.x, boxTop, place.x + 1024, boxBottom);
        return textAfter >= 200;
      },
      60000, "the blow's line drawn in the message box");
  std::ofstream(captured + ".read") << "1";
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: turning: protected true"), std::string::npos) << log;

  const size_t fired = log.find("TestHook_FireProjectile: type 41 from hero at (");
  ASSERT_NE(fired, std::string::npos) << log;
  int sx = 0, sy = 0, target = 0, tx = 0, ty = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + fired, "TestHook_FireProjectile: type 41 from hero at (%d, %d) to named (%d) at (%d, %d)",
                        &sx, &sy, &target, &tx, &ty),
            5)
      << log.substr(fired, 200);
  // The creature turned it back toward the hero.
  const std::string turned = "Creature " + std::to_string(target) + " turned effects back toward (" +
                             std::to_string(sx) + ", " + std::to_string(sy) + "); spsturni ";
  const size_t turn = log.find(turned, fired);
  ASSERT_NE(turn, std::string::npos) << turned << "\n" << log.substr(fired);
  EXPECT_EQ(log.find(turned + "-1", fired), std::string::npos) << "no turning visual";
  const size_t back = log.find("LPRINT: turning: flying back", turn);
  ASSERT_NE(back, std::string::npos) << log.substr(turn);
  // The missile going out is the first one logged; the one coming back is
  // the last other one logged before the clock was held.
  const char* kLine = "Projectile %d of type %d at (%d, %d) height %d, on the screen at (%d, %d), %d effects";
  int id = 0, type = 0, px = 0, py = 0, pz = 0, screenX = 0, screenY = 0, effects = 0;
  const size_t first = log.find("Projectile ", fired);
  ASSERT_NE(first, std::string::npos);
  ASSERT_EQ(std::sscanf(log.c_str() + first, kLine, &id, &type, &px, &py, &pz, &screenX, &screenY, &effects), 8);
  const int outgoing = id;
  bool found = false;
  for (size_t at = log.find("Projectile ", turn); at != std::string::npos && at < back;
       at = log.find("Projectile ", at + 1)) {
    int i = 0, t = 0, x0 = 0, y0 = 0, z0 = 0, sx0 = 0, sy0 = 0, n = 0;
    if (std::sscanf(log.c_str() + at, kLine, &i, &t, &x0, &y0, &z0, &sx0, &sy0, &n) != 8 || i == outgoing) continue;
    id = i, type = t, px = x0, py = y0, pz = z0, screenX = sx0, screenY = sy0, effects = n;
    found = true;
  }
  ASSERT_TRUE(found) << log.substr(turn, back - turn);
  EXPECT_EQ(type, 41);
  EXPECT_EQ(effects, 1);

  // On the X server: the returning missile at its point, and the turning
  // visual over the creature (the same world-to-screen offset).
  ASSERT_TRUE(place.found);
  const int tolerance = 16;
  const int mx = place.x + screenX, my = place.y + screenY - pz;
  EXPECT_GE(CountNear(shown, kMissile, mx - 10, my - 10, mx + 10, my + 10, tolerance), 60)
      << std::hex << shown.At(mx, my) << std::dec << " at " << mx << ", " << my;
  const int vx = place.x + tx + (screenX - px), vy = place.y + ty + (screenY - py);
  EXPECT_GE(CountNear(shown, kTurning, vx - 30, vy - 60, vx + 30, vy + 20, tolerance), 200)
      << std::hex << shown.At(vx, vy - 16) << std::dec << " at " << vx << ", " << vy;
  EXPECT_LE(CountNear(shown, kTurning, 0, 0, shown.width, shown.height, tolerance), 40 * 40);

  // The blow it carried hits the hero: her hit points fall and the damage
  // line names the creature that sent it back.
  const int before = HitPointsAt(log, 0, 0), after = HitPointsAt(log, back, 0);
  ASSERT_GT(before, -1000) << log;
  ASSERT_GT(after, -1000) << log.substr(back);
  EXPECT_LT(after, before);
  EXPECT_NE(log.find(" hits Tamsin for ", turn), std::string::npos) << log.substr(turn);
  EXPECT_NE(log.find("LPRINT: turning: done"), std::string::npos) << log.substr(back);
  EXPECT_GE(textAfter, 200) << "the message box did not take the blow's line";

  // The hero's blow strikes the creature: its contingency casts the duel
  // spell at itself (the cast's line), whose projectile carries the
  // spell's two effects and damages it.
  const std::string casts = "Creature " + std::to_string(target) + ": contingency casts DUELBOLT at " +
                            std::to_string(target);
  const size_t cast = log.find(casts, back);
  ASSERT_NE(cast, std::string::npos) << log.substr(back);
  const std::string castLine = "Orla the Smith: Duel bolt : Orla the Smith";
  const size_t spoken = log.find(castLine, cast);
  ASSERT_NE(spoken, std::string::npos) << log.substr(cast);
  EXPECT_NE(log.find("Orla the Smith: Damaged (", spoken), std::string::npos) << log.substr(spoken);
  const std::string launch = " from " + std::to_string(target) + " to " + std::to_string(target) + ", effects [12 17]";
  EXPECT_NE(log.find(launch, cast), std::string::npos) << log.substr(cast);
  EXPECT_NE(log.find("LPRINT: turning: contingency done", cast), std::string::npos) << log.substr(cast);
  EXPECT_EQ(run.exitCode(), 0);
}

}  // namespace
}  // namespace vortan::testing
