// Tests of the walk request (51) and the item requests (130, 143): generator bytes through the factory, bounded readers and the runs.
#include <gtest/gtest.h>

#include "area/GameContainer.h"
#include "area/navigation/PathSearch.h"
#include "creature/CreatureMessages.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "net/NetMessageTransformItem.h"
#include "net/messages/MessageFactory.h"
#include "net/messages/NetMessageQueue.h"
#include "net/session/MultiplayerSession.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "sprite-snapshot-messages";
Bytes Gen(const std::string& name) { return Payload(name, kCommand); }

class ItemRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    creature = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
    target = creature->m_id;
  }
  MessageWorld world;
  CGameSprite* creature = nullptr;
  int32_t target = -1;
};

// What each reader takes, and what it writes back.
TEST_F(ItemRequestTest, TheReadersTakeTheirLayoutsAndRefuseTheRest) {
  const struct {
    const char* name;
    uint8_t subtype;
    bool taken, same;
  } cases[] = {
      {"pathrequest_point", 51, true, true},  {"pathrequest_search", 51, true, false},
      {"pathrequest_past", 51, false, false}, {"pathrequest_longer", 51, false, false},
      {"transform", 130, true, true},         {"transform_none", 130, true, true},
      {"transform_short", 130, false, false}, {"moveitems", 143, true, false},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    ASSERT_NE(m, nullptr) << c.name;
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, Gen(c.name))), c.taken) << c.name;
    if (c.same) {
      EXPECT_EQ(Hex(Marshalled(*m), 200), Hex(Gen(c.name), 200)) << c.name;
    }
  }
  // The search request comes back with this machine's requester and only
  // the objects known here.
  CNetMessageSpritePathRequest search;
  ASSERT_TRUE(search.Unmarshal(Packet(51, Gen("pathrequest_search"))));
  ASSERT_NE(search.m_pRequest, nullptr);
  EXPECT_EQ(search.m_pRequest->m_nRequester, target);
  EXPECT_EQ(search.m_pRequest->m_nCompanions, 0);  // object 77 is unknown here
  ASSERT_EQ(search.m_pRequest->m_nGoalPoints, 1);
  EXPECT_EQ(search.m_pRequest->m_pGoalPoints[0], CPoint(400, 300));
  // 143 names the acting object as its sender knows it.
  CNetMessageMoveItemsBySlot move;
  ASSERT_TRUE(move.Unmarshal(Packet(143, Gen("moveitems"))));
  EXPECT_EQ(move.m_nSenderCaller, 0x00330044);
  EXPECT_EQ(move.m_nCategory, 1u);
}

// Transforming keeps the old item's charges and flags in its slot; an item
// the creature does not have changes nothing; a container's entry is
// replaced in place.
TEST_F(ItemRequestTest, ATransformReplacesTheItemWhereItIs) {
  CGameSpriteEquipment& slots = creature->m_equipment;
  slots[20] = std::make_unique<CItemInstance>(CResRef("SW1H01"), 3, 1, 0, 7, 0x8);
  CNetMessageTransformItem(CResRef("SW1H02"), CResRef("NOTHERE"), target, target).Run();
  EXPECT_EQ(slots[20]->GetItemName(), CResRef("SW1H01"));
  CNetMessageTransformItem(CResRef("SW1H02"), CResRef("SW1H01"), target, target).Run();
  ASSERT_NE(slots[20], nullptr);
  ItemFileRecord held;
  slots[20]->GetFileRecord(held);
  EXPECT_EQ(slots[20]->GetItemName(), CResRef("SW1H02"));
  EXPECT_EQ(held.usage[0], 3);
  EXPECT_EQ(held.usage[1], 1);
  EXPECT_EQ(held.wear, 0);
  EXPECT_EQ(held.flags, 0x8u);

  auto* box = world.Add<CGameContainer>(kSecondOwner, kSecondRemote);
  box->SetItem(0, new CItemInstance(CResRef("GEM01"), 1, 0, 0, 0, 0));
  box->SetItem(1, new CItemInstance(CResRef("SW1H01"), 2, 0, 0, 0, 0x1));
  CNetMessageTransformItem(CResRef("SW1H02"), CResRef("SW1H01"), target, box->m_id).Run();
  ASSERT_NE(box->GetItem(1), nullptr);
  EXPECT_EQ(box->GetItem(1)->GetItemName(), CResRef("SW1H02"));
  box->GetItem(1)->GetFileRecord(held);
  EXPECT_EQ(held.usage[0], 2);
  EXPECT_EQ(box->GetItem(0)->GetItemName(), CResRef("GEM01"));
}

// The slot categories, the fist never among them.
TEST(ItemRequestSlots, TheCategoriesHoldTheirSlots) {
  const struct {
    uint32_t category;
    int32_t slot;
    bool in;
  } cases[] = {
      {0, 0, true},   {0, 10, false}, {0, 38, true},  {1, 17, false}, {1, 18, true},  {1, 34, true},
      {1, 35, false}, {2, 17, true},  {2, 18, false}, {2, 35, true},  {2, 10, false}, {3, 9, true},
      {3, 8, false},  {3, 35, true},  {4, 14, false}, {4, 15, true},  {4, 17, true},  {4, 18, false},
      {5, 0, false},  {0, 39, false}, {0, -1, false},
  };
  for (const auto& k : cases)
    EXPECT_EQ(CNetMessageMoveItemsBySlot::InCategory(k.category, k.slot), k.in) << k.category << " " << k.slot;
}

// The backpack goes to the acting container; a received one finds the
// acting object only by its sender's pair, never by a local number.
TEST_F(ItemRequestTest, MovingBySlotCategoryReachesOnlyTheActingObjectItsSenderNamed) {
  auto* box = world.Add<CGameContainer>(kSecondOwner, kSecondRemote);
  CGameSpriteEquipment& slots = creature->m_equipment;
  slots[1] = std::make_unique<CItemInstance>(CResRef("HELM01"), 0, 0, 0, 0, 0);
  slots[20] = std::make_unique<CItemInstance>(CResRef("GEM01"), 1, 0, 0, 0, 0);
  slots[30] = std::make_unique<CItemInstance>(CResRef("GEM02"), 1, 0, 0, 0, 0);

  // As received from player 3 (the container's owner): its ID there is the pair's.
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = 1;
  session.AddPlayer(1, "Me", false, 1);
  session.AddPlayer(int32_t(kSecondOwner), "Cy", false, 1);
  GameServices services;
  services.session = &session;
  services.game = &world.game;
  SetGameServicesForTest(&services);
  CNetMessageQueue queue;
  const int32_t slot = session.FindPlayerByName("Cy");
  // A local number that happens to be the box's: not the sender's object.
  Bytes wrong = Packet(143, Gen("moveitems"));
  for (int i = 0; i < 4; ++i) wrong[11 + i] = uint8_t(uint32_t(box->m_id) >> (8 * i));
  queue.DispatchPacket(wrong, slot);
  EXPECT_NE(slots[20], nullptr);
  queue.DispatchPacket(Packet(143, Gen("moveitems")), slot);
  EXPECT_EQ(slots[20], nullptr);
  EXPECT_EQ(slots[30], nullptr);
  EXPECT_NE(slots[1], nullptr);  // not a backpack slot
  EXPECT_EQ(box->GetItemCount(), 2);
  SetGameServicesForTest(nullptr);
  EXPECT_EQ(CNetMessageQueue::RunningSender(), -1);
}

}  // namespace
}  // namespace vortan::testing
