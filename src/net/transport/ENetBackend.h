// The direct-connection back end of the transport: reliable UDP through ENet, two channels.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;

namespace vortan {
constexpr uint16_t kDefaultSessionPort = 47630;
// Splits "host[:port]" (at most 128 characters are read) at its first
// colon; the port is the low 16 bits of the number after it, 47630 when
// there is no colon.
void SplitHostAddress(const char* text, std::string& host, uint16_t& port);
}  // namespace vortan

// One remote machine over ENet. Its queue of received packets stays empty:
// ENet's own events carry what arrives.
class CENetPeer : public CTransportPeer {
 public:
  CENetPeer(_ENetHost* host, _ENetPeer* peer) : m_pPeer(peer), m_pHost(host) {}
  void Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) override;
  CTransportPacket* Receive() override { return m_queue.empty() ? nullptr : m_queue.front().get(); }
  size_t PeekSize() const override { return m_queue.empty() ? 0 : m_queue.front()->Size(); }
  void Disconnect() override;
  void GetName(char* buffer, size_t size) const override;
  // Starts a connection with 2 channels to "host[:port]", bounded by the
  // connect time-out; false when the host part cannot be resolved or ENet
  // has no room.
  bool Connect(const char* text);
  void PopFront() {
    if (!m_queue.empty()) m_queue.pop_front();
  }
  _ENetPeer* EnetPeer() const { return m_pPeer; }

 private:
  friend class CENetBackend;
  std::deque<std::unique_ptr<CTransportPacket>> m_queue;
  _ENetPeer* m_pPeer = nullptr;
  _ENetHost* m_pHost = nullptr;
};

// The back end for direct play: the host listens on the session's port,
// a client connects to the address in the name of its session entry.
// Channel 0 carries game data, channel 1 control packets. The back end owns
// its peers; one that disconnected lives until the next service, so that
// the event reporting it can still be handled.
class CENetBackend : public CTransportBackend {
 public:
  static constexpr uint32_t kChannels = 2;
  static constexpr uint32_t kCloseDrainMs = 1000;
  // A join whose host never answers (nothing listens there) gives up after
  // 5 to 10 s; once connected the peer has the ordinary limits.
  static constexpr uint32_t kConnectTimeoutLimit = 8, kConnectTimeoutMinMs = 5000, kConnectTimeoutMaxMs = 10000;
  // Initialises ENet and adds the "direct" entry to the session list.
  CENetBackend();
  ~CENetBackend() override;
  CENetBackend(const CENetBackend&) = delete;
  CENetBackend& operator=(const CENetBackend&) = delete;

  void Join(int32_t session, const char* text) override;
  bool IsConnected() const override { return m_pClientPeer != nullptr || m_pHost != nullptr; }
  void Host(int32_t session, const char* text) override;
  bool Service(CTransportEvent& event) override;
  void Close() override;
  void SetOpen(bool open) override { m_bAcceptJoins = open ? 1 : 0; }
  // ENet drops a peer that acknowledges nothing after 5 to 30 seconds; a
  // peer timeout above 0 replaces both bounds for every peer, now and later.
  void SetPeerTimeout(uint32_t ms) override;
  uint32_t PeerTimeout() const { return m_nPeerTimeoutMs; }

  // The port the host is bound to (0 without a host).
  uint16_t BoundPort() const;
  size_t MappedPeers() const { return m_peers.size(); }
  uint8_t m_bHosting = 0;
  uint8_t m_bAcceptJoins = 1;

 private:
  void TranslateEvent(const _ENetEvent& in, CTransportEvent& out);
  CENetPeer* MakePeer(_ENetPeer* peer);
  void ApplyPeerTimeout(_ENetPeer* peer) const;
  void Retire(CENetPeer* peer);
  void FreeAllPeers();

  std::map<_ENetPeer*, CENetPeer*> m_peers;
  CENetPeer* m_pClientPeer = nullptr;
  _ENetHost* m_pHost = nullptr;
  std::vector<std::unique_ptr<CENetPeer>> m_owned;
  std::vector<std::unique_ptr<CENetPeer>> m_retired;
  bool m_bInitialised = false;
  uint32_t m_nPeerTimeoutMs = 0;
  // A join that could not even start (no address, a name that does not
  // resolve): the next service reports it as a lost connection.
  bool m_bJoinFailed = false;
};
