// Whole program: the demo save's party member keeps its stored effects byte for byte through a load and two saves.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "ScriptedRun.h"
#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace vortan::testing {
namespace {

uint32_t U32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The first party member's effect section of a game file, read here apart
// from the program: the party table's first record names its creature
// image, whose header gives the section's place and count. Empty when any
// of it falls outside the file.
Bytes MemberEffects(const Bytes& game) {
  if (game.size() < 0x28 || U32(game, 0x24) == 0) return {};
  const size_t record = U32(game, 0x20);
  if (record + 12 > game.size()) return {};
  const size_t image = U32(game, record + 4), size = U32(game, record + 8);
  if (image > game.size() || size > game.size() - image || size < 0x2D4) return {};
  const Bytes cre(game.begin() + long(image), game.begin() + long(image + size));
  if (cre[0x33] != 1) return {};  // images, not records
  const size_t at = U32(cre, 0x2C4), count = U32(cre, 0x2C8);
  if (at > cre.size() || count > (cre.size() - at) / 264) return {};
  return Bytes(cre.begin() + long(at), cre.begin() + long(at + count * 264));
}

std::optional<Bytes> GameOf(const fs::path& slot) { return ReadFile(slot / "VORTAN.gam"); }

// The demo save is loaded and saved under a new name, that save loaded and
// saved under a third; the member's effects come out of both saves as the
// generator stored them (canonical images: names upper-cased, no delivery
// role or reserved bytes), so nothing of them is lost or changed on the way.
TEST(DemoSaveEffects, TheMembersEffectSectionSurvivesLoadAndSaveByteForByte) {
  if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  TempDir work, home;
  const std::string demo = work.str() + "/demo";
  ASSERT_EQ(RunFixtureGen({"demo", demo}), 0);
  const fs::path root = fs::path(demo) / "documents" / "Vortan" / "save";
  const std::optional<Bytes> original = GameOf(root / "000000001-Demo");
  ASSERT_TRUE(original);
  const Bytes stored = MemberEffects(*original);
  ASSERT_EQ(stored.size(), 3u * 264);  // the generator's three images

  const std::string scene = work.str() + "/scene";
  fs::create_directories(scene);
  std::ofstream(scene + "/cucumber.lua") << R"(
local ticks = 0
function tick_cucumber()
  ticks = ticks + 1
  if ticks == 2 then
    print("effects: loaded " .. tostring(TestHook_LoadGame("000000001-Demo")))
    print("effects: saved " .. tostring(TestHook_SaveGame("000000002-Once")))
  end
  if ticks == 30 then
    print("effects: loaded again " .. tostring(TestHook_LoadGame("000000002-Once")))
    print("effects: saved again " .. tostring(TestHook_SaveGame("000000003-Twice")))
  end
  if ticks == 60 then TestHook_Quit() end
end
)";
  ProgramRunOptions o = DemoRunOptions(demo, home.str(), scene, kDocumentsInDemo);
  ProgramRun run;
  ASSERT_TRUE(run.Start(o));
  ASSERT_TRUE(run.Wait(120000)) << run.log();
  EXPECT_EQ(run.exitCode(), 0) << run.log();
  const std::string& log = run.log();
  for (const char* line : {"LPRINT: effects: loaded true", "LPRINT: effects: saved true",
                           "LPRINT: effects: loaded again true", "LPRINT: effects: saved again true"})
    ASSERT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

  for (const char* slot : {"000000002-Once", "000000003-Twice"}) {
    const std::optional<Bytes> saved = GameOf(root / slot);
    ASSERT_TRUE(saved) << slot;
    const Bytes effects = MemberEffects(*saved);
    EXPECT_EQ(effects.size(), stored.size()) << slot;
    EXPECT_TRUE(effects == stored) << slot;
  }
}

}  // namespace
}  // namespace vortan::testing
