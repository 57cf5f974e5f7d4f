// The image layer's view of the video object, the logic tick and its options.
#include "render/image/ImageEnv.h"

#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"

namespace vortan {

namespace {
ScreenColors g_fallbackColors;
ImageOptions g_options;
bool g_optionsRead = false;
}  // namespace

CVideo* ImageVideo() { return ProcessVideo(); }

ScreenColors CurrentScreenColors() {
  const CVideo* v = ImageVideo();
  if (!v) return g_fallbackColors;
  ScreenColors s;
  // ToScreen shifts 32-bit values by these amounts, and a shift of 32 or more is undefined, so
  // each is held to 0..31.
  s.redShift = v->m_nRedShift & 31;
  s.greenShift = v->m_nGreenShift & 31;
  s.blueShift = v->m_nBlueShift & 31;
  s.brightness = v->m_nBrightness;
  s.contrast = v->m_nContrast;
  s.globalColor = v->m_nGlobalColor;
  return s;
}

void SetFallbackScreenColors(const ScreenColors& colors) { g_fallbackColors = colors; }

uint32_t ImageTickCount() { return GetAppHost().FrameCounter(); }

// The reference is to the one static object, so a holder sees later reloads and switches.
const ImageOptions& GetImageOptions() {
  if (!g_optionsRead) ReloadImageOptions();
  return g_options;
}

void ReloadImageOptions() {
  g_optionsRead = true;
  g_options.firstFrameOutline = GetOptionInt("Program Options", "First Frame Outline", 0);
  g_options.nearestNeighbour = GetOptionInt("Graphics", "Use Nearest Neighbour Scaling", 0);
  g_options.bmpScreenshots = GetOptionInt("Program Options", "BMP Screensaves", 0);
}

void SetNearestNeighbourScaling(int32_t on) {
  // Loading first keeps the next GetImageOptions call from reading the stored value over the new
  // switch, and fills the other options too. A later ReloadImageOptions replaces the switch with
  // the stored value.
  if (!g_optionsRead) ReloadImageOptions();
  g_options.nearestNeighbour = on != 0 ? 1 : 0;
}

}  // namespace vortan
