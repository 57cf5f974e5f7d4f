// Benchmarks: a busy frame through the Direct3D back end against the same frame through the OpenGL back end.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/draw/D3D9Backend.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/GLBackend.h"

namespace {

using vortan::DrawRecorder;

constexpr int kTiles = 1200, kSprites = 200;

// 1,200 tiles over four textures (sorted), then 200 sprites from streaming blocks.
void BusyFrame(DrawRecorder& r, const int32_t (&slots)[4]) {
  r.BeginFrame();
  r.MarkSortStart();
  const int q[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 0}, {0, 1}, {1, 1}};
  for (int i = 0; i < kTiles; ++i) {
    r.BindTexture(slots[i % 4]);
    const int x = (i % 40) * 64, y = (i / 40) * 64;
    r.Begin(kDrawTriangles);
    for (const auto& v : q) {
      r.TexCoord(v[0] * 64, v[1] * 64);
      r.Vertex(x + v[0] * 64, y + v[1] * 64);
    }
    r.End();
  }
  r.SortSinceMark();
  for (int i = 0; i < kSprites; ++i) {
    r.AllocStreamingBlock(32, 48, kDrawNearest);
    r.Begin(kDrawTriangles);
    const int x = (i * 37) % 1000, y = (i * 53) % 700;
    for (const auto& v : q) {
      r.TexCoord(v[0] * 32, v[1] * 48);
      r.Vertex(x + v[0] * 32, y + v[1] * 48);
    }
    r.End();
  }
}

// Effect texts straight from the source tree's "<name>.fx".
bool EffectFromSource(const char* name, std::string& text) {
  std::ifstream in(std::string(VORTAN_EFFECT_DIR) + "/" + name + ".fx", std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Runs the busy frame on a back end over `window`, finished by a read-back
// of one pixel so that the device has drawn everything.
void RunFrames(benchmark::State& state, vortan::DrawBackend& backend, SDL_Window* window) {
  DrawRecorder& r = vortan::TheDrawRecorder();
  r.SetBackend(&backend);
  if (!r.Init(window)) {
    state.SkipWithError("no back end");
    return;
  }
  r.SetScreenSize(1024, 768, false);
  DrawViewport(0, 0, 1024, 768);
  DrawOrtho(0, 1024, 768, 0, 0);
  int32_t slots[4];
  std::vector<uint32_t> texels(64 * 64, 0xFF808080u);
  for (int32_t& s : slots) {
    s = r.CreateTexture(kDrawNearest, false, 0, false);
    r.BindTexture(s);
    r.TexImage2D(64, 64, texels.data(), false);
  }
  uint32_t pixel = 0;
  for (auto _ : state) {
    BusyFrame(r, slots);
    r.ReadPixels(0, 0, 1, 1, &pixel);
  }
  benchmark::DoNotOptimize(pixel);
  state.SetItemsProcessed(state.iterations() * (kTiles + kSprites));
  r.SetBackend(nullptr);
}

void BM_BusyFrameDirect3D(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_HIDDEN);
  vortan::SetEffectTextSource(EffectFromSource);
  {
    vortan::D3D9Backend backend;
    if (window) RunFrames(state, backend, window);
  }
  if (window) SDL_DestroyWindow(window);
}
BENCHMARK(BM_BusyFrameDirect3D)->Unit(benchmark::kMillisecond);

// Baseline: the same frame through the OpenGL back end.
void BM_BusyFrameBaselineOpenGL(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no video");
    return;
  }
  SDL_Window* window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  vortan::SetShaderFolder(VORTAN_SHADER_DIR);
  vortan::SetShaderTextSource(vortan::ShaderTextFromFolder);
  {
    vortan::GLBackend backend;
    if (context) RunFrames(state, backend, window);
  }
  if (context) SDL_GL_DeleteContext(context);
  if (window) SDL_DestroyWindow(window);
}
BENCHMARK(BM_BusyFrameBaselineOpenGL)->Unit(benchmark::kMillisecond);

}  // namespace
