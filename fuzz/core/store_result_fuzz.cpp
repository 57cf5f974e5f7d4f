// The store platform's call-result records: any bytes, any size, any call kind are read or refused, never overrun.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/StoreBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const int32_t kKinds[] = {3401, 3402, 3403, 3404, 0, -1};
  int32_t kind = kKinds[data[0] % 6];
  // A copy of exactly the remaining bytes, so an overrun meets the end of
  // the allocation.
  std::vector<uint8_t> record(data + 1, data + size);
  vortan::StoreCallResult result;
  bool ok = vortan::ReadStoreCallResult(kind, record.data(), record.size(), result);
  if (!ok && (result.result != 0 || result.itemId != 0 || result.queryHandle != 0)) __builtin_trap();
  return 0;
}
