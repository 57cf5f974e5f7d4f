// Linear congruential generator with 15-bit output.
#include "framework/core/Random.h"

namespace vortan {
namespace {
// Draws advance one shared state, wrapping modulo 2^32, unless a replacement source is set.
uint32_t g_state = 1;
int (*g_source)() = nullptr;
}

int Rand15() {
  if (g_source != nullptr) {
    const int v = g_source();
    return v < 0 ? 0 : (v > kRandMax ? kRandMax : v);
  }
  g_state = g_state * 214013u + 2531011u;
  // From state 1 the step gives 214013 + 2531011 = 2745024, so the draw is 41.
  return int((g_state >> 16) & 0x7FFF);
}

void SeedRand15(uint32_t seed) { g_state = seed; }

void SetRand15Source(int (*source)()) { g_source = source; }

}  // namespace vortan
