// The creature's inventory actions reached through its dispatcher: dropping everything and the gold at its feet.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "area/GameArea.h"
#include "area/Containers.h"
#include "area/GameContainer.h"
#include "area/PiledItems.h"
#include "creature/CombatFixture.h"
#include "creature/CreatureFile.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/records/RecordsFixture.h"
#include "support/LogCapture.h"

namespace vortan::testing {
namespace {


// Action 9: the named item of a slot goes to the point; the fist is taken
// up for the held weapon and for the launcher of the selected ammunition;
// an item marked never to drop stays; a name held nowhere fails.
TEST(InventoryActions, DropNamedItemTakesUpTheFistForTheHeldWeaponOrItsLauncher) {
  AttachBytes("U6GEM", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
  AttachBytes("U6BOW", 1005, GenerateRecord("itm", R"({"type": 15, "flags": 4, "abilities": [{"type": 4}]})"));
  struct Case {
    const char* item;
    int slot;
    uint32_t instanceFlags;
    int selected;
    const char* name;  // the action's item
    uint16_t status;
    bool dropped;
    int selectedAfter;
  };
  const Case cases[] = {
      {"U6GEM", 20, 0, 35, "U6GEM", 0xFFFF, true, 35},
      {"U6GEM", 35, 0, 35, "U6GEM", 0xFFFF, true, 10},    // the held weapon
      {"U6BOW", 36, 0, 12, "U6BOW", 0xFFFF, true, 10},    // arrows selected
      {"U6BOW", 36, 0, 14, "U6BOW", 0xFFFF, true, 14},    // slot 14 is not among them
      {"U6GEM", 20, 0x8, 35, "U6GEM", 0xFFFF, false, 35},
      {"U6GEM", 20, 0, 35, "U6NONE", 0xFFFE, false, 35},
  };
  for (const Case& k : cases) {
    CombatWorld w;
    FightingCreature* c = w.Fighter(100, 100);
    CombatWorld::Give(*c, 10, "W_FIST");
    c->m_equipment[k.slot] = std::make_unique<CItemInstance>(CResRef(k.item), 1, 0, 0, 0, k.instanceFlags);
    c->m_selectedWeapon = int16_t(k.selected);
    CScriptAction drop(9, CScriptObjectSpec::ANYONE, 0, 0, 0);
    drop.m_string1 = k.name;
    drop.m_point = CPoint(300, 200);
    c->SetCurrentAction(drop);
    EXPECT_EQ(c->DispatchAction(), k.status) << k.item << " in " << k.slot;
    EXPECT_EQ(c->m_equipment[k.slot] == nullptr, k.dropped) << k.item << " in " << k.slot;
    EXPECT_EQ(PiledItems(*w.b.area), k.dropped ? std::vector<std::string>{k.item} : std::vector<std::string>{})
        << k.item << " in " << k.slot;
    EXPECT_EQ(c->m_selectedWeapon, k.selectedAfter) << k.item << " in " << k.slot;
  }
}

// Action 224: the giveable items go to the party member, or to the ground
// when there is no party; an item marked never to drop stays.
TEST(InventoryActions, GiveAwayInventoryHandsItemsToThePartyElseTheGround) {
  AttachBytes("U6GEM", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
  for (const bool party : {true, false}) {
    CombatWorld w;
    FightingCreature* giver = w.Fighter(100, 100);
    FightingCreature* member = w.Fighter(150, 100, 2);
    if (party) {
      w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = member->m_id;
      w.game.m_nPartySize = 1;
    }
    giver->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("U6GEM"), 1, 0, 0, 0, 0);
    giver->m_equipment[21] = std::make_unique<CItemInstance>(CResRef("U6GEM"), 1, 0, 0, 0, 0x8);
    giver->SetCurrentAction(CScriptAction(224, CScriptObjectSpec::ANYONE, 0, 0, 0));
    EXPECT_EQ(giver->DispatchAction(), 0xFFFF);
    w.Pump();
    EXPECT_FALSE(giver->m_equipment[20]) << party;
    EXPECT_TRUE(giver->m_equipment[21]) << party;
    EXPECT_EQ(member->FindItemSlot(CResRef("U6GEM"), 0, false, false) >= 0, party);
    EXPECT_EQ(PiledItems(*w.b.area), party ? std::vector<std::string>{} : std::vector<std::string>{"U6GEM"});
    w.game.m_characterSlots[0] = w.game.m_portraitOrder[0] = -1;
    w.game.m_nPartySize = 0;
  }
}

// Action 257: the container in sight that holds the item is kept in the
// action's specifier; one within reach (half the personal space, plus 2
// cells) gives the item at once, one a cell further is walked to, none
// fails.
TEST(InventoryActions, PickUpItemTakesFromAContainerInReachAndWalksToAFarOne) {
  AttachBytes("U6GEM", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
  struct Case {
    int32_t cells;  // beyond the reach; -99: no container
    uint16_t status;
    bool taken;
  };
  for (const Case& k : {Case{-2, 0xFFFF, true}, Case{0, 0xFFFF, true}, Case{1, 1, false}, Case{-99, 0xFFFE, false}}) {
    CombatWorld w;
    FightingCreature* c = w.Fighter(104, 102);  // cell (6, 8)
    const int32_t reach = ((c->GetPersonalSpace() - 1) >> 1) + 2;
    CGameContainer* box = nullptr;
    if (k.cells != -99) {
      const int32_t x = (6 + reach + k.cells) * 16 + 8;
      box = CreateGroundPile(w.b.area.get(), CRect(x - 8, 96, x + 9, 109));
      ASSERT_NE(box, nullptr);
      ASSERT_EQ(box->GetPosition().x / 16, 6 + reach + k.cells);
      box->AddItem(new CItemInstance(CResRef("U6GEM"), 1, 0, 0, 0, 0), 1, 0, 0);
    }
    w.b.area->SortObjectsByY();
    CScriptAction pick(257, CScriptObjectSpec::ANYONE, 0, 0, 0);
    pick.m_string1 = "U6GEM";
    c->SetCurrentAction(pick);
    EXPECT_EQ(c->DispatchAction(), k.status) << k.cells;
    EXPECT_EQ(c->FindItemSlot(CResRef("U6GEM"), 0, false, false) >= 0, k.taken) << k.cells;
    if (box != nullptr) {
      EXPECT_EQ(c->m_curAction.m_target.m_Instance, box->m_id) << k.cells;
      EXPECT_EQ(box->FindItemByResRef(CResRef("U6GEM")) == -1, k.taken) << k.cells;
    }
  }
}

TEST(InventoryActions, DropInventoryLeavesTheKeptItemAndTurnsGoldIntoGoldItems) {
  CombatWorld w;
  AttachBytes("U6GEM", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
  FightingCreature* c = w.Fighter(100, 100);
  c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("U6GEM"), 1, 0, 0, 0, 0);
  c->m_equipment[21] = std::make_unique<CItemInstance>(CResRef("U6GEM"), 1, 0, 0, 0, 0x8);
  c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 250);
  c->SetCurrentAction(CScriptAction(119, CScriptObjectSpec::ANYONE, 0, 0, 0));
  EXPECT_EQ(c->DispatchAction(), 0xFFFF);
  EXPECT_FALSE(c->m_equipment[20]);
  EXPECT_TRUE(c->m_equipment[21]) << "an item marked never to drop stays";
  EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kGold), 0u);
  CGameContainer* pile = nullptr;
  for (int k = 0; k < CGameArea::kLayers; ++k)
    for (CObjectIdList* list : {&w.b.area->m_layers[k], &w.b.area->m_pendingAdd[k]})
      for (POSITION p = list->GetHeadPosition(); p != nullptr;)
        if (auto* found = dynamic_cast<CGameContainer*>(ResolveObject(list->GetNext(p)))) pile = found;
  ASSERT_NE(pile, nullptr);
  std::vector<std::pair<std::string, int>> got;
  for (const auto& item : pile->m_items) {
    if (!item) continue;
    ItemFileRecord rec;
    item->GetFileRecord(rec);
    got.emplace_back(item->GetItemName().ToString().GetString(), int(rec.usage[0]));
  }
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{{"U6GEM", 1}, {"MISC07", 250}}));
}

// With every serial tag spent the registry makes no new object: both ways
// of making a ground pile answer none, the drops through the dispatcher
// fail and the creature keeps its items and gold, and the refusal is
// logged. The counters start again afterwards for the tests that follow.
TEST(InventoryActions, ARefusedGroundPileFailsTheDropsAndKeepsTheItems) {
  class Filler : public CAreaObject {
   public:
    Filler() : CAreaObject(kTypeTrigger) {}
  };
  CObjectRegistry::ResetStatics();
  {
    CombatWorld w;
    AttachBytes("U6GEM", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
    FightingCreature* c = w.Fighter(100, 100);
    c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("U6GEM"), 1, 0, 0, 0, 0);
    c->m_baseStats.SetU32(CCreatureFileHeader::kGold, 250);
    LogCapture log;
    Filler filler;
    int32_t id = 0;
    do {
      CObjectRegistry::Add(id, &filler);
      if (id != -1) CObjectRegistry::Remove(id);
    } while (id != -1);
    EXPECT_EQ(CreateGroundPile(w.b.area.get(), CRect(92, 94, 109, 107)), nullptr);
    EXPECT_EQ(w.game.FindOrCreateGroundPile(c->m_id), -1);
    c->SetCurrentAction(CScriptAction(119, CScriptObjectSpec::ANYONE, 0, 0, 0));
    EXPECT_EQ(c->DispatchAction(), 0xFFFE);
    CScriptAction drop(9, CScriptObjectSpec::ANYONE, 0, 0, 0);
    drop.m_string1 = "U6GEM";
    drop.m_point = CPoint(300, 200);
    c->SetCurrentAction(drop);
    EXPECT_EQ(c->DispatchAction(), 0xFFFE);
    EXPECT_TRUE(c->m_equipment[20]);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kGold), 250u);
    EXPECT_EQ(PiledItems(*w.b.area), std::vector<std::string>{});
    EXPECT_TRUE(log.Has("Too many objects!"));
  }
  CObjectRegistry::ResetStatics();
}

}  // namespace
}  // namespace vortan::testing
