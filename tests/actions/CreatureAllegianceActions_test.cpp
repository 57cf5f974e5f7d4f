// A creature's change of side, its copied appearance and the items a creature takes from another by slot category.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionsFixture.h"
#include "creature/CreatureFile.h"
#include "creature/WorldMessages.h"
#include "net/NetMessageTransformItem.h"
#include "rules/records/CItemInstance.h"
#include "rules/records/RecordsFixture.h"

namespace vortan::testing {
namespace {

// Straight to the creature's dispatcher (the fixture creature keeps two
// ids for its own tests).
uint16_t Dispatch(CGameSprite& c, const CScriptAction& a) {
  c.SetCurrentAction(a);
  return c.CGameSprite::DispatchAction();
}

void SetSide(CGameSprite& c, uint8_t ea) {
  c.m_liveTypeAI.m_EnemyAlly = ea;
  c.m_liveSpec.m_EnemyAlly = ea;
  c.m_fileSpec.m_EnemyAlly = ea;
}

std::vector<int> Sides(const CGameSprite& c) {
  return {c.m_liveTypeAI.m_EnemyAlly, c.m_liveSpec.m_EnemyAlly, c.m_fileSpec.m_EnemyAlly};
}

// 242 turns a creature on no list into an ally on the first list; one
// already listed, or a party member, keeps its side.
TEST(CreatureAllegianceActions, BecomingAnAllyLeavesListedCreaturesAlone) {
  ActionsWorld w;
  CMerGame& game = w.w->game;
  AICreature* free = w.Make(50, 50);
  AICreature* following = w.Make(90, 50);
  AICreature* member = w.Make(130, 50, 2);
  game.AddToNpcListB(following->m_id);
  game.m_portraitOrder[0] = member->m_id;
  game.m_nPartySize = 1;
  for (AICreature* c : {free, following, member}) {
    SetSide(*c, c == member ? 2 : 128);
    EXPECT_EQ(Dispatch(*c, Action(242)), 0xFFFF);
  }
  EXPECT_EQ(Sides(*free), (std::vector<int>{4, 4, 4}));
  EXPECT_TRUE(game.IsInNpcListA(free->m_id));
  EXPECT_EQ(Sides(*following), (std::vector<int>{128, 128, 128}));
  EXPECT_FALSE(game.IsInNpcListA(following->m_id));
  EXPECT_EQ(Sides(*member), (std::vector<int>{2, 2, 2}));
  game.m_nPartySize = 0;
}

// 10 makes even a party member an enemy in all three identities and takes
// it off both lists; a speaker's broken conversation with dialog flag 0x1
// takes the same step.
TEST(CreatureAllegianceActions, BecomingAnEnemyTakesTheCreatureOffBothLists) {
  for (const bool throughTheBreak : {false, true}) {
    SCOPED_TRACE(throughTheBreak ? "the conversation break" : "action 10");
    ActionsWorld w;
    CMerGame& game = w.w->game;
    AICreature* a = w.Make(50, 50, 2);
    AICreature* b = w.Make(90, 50, 2);
    game.AddToNpcListA(a->m_id);
    game.AddToNpcListB(b->m_id);
    for (AICreature* c : {a, b}) {
      if (throughTheBreak) {
        IWorldMessages screen;
        SetWorldMessages(&screen);
        screen.m_bHasSession = true;
        screen.m_session = {0x1, c->m_id};
        c->InterruptConversation(0);
        SetWorldMessages(nullptr);
      } else
        EXPECT_EQ(Dispatch(*c, Action(10)), 0xFFFF);
      EXPECT_EQ(Sides(*c), (std::vector<int>{255, 255, 255}));
      EXPECT_EQ(c->m_bSpriteUpdatePending, 1);
    }
    EXPECT_FALSE(game.IsInNpcListA(a->m_id));
    EXPECT_FALSE(game.IsInFollowingList(b->m_id));
  }
}

// 285 copies the target's file animation even while it shows another
// (polymorphed); 270 copies the one it shows. Both names become the
// target's long name.
TEST(CreatureAllegianceActions, CopyingAnAppearanceTakesTheShownOrTheFileAnimation) {
  for (auto [id, expected] : {std::pair<uint16_t, uint16_t>{285, 0x6000}, std::pair<uint16_t, uint16_t>{270, 0x7F01}}) {
    SCOPED_TRACE(id);
    ActionsWorld w;
    AICreature* c = w.Make(50, 50);
    AICreature* t = w.Make(90, 50);
    t->m_baseStats.SetU16(CCreatureFileHeader::kAnimationID, 0x6000);
    t->anim->m_animationID = 0x7F01;
    t->m_baseStats.SetU32(CCreatureFileHeader::kLongName, 77);
    t->m_baseStats.SetU32(CCreatureFileHeader::kShortName, 78);
    t->m_colors[2] = 9;
    t->m_nDirection = 6;
    CScriptAction a = Action(id);
    a.m_target.m_Instance = t->m_id;
    EXPECT_EQ(Dispatch(*c, a), 0xFFFF);
    EXPECT_EQ(c->m_baseStats.U16(CCreatureFileHeader::kAnimationID), expected);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kLongName), 77u);
    EXPECT_EQ(c->m_baseStats.U32(CCreatureFileHeader::kShortName), 77u);
    EXPECT_EQ(c->m_colors[2], 9);
    EXPECT_EQ(c->m_nDirection, 6);
    a.m_target = CScriptObjectSpec::NOONE;
    EXPECT_EQ(Dispatch(*c, a), 0xFFFE);
  }
}

// A creature takes a category of another's giveable items: each reaches
// its backpack by message and leaves the source's slot; an item never to
// be dropped, a slot outside the category and the fist stay; a category
// past 4 moves nothing. Quick buttons of the slots taken are emptied.
TEST(CreatureAllegianceActions, TakingItemsByCategoryMovesOnlyGiveableItemsOfIt) {
  struct Case {
    uint32_t category;
    std::vector<int> taken;
  } cases[] = {
      {0, {1, 9, 16, 20, 36}}, {1, {20}}, {2, {1, 9, 16, 36}}, {3, {9, 36}}, {4, {16}}, {5, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.category);
    ActionsWorld w;
    AttachBytes("U6GIVE", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 4})"));
    AttachBytes("U6STUCK", 1005, GenerateRecord("itm", R"({"type": 34, "flags": 0})"));
    AICreature* source = w.Make(50, 50);
    AICreature* taker = w.Make(90, 50);
    for (int slot : {1, 9, 10, 16, 20, 36})
      source->m_equipment[slot] = std::make_unique<CItemInstance>(CResRef("U6GIVE"), 1, 0, 0, 0, 0);
    source->m_equipment[21] = std::make_unique<CItemInstance>(CResRef("U6GIVE"), 1, 0, 0, 0, 0x8);
    source->m_equipment[22] = std::make_unique<CItemInstance>(CResRef("U6STUCK"), 1, 0, 0, 0, 0);
    source->m_quickItems[1].m_slot = 16;
    source->m_quickWeapons[1].m_slot = 36;
    CNetMessageTransferItems(k.category, taker->m_id, source->m_id).Run();
    w.w->queue.Flush();
    for (int slot : {1, 9, 10, 16, 20, 21, 22, 36}) {
      const bool taken = std::find(k.taken.begin(), k.taken.end(), slot) != k.taken.end();
      EXPECT_EQ(source->m_equipment[slot] == nullptr, taken) << slot;
    }
    int received = 0;
    for (int slot = 18; slot <= 33; ++slot) received += taker->m_equipment[slot] != nullptr;
    EXPECT_EQ(received, int(k.taken.size()));
    const bool quickItem = std::find(k.taken.begin(), k.taken.end(), 16) != k.taken.end();
    const bool quickWeapon = std::find(k.taken.begin(), k.taken.end(), 36) != k.taken.end();
    EXPECT_EQ(source->m_quickItems[1].m_slot, quickItem ? 0xFFFF : 16);
    EXPECT_EQ(source->m_quickWeapons[1].m_slot, quickWeapon ? 0xFFFF : 36);
  }
}

}  // namespace
}  // namespace vortan::testing
