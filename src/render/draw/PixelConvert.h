// Conversion of the program's image data into 32-bit screen pixels: animation frames, bitmap rows and tiles.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/core/Geometry.h"

namespace vortan {

// Channel shifts of the screen format: the video object's when it exists,
// else the default BGRA order.
struct ScreenShifts {
  uint32_t red = 16, green = 8, blue = 0;
};
ScreenShifts CurrentScreenShifts();

// The frame of an animation cell as the converter needs it: its index
// bytes (run-length encoded when `compressed`) and its transparent index.
struct FrameSource {
  int32_t width = 0, height = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool compressed = false;
  uint8_t transparent = 0;
};

}  // namespace vortan

// Decodes a frame through the shared conversion table into `pixels`
// (`pitch` bytes a row, `pixelCount` pixels in all: writes outside are
// skipped). False when the frame data ends early or is too short.
bool ConvertFrameToBlock(const vortan::FrameSource& frame, uint32_t* pixels, int32_t pitch, size_t pixelCount,
                         const CPoint& origin, const CRect& clip, uint32_t flags, const CPoint& offset, bool cutOut);

// Bitmap rows, bottom-up: `dst` is the last row; `size` holds the width in x
// and the height in y; `padding` bytes end each source row.
bool ConvertRGB24ToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding);
bool ConvertRGBA32ToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size);
// Tile pixels through the shared table, top-down; false for odd widths.
bool ConvertTileToScreen(uint32_t* dst, int32_t pitch, const uint8_t* src, const CPoint& size, int32_t padding,
                         uint32_t flags);

namespace vortan {
// A colour word after the brightness (b) and contrast (k) settings: with
// b != 0 each channel c becomes 255 - ((255 - c) * (255 - b) >> 8), then
// with k != 0 min(255, c * (8 + k) >> 3); the top byte is cleared when
// either is set, the word is returned unchanged when both are 0.
uint32_t BrightnessContrast(uint32_t color, uint8_t brightness, uint8_t contrast);
}  // namespace vortan
