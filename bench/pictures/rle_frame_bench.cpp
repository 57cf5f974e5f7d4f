// Benchmark: decoding a run-length animation frame against copying the same decoded pixels with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "framework/resources/BamResource.h"

namespace {

constexpr int kWidth = 256, kHeight = 256;

// A sprite-like frame: a transparent (index 0) margin around a body of
// varied colours with short transparent gaps, as creature frames look.
std::vector<uint8_t> FramePixels() {
  std::vector<uint8_t> px(size_t(kWidth) * kHeight, 0);
  uint32_t seed = 12345;
  for (int y = 0; y < kHeight; ++y) {
    int margin = 40 + (y % 32);
    for (int x = margin; x < kWidth - margin; ++x) {
      seed = seed * 1103515245u + 12345u;
      px[size_t(y) * kWidth + x] = (seed >> 16) % 9 == 0 ? 0 : uint8_t(1 + (seed >> 20) % 255);
    }
  }
  return px;
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& px) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < px.size();) {
    if (px[i] != 0) {
      out.push_back(px[i++]);
      continue;
    }
    size_t n = 0;
    while (i + n < px.size() && px[i + n] == 0 && n < 256) ++n;
    out.push_back(0);
    out.push_back(uint8_t(n - 1));
    i += n;
  }
  return out;
}

const std::vector<uint8_t>& Pixels() {
  static const std::vector<uint8_t> px = FramePixels();
  return px;
}

void BM_RleFrameDecode(benchmark::State& state) {
  const std::vector<uint8_t> rle = Encode(Pixels());
  std::vector<uint8_t> out(Pixels().size());
  for (auto _ : state) {
    bool ok = vortan::DecodeRleFrame(rle.data(), rle.size(), 0, out.data(), out.size());
    benchmark::DoNotOptimize(ok);
    benchmark::ClobberMemory();
  }
  if (out != Pixels()) state.SkipWithError("decoded pixels differ");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_RleFrameDecode);

// The same with the plain paths a processor without the wide byte
// operations takes.
void BM_RleFrameDecodePlain(benchmark::State& state) {
  vortan::SetWidePixelPaths(false);
  BM_RleFrameDecode(state);
  vortan::SetWidePixelPaths(true);
}
BENCHMARK(BM_RleFrameDecodePlain);

// Baseline: copying the decoded pixels.
void BM_MemcpyDecodedPixels(benchmark::State& state) {
  const std::vector<uint8_t>& px = Pixels();
  std::vector<uint8_t> out(px.size());
  for (auto _ : state) {
    std::memcpy(out.data(), px.data(), px.size());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_MemcpyDecodedPixels);

}  // namespace
