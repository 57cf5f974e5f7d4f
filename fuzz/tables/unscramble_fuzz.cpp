// Fuzzes text unscrambling: scrambling the result again must give the input back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/core/TextScramble.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = vortan::UnscrambleText(data, size);
  if (!vortan::IsScrambledText(data, size)) {
    if (text.size() != size) std::abort();
    return 0;
  }
  if (text.size() != size - 2) std::abort();
  for (size_t i = 0; i < text.size(); ++i)
    if (uint8_t(text[i] ^ vortan::kTextScrambleKey[i % 64]) != data[i + 2]) std::abort();
  return 0;
}
