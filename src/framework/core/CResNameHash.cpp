// The home-slot hash of the resource-name cache.
#include "framework/core/CResNameHash.h"

namespace vortan {

uint32_t ResNameHashSlot(const CString& upperName, int32_t slotCount) {
  static constexpr uint32_t kMultipliers[8] = {2, 3, 5, 7, 11, 13, 17, 19};
  const uint32_t n = uint32_t(slotCount);
  uint32_t sum = 0, product = 1;
  const char* key = upperName.GetString();
  for (int i = 0; i < 8 && key[i] != '\0'; ++i) {
    // Bytes from 0x80 up are taken as negative chars widened, which makes
    // them large unsigned numbers; stored names rely on the same slots.
    uint32_t c = uint32_t(int32_t(int8_t(key[i])));
    uint32_t t = (c % 47u) * kMultipliers[i];
    sum += t;
    product *= t % n;
  }
  return (product + sum) % n;
}

}  // namespace vortan
