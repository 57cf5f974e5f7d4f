// Decoding of PNG resources through the image decoder.
#include "framework/resources/PngResource.h"

#include <climits>
#include <cstring>
#include <utility>

#include <stb/stb_image.h>

#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/BamInflate_local.h"

namespace {

bool g_blueFirst = false;

// Decoded pictures are capped (an 8192 x 8192 picture), so that a small
// file cannot claim gigabytes.
constexpr uint64_t kMaxPngPixels = uint64_t(8192) * 8192;

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The decoder trusts chunk lengths and grows its buffer toward them before
// it finds the data missing; checking the chunk chain first keeps a damaged
// length from reserving memory. Answers null when sound, else what is wrong.
const char* CheckPngChunks(const uint8_t* data, uint32_t size) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return "not a PNG file";
  size_t at = 8;
  bool first = true;
  while (true) {
    if (!vortan::RangeInside(at, 8, size)) return "chunks end before the image end chunk";
    uint32_t length = Be32(data + at);
    const uint8_t* kind = data + at + 4;
    if (!vortan::RangeInside(at + 8, size_t(length) + 4, size)) return "a chunk runs past the end of the file";
    if (first) {
      if (std::memcmp(kind, "IHDR", 4) != 0 || length < 8) return "the first chunk is not an image header";
      uint64_t pixels = uint64_t(Be32(data + at + 8)) * Be32(data + at + 12);
      if (pixels > kMaxPngPixels) return "the picture is too large";
      first = false;
    }
    if (std::memcmp(kind, "IEND", 4) == 0) return nullptr;
    at += 12 + size_t(length);
  }
}

}  // namespace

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
  if (const char* wrong = m_size <= INT_MAX ? CheckPngChunks(data, m_size) : "too large") {
    vortan::LogError("%s: cannot be decoded (%s)\n", vortan::PictureLabel(*this).c_str(), wrong);
    return false;
  }
  int w = 0, h = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, int(m_size), &w, &h, &channels, 4);
  if (!pixels) {
    vortan::LogError("%s: cannot be decoded (%s)\n", vortan::PictureLabel(*this).c_str(), stbi_failure_reason());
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
