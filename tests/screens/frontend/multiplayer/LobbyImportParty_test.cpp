// A saved game's party brought into the pre-game lobby from character generation, and a new game's own party taking the host's slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "area/AreaTestSupport.h"
#include "creature/CreatureFile.h"
#include "framework/resources/CResource.h"
#include "game/FeedbackMessages.h"
#include "game/PreviousGame.h"
#include "rules/tables/CGameRules.h"
#include "screens/EngineLinks.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/SwitchingHost.h"
#include "screens/frontend/chargen/ScreenCreateChar.h"
#include "screens/ingame/world/WorldTestSupport.h"
#include "support/Fixtures.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

// The host in character generation's multiplayer party mode, with the
// lobby behind it; `Save` gives the import of a save's party.
struct PartyImport : WorldFixture {
  PartyImport() {
    SetRole(1);
    session.m_slots[0] = {"Hostia", 1, 1, 1};
    session.m_nHostSlot = 0;
    ScreenBaseLinks links;
    links.world = &world;
    links.multiPlayer = &lobby;
    links.createChar = &chargen;
    links.game = game.get();
    SetScreenBaseLinks(links);
    screens.active = &chargen;
    chargen.m_nEngineState = 3;
    RegisterResource("PARTY1", 1009, GeneratedFixture("party-creation", "PARTY1.cre"));
  }
  ~PartyImport() {
    game->m_selectionGroup.RemoveAll();
    SetScreenBaseLinks(ScreenBaseLinks{});
    dimmUnloadResource(dimmFindResource(CResRef("PARTY1"), 1009, false));
  }
  // Party members named `names` (at most 32 characters each, as the
  // game file's field holds them), the gold and the reputation times ten.
  std::unique_ptr<CGameImport> Save(const std::vector<std::string>& names, uint32_t gold, int32_t reputation) {
    auto data = std::make_unique<CGameImport>();
    for (const std::string& name : names) {
      CResourceHolder<1009> holder;
      holder.SetResRef(CResRef("PARTY1"));
      data->m_partyImages.emplace_back(holder.GetData(), holder.GetData() + holder.GetDataSize());
      // No long name of its own: the member keeps the name the save gave it.
      std::memset(data->m_partyImages.back().data() + CCreatureFileHeader::kLongName, 0xFF, 4);
      std::vector<uint8_t> record(CGameImport::kRecordSize, 0);
      std::memcpy(record.data() + 12, "PARTY1", 6);
      std::memcpy(record.data() + 192, name.data(), std::min<size_t>(name.size(), 32));
      data->m_partyRecords.push_back(record);
    }
    data->m_nPartyGold = gold;
    data->m_nReputation = reputation;
    return data;
  }
  void Finish(std::unique_ptr<CGameImport> data) {
    chargen.m_pGameImport = std::move(data);
    chargen.FinishPartyImport();
  }
  size_t Sent(const std::string& line) const { return size_t(std::count(handler.m_sent.begin(), handler.m_sent.end(), line)); }
  CSessionSettings& S() { return game->m_sessionSettings; }
  CScreenMultiPlayer lobby;
  CScreenCreateChar chargen;
  SwitchingHost screens;
};

TEST(LobbyImportParty, TheSavesPartyFillsTheLobbysSlotsFinishedAndNamed) {
  PartyImport f;
  const std::string full(32, 'N');  // the field's whole width, no terminator
  f.game->m_nPartyGold = 40;
  f.lobby.m_nMode = 0;
  f.Finish(f.Save({"Ardan", full}, 300, 145));
  EXPECT_EQ(f.screens.active, &f.lobby);
  EXPECT_EQ(f.lobby.m_nMode, 1);
  EXPECT_EQ(f.lobby.m_nLastNoticeKind, 1);
  ASSERT_EQ(f.game->m_nPartySize, 2);
  for (int32_t slot = 0; slot < 2; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(f.S().m_characterSlotStatus[slot], 1);
    EXPECT_EQ(f.S().m_characterSlotChange[slot], 11);
  }
  EXPECT_EQ(f.S().m_characterSlotStatus[2], 0);
  // One broadcast per finished slot, on top of the three the party's own
  // changes send.
  EXPECT_EQ(f.Sent("settings"), 5u);
  const CGameVariable* first = f.game->m_removedCreatures.FindVariable("Ardan");
  const CGameVariable* second = f.game->m_removedCreatures.FindVariable(full);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->m_intValue, f.game->GetCharacterSlotId(0));
  EXPECT_EQ(second->m_intValue, f.game->GetCharacterSlotId(1));
  // In a session the gold goes through the game's messages.
  int32_t posted = 0;
  for (const auto& m : f.queue.m_queued)
    if (auto* gold = dynamic_cast<CNetMessagePartyGold*>(m.get())) {
      posted += gold->m_amount;
      gold->Run();
    }
  EXPECT_EQ(posted, 300);
  EXPECT_EQ(f.game->m_nPartyGold, 340u);
  EXPECT_EQ(f.game->m_nReputation, 140);
  EXPECT_TRUE(f.chargen.m_pGameImport->m_partyRecords.empty());
}

TEST(LobbyImportParty, TheReputationIsClampedAndOnlyANamedCampaignLearnsOfTheImport) {
  const struct {
    const char* what;
    int32_t reputation;
    bool campaign;
    int32_t stored;
  } cases[] = {
      {"above the top", 2500, false, 200},
      {"below the bottom", -40, true, 10},
      {"the top itself", 200, true, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PartyImport f;
    if (c.campaign) {
      f.game->m_rules.Table(RuleTable::CAMPAIGN).LoadText("2DA V1.0\n*\n DESCRIPTION\nWQCAMP 1\n");
      ASSERT_TRUE(f.game->SetCampaign(CString("WQCAMP")));
    }
    f.Finish(f.Save({"Ardan"}, 0, c.reputation));
    EXPECT_EQ(f.game->m_nReputation, c.stored);
    EXPECT_EQ(f.game->m_variables.FindVariable("WQCAMP_fromimport") != nullptr, c.campaign);
    if (!c.campaign) {
      EXPECT_EQ(f.game->m_variables.FindVariable("_fromimport"), nullptr);
    }
  }
}

// A new game's file may bring party members of its own: hosting it marks
// the slots that hold them finished, and no others.
TEST(LobbyImportParty, WithoutASaveTheSlotsThatHoldACharacterAreFinished) {
  PartyImport f;
  AreaBuilder b;
  StubCreature* c = b.Creature(120, 100);
  ASSERT_TRUE(f.game->AddCharacterToParty(c->m_id, 0));
  const uint32_t gold = f.game->m_nPartyGold;
  f.lobby.ImportParty();
  EXPECT_EQ(f.S().m_characterSlotStatus[0], 1);
  EXPECT_EQ(f.S().m_characterSlotChange[0], 11);
  EXPECT_EQ(f.S().m_characterSlotStatus[1], 0);
  EXPECT_EQ(f.game->m_nPartySize, 1);
  EXPECT_EQ(f.game->m_nPartyGold, gold);
  for (const auto& m : f.queue.m_queued) EXPECT_EQ(dynamic_cast<CNetMessagePartyGold*>(m.get()), nullptr);
}

}  // namespace
}  // namespace vortan::testing
