// The program's one random generator: seedable, 15-bit values 0..32767.
#pragma once

#include <cstdint>

namespace vortan {

constexpr int kRandMax = 0x7FFF;

// Every draw of the program comes from here; the C library's rand() is never
// called, so a seed reproduces a run on any platform.
int Rand15();
void SeedRand15(uint32_t seed);
// Replaces the generator for tests: each draw comes from `source`, clamped
// to 0..32767, until it is given back with nullptr.
void SetRand15Source(int (*source)());

}  // namespace vortan
