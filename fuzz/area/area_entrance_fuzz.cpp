// Fuzzes the entrance lookup of an area file read without loading the area, at every truncated length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "area/GameArea.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) size = 8192;
  // A name from the first bytes, so that matches happen; then every prefix
  // of the file, each copied so that a read past the prefix is caught.
  char name[40] = {};
  for (size_t i = 0; i < 39 && i < size; ++i) name[i] = static_cast<char>(data[i] ? data[i] : 'A');
  const size_t step = size > 1024 ? size / 256 : 1;
  for (size_t len = 0; len <= size; len += step) {
    std::vector<uint8_t> copy(data, data + len);
    CPoint p;
    uint16_t facing = 0;
    CGameArea::GetEntrancePointFromFile(copy.data(), copy.size(), name, p, facing);
    CGameArea::GetEntrancePointFromFile(copy.data(), copy.size(), "", p, facing);
  }
  return 0;
}
