// The game-state actions on the world map, the campaign, stores and the start screen: each by message or through the screens' hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/InlineGameActions.h"
#include "ai/ScriptRunner.h"
#include "creature/CreatureAreaFixture.h"
#include "game/CampaignMessages.h"
#include "game/GameServices.h"
#include "game/WorldMap.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct StartScreenRecorder : GameScreenHooks {
  void ReturnToStartScreen(int32_t mode) override { returns.push_back(mode); }
  void ClearStartScreenLastSave() override { ++clears; }
  std::vector<int32_t> returns;
  int clears = 0;
};

struct StateWorld : CreatureWorld {
  StateWorld() {
    b.area->m_pMessageQueue = &queue;
    services.game = &game;
    services.screens = &screens;
    SetGameServicesForTest(&services);
    actor = Make(100, 100);
  }
  ~StateWorld() {
    SetGameServicesForTest(nullptr);
    b.area->m_pMessageQueue = nullptr;
  }
  uint16_t Run(uint16_t id, int32_t n1 = 0, const char* s1 = "", const char* s2 = "", int32_t n2 = 0) {
    actor->m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, n2, 0);
    actor->m_curAction.m_string1 = s1;
    actor->m_curAction.m_string2 = s2;
    return inline_actions::GameStateAction(*actor, nullptr);
  }
  GameServices services;
  StartScreenRecorder screens;
  TestCreature* actor = nullptr;
};

}  // namespace

// 367 loads the world map by message; 347 sets the chance of the links
// that name an encounter; 373 and 374 set and clear area flag bits by
// message in every map listing the area.
TEST(GameStateWorldActions, WorldMapByMessage) {
  StateWorld w;
  RegisterResource("WORLD", CWorldMapData::kResourceType, GeneratedFixture("worldmap", "WORLD.wmp"));
  EXPECT_EQ(w.Run(367, 0, "world"), kDone);
  ASSERT_EQ(w.queue.Count('C', 136), 1);
  w.queue.Flush();
  ASSERT_EQ(w.game.m_worldMap.GetMapCount(), 2u);
  EXPECT_EQ(w.Run(347, 77, "AR0100", "AR0200"), kDone);
  EXPECT_EQ(w.game.m_worldMap.GetLink(0, 0)->m_encounterChance, 77u);
  const uint32_t before = w.game.m_worldMap.GetArea(0, 1)->m_flags;  // AR0200, 7
  EXPECT_EQ(w.Run(373, 0x30, "ar0200"), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_worldMap.GetArea(0, 1)->m_flags, before | 0x30);
  EXPECT_EQ(w.Run(374, 0x31, "AR0200"), kDone);
  w.queue.Flush();
  EXPECT_EQ(w.game.m_worldMap.GetArea(0, 1)->m_flags, before & ~0x31u);
  w.game.m_worldMap.Clear();
}

// 162 sets and 163 changes the reputation by a script's number; a number
// whose ten-fold leaves the int range still ends inside 1..20.
TEST(GameStateWorldActions, ReputationByScriptStaysInRangeForHugeNumbers) {
  StateWorld w;
  struct Case {
    uint16_t id;
    int32_t number;
    int16_t before, after;  // as the player sees it
  } cases[] = {{162, 15, 10, 15}, {163, 2, 10, 12}, {162, 771711470, 10, 20}, {163, -771711470, 10, 1},
               {163, 400000000, 10, 20}};
  for (const Case& k : cases) {
    w.game.m_nReputation = int16_t(k.before * 10);
    EXPECT_EQ(w.Run(k.id, k.number), kDone);
    const int16_t r = w.game.GetReputation();
    EXPECT_GE(r, 1) << k.id << " " << k.number;
    EXPECT_LE(r, 20) << k.id << " " << k.number;
    if (k.number > -1000 && k.number < 1000) {
      EXPECT_EQ(r, k.after) << k.id << " " << k.number;
    }
  }
}

// 360 fails without a store resource; 372 posts the campaign; 309 and 325
// return to the start screen (325 in mode 3); 406 clears its last save only
// with a zero low byte and answers 0xFFFE either way.
TEST(GameStateWorldActions, StoresCampaignAndTheStartScreen) {
  StateWorld w;
  EXPECT_EQ(w.Run(360, 10, "NOSTORE"), kFailed);
  EXPECT_EQ(w.Run(372, 0, "CAMPAIGN2"), kDone);
  EXPECT_EQ(w.queue.Count('C', 139), 1);
  EXPECT_EQ(w.Run(309), kDone);
  EXPECT_EQ(w.Run(325), kDone);
  EXPECT_EQ(w.screens.returns, (std::vector<int32_t>{-1, 3}));
  EXPECT_EQ(w.Run(406, 0x100), kFailed);
  EXPECT_EQ(w.screens.clears, 1);
  EXPECT_EQ(w.Run(406, 1), kFailed);
  EXPECT_EQ(w.screens.clears, 1);
}

}  // namespace vortan::testing

namespace vortan::testing {

// 308 from an area script runner adds the note to the runner's own area
// even while another area is the master one; from a creature it goes to
// the master area.
TEST(AreaViewActionsMore, MapNotesFollowTheRunnersArea) {
  StateWorld w;
  AreaBuilder other(320, 240);
  w.game.m_pMasterArea = other.area.get();
  CScriptRunner* runner = CScriptRunner::CScriptRunnerArea();
  ASSERT_NE(runner, nullptr);
  runner->m_pArea = w.b.area.get();
  runner->m_curAction = CScriptAction(308, CScriptObjectSpec::ANYONE, 123, 2, 0);
  runner->m_curAction.m_point = CPoint(64, 48);
  EXPECT_EQ(inline_actions::AreaViewAction(*runner, nullptr), kDone);
  EXPECT_EQ(w.b.area->m_mapNotes.m_notes.GetCount(), 1);
  EXPECT_EQ(other.area->m_mapNotes.m_notes.GetCount(), 0);
  w.actor->m_curAction = runner->m_curAction;
  EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
  EXPECT_EQ(other.area->m_mapNotes.m_notes.GetCount(), 1);
  w.game.m_pMasterArea = nullptr;
  runner->m_pArea = nullptr;
  CObjectRegistry::Remove(runner->m_id);
  delete runner;
}

}  // namespace vortan::testing

namespace vortan::testing {

// 65 explores the acting object's area on every machine by message; 64
// forgets it here.
TEST(AreaViewActionsMore, ExploreAndForget) {
  StateWorld w;
  w.b.area->m_resRef = CResRef("AR0100");
  const CPoint cell(200, 200);
  w.b.area->m_visionMap.UnexploreAll();
  ASSERT_FALSE(w.b.area->IsVisionCellExplored(cell));
  w.actor->m_curAction = CScriptAction(65, CScriptObjectSpec::ANYONE, 0, 0, 0);
  EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
  ASSERT_EQ(w.queue.Count('C', 111), 1);
  w.queue.Flush();
  EXPECT_TRUE(w.b.area->IsVisionCellExplored(cell));
  w.actor->m_curAction.m_id = 64;
  EXPECT_EQ(inline_actions::AreaViewAction(*w.actor, nullptr), kDone);
  EXPECT_FALSE(w.b.area->IsVisionCellExplored(cell));
}

}  // namespace vortan::testing
