// The transport over a scripted back end: the join check, player records, relaying, receiving and the checks of who sent what.
#include <gtest/gtest.h>

#include <cstring>

#include "net/transport/DPWrapper.h"
#include "net/transport/SessionList.h"
#include "support/CoreLuaState.h"
#include "support/FakeTransport.h"

namespace vortan::testing {
namespace {

namespace ctl = vortan::control;

std::vector<uint8_t> TypeOnly(uint16_t type) { return {uint8_t(type), uint8_t(type >> 8)}; }
std::vector<uint8_t> TypeAndId(uint16_t type, int32_t id) {
  std::vector<uint8_t> b = TypeOnly(type);
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(id) >> (8 * i)));
  return b;
}
std::vector<uint8_t> Game(int32_t sender, int32_t receiver, std::vector<uint8_t> payload) {
  std::vector<uint8_t> b = TypeAndId(0, 0);
  b.resize(0);
  for (int32_t v : {sender, receiver}) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(uint32_t(v) >> (8 * i)));
  }
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
int32_t IdOf(const FakePeer::Sent& s) {
  if (s.bytes.size() < 6) return -1;
  return int32_t(s.bytes[2] | s.bytes[3] << 8 | s.bytes[4] << 16 | uint32_t(s.bytes[5]) << 24);
}

// A transport with a fake back end and session entry 1 in the Lua list.
struct Transport {
  ScopedCoreLuaState lua;
  FakeBackend::Calls calls;
  FakeBackend* backend = nullptr;
  DPWrapper dp;
  explicit Transport(bool host, int32_t flags = 0, const char* password = "") {
    auto b = std::make_unique<FakeBackend>(&calls);
    backend = b.get();
    dp.SetBackend(std::move(b), DPWrapper::kDirect);
    sessions::NewEntry(1);
    sessions::SetString(1, "name", "127.0.0.1");
    sessions::SetString(1, "password", password);
    sessions::SetInt(1, "flags", flags);
    if (host) {
      EXPECT_EQ(dp.Join(1, "", 2), DPWrapper::kOk);
      EXPECT_EQ(dp.Open(1, 2, "Host"), DPWrapper::kOk);
      int32_t id = 0;
      dp.CreatePlayer(id, "Host", nullptr, 0, 1);
      EXPECT_EQ(id, 1);
    }
  }
  void Pump() {
    for (int i = 0; i < 64 && dp.Service(); ++i) {
    }
  }
  // A client peer connects and asks to join with this password.
  void JoinPeer(FakePeer& peer, const std::string& password) {
    backend->Queue(CTransportEvent::kConnect, &peer);
    backend->Queue(CTransportEvent::kReceive, &peer, 1, ctl::BuildBody(ctl::kJoinRequest, 1, "x", password, 0));
    Pump();
  }
  int32_t Players() {
    int32_t n = -1;
    sessions::GetInt(1, "players", n);
    return n;
  }
};

TEST(DPWrapper, ControlBodyHasItsFieldsAtTheirOffsets) {
  const std::string longName(70, 'n');
  const std::vector<uint8_t> b = ctl::BuildBody(3, 0x04030201, longName, "addr", 0xA0B0C0D0u);
  ASSERT_EQ(b.size(), 138u);
  EXPECT_EQ(b[0], 3);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[5], 4);
  EXPECT_EQ(ctl::ReadText(b.data() + 6), std::string(64, 'n'));  // cut to the field, no terminator
  EXPECT_EQ(ctl::ReadText(b.data() + 70), "addr");
  EXPECT_EQ(b[134], 0xD0);
  EXPECT_EQ(b[137], 0xA0);
}

// The join check: the password counts only when the session asks for one,
// and only its first 64 characters; an accepted peer gets the player list,
// the list again with the count, then its new ID.
TEST(DPWrapper, JoinCheckAcceptsOrRefusesByFlagsAndTheFirst64Characters) {
  const std::string secret = std::string(64, 'p') + "tail";
  const struct {
    const char* what;
    int32_t flags;
    std::string offered;
    bool accepted;
  } cases[] = {
      {"no password asked", 0, "anything", true},
      {"same password", 2, secret, true},
      {"differs after 64", 2, std::string(64, 'p') + "other", true},
      {"differs inside", 2, std::string(63, 'p') + "q", false},
      {"empty", 2, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transport t(true, c.flags, secret.c_str());
    FakePeer peer;
    t.JoinPeer(peer, c.offered);
    if (c.accepted) {
      // Connect metadata (host's list + count), then list, list + count, accept.
      EXPECT_EQ(peer.ControlTypes(), (std::vector<uint16_t>{3, 1, 3, 3, 3, 3, 1, 6}));
      EXPECT_EQ(IdOf(peer.m_sent.back()), 2);
      EXPECT_EQ(t.dp.Records().size(), 2u);
      EXPECT_EQ(t.Players(), 2);
    } else {
      EXPECT_EQ(peer.ControlTypes(), (std::vector<uint16_t>{3, 1, 7}));
      EXPECT_EQ(t.dp.Records().size(), 1u);
    }
    for (const auto& s : peer.m_sent) EXPECT_EQ(s.flags, CTransportPacket::kReliable);
  }
}

// The program's identifier rides behind the join request's body; a host
// takes only its own (a request without one counts as all zeros), before
// it looks at the password.
TEST(DPWrapper, AJoinCarriesTheProgramsIdentifierAndTheHostTakesOnlyItsOwn) {
  std::vector<uint8_t> ours(ctl::kApplicationIdSize), other(ctl::kApplicationIdSize);
  for (size_t i = 0; i < ours.size(); ++i) ours[i] = uint8_t(0x40 + i);
  other = ours;
  other.back() ^= 1;
  const std::vector<uint8_t> zeros(ctl::kApplicationIdSize, 0), none;
  const struct {
    const char* what;
    const std::vector<uint8_t>* host;  // null: never set
    const std::vector<uint8_t>* offered;
    bool accepted;
  } cases[] = {
      {"same", &ours, &ours, true},
      {"last byte differs", &ours, &other, false},
      {"request without one", &ours, &none, false},
      {"zeros to a host with one", &ours, &zeros, false},
      {"one to a host without", nullptr, &ours, false},
      {"neither has one", nullptr, &none, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Transport t(true, 2, "pw");
    if (c.host != nullptr) t.dp.SetApplicationId(c.host->data());
    FakePeer peer;
    std::vector<uint8_t> request = ctl::BuildBody(ctl::kJoinRequest, 1, "x", "pw", 0);
    request.insert(request.end(), c.offered->begin(), c.offered->end());
    t.backend->Queue(CTransportEvent::kConnect, &peer);
    t.backend->Queue(CTransportEvent::kReceive, &peer, 1, request);
    t.Pump();
    EXPECT_EQ(peer.ControlTypes().back(), c.accepted ? ctl::kJoinAccepted : ctl::kRefusedOther);
    EXPECT_EQ(t.dp.Records().size(), c.accepted ? 2u : 1u);
  }

  // The client's side: its identifier follows the 138-byte body.
  Transport client(false);
  client.dp.SetApplicationId(ours.data());
  FakePeer host("127.0.0.1");
  ASSERT_EQ(client.dp.Join(1, "", 1), DPWrapper::kPending);
  client.backend->Queue(CTransportEvent::kConnect, &host);
  client.dp.Open(1, 1, "Ana");
  ASSERT_EQ(host.m_sent.size(), 1u);
  const std::vector<uint8_t>& sent = host.m_sent[0].bytes;
  ASSERT_EQ(sent.size(), ctl::kJoinRequestSize);
  EXPECT_EQ(std::vector<uint8_t>(sent.begin() + ctl::kBodyPacketSize, sent.end()), ours);
}

TEST(DPWrapper, HostGivesTheLowestFreeIdAndRefusesASeventhPlayer) {
  Transport t(true);
  FakePeer peers[6];
  t.JoinPeer(peers[0], "");
  t.JoinPeer(peers[1], "");
  EXPECT_EQ(IdOf(peers[1].m_sent.back()), 3);
  ASSERT_EQ(t.dp.DestroyPlayer(2), 1);
  EXPECT_EQ(peers[0].m_nDisconnects, 1);
  // The remaining client hears of it; the host's own record has no link.
  ASSERT_FALSE(peers[1].m_sent.empty());
  EXPECT_EQ(peers[1].m_sent.back().Type(), ctl::kDestroyPlayer);
  EXPECT_EQ(IdOf(peers[1].m_sent.back()), 2);
  EXPECT_EQ(t.Players(), 2);
  t.JoinPeer(peers[2], "");
  EXPECT_EQ(IdOf(peers[2].m_sent.back()), 2);
  for (int i = 3; i < 6; ++i) t.JoinPeer(peers[i], "");
  EXPECT_EQ(t.dp.Records().size(), 6u);
  FakePeer seventh;
  t.JoinPeer(seventh, "");
  EXPECT_EQ(seventh.m_sent.back().Type(), ctl::kRefusedOther);
  EXPECT_EQ(t.dp.Records().size(), 6u);
  for (const DPPlayerRecord& r : t.dp.Records()) EXPECT_NE(r.m_nId, 0);
}

TEST(DPWrapper, DestroyingAnUnknownIdSendsNothing) {
  Transport t(true);
  FakePeer peer;
  t.JoinPeer(peer, "");
  const size_t before = peer.m_sent.size();
  t.dp.DestroyPlayer(5);
  EXPECT_EQ(peer.m_sent.size(), before);
  EXPECT_EQ(t.dp.Records().size(), 2u);
}

// The client's side of a join: the request on connect, the host's list
// (IDs outside 1..6 ignored, a known ID updated in place), the accept, and
// creating the player names the record made from the list.
TEST(DPWrapper, ClientJoinsTakesTheListAndCreatesItsPlayer) {
  Transport t(false, 2, "secret");
  FakePeer host("127.0.0.1");
  EXPECT_EQ(t.dp.Join(1, "", 1), DPWrapper::kPending);
  EXPECT_EQ(t.calls.joins, 1);
  EXPECT_EQ(t.dp.m_nState, DPWrapper::kConnecting);
  t.backend->Queue(CTransportEvent::kConnect, &host);
  EXPECT_EQ(t.dp.Open(1, 1, "Ana"), DPWrapper::kPending);
  ASSERT_EQ(host.m_sent.size(), 1u);
  EXPECT_EQ(host.m_sent[0].Type(), ctl::kJoinRequest);
  EXPECT_EQ(ctl::ReadText(host.m_sent[0].bytes.data() + 6), "127.0.0.1");
  EXPECT_EQ(ctl::ReadText(host.m_sent[0].bytes.data() + 70), "secret");
  EXPECT_EQ(t.dp.m_nState, DPWrapper::kJoinSent);

  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 2, "", "", 0));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 7, "Seven", "", 0));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Hostess", "", 1));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerCount, 0, "", "", 2));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kJoinAccepted, 2));
  t.Pump();
  EXPECT_EQ(t.dp.Open(1, 1, "Ana"), DPWrapper::kOk);
  ASSERT_EQ(t.dp.Records().size(), 2u);
  EXPECT_EQ(t.dp.Records()[0].m_sName, "Hostess");
  EXPECT_EQ(t.Players(), 2);
  EXPECT_EQ(t.dp.m_nAssignedId, 2);

  int32_t id = 0;
  t.dp.CreatePlayer(id, "Ana", nullptr, 0, 0);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(t.dp.m_nLocalPlayerId, 2);
  EXPECT_EQ(t.dp.Records()[1].m_sName, "Ana");
  ASSERT_EQ(host.m_sent.back().Type(), ctl::kCreatePlayer);
  EXPECT_EQ(ctl::ReadText(host.m_sent.back().bytes.data() + 6), "Ana");
  EXPECT_EQ(ctl::ReadText(host.m_sent.back().bytes.data() + 70), "127.0.0.1");

  // Losing the host: records gone, state 1, the poll fails.
  t.backend->Queue(CTransportEvent::kDisconnect, &host);
  t.Pump();
  EXPECT_TRUE(t.dp.Records().empty());
  EXPECT_EQ(t.dp.m_nState, DPWrapper::kDisconnected);
  EXPECT_EQ(t.dp.Open(1, 1, "Ana"), DPWrapper::kFailed);
  EXPECT_EQ(t.calls.closes, 1);
}

// Over a lossy link the accept can come before the list holds this
// player's own record: the player made then has its assigned ID, and the
// record the list brings later is the same one, keeping the name.
TEST(DPWrapper, APlayerMadeBeforeItsRecordArrivesHasItsAssignedId) {
  Transport t(false, 2, "secret");
  FakePeer host("127.0.0.1");
  EXPECT_EQ(t.dp.Join(1, "", 1), DPWrapper::kPending);
  t.backend->Queue(CTransportEvent::kConnect, &host);
  EXPECT_EQ(t.dp.Open(1, 1, "Ana"), DPWrapper::kPending);
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kJoinAccepted, 5));
  t.Pump();
  ASSERT_EQ(t.dp.Open(1, 1, "Ana"), DPWrapper::kOk);
  int32_t id = 0;
  t.dp.CreatePlayer(id, "Ana", nullptr, 0, 0);
  EXPECT_EQ(id, 5);
  EXPECT_EQ(t.dp.m_nLocalPlayerId, 5);
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 5, "", "", 0));
  t.Pump();
  ASSERT_EQ(t.dp.Records().size(), 2u);
  EXPECT_EQ(t.dp.Records()[1].m_nId, 5);
  EXPECT_EQ(t.dp.Records()[1].m_sName, "Ana");
  EXPECT_EQ(t.dp.m_nLocalPlayerId, 5);
}

// Before the accept there is no ID to take: nothing is made.
TEST(DPWrapper, APlayerMadeBeforeTheAcceptHasNoId) {
  Transport t(false);
  FakePeer host("127.0.0.1");
  EXPECT_EQ(t.dp.Join(1, "", 1), DPWrapper::kPending);
  t.backend->Queue(CTransportEvent::kConnect, &host);
  t.dp.Open(1, 1, "Ana");
  int32_t id = -1;
  t.dp.CreatePlayer(id, "Ana", nullptr, 0, 0);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(t.dp.m_nLocalPlayerId, -1);
  EXPECT_TRUE(t.dp.Records().empty());
}

TEST(DPWrapper, OpenAnswersByTheClientsState) {
  const struct {
    int32_t state, answer;
  } cases[] = {{DPWrapper::kJoinSent, DPWrapper::kPending},         {DPWrapper::kDisconnected, DPWrapper::kFailed},
               {DPWrapper::kAccepted, DPWrapper::kOk},              {DPWrapper::kRefusedPassword, DPWrapper::kWrongPassword},
               {DPWrapper::kRefusedUnavailable, DPWrapper::kUnavailable}, {DPWrapper::kRefusedOther, DPWrapper::kRefused}};
  for (const auto& c : cases) {
    Transport t(false);
    t.dp.m_nState = c.state;
    EXPECT_EQ(t.dp.Open(1, 1, "Ana"), c.answer) << c.state;
  }
  DPWrapper bare;
  EXPECT_EQ(bare.Join(1, "", 1), DPWrapper::kFailed);
  EXPECT_EQ(bare.Open(1, 1, "Ana"), DPWrapper::kFailed);
  Transport host(false);
  EXPECT_EQ(host.dp.Open(-1, 2, "Host"), DPWrapper::kFailed);
}

// Refusals reach the client's state only from its host or the back end
// itself (the lobby's peerless answers); a stranger's control packets and
// game packets change nothing.
TEST(DPWrapper, ClientTakesControlAndGamePacketsOnlyFromItsHost) {
  const struct {
    uint16_t type;
    int32_t state;
  } refusals[] = {{ctl::kRefusedPassword, DPWrapper::kRefusedPassword},
                  {ctl::kRefusedUnavailable, DPWrapper::kRefusedUnavailable},
                  {ctl::kRefusedOther, DPWrapper::kRefusedOther}};
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.type);
    Transport t(false);
    FakePeer host, stranger;
    t.dp.Join(1, "", 1);
    t.backend->Queue(CTransportEvent::kConnect, &host);
    t.backend->Queue(CTransportEvent::kReceive, &stranger, 1, TypeOnly(c.type));
    t.backend->Queue(CTransportEvent::kReceive, &stranger, 1, TypeAndId(ctl::kJoinAccepted, 3));
    t.Pump();
    EXPECT_EQ(t.dp.m_nState, DPWrapper::kJoinSent);
    t.backend->Queue(CTransportEvent::kReceive, nullptr, 1, TypeOnly(c.type));
    t.Pump();
    EXPECT_EQ(t.dp.m_nState, c.state);
  }
  Transport t(false);
  FakePeer host, stranger;
  t.dp.Join(1, "", 1);
  t.backend->Queue(CTransportEvent::kConnect, &host);
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, ctl::BuildBody(ctl::kPlayerInfo, 1, "Host", "", 1));
  t.backend->Queue(CTransportEvent::kReceive, &stranger, 1, ctl::BuildBody(ctl::kPlayerInfo, 3, "Eve", "", 0));
  t.backend->Queue(CTransportEvent::kReceive, &stranger, 1, TypeAndId(ctl::kDestroyPlayer, 1));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kDestroyPlayer, 0));
  t.backend->Queue(CTransportEvent::kReceive, &stranger, 0, Game(1, 2, {0xFF, 'C', 1}));
  t.backend->Queue(CTransportEvent::kReceive, &host, 0, Game(1, 2, {0xFF, 'C', 2}));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeOnly(ctl::kJoinRequest));
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeOnly(77));
  t.Pump();
  ASSERT_EQ(t.dp.Records().size(), 1u);
  EXPECT_EQ(t.dp.Records()[0].m_sName, "Host");
  uint8_t buffer[16];
  size_t size = sizeof buffer;
  int32_t sender = 0, receiver = 0;
  ASSERT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kOk);
  EXPECT_EQ(buffer[2], 2);
  size = sizeof buffer;
  EXPECT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kNothing);
  // Host's destroy for a known ID goes through.
  t.backend->Queue(CTransportEvent::kReceive, &host, 1, TypeAndId(ctl::kDestroyPlayer, 1));
  t.Pump();
  EXPECT_TRUE(t.dp.Records().empty());
}

// On the host: client-only control types are ignored, a destroy is taken
// only for the sending peer's own ID, a create names only the sender's own
// record (unnamed when the name is taken), and a game packet's sender ID
// must be the ID of the peer it came from.
TEST(DPWrapper, HostChecksEverySendersPeer) {
  Transport t(true);
  FakePeer a, b;
  t.JoinPeer(a, "");  // ID 2
  t.JoinPeer(b, "");  // ID 3
  const int32_t stateBefore = t.dp.m_nState;
  for (uint16_t type : {ctl::kRefusedPassword, ctl::kRefusedOther}) {
    t.backend->Queue(CTransportEvent::kReceive, &a, 1, TypeOnly(type));
  }
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, TypeAndId(ctl::kJoinAccepted, 4));
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, ctl::BuildBody(ctl::kPlayerInfo, 5, "Eve", "", 0));
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, TypeAndId(ctl::kDestroyPlayer, 3));
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, TypeAndId(ctl::kDestroyPlayer, 1));
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, ctl::BuildBody(ctl::kCreatePlayer, 3, "Ana", "", 1));
  t.backend->Queue(CTransportEvent::kReceive, &b, 1, ctl::BuildBody(ctl::kCreatePlayer, 3, "Ana", "", 0));
  t.Pump();
  EXPECT_EQ(t.dp.m_nState, stateBefore);
  EXPECT_EQ(t.dp.m_nAssignedId, 0);
  ASSERT_EQ(t.dp.Records().size(), 3u);
  EXPECT_EQ(t.dp.Records()[1].m_sName, "Ana");
  EXPECT_EQ(t.dp.Records()[1].m_nFlags, 0u);  // the host bit is not the client's to claim
  EXPECT_EQ(t.dp.Records()[2].m_sName, "");   // the name was taken
  EXPECT_EQ(a.ControlTypes().back(), 1);      // the list and count after each create
  // Game packets: forwarded with the sender they carry, queued for the
  // host, dropped when forged.
  const size_t bBefore = b.m_sent.size();
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, Game(2, 3, {0xFF, 'C', 7}), 0);
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, Game(2, 1, {0xFF, 'C', 8}));
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, Game(3, 1, {0xFF, 'C', 9}));
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, Game(3, 2, {0xFF, 'C', 9}));
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, {1, 2, 3});
  t.Pump();
  ASSERT_EQ(b.m_sent.size(), bBefore + 1);
  const FakePeer::Sent& relayed = b.m_sent.back();
  EXPECT_EQ(relayed.channel, 0);
  EXPECT_EQ(relayed.flags, CTransportPacket::kReliable);
  EXPECT_EQ(relayed.bytes, Game(2, 3, {0xFF, 'C', 7}));
  uint8_t buffer[8];
  size_t size = sizeof buffer;
  int32_t sender = 0, receiver = 0;
  ASSERT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kOk);
  EXPECT_EQ(sender, 2);
  EXPECT_EQ(receiver, 1);
  EXPECT_EQ(buffer[2], 8);
  size = sizeof buffer;
  EXPECT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kNothing);
  // Its own destroy is taken; the peer is let go, the others told.
  t.backend->Queue(CTransportEvent::kReceive, &a, 1, TypeAndId(ctl::kDestroyPlayer, 2));
  t.Pump();
  EXPECT_EQ(t.dp.Records().size(), 2u);
  EXPECT_EQ(a.m_nDisconnects, 1);
  EXPECT_EQ(b.m_sent.back().Type(), ctl::kDestroyPlayer);
  // A vanished peer's player goes too.
  t.backend->Queue(CTransportEvent::kDisconnect, &b);
  t.Pump();
  EXPECT_EQ(t.dp.Records().size(), 1u);
  EXPECT_EQ(t.Players(), 1);
}

TEST(DPWrapper, ReceiveWithASmallBufferAnswersMinusTwoAndKeepsThePacket) {
  Transport t(true);
  FakePeer a;
  t.JoinPeer(a, "");
  t.backend->Queue(CTransportEvent::kReceive, &a, 0, Game(2, 1, {0xFF, 'j', 'A', 1, 2, 3}));
  t.Pump();
  uint8_t buffer[8] = {};
  size_t size = 3;
  int32_t sender = -1, receiver = -1;
  EXPECT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kBufferTooSmall);
  EXPECT_EQ(size, 6u);
  // The reported size is enough.
  ASSERT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kOk);
  EXPECT_EQ(size, 6u);
  EXPECT_EQ(std::memcmp(buffer, "\xFFjA\x01\x02\x03", 6), 0);
  EXPECT_EQ(t.dp.Receive(sender, receiver, buffer, size), DPWrapper::kNothing);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(sender, 0);
}

TEST(DPWrapper, SessionFlagsOpenOrCloseTheBackEndAndResetEmptiesTheLists) {
  Transport t(true);
  t.dp.SetSessionFlags(1, 0x60);
  t.dp.SetSessionFlags(1, 0x60);  // unchanged: nothing
  t.dp.SetSessionFlags(1, 0);
  EXPECT_EQ(t.calls.opens, (std::vector<bool>{false, true}));
  int32_t flags = -1;
  sessions::GetInt(1, "flags", flags);
  EXPECT_EQ(flags, 0);
  sessions::NewEntry(1);
  t.dp.Reset();
  EXPECT_EQ(sessions::Length(), 0);
  EXPECT_EQ(t.dp.Backend(), nullptr);
  EXPECT_TRUE(t.dp.Records().empty());
  EXPECT_EQ(t.dp.m_nSessionIndex, -1);
  EXPECT_EQ(t.dp.m_nState, DPWrapper::kIdle);
  EXPECT_EQ(t.dp.m_bHosting, 0);
}

}  // namespace
}  // namespace vortan::testing
