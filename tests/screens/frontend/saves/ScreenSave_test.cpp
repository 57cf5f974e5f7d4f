// The save screen: folder numbering, overwrites and the names they keep, trimming, refused names and saves, a failing save that keeps the old one and the player where they were, and where each mode goes.
#include <gtest/gtest.h>

#include "SavesTestSupport.h"
#include "framework/core/ReplacingFile.h"
#include "game/SaveFolders.h"
#include "screens/frontend/saves/SaveSlots.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

// A running game of one area and one party member, which saves for real.
class ScreenSaveTest : public SavesFixture {
 protected:
  void SetUp() override {
    SavesFixture::SetUp();
    area = std::make_unique<AreaBuilder>();
    game->m_gameAreas[0] = area->area.get();
    game->SetVisibleAreaIndex(0);
    game->m_bGameLoaded = 1;
    CGameSprite* c = area->Creature(100, 100);
    ASSERT_TRUE(game->AddCharacterToParty(c->m_id, -1));
  }
  void TearDown() override {
    game->m_gameAreas[0] = nullptr;
    game->m_bGameLoaded = 0;
    for (int i = 0; i < CMerGame::kPartySlots; ++i) game->m_characterSlots[i] = game->m_portraitOrder[i] = -1;
    game->m_nPartySize = 0;
    game->m_selectionGroup.RemoveAll();
    area.reset();
    SavesFixture::TearDown();
  }
  // The slot index of a listed folder; -1 when not listed.
  int32_t SlotOf(const std::string& folder) {
    for (size_t i = 0; i < save.m_slots.size(); ++i)
      if (save.m_slots[i]->fileName == CString(folder.c_str())) return int32_t(i);
    return -1;
  }
  int32_t NewSlot() { return int32_t(save.m_slots.size()) - 1; }
  std::unique_ptr<AreaBuilder> area;
};

// The new save's number: past the SAVENAME rows, past every save of both
// kinds, and the name trimmed as a whole.
TEST_F(ScreenSaveTest, ANewSaveIsNumberedPastTheTableAndEverySave) {
  save.StartSave(-1);
  EXPECT_EQ(save.m_nGameSlots, 1);
  EXPECT_EQ(save.m_nHighestSave, 6);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "Test"));
  EXPECT_TRUE(Exists("000000007-Test"));
  EXPECT_EQ(Eval("gameSaves.currentGameInfo ~= nil"), "true");

  MakeSave("000000020-Expansion", true);  // the other kind
  save.StartSave(-1);
  EXPECT_EQ(save.m_nGameSlots, 2);  // the expansion save is not listed
  EXPECT_EQ(save.m_nHighestSave, 20);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "  Spaced Name  "));
  EXPECT_TRUE(Exists("000000021-  Spaced Name"));
}

TEST_F(ScreenSaveTest, AnOverwriteKeepsANumberedFoldersNumberOnly) {
  MakeSave("000000012-Old");
  MakeSave("Plain");
  save.StartSave(-1);
  EXPECT_TRUE(save.SaveToSlot(SlotOf("000000012-Old"), "New"));
  EXPECT_TRUE(Exists("000000012-New"));
  EXPECT_FALSE(fs::exists(root / "000000012-Old"));
  save.StartSave(-1);
  EXPECT_TRUE(save.SaveToSlot(SlotOf("Plain"), "Numbered"));
  EXPECT_TRUE(Exists("000000013-Numbered"));
  EXPECT_FALSE(fs::exists(root / "Plain"));
}

// A save that fails keeps the folder it was to replace, under another name
// and under the same one.
TEST_F(ScreenSaveTest, AFailingSaveKeepsTheOldFolder) {
  MakeSave("000000012-Old");
  for (const char* name : {"New", "Old"}) {
    save.StartSave(-1);
    SetWriteFaultAfter(0);
    EXPECT_FALSE(save.SaveToSlot(SlotOf("000000012-Old"), name)) << name;
    SetWriteFaultAfter(SIZE_MAX);
    EXPECT_EQ(Folders(), std::vector<std::string>{"000000012-Old"}) << name;
    const std::optional<Bytes> kept = ReadFile(root / "000000012-Old" / "VORTAN.gam");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "GAMEV2.0") << name;
  }
}

// A save that fails in any mode tells the player with the failure popup
// and leaves everything as it was: the screen, its list, the game (not
// quit, not torn down) and the save it was loaded from.
TEST_F(ScreenSaveTest, AFailedSaveShowsThePopupAndKeepsThePlayerWhereTheyWere) {
  CScreenWorld world;
  ScreenBaseLinks links = GetScreenBaseLinks();
  links.world = &world;
  SetScreenBaseLinks(links);
  MakeSave("000000012-Old");
  game->m_saveName = "000000012-Old";
  for (int32_t mode : {0, 1, 3}) {
    SCOPED_TRACE(mode);
    menus.stack.clear();
    host.active = &save;
    save.StartSave(mode);
    SetWriteFaultAfter(0);
    const bool saved = save.SaveToSlot(NewSlot(), "Fresh");
    SetWriteFaultAfter(SIZE_MAX);
    EXPECT_FALSE(saved);
    EXPECT_EQ(menus.stack, std::vector<std::string>{"POPUP_INFO"});
    EXPECT_EQ(Eval("TEXT_popup_info"), std::to_string(0xF00513));
    EXPECT_EQ(host.active, &save);
    EXPECT_EQ(save.m_nGameSlots, 2);  // the list stays to pick again
    EXPECT_EQ(save.m_bSaveAndQuitPending, 0);
    save.Draw();
    EXPECT_EQ(host.active, &save);
    EXPECT_EQ(game->m_bGameLoaded, 1u);
    EXPECT_EQ(game->teardowns, 0);
    EXPECT_EQ(game->m_saveName, CString("000000012-Old"));
    EXPECT_TRUE(world.m_coloredLines.empty()) << "no \"saved\" notice";
    EXPECT_EQ(Folders(), std::vector<std::string>{"000000012-Old"});
  }
}

// Saving over a listed save with nothing (or only blanks) typed keeps that
// save's name; a typed name replaces it. A new save has no name to keep.
TEST_F(ScreenSaveTest, AnOverwriteWithoutATypedNameKeepsTheRowsName) {
  const struct {
    const char* folder;
    const char* typed;
    const char* written;
  } cases[] = {
      {"000000007-RoadSave1", "", "000000007-RoadSave1"},
      {"000000008-Two Words", "   ", "000000008-Two Words"},
      {"Plain", "", "000000009-Plain"},
      {"000000009-Plain", "Typed", "000000009-Typed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    MakeSave(c.folder);
    save.StartSave(-1);
    EXPECT_TRUE(save.SaveToSlot(SlotOf(c.folder), c.typed));
    EXPECT_TRUE(Exists(c.written));
    const std::optional<Bytes> file = ReadFile(root / c.written / "VORTAN.gam");
    ASSERT_TRUE(file.has_value());
    EXPECT_NE(std::string(file->begin(), file->end()), "GAMEV2.0") << "written anew";
    if (std::string(c.folder) != c.written) {
      EXPECT_FALSE(fs::exists(root / c.folder));
    }
  }
  EXPECT_EQ(Folders(), (std::vector<std::string>{"000000007-RoadSave1", "000000008-Two Words", "000000009-Typed"}));
  save.StartSave(-1);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), ""));
  EXPECT_TRUE(Exists("000000010-"));
}

// Without a running game (the start menus) nothing is saved, and no slot
// is touched: the player sees why.
TEST_F(ScreenSaveTest, WithoutARunningGameNothingIsSaved) {
  MakeSave("000000001-Demo");
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded);
    menus.stack.clear();
    save.StartSave(0);
    game->m_bGameLoaded = loaded ? 1 : 0;
    if (loaded) game->SetVisibleAreaIndex(1);  // a game world, but no area shown
    EXPECT_FALSE(save.SaveToSlot(SlotOf("000000001-Demo"), ""));
    EXPECT_FALSE(save.SaveToSlot(NewSlot(), "Empty"));
    EXPECT_EQ(Eval("popups[#popups]"), std::to_string(0xF0037A));
    EXPECT_EQ(Folders(), std::vector<std::string>{"000000001-Demo"});
    const std::optional<Bytes> kept = ReadFile(root / "000000001-Demo" / "VORTAN.gam");
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(std::string(kept->begin(), kept->end()), "GAMEV2.0");
  }
  game->m_bGameLoaded = 1;
  game->SetVisibleAreaIndex(0);
}

TEST_F(ScreenSaveTest, ANameWithAForbiddenCharacterIsRefusedWithThePopup) {
  MakeSave("000000012-Old");
  save.StartSave(-1);
  for (const char* bad : {"a.b", "what?", "c:d", "<x", "y>", "p|q", "st*r", "a/b", "a\\b", "\"q\"", "tab\x01"}) {
    EXPECT_FALSE(save.SaveToSlot(SlotOf("000000012-Old"), bad)) << bad;
    EXPECT_EQ(Folders(), std::vector<std::string>{"000000012-Old"}) << bad;
  }
  EXPECT_EQ(Eval("#popups"), "11");
  EXPECT_EQ(Eval("popups[1]"), std::to_string(0xF0033D));
  EXPECT_EQ(save.m_nGameSlots, 2);  // the list stays
}

TEST_F(ScreenSaveTest, EachModeGoesOnAsItsTableSays) {
  CScreenWorld world;
  ScreenBaseLinks links = GetScreenBaseLinks();
  links.world = &world;
  SetScreenBaseLinks(links);
  host.active = &save;
  save.StartSave(0);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "Zero"));
  EXPECT_EQ(host.active, &world);
  EXPECT_EQ(world.m_coloredLines.size(), 1u);

  host.active = &save;
  save.StartSave(1);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "One"));
  EXPECT_EQ(host.active, &save);
  EXPECT_EQ(save.m_bSaveAndQuitPending, 1);
  game->m_bPendingSave = 0;  // the save's pictures are done
  save.Draw();
  EXPECT_EQ(host.active, &start);
  EXPECT_EQ(game->m_bGameLoaded, 0u);

  game->m_bGameLoaded = 1;
  host.active = &save;
  save.StartSave(3);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "Three"));
  EXPECT_EQ(host.active, &load);
  EXPECT_EQ(load.m_nMode, 2);
  EXPECT_EQ(game->m_bGameLoaded, 0u);
  EXPECT_TRUE(Exists("000000007-Zero") && Exists("000000008-One") && Exists("000000009-Three"));
}

TEST(SaveFolderNumbers, LeadingDigitsAndTheHyphen) {
  struct Case {
    const char* folder;
    int32_t number;
    bool numbered;
  };
  const Case cases[] = {{"000000012-Old", 12, true}, {"12", 12, false},         {"Plain", -1, false},
                        {"-5-x", -1, false},         {"7x-y", 7, false},         {"", -1, false},
                        {"99999999999-Big", INT32_MAX, true}, {"2147483647-Max", INT32_MAX, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(saves::LeadingSaveNumber(c.folder), c.number) << c.folder;
    EXPECT_EQ(saves::HasNumberedName(c.folder), c.numbered) << c.folder;
  }
  EXPECT_EQ(saves::HighestSaveNumber({"000000003-A", "DEFAULT", "9-x", "default"}, 0), 9);
  EXPECT_EQ(saves::HighestSaveNumber({"Plain", "000000003-A"}, 6), 6);
  EXPECT_EQ(saves::NextSaveNumber(6), 7);
  EXPECT_EQ(saves::NextSaveNumber(-1), 0);
  EXPECT_EQ(saves::NextSaveNumber(INT32_MAX), INT32_MAX);
  EXPECT_EQ(CScreenSave::FolderName(7, " Test "), CString("000000007- Test"));
  EXPECT_EQ(CScreenSave::FolderName(123456789, "x"), CString("123456789-x"));
}

// A crafted folder at the top of the number range: the next save takes
// that number again instead of wrapping.
TEST_F(ScreenSaveTest, TheHighestNumberNeverWraps) {
  MakeSave("99999999999-Big");
  save.StartSave(-1);
  EXPECT_EQ(save.m_nHighestSave, INT32_MAX);
  EXPECT_TRUE(save.SaveToSlot(NewSlot(), "Next"));
  EXPECT_TRUE(Exists("2147483647-Next"));
}

}  // namespace
}  // namespace vortan::testing
