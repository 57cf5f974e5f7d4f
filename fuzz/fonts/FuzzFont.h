// The test fonts of the font fuzz targets: a system font read once (layout), and a small built-in one (loading).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzSmallFont.h"

inline const std::vector<uint8_t>& FuzzBaseFont() {
  static const std::vector<uint8_t>* bytes = [] {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    return new std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return *bytes;
}

// The small font, in memory: loading runs copy and set up little, and every
// patched byte lands in a table that matters.
inline const std::vector<uint8_t>& FuzzSmallFont() {
  static const std::vector<uint8_t> bytes(kFuzzSmallFont, kFuzzSmallFont + sizeof kFuzzSmallFont);
  return bytes;
}
