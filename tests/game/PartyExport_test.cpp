// The end of the game's export through the world screen: every exportable party member as CHAR1, CHAR2, ... byte for byte, then the game's end requested.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/Startup.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/ProcessRoots.h"
#include "framework/resources/TalkTableResources.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "screens/ScreenWorld.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// Generates three character fixtures in a temporary directory, imports them into a fresh game and
// compares the exported files with the bytes that went in. Roots, talk table and game services are
// process-wide, so they are set before the import needs them and cleared again at the end.
TEST(PartyExport, ExportableMembersBecomeNumberedCharacterFilesByteForByte) {
  ResetProcessContext();
  LuaStartup();
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir.path() / "docs").c_str(), 1);
  ComputeRoots("App");
  const fs::path home = dir.path() / "docs" / "App";
  ASSERT_EQ(RunFixtureGen({"export-chars", (dir.path() / "fx").string()}), 0);
  ASSERT_EQ(RunFixtureGen({"tlk", (dir.path() / "dialog.tlk").string(), "--entry", "0::"}), 0);
  CTalkTable talk;
  ASSERT_TRUE(OpenTalkFile(talk, 0, (dir.path() / "dialog.tlk").c_str()));
  SetApplicationTalkTable(&talk);
  std::vector<Bytes> files;
  // Reserving for three keeps push_back from reallocating, so a reference to an earlier element
  // passed to RegisterResource stays valid.
  files.reserve(3);
  {
    // The inner block destroys the game and the screen before the talk table is unset and the
    // roots are cleared.
    auto game = std::make_unique<CMerGame>();
    CScreenWorld world;
    GameServices s;
    s.game = game.get();
    s.world = &world;
    SetGameServicesForTest(&s);
    for (const char* name : {"KEEPA", "STAY", "KEEPB"}) {
      files.push_back(ReadFile(dir.path() / "fx" / (std::string(name) + ".chr")).value_or(Bytes{}));
      RegisterResource(name, 1018, files.back());
      uint8_t code = 0;
      const int32_t id = game->ImportCharacter(CString(name), &code, 6);
      ASSERT_GT(id, 0) << name;
      EXPECT_TRUE(game->AddCharacterToParty(id, -1)) << name;
    }
    world.ExportPartyCharacters(0);
    EXPECT_EQ(world.m_bEndGameRequested, 1);
    // s, world and game are local to this block, so the global pointer is dropped before they go.
    SetGameServicesForTest(nullptr);
  }
  auto exported = [&](const char* file) { return ReadFile(home / "characters" / file); };
  ASSERT_TRUE(exported("CHAR1.chr").has_value());
  ASSERT_TRUE(exported("CHAR2.chr").has_value());
  EXPECT_EQ(*exported("CHAR1.chr"), files[0]);
  // Import order is KEEPA, STAY, KEEPB: STAY at index 1 yields no file, so index 2 becomes CHAR2.
  EXPECT_EQ(*exported("CHAR2.chr"), files[2]) << "the member that stays is skipped, the count is not";
  EXPECT_FALSE(exported("CHAR3.chr").has_value());
  SetApplicationTalkTable(nullptr);
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
  ResetProcessContext();
}

}  // namespace
}  // namespace vortan::testing
