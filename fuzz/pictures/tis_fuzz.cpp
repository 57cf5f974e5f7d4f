// Fuzz target: tile sets, loose (with header) and headerless as a BIF hands them over.
#include <vector>

#include "PictureFuzz.h"
#include "framework/resources/TisResource.h"

namespace {
void Walk(const CTisResource& tis) {
  volatile uint8_t sink = 0;
  for (uint32_t i = 0; i < tis.m_count && i < 256; ++i) {
    const uint8_t *pal, *px;
    int32_t page, x, y;
    if (tis.GetPaletteTile(int32_t(i), pal, px)) sink = sink + pal[1023] + px[64 * 64 - 1];
    if (tis.GetPageTile(int32_t(i), page, x, y)) sink = sink + uint8_t(uint32_t(page) + uint32_t(x) + uint32_t(y));
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  Walk(*FuzzResource<CTisResource>(data, size, 1003));
  // Headerless: the first byte picks the tile size, the rest are the tiles.
  if (size < 1) return 0;
  uint32_t tileSize = data[0] & 1 ? 5120 : 12;
  std::vector<uint8_t> tiles(data + 1, data + size);
  CTisResource bif;
  bif.m_type = 1003;
  bif.m_data = tiles.data();
  bif.m_size = tileSize;
  bif.m_count = uint32_t(tiles.size() / tileSize);
  if (bif.GetData()) Walk(bif);
  bif.m_data = nullptr;
  return 0;
}
