// A new game: the installation's game file read, the party placed at the start, the start tables, the campaign and the move to a start area.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "area/GameArea.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "framework/core/CString.h"
#include "framework/resources/CResource.h"
#include "rules/tables/GameRulesSeam.h"
#include "game/MerGame.h"
#include "framework/core/ProcessContext.h"
#include "game/NewGameMessages.h"
#include "net/NetMessageAddEffect.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "GameTestSupport.h"
#include "NewGameFiles.h"
#include "support/ResourceFixtures.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string ScriptName(const CGameSprite& c) {
  const auto* n = reinterpret_cast<const char*>(c.m_scriptName);
  return std::string(n, strnlen(n, 32));
}

class NewGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterNewGameFiles();
    game = std::make_unique<CMerGame>();
    game->m_pPartyMessageQueue = &queue;
  }
  void TearDown() override {
    game->DestroyGameWorld();
    game.reset();
    RecordingCreatureOrders().Reset();
  }
  CGameSprite* Slot(int i) { return ResolveCreature(game->m_characterSlots[i]); }
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
};

}  // namespace

TEST_F(NewGameTest, ANewGamePlacesThePartyAtItsSlotsStartPoints) {
  game->NewGame(1, 0);
  EXPECT_EQ(game->m_bGameLoaded, 1u);
  EXPECT_EQ(game->m_bNewGame, 1);
  EXPECT_EQ(game->m_bLoadingGame, 0);
  EXPECT_STREQ(game->m_saveName.GetString(), "default");
  EXPECT_EQ(game->m_worldTimer.m_gameTime, 600u * 15);
  EXPECT_EQ(game->m_nLastSaveTime, 600u * 15);
  EXPECT_EQ(game->m_nPartyGold, 100u);
  EXPECT_EQ(game->m_nReputation, -10);
  EXPECT_EQ(game->m_variables.FindVariable("CHAPTER")->m_intValue, -1);
  EXPECT_EQ(game->m_variables.FindVariable("DREAM")->m_intValue, -1);
  EXPECT_EQ(game->m_variables.FindVariable("START_FLAG")->m_intValue, 1);
  EXPECT_EQ(game->m_journal.GetEntryCount(), 1);
  ASSERT_EQ(game->m_nPartySize, 2);
  ASSERT_NE(Slot(0), nullptr);
  EXPECT_EQ(Slot(0)->m_pArea, nullptr);  // the game file puts them nowhere
  EXPECT_NE(ResolveObject(game->m_nGameScriptRunner), nullptr);

  TestServices services;
  game->PlacePartyAtStart(0);
  const CPoint points[] = {{380, 300}, {420, 300}};
  for (int i = 0; i < 2; ++i) {
    CGameSprite* c = Slot(i);
    ASSERT_NE(c, nullptr) << i;
    ASSERT_NE(c->m_pArea, nullptr) << i;
    EXPECT_EQ(c->m_pArea->m_resRef, CResRef("AR0100")) << i;
    EXPECT_EQ(c->m_pos.x, points[i].x) << i;
    EXPECT_EQ(c->m_pos.y, points[i].y) << i;
    EXPECT_EQ(c->m_bRemovalGuard, 1) << i;
  }
  EXPECT_EQ(ScriptName(*Slot(0)), "hero");
  EXPECT_EQ(game->m_nProtagonist, Slot(0)->m_id);
  EXPECT_EQ(game->m_worldMapArea, CResRef("AR0100"));
  EXPECT_EQ(game->m_nWorldMapLink, -1);
  EXPECT_GE(game->m_nReputation, 10);  // the mark replaced, clamped to 10..200
  EXPECT_LE(game->m_nReputation, 200);
  // The world screen centres the view on the start point.
  EXPECT_EQ(services.world.m_bViewCentreRequest, 1);
  EXPECT_EQ(services.world.m_viewCentreRequest, CPoint(400, 300));

  // The session keeps where the first member in an area stands.
  game->UpdateSessionStartArea();
  EXPECT_EQ(game->m_sessionSettings.m_startArea, "AR0100");
  EXPECT_EQ(game->m_sessionSettings.m_startPoint, CPoint(380, 300));

  // A second new game tears the first down: the party is the file's again.
  game->NewGame(0, 0);
  EXPECT_EQ(game->m_nPartySize, 2);
  EXPECT_EQ(Slot(0)->m_pArea, nullptr);
}

TEST_F(NewGameTest, PlacementKeepsSetPositionsASetReputationAndSkipsClosedSessionSlots) {
  game->NewGame(0, 0);
  ASSERT_EQ(game->m_nPartySize, 2);
  Slot(1)->m_pos = CPoint(50, 60);  // already placed: not moved
  game->m_nReputation = -5;         // only -10 and below is the mark
  game->PlacePartyAtStart(0);
  EXPECT_EQ(Slot(1)->m_pos, CPoint(50, 60));
  EXPECT_EQ(Slot(1)->m_pArea, nullptr);
  EXPECT_NE(Slot(0)->m_pArea, nullptr);
  EXPECT_EQ(game->m_nReputation, -5);

  // On the host of a session a slot whose status is not 1 is passed over.
  game->NewGame(0, 0);
  TestServices services;
  services.SetRole(1);
  // A fresh session's slots are empty; the host's party holds slot 0.
  game->m_sessionSettings.m_characterSlotStatus[0] = 1;
  game->m_sessionSettings.m_characterSlotStatus[1] = 0;
  game->PlacePartyAtStart(0);
  EXPECT_NE(Slot(0)->m_pArea, nullptr);
  EXPECT_EQ(Slot(1)->m_pArea, nullptr);
  EXPECT_EQ(Slot(1)->m_pos, CPoint(-1, -1));
}

// A member that joined outside the game file (character generation) is
// placed as one of the party's eyes on the area, as the file's members are.
TEST_F(NewGameTest, AGeneratedMemberIsPlacedAsThePartysEyes) {
  game->NewGame(0, 0);
  ASSERT_EQ(game->m_nPartySize, 2);
  Slot(0)->m_bGlobal = 0;
  game->PlacePartyAtStart(0);
  ASSERT_NE(Slot(0)->m_pArea, nullptr);
  EXPECT_EQ(Slot(0)->m_bGlobal, 1);
  EXPECT_TRUE(Slot(0)->m_pArea->m_visionMap.IsObserver(Slot(0)->m_id));
  EXPECT_GT(Slot(0)->m_pArea->m_nPartyPresence, 0);
}

TEST_F(NewGameTest, WithoutAReadableGameFileTheWorldStaysEmpty) {
  LogCapture log;
  for (const char* bytes : {"", "GAMEV2.0 cut short"}) {
    RegisterResource("VORTAN", 1013, Text(bytes));
    game->NewGame(0, 0);
    EXPECT_EQ(game->m_nPartySize, 0) << bytes;
    EXPECT_EQ(game->m_bGameLoaded, 1u) << bytes;
    EXPECT_EQ(game->m_bLoadingGame, 0) << bytes;
    EXPECT_TRUE(log.Has("the world stays empty")) << bytes;
  }
  RegisterNewGameFiles();
}

TEST_F(NewGameTest, StartTablesChangeOnlyTheValuesTheyGive) {
  StartExperience& s = GetStartExperience();
  game->LoadStartAreaTable(CString("STARTARE"));
  EXPECT_EQ(s.xp, 0u);
  EXPECT_EQ(s.xpCap, 161000u);
  EXPECT_EQ(s.mpXp, 2500000u);
  EXPECT_EQ(s.mpXpCap, 2950000u);
  // A cell without a number keeps its value; the expansion's rows also keep
  // theirs for 0.
  RegisterResource("STARTT1", 1012,
                   Text("2DA V1.0\n*\n VALUE\nSTART_XP 7000\nSTART_XP_CAP none\nSTART_MP_XP 0\nSTART_MP_XP_CAP 0\n"));
  game->LoadStartAreaTable(CString("STARTT1"));
  EXPECT_EQ(s.xp, 7000u);
  EXPECT_EQ(s.xpCap, 161000u);
  EXPECT_EQ(s.mpXp, 2500000u);
  EXPECT_EQ(s.mpXpCap, 2950000u);
  game->LoadStartAreaTable(CString("STARTARE"));
}

TEST_F(NewGameTest, AnUnknownCampaignResetsTheTablesAndEndsTheSetUp) {
  game->NewGame(0, 0);
  game->m_bCampaignSet = 1;
  game->m_activeCampaignName = "OLD";
  queue.m_queued.clear();
  EXPECT_FALSE(game->SetCampaign(CString("NOSUCH")));
  EXPECT_EQ(game->m_bCampaignSet, 0u);
  EXPECT_TRUE(game->m_activeCampaignName.empty());
  game->SetUpCampaignWorld(CString("NOSUCH"));
  EXPECT_TRUE(queue.m_queued.empty());  // nobody was sent anywhere
}

TEST_F(NewGameTest, TheMoveToAStartAreaQueuesEachMembersActionsInOrder) {
  TestServices services;
  services.SetRole(1);
  // An empty party: the world map is read and nothing is queued.
  game->SendPartyToStartArea(CString("WORLDMAP"), CString("AR0100"), 400, 300);
  EXPECT_TRUE(queue.m_queued.empty());

  game->NewGame(0, 0);
  queue.m_queued.clear();
  services.handler.m_sent.clear();
  game->SendPartyToStartArea(CString("WORLDMAP"), CString("AR0200"), 123, 45);
  // The first member: add 0, then 121, 110 and 122 appended; the second
  // only add 0 and 110.
  struct Expect {
    uint8_t subtype;
    uint16_t action;
    int member;
  } expected[] = {{0, 0, 0}, {27, 121, 0}, {27, 110, 0}, {27, 122, 0}, {0, 0, 1}, {27, 110, 1}};
  ASSERT_EQ(queue.m_queued.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    CNetMessage& m = *queue.m_queued[i];
    EXPECT_EQ(m.GetSubtype(), expected[i].subtype) << i;
    const CScriptAction& a = m.GetSubtype() == CNetMessageAddAction::kSubtype ? static_cast<CNetMessageAddAction&>(m).m_action
                                                : static_cast<CNetMessageAppendAction&>(m).m_action;
    const int32_t target = m.GetSubtype() == CNetMessageAddAction::kSubtype ? static_cast<CNetMessageAddAction&>(m).m_target
                                              : static_cast<CNetMessageAppendAction&>(m).m_target;
    EXPECT_EQ(a.m_id, expected[i].action) << i;
    EXPECT_EQ(target, game->m_portraitOrder[expected[i].member]) << i;
    if (a.m_id == 110) {
      EXPECT_STREQ(a.m_string1.GetString(), "AR0200") << i;
      EXPECT_EQ(a.m_point, CPoint(123, 45)) << i;
      EXPECT_GE(a.m_number1, 0) << i;
      EXPECT_LE(a.m_number1, 15) << i;
    }
  }
  int gathers = 0;
  for (const std::string& line : services.handler.m_sent) gathers += line == "party move 123 45 8 AR0200 " ? 1 : 0;
  EXPECT_EQ(gathers, 1);

  // Run: the appended actions carry the mark, and the first of them
  // removes what was queued without it (the added action 0, an order of
  // before), so each queue holds exactly the travel's marked actions.
  CScriptAction kept(7, CPoint(1, 1), 0, 0), dropped(8, CPoint(1, 1), 0, 0);
  kept.m_flags = 1;
  Slot(0)->ClearActions(0);
  Slot(0)->AppendAction(dropped);
  Slot(0)->AppendAction(kept);
  queue.DispatchIncoming();
  std::vector<uint16_t> ids;
  for (const CScriptAction* a : Slot(0)->m_actionQueue) {
    ids.push_back(a->m_id);
    EXPECT_EQ(a->m_flags & 1, 1) << a->m_id;
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{7, 121, 110, 122}));
  EXPECT_TRUE(RecordingCreatureOrders().Of(*Slot(0)).interrupt);
  ids.clear();
  for (const CScriptAction* a : Slot(1)->m_actionQueue) ids.push_back(a->m_id);
  EXPECT_EQ(ids, (std::vector<uint16_t>{110}));
}

}  // namespace vortan::testing

namespace vortan::testing {

// Engine mode 2 takes the short form, others the long one; each guards a
// second call with its own flag.
TEST_F(NewGameTest, TheExpansionBringsMembersToItsStartExperienceOnce) {
  const int32_t mode = EngineMode();
  for (int32_t engine : {2, 0}) {
    SetEngineMode(engine);
    game->NewGame(0, 0);
    ASSERT_EQ(game->m_nPartySize, 2);
    Slot(0)->m_baseStats.SetU32(CCreatureFileHeader::kXP, 2000000);
    Slot(1)->m_baseStats.SetU32(CCreatureFileHeader::kXP, 3000000);
    queue.m_queued.clear();
    game->TransitionToExpansion(0, 0, -1);
    EXPECT_EQ(game->m_bExpansion, 1u) << engine;
    EXPECT_EQ(engine == 2 ? game->m_bExpansionAreas : game->m_bExpansionTables, 1u) << engine;
    ASSERT_NE(game->m_variables.FindVariable("XPGiven"), nullptr) << engine;
    EXPECT_EQ(game->m_variables.FindVariable("XPGiven")->m_intValue, 500000) << engine;
    // Only the first member gets the experience: one effect, for it.
    int effects = 0;
    for (const auto& m : queue.m_queued) {
      if (m->GetKind() != CNetMessageAddEffect::kKind || m->GetSubtype() != CNetMessageAddEffect::kSubtype) continue;
      ++effects;
      const auto& e = static_cast<const CNetMessageAddEffect&>(*m);
      EXPECT_EQ(e.m_target, Slot(0)->m_id) << engine;
      ASSERT_NE(e.m_pEffect, nullptr);
      EXPECT_EQ(e.m_pEffect->m_opcode, 104u) << engine;
      EXPECT_EQ(e.m_pEffect->m_param1, 500000u) << engine;
    }
    EXPECT_EQ(effects, 1) << engine;

    // A second call changes nothing but the expansion flag.
    game->SetGlobalVariable("KEPT", 1);
    game->m_bExpansion = 0;
    queue.m_queued.clear();
    game->TransitionToExpansion(0, 0, -1);
    EXPECT_EQ(game->m_bExpansion, 1u) << engine;
    EXPECT_TRUE(queue.m_queued.empty()) << engine;
    EXPECT_NE(game->m_variables.FindVariable("KEPT"), nullptr) << engine;
  }
  SetEngineMode(mode);
}

}  // namespace vortan::testing
