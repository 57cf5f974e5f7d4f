// Linear congruential generator with 15-bit output.
#include "framework/core/Random.h"

namespace vortan {
namespace {
uint32_t g_state = 1;
}

int Rand15() {
  g_state = g_state * 214013u + 2531011u;
  return int((g_state >> 16) & 0x7FFF);
}

void SeedRand15(uint32_t seed) { g_state = seed; }

}  // namespace vortan
