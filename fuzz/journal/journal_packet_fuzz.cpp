// Fuzzes the reading of 'j' payloads: the first byte is the subtype, the rest the payload.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "game/Journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size > 4096) size = 4096;
  std::vector<uint8_t> copy(data + 1, data + size);
  vortan::JournalPacket packet;
  if (vortan::ParseJournalPayload(data[0], copy, packet)) {
    // What was read writes back to the same bytes.
    packet.subtype = data[0];
    if (vortan::BuildJournalPayload(packet) != copy) __builtin_trap();
  }
  return 0;
}
