// Whole program on the demo installation: a party member strikes the start area's named creature with the fixture blow; its hit points fall by the seeded roll with the damage line shown, and once it is dead a save holds its death counter.
#include <gtest/gtest.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScriptedRun.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

// The fixture blow: 4 + 2d6, seeded by the blow's number; the victim has
// no luck.
int32_t ExpectedBlow(uint32_t seed) {
  SeedRand15(seed);
  return 4 + RollDice(2, 6, 0);
}

// The integer of the saved game variable of that name (case-insensitive),
// read from the game file's 84-byte records: the name in 32 bytes, the
// integer at 40. -1000 when it is not there.
int32_t SavedVariable(const std::string& gameFile, const std::string& name) {
  std::ifstream in(gameFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t at = 0; at + 84 <= bytes.size(); ++at) {
    if (strncasecmp(bytes.data() + at, name.c_str(), name.size()) != 0 || bytes[at + name.size()] != '\0') continue;
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + at + 40, 4);
    return value;
  }
  return -1000;
}

TEST(DamageProgram, TheBlowTakesTheRollShowsItsLineAndTheDeathIsCounted) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const std::string scripts = work.str() + "/run";
  fs::create_directories(scripts);
  ASSERT_EQ(RunFixtureGen({"damage-scene", scripts + "/cucumber.lua", "--every", "10", "--strikes", "12"}), 0);
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scripts);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(180000)) << run.log();
  const std::string log = run.log();
  ASSERT_NE(log.find("LPRINT: damage scene: new game true"), std::string::npos) << log;

  // Every blow takes its seeded roll off the hit points, from the named
  // creature's 30, until it falls below 1.
  int32_t hp = 30;
  int strikes = 0;
  for (size_t at = log.find("TestHook_StrikeCreature: hero strikes named"); at != std::string::npos;
       at = log.find("TestHook_StrikeCreature: hero strikes named", at + 1)) {
    ++strikes;
    int before = 0, after = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + at, "TestHook_StrikeCreature: hero strikes named with FXSTRIKE: hit points %d to %d",
                          &before, &after),
              2)
        << log.substr(at, 120);
    EXPECT_EQ(before, hp) << "blow " << strikes;
    const int32_t blow = ExpectedBlow(uint32_t(strikes));
    // The death that ends the last blow puts its own hit points in place.
    if (hp - blow >= 1) {
      EXPECT_EQ(after, hp - blow) << "blow " << strikes;
    }
    // The damage line names both, the amount and the type.
    const std::string line = "Tamsin hits Orla the Smith for " + std::to_string(blow) + " crushing damage";
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    hp = after;
    if (hp < 1) break;
  }
  ASSERT_GE(strikes, 2) << log;
  ASSERT_LT(hp, 1) << log;
  EXPECT_NE(log.find("LPRINT: damage scene: saved true"), std::string::npos) << log;
  const fs::path saved = fs::path(home.str()) / "Documents" / "Vortan" / "save" / "000000009-Damage" / "VORTAN.gam";
  ASSERT_TRUE(fs::exists(saved)) << log;
  EXPECT_EQ(SavedVariable(saved.string(), "SPRITE_IS_DEADnamed"), 1);
  EXPECT_EQ(run.exitCode(), 0) << log;
}

}  // namespace
}  // namespace vortan::testing
