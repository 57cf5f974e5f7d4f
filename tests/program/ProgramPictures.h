// Shared by the whole-program picture tests: the demo mosaic's expected pixels and PNG screenshots as pictures.
#pragma once

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/XScreen.h"

namespace vortan::testing {

// The demo mosaic's gradient: palette index (x + y) * 255 / 1791 of a
// palette whose entry i is (20 + i / 4, 30 + i / 3, 60 + i / 2).
inline uint32_t MosaicColour(int x, int y) {
  const int i = std::min(255, (x + y) * 255 / 1791);
  return uint32_t(20 + i / 4) << 16 | uint32_t(30 + i / 3) << 8 | uint32_t(60 + i / 2);
}

// The background mosaic (1024 x 768 virtual pixels from the top-left) on a
// black virtual screen; its right and bottom edges are not judged where a
// scaled picture blends them with the black.
inline int64_t MosaicFrame(double vx, double vy) {
  if (vx >= 1025.5 || vy >= 769.5) return 0;
  if (vx >= 1022.5 || vy >= 766.5) return -1;
  return MosaicColour(int(vx), int(vy));
}

// A PNG screenshot as a picture of the whole window.
inline bool ReadPng(const std::string& path, ScreenPicture& out) {
  int w = 0, h = 0, n = 0;
  stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!png) return false;
  out = ScreenPicture();
  out.width = w;
  out.height = h;
  out.pixels.resize(size_t(w) * size_t(h));
  for (size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = uint32_t(png[i * 3]) << 16 | uint32_t(png[i * 3 + 1]) << 8 | png[i * 3 + 2];
  stbi_image_free(png);
  return true;
}

// The screenshots in a folder, in name order.
inline std::vector<std::string> Screenshots(const std::string& folder) {
  std::vector<std::string> shots;
  std::error_code error;
  for (const auto& e : std::filesystem::directory_iterator(folder, error)) shots.push_back(e.path().string());
  std::sort(shots.begin(), shots.end());
  return shots;
}

// The program's settings of each back end under test.
struct BackendCase {
  const char* name;
  std::vector<std::string> options;  // "Section/Key/Value" for the options file
};
inline void PrintTo(const BackendCase& c, std::ostream* os) { *os << c.name; }

}  // namespace vortan::testing
