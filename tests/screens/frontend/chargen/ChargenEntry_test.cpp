// Entering and leaving character generation: the base creature, its absence, the release by engine state and the portrait panel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ChargenTestSupport.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "support/Fixtures.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

using Strings = std::vector<std::string>;

TEST(ChargenEntry, ANewCharacterStartsFromTheBaseWithNothingChosen) {
  Chargen f;
  CGameSprite& c = f.C();
  EXPECT_EQ(c.m_resRef.ToString().GetString(), std::string("CHARBASE"));
  EXPECT_EQ(f.Spec().m_Race + f.Spec().m_Class + f.Spec().m_Gender, 0);
  EXPECT_EQ(f.screen.m_nCharacterSlot, 0);
  EXPECT_EQ(f.screen.m_nEngineState, 1);
  EXPECT_EQ(f.screen.m_nCurrentStep, 0);
  EXPECT_EQ(f.screen.m_anSkillBefore[6], -1);
  EXPECT_FALSE(f.screen.IsAbilityRecallButtonClickable());
  EXPECT_EQ(f.game->m_nCharGenCreature, c.m_id);
  EXPECT_EQ(f.game->m_bCharGenActive, 1);
}

TEST(ChargenEntry, WithoutTheBaseCreatureTheStartScreenStays) {
  FrontDoor f;
  LogCapture log;
  f.start.OnNewGameButtonClick();
  EXPECT_EQ(f.host.active, &f.start);
  EXPECT_EQ(f.createChar.m_nSpriteId, -1);
  EXPECT_TRUE(log.HasLineWith({"CHARBASE", "cannot be read"}));
  f.start.OnPreGenerateButtonClick();
  EXPECT_EQ(f.host.active, &f.start);
}

TEST(ChargenEntry, TheNewGameButtonOpensGenerationOnTheBase) {
  Chargen f;
  f.ReleaseCreature();
  f.start.OnNewGameButtonClick();
  EXPECT_EQ(f.host.active, &f.createChar);
  EXPECT_NE(f.screen.Creature(), nullptr);
  EXPECT_EQ(f.screen.m_nEngineState, 1);
}

// A game whose world teardowns are counted.
struct CountingGame : CMerGame {
  void DestroyGameWorld() override {
    ++destroyed;
    CMerGame::DestroyGameWorld();
  }
  int destroyed = 0;
};

TEST(ChargenEntry, ReleasingACharacterMadeForExportDestroysTheWorld) {
  for (int32_t state : {4, 1}) {
    Chargen f;
    // A new game object starts the registry afresh and forgets the
    // fixture's creature: the test frees that one.
    std::unique_ptr<CGameSprite> forgotten(f.screen.Creature());
    auto* game = new CountingGame;
    LoadChargenTables(game->m_rules);
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.game = game;
    SetScreenBaseLinks(links);
    // The character released is made under the counting game: in state 4
    // the screen frees it before the world's teardown, which would only
    // forget it (the leak check sees one that is only forgotten); otherwise
    // it stays for its slot and the fixture frees it.
    ASSERT_TRUE(f.screen.ResetToCharBase(2, state));
    const int32_t id = f.screen.m_nSpriteId;
    f.screen.ReleaseCharacter();
    EXPECT_EQ(game->destroyed, state == 4 ? 1 : 0);
    EXPECT_EQ(f.screen.m_nCharacterSlot, -1);
    EXPECT_EQ(f.screen.m_nEngineState, 0);
    EXPECT_EQ(game->m_bCharGenActive, 0);
    EXPECT_EQ(ResolveCreature(id) != nullptr, state != 4);
    links.game = f.game.get();
    SetScreenBaseLinks(links);
    delete game;
  }
}

TEST(ChargenEntry, ThePortraitPanelListsTheGendersPortraitsThenTheCustomOnes) {
  TempDir dir;
  setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
  ComputeRoots("App");
  {
    Chargen f;
    // A bitmap header is all the folder's reader looks at.
    Bytes bmp(26, 0);
    bmp[0] = 'B', bmp[1] = 'M', bmp[18] = 10, bmp[22] = 10;
    for (const char* name : {"ZEDL", "ZEDS", "ABEL"})
      WriteFile(std::filesystem::path(dir.str()) / "docs" / "App" / "portraits" / (std::string(name) + ".bmp"), bmp);
    f.Lua("portraits = {{'MAN1', 1}, {'WOMAN1', 2}, {'ADDON1', 1}, {'MAN2', 1}, {7, 1}}");
    f.app.addOns["ADDON1"] = false;
    f.screen.OnGenderSelectButtonClick(1);
    auto names = [&] {
      Strings out;
      for (POSITION p = f.screen.m_pPortraitList->GetHeadPosition(); p != nullptr;)
        out.push_back(f.screen.m_pPortraitList->GetNext(p).GetString());
      return out;
    };
    f.screen.ShowPortraitPanel();
    EXPECT_EQ(f.screen.m_nCurrentStep, 1);
    EXPECT_EQ(f.menus.stack.back(), "CHARGEN_PORTRAIT");
    EXPECT_EQ(names(), (Strings{"MAN1", "MAN2", "ABE", "ZED"}));
    f.app.addOns["ADDON1"] = true;
    f.screen.ShowPortraitPanel();
    EXPECT_EQ(names(), (Strings{"MAN1", "ADDON1", "MAN2", "ABE", "ZED"}));
    f.screen.OnGenderSelectButtonClick(2);
    f.screen.ShowPortraitPanel();
    EXPECT_EQ(names(), (Strings{"WOMAN1", "ABE", "ZED"}));
    // The choice starts at the first, comes round at both ends, and names
    // the resource of the asked size.
    const char* sized[] = {"WOMAN1L", "WOMAN1S", "ABES", "ZEDS"};
    for (const char* name : sized) AttachBytes(name, 1, bmp);
    struct Move {
      int step;
      const char* shown;
    };
    EXPECT_STREQ(f.screen.GetCurrentPortrait(0, 'L'), "WOMAN1L");
    for (Move m : {Move{1, "ABES"}, Move{1, "ZEDS"}, Move{1, "WOMAN1S"}, Move{-1, "ZEDS"}, Move{-1, "ABES"}}) {
      if (m.step > 0)
        f.screen.IncCurrentPortrait(0);
      else
        f.screen.DecCurrentPortrait(0);
      EXPECT_STREQ(f.screen.GetCurrentPortrait(0, 'S'), m.shown);
    }
    f.screen.ShowPortraitPanel();
    EXPECT_STREQ(f.screen.GetCurrentPortrait(0, 'S'), "WOMAN1S");
    for (const char* name : sized) dimmUnloadResource(dimmFindResource(CResRef(name), 1, false));
  }
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

}  // namespace
}  // namespace vortan::testing
