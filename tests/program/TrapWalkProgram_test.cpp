// Whole program on the demo installation: a party member walks into a trap waiting in the start area's file; the trap goes off once, the member's hit points fall by its damage, and a save made while the trap waited holds its record as the area file gave it.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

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

TEST(TrapWalkProgram, AMemberWalksIntoTheAreasTrapWhichHurtsItAndTheSaveKeepsTheTrap) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir install, home;
  XServer x;
  ASSERT_TRUE(x.Start(1024, 768)) << "Xvfb could not be started";
  ASSERT_EQ(RunFixtureGen({"demo", install.str()}), 0);
  ASSERT_EQ(RunFixtureGen({"install", install.str(), "--no-engine", "--user-folder", home.str() + "/Documents/Vortan",
                           "--option", "Program Options/Cucumber/1"}),
            0);
  ASSERT_EQ(RunFixtureGen({"trap-walk", install.str()}), 0);
  const std::optional<Bytes> installed = ReadFile(install.path() / "override" / "AR0100.are");
  ASSERT_TRUE(installed);
  const std::optional<Trap> given = FirstTrap(*installed);
  ASSERT_TRUE(given);

  ProgramRun run;
  ASSERT_TRUE(run.Start(ProgramOnServer(x, install, home)));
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

}  // namespace
}  // namespace vortan::testing
