// Fuzzes the reading of 'I' 'R' item-swap requests.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/ItemMoves.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) size = 256;
  std::vector<uint8_t> copy(data, data + size);
  vortan::ItemSwapRequest request;
  if (vortan::ParseItemSwapRequest(copy, request)) {
    // What was read writes back to the same bytes.
    if (vortan::BuildItemSwapRequest(request) != copy) __builtin_trap();
  }
  return 0;
}
