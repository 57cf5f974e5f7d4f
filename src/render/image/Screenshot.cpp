// Screenshots: the next free numbered name under "home:/ScrnShot/", the back buffer read, written as PNG or BMP.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <stb/stb_image_write.h>

#include "framework/core/AppHost.h"
#include "framework/core/Options.h"
#include "framework/core/Log.h"
#include "framework/resources/ResourceSources.h"
#include "render/draw/Draw.h"
#include "render/draw/DrawInterface.h"
#include "render/draw/Video.h"
#include "render/image/VideoHelpers.h"

namespace vortan {

namespace {

// Reads the finished frame (rows bottom-up, RGBA) and leaves it for the
// swap that follows, so the player never sees a blank frame for a
// screenshot. Whether the read worked is judged by the device's answer,
// not by what the pixels hold: an all-white frame is a real frame.
// The whole drawable is read, bars around a letterboxed picture included:
// the file holds what the window shows.
bool ReadFrame(const CVideo& video, std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) {
  w = video.m_nDrawableWidth > 0 ? video.m_nDrawableWidth : video.m_nWidth;
  h = video.m_nDrawableHeight > 0 ? video.m_nDrawableHeight : video.m_nHeight;
  if (!video.m_pWindow || w <= 0 || h <= 0) return false;
  rgba.assign(size_t(w) * size_t(h) * 4, 0);
  return DrawReadFrame(0, 0, w, h, rgba.data());
}

bool WriteBmp(const std::string& path, int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
  const int32_t rowBytes = (3 * w + 3) & ~3;
  const uint64_t size = 54 + uint64_t(rowBytes) * uint64_t(h);
  if (size > 0xFFFFFFFFu) return false;
  std::vector<uint8_t> out(size_t(size), 0);
  auto put = [&out](size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  out[0] = 'B', out[1] = 'M';
  put(2, uint32_t(size), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  // Image size 0 (allowed for uncompressed rows) and 2^24 colours used, as
  // the save-game capture writes them too.
  put(34, 0, 4);
  put(46, 16777216, 4);
  // The read-back rows are bottom-up already, as a bitmap stores them.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* p = rgba.data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
      uint8_t* q = out.data() + 54 + size_t(y) * size_t(rowBytes) + size_t(x) * 3;
      q[0] = p[2], q[1] = p[1], q[2] = p[0];
    }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

bool WriteScreenshotFile(const std::string& path, int32_t w, int32_t h, std::vector<uint8_t>& rgba, bool bmp) {
  if (w <= 0 || h <= 0 || rgba.size() < size_t(w) * size_t(h) * 4) return false;
  if (bmp) return WriteBmp(path, w, h, rgba);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // The read-back rows run bottom-up: start at the last and step back.
  return stbi_write_png(path.c_str(), w, h, 4, rgba.data() + size_t(h - 1) * size_t(w) * 4, -4 * w) != 0;
}

bool CaptureScreenForSave(CVideo& video, std::vector<uint8_t>& out, const CRect& rect, uint32_t& size, int32_t scale) {
  return video.CaptureScreen(out, rect, size, scale);
}

std::string SaveScreenshot(CVideo& video) {
  const std::string folder = dimmResolvePath("home:/ScrnShot/");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const bool bmp = GetOptionInt("Program Options", "BMP Screensaves", 0) == 1;
  const std::string prefix = vortan::GetAppHost().ShortGameName();
  VideoImageState& s = video.m_image;
  std::string path;
  for (;; ++s.screenshotCounter) {
    char number[16];
    std::snprintf(number, sizeof number, "%03u", s.screenshotCounter);
    path = folder + prefix + number + (bmp ? ".bmp" : ".png");
    if (!std::filesystem::exists(path, ec)) break;
  }
  DrawDisable(kDrawTexture2D);
  std::vector<uint8_t> rgba;
  int32_t w = 0, h = 0;
  if (!ReadFrame(video, rgba, w, h)) {
    LogError("Screenshot %s: the screen could not be read", path.c_str());
    return std::string();
  }
  if (!WriteScreenshotFile(path, w, h, rgba, bmp)) {
    LogError("Screenshot %s: the file could not be written", path.c_str());
    std::filesystem::remove(path, ec);
    return std::string();
  }
  return path;
}

}  // namespace vortan
