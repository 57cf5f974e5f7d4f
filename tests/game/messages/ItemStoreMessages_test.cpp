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
#include "net/session/MultiplayerSession.h"
#include "game/StoreMessages.h"
#include "screens/ScreenWorld.h"
#include "MessageLayouts.h"
#include "MessageWorld.h"

namespace vortan::testing {
namespace {

const char* const kCommand = "item-store-messages";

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
    {"abortdialog", 100, kRoundTrip},     {"startstore", 23, kRoundTrip},
    {"startstore_unknown", 23, kTaken},   {"startstore_badmerchant", 23, kRefused},
    {"stopstore", 25, kRoundTrip},        {"stopstore_none", 25, kRoundTrip},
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
  CheckLayoutCases(kCases, kCommand);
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

// A received store start opens the store on the world screen for the two
// specifiers' objects without asking again; a received stop brings the
// world screen back and stops the store without echoing.
struct StoreWorld : WorldScreenSeam {
  void DisplayText(const CString&, const CString&, int32_t, int32_t) override {}
  int32_t DisplayTextColored(const CString&, const CString&, uint32_t, uint32_t, int32_t, int32_t, int32_t,
                             int32_t) override {
    return 0;
  }
  void AppendMessageBoxText(const CString&) override {}
  void ClearChat() override {}
  void OnHelpButtonClick() override {}
  int32_t TogglePauseGame(uint8_t, uint8_t, int32_t, uint8_t, uint8_t) override { return 0; }
  CRect GetViewRect() const override { return {}; }
  void StartSave(bool) override {}
  bool ResumeAfterTextScreen() override { return false; }
  bool IsGameStopped() const override { return false; }
  void HideInterface() override {}
  void UnhideInterface() override {}
  bool IsQueueModifierHeld() const override { return false; }
  bool PlayMovie(const char*, uint8_t, uint8_t) override { return false; }
  void DisableKeyBindings() override {}
  void EnableKeyBindings() override {}
  bool GetShiftKeyState() override { return false; }
  bool GetCtrlKeyState() override { return false; }
  void StopStore(uint8_t sendRequest) override { stops.push_back(sendRequest); }
  std::vector<uint8_t> stops;
};
// Takes the test's services away however the test ends, before the objects
// they point at go.
struct ServicesGuard {
  ~ServicesGuard() { SetGameServicesForTest(nullptr); }
};
struct SwitchCounter : GameScreenHooks {
  void SwitchToWorldScreen() override { ++switches; }
  int switches = 0;
};

TEST(ItemStoreMessages, ReceivedStoreStartAndStopDriveTheWorldScreenWithoutAskingAgain) {
  MessageWorld world;
  StoreWorld screen;
  SwitchCounter hooks;
  GameServices services;
  services.game = &world.game;
  services.world = &screen;
  services.screens = &hooks;
  SetGameServicesForTest(&services);
  ServicesGuard guard;
  auto* customer = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  auto* merchant = world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  auto start = Received<CNetMessageStartStore>(23, "startstore");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(std::string(start->m_merchant.m_name.GetString()), "Orla");
  start->Run();
  EXPECT_EQ(screen.m_lastStore.merchant, merchant->m_id);
  EXPECT_EQ(screen.m_lastStore.customer, customer->m_id);
  EXPECT_EQ(screen.m_lastStore.store, CResRef("STO0101"));
  EXPECT_EQ(screen.m_lastStore.sendRequest, 0);
  EXPECT_EQ(screen.m_lastStore.shared, 1);
  EXPECT_EQ(screen.m_lastStore.checkPermission, 1);
  auto stop = Received<CNetMessageStopStore>(25, "stopstore_none");
  ASSERT_NE(stop, nullptr);
  stop->Run();
  EXPECT_EQ(hooks.switches, 1);
  EXPECT_EQ(screen.stops, std::vector<uint8_t>{0});
  SetGameServicesForTest(nullptr);
}

// The world screen tells the other machines of a store only in a session
// and with send request set: a start for another player's customer or a
// shared store, and every stop it was asked to send.
TEST(ItemStoreMessages, TheWorldScreenSendsStoreStartAndStopOnlyWhenAsked) {
  MessageWorld world;
  PostedQueue queue;
  CScreenWorld screen;
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_nLocalPlayerId = int32_t(kSecondOwner);
  GameServices services;
  services.game = &world.game;
  services.queue = &queue;
  services.session = &session;
  SetGameServicesForTest(&services);
  ServicesGuard guard;
  auto* other = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  auto* own = world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  const struct {
    const char* what;
    int32_t customer;
    uint8_t send, shared;
    bool active;
    size_t posted;
  } rows[] = {
      {"other's customer", other->m_id, 1, 0, true, 1}, {"own, shared", own->m_id, 1, 1, true, 1},
      {"own, not shared", own->m_id, 1, 0, true, 0},     {"not asked", other->m_id, 0, 1, true, 0},
      {"no session", other->m_id, 1, 1, false, 0},
  };
  for (const auto& r : rows) {
    queue.posted.clear();
    session.m_bSessionActive = r.active ? 1 : 0;
    // The permission check has its own test; this session has no players.
    screen.StartStore(own->m_id, r.customer, CResRef("STO0101"), r.send, r.shared, 0);
    ASSERT_EQ(queue.posted.size(), r.posted) << r.what;
    if (r.posted == 0) continue;
    auto* m = dynamic_cast<CNetMessageStartStore*>(queue.posted[0].get());
    ASSERT_NE(m, nullptr) << r.what;
    EXPECT_EQ(m->m_merchant.m_Instance, own->m_id) << r.what;
    EXPECT_EQ(m->m_customer.m_Instance, r.customer) << r.what;
    EXPECT_EQ(m->m_store, CResRef("STO0101")) << r.what;
  }
  session.m_bSessionActive = 1;
  for (uint8_t send : {1, 0}) {
    queue.posted.clear();
    screen.StopStore(send);
    EXPECT_EQ(queue.posted.size(), send != 0 ? 1u : 0u);
  }
  SetGameServicesForTest(nullptr);
}

// The hand-over runs only when both its objects are known here. Each then
// remembers the other as the one it talks with, and the conversation goes
// on in the session its name picks: the second creature's first or second
// dialog's own session (the target as talker, the second as owner), or the
// world screen's own session for any other name.
TEST(ItemStoreMessages, TheHandOverPicksTheSessionOfItsDialog) {
  MessageWorld world;
  auto* talker = world.Add<CGameSprite>(kTargetOwner, kTargetRemote);
  auto* owner = world.Add<CGameSprite>(kSecondOwner, kSecondRemote);
  talker->SetObjectSpec(CScriptObjectSpec(2, 0, 0, 0, 0, 1, 0, 0), 0);
  owner->SetObjectSpec(CScriptObjectSpec(3, 0, 0, 0, 0, 2, 0, 0), 0);
  owner->m_dialogResRef = "VNORLA";
  owner->m_interactionDialogResRef = "VNORLAJ";
  CDialogSession before;
  CDialogSession& own = WorldScreenDialogSession();
  const struct {
    const char* what;
    int32_t target, second;
    const char* name;
    CDialogSession* session;
  } rows[] = {
      {"no second", talker->m_id, -1, "VNORLA", &before},
      {"no target", -1, owner->m_id, "VNORLA", &before},
      {"unknown second", talker->m_id, 0x7F000001, "VNORLA", &before},
      {"first dialog", talker->m_id, owner->m_id, "VNORLA", &owner->DialogSession(0)},
      {"second dialog", talker->m_id, owner->m_id, "vnorlaj", &owner->DialogSession(1)},
      {"other dialog", talker->m_id, owner->m_id, "VNOTHER", &own},
  };
  for (const auto& r : rows) {
    SetRunningDialogSession(&before);
    talker->m_recordedObject19 = owner->m_recordedObject19 = CScriptObjectSpec::NOONE;
    for (CDialogSession* s : {&owner->DialogSession(0), &owner->DialogSession(1), &own})
      s->m_talkerId = s->m_ownerId = 5, s->m_bItemSpeaker = 1;
    CNetMessageSetDialog(CString(r.name), r.second, -1, r.target, 7).Run();
    EXPECT_EQ(RunningDialogSession(), r.session) << r.what;
    const bool ran = r.session != &before;
    EXPECT_EQ(talker->m_recordedObject19.m_EnemyAlly, ran ? 3 : 255) << r.what;
    EXPECT_EQ(owner->m_recordedObject19.m_EnemyAlly, ran ? 2 : 255) << r.what;
    if (!ran) continue;
    // A creature's session holding another dialog is set to it first (the
    // resource is missing here, which empties it); the world screen's is
    // always set.
    EXPECT_EQ(r.session->m_bItemSpeaker, 0) << r.what;
    if (r.session != &own) {
      EXPECT_EQ(r.session->m_talkerId, talker->m_id) << r.what;
      EXPECT_EQ(r.session->m_ownerId, owner->m_id) << r.what;
    }
  }
  // A creature's session already on that dialog keeps where it stands.
  CDialogSession& first = owner->DialogSession(0);
  first.m_resRef = CResRef("VNORLA");
  first.m_nCurrentState = 4;
  first.m_bItemSpeaker = 1;
  CNetMessageSetDialog(CString("VNORLA"), owner->m_id, -1, talker->m_id, 7).Run();
  EXPECT_EQ(RunningDialogSession(), &first);
  EXPECT_EQ(first.m_nCurrentState, 4);
  EXPECT_EQ(first.m_bItemSpeaker, 1);
  EXPECT_EQ(first.m_talkerId, talker->m_id);
  SetRunningDialogSession(nullptr);
  own.Reset();
  own.m_talkerId = own.m_ownerId = -1;
  own.m_bItemSpeaker = 0;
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
