// The recording stand-in and the framed socket-pair transport.
#include "net/NetTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "framework/core/Log.h"

// Received bytes collect in a buffer, become whole packets in an inbox, and leave it when a
// receiver takes them by kind and subtype, by age, or as a sync signal. Poll drains the
// non-blocking socket and hands the bytes to ParseFrames, while Send writes a whole frame before
// it reports success. A broken link closes the descriptor but keeps the inbox, so packets that
// arrived earlier can still be taken.
std::optional<CNetPacket> INetTransport::Take(char kind, uint8_t subtype) {
  for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
    if (it->kind != kind || it->subtype != subtype) continue;
    CNetPacket p = std::move(*it);
    m_inbox.erase(it);
    return p;
  }
  return std::nullopt;
}

std::optional<CNetPacket> INetTransport::TakeNext() {
  if (m_inbox.empty()) return std::nullopt;
  CNetPacket p = std::move(m_inbox.front());
  m_inbox.pop_front();
  return p;
}

bool INetTransport::TakeSync(char a, char b) {
  for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
    // The size test stands before the two index reads, so a shorter payload is skipped without
    // being read.
    if (it->kind != 'S' || it->subtype != 'S' || it->payload.size() != 2 || it->payload[0] != uint8_t(a) ||
        it->payload[1] != uint8_t(b))
      continue;
    m_inbox.erase(it);
    return true;
  }
  return false;
}

bool CRecordingNetTransport::Send(char kind, uint8_t subtype, std::span<const uint8_t> payload) {
  char line[48];
  std::snprintf(line, sizeof line, "%c %c %zu", kind, char(subtype), payload.size());
  m_sent.push_back(line);
  return true;
}

namespace vortan {
std::vector<uint8_t> FrameNetPacket(char kind, uint8_t subtype, std::span<const uint8_t> payload) {
  std::vector<uint8_t> frame;
  frame.reserve(CSocketPairTransport::kFrameHeader + payload.size());
  frame.push_back(uint8_t(kind));
  frame.push_back(subtype);
  const auto n = uint32_t(payload.size());
  // Lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) frame.push_back(uint8_t(n >> (8 * i)));
  frame.insert(frame.end(), payload.begin(), payload.end());
  return frame;
}
}  // namespace vortan

CSocketPairTransport::CSocketPairTransport(int fd, int32_t peerPlayerId) : m_fd(fd) {
  m_nPeerPlayerId = peerPlayerId;
  if (m_fd >= 0) {
    // Poll's receive loop ends on EAGAIN; a blocking socket would hang it once drained.
    fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    fcntl(m_fd, F_SETFD, FD_CLOEXEC);
  }
}

CSocketPairTransport::~CSocketPairTransport() { CloseSocket(); }

void CSocketPairTransport::Close() {
  INetTransport::Close();
  CloseSocket();
}

void CSocketPairTransport::CloseSocket() {
  // The -1 set below keeps a second call, such as the destructor's after Close, from closing the
  // descriptor twice.
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
  m_buffer.clear();
}

bool CSocketPairTransport::IsUnixStreamSocket(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) == -1) return false;
  int domain = 0, type = 0;
  socklen_t len = sizeof domain;
  if (getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &len) != 0 || domain != AF_UNIX) return false;
  len = sizeof type;
  return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_STREAM;
}

bool CSocketPairTransport::Send(char kind, uint8_t subtype, std::span<const uint8_t> payload) {
  if (m_fd < 0 || payload.size() > kMaxPayload) return false;
  const std::vector<uint8_t> frame = vortan::FrameNetPacket(kind, subtype, payload);
  size_t done = 0;
  while (done < frame.size()) {
    // The kernel may take part of the frame; done marks where the next round resumes. MSG_NOSIGNAL
    // turns a vanished peer into an error return instead of SIGPIPE.
    const ssize_t n = send(m_fd, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The peer reads slowly: wait for room, but not for ever.
      pollfd p{m_fd, POLLOUT, 0};
      // Each wait lasts at most five seconds. On a timeout the link is closed, since a half-sent
      // frame would put the peer's parsing out of step.
      if (poll(&p, 1, 5000) > 0) continue;
    }
    vortan::LogWarn("session transport: send failed, the link is closed");
    CloseSocket();
    return false;
  }
  return true;
}

bool CSocketPairTransport::Poll(int timeoutMs) {
  if (m_fd < 0) return false;
  pollfd p{m_fd, POLLIN, 0};
  // poll would block without limit on a negative timeout, so one counts as no wait.
  const int ready = poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
  if (ready <= 0) return true;
  uint8_t chunk[8192];
  for (;;) {
    const ssize_t n = recv(m_fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      m_buffer.insert(m_buffer.end(), chunk, chunk + n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    ParseFrames();  // what came before the end still counts
    CloseSocket();
    return false;
  }
  ParseFrames();
  // ParseFrames may have closed the socket over an oversized frame.
  return m_fd >= 0;
}

void CSocketPairTransport::ParseFrames() {
  size_t at = 0;
  while (m_buffer.size() - at >= kFrameHeader) {
    const uint8_t* h = m_buffer.data() + at;
    const uint32_t n = uint32_t(h[2]) | uint32_t(h[3]) << 8 | uint32_t(h[4]) << 16 | uint32_t(h[5]) << 24;
    if (n > kMaxPayload) {
      vortan::LogWarn("session transport: a frame of %u bytes; the link is closed", n);
      CloseSocket();
      // CloseSocket has emptied the buffer, so the erase after the loop must not run with the old
      // offset.
      return;
    }
    // With 10 bytes buffered and n = 5, only 4 payload bytes are there, so the frame waits for a
    // later Poll.
    if (m_buffer.size() - at - kFrameHeader < n) break;
    CNetPacket p;
    p.kind = char(h[0]);
    p.subtype = h[1];
    p.payload.assign(h + kFrameHeader, h + kFrameHeader + n);
    m_inbox.push_back(std::move(p));
    at += kFrameHeader + n;
  }
  m_buffer.erase(m_buffer.begin(), m_buffer.begin() + long(at));
}
