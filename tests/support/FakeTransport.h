// A scriptable back end for the transport: events are queued by the test, every packet sent is recorded per peer.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

namespace vortan::testing {

// A remote machine that records what was sent to it.
class FakePeer : public CTransportPeer {
 public:
  explicit FakePeer(std::string name = "10.0.0.9") : m_name(std::move(name)) {}
  struct Sent {
    uint8_t channel;
    uint32_t flags;
    std::vector<uint8_t> bytes;
    uint16_t Type() const { return bytes.size() >= 2 ? uint16_t(bytes[0] | bytes[1] << 8) : 0xFFFF; }
  };
  void Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) override {
    m_sent.push_back({channel, packet->m_nFlags, packet->m_bytes});
  }
  CTransportPacket* Receive() override { return nullptr; }
  size_t PeekSize() const override { return 0; }
  void Disconnect() override { ++m_nDisconnects; }
  void GetName(char* buffer, size_t size) const override {
    if (size == 0) return;
    const size_t n = m_name.size() < size - 1 ? m_name.size() : size - 1;
    m_name.copy(buffer, n);
    buffer[n] = 0;
  }
  // The control types sent on channel 1, in order.
  std::vector<uint16_t> ControlTypes() const {
    std::vector<uint16_t> types;
    for (const Sent& s : m_sent) {
      if (s.channel == 1) types.push_back(s.Type());
    }
    return types;
  }
  std::string m_name;
  std::vector<Sent> m_sent;
  int m_nDisconnects = 0;
};

// A back end whose Service hands out the events the test queued, one per
// call. The peers are the test's; the back end only points at them.
class FakeBackend : public CTransportBackend {
 public:
  struct Calls {
    int joins = 0, hosts = 0, closes = 0;
    int32_t lastSession = -2;
    std::vector<bool> opens;
    bool connected = false;
  };
  explicit FakeBackend(Calls* calls) : m_calls(calls) {}
  void Join(int32_t session, const char*) override {
    ++m_calls->joins;
    m_calls->lastSession = session;
  }
  bool IsConnected() const override { return m_calls->connected; }
  void Host(int32_t session, const char*) override {
    ++m_calls->hosts;
    m_calls->lastSession = session;
  }
  bool Service(CTransportEvent& event) override {
    if (m_events.empty()) return false;
    event = std::move(m_events.front());
    m_events.pop_front();
    return true;
  }
  void Close() override { ++m_calls->closes; }
  void SetOpen(bool open) override { m_calls->opens.push_back(open); }

  void Queue(int32_t kind, CTransportPeer* peer, uint8_t channel = 0, std::vector<uint8_t> bytes = {},
             uint32_t flags = CTransportPacket::kReliable) {
    CTransportEvent e;
    e.m_nKind = kind;
    e.m_pPeer = peer;
    e.m_nChannel = channel;
    if (kind == CTransportEvent::kReceive) {
      e.m_pPacket = std::make_unique<CTransportPacket>(bytes.data(), bytes.size(), flags);
    }
    m_events.push_back(std::move(e));
  }
  std::deque<CTransportEvent> m_events;
  Calls* m_calls;
};

}  // namespace vortan::testing
