// Fuzzes the ACM decoder: header, every column code and the transform, read in uneven pieces.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/AcmSeam.h"

namespace {

struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int32_t Read(void* user, void* buffer, int32_t bytes) {
  auto* s = static_cast<Source*>(user);
  size_t n = std::min(size_t(bytes), s->size - s->pos);
  if (n) std::memcpy(buffer, s->data + s->pos, n);
  s->pos += n;
  return int32_t(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Source source{data, size, 0};
  int32_t channels = 0, rate = 0, samples = 0;
  AcmStream* s = AudioStreamOpen(Read, &source, &channels, &rate, &samples);
  if (s == nullptr) return 0;
  // Zeros past the end decode until the header's count is reached, which may
  // be billions of samples: a megabyte of output shows every path.
  std::vector<uint8_t> out(4099);
  size_t total = 0;
  for (int32_t request = 1; total < (1u << 20); request = request * 7 % 4099 + 1) {
    int32_t n = AcmReadSamples(s, out.data(), request);
    if (n == 0 && request >= 2) break;
    total += size_t(n);
  }
  AcmClose(s);
  return 0;
}
