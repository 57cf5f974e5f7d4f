// The world screen's game events: the death reactions, help, map travel, the quick save's refusal, the death panel's quit, the console's services and the frame-time bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureFile.h"
#include "framework/core/C2DATable.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"
#include "game/NewGameMessages.h"
#include "screens/EngineLinks.h"
#include "screens/FrameTimes.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/start/ScreenStart.h"
#include "WorldTestSupport.h"

namespace vortan::testing {
namespace {

// Three party members named AJAN, BRIM and CORA on the visible area.
struct Events : WorldFixture {
  Events() {
    game->m_nInteractionMode = CMerGame::kModeNormal;
    game->m_gameAreas[0] = b.area.get();
    game->SetVisibleAreaIndex(0);
    for (const char* name : {"AJAN", "BRIM", "CORA"}) {
      StubCreature* c = b.Creature(100 + 20 * int(members.size()), 100);
      std::memcpy(c->m_scriptName, name, std::strlen(name));
      members.push_back(c->m_id);
      EXPECT_TRUE(game->AddCharacterToParty(c->m_id, -1));
    }
  }
  ~Events() {
    game->m_selectionGroup.RemoveAll();
    game->m_gameAreas[0] = nullptr;
  }
  std::vector<int32_t> Speakers() const {
    std::vector<int32_t> ids;
    for (const auto& line : world.m_voiceLines) ids.push_back(line.creature);
    return ids;
  }
  AreaBuilder b;
  std::vector<int32_t> members;
};

// Column: the dead; row: the member who reacts (event 29). Nobody reacting
// leaves one random member's remark (event 28); a pause leads unless lines
// were already waiting.
TEST(WorldEvents, TheDeathTableChoosesWhoReacts) {
  struct Case {
    const char* dead;
    std::vector<int> reacting;  // member indices, -2 for "one of the others"
  };
  for (const Case& c : {Case{"ajan", {1, 2}}, Case{"BRIM", {0}}, Case{"DORN", {-2}}}) {
    Events e;
    e.game->m_rules.Table(RuleTable::Death)
        .LoadText("2DA V1.0\n0\n     AJAN BRIM CORA\nAJAN 1 1 0\nBRIM 1 0 0\nCORA 1 2 0\n");
    e.world.StartDeathReactions(CString(c.dead));
    const std::vector<int32_t> ids = e.Speakers();
    ASSERT_EQ(ids.size(), c.reacting.size() + 1) << c.dead;
    EXPECT_EQ(ids[0], -1) << c.dead;
    EXPECT_EQ(e.world.m_voiceLines.front().remaining, 36);
    if (c.reacting[0] == -2) {
      EXPECT_NE(std::find(e.members.begin(), e.members.end(), ids[1]), e.members.end());
      continue;
    }
    for (size_t i = 0; i < c.reacting.size(); ++i) EXPECT_EQ(ids[i + 1], e.members[size_t(c.reacting[i])]) << c.dead;
  }
  // Lines already waiting: no pause first.
  Events e;
  e.game->m_rules.Table(RuleTable::Death).LoadText("2DA V1.0\n0\n     AJAN\nBRIM 1\n");
  e.world.m_voiceLines.push_back({5, e.members[2], 3, 0});
  e.world.StartDeathReactions(CString("AJAN"));
  EXPECT_EQ(e.Speakers(), (std::vector<int32_t>{e.members[2], e.members[1]}));
}

// Help keeps the selection and selects the first member alone; closing it
// gives the kept selection back.
TEST(WorldEvents, HelpSelectsTheFirstMemberAndGivesTheSelectionBack) {
  Events e;
  e.game->SelectCharacter(e.members[1], false);
  e.game->SelectCharacter(e.members[2], false);
  e.world.OnHelpButtonClick();
  EXPECT_EQ(e.menus.stack, (std::vector<std::string>{"HELP"}));
  EXPECT_EQ(e.game->m_selectionGroup.GetIdArray(), (std::vector<int32_t>{e.members[0]}));
  e.world.OnHelpButtonClick();
  EXPECT_TRUE(e.menus.stack.empty());
  EXPECT_EQ(e.game->m_selectionGroup.GetIdArray(), (std::vector<int32_t>{e.members[1], e.members[2]}));
}

class MapHooks : public GameScreenHooks {
 public:
  void StartWorldMap(int32_t mode, int32_t travelCode, int32_t flag) override {
    calls.push_back(std::to_string(mode) + " " + std::to_string(travelCode) + " " + std::to_string(flag));
  }
  std::vector<std::string> calls;
};

// The host's pending travel opens the map for travel; the chooser flag is whether
// the value names this machine's player.
TEST(WorldEvents, MapTravelOpensTheWorldMapForItsChooser) {
  Events e;
  MapHooks hooks;
  GameServices s = CurrentGameServices();
  s.screens = &hooks;
  SetGameServicesForTest(&s);
  e.SetRole(1);
  e.world.SetPendingMapTravel(1, 7);
  e.world.UpdateWorld(1);
  e.world.StartMapTravel(300, 2);
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"1 7 1", "1 2 0"}));
  EXPECT_EQ(e.world.m_nPendingMapTravelValue, 300u);
  EXPECT_EQ(e.world.m_nPendingMapTravelEntry, 2);
  EXPECT_EQ(e.world.m_bPendingMapTravel, 0);
  e.SetRole(0);
}

// The quick save writes the save-slot table's quick-save name into the
// save root and says so in its own colour.
TEST(WorldEvents, TheQuickSaveWritesTheQuickSaveSlot) {
  Events e;
  setenv("XDG_DOCUMENTS_DIR", (e.dir / "docs").c_str(), 1);
  ComputeRoots("App");
  // Kind 1's name is strref 4 ("Unpaused" in the fixture's talk table).
  e.game->m_rules.Table(RuleTable::SAVENAME)
      .LoadText("2DA V1.0\n-1\n  NAME FIRST COUNT\n0 3 0 1\n1 4 0 1\n2 3 0 1\n3 3 0 1\n4 5 0 1\n");
  e.b.area->m_nScrollHold = 0;
  e.world.OnQuickSaveButtonClick(false);
  const std::string folder = e.dir / "docs/App/save/Unpaused";
  EXPECT_TRUE(std::filesystem::exists(folder + "/VORTAN.gam")) << folder;
  ASSERT_FALSE(e.world.m_coloredLines.empty());
  EXPECT_EQ(e.world.m_coloredLines.back().textColor, 0x0CFF3Fu);
  e.game->m_bPendingSave = 0;
  ClearRoots();
  unsetenv("XDG_DOCUMENTS_DIR");
  ClearPathCache();
}

// While the visible area settles nothing is saved.
TEST(WorldEvents, TheQuickSaveWaitsForTheAreaToSettle) {
  Events e;
  e.b.area->m_nScrollHold = 3;
  e.game->m_saveName = CString("KEEP");
  e.world.OnQuickSaveButtonClick(false);
  EXPECT_STREQ(e.game->m_saveName.GetString(), "KEEP");
}

// An area where the party may not rest gives the game's refusal in red;
// where it may, the party rests and nothing is said.
TEST(WorldEvents, TheRestButtonRestsOrSaysWhyNot) {
  Events e;
  e.b.area->m_areaFlags = 0;
  e.world.OnRestButtonClick();
  ASSERT_EQ(e.world.m_coloredLines.size(), 1u);
  EXPECT_EQ(e.world.m_coloredLines[0].textColor, CScreenWorld::kRed);
  Events ok;
  ok.b.area->m_areaFlags = 0x01;
  ok.world.OnRestButtonClick();
  EXPECT_TRUE(ok.world.m_coloredLines.empty());
  EXPECT_GT(ok.game->m_nLastRestRounds, 0u);
}

TEST(WorldEvents, TheConsoleMovesAndRaisesTheSelection) {
  Events e;
  e.game->SelectCharacter(e.members[0], false);
  e.game->SelectCharacter(e.members[2], false);
  e.world.MovePartyToArea("AR0200");
  std::vector<std::string> actions;
  for (const auto& m : e.queue.m_queued)
    if (const auto* a = dynamic_cast<const CNetMessageAddAction*>(m.get()))
      actions.push_back(std::to_string(a->m_targetId) + ":" + std::to_string(a->m_action.m_id) + ":" +
                        a->m_action.m_string1.GetString() + ":" + std::to_string(a->m_action.m_number1));
  const std::string a = std::to_string(e.members[0]), c = std::to_string(e.members[2]);
  EXPECT_EQ(actions, (std::vector<std::string>{a + ":110:AR0200:0", a + ":83::10", c + ":110:AR0200:0", c + ":83::10"}));
  e.world.SetSelectedExperience(8000);
  for (size_t i : {0u, 1u, 2u}) {
    CGameSprite* m = ResolveCreature(e.members[i]);
    EXPECT_EQ(m->m_baseStats.U32(CCreatureFileHeader::kXP), i == 1 ? 0u : 8000u) << i;
  }
}

// Quitting from the death panel opens the start screen (mode 0 in the
// tutorial, else 3); in a session the lobby is left (its logout puts the
// start screen back to mode 0), the connection screen shows the generic
// network error and the session ends.
TEST(WorldEvents, TheDeathPanelsQuitLeavesTheSession) {
  struct Case {
    int role;
    uint32_t tutorial;
    int32_t startMode, error, notices;
    bool sessionAfter;
  };
  for (const Case& c : {Case{0, 1, 0, 0, -1, false}, Case{0, 0, 3, 0, -1, false}, Case{1, 0, 0, 1, 0, false}}) {
    WorldFixture e;
    e.SetRole(c.role);
    e.game->m_bTutorial = c.tutorial;
    CScreenStart start;
    CScreenMultiPlayer lobby;
    CScreenConnection connection;
    const ScreenBaseLinks saved = GetScreenBaseLinks();
    ScreenBaseLinks links = saved;
    links.start = &start;
    links.multiPlayer = &lobby;
    links.connection = &connection;
    SetScreenBaseLinks(links);
    e.world.StartDeathPanel();
    e.world.OnDeathQuit();
    SetScreenBaseLinks(saved);
    EXPECT_EQ(start.m_nEngineState, c.startMode) << c.role << " " << c.tutorial;
    EXPECT_EQ(connection.m_nShownNetworkText, c.error != 0 ? CScreenConnection::kGenericNetworkText : 0u) << c.role;
    EXPECT_EQ(lobby.m_nLastNoticeKind, c.notices) << c.role;
    EXPECT_EQ(e.session.m_bSessionActive, c.sessionAfter) << c.role;
    EXPECT_EQ(e.world.m_bDeathPanelOpen, 0);
    e.SetRole(0);
  }
}

// One pixel per millisecond from the bottom, never above the rectangle; the
// budget bar first.
TEST(WorldEvents, FrameTimeBarsRiseOnePixelPerMillisecond) {
  const uint32_t steps[4] = {20, 5, 0, 80};
  const auto bars = CFrameTimeDisplay::Bars(CRect(10, 0, 200, 50), steps, 30);
  const int32_t heights[5] = {33, 20, 5, 0, 50};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(bars[size_t(i)].rect.bottom, 50) << i;
    EXPECT_EQ(bars[size_t(i)].rect.bottom - bars[size_t(i)].rect.top, heights[i]) << i;
    EXPECT_EQ(bars[size_t(i)].rect.left, 10 + 8 * i) << i;
  }
  EXPECT_EQ(bars[0].colour, 0xFF00FFFFu);
  EXPECT_EQ(bars[4].colour, 0xFFFF0000u);
  EXPECT_EQ(CFrameTimeDisplay::Bars(CRect(0, 0, 10, 50), steps, 0)[0].rect.top, 50);
}

}  // namespace
}  // namespace vortan::testing
