// Fuzzes IDS reading with and without the direct index, then looks every entry up.
// Oracle: a look-up by number answers an entry of that number, and every
// entry's number (above 0, when indexed) and name find an entry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CIdsList.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int indexed = 0; indexed < 2; ++indexed) {
    CIdsList ids;
    ids.LoadText(text, indexed != 0);
    for (const auto& e : ids.GetEntries()) {
      const CIdsEntry* byNumber = ids.Find(e->m_id);
      if (byNumber) Require(byNumber->m_id == e->m_id);
      Require(byNumber != nullptr || (ids.IsIndexed() && e->m_id < 1));
      ids.Find(e->m_line, false);
      Require(ids.Find(e->m_line, true) != nullptr || e->m_line.IsEmpty());
    }
    for (int32_t n : {-1, 0, 1, 2, 0x7FFFFFFF}) {
      const CIdsEntry* found = ids.Find(n);
      Require(found == nullptr || found->m_id == n);
    }
  }
  return 0;
}
