// Fuzz target: bitmaps, with every pixel and colour query over the picture and its border.
#include <algorithm>

#include "PictureFuzz.h"
#include "framework/resources/BmpResource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  auto bmp = FuzzResource<CBmpResource>(data, size, 1);
  CPoint s = bmp->GetSize();
  uint32_t color = 0;
  for (int32_t y = -1; y <= s.y && y < 256; ++y)
    for (int32_t x = -1; x <= s.x && x < 256; ++x) {
      bmp->GetPixelIndex(x, y);
      bmp->GetPixelColor(x, y, color);
    }
  if (bmp->GetPalette()) {
    int32_t entries = std::min(bmp->GetColorCount(), bmp->GetBitCount() == 4 ? 16 : 256);
    volatile uint8_t last = bmp->GetPalette()[entries * 4 - 1];
    (void)last;
  }
  return 0;
}
