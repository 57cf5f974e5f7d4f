// Benchmark: a movie played through the resource into RGBA texture buffers, against a bare vpx_codec_decode loop over the same packets.
#include <benchmark/benchmark.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "framework/resources/MovieDraw.h"
#include "framework/resources/MovieResource.h"
#include "framework/resources/WebmDemux.h"

namespace {

// A 320 x 240 movie of 60 frames in six colours, written once per run.
const std::vector<uint8_t>& Movie() {
  static std::vector<uint8_t> bytes = [] {
    std::string path = "/tmp/vortan_movie_bench_" + std::to_string(getpid()) + ".webm";
    std::string command = std::string("'") + VORTAN_WEBM_WRITER + "' '" + path +
                          "' --size 320x240 --fps 30 --color FF0000FF:10 --color 00FF00FF:10 --color 0000FFFF:10 "
                          "--color 808080FF:10 --color FFFF00FF:10 --color 102030FF:10";
    std::vector<uint8_t> out;
    if (std::system(command.c_str()) != 0) return out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      int c;
      while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
      std::fclose(f);
    }
    std::remove(path.c_str());
    return out;
  }();
  return bytes;
}

// The baseline: the same video packets straight through one VP8 decoder.
void BM_BareVpxDecode(benchmark::State& state) {
  std::vector<uint8_t> bytes = Movie();
  vortan::WebmDemux demux;
  if (bytes.empty() || !demux.Open(bytes.data(), bytes.size(), "bench")) {
    state.SkipWithError("no movie");
    return;
  }
  int64_t frames = 0;
  for (auto _ : state) {
    vpx_codec_ctx_t dec;
    vpx_codec_dec_cfg_t cfg{};
    cfg.threads = 1;
    vpx_codec_dec_init(&dec, vpx_codec_vp8_dx(), &cfg, 0);
    for (const vortan::WebmPacket& p : demux.Packets()) {
      const vortan::WebmChunk& c = demux.Chunks()[p.firstChunk];
      vpx_codec_decode(&dec, demux.ChunkData(c), static_cast<unsigned>(c.size), nullptr, 200);
      vpx_codec_iter_t it = nullptr;
      while (vpx_image_t* img = vpx_codec_get_frame(&dec, &it)) {
        benchmark::DoNotOptimize(img->planes[0][0]);
        ++frames;
      }
    }
    vpx_codec_destroy(&dec);
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BareVpxDecode)->Unit(benchmark::kMillisecond);

// The resource: index, decode, convert to RGBA and copy into the texture
// buffer, frame after frame until the movie ends.
void BM_MovieDecodeToRgba(benchmark::State& state) {
  std::vector<uint8_t> bytes = Movie();
  if (bytes.empty()) {
    state.SkipWithError("no movie");
    return;
  }
  vortan::MovieBufferTarget target;
  vortan::SetMovieDrawTarget(&target);
  int64_t frames = 0;
  for (auto _ : state) {
    CWbmResource movie;
    movie.m_name = "BENCH";
    movie.m_data = bytes.data();
    movie.m_size = static_cast<uint32_t>(bytes.size());
    movie.Parse(movie.m_data);
    while (!movie.IsFinished()) frames += movie.UpdateFrame() ? 1 : 0;
    movie.OnUnload();
    movie.m_data = nullptr;
  }
  vortan::SetMovieDrawTarget(nullptr);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MovieDecodeToRgba)->Unit(benchmark::kMillisecond);

}  // namespace
