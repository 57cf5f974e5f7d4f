// Fuzz target: a font is loaded, measured, kerned and rasterised at two sizes. An input that begins like a font
// file is the font itself; any other input is a list of 5-byte patches (offset, value) applied to the small test font,
// so that mutations reach deep into real tables.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzFont.h"
#include "render/font/FontManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> font;
  if (size >= 4 && (std::memcmp(data, "\0\1\0\0", 4) == 0 || std::memcmp(data, "true", 4) == 0)) {
    font.assign(data, data + size);
  } else {
    font = FuzzSmallFont();
    if (font.empty()) return 0;
    for (size_t i = 0; i + 5 <= size; i += 5) {
      uint32_t at = uint32_t(data[i]) | uint32_t(data[i + 1]) << 8 | uint32_t(data[i + 2]) << 16 |
                    uint32_t(data[i + 3]) << 24;
      font[at % font.size()] = data[i + 4];
    }
  }
  CFontObject* f = LoadFont("FUZZ", font.data(), uint32_t(font.size()));
  if (!f) return 0;
  static const uint32_t kCodes[] = {'A', 'V', 'g', 'W', '%', 0xE9, 0x263A, 0x4E2D, 0xE000, 32, 9};
  for (int32_t size : {12, 79}) {
    int32_t previous = -1;
    for (uint32_t cp : kCodes) {
      AddFontSheet(f, cp, size);
      const int32_t g = FontLookupGlyph(f, cp);
      if (previous >= 0) FontKerning(f, previous, g);
      previous = g;
    }
  }
  FontDestroy(f);
  return 0;
}
