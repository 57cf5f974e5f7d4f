// The lobby's transport peer: four packet queues between the game thread and the lobby thread, and the tunnel framing.
#pragma once

#include <SDL2/SDL_atomic.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "net/lobby/LobbyStream.h"
#include "net/transport/Transport.h"

namespace vortan::lobby {

// A tunnel frame's header: u32le payload length, u8 channel, three zero
// bytes of padding. A larger announced length than kMaxFramePayload ends
// the stream (its other end is another machine).
constexpr size_t kFrameHeaderSize = 8;
constexpr uint32_t kMaxFramePayload = 32u << 20;
void WriteFrameHeader(uint8_t* header, uint32_t length, uint8_t channel);

// What a read of frames ended with: the stream would block, ended or
// failed, or announced an oversized frame (the caller closes it).
enum class ReadOutcome { kDrained, kEnded, kOversized };

}  // namespace vortan::lobby

// One remote machine reached through a lobby tunnel. The game thread sends
// and receives through the four queues, each under its own spin lock held
// for one queue operation; the lobby thread alone reads and writes the
// stream (it is told by posted stream events), assembling received frames
// into packets. The back end owns the peer and frees it after the
// disconnect event that reported it.
class CLobbyPeer : public CTransportPeer {
 public:
  CLobbyPeer(uint32_t stream, vortan::lobby::IStreamEventPoster* poster, std::string jid);
  ~CLobbyPeer() override;
  CLobbyPeer(const CLobbyPeer&) = delete;
  CLobbyPeer& operator=(const CLobbyPeer&) = delete;

  // Game thread. Send queues the packet for channel 1 or 0 (another
  // channel is dropped) and posts a write event.
  void Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) override;
  // The head of receive queue 0, left in the queue (null when none).
  CTransportPacket* Receive() override;
  size_t PeekSize() const override;
  void Disconnect() override;
  void GetName(char* buffer, size_t size) const override;
  // The back end's extra operation; nothing in this back end.
  void Flush(int32_t) {}

  // Game thread: the heads of the receive queues, taken out.
  std::unique_ptr<CTransportPacket> TakeReceived1();
  std::unique_ptr<CTransportPacket> TakeReceived0();

  // Lobby thread: reads frames until the stream stops, queueing each
  // complete one (an empty channel-0 frame and other channels are dropped).
  vortan::lobby::ReadOutcome ReadFrames(vortan::lobby::ILobbyStream& stream);
  // Lobby thread: the head of send queue 1 or 0, taken out.
  std::unique_ptr<CTransportPacket> TakeSend(uint8_t channel);

  uint32_t Stream() const { return m_nStream; }
  const std::string& Jid() const { return m_sJid; }
  void ForgetStream() { m_nStream = 0; }

 private:
  using Queue = std::deque<std::unique_ptr<CTransportPacket>>;
  static void Push(Queue& q, SDL_SpinLock& lock, std::unique_ptr<CTransportPacket> p);
  static std::unique_ptr<CTransportPacket> Pop(Queue& q, SDL_SpinLock& lock);

  Queue m_send1, m_send0, m_receive1, m_receive0;
  uint32_t m_nStream = 0;
  vortan::lobby::IStreamEventPoster* m_pPoster = nullptr;
  std::string m_sJid;
  mutable SDL_SpinLock m_lockSend1 = 0, m_lockSend0 = 0, m_lockReceive1 = 0, m_lockReceive0 = 0;
  std::unique_ptr<CTransportPacket> m_pUnderWay;
  uint8_t m_nUnderWayChannel = 0;
  uint8_t m_header[vortan::lobby::kFrameHeaderSize] = {};
  size_t m_nHeaderBytes = 0;
};

namespace vortan::lobby {

// The bytes a stream did not yet accept, per stream, kept in order: once a
// stream has pending bytes everything later lies behind them. Lobby thread.
class CPendingWrites {
 public:
  // Keeps bytes [written, length) unless the write was whole; true when
  // something was kept.
  bool QueueUnwritten(uint32_t stream, const uint8_t* bytes, size_t length, uint32_t flags, size_t written,
                      StreamResult result);
  // Writes the stream's pending bytes first, then drains both send queues
  // of the peer (channel 1 first) as frames. A null peer writes only the
  // pending bytes.
  void Write(uint32_t stream, ILobbyStream& s, CLobbyPeer* peer);
  bool HasPending(uint32_t stream) const { return m_pending.count(stream) != 0; }
  size_t PendingSize(uint32_t stream) const;
  void Forget(uint32_t stream) { m_pending.erase(stream); }

 private:
  void WriteQueued(uint32_t stream, ILobbyStream& s, CLobbyPeer& peer, uint8_t channel);
  // Bytes written now; writes nothing new while older bytes wait.
  void WriteOrKeep(uint32_t stream, ILobbyStream& s, const uint8_t* bytes, size_t size, uint32_t flags, bool all);
  std::map<uint32_t, std::unique_ptr<CTransportPacket>> m_pending;
};

}  // namespace vortan::lobby
