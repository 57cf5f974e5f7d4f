// The ENet back end on loopback: addresses and ports, reliability, refusing newcomers, closing, and the transport's join over it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include <enet/enet.h>

#include "net/transport/DPWrapper.h"
#include "net/transport/ENetBackend.h"
#include "net/transport/SessionList.h"
#include "support/TransportJoin.h"
#include "support/CoreLuaState.h"
#include "support/FreeUdpPort.h"

namespace vortan::testing {
namespace {

// Session entries (written after the back ends, each of which adds its
// "direct" entry at the list's length): 1 the host's (port, six players), 2 the client's address.
void WriteEntries(uint16_t port, const std::string& address) {
  sessions::NewEntry(1);
  sessions::SetInt(1, "port", port);
  sessions::SetInt(1, "max_players", 6);
  sessions::NewEntry(2);
  sessions::SetString(2, "name", address);
  sessions::SetString(2, "password", "");
}

// Services both ends until `done` holds or about two seconds pass.
template <typename Done>
bool ServiceUntil(std::vector<CTransportBackend*> ends, std::vector<CTransportEvent>* events, Done done) {
  for (int i = 0; i < 400 && !done(); ++i) {
    for (size_t e = 0; e < ends.size(); ++e) {
      CTransportEvent event;
      while (ends[e]->Service(event)) {
        if (events != nullptr) events[e].push_back(std::move(event));
        event = CTransportEvent();
      }
    }
    usleep(5000);
  }
  return done();
}

TEST(ENetBackend, AddressTextSplitsAtItsFirstColon) {
  const struct {
    const char* text;
    const char* host;
    uint16_t port;
  } cases[] = {{"127.0.0.1", "127.0.0.1", 47630}, {"127.0.0.1:5000", "127.0.0.1", 5000},
               {":5000", "", 5000},                {"h:70000", "h", 70000 & 0xFFFF},
               {"h:1:2", "h", 1},                  {"", "", 47630}};
  for (const auto& c : cases) {
    std::string host;
    uint16_t port = 0;
    SplitHostAddress(c.text, host, port);
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
  const std::string tooLong = std::string(130, 'a') + ":9";
  std::string host;
  uint16_t port = 0;
  SplitHostAddress(tooLong.c_str(), host, port);
  EXPECT_EQ(host.size(), 128u);
  EXPECT_EQ(port, 47630);
}

TEST(ENetBackend, ConstructionAddsTheDirectEntryAndMissingSettingsLeaveNoHost) {
  ScopedCoreLuaState lua;
  CENetBackend backend;
  std::string name;
  EXPECT_TRUE(sessions::GetString(0, "name", name));
  EXPECT_EQ(name, "direct");
  sessions::NewEntry(1);
  sessions::SetInt(1, "port", 0);
  sessions::SetInt(1, "max_players", 6);
  backend.Host(1, "Host");
  EXPECT_FALSE(backend.IsConnected());
  backend.Join(7, "");  // no such entry
  EXPECT_FALSE(backend.IsConnected());
}

// Packets keep their channel and bytes; one without 0x200 goes out
// unreliable, which the receiving end sees in its flags.
TEST(ENetBackend, ConnectsOnLoopbackAndSendsReliableOrNot) {
  ScopedCoreLuaState lua;
  const uint16_t port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  CENetBackend host, client;
  WriteEntries(port, "127.0.0.1:" + std::to_string(port));
  host.Host(1, "Host");
  ASSERT_TRUE(host.IsConnected());
  EXPECT_EQ(host.BoundPort(), port);
  client.Join(2, "");
  std::vector<CTransportEvent> events[2];
  auto connected = [&](int e) {
    for (const auto& ev : events[e])
      if (ev.m_nKind == CTransportEvent::kConnect && ev.m_pPeer != nullptr) return ev.m_pPeer;
    return static_cast<CTransportPeer*>(nullptr);
  };
  ASSERT_TRUE(ServiceUntil({&host, &client}, events, [&] { return connected(0) && connected(1); }));
  char name[64];
  connected(0)->GetName(name, sizeof name);
  EXPECT_STREQ(name, "127.0.0.1");
  const uint8_t bytes[] = {1, 2, 3};
  connected(1)->Send(std::make_unique<CTransportPacket>(bytes, 3, CTransportPacket::kReliable), 1);
  connected(1)->Send(std::make_unique<CTransportPacket>(bytes, 2, 0), 0);
  auto received = [&](size_t n) {
    size_t count = 0;
    for (const auto& ev : events[0]) count += ev.m_nKind == CTransportEvent::kReceive;
    return count >= n;
  };
  ASSERT_TRUE(ServiceUntil({&host, &client}, events, [&] { return received(2); }));
  std::vector<const CTransportEvent*> got;
  for (const auto& ev : events[0])
    if (ev.m_nKind == CTransportEvent::kReceive) got.push_back(&ev);
  std::sort(got.begin(), got.end(), [](auto* a, auto* b) { return a->m_nChannel > b->m_nChannel; });
  EXPECT_EQ(got[0]->m_nChannel, 1);
  EXPECT_EQ(got[0]->m_pPacket->m_bytes, std::vector<uint8_t>({1, 2, 3}));
  EXPECT_EQ(got[0]->m_pPacket->m_nFlags, CTransportPacket::kReliable);
  EXPECT_EQ(got[1]->m_nChannel, 0);
  EXPECT_EQ(got[1]->m_pPacket->m_bytes.size(), 2u);
  EXPECT_EQ(got[1]->m_pPacket->m_nFlags, 0u);
  EXPECT_EQ(got[0]->m_pPeer, connected(0));
}

// A peer time-out reaches the peers there are and those that connect
// later, on the host and on the client alike: a silent peer then stays that
// long, where ENet's own limits would let it go after 5 to 30 seconds.
TEST(ENetBackend, ThePeerTimeOutHoldsForPeersNowAndLater) {
  ScopedCoreLuaState lua;
  const uint16_t port = FreeLoopbackUdpPort();
  ASSERT_NE(port, 0);
  CENetBackend host, client;
  WriteEntries(port, "127.0.0.1:" + std::to_string(port));
  host.Host(1, "Host");
  ASSERT_TRUE(host.IsConnected());
  host.SetPeerTimeout(45000);  // before anyone joins
  client.Join(2, "");
  std::vector<CTransportEvent> events[2];
  auto connected = [&](int e) {
    for (const auto& ev : events[e])
      if (ev.m_nKind == CTransportEvent::kConnect && ev.m_pPeer != nullptr)
        return static_cast<CENetPeer*>(ev.m_pPeer)->EnetPeer();
    return static_cast<_ENetPeer*>(nullptr);
  };
  ASSERT_TRUE(ServiceUntil({&host, &client}, events, [&] { return connected(0) && connected(1); }));
  EXPECT_EQ(connected(0)->timeoutMinimum, 45000u);
  EXPECT_EQ(connected(0)->timeoutMaximum, 45000u);
  client.SetPeerTimeout(61000);  // once connected
  EXPECT_EQ(connected(1)->timeoutMinimum, 61000u);
  EXPECT_EQ(connected(1)->timeoutMaximum, 61000u);
  EXPECT_EQ(client.PeerTimeout(), 61000u);
}

// Without a port the client dials 47630 (run only when that port is free
// here).
TEST(ENetBackend, AnAddressWithoutAPortReachesTheDefaultPort) {
  ScopedCoreLuaState lua;
  CENetBackend host, client;
  WriteEntries(kDefaultSessionPort, "127.0.0.1");
  host.Host(1, "Host");
  if (!host.IsConnected()) GTEST_SKIP() << "UDP port 47630 is in use on this machine";
  client.Join(2, "");
  std::vector<CTransportEvent> events[2];
  EXPECT_TRUE(ServiceUntil({&host, &client}, events, [&] { return !events[0].empty() && !events[1].empty(); }));
  ASSERT_FALSE(events[0].empty());
  EXPECT_EQ(events[0][0].m_nKind, CTransportEvent::kConnect);
}

TEST(ENetBackend, ClosedToJoiningTheHostDropsTheNewcomerAndReportsNoPeer) {
  ScopedCoreLuaState lua;
  const uint16_t port = FreeLoopbackUdpPort();
  CENetBackend host, client;
  WriteEntries(port, "127.0.0.1:" + std::to_string(port));
  host.Host(1, "Host");
  host.SetOpen(false);
  client.Join(2, "");
  std::vector<CTransportEvent> events[2];
  auto has = [&](int e, int32_t kind) {
    for (const auto& ev : events[e])
      if (ev.m_nKind == kind) return true;
    return false;
  };
  ASSERT_TRUE(ServiceUntil({&host, &client}, events, [&] {
    return has(0, CTransportEvent::kConnect) && has(1, CTransportEvent::kDisconnect);
  }));
  EXPECT_EQ(events[0][0].m_pPeer, nullptr);
  EXPECT_EQ(host.MappedPeers(), 0u);
}

// Closing a host with nothing pending waits one service of up to a second.
TEST(ENetBackend, ClosingAnIdleHostReturnsAfterOneSecondLongService) {
  ScopedCoreLuaState lua;
  const uint16_t port = FreeLoopbackUdpPort();
  CENetBackend host;
  WriteEntries(port, "");
  host.Host(1, "Host");
  ASSERT_TRUE(host.IsConnected());
  const auto start = std::chrono::steady_clock::now();
  host.Close();
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(ms, 900);
  EXPECT_LT(ms, 1900);
  EXPECT_FALSE(host.IsConnected());
  EXPECT_EQ(host.m_bHosting, 0);
}

// The transport's join over real sockets: host, two clients, their
// players, and a game packet relayed from one client to the other.
TEST(ENetBackend, TransportJoinsTwoClientsAndRelaysBetweenThem) {
  ScopedCoreLuaState lua;
  const uint16_t port = FreeLoopbackUdpPort();
  DPWrapper host, a, b;
  for (DPWrapper* dp : {&host, &a, &b}) dp->SetBackendType(DPWrapper::kDirect);
  WriteEntries(port, "127.0.0.1:" + std::to_string(port));
  sessions::SetInt(1, "flags", 0);
  ASSERT_EQ(host.Join(1, "", 2), DPWrapper::kOk);
  ASSERT_EQ(host.Open(1, 2, "Host"), DPWrapper::kOk);
  int32_t id = 0;
  host.CreatePlayer(id, "Host", nullptr, 0, 1);
  ASSERT_EQ(id, 1);
  auto pump = [&] {
    for (DPWrapper* dp : {&host, &a, &b})
      for (int i = 0; i < 64 && dp->Service(); ++i) {
      }
  };
  // Both clients share entry 2 of the one Lua list here.
  EXPECT_EQ(JoinSessionTwo(a, "", 1, "Ana", pump), 2);
  EXPECT_EQ(JoinSessionTwo(b, "", 1, "Bo", pump), 3);
  // The host names Bo's record and then sends everybody the new list.
  for (int i = 0; i < 400 && (a.Records().size() < 3 || a.Records()[2].m_sName.empty()); ++i) {
    pump();
    usleep(5000);
  }
  ASSERT_EQ(host.Records().size(), 3u);
  EXPECT_EQ(host.Records()[2].m_sName, "Bo");
  const uint8_t chat[] = {0xFF, 'C', 42};
  a.SendToPlayer(2, 3, CTransportPacket::kReliable, chat, sizeof chat);
  int32_t sender = 0, receiver = 0;
  uint8_t buffer[16];
  size_t size = 0;
  int32_t answer = DPWrapper::kNothing;
  for (int i = 0; i < 400 && answer != DPWrapper::kOk; ++i) {
    pump();
    size = sizeof buffer;
    answer = b.Receive(sender, receiver, buffer, size);
    usleep(5000);
  }
  ASSERT_EQ(answer, DPWrapper::kOk);
  EXPECT_EQ(sender, 2);
  EXPECT_EQ(receiver, 3);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(buffer[2], 42);
}

}  // namespace
}  // namespace vortan::testing
