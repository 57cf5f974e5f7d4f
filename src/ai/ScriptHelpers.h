// Small helpers that triggers and actions share: flag tables, the scaled draw, the kit word, an empty resource holder.
#pragma once

#include <cstdint>

#include "framework/core/CResRef.h"
#include "framework/core/Random.h"

namespace vortan {

// Entry n of a 10-entry table of flags is set. Indexes outside 0..9 answer
// false: a negative one would read before the table.
inline bool IsFlagSetAt(const int32_t (&flags)[10], int32_t n) { return n >= 0 && n <= 9 && flags[n] != 0; }

// A draw scaled into 0..n-1 (n > 0): ((rand AND 0x7FFF) x n) >> 15, in 64 bits.
inline int32_t RandomBelow(int32_t n) { return int32_t((int64_t(Rand15() & 0x7FFF) * n) >> 15); }

// A creature's 32-bit kit from its two 16-bit halves, the first the high one.
inline uint32_t KitWord(uint16_t first, uint16_t second) { return (uint32_t(first) << 16) | second; }

}  // namespace vortan

// Three 16-bit -1 values, an empty resource name and a 32-bit -1.
struct CResRefHolder {
  int16_t m_values[3] = {-1, -1, -1};
  CResRef m_resRef;
  int32_t m_nValue = -1;
};
