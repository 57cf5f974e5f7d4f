// The transition to the expansion: the world map move and visited mark, and the long form's companions, equipment, bags, familiars, powers, variables, dialogs, scripts and amulet.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptRunner.h"
#include "creature/GameSprite.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/core/ProcessContext.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "framework/resources/CResource.h"
#include "framework/resources/ResourceManager.h"
#include "game/ExpansionNames.h"
#include "game/ItemStacks_local.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSetDialog.h"
#include "net/NetMessageSetVariable.h"
#include "GameTestSupport.h"
#include "NewGameFiles.h"
#include "support/ResourceFixtures.h"
#include "support/PostedMessageQueue.h"

namespace vortan::testing {
namespace {

// The new-game installation (its game file, start tables and start area)
// and the generator's expansion files, as resident resources.
void RegisterExpansionFiles() {
  RegisterNewGameFiles();
  const std::map<std::string, int32_t> types = {{".itm", 1005}, {".spl", 1006}, {".cre", 1009}, {".2da", 1012},
                                                {".wmp", 1015}, {".sto", 1014}};
  for (const auto& e : std::filesystem::directory_iterator(GeneratedFixtureDir("expansion") / "override")) {
    auto type = types.find(e.path().extension().string());
    if (type == types.end()) continue;
    RegisterResource(e.path().stem().string().c_str(), type->second,
                     GeneratedFixture("expansion", "override/" + e.path().filename().string()));
  }
}

// Each starting-equipment call gives one STARTITM to the backpack: the
// number of them a creature got counts the calls.
class CountingRuleServices : public CharacterRuleServices {
 public:
  void AddToInventory(CGameSprite& creature, std::unique_ptr<CItemInstance> item) override {
    ++given[creature.m_id];
    CharacterRuleServices::AddToInventory(creature, std::move(item));
  }
  std::map<int32_t, int> given;
};

void SetScriptName(CGameSprite& c, const char* name) {
  std::memset(c.m_scriptName, 0, sizeof c.m_scriptName);
  std::memcpy(c.m_scriptName, name, std::strlen(name));
}

void Give(CGameSprite& c, int32_t slot, const char* item, uint32_t flags = 0) {
  delete detail::ExchangeSlotItem(c, slot, new CItemInstance(CResRef(item), 1, 0, 0, 0, flags));
}

bool Carries(CGameSprite& c, const char* item) {
  for (const auto& i : c.m_equipment)
    if (i && i->GetItemName() == CResRef(item)) return true;
  return false;
}

// The memorised innate copies by name.
std::map<std::string, int> InnateCopies(CGameSprite& c) {
  std::map<std::string, int> copies;
  for (int32_t n = 0; const CCreatureFileMemorizedSpell* m = c.GetMemorizedInnateSpell(0, n); ++n)
    ++copies[CResRef(m->m_spell).ToString().GetString()];
  return copies;
}

class ExpansionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterExpansionFiles();
    mode = EngineMode();
    SetEngineMode(0);
    previousRules = SetCharacterRuleServices(&rules);
    game = std::make_unique<CMerGame>();
    game->m_pPartyMessageQueue = &queue;
    StartGame();
  }
  void TearDown() override {
    game->DestroyGameWorld();
    game.reset();
    SetCharacterRuleServices(previousRules);
    SetEngineMode(mode);
  }
  // A fresh game of the two members "hero" (2,000,000 experience) and
  // "friend" (3,000,000), before any transition.
  void StartGame() {
    game->NewGame(0, 0);
    game->m_bExpansion = game->m_bExpansionTables = game->m_bExpansionAreas = 0;
    ASSERT_EQ(game->m_nPartySize, 2);
    Hero().m_baseStats.SetU32(CCreatureFileHeader::kXP, 2000000);
    Friend().m_baseStats.SetU32(CCreatureFileHeader::kXP, 3000000);
    queue.m_queued.clear();
    rules.given.clear();
  }
  CGameSprite& Hero() { return *ResolveCreature(game->m_characterSlots[0]); }
  CGameSprite& Friend() { return *ResolveCreature(game->m_characterSlots[1]); }
  template <class M>
  std::vector<const M*> Queued() const {
    std::vector<const M*> out;
    for (const auto& m : queue.m_queued)
      if (auto* typed = dynamic_cast<const M*>(m.get())) out.push_back(typed);
    return out;
  }

  int32_t mode = 0;
  CountingRuleServices rules;
  CharacterRuleServices* previousRules = nullptr;
  CPostedMessageQueue queue;
  std::unique_ptr<CMerGame> game;
};

}  // namespace

// Engine mode 2: a running game moves to the expansion's world at the
// start table's multiplayer row; a new game only reads that world map.
// Either way the row's area is marked visited on it.
TEST_F(ExpansionTest, TheShortFormMovesARunningGameToTheNewWorldAndMarksTheStartVisited) {
  SetEngineMode(2);
  for (uint8_t newGame : {0, 1}) {
    StartGame();
    game->m_bNewGame = newGame;
    game->TransitionToExpansion(0, 0, -1);
    ASSERT_EQ(game->m_worldMap.GetMapCount(), 1u) << int(newGame);
    uint32_t start = 0, other = 0;
    ASSERT_TRUE(game->m_worldMap.FindArea(0, CResRef("AR0100"), start));
    ASSERT_TRUE(game->m_worldMap.FindArea(0, CResRef("AR4000"), other));
    EXPECT_NE(game->m_worldMap.GetArea(0, start)->m_flags & CWorldMapArea::kVisited, 0u) << int(newGame);
    EXPECT_EQ(game->m_worldMap.GetArea(0, other)->m_flags & CWorldMapArea::kVisited, 0u) << int(newGame);

    std::vector<int32_t> moved;
    for (const CNetMessageAppendAction* a : Queued<CNetMessageAppendAction>()) {
      if (a->m_action.m_id != 110) continue;
      moved.push_back(a->m_target);
      EXPECT_STREQ(a->m_action.m_string1.GetString(), "AR0100");
      EXPECT_EQ(a->m_action.m_point, CPoint(400, 300));
    }
    if (newGame == 0)
      EXPECT_EQ(moved, (std::vector<int32_t>{Hero().m_id, Friend().m_id}));
    else
      EXPECT_TRUE(moved.empty());
    EXPECT_EQ(game->m_bExpansionAreas, 1u);
  }
}

// The long form over a party whose second member knows the old innate
// powers and carries two familiar items.
TEST_F(ExpansionTest, TheLongFormAdaptsThePartyToTheNewCampaign) {
  CGameSprite& hero = Hero();
  CGameSprite& other = Friend();
  hero.AddKnownSpell(CResRef("SPIN101"), false);
  hero.AddKnownSpell(CResRef("SPIN105"), false);
  for (const char* s : {"SPIN101", "SPIN101", "SPIN104", "SPIN822"}) other.AddKnownSpell(CResRef(s), false);
  ASSERT_EQ(InnateCopies(other)["SPIN101"], 2);
  Give(other, 18, "famcat");
  Give(other, 19, "famrab");

  game->TransitionToExpansion(0, 0, -1);
  EXPECT_EQ(game->m_bExpansion, 1u);
  EXPECT_EQ(game->m_bExpansionTables, 1u);  // no campaign is set
  // The party goes to the expansion's world map and start.
  EXPECT_EQ(game->m_worldMap.GetMapCount(), 1u);
  int moves = 0;
  for (const CNetMessageAppendAction* a : Queued<CNetMessageAppendAction>())
    if (a->m_action.m_id == 110) {
      ++moves;
      EXPECT_STREQ(a->m_action.m_string1.GetString(), "AR4000");
      EXPECT_EQ(a->m_action.m_point, CPoint(1300, 1840));
    }
  EXPECT_EQ(moves, 2);
  auto* runner = dynamic_cast<CScriptRunner*>(ResolveObject(game->m_nGameScriptRunner));
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(runner->GetScriptResRef(), CResRef("VORTAN25"));

  // The markers, in order, from and to the first member, and set here too.
  std::vector<std::string> marks;
  for (const CNetMessageSetVariable* v : Queued<CNetMessageSetVariable>())
    if (v->m_source == hero.m_id && v->m_name != "XPGiven") marks.push_back(v->m_name);
  EXPECT_EQ(marks, (std::vector<std::string>{"StartMP", "MarkA1", "MarkB", "HadSlayerDream", "MarkC1", "MarkC2",
                                             "MarkA2"}));
  for (const char* name : {"INCRX", "StartMP", "MarkA1", "HadSlayerDream", "MarkA2"}) {
    ASSERT_NE(game->m_variables.FindVariable(name), nullptr) << name;
    EXPECT_EQ(game->m_variables.FindVariable(name)->m_intValue, 1) << name;
  }

  // Powers: the first member keeps only the leader's power; the second
  // gets one new power per copy of an old one.
  EXPECT_EQ(InnateCopies(hero), (std::map<std::string, int>{{"SPIN822", 1}}));
  EXPECT_EQ(InnateCopies(other), (std::map<std::string, int>{{"SPIN200", 2}, {"SPIN202", 1}}));

  // Both familiar items switched; one familiar, from the later row.
  EXPECT_TRUE(Carries(other, "famcat25"));
  EXPECT_TRUE(Carries(other, "famrab25"));
  EXPECT_FALSE(Carries(other, "famcat") || Carries(other, "famrab"));
  ASSERT_EQ(game->m_followingCreatures.GetCount(), 1);
  const int32_t familiarId = int32_t(reinterpret_cast<intptr_t>(game->m_followingCreatures.GetHead()));
  CGameSprite* familiar = ResolveCreature(familiarId);
  ASSERT_NE(familiar, nullptr);
  EXPECT_EQ(familiar->m_resRef, CResRef("famrab25"));
  EXPECT_EQ(familiar->m_pArea, nullptr);
  EXPECT_EQ(familiar->GetAIType().m_EnemyAlly, 3);
  EXPECT_EQ(familiar->m_liveSpec.m_EnemyAlly, 3);
  EXPECT_EQ(familiar->m_fileSpec.m_EnemyAlly, 3);
  ASSERT_NE(game->m_removedCreatures.FindVariable("famrab25"), nullptr);
  EXPECT_EQ(game->m_removedCreatures.FindVariable("famrab25")->m_intValue, familiarId);
  struct {
    uint32_t opcode, timing, param1, param2;
  } bond[] = {{195, 9, uint32_t(-5), 0x400000}, {268, 1, 0, 0}, {196, 9, 2, 0}};
  std::vector<const CActiveEffect*> toFamiliar;
  for (const CNetMessageAddEffect* e : Queued<CNetMessageAddEffect>())
    if (e->m_target == familiarId) toFamiliar.push_back(e->m_pEffect.get());
  ASSERT_EQ(toFamiliar.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(toFamiliar[i]->m_opcode, bond[i].opcode) << i;
    EXPECT_EQ(toFamiliar[i]->m_timing, bond[i].timing) << i;
    EXPECT_EQ(toFamiliar[i]->m_param1, bond[i].param1) << i;
    EXPECT_EQ(toFamiliar[i]->m_param2, bond[i].param2) << i;
    EXPECT_EQ(toFamiliar[i]->m_sourceId, other.m_id) << i;
  }

  // Dialogs and the override script from the expansion's columns.
  EXPECT_STREQ(hero.m_dialogResRef.GetString(), "MULTIJ");
  EXPECT_STREQ(other.m_dialogResRef.GetString(), "FRNDJ25");
  EXPECT_TRUE(hero.m_scripts[0] == nullptr || !(hero.m_scripts[0]->m_cResRef == CResRef("FRNDSCR")));
  ASSERT_NE(other.m_scripts[0], nullptr);
  EXPECT_EQ(other.m_scripts[0]->m_cResRef, CResRef("FRNDSCR"));

  // The amulet goes to the leader; the total experience is reported.
  EXPECT_TRUE(Carries(hero, "AMUL27"));
  EXPECT_FALSE(Carries(other, "AMUL27"));

  // A second call changes only the expansion flag.
  game->m_bExpansion = 0;
  queue.m_queued.clear();
  game->TransitionToExpansion(0, 0, -1);
  EXPECT_EQ(game->m_bExpansion, 1u);
  EXPECT_TRUE(queue.m_queued.empty());
  EXPECT_EQ(game->m_followingCreatures.GetCount(), 1);
}

// Action 343 from a party member's queue reaches the long form with no
// new start, no lobby and no previous experience: the new world and game
// script, the first member's common equipment only, no lobby bag.
TEST_F(ExpansionTest, ThePassageActionRunsTheLongFormThroughTheDispatch) {
  const int32_t heroId = Hero().m_id, friendId = Friend().m_id;
  Hero().SetCurrentAction(CScriptAction(343, CScriptObjectSpec::ANYONE, 0, 0, 0));
  EXPECT_EQ(Hero().DispatchAction(), 0xFFFF);
  EXPECT_EQ(game->m_bExpansion, 1u);
  EXPECT_EQ(game->m_bExpansionTables, 1u);
  EXPECT_EQ(game->m_bExpansionAreas, 0u);
  auto* runner = dynamic_cast<CScriptRunner*>(ResolveObject(game->m_nGameScriptRunner));
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(runner->GetScriptResRef(), CResRef("VORTAN25"));
  ASSERT_NE(game->m_variables.FindVariable("INCRX"), nullptr);
  EXPECT_EQ(rules.given[heroId], 1);
  EXPECT_EQ(rules.given[friendId], 0);
  EXPECT_FALSE(Carries(*ResolveCreature(heroId), "BAG19") || Carries(*ResolveCreature(heroId), "BAG19A"));
}

// With a campaign set the rules keep their tables, the campaign's row of
// the names table gives the markers, and a second call runs again.
TEST_F(ExpansionTest, WithACampaignSetTheLongFormUsesItsNamesAndRunsAgain) {
  game->m_bCampaignSet = 1;
  game->m_activeCampaignName = "SIDEQUEST";
  for (int call = 0; call < 2; ++call) {
    queue.m_queued.clear();
    game->TransitionToExpansion(0, 0, -1);
    EXPECT_EQ(game->m_bExpansionTables, 0u) << call;
    std::vector<std::string> marks;
    for (const CNetMessageSetVariable* v : Queued<CNetMessageSetVariable>())
      if (v->m_source == Hero().m_id && v->m_name != "XPGiven") marks.push_back(v->m_name);
    EXPECT_EQ(marks, (std::vector<std::string>{"StartMP", "SideA1", "HadSlayerDream"})) << call;
  }
  ASSERT_NE(game->m_variables.FindVariable("SideA1"), nullptr);
  EXPECT_EQ(game->m_variables.FindVariable("MarkA1"), nullptr);
}

// Starting equipment and the lobby's bag by the arguments; the first
// member has 2,000,000 experience, the second 3,000,000, the start is
// 2,500,000 with a cap of 161,000.
TEST_F(ExpansionTest, EquipmentAndTheLobbyBagFollowTheArguments) {
  const struct {
    uint32_t newStart, lobbyStart;
    int32_t previousXp;
    int heroCalls, friendCalls;
    const char* bag;
    const char* heroName = nullptr;
  } cases[] = {
      {0, 0, -1, 1, 0, nullptr},         // below the start: the common column only
      {0, 0, 2400000, 2, 1, nullptr},    // 100,000 short of the start: within the cap, everyone
      {0, 0, 2000000, 1, 0, nullptr},    // 500,000 short: beyond the cap
      {1, 0, -1, 1, 0, nullptr},         // a new start: the first member, once
      {0, 1, -1, 1, 0, "BAG19A"},        // the lobby, no previous game: the large bag
      {0, 1, 1000000, 1, 0, "BAG19"},    // 1,500,000 short: the small one
      {1, 0, -1, 0, 0, nullptr, "leaver1"},  // a first member who leaves gets nothing
      {0, 1, -1, 0, 0, nullptr, "leaver1"},
  };
  for (const auto& c : cases) {
    StartGame();
    if (c.heroName != nullptr) SetScriptName(Hero(), c.heroName);
    const int32_t heroId = Hero().m_id, friendId = Friend().m_id;
    game->TransitionToExpansion(c.newStart, c.lobbyStart, c.previousXp);
    const std::string label = std::to_string(c.newStart) + "/" + std::to_string(c.lobbyStart) + "/" +
                              std::to_string(c.previousXp) + (c.heroName ? " leaves" : "");
    CGameSprite& hero = *ResolveCreature(heroId);
    CGameSprite& other = *ResolveCreature(friendId);
    EXPECT_EQ(rules.given[heroId], c.heroCalls) << label;
    EXPECT_EQ(rules.given[friendId], c.friendCalls) << label;
    EXPECT_EQ(Carries(hero, "BAG19A"), c.bag != nullptr && std::string(c.bag) == "BAG19A") << label;
    EXPECT_EQ(Carries(hero, "BAG19"), c.bag != nullptr && std::string(c.bag) == "BAG19") << label;
    EXPECT_FALSE(Carries(other, "BAG19") || Carries(other, "BAG19A")) << label;
  }

  // An amulet already carried by anyone in the party, or inside a bag one
  // carries: no second one, and the bag keeps its own.
  for (const char* carried : {"AMUL27", "BAGAM"}) {
    StartGame();
    Give(Friend(), 20, carried);
    game->TransitionToExpansion(0, 0, -1);
    EXPECT_FALSE(Carries(Hero(), "AMUL27")) << carried;
    EXPECT_EQ(Friend().CountItemInContainers(CResRef("AMUL27"), 5, 0xFFFF), std::string(carried) == "BAGAM" ? 1u : 0u);
  }
}

// In a session the lobby's bag is the small one whatever the experience,
// and each member's new dialog goes to the other players.
TEST_F(ExpansionTest, InASessionTheBagIsSmallAndDialogsAreSent) {
  TestServices services;
  services.SetRole(1);
  game->TransitionToExpansion(0, 1, -1);
  EXPECT_TRUE(Carries(Hero(), "BAG19"));
  EXPECT_FALSE(Carries(Hero(), "BAG19A"));
  std::map<int32_t, std::string> sent;
  for (const CNetMessageSetDialogResRef* d : Queued<CNetMessageSetDialogResRef>()) sent[d->m_target] = d->m_dialog.GetString();
  EXPECT_EQ(sent, (std::map<int32_t, std::string>{{Hero().m_id, "MULTIJ"}, {Friend().m_id, "FRNDJ25"}}));
}

// The earlier campaign's companions, by script name in any case.
TEST_F(ExpansionTest, CompanionsLeaveOrCastByTheirNames) {
  const struct {
    const char* name;
    uint8_t alignment;
    bool leaves;
    uint32_t text;
    const char* cast;
  } cases[] = {
      {"LEAVER1", 0, true, 0xF0052A, nullptr},
      {"leaver2", 0, true, 0xF00529, nullptr},
      {"Caster1", 0, false, 0, "SPIN661"},
      {"caster2", 0x12, false, 0, "SPIN678"},
      {"caster2", 0x11, false, 0, nullptr},
  };
  for (const auto& c : cases) {
    StartGame();
    CGameSprite& companion = Friend();
    SetScriptName(companion, c.name);
    companion.m_liveTypeAI.m_Alignment = c.alignment;
    Give(companion, 2, "BELT01");
    Give(companion, 20, "PLOTITM", 0);
    game->TransitionToExpansion(0, 0, -1);
    const std::string label = std::string(c.name) + " " + std::to_string(c.alignment);

    EXPECT_EQ(game->m_nPartySize, c.leaves ? 1 : 2) << label;
    EXPECT_EQ(game->GetCharacterSlot(companion.m_id) == -1, c.leaves) << label;
    // A leaver's story item goes to the one who stays.
    EXPECT_EQ(Carries(Hero(), "PLOTITM"), c.leaves) << label;
    EXPECT_EQ(Carries(companion, "PLOTITM"), !c.leaves) << label;
    int removals = 0;
    for (const CNetMessageAddEffect* e : Queued<CNetMessageAddEffect>())
      if (e->m_target == companion.m_id && e->m_pEffect->m_opcode == 168) {
        ++removals;
        EXPECT_EQ(e->m_pEffect->m_sourceId, companion.m_id) << label;
      }
    EXPECT_EQ(removals, c.leaves ? 1 : 0) << label;
    std::vector<const CNetMessageDisplayTextRef*> texts;
    for (const CNetMessageDisplayTextRef* t : Queued<CNetMessageDisplayTextRef>())
      if (t->m_text == 0xF0052A || t->m_text == 0xF00529) texts.push_back(t);
    ASSERT_EQ(texts.size(), c.leaves ? 1u : 0u) << label;
    if (c.leaves) {
      EXPECT_EQ(texts[0]->m_text, c.text) << label;
      EXPECT_EQ(texts[0]->m_speaker, 0xFFFFFFFFu) << label;
      EXPECT_EQ(texts[0]->m_textColour, 0x96F5F5u) << label;
      EXPECT_EQ(texts[0]->m_speakerObject, Hero().m_id) << label;
    }
    const std::vector<CResRef> cast = c.cast ? std::vector<CResRef>{CResRef(c.cast)} : std::vector<CResRef>{};
    EXPECT_EQ(companion.m_spellsCastOnSelf, cast) << label;
  }
}

TEST(ExpansionNamesTest, RowsAreKeyedByCampaignWithTheDefaultRowAsFallback) {
  dimmShutdownResources();
  EXPECT_TRUE(ReadExpansionCampaignNames("").companions[0].IsEmpty());  // no table: no names
  RegisterResource("EXPNAMES", 1012, GeneratedFixture("expansion", "override/EXPNAMES.2da"));
  const struct {
    const char* campaign;
    const char* leaver;
    const char* second;
    const char* marker;
  } cases[] = {{"", "leaver1", "leaver2", "MarkA1"},
               {"NOROW", "leaver1", "leaver2", "MarkA1"},
               {"SIDEQUEST", "sideleaver", "", "SideA1"},
               {"sidequest", "sideleaver", "", "SideA1"}};
  for (const auto& c : cases) {
    const ExpansionCampaignNames names = ReadExpansionCampaignNames(c.campaign);
    EXPECT_STREQ(names.companions[0].GetString(), c.leaver) << c.campaign;
    EXPECT_STREQ(names.companions[1].GetString(), c.second) << c.campaign;
    EXPECT_STREQ(names.dreamMarkers[0].GetString(), c.marker) << c.campaign;
  }
  dimmShutdownResources();
}

}  // namespace vortan::testing
