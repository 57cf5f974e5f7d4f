// The interface between the transport and its network back ends: packets, events, peers and the back end itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// One packet on its way in or out. A packet built by the transport is
// allocated whole; one that a back end assembles from a stream is filled
// piece by piece and complete once the filled count reaches the size.
class CTransportPacket {
 public:
  static constexpr uint32_t kReliable = 0x200;

  CTransportPacket() = default;
  CTransportPacket(const uint8_t* bytes, size_t size, uint32_t flags)
      : m_nFlags(flags), m_bytes(bytes, bytes + size), m_nFilled(size) {}
  // An empty packet of `size` bytes to be filled with Append.
  static std::unique_ptr<CTransportPacket> Sized(size_t size, uint32_t flags);

  // Appends bytes; false (nothing appended) when they would pass the size.
  bool Append(const uint8_t* bytes, size_t size);
  bool IsComplete() const { return m_nFilled == m_bytes.size(); }
  const uint8_t* Data() const { return m_bytes.data(); }
  size_t Size() const { return m_bytes.size(); }

  uint32_t m_nFlags = 0;
  std::vector<uint8_t> m_bytes;
  size_t m_nFilled = 0;
};

class CTransportPeer;

// What one service of a back end reports. The packet belongs to the event
// until its handler takes it.
struct CTransportEvent {
  enum Kind : int32_t { kNone = 0, kConnect = 1, kDisconnect = 2, kReceive = 3 };
  int32_t m_nKind = kNone;
  CTransportPeer* m_pPeer = nullptr;  // owned by the back end
  uint8_t m_nChannel = 0;
  uint32_t m_nData = 0;
  std::unique_ptr<CTransportPacket> m_pPacket;
};

// One remote machine as a back end reaches it. Peers belong to their back
// end: it frees them when they disconnect (after the event that reported
// it) or when it closes.
class CTransportPeer {
 public:
  virtual ~CTransportPeer() = default;
  // Sends the packet on the channel; the peer consumes it.
  virtual void Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) = 0;
  // The first queued packet (null when none) and its size (0 when none).
  virtual CTransportPacket* Receive() = 0;
  virtual size_t PeekSize() const = 0;
  virtual void Disconnect() = 0;
  // A text naming the remote end, zero-terminated in the buffer.
  virtual void GetName(char* buffer, size_t size) const = 0;
};

// A network back end of the transport.
class CTransportBackend {
 public:
  virtual ~CTransportBackend() = default;
  // Connects to session n of the session list as a client.
  virtual void Join(int32_t session, const char* text) = 0;
  virtual bool IsConnected() const = 0;
  // Opens session n as its host; the text is the local player's name.
  virtual void Host(int32_t session, const char* text) = 0;
  // Handles pending network work once and reports at most one event.
  virtual bool Service(CTransportEvent& event) = 0;
  virtual void Close() = 0;
  virtual void RequestSessionInfo(int32_t session) { (void)session; }
  // Accept joining connections (true) or refuse them.
  virtual void SetOpen(bool open) = 0;
  virtual void SetGameType(const char* text) { (void)text; }
  virtual bool IsReady() const { return true; }
  // How long a silent peer is kept before the back end itself lets it go;
  // 0 leaves the back end's own limit. The session above decides when a
  // player is gone (its keep-alive silence, its waits' client time-out), so
  // the application sets this beyond the longest of them.
  virtual void SetPeerTimeout(uint32_t ms) { (void)ms; }
};
