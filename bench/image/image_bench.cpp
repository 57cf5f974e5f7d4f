// Benchmarks of the image layer, each beside its baseline: run-length frame decoding against memcpy of the decoded pixels, polygon filling against memset of the same spans, a 1080p PNG screenshot against stbi_write_png alone.
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/resources/BamResource.h"
#include "render/draw/Video.h"
#include "render/image/CVidCell.h"
#include "render/image/PolygonFill.h"
#include "render/image/VideoHelpers.h"

namespace {

constexpr int kSide = 256;

// A one-frame animation file whose 256 x 256 frame is run-length encoded:
// rows of short runs of the transparent index between single pixels.
struct RleBam {
  RleBam() {
    std::vector<uint8_t> px;
    // In every 24 columns the first 8 are transparent, and a row ends on opaque pixels, so no run
    // crosses into the next row and each is exactly 8 long. Opaque pixels are 1 to 200, never 0.
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) px.push_back((x / 8) % 3 == 0 ? 0 : uint8_t(1 + (x + y) % 200));
    std::vector<uint8_t> rle;
    for (size_t i = 0; i < px.size();) {
      if (px[i]) {
        rle.push_back(px[i++]);
        continue;
      }
      // The run length is stored in one byte as n - 1, hence the cap at 256; a run of 8 is written
      // as 0, 7.
      size_t n = 0;
      while (i + n < px.size() && px[i + n] == 0 && n < 256) ++n;
      rle.push_back(0);
      rle.push_back(uint8_t(n - 1));
      i += n;
    }
    auto u16 = [this](uint32_t v) { file.push_back(uint8_t(v)), file.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    // The offsets add up the sizes written below: a 24-byte header, a 12-byte frame entry, a
    // 4-byte cycle entry, 1024 bytes of palette and a 2-byte lookup entry, giving 24, 36, 40, 1064
    // and 1066. The pushes must keep this order, or the header points at the wrong bytes.
    const uint32_t frames = 24, cycles = frames + 12, palette = cycles + 4, lookup = palette + 1024,
                   data = lookup + 2;
    for (char c : std::string("BAM V1  ")) file.push_back(uint8_t(c));
    u16(1), file.push_back(1), file.push_back(0), u32(frames), u32(palette), u32(lookup);
    u16(kSide), u16(kSide), u16(0), u16(0), u32(data);
    u16(1), u16(0);
    for (int i = 0; i < 256; ++i) u32(uint32_t(i) * 0x010101u);
    u16(0);
    file.insert(file.end(), rle.begin(), rle.end());
    bam.m_name = "BENCH";
    bam.m_type = 1000;
    bam.m_size = uint32_t(file.size());
    bam.m_count = 1;
    // m_data points into the vector's storage, so file must not grow from here on: an append could
    // move the bytes.
    bam.m_data = file.data();
    bam.GetData();
  }
  // file owns the bytes, so bam gives up its pointer before its own destructor runs.
  ~RleBam() { bam.m_data = nullptr; }
  std::vector<uint8_t> file;
  CBamResource bam;
};

void BM_RleFrameDecode(benchmark::State& state) {
  // Built on the first call and kept for the whole run; the plain variant calls this function too
  // and decodes the same frame.
  static RleBam* source = new RleBam;
  const CBamFrameEntry* e = source->bam.GetFrameEntry(0, 0);
  if (!e) {
    state.SkipWithError("frame not parsed");
    return;
  }
  // The global colour table is filled before the loop, which leaves its set-up out of the timing;
  // index 5 becomes 0xFF000005.
  for (uint32_t i = 0; i < 256; ++i) g_colorConversion[i] = 0xFF000000u | i;
  std::vector<uint32_t> block(size_t(kSide) * kSide);
  for (auto _ : state) {
    vortan::DecodeCellFrame(source->bam, *e, block.data(), kSide * 4, CPoint(), CRect(0, 0, kSide, kSide), 0x100,
                            false, nullptr);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_RleFrameDecode);

// The same with the plain paths a processor without the wide byte
// operations takes.
void BM_RleFrameDecodePlain(benchmark::State& state) {
  // The switch outlives this call, so it is turned back on for later benchmarks; the early return
  // on a missing frame comes back here too.
  vortan::SetWidePixelPaths(false);
  BM_RleFrameDecode(state);
  vortan::SetWidePixelPaths(true);
}
BENCHMARK(BM_RleFrameDecodePlain);

void BM_RleFrameBaselineMemcpy(benchmark::State& state) {
  std::vector<uint32_t> decoded(size_t(kSide) * kSide, 0x11223344u), block(decoded.size());
  for (auto _ : state) {
    std::memcpy(block.data(), decoded.data(), decoded.size() * 4);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}
BENCHMARK(BM_RleFrameBaselineMemcpy);

constexpr int kBlock = 512;
// The corners form a convex outline inside the 512 x 512 block, so both fillers can take it, the
// clip rectangle cuts nothing and a row holds at most one span.
const CPoint kPolygon[5] = {{10, 5}, {500, 40}, {480, 400}, {200, 505}, {3, 300}};

// The spans the filler writes, found once from its own output.
std::vector<std::pair<int, int>> Spans() {
  std::vector<uint32_t> block(size_t(kBlock) * kBlock, 0);
  CPolygonFill fill;
  fill.SetPoints(kPolygon, 5);
  fill.Fill(block.data(), kBlock * 4, CRect(0, 0, kBlock, kBlock), 1, 0x1, CPoint());
  // A row starts as 0, -1, meaning empty; the first set pixel fixes the left end and each later
  // one moves the right end, which is inclusive.
  std::vector<std::pair<int, int>> spans(kBlock, {0, -1});
  for (int y = 0; y < kBlock; ++y)
    for (int x = 0; x < kBlock; ++x)
      if (block[size_t(y) * kBlock + x]) {
        if (spans[y].second < 0) spans[y].first = x;
        spans[y].second = x;
      }
  return spans;
}

void BM_PolygonFill(benchmark::State& state) {
  std::vector<uint32_t> block(size_t(kBlock) * kBlock, 0);
  CPolygonFill fill;
  fill.SetPoints(kPolygon, 5);
  const bool convex = state.range(0);
  for (auto _ : state) {
    if (convex) fill.FillConvex(block.data(), kBlock * 4, CRect(0, 0, kBlock, kBlock), 0x01010101u, 0x1, CPoint());
    else fill.Fill(block.data(), kBlock * 4, CRect(0, 0, kBlock, kBlock), 0x01010101u, 0x1, CPoint());
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_PolygonFill)->Arg(0)->Arg(1);

void BM_PolygonFillBaselineMemset(benchmark::State& state) {
  static const std::vector<std::pair<int, int>> spans = Spans();
  std::vector<uint32_t> block(size_t(kBlock) * kBlock, 0);
  for (auto _ : state) {
    // Empty rows are skipped; a span from 10 to 20 sets 11 pixels, 44 bytes. The byte 0x01
    // repeated gives the fillers' colour 0x01010101.
    for (int y = 0; y < kBlock; ++y)
      if (spans[y].second >= spans[y].first)
        std::memset(&block[size_t(y) * kBlock + size_t(spans[y].first)], 0x01,
                    size_t(spans[y].second - spans[y].first + 1) * 4);
    benchmark::DoNotOptimize(block.data());
  }
}
BENCHMARK(BM_PolygonFillBaselineMemset);

constexpr int kW = 1920, kH = 1080;

std::vector<uint8_t> Frame() {
  std::vector<uint8_t> rgba(size_t(kW) * kH * 4);
  // A fixed pattern gives both writers the same input; the shifted term changes every 2048 bytes
  // and breaks up the 256-byte cycle of i * 7.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t((i * 7) ^ (i >> 11));
  return rgba;
}

std::string TempPng(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

void BM_ScreenshotPng1080p(benchmark::State& state) {
  const std::vector<uint8_t> frame = Frame();
  const std::string path = TempPng("vortan_bench_screenshot.png");
  for (auto _ : state) {
    std::vector<uint8_t> rgba = frame;  // the read-back buffer the screenshot owns
    benchmark::DoNotOptimize(vortan::WriteScreenshotFile(path, kW, kH, rgba, false));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ScreenshotPng1080p)->Unit(benchmark::kMillisecond);

void BM_ScreenshotBaselineStbWrite(benchmark::State& state) {
  const std::vector<uint8_t> frame = Frame();
  const std::string path = TempPng("vortan_bench_stb.png");
  for (auto _ : state) {
    // This copy of 8294400 bytes is timed here as well, matching the one in the screenshot loop,
    // so it cancels out of the comparison.
    std::vector<uint8_t> rgba = frame;
    benchmark::DoNotOptimize(stbi_write_png(path.c_str(), kW, kH, 4, rgba.data(), 4 * kW));
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ScreenshotBaselineStbWrite)->Unit(benchmark::kMillisecond);

}  // namespace
