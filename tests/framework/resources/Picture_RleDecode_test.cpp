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

// Each test runs the decoder with the processor's wide byte operations
// (where it has them) and with the plain paths.
struct BothPaths {
  ~BothPaths() { vortan::SetWidePixelPaths(true); }
  static constexpr bool kModes[] = {true, false};
};

TEST(PictureRleDecode, AgreesWithTheByteAtATimeReading) {
  BothPaths paths;
  for (const bool wide : BothPaths::kModes) {
  vortan::SetWidePixelPaths(wide);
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
          << "trial " << trial << ", " << pixels << " pixels, wide " << wide;
      if (ok) {
        ASSERT_EQ(got, want) << "trial " << trial << ", " << pixels << " pixels, wide " << wide;
      }
    }
  }
  }
}

// The decoder takes 64 input bytes at a time; a run index at every place of
// such a block (its last byte too, whose count byte starts the next block),
// followed by counts that equal the run index, short and long runs, and
// frames that end inside the run or one pixel after it.
TEST(PictureRleDecode, RunsAtEveryPlaceOfAnInputBlock) {
  BothPaths paths;
  for (const bool wide : BothPaths::kModes) {
  vortan::SetWidePixelPaths(wide);
  for (const uint8_t key : {uint8_t(0), uint8_t(7)}) {
    for (size_t at = 0; at < 140; ++at) {
      for (const uint8_t count : {uint8_t(0), key, uint8_t(15), uint8_t(16), uint8_t(63), uint8_t(64), uint8_t(255)}) {
        std::vector<uint8_t> in;
        for (size_t k = 0; k < at; ++k) in.push_back(uint8_t(k % 5 == 0 && key != 1 ? 1 : 9 + k % 200));
        in.push_back(key);
        in.push_back(count);
        // A second run right after the first, then literals to spare.
        in.push_back(key);
        in.push_back(key);
        for (size_t k = 0; k < 100; ++k) in.push_back(uint8_t(11 + k % 90));
        const size_t decoded = at + size_t(count) + 1 + size_t(key) + 1;
        for (size_t pixels : {decoded + 100, decoded, at + 1, at + size_t(count) / 2 + 1, size_t(400)}) {
          std::vector<uint8_t> want(pixels, 0xEE), got(pixels, 0xEE);
          const bool ok = Reference(in, key, want);
          ASSERT_EQ(vortan::DecodeRleFrame(in.data(), in.size(), key, got.data(), pixels), ok)
              << "key " << int(key) << ", run at " << at << ", count " << int(count) << ", " << pixels << " pixels";
          if (ok) {
            ASSERT_EQ(got, want) << "key " << int(key) << ", run at " << at << ", count " << int(count) << ", "
                                 << pixels << " pixels, wide " << wide;
          }
        }
      }
    }
  }
  }
}

// A chain of run indices is read in pairs (a run index, then its count,
// whatever its value): chains of every length from every place of a block,
// so that an odd chain's last run index takes the literal after it as count.
TEST(PictureRleDecode, ChainsOfRunIndicesPairUp) {
  BothPaths paths;
  for (const bool wide : BothPaths::kModes) {
  vortan::SetWidePixelPaths(wide);
  for (const uint8_t key : {uint8_t(0), uint8_t(200)}) {
    for (size_t at : {size_t(0), size_t(1), size_t(30), size_t(61), size_t(62), size_t(63), size_t(64)}) {
      for (size_t chain = 1; chain <= 140; ++chain) {
        std::vector<uint8_t> in;
        for (size_t k = 0; k < at; ++k) in.push_back(uint8_t(1 + k % 50));
        in.insert(in.end(), chain, key);
        for (size_t k = 0; k < 160; ++k) in.push_back(uint8_t(2 + k % 3));
        for (size_t pixels : {size_t(300), size_t(40000)}) {
          std::vector<uint8_t> want(pixels, 0xEE), got(pixels, 0xEE);
          const bool ok = Reference(in, key, want);
          ASSERT_EQ(vortan::DecodeRleFrame(in.data(), in.size(), key, got.data(), pixels), ok)
              << "key " << int(key) << " at " << at << " chain " << chain;
          if (ok) {
            ASSERT_EQ(got, want) << "key " << int(key) << " at " << at << " chain " << chain << " wide " << wide;
          }
        }
      }
    }
  }
  }
}

// A caller that has filled the output with the run index gets the same
// pixels, runs short and long at every place of a block, frames ending
// inside the data or past it.
TEST(PictureRleDecode, AnOutputFilledWithTheRunIndexComesOutTheSame) {
  BothPaths paths;
  for (const bool wide : BothPaths::kModes) {
    vortan::SetWidePixelPaths(wide);
    uint32_t seed = 77;
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 16;
    };
    for (int trial = 0; trial < 300; ++trial) {
      const uint8_t key = trial % 2 ? 0 : uint8_t(next());
      std::vector<uint8_t> in;
      const size_t length = 64 + next() % 900;
      while (in.size() < length) {
        if (next() % 3 == 0) {
          in.push_back(key);
          in.push_back(uint8_t(next() % 4 == 0 ? next() : next() % 9));
        } else {
          const uint8_t b = uint8_t(next());
          in.push_back(b == key ? uint8_t(b + 1) : b);
        }
      }
      for (size_t pixels : {size_t(next() % 2000), size_t(3000)}) {
        std::vector<uint8_t> want(pixels, key), got(pixels, key);
        const bool ok = Reference(in, key, want);
        ASSERT_EQ(vortan::DecodeRleFrame(in.data(), in.size(), key, got.data(), pixels, true), ok)
            << "trial " << trial << ", " << pixels << " pixels, wide " << wide;
        if (ok) {
          ASSERT_EQ(got, want) << "trial " << trial << ", " << pixels << " pixels, wide " << wide;
        }
      }
    }
  }
}

}  // namespace
