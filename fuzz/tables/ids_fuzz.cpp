// Fuzzes IDS reading with and without the direct index, then looks every entry up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CIdsList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int indexed = 0; indexed < 2; ++indexed) {
    CIdsList ids;
    ids.LoadText(text, indexed != 0);
    for (const auto& e : ids.GetEntries()) {
      ids.Find(e->m_id);
      ids.Find(e->m_line, false);
    }
  }
  return 0;
}
