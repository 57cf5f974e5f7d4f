// Accepting characters and assembling a party: the generated party table, its six creatures, the start tables, and a world screen and message queue to start games into.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ChargenTestSupport.h"
#include "framework/resources/TableResources.h"
#include "game/FeedbackMessages.h"
#include "game/GameServices.h"
#include "rules/tables/GameRulesSeam.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "screens/ScreenWorld.h"
#include "support/PostedMessageQueue.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {

// The generator's party data as resources for the length of a test.
struct PartyFiles {
  static constexpr std::pair<const char*, int32_t> kFiles[] = {
      {"TPXPARTY", 1012}, {"STARTARE", 1012}, {"REPSTART", 1012}, {"MULTIG", 1011}, {"DPLAYER3", 1007},
      {"PARTY1", 1009},   {"PARTY2", 1009},   {"PARTY3", 1009},   {"PARTY4", 1009}, {"PARTY5", 1009},
      {"PARTY6", 1009}};
  static const char* Extension(int32_t type) {
    return type == 1012 ? ".2da" : type == 1011 ? ".dlg" : type == 1007 ? ".bcs" : ".cre";
  }
  PartyFiles() {
    for (const auto& [name, type] : kFiles)
      RegisterResource(name, type, GeneratedFixture("party-creation", std::string(name) + Extension(type)));
  }
  ~PartyFiles() {
    for (const auto& [name, type] : kFiles) dimmUnloadResource(dimmFindResource(CResRef(name), type, false));
  }
};

// Counts the starting-equipment items each creature is given (each goes
// to the backpack through these services).
class CountingKitServices : public CharacterRuleServices {
 public:
  CountingKitServices() : previous_(SetCharacterRuleServices(this)) {}
  ~CountingKitServices() override { SetCharacterRuleServices(previous_); }
  void AddToInventory(CGameSprite& creature, std::unique_ptr<CItemInstance> item) override {
    ++given[creature.m_id];
    CharacterRuleServices::AddToInventory(creature, std::move(item));
  }
  std::map<int32_t, int> given;

 private:
  CharacterRuleServices* previous_;
};

// Character generation with a world screen to start into, the game's
// message queue, the campaign's party, start and reputation tables.
struct Accepting : Chargen {
  Accepting() {
    ScreenBaseLinks links = GetScreenBaseLinks();
    links.world = &world;
    SetScreenBaseLinks(links);
    GameServices s;
    s.queue = &queue;
    s.game = game.get();
    SetGameServicesForTest(&s);
    game->LoadCampaignPartyTable(CString("TPXPARTY"));
    game->LoadStartAreaTable(CString("STARTARE"));
    Load2DA(game->m_rules.Table(RuleTable::repstart), CResRef("REPSTART"));
  }
  ~Accepting() {
    // The party goes with the registry entries it holds.
    game->RemovePartyFrom(0);
    SetGameServicesForTest(nullptr);
    GetStartExperience() = StartExperience();
  }
  // The gold messages posted, their amounts in order.
  std::vector<int32_t> GoldPosted() const {
    std::vector<int32_t> amounts;
    for (const auto& m : queue.m_queued)
      if (auto* gold = dynamic_cast<const CNetMessagePartyGold*>(m.get())) amounts.push_back(gold->m_amount);
    return amounts;
  }

  PartyFiles files;  // before the tables that read them
  CPostedMessageQueue queue;
  CScreenWorld world;
};

}  // namespace vortan::testing
