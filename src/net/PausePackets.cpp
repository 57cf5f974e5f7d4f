// Building and reading the pause packets field by field.
#include "net/PausePackets.h"

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"

namespace vortan {

// Turns the pause state and pause request into fixed-size payloads and back. Builder and parser
// must keep the same field order, since the bytes carry no tags.
std::vector<uint8_t> BuildPauseState(const PauseStatePacket& p) {
  ByteWriter w;
  w.u8(p.hardPaused);
  w.u8(p.paused);
  w.u32le(p.requester);
  w.u8(p.byUser);
  w.u8(p.show);
  w.u8(p.lock);
  return w.take();
}

std::vector<uint8_t> BuildPauseRequest(const PauseRequestPacket& p) {
  ByteWriter w;
  w.u8(p.byUser);
  w.u8(p.paused);
  return w.take();
}

bool ParsePauseState(std::span<const uint8_t> payload, PauseStatePacket& out) {
  // Checked before reading, so longer payloads are refused as well as shorter ones.
  if (payload.size() != kPauseStateSize) {
    LogWarn("pause state packet: %zu bytes instead of %zu; dropped", payload.size(), kPauseStateSize);
    return false;
  }
  ByteReader r(payload);
  PauseStatePacket p;
  if (!(r.u8(p.hardPaused) && r.u8(p.paused) && r.u32le(p.requester) && r.u8(p.byUser) && r.u8(p.show) &&
        r.u8(p.lock)))
    return false;
  // Fields are read into a local record first, so a failed read leaves the caller's untouched.
  out = p;
  return true;
}

bool ParsePauseRequest(std::span<const uint8_t> payload, PauseRequestPacket& out) {
  if (payload.size() != kPauseRequestSize) {
    LogWarn("pause request packet: %zu bytes instead of %zu; dropped", payload.size(), kPauseRequestSize);
    return false;
  }
  ByteReader r(payload);
  PauseRequestPacket p;
  // Same order as BuildPauseRequest: bytes 1, 0 mean asked by a player, resume.
  if (!(r.u8(p.byUser) && r.u8(p.paused))) return false;
  out = p;
  return true;
}

}  // namespace vortan
