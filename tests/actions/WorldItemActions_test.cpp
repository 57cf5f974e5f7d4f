// Orders on items, containers, doors and stores reached through the creature's dispatcher: equip, give, the quick-slot swap, opening a container or a door and a store.
#include <gtest/gtest.h>

#include "actions/WorldActionsFixture.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "net/ItemMessages.h"
#include "net/NetMessageScriptObject.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

size_t EquippedEffects(CGameSprite& c) { return size_t(c.EquippedEffects().GetCount()); }

// 11: number 1 puts the item's equipping effects on, 0 takes them off
// (a worn slot included); a name carried nowhere fails.
TEST(WorldItemActions, EquipPutsOnOrTakesOffTheNamedItem) {
  AttachItem("S9HELM", R"({"flags": 4, "equip_effects": [{"opcode": 1, "timing": 2}]})");
  CombatWorld w;
  TestCreature* c = w.Make(100, 100);
  c->m_equipment[1] = std::make_unique<CItemInstance>(CResRef("S9HELM"), 0, 0, 0, 0, 0);
  EXPECT_EQ(WorldActions::Run(*c, Named(11, "S9HELM", 1)), 0xFFFF);
  EXPECT_EQ(EquippedEffects(*c), 1u);
  EXPECT_EQ(WorldActions::Run(*c, Named(11, "S9HELM", 0)), 0xFFFF);
  EXPECT_EQ(EquippedEffects(*c), 0u);
  EXPECT_TRUE(c->m_equipment[1]);
  EXPECT_EQ(WorldActions::Run(*c, Named(11, "S9NONE", 1)), 0xFFFE);
}

// 15: the item leaves its slot and reaches the target by message (giver
// and receiver named); a target that is not present, or no such item,
// fails and leaves the slot alone.
TEST(WorldItemActions, GiveSendsTheItemToAPresentTarget) {
  AttachItem("S9GEM", R"({"type": 34, "flags": 4})");
  struct Case {
    const char* name;
    const char* item;
    bool present;
    uint16_t status;
  };
  for (const Case& k : {Case{"given", "S9GEM", true, 0xFFFF}, Case{"absent target", "S9GEM", false, 0xFFFE},
                        Case{"no such item", "S9NONE", true, 0xFFFE}}) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* giver = w.Actor(100, 100);
    ReportingCreature* taker = w.Actor(140, 100);
    taker->m_bActive = k.present ? 1 : 0;
    giver->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("S9GEM"), 0, 0, 0, 0, 0);
    CScriptAction give = ActionOn(15, taker->m_id);
    give.m_string1 = k.item;
    EXPECT_EQ(w.Run(*giver, give), k.status);
    const auto sent = w.Sent<CNetMessageGiveItem>();
    EXPECT_EQ(giver->m_equipment[20] == nullptr, k.status == 0xFFFF);
    ASSERT_EQ(sent.size(), k.status == 0xFFFF ? 1u : 0u);
    if (!sent.empty()) {
      EXPECT_EQ(sent[0]->m_callerId, giver->m_id);
      EXPECT_EQ(sent[0]->m_targetId, taker->m_id);
      EXPECT_EQ(CResRef(reinterpret_cast<const char*>(sent[0]->m_item.name)), CResRef("S9GEM"));
    }
  }
}

// 258: a party member fills the slot from its backpack only (never from the
// quick items 15..17); another creature from 15..34. What stood in the slot
// goes where the chosen item was.
TEST(WorldItemActions, QuickSlotSwapTakesFromTheRangeOfItsKind) {
  AttachItem("S9DAGGR", R"({"type": 16, "flags": 4, "abilities": [{"type": 1}]})");
  AttachItem("S9CLUB", R"({"type": 17, "flags": 4, "abilities": [{"type": 1}]})");
  struct Case {
    bool member;
    int from;
    bool taken;
  };
  for (const Case& k : {Case{true, 15, false}, Case{true, 18, true}, Case{true, 33, true}, Case{false, 15, true},
                        Case{false, 34, true}}) {
    SCOPED_TRACE(::testing::Message() << "member " << k.member << " from " << k.from);
    WorldActions w;
    ReportingCreature* c = w.Actor(100, 100);
    if (k.member) w.JoinParty(*c);
    c->m_equipment[k.from] = std::make_unique<CItemInstance>(CResRef("S9DAGGR"), 0, 0, 0, 0, 0);
    c->m_equipment[36] = std::make_unique<CItemInstance>(CResRef("S9CLUB"), 0, 0, 0, 0, 0);
    EXPECT_EQ(w.Run(*c, CScriptAction(258, CScriptObjectSpec::ANYONE, 36, 0, 0)), 0xFFFF);
    ASSERT_TRUE(c->m_equipment[36]);
    EXPECT_EQ(c->m_equipment[36]->GetResRef(), CResRef(k.taken ? "S9DAGGR" : "S9CLUB"));
    ASSERT_TRUE(c->m_equipment[k.from]);
    EXPECT_EQ(c->m_equipment[k.from]->GetResRef(), CResRef(k.taken ? "S9CLUB" : "S9DAGGR"));
  }
  // A slot outside the inventory fails.
  WorldActions w;
  ReportingCreature* c = w.Actor(100, 100);
  for (int32_t slot : {-1, 39}) EXPECT_EQ(w.Run(*c, CScriptAction(258, CScriptObjectSpec::ANYONE, slot, 0, 0)), 0xFFFE);
}

// 112: a selected member within reach opens the container (the game keeps
// both IDs, the panel opens, the trap goes off, the queue empties); a
// locked one needs a key some member carries; 70 pixels away the script
// pass is asked but nothing opens; a missing object fails.
TEST(WorldItemActions, OpenContainerWithinReachAndByKey) {
  AttachItem("S9KEY", R"({"type": 0, "flags": 4})");
  struct Case {
    const char* name;
    int dx;
    bool locked, key, selected;
    bool opens;
  };
  const Case cases[] = {
      {"open", 40, false, false, true, true},      {"locked, key carried", 40, true, true, true, true},
      {"locked, no key", 40, true, false, true, false}, {"70 px away", 70, false, false, true, false},
      {"64 px away", 64, false, false, true, true}, {"not selected", 40, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    WorldActions w;
    ReportingCreature* c = w.Actor(100, 100);
    w.JoinParty(*c);
    c->m_bSelected = k.selected ? 1 : 0;
    if (k.key) c->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("S9KEY"), 0, 0, 0, 0, 0);
    CGameContainer* box = w.b.Container(100 + k.dx, 100);
    box->m_flags = k.locked ? 0x1 : 0;
    box->m_keyItem = CResRef("S9KEY");
    box->m_trap[2] = 1;  // armed, not resetting
    c->AppendAction(CScriptAction(0, CScriptObjectSpec::ANYONE, 0, 0, 0));
    EXPECT_EQ(w.Run(*c, CScriptAction(112, CScriptObjectSpec::ANYONE, box->m_id, 0, 0)), 0xFFFF);
    EXPECT_EQ(w.game.m_nOpenContainer, k.opens ? box->m_id : -1);
    EXPECT_EQ(w.game.m_nContainerUser, k.opens ? c->m_id : -1);
    EXPECT_EQ(w.screen.m_nContainerStarts, k.opens ? 1u : 0u);
    EXPECT_EQ(box->m_trap[2], k.opens ? 0 : 1);
    EXPECT_EQ(c->m_actionQueue.empty(), k.opens);
    EXPECT_EQ(w.Sent<CNetMessageRequestScriptPass>().size(), k.selected ? 1u : 0u);
  }
  WorldActions w;
  ReportingCreature* c = w.Actor(100, 100);
  w.JoinParty(*c);
  EXPECT_EQ(w.Run(*c, CScriptAction(112, CScriptObjectSpec::ANYONE, 0x7FFF0000, 0, 0)), 0xFFFE);
}

// 142: an open door within reach closes, a closed one opens; the other
// members of the selection stop (a walker keeps walking with its number 2
// set to 5, any other gets the no-action record).
TEST(WorldItemActions, UseDoorTogglesItAndStopsTheOtherMembers) {
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open door" : "closed door");
    WorldActions w;
    ReportingCreature* c = w.Actor(100, 100);
    ReportingCreature* walker = w.Actor(200, 200);
    ReportingCreature* guard = w.Actor(240, 200);
    for (ReportingCreature* m : {c, walker, guard}) {
      w.JoinParty(*m);
      w.game.m_selectionGroup.InsertInPartyOrder(m->m_id);
    }
    auto* door = w.b.Place(std::make_unique<CGameDoor>(), 130, 100, 0);
    door->m_usePoints[0] = door->m_usePoints[1] = CPoint(130, 100);
    door->m_doorFlags = open ? CGameDoor::kOpen : 0;
    walker->SetCurrentAction(CScriptAction(23, CScriptObjectSpec::ANYONE, 0, 0, 0));
    guard->SetCurrentAction(CScriptAction(27, CScriptObjectSpec::ANYONE, 0, 0, 0));
    guard->AppendAction(CScriptAction(27, CScriptObjectSpec::ANYONE, 0, 0, 0));
    EXPECT_EQ(w.Run(*c, CScriptAction(142, CScriptObjectSpec::ANYONE, door->m_id, 0, 0)), 0xFFFF);
    EXPECT_EQ(door->IsOpen(), !open);
    EXPECT_EQ(walker->m_curAction.m_id, 23);
    EXPECT_EQ(walker->m_curAction.m_number2, 5);
    EXPECT_EQ(guard->m_curAction.m_id, 0);
    EXPECT_TRUE(guard->m_actionQueue.empty());
    w.game.m_selectionGroup.RemoveAll();
  }
}

// 150: a party member as customer opens the store with the creature as the
// merchant; anyone else gets text 0xF003E0 and no store.
TEST(WorldItemActions, StoreOpensOnlyForAPartyMember) {
  for (const bool member : {true, false}) {
    SCOPED_TRACE(member ? "member" : "outsider");
    WorldActions w;
    ReportingCreature* merchant = w.Actor(100, 100, 128);
    ReportingCreature* customer = w.Actor(140, 100);
    if (member) w.JoinParty(*customer);
    CScriptAction a = ActionOn(150, customer->m_id);
    a.m_string1 = "S9STORE";
    EXPECT_EQ(w.Run(*merchant, a), 0xFFFF);
    EXPECT_EQ(w.screen.m_lastStore.merchant, member ? merchant->m_id : -1);
    EXPECT_EQ(w.screen.m_lastStore.customer, member ? customer->m_id : -1);
    if (member) {
      EXPECT_EQ(w.screen.m_lastStore.store, CResRef("S9STORE"));
    }
    const auto texts = w.Sent<CNetMessageDisplayTextRef>();
    ASSERT_EQ(texts.size(), member ? 0u : 1u);
    if (!member) {
      EXPECT_EQ(texts[0]->m_text, 0xF003E0u);
    }
  }
}

}  // namespace
}  // namespace vortan::testing
