// The test font for the font fuzz targets, read once from the system fonts.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

inline const std::vector<uint8_t>& FuzzBaseFont() {
  static const std::vector<uint8_t>* bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return new std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return *bytes;
}
