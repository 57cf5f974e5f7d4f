// The session layer over a scripted back end: hosting, slots, sending and receiving in order, players coming and going.
#include <gtest/gtest.h>

#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"
#include "framework/core/Clock.h"
#include "support/CoreLuaState.h"
#include "support/FakeTransport.h"
#include "support/LogCapture.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

namespace ctl = vortan::control;

std::vector<uint8_t> Game(int32_t sender, int32_t receiver, std::vector<uint8_t> payload) {
  std::vector<uint8_t> b;
  for (int32_t v : {sender, receiver})
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
std::vector<uint8_t> TypeAndId(uint16_t type, int32_t id) {
  std::vector<uint8_t> b = {uint8_t(type), uint8_t(type >> 8)};
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(id) >> (8 * i)));
  return b;
}

// The application's side of the session calls, recorded.
class SessionApp : public TestAppHost {
 public:
  void OnSessionNotice(std::string& a, std::string& b, std::string& c) override {
    a = "opened", b = "second", c = "has left the game";
    ++notices;
  }
  void OnPlayerJoined(int32_t id, const std::string& name) override { joined.push_back(std::to_string(id) + name); }
  void OnPlayerConnected(int32_t id) override { connected.push_back(id); }
  void OnPlayerLeft(int32_t id, const std::string& name) override { left.push_back(std::to_string(id) + name); }
  bool IsFilteredPacket(const void* p, int32_t size) override {
    return size >= 3 && static_cast<const uint8_t*>(p)[1] == 'C';
  }
  int notices = 0;
  std::vector<std::string> joined, left;
  std::vector<int32_t> connected;
};

// A hosting session with a fake back end: player 1 "Host" here, and peers
// for clients that join.
struct HostedSession {
  ScopedCoreLuaState lua;
  SessionApp app;
  FakeBackend::Calls calls;
  FakeBackend* backend = nullptr;
  CMultiplayerSession session;
  FakePeer peers[5];
  HostedSession() {
    auto b = std::make_unique<FakeBackend>(&calls);
    backend = b.get();
    session.Transport().SetBackend(std::move(b), DPWrapper::kDirect);
    session.m_sSessionName = "Game";
    session.m_sSessionPassword = "pw\"]] os.exit() --";
    session.m_bNameKnown = 1;
    session.m_sLocalPlayerName = "Host";
    EXPECT_TRUE(session.Join(true));
    EXPECT_TRUE(session.HostSession());
    session.m_bCreatePlayerWanted = 1;
    int32_t result = -1;
    EXPECT_TRUE(session.CreateLocalPlayer(result));
    EXPECT_EQ(result, 0);
  }
  // Client k (0-based) joins and names itself.
  void Join(int k, const std::string& name) {
    FakePeer& p = peers[k];
    backend->Queue(CTransportEvent::kConnect, &p);
    backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kJoinRequest, 1, "", "", 0));
    backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kCreatePlayer, 0, name, "", 0));
    session.Update();
    session.Update();
  }
  std::vector<std::vector<uint8_t>> Drain() {
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> packet;
    int32_t slot = 0;
    while (session.HasMessage() && session.ReceiveMessage(packet, slot)) out.push_back(packet);
    return out;
  }
};

TEST(MultiplayerSession, HostingWritesTheEntryAsDataAndTakesSlotZero) {
  HostedSession h;
  const int32_t n = h.session.m_nSelectedSession;
  std::string password, name;
  int32_t port = 0, maxPlayers = 0;
  ASSERT_TRUE(sessions::GetString(n, "password", password));
  EXPECT_EQ(password, "pw\"]] os.exit() --");
  sessions::GetString(n, "name", name);
  sessions::GetInt(n, "port", port);
  sessions::GetInt(n, "max_players", maxPlayers);
  EXPECT_EQ(name, "Game");
  EXPECT_EQ(port, 47630);
  EXPECT_EQ(maxPlayers, 6);
  EXPECT_EQ(h.calls.hosts, 1);
  EXPECT_EQ(h.session.m_bSessionActive, 1);
  EXPECT_EQ(h.session.m_bHosting, 1);
  EXPECT_EQ(h.session.GetPlayerId(0), 1);
  EXPECT_EQ(h.session.GetHostPlayerId(), 1);
  EXPECT_EQ(h.session.GetHostPlayerName(), "Host");
  EXPECT_EQ(h.app.notices, 1);
  EXPECT_EQ(h.session.m_notices[2], "second");  // the application fills first, third, second
  EXPECT_EQ(h.app.joined, (std::vector<std::string>{"1Host"}));
  // The name is taken now: a second local player is refused.
  int32_t result = -1;
  EXPECT_FALSE(h.session.CreateLocalPlayer(result));
  EXPECT_EQ(result, 1);
}

// Clients join through the transport; the count check re-reads the list
// and the application hears of each player once.
TEST(MultiplayerSession, JoiningPlayersFillSlotsAndSendsReachThem) {
  HostedSession h;
  h.Join(0, "Ana");
  h.Join(1, "Bo");
  EXPECT_EQ(h.session.m_nPlayerCount, 3);
  EXPECT_EQ(h.session.FindPlayerByName("Bo"), 2);
  EXPECT_EQ(h.app.joined, (std::vector<std::string>{"1Host", "2Ana", "3Bo"}));

  // One packet each way: to one name, to everybody, to nobody.
  const uint8_t payload[] = {9};
  EXPECT_TRUE(h.session.SendMessage("Ana", 0, 'j', 'A', payload, 1));
  EXPECT_TRUE(h.session.SendMessage("", CMultiplayerSession::kSendToAll, 'T', 't', nullptr, 0));
  EXPECT_FALSE(h.session.SendMessage("Host", 0, 'T', 't', nullptr, 0));
  EXPECT_FALSE(h.session.SendMessage("Nobody", 0, 'T', 't', nullptr, 0));
  const size_t before0 = h.peers[0].m_sent.size(), before1 = h.peers[1].m_sent.size();
  h.session.Update();
  ASSERT_EQ(h.peers[0].m_sent.size(), before0 + 2);
  EXPECT_EQ(h.peers[0].m_sent[before0].bytes, Game(1, 2, {0xFF, 'j', 'A', 9}));
  EXPECT_EQ(h.peers[0].m_sent[before0].flags, CTransportPacket::kReliable);
  EXPECT_EQ(h.peers[0].m_sent[before0 + 1].bytes, Game(1, 2, {0xFF, 'T', 't'}));  // just the header
  ASSERT_EQ(h.peers[1].m_sent.size(), before1 + 1);
  EXPECT_TRUE(h.Drain().empty());  // nothing went to the host's own slot
}

// A player's first packet arriving in the same service as its join is kept.
TEST(MultiplayerSession, APacketArrivingWithItsPlayersJoinIsKept) {
  HostedSession h;
  FakePeer& p = h.peers[0];
  h.backend->Queue(CTransportEvent::kConnect, &p);
  h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kJoinRequest, 1, "", "", 0));
  h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kCreatePlayer, 0, "Ana", "", 0));
  h.backend->Queue(CTransportEvent::kReceive, &p, 0, Game(2, 1, {0xFF, 'j', 'a', 7}));
  h.session.Update();
  EXPECT_EQ(h.session.FindPlayerByName("Ana"), 1);
  EXPECT_EQ(h.Drain(), (std::vector<std::vector<uint8_t>>{{0xFF, 'j', 'a', 7}}));
}

// Game packets (channel 0) and the control packet that names their sender
// (channel 1) are not ordered against each other: game packets from a
// player not named yet wait, in arrival order, for the name and are then
// delivered ahead of that player's later packets.
TEST(MultiplayerSession, GamePacketsAheadOfTheirSendersNameWaitForIt) {
  HostedSession h;
  FakePeer& p = h.peers[0];
  h.backend->Queue(CTransportEvent::kConnect, &p);
  h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kJoinRequest, 1, "", "", 0));
  h.backend->Queue(CTransportEvent::kReceive, &p, 0, Game(2, 1, {0xFF, 'j', '1'}));
  h.backend->Queue(CTransportEvent::kReceive, &p, 0, Game(2, 1, {0xFF, 'j', '2'}));
  h.session.Update();
  h.session.Update();
  EXPECT_EQ(h.session.FindPlayerSlot(2, true), -1);
  EXPECT_TRUE(h.Drain().empty());
  h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kCreatePlayer, 0, "Ana", "", 0));
  h.backend->Queue(CTransportEvent::kReceive, &p, 0, Game(2, 1, {0xFF, 'j', '3'}));
  h.session.Update();
  h.session.Update();
  EXPECT_EQ(h.session.FindPlayerByName("Ana"), 1);
  EXPECT_EQ(h.Drain(), (std::vector<std::vector<uint8_t>>{{0xFF, 'j', '1'}, {0xFF, 'j', '2'}, {0xFF, 'j', '3'}}));
}

// Held packets are dropped with a log line when their sender leaves before
// it is named, when the hold runs out, and past the bound per sender.
TEST(MultiplayerSession, HeldPacketsGoWhenTheirSenderLeavesOrTheHoldEnds) {
  ManualClock clock;
  SetClock(&clock);
  struct Case {
    const char* what;
    int packets;
    bool leaves;
    uint64_t wait;
    size_t delivered;
    const char* log;
  };
  for (const Case& c : {Case{"leaves", 1, true, 0, 0, "left before"}, Case{"hold ends", 1, false, 5000, 0, "still unknown"},
                        Case{"within the hold", 1, false, 4999, 1, nullptr},
                        Case{"bound", int(CMultiplayerSession::kMaxHeldPerSender) + 2, false, 0,
                             CMultiplayerSession::kMaxHeldPerSender, "too many held"}}) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    HostedSession h;
    FakePeer& p = h.peers[0];
    h.backend->Queue(CTransportEvent::kConnect, &p);
    h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kJoinRequest, 1, "", "", 0));
    for (int i = 0; i < c.packets; ++i) h.backend->Queue(CTransportEvent::kReceive, &p, 0, Game(2, 1, {0xFF, 'j', 1}));
    h.session.Update();
    if (c.leaves) h.backend->Queue(CTransportEvent::kDisconnect, &p);
    clock.now += c.wait;
    h.session.Update();
    if (!c.leaves) {
      h.backend->Queue(CTransportEvent::kReceive, &p, 1, ctl::BuildBody(ctl::kCreatePlayer, 0, "Ana", "", 0));
      h.session.Update();
      EXPECT_EQ(h.session.FindPlayerByName("Ana"), 1);
    }
    h.session.Update();
    EXPECT_EQ(h.Drain().size(), c.delivered);
    if (c.log != nullptr) {
      EXPECT_TRUE(log.Has(c.log));
    }
  }
  SetClock(nullptr);
}

// Loopback first, then the lowest slot, one packet per call; a packet
// taken from the middle of a list leaves the others in order.
TEST(MultiplayerSession, ReceivesLoopbackFirstThenByLowestSlotAndPicksFromTheMiddle) {
  HostedSession h;
  h.Join(0, "Ana");
  h.Join(1, "Bo");
  h.backend->Queue(CTransportEvent::kReceive, &h.peers[1], 0, Game(3, 1, {0xFF, 'B', '1'}));
  h.backend->Queue(CTransportEvent::kReceive, &h.peers[0], 0, Game(2, 1, {0xFF, 'A', '1'}));
  h.backend->Queue(CTransportEvent::kReceive, &h.peers[0], 0, Game(2, 1, {0xFF, 'R', 'D'}));
  h.backend->Queue(CTransportEvent::kReceive, &h.peers[0], 0, Game(2, 1, {0xFF, 'A', '2'}));
  h.session.Update();
  EXPECT_TRUE(h.session.HasMessageFrom("Ana", 'R', 'D'));
  EXPECT_FALSE(h.session.HasMessageFrom("Bo", 'R', 'D'));
  std::vector<uint8_t> picked;
  ASSERT_TRUE(h.session.ReceiveMessageFrom("Ana", 'R', 'D', picked));
  EXPECT_EQ(picked, (std::vector<uint8_t>{0xFF, 'R', 'D'}));
  h.session.Loopback().m_received.push_back({-2, 1, {0}, 0});
  const auto got = h.Drain();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], (std::vector<uint8_t>{0}));
  EXPECT_EQ(got[1][2], '1');
  EXPECT_EQ(got[1][1], 'A');
  EXPECT_EQ(got[2][2], '2');
  EXPECT_EQ(got[3][1], 'B');
}

// A player gone from the transport's list leaves its slot with one notice;
// what was still queued for it that the host must see goes to the host.
TEST(MultiplayerSession, APlayerWhoLeftEmptiesItsSlotWithOneNotice) {
  HostedSession h;
  h.Join(0, "Ana");
  h.Join(1, "Bo");
  // The last packet handed out for Bo is the one the host still sees.
  h.session.QueueSend("Bo", 0, std::vector<uint8_t>{0xFF, 'j', 1}.data(), 3);
  h.session.QueueSend("Bo", 0, std::vector<uint8_t>{0xFF, 'C', 1}.data(), 3);
  h.backend->Queue(CTransportEvent::kDisconnect, &h.peers[1]);
  h.session.Update();
  h.session.Update();
  EXPECT_EQ(h.session.m_nPlayerCount, 2);
  EXPECT_EQ(h.session.FindPlayerSlot(3, true), -1);
  EXPECT_EQ(h.app.left, (std::vector<std::string>{"3Bo"}));
  const auto got = h.Drain();
  ASSERT_EQ(got.size(), 2u);
  // [2]"Bo" then the third notice text.
  EXPECT_EQ(got[0], (std::vector<uint8_t>{2, 'B', 'o', 6, 's', 'e', 'c', 'o', 'n', 'd'}));
  // The game message was the host's to keep: here it reaches the host's own slot.
  EXPECT_EQ(got[1], (std::vector<uint8_t>{0xFF, 'C', 1}));
  EXPECT_EQ(h.peers[0].ControlTypes().back(), ctl::kDestroyPlayer);
}

TEST(MultiplayerSession, AnySlotFlagReachesSlotsNotYetInUseAndActivationTellsTheApplication) {
  HostedSession h;
  h.Join(0, "Ana");
  h.session.m_slots[1].inUse = 0;
  const uint8_t b[] = {0xFF, 'M', 'S'};
  EXPECT_FALSE(h.session.QueueSend("Ana", 0, b, 3));
  EXPECT_TRUE(h.session.QueueSend("", CMultiplayerSession::kSendToAll, b, 3));
  EXPECT_TRUE(h.session.Queue(1).m_outgoing.empty());
  EXPECT_TRUE(h.session.QueueSend("Ana", CMultiplayerSession::kSendAnySlot, b, 3));
  EXPECT_TRUE(h.session.QueueSend("", CMultiplayerSession::kSendToAll | CMultiplayerSession::kSendAnySlot, b, 3));
  EXPECT_EQ(h.session.Queue(1).m_outgoing.size(), 2u);
  EXPECT_TRUE(h.session.Queue(0).m_outgoing.empty());
  EXPECT_TRUE(h.session.ActivatePendingPlayers());
  EXPECT_FALSE(h.session.ActivatePendingPlayers());
  EXPECT_EQ(h.app.connected, (std::vector<int32_t>{2}));
}

TEST(MultiplayerSession, ProvidersMaxPlayersAndCloseRestoreTheIdleSession) {
  ScopedCoreLuaState lua;
  SessionApp app;
  CMultiplayerSession session;
  EXPECT_FALSE(session.SelectProvider(0));  // not enumerated
  session.EnumerateProviders();
  ASSERT_EQ(session.m_nProviderCount, 2);
  int32_t type = 0;
  EXPECT_TRUE(session.GetProviderType(0, type));
  EXPECT_EQ(type, 8);
  EXPECT_TRUE(session.GetProviderType(1, type));
  EXPECT_EQ(type, 1);
  EXPECT_FALSE(session.GetProviderType(2, type));
  EXPECT_EQ(type, 0);
  session.SetMaxPlayers(7);
  EXPECT_EQ(session.m_nMaxPlayers, 6);
  session.SetMaxPlayers(4);
  EXPECT_EQ(session.m_nMaxPlayers, 4);
  int32_t error = 0;
  EXPECT_FALSE(session.ConnectSession(error));
  EXPECT_EQ(error, CMultiplayerSession::kConnectFailed);
  session.m_bJoined = 1;
  session.Close();
  EXPECT_EQ(session.m_nMaxPlayers, 6);
  EXPECT_EQ(app.overlayClears, 1);
}

// A client polls its connection and, once the host is gone from the
// transport's list, its session closes.
TEST(MultiplayerSession, ClientConnectsByPollingAndClosesWhenTheHostLeaves) {
  ScopedCoreLuaState lua;
  SessionApp app;
  FakeBackend::Calls calls;
  CMultiplayerSession session;
  auto owned = std::make_unique<FakeBackend>(&calls);
  FakeBackend* backend = owned.get();
  session.Transport().SetBackend(std::move(owned), DPWrapper::kDirect);
  sessions::NewEntry(1);
  sessions::SetString(1, "name", "127.0.0.1");
  sessions::SetString(1, "password", "");
  session.SelectSession(1, "");
  session.m_sLocalPlayerName = "Ana";
  EXPECT_TRUE(session.Join(false));
  FakePeer host;
  backend->Queue(CTransportEvent::kConnect, &host);
  int32_t error = 0;
  EXPECT_FALSE(session.ConnectSession(error));
  EXPECT_EQ(error, CMultiplayerSession::kConnectPending);
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1));
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 2, "", "", 0));
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerCount, 0, "", "", 2));
  backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kJoinAccepted, 2));
  for (int i = 0; i < 8 && !session.ConnectSession(error); ++i) {
  }
  EXPECT_EQ(session.m_bSessionActive, 1);
  EXPECT_EQ(session.m_bHosting, 0);
  session.m_bCreatePlayerWanted = 1;
  int32_t result = -1;
  ASSERT_TRUE(session.CreateLocalPlayer(result));
  EXPECT_EQ(session.m_nLocalPlayerId, 2);
  calls.connected = true;
  session.Update();
  EXPECT_EQ(session.m_nPlayerCount, 2);
  EXPECT_EQ(session.GetHostPlayerName(), "Host");
  // A game packet from the host reaches its slot; the host leaving the
  // list ends the session here.
  backend->Queue(CTransportEvent::kReceive, &host, 0, Game(1, 2, {0xFF, 'T', 't'}));
  session.Update();
  EXPECT_TRUE(session.HasMessageFrom("Host", 'T', 't'));
  backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kDestroyPlayer, 1));
  session.Update();
  EXPECT_EQ(session.m_bSessionActive, 0);
  EXPECT_EQ(app.sessionLeavings, 1);
  EXPECT_EQ(app.overlayClears, 1);
}

// Two clients join at once: the host's list made for the other one's
// player still has this client's record unnamed. It arrives after this
// client named its own player, and the name stays: no player leaves, no
// notice is shown, and the other newcomer appears once it is named.
TEST(MultiplayerSession, AListSentBeforeAPlayerWasNamedTakesNoPlayerAway) {
  ScopedCoreLuaState lua;
  SessionApp app;
  FakeBackend::Calls calls;
  CMultiplayerSession session;
  auto owned = std::make_unique<FakeBackend>(&calls);
  FakeBackend* backend = owned.get();
  session.Transport().SetBackend(std::move(owned), DPWrapper::kDirect);
  sessions::NewEntry(1);
  sessions::SetString(1, "name", "127.0.0.1");
  sessions::SetString(1, "password", "");
  session.SelectSession(1, "");
  session.m_sLocalPlayerName = "Ana";
  ASSERT_TRUE(session.Join(false));
  FakePeer host;
  calls.connected = true;
  backend->Queue(CTransportEvent::kConnect, &host);
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1));
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 2, "", "", 0));
  backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerCount, 0, "", "", 2));
  backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kJoinAccepted, 2));
  int32_t error = 0;
  for (int i = 0; i < 8 && !session.ConnectSession(error); ++i) {
  }
  ASSERT_EQ(session.m_bSessionActive, 1);
  session.m_bCreatePlayerWanted = 1;
  int32_t result = -1;
  ASSERT_TRUE(session.CreateLocalPlayer(result));
  session.Update();
  ASSERT_EQ(session.m_nPlayerCount, 2);
  // The list the host sent when Cy was named, before it read Ana's name.
  for (auto body : {ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1), ctl::BuildBody(ctl::kPlayerInfo, 2, "", "", 0),
                    ctl::BuildBody(ctl::kPlayerInfo, 3, "Cy", "", 0), ctl::BuildBody(ctl::kPlayerCount, 0, "", "", 3)})
    backend->Queue(CTransportEvent::kReceive, &host, 1, body);
  for (int i = 0; i < 6; ++i) session.Update();
  EXPECT_TRUE(app.left.empty());
  EXPECT_EQ(session.m_nPlayerCount, 3);
  EXPECT_EQ(session.GetPlayerName(session.FindPlayerSlot(2, true)), "Ana");
  EXPECT_EQ(session.m_nLocalPlayerId, 2);
  EXPECT_NE(session.FindPlayerSlot(3, true), -1);
  std::vector<uint8_t> packet;
  int32_t slot = 0;
  EXPECT_FALSE(session.HasMessage() && session.ReceiveMessage(packet, slot));
  // The host's next list names everybody: nothing changes.
  for (auto body : {ctl::BuildBody(ctl::kPlayerInfo, 2, "Ana", "", 0), ctl::BuildBody(ctl::kPlayerInfo, 3, "Cy", "", 0)})
    backend->Queue(CTransportEvent::kReceive, &host, 1, body);
  for (int i = 0; i < 3; ++i) session.Update();
  EXPECT_TRUE(app.left.empty());
  EXPECT_EQ(session.m_nPlayerCount, 3);
}

}  // namespace
}  // namespace vortan::testing
