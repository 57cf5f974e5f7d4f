// Whole program on the demo installation: a party member walks into a trap waiting in the start area's file; the trap goes off once, its burst shows on the X server, the member's hit points fall by its damage, and a save made while the trap waited holds its record as the area file gave it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ScriptedRun.h"
#include "program/ProgramPictures.h"
#include "support/Fixtures.h"
#include "support/LogLines.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"
#include "support/XScreen.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// vgen/trapwalk.py: the trap's point and damage.
constexpr int kTrapX = 200, kTrapY = 400, kDamage = 7;
constexpr size_t kRecordSize = 28, kImageSize = 264;
// vgen/burstring.py: the colour of the burst's ring squares.
constexpr uint32_t kRing = (200u ^ 0x55) << 16 | (255u - 200) << 8 | 200;

// Pixels of the picture inside [left, right) x [top, bottom) lit by the
// colour: the burst draws with the brightest blend, so each channel shows at
// least the colour's own (less a small tolerance for the area's light).
int CountLit(const ScreenPicture& p, uint32_t colour, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, p.height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, p.width); ++x) {
      const uint32_t c = p.At(x, y);
      bool lit = true;
      for (int shift : {0, 8, 16}) lit = lit && int((c >> shift) & 0xFF) >= int((colour >> shift) & 0xFF) - 8;
      n += lit ? 1 : 0;
    }
  return n;
}

uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t U16(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// The area file's first trap record and its data block, read here apart
// from the program; the record's offset word (the writer's to fill) is
// zeroed. Empty when any of it lies outside the file.
struct Trap {
  Bytes record, images;
};
std::optional<Trap> FirstTrap(const Bytes& area) {
  if (area.size() < 0xD4 || U32(area, 0xD0) == 0) return std::nullopt;
  const size_t at = U32(area, 0xCC);
  if (at > area.size() || kRecordSize > area.size() - at) return std::nullopt;
  Trap t;
  t.record.assign(area.begin() + long(at), area.begin() + long(at + kRecordSize));
  const size_t images = U32(t.record, 8), bytes = U16(t.record, 12);
  if (images > area.size() || bytes > area.size() - images) return std::nullopt;
  t.images.assign(area.begin() + long(images), area.begin() + long(images + bytes));
  for (size_t i = 8; i < 12; ++i) t.record[i] = 0;
  return t;
}

struct Hit {
  int now = -1, most = -1;
};
Hit HitPoints(const std::string& log, size_t from) {
  Hit h;
  const size_t at = log.find("Hit points 0: ", from);
  if (at != std::string::npos) std::sscanf(log.c_str() + at, "Hit points 0: %d of %d", &h.now, &h.most);
  return h;
}

TEST(TrapWalkProgram, AMemberWalksIntoTheAreasTrapWhichBurstsHurtsItAndTheSaveKeepsTheTrap) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  const std::string captured = install.str() + "/captured";
  ASSERT_EQ(RunFixtureGen({"trap-walk", install.str(), "--wait-file", captured}), 0);
  const std::optional<Bytes> installed = ReadFile(install.path() / "override" / "AR0100.are");
  ASSERT_TRUE(installed);
  const std::optional<Trap> given = FirstTrap(*installed);
  ASSERT_TRUE(given);

  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
  const unsigned long window = x.FindWindow("Vortan - ", 120000);
  ASSERT_NE(window, 0u) << run.log();
  // The screen while the trap waits, and while its burst spreads (the
  // world clock is held for the reading; the file lets the scene go on).
  ASSERT_TRUE(run.WaitForLog("LPRINT: trap: walks", 120000)) << run.log();
  ScreenPicture before;
  ASSERT_TRUE(x.Capture(window, before));
  ASSERT_TRUE(run.WaitForLog("LPRINT: trap: burst held", 120000)) << run.log();
  const WindowState place = x.State(window);
  const FrameLayout layout = LayoutFor(place.width, place.height);
  ScreenPicture shown;
  ASSERT_TRUE(x.Capture(window, shown));
  std::ofstream(captured) << "1";
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  const std::string log = run.log();
  EXPECT_EQ(run.exitCode(), 0);
  ASSERT_NE(log.find("LPRINT: trap: new game true"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: trap: waiting 1"), std::string::npos) << log;
  EXPECT_NE(log.find("LPRINT: trap: saved true"), std::string::npos) << log;
  ASSERT_NE(log.find("LPRINT: trap: walks true"), std::string::npos) << log;

  // The trap waits where its record put it, and leaves after its one
  // trigger (the scene goes on once no projectile is left).
  const size_t waiting = log.find("Projectile ");
  ASSERT_NE(waiting, std::string::npos) << log;
  int id = 0, type = 0, px = 0, py = 0, pz = 0, sx = 0, sy = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + waiting, "Projectile %d of type %d at (%d, %d) height %d, on the screen at (%d, %d)",
                        &id, &type, &px, &py, &pz, &sx, &sy),
            7)
      << log.substr(waiting, 200);
  EXPECT_EQ(type, 200);
  EXPECT_EQ(px, kTrapX);
  EXPECT_EQ(py, kTrapY);
  EXPECT_NE(log.find("LPRINT: trap: went off"), std::string::npos) << log.substr(log.size() > 2000 ? log.size() - 2000 : 0);

  // The X server shows the burst's ring squares (8 x 8 virtual pixels,
  // scaled into the window) round the trap's point, where nothing was lit
  // by their colour while the trap waited.
  const double scale = double(layout.width) / layout.virtualWidth;
  const int wx = layout.left + int(sx * scale), wy = layout.top + int(sy * scale);
  const int reachX = int(112 * scale), reachY = int(84 * scale);
  const int left = wx - reachX, top = wy - reachY, right = wx + reachX, bottom = wy + reachY;
  EXPECT_EQ(CountLit(before, kRing, left, top, right, bottom), 0) << "trap in the window at " << wx << ", " << wy;
  EXPECT_GE(CountLit(shown, kRing, left, top, right, bottom), int(32 * scale * scale))
      << "trap in the window at " << wx << ", " << wy;

  // The walker loses the trap's damage, once.
  const size_t walk = log.find("LPRINT: trap: walks");
  const Hit first = HitPoints(log, 0), after = HitPoints(log, walk);
  ASSERT_GT(first.now, kDamage) << log;
  EXPECT_EQ(after.now, first.now - kDamage) << log.substr(walk);
  EXPECT_NE(log.find(": Damaged (7)", walk), std::string::npos);

  // The save made while the trap waited holds its record and images as the
  // area file gave them.
  TempDir unpacked;
  const fs::path slot = home.path() / "Documents" / "Vortan" / "save" / "000000012-Trap";
  ASSERT_EQ(RunFixtureGen({"savearchive-read", (slot / "VORTAN.SAV").string(), unpacked.str()}), 0);
  const std::optional<Bytes> saved = ReadFile(unpacked.path() / "AR0100.are");
  ASSERT_TRUE(saved);
  const std::optional<Trap> kept = FirstTrap(*saved);
  ASSERT_TRUE(kept);
  EXPECT_EQ(U32(*saved, 0xD0), 1u);
  EXPECT_TRUE(kept->record == given->record);
  EXPECT_TRUE(kept->images == given->images);
}

// The demo's "area-projectiles" scene: the trap, the cone, the ray, the
// chain and the falling projectile are each fired at the named creature and
// each has gone before the next, in that order.
TEST(TrapWalkProgram, TheAreaProjectilesSceneFiresEachKindInTurn) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  ProgramRun run;
  ASSERT_TRUE(run.Start(DemoRunOptions(demo, home.str(), demo + "/scenes/area-projectiles")));
  const bool done = run.WaitForLog("LPRINT: area-projectiles scene: falling went off", 180000);
  run.Signal(SIGKILL);
  run.Wait();
  const std::string log = run.log();
  ASSERT_TRUE(done) << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  EXPECT_NE(log.find("LPRINT: area-projectiles scene: new game true"), std::string::npos);
  size_t from = 0;
  for (const char* turn : {"trap (46)", "cone (97)", "ray (44)", "chain (81)", "falling (189)"}) {
    const std::string name = std::string(turn).substr(0, std::string(turn).find(' '));
    const size_t fired = log.find(std::string("LPRINT: area-projectiles scene: ") + turn + " at ", from);
    ASSERT_NE(fired, std::string::npos) << turn;
    int target = -1;
    EXPECT_EQ(std::sscanf(log.c_str() + fired + std::strlen("LPRINT: area-projectiles scene: ") + std::strlen(turn),
                          " at %d", &target),
              1)
        << turn << " was fired at nobody";
    EXPECT_GE(target, 0) << turn;
    const size_t gone = log.find("LPRINT: area-projectiles scene: " + name + " went off", fired);
    ASSERT_NE(gone, std::string::npos) << turn;
    from = gone;
  }
}

}  // namespace
}  // namespace vortan::testing
