// Decoding of PNG resources through the image decoder.
#include "framework/resources/PngResource.h"

#include <climits>
#include <utility>

#include <stb/stb_image.h>

#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"

namespace {
bool g_blueFirst = false;
}

void vortan::SetPngBlueFirst(bool blueFirst) { g_blueFirst = blueFirst; }

void CPngResource::ReleasePixels() {
  m_pixels.clear();
  m_pixels.shrink_to_fit();
}

void CPngResource::OnUnload() {
  ReleasePixels();
  m_width = m_height = 0;
  m_texture = 0;
}

bool CPngResource::Parse(uint8_t* data) {
  ReleasePixels();
  m_width = m_height = 0;
  if (!data) return false;
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = m_size <= INT_MAX ? stbi_load_from_memory(data, int(m_size), &w, &h, &channels, 4) : nullptr;
  if (!pixels) {
    vortan::LogError("%s: cannot be decoded (%s)\n", vortan::PictureLabel(*this).c_str(),
                     m_size <= INT_MAX ? stbi_failure_reason() : "too large");
    return false;
  }
  size_t bytes = size_t(w) * size_t(h) * 4;
  m_pixels.assign(pixels, pixels + bytes);
  stbi_image_free(pixels);
  if (g_blueFirst)
    for (size_t i = 0; i < bytes; i += 4) std::swap(m_pixels[i], m_pixels[i + 2]);
  m_width = w;
  m_height = h;
  return true;
}
