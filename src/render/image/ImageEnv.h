// What the image layer reads from the rest of the program: the screen's colour format, the logic tick and a few options.
#pragma once

#include <cstdint>

// BrightnessContrast, which the screen fade below the image layer uses too.
#include "render/draw/PixelConvert.h"

class CVideo;

namespace vortan {

// The colour side of the video object as the palette conversion needs it.
struct ScreenColors {
  uint32_t redShift = 16, greenShift = 8, blueShift = 0;
  uint8_t brightness = 0;
  uint8_t contrast = 0;
  uint32_t globalColor = 0xFFFFFF;  // colour word, red in the low byte
};

// The program's video object, or null before it exists (and in tests that
// draw without one).
CVideo* ImageVideo();
// The colours of the video object when there is one, else the fallback
// below (BGRA order, no brightness or contrast, white global colour).
ScreenColors CurrentScreenColors();
// Replaces the fallback used while no video object exists.
void SetFallbackScreenColors(const ScreenColors& colors);

// The application's logic tick counter (0 without an application); the
// pulsing colour effects follow it.
uint32_t ImageTickCount();

// Options the drawing paths read on every draw. They are read once and
// kept, since a Lua look-up per drawn cell costs too much; the options code
// calls ReloadImageOptions after it changes them.
struct ImageOptions {
  int32_t firstFrameOutline = 0;  // "Program Options" / "First Frame Outline"
  int32_t nearestNeighbour = 0;   // "Graphics" / "Use Nearest Neighbour Scaling"
  int32_t bmpScreenshots = 0;     // "Program Options" / "BMP Screensaves"
};
const ImageOptions& GetImageOptions();
void ReloadImageOptions();
// The scaling switch changed before the options were stored (the options
// page): the drawing paths scale smoothly again when `on` is 0.
void SetNearestNeighbourScaling(int32_t on);

// A screen pixel of the current format from 8-bit channels.
inline uint32_t ToScreen(const ScreenColors& s, uint32_t r, uint32_t g, uint32_t b) {
  return (r << s.redShift) | (g << s.greenShift) | (b << s.blueShift);
}

}  // namespace vortan
