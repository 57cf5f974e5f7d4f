// Fuzz target: the DXT decoder on random sizes, formats and block bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/draw/Dxt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  // Two size bytes (up to 64 x 64, 0 and odd sizes included) and a format byte.
  const int32_t w = data[0] % 65, h = data[1] % 65;
  static const int32_t kFormats[] = {7, 9, 11, 8, 0};
  const int32_t format = kFormats[data[2] % 5];
  std::vector<uint8_t> out;
  vortan::DecodeDXTImage(w, h, format, data + 3, size - 3, out);
  return 0;
}
