// The ENet back end: hosting, connecting, events and packets over UDP.
#include "net/transport/ENetBackend.h"

#include <enet/enet.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/core/Log.h"
#include "net/transport/SessionList.h"

namespace vortan {

// Runs direct play over ENet: Join or Host creates the ENet host, Service polls it and hands out
// at most one translated event per call, and Close tears everything down. m_owned holds the peer
// objects, m_peers maps ENet's peer pointers to them once a connection is up, and m_retired keeps
// a disconnected one until the next Service. A client's peer object is made in Join but enters the
// map only with the connect event. Join returns no result; its failures set a flag that the next
// Service turns into a disconnect event.
void SplitHostAddress(const char* text, std::string& host, uint16_t& port) {
  host.clear();
  port = kDefaultSessionPort;
  if (text == nullptr) return;
  const std::string whole(text, strnlen(text, 128));
  const size_t colon = whole.find(':');
  if (colon == std::string::npos) {
    host = whole;
    return;
  }
  host = whole.substr(0, colon);
  const std::string rest = whole.substr(colon + 1);
  // Only the low 16 bits are kept, so "myhost:70000" gives 70000 - 65536 = 4464. "myhost:" gives
  // 0, not the default port, because the colon was found.
  port = uint16_t(std::strtoul(rest.c_str(), nullptr, 10) & 0xFFFFu);
}

}  // namespace vortan

void CENetPeer::Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) {
  if (m_pPeer == nullptr || !packet) return;
  const uint32_t flags = (packet->m_nFlags & CTransportPacket::kReliable) != 0 ? ENET_PACKET_FLAG_RELIABLE : 0;
  // ENet copies the bytes here, so the transport's packet may be freed when this method returns.
  ENetPacket* out = enet_packet_create(packet->Data(), packet->Size(), flags);
  if (out == nullptr) return;
  // ENet takes over the packet only when the send succeeds; after a negative result it still
  // belongs to this method.
  if (enet_peer_send(m_pPeer, channel, out) < 0) enet_packet_destroy(out);
}

void CENetPeer::Disconnect() {
  // This only queues the request, which goes out when the host is next serviced. Clearing the
  // pointer afterwards turns later Send and Disconnect calls into no-ops.
  if (m_pPeer != nullptr) enet_peer_disconnect(m_pPeer, 0);
  m_pPeer = nullptr;
}

void CENetPeer::GetName(char* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  buffer[0] = 0;
  if (m_pPeer != nullptr && enet_address_get_host_ip(&m_pPeer->address, buffer, size) != 0) buffer[0] = 0;
}

bool CENetPeer::Connect(const char* text) {
  if (m_pHost == nullptr) return false;
  std::string host;
  uint16_t port = 0;
  vortan::SplitHostAddress(text, host, port);
  ENetAddress address{};
  address.port = port;
  // Numeric addresses first: a name is only looked up when it is one.
  if (host.empty() || (enet_address_set_host_ip(&address, host.c_str()) != 0 &&
                       enet_address_set_host(&address, host.c_str()) != 0)) {
    vortan::LogWarn("Cannot resolve the session address \"%s\"", host.c_str());
    return false;
  }
  // Returns before the connection is made; success arrives later as a connect event from Service.
  m_pPeer = enet_host_connect(m_pHost, &address, CENetBackend::kChannels, 0);
  if (m_pPeer == nullptr) return false;
  enet_peer_timeout(m_pPeer, CENetBackend::kConnectTimeoutLimit, CENetBackend::kConnectTimeoutMinMs,
                    CENetBackend::kConnectTimeoutMaxMs);
  return true;
}

CENetBackend::CENetBackend() {
  m_bInitialised = enet_initialize() == 0;
  if (!m_bInitialised) vortan::LogError("ENet could not be initialised");
  const int32_t n = vortan::sessions::Length();
  if (vortan::sessions::NewEntry(n)) vortan::sessions::SetString(n, "name", "direct");
}

CENetBackend::~CENetBackend() {
  if (m_pHost != nullptr) enet_host_destroy(m_pHost);
  m_pHost = nullptr;
  m_peers.clear();
  FreeAllPeers();
  // The host has to be destroyed before ENet shuts down, and the shutdown is paired only with an
  // initialisation that succeeded.
  if (m_bInitialised) enet_deinitialize();
}

CENetPeer* CENetBackend::MakePeer(_ENetPeer* peer) {
  // The returned pointer stays valid when the vector grows, since only the unique_ptr moves and
  // not the peer it owns.
  m_owned.push_back(std::make_unique<CENetPeer>(m_pHost, peer));
  return m_owned.back().get();
}

void CENetBackend::ApplyPeerTimeout(_ENetPeer* peer) const {
  // Zeros give ENet's own limits back (a joined peer drops the connect
  // time-out).
  if (peer != nullptr) enet_peer_timeout(peer, 0, m_nPeerTimeoutMs, m_nPeerTimeoutMs);
}

void CENetBackend::SetPeerTimeout(uint32_t ms) {
  if (ms == m_nPeerTimeoutMs) return;
  m_nPeerTimeoutMs = ms;
  // A client's peer is mapped once connected; until then it keeps the
  // connect time-out.
  for (const auto& entry : m_peers) ApplyPeerTimeout(entry.first);
}

void CENetBackend::Retire(CENetPeer* peer) {
  auto it = std::find_if(m_owned.begin(), m_owned.end(), [&](const auto& p) { return p.get() == peer; });
  if (it == m_owned.end()) return;
  // Ownership moves out before the erase; erasing first would free the peer that the current event
  // still points to.
  m_retired.push_back(std::move(*it));
  m_owned.erase(it);
}

// Leaves m_peers alone, so it must already be empty or be cleared by the caller, or its raw
// pointers would dangle.
void CENetBackend::FreeAllPeers() {
  m_owned.clear();
  m_retired.clear();
  m_pClientPeer = nullptr;
}

void CENetBackend::Join(int32_t session, const char* text) {
  (void)text;
  std::string name;
  if (!vortan::sessions::GetString(session, "name", name)) {
    vortan::LogWarn("Session %d has no address to join", session);
    m_bJoinFailed = true;
    return;
  }
  // Close also clears m_bJoinFailed, so it has to run before the failure paths below set that
  // flag.
  if (m_pHost != nullptr) Close();
  // No address means a host that does not listen on a chosen port; one peer slot is enough for a
  // client, and the zeros leave bandwidth unlimited.
  m_pHost = enet_host_create(nullptr, 1, kChannels, 0, 0);
  if (m_pHost == nullptr) {
    vortan::LogWarn("Cannot make a client host for %s", name.c_str());
    m_bJoinFailed = true;
    return;
  }
  // Starts without an ENet peer; Connect fills it in on success.
  m_pClientPeer = MakePeer(nullptr);
  if (!m_pClientPeer->Connect(name.c_str())) {
    // No connection under way: the back end is left without a host, and
    // the join ends as a lost connection rather than waiting for ever.
    enet_host_destroy(m_pHost);
    m_pHost = nullptr;
    FreeAllPeers();
    m_bJoinFailed = true;
  }
}

void CENetBackend::Host(int32_t session, const char* text) {
  (void)text;
  int32_t port = 0, maxPlayers = 0;
  vortan::sessions::GetInt(session, "port", port);
  vortan::sessions::GetInt(session, "max_players", maxPlayers);
  // GetInt leaves its output untouched on failure, so a missing field is still 0 here and is
  // refused.
  if (port == 0 || maxPlayers <= 0) {
    vortan::LogWarn("Session %d has no port or player count to host", session);
    return;
  }
  if (m_pHost != nullptr) Close();
  // Set after Close, which resets it. TranslateEvent uses it to tell a joining player from the
  // completion of our own connection.
  m_bHosting = 1;
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = uint16_t(port);
  m_pHost = enet_host_create(&address, size_t(maxPlayers), kChannels, 0, 0);
  if (m_pHost == nullptr) vortan::LogWarn("Cannot host a session on port %d", port);
}

uint16_t CENetBackend::BoundPort() const { return m_pHost != nullptr ? m_pHost->address.port : 0; }

bool CENetBackend::Service(CTransportEvent& event) {
  // Frees the peers retired by the previous call, so a peer pointer from an earlier disconnect
  // event must not be used past this point.
  m_retired.clear();
  if (m_bJoinFailed) {
    // Cleared at once so that the failure is reported a single time, with no peer attached.
    m_bJoinFailed = false;
    event.m_nKind = CTransportEvent::kDisconnect;
    event.m_pPeer = nullptr;
    return true;
  }
  if (m_pHost == nullptr) return false;
  ENetEvent in{};
  // A zero time-out polls without waiting, and an ENet error is treated like having no event.
  if (enet_host_service(m_pHost, &in, 0) <= 0) return false;
  TranslateEvent(in, event);
  return true;
}

void CENetBackend::TranslateEvent(const _ENetEvent& in, CTransportEvent& out) {
  out.m_nChannel = in.channelID;
  out.m_nData = in.data;
  // Looked up before the switch, so a disconnect event still carries its peer after the map entry
  // is erased.
  auto mapped = m_peers.find(in.peer);
  out.m_pPeer = mapped != m_peers.end() ? mapped->second : nullptr;
  switch (in.type) {
    case ENET_EVENT_TYPE_CONNECT:
      out.m_nKind = CTransportEvent::kConnect;
      ApplyPeerTimeout(in.peer);
      if (!m_bHosting) {
        if (m_pClientPeer == nullptr) m_pClientPeer = MakePeer(in.peer);
        m_pClientPeer->m_pPeer = in.peer;
        m_peers[in.peer] = m_pClientPeer;
        out.m_pPeer = m_pClientPeer;
      } else if (m_bAcceptJoins) {
        CENetPeer* peer = MakePeer(in.peer);
        m_peers[in.peer] = peer;
        out.m_pPeer = peer;
      } else {
        // ENet raises no disconnect event for this call. The refused peer is never mapped, and the
        // connect event goes out with a null peer.
        enet_peer_disconnect_now(in.peer, 0);
        out.m_pPeer = nullptr;
      }
      break;
    case ENET_EVENT_TYPE_DISCONNECT:
      out.m_nKind = CTransportEvent::kDisconnect;
      if (mapped != m_peers.end()) {
        CENetPeer* peer = mapped->second;
        peer->m_pPeer = nullptr;  // ENet has already let it go
        m_peers.erase(mapped);
        // The retired object is freed at the next Service, so the client pointer must not outlive
        // this event.
        if (peer == m_pClientPeer) m_pClientPeer = nullptr;
        Retire(peer);
      }
      break;
    case ENET_EVENT_TYPE_RECEIVE:
      out.m_nKind = CTransportEvent::kReceive;
      break;
    default:
      out.m_nKind = CTransportEvent::kNone;
      break;
  }
  if (in.packet != nullptr) {
    const uint32_t flags = (in.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0 ? CTransportPacket::kReliable : 0;
    // The payload is copied because ENet's packet has to be destroyed by whoever receives it; of
    // its flags only reliability is carried over.
    out.m_pPacket = std::make_unique<CTransportPacket>(in.packet->data, in.packet->dataLength, flags);
    enet_packet_destroy(in.packet);
  }
}

void CENetBackend::Close() {
  // A client still connecting is not in m_peers yet. A connected one is in both places, and its
  // second Disconnect does nothing.
  if (m_pClientPeer != nullptr) m_pClientPeer->Disconnect();
  for (auto& [enetPeer, peer] : m_peers) peer->Disconnect();
  m_peers.clear();
  m_pClientPeer = nullptr;
  if (m_pHost != nullptr) {
    // Lets the disconnects go out; bounded, as a peer could keep sending.
    ENetEvent in{};
    // Each call waits up to 1000 ms, and the first one without an event ends the loop, so Close
    // can block the caller. Events drained here are dropped, not reported.
    for (int i = 0; i < 64 && enet_host_service(m_pHost, &in, kCloseDrainMs) > 0; ++i) {
      if (in.type == ENET_EVENT_TYPE_RECEIVE && in.packet != nullptr) enet_packet_destroy(in.packet);
    }
    enet_host_destroy(m_pHost);
    m_pHost = nullptr;
  }
  FreeAllPeers();
  m_bHosting = 0;
  m_bJoinFailed = false;
}
