// Fuzzes the tunnel frame assembler: a stream handing out the input in reads of one chosen size.
#include <algorithm>
#include <cstring>

#include "net/lobby/LobbyPeer.h"

namespace {

class Stream : public vortan::lobby::ILobbyStream {
 public:
  const uint8_t* data = nullptr;
  size_t size = 0, pos = 0, chunk = 1;
  vortan::lobby::StreamResult Read(uint8_t* buffer, size_t n, size_t& read) override {
    read = std::min({n, chunk, size - pos});
    std::memcpy(buffer, data + pos, read);
    pos += read;
    return read ? vortan::lobby::kStreamSuccess : vortan::lobby::kStreamBlock;
  }
  vortan::lobby::StreamResult Write(const uint8_t*, size_t, size_t& written) override {
    written = 0;
    return vortan::lobby::kStreamBlock;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Stream s;
  s.chunk = size_t(data[0]) + 1;
  s.data = data + 1;
  s.size = size - 1;
  CLobbyPeer peer(1, nullptr, "fuzz");
  // Every read event drains what the stream has; several events in a row
  // see the same framing state.
  for (int i = 0; i < 4 && peer.ReadFrames(s) == vortan::lobby::ReadOutcome::kDrained && s.pos < s.size; ++i) {
  }
  while (auto p = peer.TakeReceived1())
    if (!p->IsComplete()) __builtin_trap();
  while (peer.PeekSize() > 0)
    if (!peer.TakeReceived0()->IsComplete()) __builtin_trap();
  return 0;
}
