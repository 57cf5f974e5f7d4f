// What the message handler sends through and receives from: a recording stand-in and a framed socket-pair transport.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One packet as the transport carries it: its kind letter, subtype and bytes.
// Who sent it is the transport's knowledge (its peer), never the packet's.
struct CNetPacket {
  char kind = 0;
  uint8_t subtype = 0;
  std::vector<uint8_t> payload;
};

// The link to the other machines of a session. Received packets wait in the
// inbox until a receiver takes them: the blocking waits take the ones they
// wait for and leave the rest for the frame's own dispatch.
class INetTransport {
 public:
  virtual ~INetTransport() = default;
  // Sends to every other machine; false when it could not be sent.
  virtual bool Send(char kind, uint8_t subtype, std::span<const uint8_t> payload) = 0;
  // Reads what arrives within timeoutMs into the inbox; false once the link
  // is gone (what arrived before stays in the inbox).
  virtual bool Poll(int timeoutMs) = 0;
  virtual bool Connected() const = 0;
  // Ends the link (a dropped player); what waited in the inbox is dropped.
  virtual void Close() { m_inbox.clear(); }

  // The oldest waiting packet of that kind and subtype (or of any kind),
  // taken out of the inbox.
  std::optional<CNetPacket> Take(char kind, uint8_t subtype);
  std::optional<CNetPacket> TakeNext();
  // The oldest 'S' 'S' sync signal carrying the two bytes (a, b).
  bool TakeSync(char a, char b);

  // Player ID of the machine at the other end; every received packet is
  // from it.
  int32_t m_nPeerPlayerId = 0;
  std::deque<CNetPacket> m_inbox;
};

// The stand-in without a link: each send is recorded as a line
// "kind subtype size", nothing is ever received.
class CRecordingNetTransport : public INetTransport {
 public:
  bool Send(char kind, uint8_t subtype, std::span<const uint8_t> payload) override;
  bool Poll(int) override { return true; }
  bool Connected() const override { return true; }
  std::vector<std::string> m_sent;
};

// Two machines joined by a connected Unix stream socket (one end of a
// socket pair each). Every packet is framed as u8 kind, u8 subtype, u32
// length (little-endian) and that many bytes. The transport opens and
// listens on nothing: it only uses the socket it is given, which must be a
// Unix-domain socket. A frame longer than kMaxPayload breaks the link.
class CSocketPairTransport : public INetTransport {
 public:
  static constexpr uint32_t kMaxPayload = 1u << 20;
  static constexpr size_t kFrameHeader = 6;
  // Takes the descriptor (closed with the transport); peer is the other
  // end's player ID.
  CSocketPairTransport(int fd, int32_t peerPlayerId);
  ~CSocketPairTransport() override;
  CSocketPairTransport(const CSocketPairTransport&) = delete;
  CSocketPairTransport& operator=(const CSocketPairTransport&) = delete;

  // Whether fd is an open Unix-domain stream socket.
  static bool IsUnixStreamSocket(int fd);

  bool Send(char kind, uint8_t subtype, std::span<const uint8_t> payload) override;
  bool Poll(int timeoutMs) override;
  bool Connected() const override { return m_fd >= 0; }
  void Close() override;

 private:
  void ParseFrames();
  void CloseSocket();  // keeps the inbox
  int m_fd = -1;
  std::vector<uint8_t> m_buffer;  // bytes of a frame not yet complete
};

namespace vortan {
// Frames one packet as the socket-pair transport sends it.
std::vector<uint8_t> FrameNetPacket(char kind, uint8_t subtype, std::span<const uint8_t> payload);
}  // namespace vortan
