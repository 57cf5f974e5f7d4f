// Benchmarks: 2,000 glyphs of cached text laid out and drawn (onto the recording back end) against rasterising
// the same glyphs with stb_truetype alone and against decoding the text's UTF-8 alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/font/FontManager.h"
#include "render/font/TextLayout.h"
#include "render/font/text/TextUtf8.h"

namespace {

constexpr int32_t kSize = 20;

struct Fixture {
  std::vector<uint8_t> bytes;
  CFontObject* font = nullptr;
  std::string text;
  vortan::DrawRecordingBackend backend;
  Fixture() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    vortan::TheDrawRecorder().SetBackend(&backend);
    vortan::TheDrawRecorder().Init(nullptr);
    font = LoadFont("BENCH", bytes.data(), uint32_t(bytes.size()));
    const char* words[] = {"The ", "quick ", "brown ", "fox ", "jumps ", "over ", "the ", "lazy ", "dog. "};
    for (int i = 0; int32_t(text.size()) < 2000; ++i) text += words[i % 9];
    text.resize(2000);
  }
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

void LayoutAndDraw(benchmark::State& state) {
  Fixture& f = F();
  if (!f.font) return state.SkipWithError("no font");
  const CFontBox box{0, 0, 600, kFontUnboundedHeight}, clip{0, 0, 640, 100000};
  // First pass rasterises; the measured passes run from the cache.
  FontDrawText(f.text.c_str(), box, clip, 0, 0, f.font, CFontCaret(), false, kSize, false, false, nullptr, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(FontDrawText(f.text.c_str(), box, clip, 0, 0, f.font, CFontCaret(), false, kSize,
                                          false, false, nullptr, false));
    vortan::TheDrawRecorder().Flush();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(LayoutAndDraw);

// Baseline: rasterising each glyph of the text with the library alone.
void RawStbttRasterise(benchmark::State& state) {
  Fixture& f = F();
  if (!f.font) return state.SkipWithError("no font");
  const float scale = stbtt_ScaleForPixelHeight(&f.font->info, float(4 * kSize / 3));
  std::vector<uint8_t> bitmap(64 * 64);
  for (auto _ : state) {
    for (char c : f.text) {
      const int g = stbtt_FindGlyphIndex(&f.font->info, c);
      int x0, y0, x1, y1;
      stbtt_GetGlyphBitmapBox(&f.font->info, g, scale, scale, &x0, &y0, &x1, &y1);
      stbtt_MakeGlyphBitmap(&f.font->info, bitmap.data(), std::min(x1 - x0, 64), std::min(y1 - y0, 64), 64, scale,
                            scale, g);
    }
    benchmark::DoNotOptimize(bitmap.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(RawStbttRasterise);

// Baseline: decoding the text's UTF-8 and nothing else.
void BareUtf8Decode(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    const char* p = f.text.c_str();
    int64_t sum = 0;
    while (int32_t cp = DecodeUtf8Char(&p)) sum += cp;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 2000);
}
BENCHMARK(BareUtf8Decode);

}  // namespace
