// Tests of the item, explore-area and store messages' wire layouts (generator bytes both ways) and the explore run.
#include <gtest/gtest.h>

#include <memory>

#include "area/AreaExploreMessage.h"
#include "area/GameArea.h"
#include "ai/DialogMessages.h"
#include "ai/DialogSession.h"
#include "creature/WorldMessages.h"
#include "game/GameServices.h"
#include "net/messages/NetMessageQueue.h"
#include "creature/GameSprite.h"
#include "net/AreaObjectMessages.h"
#include "net/ItemMessages.h"
#include "net/messages/MessageFactory.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "item-store-messages";

enum Read { kRoundTrip, kTaken, kRefused };
struct Case {
  const char* name;
  uint8_t subtype;
  Read read;
};
const Case kCases[] = {
    {"giveitem", 2, kRoundTrip},          {"giveitem_past", 2, kRefused},
    {"replaceitem", 99, kRoundTrip},      {"replaceitem_short", 99, kRefused},
    {"removeitem", 34, kRoundTrip},       {"explorearea", 111, kRoundTrip},
    {"explorearea_lower", 111, kTaken},   {"explorearea_long", 111, kRefused},
    {"openstore", 116, kRoundTrip},       {"closestore", 96, kRoundTrip},
    {"storeadd", 78, kRoundTrip},         {"storeadd_infinite", 78, kRoundTrip},
    {"storeadd_short", 78, kRefused},     {"storetake", 79, kRoundTrip},
    {"storereplace", 131, kRoundTrip},    {"storemarkups", 134, kRoundTrip},
    {"dialogreplies", 21, kRoundTrip},    {"dialogreplies_none", 21, kTaken},
    {"replychosen", 35, kRoundTrip},      {"replychosen_past", 35, kRefused},
    {"setdialog", 30, kRoundTrip},        {"setdialog_nosecond", 30, kRoundTrip},
    {"interruptdialog", 92, kRoundTrip},  {"requestdialog", 93, kRoundTrip},
    {"dialogresult", 94, kRoundTrip},     {"dialogresult_none", 94, kRoundTrip},
    {"abortdialog", 100, kRoundTrip},
};

Bytes Gen(const std::string& name) { return Payload(name, kCommand); }

template <typename T>
std::unique_ptr<T> Received(uint8_t subtype, const std::string& name) {
  auto m = std::make_unique<T>();
  if (!m->Unmarshal(Packet(subtype, Gen(name)))) return nullptr;
  return m;
}

}  // namespace

// Each accepted case, read by the factory's class, writes the same bytes
// again; every shorter prefix of an accepted one is refused.
TEST(ItemStoreMessages, EveryLayoutRoundTripsAndTruncationsAreRefused) {
  MessageWorld world;
  world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  for (const Case& c : kCases) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(c.subtype);
    ASSERT_NE(m, nullptr) << c.name;
    const Bytes payload = Gen(c.name);
    ASSERT_FALSE(payload.empty()) << c.name;
    EXPECT_EQ(m->Unmarshal(Packet(c.subtype, payload)), c.read != kRefused) << c.name;
    if (c.read == kRoundTrip) {
      EXPECT_EQ(Hex(Marshalled(*m), 200), Hex(payload, 200)) << c.name;
    }
    if (c.read == kRefused) continue;
    for (size_t n = 0; n < payload.size(); ++n) {
      std::unique_ptr<CNetMessage> cut = CreateGameMessage(c.subtype);
      EXPECT_FALSE(cut->Unmarshal(Packet(c.subtype, Bytes(payload.begin(), payload.begin() + std::ptrdiff_t(n)))))
          << c.name << " cut to " << n;
    }
  }
}

// The item messages need their creature: an unknown one refuses the
// message on reading and gives up on writing.
TEST(ItemStoreMessages, ItemMessagesRequireTheirCreature) {
  MessageWorld world;
  const struct {
    const char* name;
    uint8_t subtype;
  } rows[] = {{"giveitem", 2}, {"replaceitem", 99}, {"removeitem", 34}};
  for (const auto& r : rows) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(r.subtype);
    EXPECT_FALSE(m->Unmarshal(Packet(r.subtype, Gen(r.name)))) << r.name;
  }
  const int32_t gone = 0x7F000001;
  EXPECT_TRUE(Marshalled(CNetMessageRemoveItem(gone, -1, 3)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageInterruptDialog(gone, 1)).empty());
  EXPECT_TRUE(Marshalled(CNetMessageGiveItem(CNetItemRecord(), CResRef(), -1, gone)).empty());
}

// The hand-over's second object may be none, but a pair this machine does
// not know refuses the message; its target may be unknown.
TEST(ItemStoreMessages, TheHandOversSecondObjectIsNoneOrKnown) {
  MessageWorld world;
  world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  Bytes payload = Gen("setdialog");
  EXPECT_NE(Received<CNetMessageSetDialog>(30, "setdialog"), nullptr);
  payload[8 + 2 + 6 + 4] = 9;  // the second object's owner
  CNetMessageSetDialog m;
  EXPECT_FALSE(m.Unmarshal(Packet(30, payload)));
  auto reply = Received<CNetMessageDialogReplyChosen>(35, "replychosen");
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reply->m_targetId, -1);
  EXPECT_EQ(std::string(reply->m_name.GetString()), "Orla");
  EXPECT_EQ(reply->m_nReply, 1);
}

// Records what the runs post.
class PostedQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override {
    posted.push_back(std::move(m));
    return 1;
  }
  std::vector<std::unique_ptr<CNetMessage>> posted;
};

// A request between two known creatures starts the dialog (addressed one
// first) and answers the requester, whose dialog-start state follows the
// answer; a missing creature sends nothing. The abort breaks the running
// dialog for its owner only while one runs.
TEST(ItemStoreMessages, TheDialogRequestIsAnsweredAndTheAbortBreaksTheRunningDialog) {
  MessageWorld world;
  PostedQueue queue;
  GameServices services;
  services.queue = &queue;
  services.game = &world.game;
  SetGameServicesForTest(&services);
  auto* addressed = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  auto* requester = world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  const int32_t started = WorldMessages().m_nDialogsStarted;
  CNetMessageRequestDialog(CString(), 0x7F000001, -1, addressed->m_id).Run();
  EXPECT_TRUE(queue.posted.empty());
  auto request = Received<CNetMessageRequestDialog>(93, "requestdialog");
  ASSERT_NE(request, nullptr);
  request->Run();
  EXPECT_EQ(WorldMessages().m_nDialogsStarted, started + 1);
  ASSERT_EQ(queue.posted.size(), 1u);
  auto* result = dynamic_cast<CNetMessageDialogResult*>(queue.posted[0].get());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->m_targetId, requester->m_id);
  EXPECT_EQ(result->m_callerId, addressed->m_id);
  EXPECT_EQ(result->m_started, 0);  // no world screen opens dialogs here
  for (uint8_t flag : {1, 0}) {
    requester->m_nDialogStartState = 1;
    CNetMessageDialogResult(flag, -1, requester->m_id).Run();
    EXPECT_EQ(requester->m_nDialogStartState, flag != 0 ? 2 : 3);
  }

  queue.posted.clear();
  auto abort = Received<CNetMessageAbortDialog>(100, "abortdialog");
  ASSERT_NE(abort, nullptr);
  abort->Run();
  EXPECT_TRUE(queue.posted.empty());
  CDialogSession running;
  running.m_ownerId = requester->m_id;
  SetRunningDialogSession(&running);
  abort->Run();
  SetRunningDialogSession(nullptr);
  ASSERT_EQ(queue.posted.size(), 1u);
  auto* interrupt = dynamic_cast<CNetMessageInterruptDialog*>(queue.posted[0].get());
  ASSERT_NE(interrupt, nullptr);
  EXPECT_EQ(interrupt->m_targetId, requester->m_id);
  EXPECT_EQ(interrupt->m_callerId, requester->m_id);
  EXPECT_EQ(interrupt->m_flag, 1);
  SetGameServicesForTest(nullptr);
}

// A received exploration explores the loaded area of that name whatever
// its letter case; an area not loaded is left alone.
TEST(ItemStoreMessages, ExploringFindsTheAreaInAnyLetterCase) {
  MessageWorld world;
  auto area = std::make_unique<CGameArea>(0);
  area->m_resRef = CResRef("AR0100");
  ASSERT_TRUE(area->m_visionMap.Init(640, 480));
  world.game.m_gameAreas[0] = area.get();
  auto other = Received<CNetMessageExploreArea>(111, "explorearea");
  ASSERT_NE(other, nullptr);
  other->m_area = CResRef("AR0200");
  other->Run();
  EXPECT_FALSE(area->m_visionMap.IsCellExplored(0));
  auto lower = Received<CNetMessageExploreArea>(111, "explorearea_lower");
  ASSERT_NE(lower, nullptr);
  lower->Run();
  EXPECT_TRUE(area->m_visionMap.IsCellExplored(0));
  world.game.m_gameAreas[0] = nullptr;
}

}  // namespace vortan::testing
