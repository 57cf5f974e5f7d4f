// Whole program on the demo installation: a party member's missile with a carried effect flies across the start area on the X server's pixels, saving is refused while it flies and allowed once it has landed on its target, which then holds the effect.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace vortan::testing {
namespace {

// vgen/projectiles.py: the demo's straight missile (type 41) is a 12 x 12
// cell of palette index 200, entry i = (blue 4 i, green 255 - i, red i).
constexpr uint32_t kMissile = 200u << 16 | 55u << 8 | ((4u * 200u) & 0xFFu);

class ProjectileProgram : public ::testing::TestWithParam<BackendCase> {};

TEST_P(ProjectileProgram, TheMissileFliesBlocksSavingAndLeavesItsEffectOnTheTarget) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home, dump;
  XServer x;
  x.dumpFolder = dump.str();
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  std::vector<std::string> args = {"install", install.str(), "--no-engine", "--user-folder",
                                   home.str() + "/Documents/Vortan", "--option", "Program Options/Cucumber/1"};
  for (const std::string& option : GetParam().options) args.insert(args.end(), {"--option", option});
  ASSERT_EQ(RunFixtureGen(args), 0);
  const std::string captured = install.str() + "/captured";
  ASSERT_EQ(RunFixtureGen({"projectile-scene", install.str() + "/cucumber.lua", "--wait-file", captured}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  ASSERT_TRUE(run.WaitForLog("LPRINT: missile: in flight", 90000)) << run.log();
  // The world clock is held: the missile stands still until the file
  // below tells the scene that the screen was read.
  ScreenPicture shown;
  ASSERT_TRUE(x.ReadDump(shown));
  const WindowState place = x.State(window);
  std::ofstream(captured) << "1";
  ASSERT_TRUE(run.Wait(90000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: missile: new game true"), std::string::npos) << log;

  // Where it flies: between the hero and the named creature, on the screen.
  const size_t fired = log.find("TestHook_FireProjectile: type 41 from hero at (");
  ASSERT_NE(fired, std::string::npos) << log;
  int sx = 0, sy = 0, target = 0, tx = 0, ty = 0;
  size_t carried = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + fired,
                        "TestHook_FireProjectile: type 41 from hero at (%d, %d) to named (%d) at (%d, %d), %zu effects",
                        &sx, &sy, &target, &tx, &ty, &carried),
            6)
      << log.substr(fired, 200);
  EXPECT_EQ(carried, 1u);
  const size_t flying = log.find("Projectile ", fired);
  ASSERT_NE(flying, std::string::npos) << log.substr(fired);
  int id = 0, type = 0, px = 0, py = 0, pz = 0, screenX = 0, screenY = 0, effects = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + flying,
                        "Projectile %d of type %d at (%d, %d) height %d, on the screen at (%d, %d), %d effects", &id,
                        &type, &px, &py, &pz, &screenX, &screenY, &effects),
            8)
      << log.substr(flying, 200);
  EXPECT_EQ(type, 41);
  EXPECT_EQ(effects, 1);
  // Twelve ticks out it has left the hero and not yet reached the target.
  EXPECT_GT(std::abs(px - sx) + std::abs(py - sy), 12) << log.substr(fired, 400);
  EXPECT_GT(std::abs(px - tx) + std::abs(py - ty), 12) << log.substr(fired, 400);

  // The X server shows the missile's cell at its point, raised by its
  // height (the cell's centre on the point); none of its colour far away.
  ASSERT_TRUE(place.found);
  const int cx = place.x + screenX, cy = place.y + screenY - pz;
  const int tolerance = 12;
  EXPECT_GE(CountNear(shown, kMissile, cx - 10, cy - 10, cx + 10, cy + 10, tolerance), 100)
      << std::hex << shown.At(cx, cy) << std::dec << " at " << cx << ", " << cy << "\n" << log.substr(fired, 600);
  EXPECT_LE(CountNear(shown, kMissile, 0, 0, shown.width, shown.height, tolerance), 12 * 12);

  // Saving waits for the flight; after the landing it is allowed and the
  // target holds the carried armour bonus (opcode 0, +2).
  EXPECT_NE(log.find("LPRINT: missile: in flight, save false 0xF00378"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: missile: landed, save true 0xFFFFFFFF"), std::string::npos) << log.substr(fired);
  const std::string held = "Effects of " + std::to_string(target) + ": timed [";
  const size_t at = log.find(held);
  ASSERT_NE(at, std::string::npos) << log.substr(fired);
  const std::string line = log.substr(at, log.find('\n', at) - at);
  EXPECT_NE(line.find("0(2)"), std::string::npos) << line;
  EXPECT_NE(log.find("LPRINT: missile: saved true"), std::string::npos) << log.substr(fired);
  EXPECT_EQ(run.exitCode(), 0);
}

const BackendCase kOpenGL{"OpenGL", {}};
const BackendCase kDirect3D{"Direct3D", {"Graphics/Backend/1"}};
INSTANTIATE_TEST_SUITE_P(Backends, ProjectileProgram, ::testing::Values(kOpenGL, kDirect3D),
                         [](const ::testing::TestParamInfo<BackendCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vortan::testing
