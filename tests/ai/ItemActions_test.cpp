// Creating items for the acting object in runs of 65535 and destroying one of its items.
#include "ai/ItemActions.h"

#include <gtest/gtest.h>

#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureAreaFixture.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

class ItemActionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AttachItem("GEM", R"({"type": 34})");
    actor = w.Make(100, 100);
  }
  void TearDown() override {
    w.game.m_portraitOrder[0] = -1;
    w.game.m_nPartySize = 0;
  }
  uint16_t Create(CScriptedObject& o, uint16_t id, int32_t n1, const char* s1, const char* s2 = "") {
    o.m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, 2, 3);
    o.m_curAction.m_string1 = s1;
    o.m_curAction.m_string2 = s2;
    return items::CreateItemAction(o, nullptr);
  }
  // The charges as held (a stack's reader raises a count it reads as
  // negative to 1).
  static uint16_t Count(CGameSprite& c, int slot, int i = 0) {
    if (!c.m_equipment[slot]) return 0xDEAD;
    ItemFileRecord record;
    c.m_equipment[slot]->GetFileRecord(record);
    return record.usage[i];
  }
  CreatureWorld w;
  TestCreature* actor = nullptr;
};

}  // namespace

// 70000 arrive as 65535 and then the rest, each run in the next free slot
// from 34 down for a creature outside the party; the first run answers 0.
TEST_F(ItemActionsTest, LargeCountsArriveInRunsOf65535) {
  EXPECT_EQ(Create(*actor, 82, 70000, "gem"), 0);
  EXPECT_EQ(actor->m_curAction.m_number1, 70000 - 65535);
  EXPECT_EQ(Count(*actor, 34), 65535);
  EXPECT_EQ(items::CreateItemAction(*actor, nullptr), kDone);
  EXPECT_EQ(Count(*actor, 33), 70000 - 65535);
  EXPECT_EQ(Count(*actor, 33, 1), 2);
  EXPECT_EQ(Create(*actor, 82, 1, "NOSUCH"), kFailed);
  EXPECT_FALSE(actor->m_equipment[32]);
  // -1 is the largest unsigned count.
  EXPECT_EQ(Create(*actor, 82, -1, "gem"), 0);
  EXPECT_EQ(uint32_t(actor->m_curAction.m_number1), 0xFFFFFFFFu - 65535u);
}

// A party member's backpack takes it; a full backpack drops it and fails.
TEST_F(ItemActionsTest, PartyBackpackOrTheGround) {
  w.game.m_portraitOrder[0] = actor->m_id;
  w.game.m_nPartySize = 1;
  EXPECT_EQ(Create(*actor, 82, 5, "gem"), kDone);
  EXPECT_EQ(Count(*actor, 18), 5);
  for (int slot = 19; slot <= 33; ++slot)
    actor->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef("GEM"), 1, 0, 0, 0, 0);
  EXPECT_EQ(Create(*actor, 82, 5, "gem"), kFailed);
  EXPECT_FALSE(actor->m_equipment[34]);
  EXPECT_FALSE(actor->m_equipment[17]);
}

// 256 takes the count from the joined variable (0 when missing), the item
// from string 2, and becomes plain 82.
TEST_F(ItemActionsTest, VariableCountBecomesThePlainForm) {
  EXPECT_EQ(Create(*actor, 256, 0, "GLOBALnone", "gem"), kDone);
  EXPECT_EQ(actor->m_curAction.m_id, 82);
  EXPECT_EQ(actor->m_curAction.m_string1, CString("gem"));
  EXPECT_EQ(Count(*actor, 34), 0);
  CGameVariable v;
  v.SetName("HOARD");
  v.m_intValue = 7;
  w.game.m_variables.SetVariable(v);
  EXPECT_EQ(Create(*actor, 256, 0, "GLOBALhoard", "gem"), kDone);
  EXPECT_EQ(Count(*actor, 33), 7);
}

// 169: the first slot holding the item is emptied; a container loses its
// first such entry; nothing found, or another kind, fails.
TEST_F(ItemActionsTest, DestroyTheFirstFound) {
  actor->m_equipment[20] = std::make_unique<CItemInstance>(CResRef("GEM"), 1, 0, 0, 0, 0);
  actor->m_equipment[25] = std::make_unique<CItemInstance>(CResRef("GEM"), 2, 0, 0, 0, 0);
  actor->m_curAction.m_string1 = "gem";
  EXPECT_EQ(items::DestroyItemAction(*actor, nullptr), kDone);
  EXPECT_FALSE(actor->m_equipment[20]);
  EXPECT_TRUE(actor->m_equipment[25]);
  EXPECT_EQ(items::DestroyItemAction(*actor, nullptr), kDone);
  EXPECT_EQ(items::DestroyItemAction(*actor, nullptr), kFailed);
  CGameContainer chest;
  chest.m_items.emplace_back(std::make_unique<CItemInstance>(CResRef("GEM"), 1, 0, 0, 0, 0));
  chest.m_curAction.m_string1 = "gem";
  EXPECT_EQ(items::DestroyItemAction(chest, nullptr), kDone);
  EXPECT_EQ(items::DestroyItemAction(chest, nullptr), kFailed);
  CGameDoor door;
  door.m_curAction.m_string1 = "gem";
  EXPECT_EQ(items::DestroyItemAction(door, nullptr), kFailed);
}

}  // namespace vortan::testing
