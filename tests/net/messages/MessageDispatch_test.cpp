// The incoming dispatch: queued runs in one pass, received game messages rebuilt by subtype and run once, the sender check, the packets it drops.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "QueueWorld.h"
#include "ai/ScriptedObject.h"
#include "creature/GameSprite.h"
#include "game/ActionNetMessages.h"
#include "game/EffectNetMessages.h"
#include "net/messages/MessageFactory.h"

namespace vortan::testing {
namespace {

// 0xFF, 'C', the subtype, then the object's network pair and the rest.
std::vector<uint8_t> GamePacket(uint8_t subtype, const CAreaObject& target, std::vector<uint8_t> rest = {}) {
  // The header takes three bytes and the pair eight, so whatever is passed as rest starts at
  // offset 11.
  std::vector<uint8_t> p{0xFF, 'C', subtype};
  // Both IDs go out low byte first, player before object: 0x01020304 becomes 04 03 02 01. The cast
  // to unsigned keeps the shifts well defined for a negative ID.
  for (int32_t v : {target.m_remotePlayerId, target.m_remoteObjectId})
    for (int i = 0; i < 4; ++i) p.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  p.insert(p.end(), rest.begin(), rest.end());
  return p;
}

// With the session off, the two added messages simply wait in the queue. Running serial 0 posts
// serial 2 behind serial 1, so the expected order 0, 1, 2 shows that the pass goes on until the
// queue is empty instead of stopping at the length it had on entry.
TEST(MessageDispatch, MessagesPostedByARunRunInTheSamePassAfterThoseWaiting) {
  QueueWorld w;
  w.session.m_bSessionActive = 0;
  auto first = std::make_unique<CountedMessage>(6, -1);
  // Both fields have to be set before the move below, which leaves first empty.
  first->m_pPostTo = &w.queue;
  first->m_postCategory = 6;  // serial 2, made during the run
  w.queue.Add(std::move(first));
  w.queue.Add(std::make_unique<CountedMessage>(4, -1));
  w.queue.DispatchIncoming();
  EXPECT_EQ(CountedMessage::order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(w.queue.m_queued.empty());
  EXPECT_TRUE(Counts().AllFreedOnce());
}

// The door is controlled here and the packet comes from slot 2. An emptied action queue shows that
// the message ran, while empty sent and m_queued lists show that it was neither passed on nor left
// to run a second time.
TEST(MessageDispatch, AReceivedGameMessageIsRebuiltByItsSubtypeAndRunOnceNeverForwarded) {
  QueueWorld w;
  auto* door = w.Object<CScriptedObject>(kLocal, CAreaObject::kTypeDoor);
  door->m_actionQueue.push_back(new CScriptAction());
  w.session.inbox.push_back({GamePacket(CNetMessageClearActionQueue::kSubtype, *door), 2});
  w.queue.DispatchIncoming();
  EXPECT_EQ(door->m_actionQueue.size(), 0u);
  EXPECT_TRUE(w.session.inbox.empty());
  EXPECT_TRUE(w.session.sent.empty());
  EXPECT_TRUE(w.queue.m_queued.empty());
}

TEST(MessageDispatch, PacketsWithoutAClassOrAnAcceptedPayloadHaveNoEffect) {
  QueueWorld w;
  auto* c = w.Object<CGameSprite>(kLocal);
  // The sprite-state payload switches the creature's state when it runs.
  const std::vector<uint8_t> state = GamePacket(137, *c, {1, 0, 0, 0, 5, 0, 0, 0});
  // The label is streamed into the per-packet check, so a failure there names the packet that
  // caused it.
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
  } cases[] = {
      {"subtype 137", state},
      {"keep-alive 145", GamePacket(145, *c, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"subtype 147", GamePacket(147, *c, {1, 0, 0, 0, 5, 0, 0, 0})},
      {"subtype 255", GamePacket(255, *c, {1, 0, 0, 0, 5, 0, 0, 0})},
      {"shorter than the header", {0xFF, 'C'}},
      {"empty", {}},
      {"another letter", {0xFF, 'M', 'S', 1, 2, 3}},
      {"a chat line", {'h', 'i', 0}},
      {"an unknown pair", {0xFF, 'C', 137, 9, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}},
  };
  // Everything is sent from slot 0, the host. The first pass takes all packets through the inbox,
  // which must end up empty: a dropped packet is still consumed and does not block those behind
  // it.
  for (Case& k : cases) w.session.inbox.push_back({k.packet, 0});
  w.queue.DispatchIncoming();
  EXPECT_TRUE(w.session.inbox.empty());
  EXPECT_EQ(c->m_bStateSwitch, 0);
  for (const Case& k : cases) {
    // Handing each packet straight to DispatchPacket repeats the check one at a time, which the
    // combined pass above cannot do.
    w.queue.DispatchPacket(k.packet, 0);
    EXPECT_EQ(c->m_bStateSwitch, 0) << k.what;
  }
  // The same payload, rebuilt by hand, would have switched it.
  std::unique_ptr<CNetMessage> m = CreateGameMessage(137);
  ASSERT_NE(m, nullptr);
  // Unmarshal is given the whole packet, header and network pair included, because state was built
  // by GamePacket. This control shows that the zeros above come from the dispatcher refusing the
  // packet and not from a payload that does nothing.
  ASSERT_TRUE(m->Unmarshal(state));
  m->Run();
  EXPECT_EQ(c->m_bStateSwitch, 1);
}

// The inactive session leaves the packet in the inbox and the door's action in place, yet the
// locally queued message runs in the same call. Reading the network and running the queue are
// therefore separate steps, and only the first depends on the session.
TEST(MessageDispatch, WithoutASessionNothingIsReadAndTheQueueStillRuns) {
  QueueWorld w;
  w.session.m_bSessionActive = 0;
  auto* door = w.Object<CScriptedObject>(0, CAreaObject::kTypeDoor);
  door->m_actionQueue.push_back(new CScriptAction());
  w.session.inbox.push_back({GamePacket(CNetMessageClearActionQueue::kSubtype, *door), 0});
  w.queue.Add(std::make_unique<CountedMessage>(6, -1));
  w.queue.DispatchIncoming();
  EXPECT_EQ(w.session.inbox.size(), 1u);
  EXPECT_EQ(door->m_actionQueue.size(), 1u);
  EXPECT_EQ(Counts().runs.size(), 1u);
}

// Slots of the recording session: 0 the host "one", 1 this machine, 2
// "three", 3 "five"; -1 the loopback queue.
TEST(MessageDispatch, TheSenderCheckByCategoryTargetOwnerAndSender) {
  // A marker for the owner column, not an object ID: rows with it use an ID that no object in the
  // world has. Category 1 refuses such a target, while categories 2 and 3 accept it from slot 3.
  constexpr int32_t kNoTarget = -2;
  struct Case {
    int32_t category, owner, senderSlot;
    bool localHosts, accepted;
  } cases[] = {
      // Delivery to the owner: where the target is controlled.
      {1, kLocal, 2, false, true},
      {1, kLocal, 0, false, true},
      {1, kThird, 2, false, false},
      {1, kThird, 0, false, false},
      {1, kGone, 0, false, false},   // a client does not take over
      {1, kGone, 2, true, true},     // the host does
      {1, kThird, 2, true, false},   // not while the controller is there
      {1, kNoTarget, 0, false, false},
      // Owner broadcasts: from the controller or the host.
      {2, kThird, 2, false, true},
      {2, kThird, 0, false, true},
      {2, kThird, 3, false, false},
      {2, kThird, -1, false, false},
      {2, kLocal, 2, false, false},
      {2, kNoTarget, 3, false, true},
      {3, kThird, 2, false, true},
      {3, kHost, 0, false, true},
      {3, kThird, 3, false, false},
      {3, kLocal, 3, false, false},
      {3, kNoTarget, 3, false, true},
      // Announcements from anybody.
      {4, kThird, 3, false, true},
      {5, kLocal, 3, false, true},
      {6, kThird, 3, false, true},
  };
  for (const Case& c : cases) {
    const std::string what = "category " + std::to_string(c.category) + " owner " + std::to_string(c.owner) +
                             " from slot " + std::to_string(c.senderSlot) + (c.localHosts ? " on the host" : "");
    // Each row needs a world of its own, since LocalHosts and the cleared session flag would
    // otherwise carry over into the next row.
    QueueWorld w;
    if (c.localHosts) w.session.LocalHosts();
    const int32_t target = c.owner == kNoTarget ? 0x7F000001 : w.Object(c.owner)->m_id;
    const CountedMessage m(c.category, target);
    EXPECT_EQ(CNetMessageQueue::IsAcceptedFrom(m, c.senderSlot), c.accepted) << what;
    // Outside a session every message is taken.
    w.session.m_bSessionActive = 0;
    // This also covers the rows refused just above, so the session test has to come before the
    // category rules.
    EXPECT_TRUE(CNetMessageQueue::IsAcceptedFrom(m, c.senderSlot)) << what;
  }
}

// The three packets go to the same creature, owned by slot 2. The first and last carry identical
// bytes and differ only in the sender, 3 against 2. The accepted one must come last, because the
// script it sets would spoil the null checks before it.
TEST(MessageDispatch, AnOwnerBroadcastFromAThirdPlayerOrUnreadIsDroppedAndFromTheOwnerApplied) {
  QueueWorld w;
  auto* c = w.Object<CGameSprite>(kThird);
  // The name is a length byte followed by that many letters, here 6 and SCRIPT.
  std::vector<uint8_t> name{6, 'S', 'C', 'R', 'I', 'P', 'T'};
  w.session.inbox.push_back({GamePacket(CNetMessageSetSpecialScript::kSubtype, *c, name), 3});
  w.queue.DispatchIncoming();
  EXPECT_EQ(c->m_pSpecialScript, nullptr);
  // From the owner, but a name longer than 8: not read, not run.
  std::vector<uint8_t> tooLong{9, 'S', 'C', 'R', 'I', 'P', 'T', 'S', 'X', 'Y'};
  w.session.inbox.push_back({GamePacket(CNetMessageSetSpecialScript::kSubtype, *c, tooLong), 2});
  w.queue.DispatchIncoming();
  EXPECT_EQ(c->m_pSpecialScript, nullptr);
  w.session.inbox.push_back({GamePacket(CNetMessageSetSpecialScript::kSubtype, *c, name), 2});
  w.queue.DispatchIncoming();
  ASSERT_NE(c->m_pSpecialScript, nullptr);
}

TEST(MessageDispatch, FilteredSubtypesAreTheFifteenKeptForTheHost) {
  const std::vector<int> kept{0, 1, 5, 8, 12, 18, 27, 28, 39, 40, 44, 45, 52, 57, 58};
  // An int counter is needed to cover all 256 values, as a uint8_t would wrap from 255 to 0 and
  // never end the loop.
  for (int subtype = 0; subtype < 256; ++subtype) {
    const uint8_t p[3] = {0xFF, 'C', uint8_t(subtype)};
    const bool want = std::find(kept.begin(), kept.end(), subtype) != kept.end();
    EXPECT_EQ(IsFilteredMessageSubtype(p, 3), want) << subtype;
    // The next two packets each change one header byte, so a listed subtype such as 0 counts only
    // when both 0xFF and the letter C are in place.
    const uint8_t other[3] = {0xFF, 'M', uint8_t(subtype)};
    EXPECT_FALSE(IsFilteredMessageSubtype(other, 3)) << subtype;
    const uint8_t chat[3] = {'C', 'C', uint8_t(subtype)};
    EXPECT_FALSE(IsFilteredMessageSubtype(chat, 3)) << subtype;
  }
  const uint8_t shortPacket[2] = {0xFF, 'C'};
  EXPECT_FALSE(IsFilteredMessageSubtype(shortPacket, 2));
  // The null pointer comes with a length of 3, so a length check alone would not stop the read.
  EXPECT_FALSE(IsFilteredMessageSubtype(nullptr, 3));
}

TEST(MessageDispatch, TheFactoryMakesEachPresentClassInItsEmptyState) {
  for (int subtype = 0; subtype < 256; ++subtype) {
    std::unique_ptr<CNetMessage> m = CreateGameMessage(uint8_t(subtype));
    // A subtype for which the factory returns null is skipped here, so this loop checks only the
    // classes that exist.
    if (!m) continue;
    EXPECT_EQ(m->GetKind(), 'C') << subtype;
    EXPECT_EQ(m->GetSubtype(), subtype) << subtype;
    EXPECT_EQ(m->m_targetId, -1) << subtype;
    EXPECT_EQ(m->m_callerId, -1) << subtype;
  }
  EXPECT_EQ(CreateGameMessage(147), nullptr);
  for (int subtype = 0; subtype < 256; ++subtype)
    EXPECT_EQ(IsReceivedGameMessageSubtype(uint8_t(subtype)), subtype <= 146 && subtype != 137 && subtype != 145) << subtype;
}

}  // namespace
}  // namespace vortan::testing
