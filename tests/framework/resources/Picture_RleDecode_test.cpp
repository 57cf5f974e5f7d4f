// The run-length decoder of animation frames against a byte-at-a-time reference, over streams long enough for its many-bytes-a-step path.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framework/resources/BamResource.h"

namespace {

// The plain reading: a byte other than the run index is one pixel; the run
// index and the next byte are count + 1 pixels of the run index, cut at the
// frame's end; input that ends before the frame is full fails.
bool Reference(const std::vector<uint8_t>& in, uint8_t key, std::vector<uint8_t>& out) {
  size_t i = 0, o = 0;
  while (o < out.size()) {
    if (i >= in.size()) return false;
    if (in[i] != key) {
      out[o++] = in[i++];
      continue;
    }
    if (i + 1 >= in.size()) return false;
    for (size_t n = size_t(in[i + 1]) + 1; n > 0 && o < out.size(); --n) out[o++] = key;
    i += 2;
  }
  return true;
}

TEST(PictureRleDecode, AgreesWithTheByteAtATimeReading) {
  uint32_t seed = 2024;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const uint8_t key = trial % 3 == 0 ? 0 : uint8_t(next());
    // Runs short and long (past 16, up to 256), literal stretches of every
    // length, a run or a lone run index at the very end.
    std::vector<uint8_t> in;
    const size_t length = 1 + next() % 300;
    while (in.size() < length) {
      if (next() % 4 == 0) {
        in.push_back(key);
        in.push_back(uint8_t(next() % 5 == 0 ? next() : next() % 20));
      } else {
        uint8_t b = uint8_t(next());
        in.push_back(b == key ? uint8_t(b + 1) : b);
      }
    }
    if (trial % 7 == 0) in.push_back(key);  // a run without its count
    // Frames shorter than, equal to and longer than what the stream holds.
    for (size_t pixels : {size_t(next() % 400), size_t(16), size_t(17), size_t(1000)}) {
      std::vector<uint8_t> want(pixels, 0xEE), got(pixels, 0xEE);
      const bool ok = Reference(in, key, want);
      ASSERT_EQ(vortan::DecodeRleFrame(in.data(), in.size(), key, got.data(), pixels), ok)
          << "trial " << trial << ", " << pixels << " pixels";
      if (ok) {
        ASSERT_EQ(got, want) << "trial " << trial << ", " << pixels << " pixels";
      }
    }
  }
}

}  // namespace
