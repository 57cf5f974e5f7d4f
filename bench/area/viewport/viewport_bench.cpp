// A full 1024 x 768 viewport Render with overlays against as many textured quads drawn straight through the draw interface, and the uploads per frame of a scroll sweep.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "area/viewport/Meridian.h"
#include "framework/app/Startup.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Shapes.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"

namespace {

constexpr int32_t kW = 40, kH = 30;

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v), b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF), Put16(b, at + 2, v >> 16);
}

std::vector<uint8_t> Tis(int32_t n) {
  std::vector<uint8_t> b(24, 0);
  std::memcpy(b.data(), "TIS V1  ", 8);
  Put32(b, 8, uint32_t(n)), Put32(b, 12, 5120), Put32(b, 16, 24), Put32(b, 20, 64);
  for (int32_t t = 0; t < n; ++t) {
    const size_t p = b.size();
    b.resize(p + 5120, 0);
    for (int i = 1; i < 256; ++i) b[p + 4 * size_t(i)] = uint8_t(i + t), b[p + 4 * size_t(i) + 1] = uint8_t(t);
    for (int k = 0; k < 4096; ++k) b[p + 1024 + size_t(k)] = uint8_t(1 + (k + t) % 255);
  }
  return b;
}

// A 40 x 30 ground of `distinct` tiles (repeating) with water under every
// fifth cell.
std::vector<uint8_t> Wed(int32_t distinct, const char* groundTis) {
  std::vector<uint8_t> b(0x20 + 5 * 24 + 20, 0);
  std::memcpy(b.data(), "WED V1.3", 8);
  Put32(b, 8, 5), Put32(b, 0x10, 0x20), Put32(b, 0x14, 0x20 + 5 * 24);
  auto overlay = [&](int i, int32_t w, int32_t h, const char* tis, int32_t tiles, bool flags) {
    const size_t at = 0x20 + size_t(i) * 24;
    Put16(b, at, uint32_t(w)), Put16(b, at + 2, uint32_t(h));
    std::memcpy(b.data() + at + 4, tis, std::strlen(tis));
    Put32(b, at + 0x10, uint32_t(b.size()));
    for (int32_t k = 0; k < w * h; ++k) {
      const size_t p = b.size();
      b.resize(p + 10, 0);
      Put16(b, p, uint32_t(k % tiles)), Put16(b, p + 2, 1), Put16(b, p + 4, 0xFFFF);
      if (flags && k % 5 == 0) b[p + 6] = 0x02, Put16(b, p + 4, uint32_t((k + 1) % tiles));
    }
    Put32(b, at + 0x14, uint32_t(b.size()));
    for (int32_t k = 0; k < tiles; ++k) {
      const size_t p = b.size();
      b.resize(p + 2);
      Put16(b, p, uint32_t(k));
    }
  };
  overlay(0, kW, kH, groundTis, distinct, true);
  overlay(1, 1, 1, "BWATER", 1, false);
  return b;
}

struct Scene {
  explicit Scene(int32_t distinct) {
    const bool repeating = distinct < kW * kH;
    const char* groundName = repeating ? "BGROUNDR" : "BGROUND";
    static bool started = [] {
      vortan::ResetProcessContext();
      LuaStartup();
      return true;
    }();
    (void)started;
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    cache.Init();
    ground = Tis(distinct);
    water = Tis(1);
    wed = Wed(distinct, groundName);
    Attach(groundName, 1003, ground);
    Attach("BWATER", 1003, water);
    m.SetTileCache(&cache);
    m.LoadTileSet(dynamic_cast<CWedResource*>(Attach(repeating ? "BENCHWR" : "BENCHW", 1001, wed)), 0, 1);
    m.InitViewport(CRect(0, 0, 1024, 768));
  }
  static CResource* Attach(const char* name, int32_t type, std::vector<uint8_t>& bytes) {
    CResource* r = dimmFindResource(CResRef(name), type, true);
    dimmAttachData(r, bytes.data(), uint32_t(bytes.size()), false, false);
    return r;
  }
  vortan::DrawRecordingBackend dev;
  CTileCache cache;
  CVideo video;
  std::vector<uint8_t> ground, water, wed;
  CMeridian m;
};

// Every visible ground tile distinct (more than the cache holds), or 64
// kinds of tile repeating (all cached).
Scene& TheScene(bool repeating = false) {
  // Both stay for the whole run (their resources have names of their own);
  // they share the recorder, so each takes it over when it is used.
  static Scene* distinct = nullptr;
  static Scene* repeated = nullptr;
  Scene*& s = repeating ? repeated : distinct;
  if (s == nullptr) s = new Scene(repeating ? 64 : kW * kH);
  vortan::TheDrawRecorder().SetBackend(&s->dev);
  return *s;
}

void EndFrame(Scene& s) {
  vortan::drawapi::SwapBuffers();
  s.dev.Clear();
}

// A still view: the cache holds what it can, the rest is converted each
// frame (range 0: every tile distinct; 1: 64 kinds repeating).
void BM_ViewportRender(benchmark::State& state) {
  Scene& s = TheScene(state.range(0) != 0);
  s.m.SetViewPosition(100, 100, true);
  s.m.Render(&s.video);
  EndFrame(s);
  for (auto _ : state) {
    s.m.Render(&s.video);
    EndFrame(s);
  }
  state.counters["tiles"] = double(s.m.m_nTilesDrawn);
}
BENCHMARK(BM_ViewportRender)->Arg(0)->Arg(1);

// The baseline: as many 64 x 64 textured quads from textures made once.
void BM_TexturedQuadsBaseline(benchmark::State& state) {
  Scene& s = TheScene();
  s.m.SetViewPosition(100, 100, true);
  s.m.Render(&s.video);
  EndFrame(s);
  const int32_t n = s.m.m_nTilesDrawn;
  std::vector<int32_t> textures;
  std::vector<uint32_t> pixels(64 * 64, 0xFF808080u);
  for (int32_t i = 0; i < 128; ++i) {
    textures.push_back(DrawCreateTexture(kDrawLinear, false, 0, false));
    DrawBindTexture(textures.back());
    DrawTexImage2D(64, 64, pixels.data(), false);
  }
  EndFrame(s);
  for (auto _ : state) {
    DrawEnable(kDrawTexture2D);
    DrawEnable(kDrawBlend);
    DrawBlendFunc(6, 7);
    for (int32_t i = 0; i < n; ++i) {
      DrawBindTexture(textures[size_t(i) % textures.size()]);
      const int32_t x = (i % 17) * 64, y = (i / 17) * 64;
      DrawTexturedQuad(CRect(x, y, x + 64, y + 64), CRect(0, 0, 64, 64));
    }
    EndFrame(s);
  }
  for (int32_t t : textures) vortan::drawapi::DeleteTexture(t);
  state.counters["quads"] = double(n);
}
BENCHMARK(BM_TexturedQuadsBaseline);

// A sweep right, 8 pixels a frame: tile textures built per frame.
void BM_ScrollSweepUploads(benchmark::State& state) {
  Scene& s = TheScene(state.range(0) != 0);
  int32_t x = 0;
  uint64_t frames = 0, uploads = 0;
  for (auto _ : state) {
    x = (x + 8) % (kW * 64 - 1024);
    s.m.SetViewPosition(x, 64, true);
    const uint32_t before = s.m.m_tileSets[0]->m_nUploads + s.m.m_tileSets[0]->m_nUncachedDraws;
    s.m.Render(&s.video);
    uploads += s.m.m_tileSets[0]->m_nUploads + s.m.m_tileSets[0]->m_nUncachedDraws - before;
    ++frames;
    EndFrame(s);
  }
  state.counters["uploads_per_frame"] = double(uploads) / double(frames ? frames : 1);
}
BENCHMARK(BM_ScrollSweepUploads)->Arg(0)->Arg(1);

}  // namespace
