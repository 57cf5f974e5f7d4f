// Benchmarks: a busy frame through the recorder against one glDrawArrays of the same vertices; DrawVertex against memcpy.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <SDL.h>

#include <cstring>
#include <vector>

#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecorder.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/GLBackend.h"
#include "render/draw/Shapes.h"

namespace {

using vortan::DrawRecorder;
using vortan::DrawVertexRecord;

// Draws one synthetic frame at different depths and reports the cost of each. The first two
// benchmarks replay BusyFrame, once into a recording back end with no window and once through
// OpenGL up to glFinish. The third sends an equal number of vertices straight to GL, so its gap to
// the second is the cost of the recorder's path. The last pair times single vertices in memory,
// without a GL context.
constexpr int kTiles = 1200, kSprites = 200;

// 1,200 tiles over four textures (sorted), then 200 sprites from streaming blocks.
void BusyFrame(DrawRecorder& r, const int32_t (&slots)[4]) {
  r.BeginFrame();
  r.MarkSortStart();
  for (int i = 0; i < kTiles; ++i) {
    // Neighbouring tiles never share a texture, which leaves the sort after the loop real
    // regrouping to do.
    r.BindTexture(slots[i % 4]);
    // Forty tiles to a row: tile 41 lands at (64, 64). The 30 rows reach y = 1920, so many tiles
    // lie outside a 1024x768 view.
    const int x = (i % 40) * 64, y = (i / 40) * 64;
    r.Begin(kDrawTriangles);
    const int q[6][4] = {{0, 0, 0, 0}, {0, 64, 0, 64}, {64, 0, 64, 0}, {64, 0, 64, 0}, {0, 64, 0, 64}, {64, 64, 64, 64}};
    for (const auto& v : q) {
      r.TexCoord(v[2], v[3]);
      r.Vertex(x + v[0], y + v[1]);
    }
    r.End();
  }
  r.SortSinceMark();
  for (int i = 0; i < kSprites; ++i) {
    r.AllocStreamingBlock(32, 48, kDrawNearest);
    r.Begin(kDrawTriangles);
    // The strides scatter the sprites, wrapping at the moduli: sprite 30 lands at (110, 190).
    const int x = (i * 37) % 1000, y = (i * 53) % 700;
    const int q[6][2] = {{0, 0}, {0, 48}, {32, 0}, {32, 0}, {0, 48}, {32, 48}};
    for (const auto& v : q) {
      r.TexCoord(v[0], v[1]);
      r.Vertex(x + v[0], y + v[1]);
    }
    r.End();
  }
}

// Owns a hidden GL window and its context. Both handles start null, so the destructor also cleans
// up after an Open that failed halfway; the context goes before its window.
struct Window {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    window = SDL_CreateWindow("bench", 0, 0, 1024, 768, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    context = window ? SDL_GL_CreateContext(window) : nullptr;
    return context != nullptr;
  }
  ~Window() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
  }
};

// The recorder's share alone: the busy frame into a recording back end.
void BM_BusyFrameRecorded(benchmark::State& state) {
  vortan::DrawRecordingBackend dev;
  DrawRecorder r;
  r.SetBackend(&dev);
  r.Init(nullptr);
  int32_t slots[4];
  for (int32_t& s : slots) s = r.CreateTexture(kDrawNearest, false, 0, false);
  for (auto _ : state) {
    BusyFrame(r, slots);
    r.Flush();
    // Clearing sits inside the timed loop, so its cost is part of the result.
    dev.Clear();
  }
  state.SetItemsProcessed(state.iterations() * (kTiles + kSprites));
}
BENCHMARK(BM_BusyFrameRecorded);

// The whole frame through the recorder to OpenGL, finished on the device.
void BM_BusyFrameOpenGL(benchmark::State& state) {
  Window w;
  if (!w.Open()) {
    state.SkipWithError("no GL window");
    return;
  }
  vortan::SetShaderFolder(VORTAN_SHADER_DIR);
  vortan::SetShaderTextSource(vortan::ShaderTextFromFolder);
  if (!vortan::drawapi::Init(w.window)) {
    state.SkipWithError("no draw interface");
    return;
  }
  DrawRecorder& r = vortan::TheDrawRecorder();
  DrawViewport(0, 0, 1024, 768);
  DrawOrtho(0, 1024, 768, 0, 0);
  int32_t slots[4];
  // Opaque mid-grey whichever of red and blue is the low byte.
  std::vector<uint32_t> texels(64 * 64, 0xFF808080u);
  for (int32_t& s : slots) {
    s = r.CreateTexture(kDrawNearest, false, 0, false);
    r.BindTexture(s);
    r.TexImage2D(64, 64, texels.data(), false);
  }
  for (auto _ : state) {
    BusyFrame(r, slots);
    r.Flush();
    // Waits until GL has executed the frame; without it the loop would time little more than
    // submission.
    glFinish();
  }
}
BENCHMARK(BM_BusyFrameOpenGL)->Unit(benchmark::kMillisecond);

// Baseline: the same vertex count as one glDrawArrays from a ready array.
void BM_BusyFrameBaselineDrawArrays(benchmark::State& state) {
  Window w;
  if (!w.Open()) {
    state.SkipWithError("no GL window");
    return;
  }
  std::vector<DrawVertexRecord> v(size_t(kTiles + kSprites) * 6);
  // Vertex 1234 sits at (234, 534). Successive vertices step along a diagonal, so most triangles
  // have no area and the baseline measures vertex handling rather than fill.
  for (size_t i = 0; i < v.size(); ++i) v[i] = DrawVertexRecord{int16_t(i % 1000), int16_t(i % 700), 0, 0, 0, 0, 255, 255, 255, 255, 0, 0};
  glViewport(0, 0, 1024, 768);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1024, 768, 0, -1, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // GL keeps these raw pointers and reads through them at each draw, so the vector must not be
  // resized or destroyed before the loop ends.
  glVertexPointer(2, GL_SHORT, sizeof(DrawVertexRecord), &v[0].x);
  glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(DrawVertexRecord), &v[0].r);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.size()));
    glFinish();
  }
}
BENCHMARK(BM_BusyFrameBaselineDrawArrays)->Unit(benchmark::kMillisecond);

constexpr int kVertices = 60000;

void BM_DrawVertex(benchmark::State& state) {
  vortan::DrawRecordingBackend dev;
  DrawRecorder r;
  r.SetBackend(&dev);
  r.Init(nullptr);
  for (auto _ : state) {
    r.Begin(kDrawTriangles);
    // The masks bound the coordinates without a division. 767 has bit 8 clear, so y skips 256 to
    // 511: i = 300 gives y = 44.
    for (int i = 0; i < kVertices; ++i) r.Vertex(i & 1023, i & 767);
    r.End();
    benchmark::DoNotOptimize(r.VertexAt(0));
    r.ResetRecording();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DrawVertex);

// Baseline: copying the same 20-byte records.
void BM_DrawVertexBaselineMemcpy(benchmark::State& state) {
  std::vector<DrawVertexRecord> src(kVertices), dst(kVertices);
  for (auto _ : state) {
    // One call per record, not one bulk copy, to mirror the call per vertex it is compared with.
    for (int i = 0; i < kVertices; ++i) std::memcpy(&dst[size_t(i)], &src[size_t(i)], sizeof(DrawVertexRecord));
    benchmark::DoNotOptimize(dst.data());
    // Makes the compiler assume the copies are read, so it can't drop them.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_DrawVertexBaselineMemcpy);

}  // namespace
