// Fuzzes TLK entry reading and the token expansion of the texts it yields.
// Oracle: only an index below the header's count reads, and a read text lies inside the file.
#include <cstddef>
#include <cstdint>

#include "framework/core/CTalkTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CTalkTable* table = [] {
    auto* t = new CTalkTable;
    t->m_tokens[CString("CHARNAME")] = "Ann";
    return t;
  }();
  uint32_t count = vortan::TlkEntryCount(data, size);
  // A few indices around the start and the end of what the header claims.
  const uint32_t probes[] = {0, 1, 2, count - 1, count, count / 2, 0xFFFFFF};
  for (uint32_t i : probes) {
    vortan::TlkRecord r;
    const vortan::TlkResult result = vortan::ReadTlkRecord(data, size, i, r);
    if (result == vortan::TlkResult::kOk) {
      if (i >= count) __builtin_trap();
      if (r.textLength && (r.text < data || r.text > data + size || r.textLength > size_t(data + size - r.text)))
        __builtin_trap();
    }
    if (result == vortan::TlkResult::kOk && (r.flags & 1)) {
      CString text(reinterpret_cast<const char*>(r.text), int(r.textLength));
      table->ExpandTokens(text, r.flags);
    }
  }
  return 0;
}
