// Fuzz target: a vision map over a small search map, both sized by the
// input's first bytes; saved explored bits from the input's tail, then
// reveals, observer moves, fog queries, explored bits read raw or from an
// area file's header, and an explored-bits round trip.
// Every access must stay in bounds, and the bits read back must equal the
// cells' explored bits.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "area/navigation/NavigationTestHooks.h"
#include "area/navigation/SearchMap.h"
#include "area/navigation/VisionMap.h"

namespace {
struct Bytes {
  const uint8_t* p;
  size_t n;
  size_t at = 0;
  uint8_t U8() { return at < n ? p[at++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  Bytes head{data, 6};
  // Areas up to 2047 x 2047 pixels (64 x 64 vision cells) keep runs quick.
  const int32_t areaW = head.U16() & 0x7FF, areaH = head.U16() & 0x7FF;
  const size_t ops = std::min<size_t>(head.U8(), size - 6);
  const uint8_t terrainSeed = head.U8();
  Bytes in{data + 6, ops};
  const uint8_t* saved = data + 6 + ops;
  const uint32_t savedSize = static_cast<uint32_t>(size - 6 - ops);

  CAreaSearchMap search;
  search.Init(areaW / CAreaSearchMap::kCellWidth, areaH / CAreaSearchMap::kCellHeight);
  for (int32_t y = 0; y < search.m_nHeight; ++y)
    for (int32_t x = 0; x < search.m_nWidth; ++x)
      search.SetTerrainValue(x, y, static_cast<uint8_t>((x * 7 + y * 13 + terrainSeed) % 16));
  CAreaVisionMap vision;
  vision.Init(areaW, areaH, &search, terrainSeed & 1);
  vision.ReadExploredBits(saved, savedSize);

  uint8_t sight[16];
  for (int i = 0; i < 16; ++i) sight[i] = (terrainSeed >> (i % 8)) & 1 ? 255 : 1;
  while (in.at < in.n) {
    const uint8_t op = in.U8();
    const CPoint p{static_cast<int16_t>(in.U16()), static_cast<int16_t>(in.U16())};
    const int32_t id = in.U8() % 20;
    const int32_t radius = static_cast<int8_t>(in.U8());
    switch (op % 8) {
      case 0: vision.AddObserver(p, id, sight, radius); break;
      case 1: vision.SetObserverBits(p, {p.x - 5, p.y}, id, sight, radius, op & 0x10); break;
      case 2: vision.ClearObserverBits(p, id, radius, op & 0x10); break;
      case 3: vision.RevealFrom(p, static_cast<uint16_t>(op << 8 | id), sight, radius); break;
      case 4: {
        uint8_t fog[4] = {};
        vision.GetFogQuad(p.x, fog);
        (void)vision.GetFogCorners(p.y);
        (void)vision.IsCellVisible(vision.GetCellIndex(p));
        break;
      }
      case 5: {
        const CPoint cell{p.x % 64, p.y % 64};
        search.SetCellMarks(&cell, 1, op & 0x10, op & 0x20);
        break;
      }
      case 6: (op & 0x10) ? vision.ExploreAll() : vision.UnexploreAll(); break;
      default:
        if (op & 0x10)
          vortan::ApplyAreaFileExploredBits(in.p + in.at, in.n - in.at, vision);
        else
          vision.ReadExploredBits(in.p + in.at, static_cast<uint32_t>(in.n - in.at));
        break;
    }
  }
  uint8_t* bits = nullptr;
  uint32_t bitsSize = 0;
  vision.WriteExploredBits(bits, bitsSize);
  if (bits == nullptr) return 0;
  for (int32_t i = 0; i < vision.GetCellCount(); ++i)
    if (((bits[i / 8] >> (i % 8)) & 1) != (vision.IsCellExplored(i) ? 1 : 0)) std::abort();
  delete[] bits;
  return 0;
}
