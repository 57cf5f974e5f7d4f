// The lobby's transport peer: its queues, the frame assembly and the ordered writes of a tunnel stream.
#include "net/lobby/LobbyPeer.h"

#include <cstring>

namespace vortan::lobby {

// Moves packets between a peer's queues and a byte stream, as frames of a small header and a
// payload. Outgoing packets wait in a send queue per channel until CPendingWrites::Write takes
// them out, frames them and keeps whatever the stream would not accept. Incoming bytes pass
// through ReadFrames, which rebuilds packets and puts them in the receive queues. Each queue has
// its own spin lock, but the half-read frame and the kept bytes have none, so reads of one peer
// must not overlap, nor writes through one CPendingWrites.
StreamResult ReadAll(ILobbyStream& stream, uint8_t* buffer, size_t size, size_t& read) {
  read = 0;
  StreamResult result = kStreamSuccess;
  while (read < size) {
    size_t n = 0;
    result = stream.Read(buffer + read, size - read, n);
    read += n;
    if (result != kStreamSuccess) break;
    if (n == 0) {
      result = kStreamBlock;
      break;
    }
  }
  return result;
}

StreamResult WriteAll(ILobbyStream& stream, const uint8_t* bytes, size_t size, size_t& written) {
  written = 0;
  StreamResult result = kStreamSuccess;
  while (written < size) {
    size_t n = 0;
    result = stream.Write(bytes + written, size - written, n);
    written += n;
    if (result != kStreamSuccess) break;
    // A success that moved no bytes counts as would-block; otherwise this loop could spin on a
    // stream that makes no progress.
    if (n == 0) {
      result = kStreamBlock;
      break;
    }
  }
  return result;
}

// The length is stored lowest byte first, whatever the machine's byte order: 300 becomes 2C 01 00
// 00. ReadFrames puts it together the same way and ignores the three zero bytes at the end.
void WriteFrameHeader(uint8_t* header, uint32_t length, uint8_t channel) {
  header[0] = uint8_t(length);
  header[1] = uint8_t(length >> 8);
  header[2] = uint8_t(length >> 16);
  header[3] = uint8_t(length >> 24);
  header[4] = channel;
  header[5] = header[6] = header[7] = 0;
}

}  // namespace vortan::lobby

using namespace vortan::lobby;

CLobbyPeer::CLobbyPeer(uint32_t stream, IStreamEventPoster* poster, std::string jid)
    : m_nStream(stream), m_pPoster(poster), m_sJid(std::move(jid)) {}

CLobbyPeer::~CLobbyPeer() = default;

void CLobbyPeer::Push(Queue& q, SDL_SpinLock& lock, std::unique_ptr<CTransportPacket> p) {
  SDL_AtomicLock(&lock);
  q.push_back(std::move(p));
  SDL_AtomicUnlock(&lock);
}

// Null means the queue was empty, which is what ends the loop in WriteQueued.
std::unique_ptr<CTransportPacket> CLobbyPeer::Pop(Queue& q, SDL_SpinLock& lock) {
  std::unique_ptr<CTransportPacket> p;
  SDL_AtomicLock(&lock);
  if (!q.empty()) {
    p = std::move(q.front());
    q.pop_front();
  }
  SDL_AtomicUnlock(&lock);
  return p;
}

void CLobbyPeer::Send(std::unique_ptr<CTransportPacket> packet, uint8_t channel) {
  if (m_nStream == 0 || !packet || channel > 1) return;
  if (packet->Size() > kMaxFramePayload) return;  // the other end would close the stream
  if (channel == 1)
    Push(m_send1, m_lockSend1, std::move(packet));
  else
    Push(m_send0, m_lockSend0, std::move(packet));
  // Posted after the push, so that a write started by this event finds the packet in its queue.
  if (m_pPoster) m_pPoster->PostStreamEvent(m_nStream, kEventWrite, 0);
}

// The packet stays owned by the queue. The pointer holds after the lock is released only until
// TakeReceived0 removes that packet, so the two calls belong on the same thread.
CTransportPacket* CLobbyPeer::Receive() {
  SDL_AtomicLock(&m_lockReceive0);
  CTransportPacket* head = m_receive0.empty() ? nullptr : m_receive0.front().get();
  SDL_AtomicUnlock(&m_lockReceive0);
  return head;
}

size_t CLobbyPeer::PeekSize() const {
  SDL_AtomicLock(&m_lockReceive0);
  const size_t size = m_receive0.empty() ? 0 : m_receive0.front()->Size();
  SDL_AtomicUnlock(&m_lockReceive0);
  return size;
}

void CLobbyPeer::Disconnect() {
  if (m_nStream != 0 && m_pPoster) m_pPoster->PostStreamEvent(m_nStream, kEventClose, 0);
}

void CLobbyPeer::GetName(char* buffer, size_t size) const {
  // Exactly size - 1 bytes: what fits of the name, then zeros; a cut name
  // has no zero after it.
  if (buffer == nullptr || size == 0) return;
  static constexpr char kName[] = "jingle";
  const size_t count = size - 1;
  for (size_t i = 0; i < count; ++i) buffer[i] = i < sizeof kName - 1 ? kName[i] : '\0';
}

std::unique_ptr<CTransportPacket> CLobbyPeer::TakeReceived1() { return Pop(m_receive1, m_lockReceive1); }
std::unique_ptr<CTransportPacket> CLobbyPeer::TakeReceived0() { return Pop(m_receive0, m_lockReceive0); }

std::unique_ptr<CTransportPacket> CLobbyPeer::TakeSend(uint8_t channel) {
  return channel == 1 ? Pop(m_send1, m_lockSend1) : Pop(m_send0, m_lockSend0);
}

// A frame may arrive over several calls: the header bytes so far and the packet under way live in
// members, and the next call goes on where this one stopped. Success goes round for another frame,
// so one call can deliver many.
ReadOutcome CLobbyPeer::ReadFrames(ILobbyStream& stream) {
  for (;;) {
    StreamResult result;
    if (!m_pUnderWay) {
      size_t n = 0;
      result = ReadAll(stream, m_header + m_nHeaderBytes, kFrameHeaderSize - m_nHeaderBytes, n);
      m_nHeaderBytes += n;
      if (m_nHeaderBytes == kFrameHeaderSize) {
        const uint32_t length = uint32_t(m_header[0]) | uint32_t(m_header[1]) << 8 | uint32_t(m_header[2]) << 16 |
                                uint32_t(m_header[3]) << 24;
        // Tested before the packet is allocated, so a huge announced length costs no memory. The
        // full header is kept, and a further call gives the same answer without reading.
        if (length > kMaxFramePayload) return ReadOutcome::kOversized;
        m_pUnderWay = CTransportPacket::Sized(length, 0);
        m_nUnderWayChannel = m_header[4];
        m_nHeaderBytes = 0;
      }
    } else {
      // The header was finished in an earlier call; success lets the payload step below run.
      result = kStreamSuccess;
    }
    if (m_pUnderWay && result == kStreamSuccess) {
      CTransportPacket& p = *m_pUnderWay;
      size_t n = 0;
      result = ReadAll(stream, p.m_bytes.data() + p.m_nFilled, p.Size() - p.m_nFilled, n);
      p.m_nFilled += n;
      if (p.IsComplete()) {
        // PeekSize answers 0 for an empty channel-0 packet as for an empty
        // queue, so one would hold up the packets behind it: it is dropped,
        // as is any channel but 0 and 1.
        if (m_nUnderWayChannel == 1)
          Push(m_receive1, m_lockReceive1, std::move(m_pUnderWay));
        else if (m_nUnderWayChannel == 0 && p.Size() > 0)
          Push(m_receive0, m_lockReceive0, std::move(m_pUnderWay));
        // Frees a dropped packet and makes the next pass start with a header.
        m_pUnderWay.reset();
      }
    }
    // An error ends this read only; the end of the stream ends the tunnel.
    if (result == kStreamEnd) return ReadOutcome::kEnded;
    if (result == kStreamBlock || result == kStreamError) return ReadOutcome::kDrained;
  }
}

namespace vortan::lobby {

// Keeps the bytes from `written` on, behind those already waiting for the stream, and tells
// whether it kept any. With 8 bytes waiting and none of 100 written, the new packet holds 108. The
// joined packet carries the flags of the latest call.
bool CPendingWrites::QueueUnwritten(uint32_t stream, const uint8_t* bytes, size_t length, uint32_t flags,
                                    size_t written, StreamResult result) {
  if (result != kStreamBlock && written == length) return false;
  if (written >= length) return false;  // a would-block after the last byte keeps nothing
  auto& slot = m_pending[stream];
  const size_t rest = length - written;
  const size_t old = slot ? slot->Size() : 0;
  auto packet = CTransportPacket::Sized(old + rest, flags);
  if (slot) packet->Append(slot->Data(), old);
  packet->Append(bytes + written, rest);
  slot = std::move(packet);
  return true;
}

size_t CPendingWrites::PendingSize(uint32_t stream) const {
  auto it = m_pending.find(stream);
  return it == m_pending.end() ? 0 : it->second->Size();
}

void CPendingWrites::WriteOrKeep(uint32_t stream, ILobbyStream& s, const uint8_t* bytes, size_t size,
                                 uint32_t flags, bool all) {
  size_t written = 0;
  // Stays so when older bytes wait: with nothing written and a would-block result, QueueUnwritten
  // keeps the whole piece.
  StreamResult result = kStreamBlock;
  // Behind bytes that still wait nothing new may reach the stream.
  if (!HasPending(stream)) {
    if (all) {
      result = WriteAll(s, bytes, size, written);
    } else {
      result = s.Write(bytes, size, written);
    }
  }
  QueueUnwritten(stream, bytes, size, flags, written, result);
}

void CPendingWrites::WriteQueued(uint32_t stream, ILobbyStream& s, CLobbyPeer& peer, uint8_t channel) {
  // Goes on after the stream blocks: the remaining packets then move into the pending bytes,
  // header before payload, so frames stay whole and in order.
  while (auto packet = peer.TakeSend(channel)) {
    uint8_t header[kFrameHeaderSize];
    WriteFrameHeader(header, uint32_t(packet->Size()), channel);
    WriteOrKeep(stream, s, header, sizeof header, 0, false);
    WriteOrKeep(stream, s, packet->Data(), packet->Size(), packet->m_nFlags, true);
  }
}

void CPendingWrites::Write(uint32_t stream, ILobbyStream& s, CLobbyPeer* peer) {
  auto it = m_pending.find(stream);
  if (it != m_pending.end()) {
    // Taken out of the map before the write, because QueueUnwritten appends to what it finds
    // there. If 40 of 100 bytes go out, 60 are kept; with the old entry in place it would be 160,
    // sending bytes twice.
    std::unique_ptr<CTransportPacket> pending = std::move(it->second);
    m_pending.erase(it);
    size_t written = 0;
    const StreamResult result = WriteAll(s, pending->Data(), pending->Size(), written);
    if (written < pending->Size() || result == kStreamBlock)
      QueueUnwritten(stream, pending->Data(), pending->Size(), pending->m_nFlags, written, result);
  }
  // Without a peer, only the bytes kept earlier are flushed.
  if (peer == nullptr) return;
  // Channel 1 is emptied first, so its waiting packets go out ahead of those on channel 0.
  WriteQueued(stream, s, *peer, 1);
  WriteQueued(stream, s, *peer, 0);
}

}  // namespace vortan::lobby
