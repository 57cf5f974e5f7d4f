// Fuzzes the two pause readers: the first byte picks the reader, the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/PausePackets.h"

// Feeds the payload to the request reader when the first byte is odd, otherwise to the state
// reader. Either must accept exactly its fixed size, and an accepted packet must build back to the
// same bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte, size - 1 would wrap to a huge length.
  if (size == 0) return 0;
  if (size > 64) size = 64;
  std::span<const uint8_t> payload(data + 1, size - 1);
  if (data[0] & 1) {
    vortan::PauseRequestPacket p;
    const bool read = vortan::ParsePauseRequest(payload, p);
    if (read != (payload.size() == vortan::kPauseRequestSize)) __builtin_trap();
    if (read && vortan::BuildPauseRequest(p) != std::vector<uint8_t>(payload.begin(), payload.end())) __builtin_trap();
  } else {
    vortan::PauseStatePacket p;
    const bool read = vortan::ParsePauseState(payload, p);
    if (read != (payload.size() == vortan::kPauseStateSize)) __builtin_trap();
    if (read && vortan::BuildPauseState(p) != std::vector<uint8_t>(payload.begin(), payload.end())) __builtin_trap();
  }
  return 0;
}
