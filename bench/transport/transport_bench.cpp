// Packet rate and the 3-byte round trip through session, transport and ENet, against two bare ENet hosts in the same run.
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <lua.hpp>

#include "framework/core/ProcessContext.h"
#include "net/session/MultiplayerSession.h"
#include "net/transport/SessionList.h"

namespace {

// Times the same kind of 3-byte traffic through a pair of multiplayer sessions and through two
// bare ENet hosts, so the gap between them is what the layers above ENet cost. Each benchmark
// drives both ends itself, so packets move only as it updates or services each side in turn. Every
// wait is a polling loop with a turn limit, and running out reports an error instead of hanging.
// Pairs are built and joined before the timed loop starts.
uint16_t FreeUdpPort() {
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port stays zero from the initializer, which makes bind pick an unused one; getsockname
  // then tells which.
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof a;
  uint16_t port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
    port = ntohs(a.sin_port);
  }
  // Closing the probe socket releases the port so that the caller's host can bind it. The result
  // is 0 when socket, bind or getsockname failed.
  if (fd >= 0) close(fd);
  return port;
}

// A host session and a client session in one process, joined over
// loopback; false when they did not meet within about two seconds.
struct SessionPair {
  CMultiplayerSession host, client;
  bool ok = false;
  SessionPair() {
    // The Lua state belongs to the process, not to the pair, so a second pair finds the first
    // one's state and keeps it.
    if (vortan::LuaState() == nullptr) vortan::SetLuaState(luaL_newstate(), lua_close);
    const uint16_t port = FreeUdpPort();
    for (CMultiplayerSession* s : {&host, &client}) {
      s->EnumerateProviders();
      s->SelectProvider(0);
    }
    host.m_nHostPort = port;
    host.m_sSessionName = "Bench";
    host.m_bNameKnown = 1;
    host.m_sLocalPlayerName = "Host";
    host.Join(true);
    if (!host.HostSession()) return;
    host.m_bCreatePlayerWanted = 1;
    int32_t result = 0;
    host.CreateLocalPlayer(result);
    // The client gets its target from a session list entry filled in by hand, with loopback and
    // the host's port as its address, so no search for sessions is needed.
    const int32_t entry = 50;
    vortan::sessions::NewEntry(entry);
    vortan::sessions::SetString(entry, "name", "127.0.0.1:" + std::to_string(port));
    vortan::sessions::SetString(entry, "password", "");
    client.SelectSession(entry, "");
    client.m_sLocalPlayerName = "Client";
    client.Join(false);
    int32_t error = 0;
    bool connected = false;
    // The host is updated before each attempt because nothing else in this thread would answer the
    // client. 400 turns of 5 ms give about 2 seconds.
    for (int i = 0; i < 400 && !connected; ++i) {
      host.Update();
      connected = client.ConnectSession(error);
      usleep(5000);
    }
    if (!connected) return;
    client.m_bCreatePlayerWanted = 1;
    client.CreateLocalPlayer(result);
    // Each side counts players for itself, so both counts must reach 2 before the pair is usable.
    // 400 turns of 2 ms add at most about 0.8 seconds of sleep.
    for (int i = 0; i < 400 && (host.m_nPlayerCount < 2 || client.m_nPlayerCount < 2); ++i) {
      host.Update();
      client.Update();
      usleep(2000);
    }
    // The early returns above leave this false, which the benchmarks test before they send
    // anything.
    ok = host.m_nPlayerCount == 2 && client.m_nPlayerCount == 2;
  }
};

// One iteration sends 'T','t' from client to host, has the host answer with 'T','c', and ends when
// the client has read that answer.
void BM_SessionRoundTrip(benchmark::State& state) {
  SessionPair pair;
  if (!pair.ok) {
    state.SkipWithError("the sessions did not meet on loopback");
    return;
  }
  const uint8_t payload = 7;
  std::vector<uint8_t> packet;
  int32_t slot = 0;
  for (auto _ : state) {
    pair.client.SendMessage("Host", 0, 'T', 't', nullptr, 0);
    bool back = false;
    // The limit keeps a lost packet from spinning here forever.
    for (int i = 0; i < 1000000 && !back; ++i) {
      pair.client.Update();
      pair.host.Update();
      if (pair.host.HasMessage() && pair.host.ReceiveMessage(packet, slot)) {
        pair.host.SendMessage("Client", 0, 'T', 'c', &payload, 0);
      }
      // This second pair of updates gives the answer a chance to go out and come in within the
      // same turn.
      pair.host.Update();
      pair.client.Update();
      back = pair.client.HasMessage() && pair.client.ReceiveMessage(packet, slot);
    }
    // The error also ends the range loop: no further iteration starts after this one.
    if (!back) state.SkipWithError("no answer");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SessionRoundTrip)->Unit(benchmark::kMicrosecond);

// Packet rate: a burst of 3-byte game packets, each reliable, from the
// client's session to the host's, read out there one by one.
constexpr int kBurst = 64;

void BM_SessionPacketRate(benchmark::State& state) {
  SessionPair pair;
  if (!pair.ok) {
    state.SkipWithError("the sessions did not meet on loopback");
    return;
  }
  std::vector<uint8_t> packet;
  int32_t slot = 0;
  for (auto _ : state) {
    for (int k = 0; k < kBurst; ++k)
      pair.client.SendMessage("Host", CMultiplayerSession::kSendReliable, 'T', 't', nullptr, 0);
    // The next burst is sent only after all 64 packets of this one were read, so bursts do not
    // pile up on each other.
    int got = 0;
    for (int i = 0; i < 1000000 && got < kBurst; ++i) {
      pair.client.Update();
      pair.host.Update();
      while (pair.host.HasMessage() && pair.host.ReceiveMessage(packet, slot)) ++got;
    }
    if (got < kBurst) state.SkipWithError("packets lost");
  }
  // Counted in packets, not bursts: 10 iterations make 640 items.
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_SessionPacketRate)->Unit(benchmark::kMicrosecond);

// Two bare ENet hosts met on loopback (the baselines' pair).
struct BarePair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* toServer = nullptr;
  ENetPeer* toClient = nullptr;
  BarePair() {
    enet_initialize();
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = FreeUdpPort();
    // Two peers, two channels and no bandwidth limit in either direction, so ENet does not
    // throttle the baseline.
    server = enet_host_create(&address, 2, 2, 0, 0);
    client = enet_host_create(nullptr, 1, 2, 0, 0);
    // The address is reused for the client: the port stays, while the wildcard the server was
    // bound to becomes loopback.
    enet_address_set_host_ip(&address, "127.0.0.1");
    toServer = client != nullptr && server != nullptr ? enet_host_connect(client, &address, 2, 0) : nullptr;
    ENetEvent e{};
    // The two ends finish connecting at different moments: the server's connect event yields
    // toClient, and the client's own peer must reach the connected state as well. Each service
    // call waits up to 1 ms for an event.
    for (int i = 0; i < 400 && toServer != nullptr &&
                    (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED);
         ++i) {
      while (enet_host_service(server, &e, 1) > 0)
        if (e.type == ENET_EVENT_TYPE_CONNECT) toClient = e.peer;
      // The events are dropped; the calls are needed because they carry the client's half of the
      // handshake.
      while (enet_host_service(client, &e, 1) > 0) {
      }
    }
  }
  ~BarePair() {
    // Destroying a host frees its peers too, so toServer and toClient need no release. Both hosts
    // must go before ENet is shut down.
    if (client != nullptr) enet_host_destroy(client);
    if (server != nullptr) enet_host_destroy(server);
    enet_deinitialize();
  }
  bool ok() const { return toClient != nullptr; }
};

void BM_BareEnetPacketRate(benchmark::State& state) {
  BarePair pair;
  if (!pair.ok()) {
    state.SkipWithError("bare ENet hosts did not meet");
    return;
  }
  const uint8_t bytes[3] = {0xFF, 'T', 't'};
  ENetEvent e{};
  for (auto _ : state) {
    // Sending only queues the packet and hands it over to ENet; the service calls below put it on
    // the wire.
    for (int k = 0; k < kBurst; ++k) enet_peer_send(pair.toServer, 0, enet_packet_create(bytes, 3, ENET_PACKET_FLAG_RELIABLE));
    int got = 0;
    for (int i = 0; i < 1000000 && got < kBurst; ++i) {
      // One call per turn sends what is queued and takes in the server's acknowledgements.
      enet_host_service(pair.client, &e, 0);
      while (enet_host_service(pair.server, &e, 0) > 0) {
        // Only a receive event carries a packet to destroy and count.
        if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
        enet_packet_destroy(e.packet);
        ++got;
      }
    }
    if (got < kBurst) state.SkipWithError("packets lost");
  }
  state.SetItemsProcessed(state.iterations() * kBurst);
}
BENCHMARK(BM_BareEnetPacketRate)->Unit(benchmark::kMicrosecond);

// The baseline: the same 3 bytes between two bare ENet hosts.
void BM_BareEnetRoundTrip(benchmark::State& state) {
  enet_initialize();
  const uint16_t port = FreeUdpPort();
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  ENetHost* server = enet_host_create(&address, 2, 2, 0, 0);
  ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
  enet_address_set_host_ip(&address, "127.0.0.1");
  // A client that could not be created leaves toServer null, which skips the connection loop and
  // ends in the error below.
  ENetPeer* toServer = client != nullptr ? enet_host_connect(client, &address, 2, 0) : nullptr;
  ENetPeer* toClient = nullptr;
  ENetEvent e{};
  for (int i = 0; i < 400 && toServer != nullptr && (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED); ++i) {
    while (server != nullptr && enet_host_service(server, &e, 1) > 0)
      if (e.type == ENET_EVENT_TYPE_CONNECT) toClient = e.peer;
    while (enet_host_service(client, &e, 1) > 0) {
    }
  }
  if (toClient == nullptr) {
    state.SkipWithError("bare ENet hosts did not meet");
  } else {
    const uint8_t bytes[3] = {0xFF, 'T', 't'};
    for (auto _ : state) {
      enet_peer_send(toServer, 0, enet_packet_create(bytes, 3, ENET_PACKET_FLAG_RELIABLE));
      bool back = false;
      for (int i = 0; i < 1000000 && !back; ++i) {
        enet_host_service(client, &e, 0);
        while (enet_host_service(server, &e, 0) > 0) {
          if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
          enet_packet_destroy(e.packet);
          // The answer leaves with the next service call on the server, which is the test of this
          // same loop.
          enet_peer_send(toClient, 0, enet_packet_create(bytes, 3, ENET_PACKET_FLAG_RELIABLE));
        }
        while (enet_host_service(client, &e, 0) > 0) {
          if (e.type != ENET_EVENT_TYPE_RECEIVE) continue;
          enet_packet_destroy(e.packet);
          back = true;
        }
      }
      if (!back) state.SkipWithError("no answer");
    }
  }
  state.SetItemsProcessed(state.iterations());
  if (client != nullptr) enet_host_destroy(client);
  if (server != nullptr) enet_host_destroy(server);
  enet_deinitialize();
}
BENCHMARK(BM_BareEnetRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
