// Fuzzes the viewport over a tile layout's bytes: loading, residency, the tile passes of Render, swaps, the edge fade, fog shading, highlight polygons and wall occlusion.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "area/AreaMaps.h"
#include "area/viewport/Meridian.h"
#include "framework/app/Startup.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceFormats.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/DrawRecordingBackend.h"
#include "render/draw/Video.h"
#include "render/image/ImageEnv.h"

namespace {

// A palette tile set of four flat tiles, written here field by field.
std::vector<uint8_t> FlatTis() {
  // The 24 header bytes are followed by four tiles of 5120 bytes, each a 1024-byte palette and
  // 4096 pixel indices, 20504 bytes in all.
  std::vector<uint8_t> b(24, 0);
  std::memcpy(b.data(), "TIS V1  ", 8);
  b[8] = 4;
  // Second byte of a little-endian field: 0x14 << 8 is 5120.
  b[13] = 0x14;  // 5120
  b[16] = 24;
  b[20] = 64;
  for (int t = 0; t < 4; ++t) {
    const size_t p = b.size();
    b.resize(p + 5120, 0);
    b[p + 4] = uint8_t(40 * t), b[p + 5] = 200, b[p + 6] = uint8_t(255 - 40 * t);
    // Odd tiles use palette entry 1, coloured above; even tiles use entry 0, which stays zero.
    std::memset(b.data() + p + 1024, t & 1, 4096);
  }
  return b;
}

struct Setup {
  // The members are already built when this body runs, so the recorder can be given the address of
  // dev.
  Setup() {
    vortan::ResetProcessContext();
    LuaStartup();
    vortan::TheDrawRecorder().SetBackend(&dev);
    vortan::TheDrawRecorder().Init(nullptr);
    cache.Init();
    tis = FlatTis();
  }
  vortan::DrawRecordingBackend dev;
  CTileCache cache;
  CVideo video;
  std::vector<uint8_t> tis;
};

// Wraps past the end, so a short input repeats its bytes, and an empty one reads as zeros.
uint8_t At(const uint8_t* data, size_t size, size_t i) { return size ? data[i % size] : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and never freed, because the recorder and the resource table keep using its members
  // from one input to the next.
  static Setup* s = new Setup;
  if (size > 4096) size = 4096;
  dimmResetResourceTable();
  for (const char* name : {"GROUND", "GRID", "POOL", "POOLR", "VNDEMO", "A"}) {
    CResource* r = dimmFindResource(CResRef(name), 1003, true);
    if (r) dimmAttachData(r, s->tis.data(), uint32_t(s->tis.size()), false, true);
  }
  std::vector<uint8_t> copy(data, data + size);
  CResource* res = dimmFindResource(CResRef("FUZZW"), 1001, true);
  if (res) dimmAttachData(res, copy.data(), uint32_t(copy.size()), false, true);
  // The cast gives null for a null or differently typed resource, and the test below then skips
  // the drawing.
  auto* wed = dynamic_cast<CWedResource*>(res);
  {
    auto m = std::make_unique<CMeridian>();
    m->SetTileCache(&s->cache);
    const uint16_t flags = uint16_t(At(data, size, 3) & 0x46);
    if (wed != nullptr && m->LoadTileSet(wed, flags, 1) == 1 && m->InitViewport(CRect(0, 0, 128, 128)) == 1) {
      // A vision map of the layout's size (a small one for a huge layout:
      // the shading reads cells outside it as unexplored) with fuzzed bits.
      CAreaVisionMap vision;
      const bool small = m->m_nWidthTiles <= 64 && m->m_nHeightTiles <= 64;
      vision.Init(small ? m->m_nAreaWidth : 256, small ? m->m_nAreaHeight : 256);
      // Each cell takes bits 15 and 8 from one input byte and bit 0 from the byte four places on.
      for (int32_t i = 0; i < vision.m_nWidth * vision.m_nHeight; ++i)
        vision.SetCell(i, uint16_t(At(data, size, 37 + size_t(i)) & 0x81) << 8 | (At(data, size, 41 + size_t(i)) & 1));
      for (int k = 0; k < 3; ++k) {
        // Positions run from -2048 to 2032 in steps of 16, so views left of and above the origin
        // are drawn too.
        const int32_t x = int32_t(int8_t(At(data, size, 5 + k))) * 16, y = int32_t(int8_t(At(data, size, 9 + k))) * 16;
        m->SetViewPosition(x, y, true);
        m->m_nGameTime = At(data, size, 13 + k) * 37u;
        m->m_nRainLevel = k & 1;
        m->Render(&s->video);
        m->RenderEdgeFade();
        m->RenderVisibilityShading(vision);
        // Each point lies 0 to 255 from the view position, inside the rectangle passed below; the
        // passes use 2, 4 and 6 of the points, so the first outline is only a line.
        CPoint outline[6];
        for (int i = 0; i < 6; ++i)
          outline[i] = CPoint(x + int32_t(At(data, size, 45 + size_t(2 * i))), y + int32_t(At(data, size, 46 + size_t(2 * i))));
        m->RenderObjectPolygon(outline, int16_t(2 + k * 2), CRect(x, y, x + 255, y + 255), 0x00FF00);
        // Swapping after the drawing means the next pass renders the result; the third swap is
        // seen by the final Render.
        m->SwapTile(At(data, size, 17 + k) & 7, At(data, size, 21 + k) & 7);
        // Sides are 100 to 355 long, so the point at x + 50, y + 50 is always inside.
        const CRect rect(x, y, x + 100 + At(data, size, 25 + k), y + 100 + At(data, size, 29 + k));
        m->RenderWallOcclusion(x + 50, y + 50, 0, CPoint(0, 0), rect, k == 1, uint32_t(At(data, size, 33 + k)) << 4);
      }
      m->InvalidateTileCache();
      m->Render(&s->video);
    }
  }
  // The viewport ended with the block above; the table is reset while copy, whose bytes it was
  // given, still exists.
  dimmResetResourceTable();
  return 0;
}
