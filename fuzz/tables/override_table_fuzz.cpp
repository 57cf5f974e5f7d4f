// Fuzzes the override table of both forms; the first byte splits the input into table and text blocks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/core/CTalkTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t split = size_t(data[0]) * (size - 1) / 255;
  const uint8_t* table = data + 1;
  std::vector<vortan::OverrideString> out;
  int32_t next = 0;
  vortan::ParseOverrideTable(table, split, table + split, size - 1 - split, out, next);
  vortan::ParseOverrideTable(table, size - 1, nullptr, 0, out, next);
  return 0;
}
