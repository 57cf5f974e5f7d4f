// Fuzz target: PLT pictures, with every pixel read.
#include "PictureFuzz.h"
#include "framework/resources/PltResource.h"

// Reads both bytes of each pixel in a picture that parsed, and stops early otherwise.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QuietPictureLog();
  auto plt = FuzzResource<CPltResource>(data, size, 6);
  if (!plt->m_parsed) return 0;
  volatile uint8_t sink = 0;
  // Widening first keeps the product in size_t.
  size_t n = size_t(plt->GetWidth()) * plt->GetHeight() * 2;
  for (size_t i = 0; i < n; ++i) sink = sink + plt->m_pixels[i];
  return 0;
}
