// The byte reader the action and movement fuzz targets share: it reads the
// fuzzer's input as little-endian numbers and answers 0 once the input ends,
// so every target can take as many values as it likes from any input.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vortan::fuzz {

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t U8() { return at < size ? data[at++] : 0; }
  uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
  int32_t I32() { return int32_t(uint32_t(U16()) | (uint32_t(U16()) << 16)); }
};

}  // namespace vortan::fuzz
