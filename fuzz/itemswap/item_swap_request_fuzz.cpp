// Fuzzes the reading of 'I' 'R' item-swap requests and of the owner's 'I' 'r' answers.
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
  vortan::ItemMoveResult answer;
  if (vortan::ParseItemMoveResult(copy, answer)) {
    // An answer read is exactly as long as its fields; a refusal carries no item.
    const size_t item = answer.hasItem ? 13u + answer.nameLength : 0;
    const size_t expected = answer.success == 1 ? 1 + 1 + item + 4 : 1 + 4;
    if (expected != size || (answer.success == 0 && answer.hasItem)) __builtin_trap();
    if (answer.hasItem && (answer.nameLength == 0 || answer.nameLength > 8)) __builtin_trap();
  }
  return 0;
}
