// Restores text resources that were stored scrambled with the program's own key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vortan {

// The fixed 64-byte key that scrambles stored texts. The fixture generator
// carries its own copy of the same bytes, so both sides must change together.
extern const uint8_t kTextScrambleKey[64];

// True when the bytes carry the two-byte 0xFF 0xFF prefix of a scrambled text.
bool IsScrambledText(const uint8_t* data, size_t size);

// The text of `size` bytes: unscrambled when it has the prefix (the prefix is
// dropped and byte i is xor-ed with key byte i mod 64), else as stored.
std::string UnscrambleText(const uint8_t* data, size_t size);

}  // namespace vortan
