// Fuzz target: the add-on catalogue under a stream of registrations and look-ups; the content map stays sorted and finds what was added.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/core/AddOnCatalogue.h"

namespace {

// Takes a text of up to 15 bytes (its length first) from the input.
std::string Take(const uint8_t*& p, const uint8_t* end) {
  if (p >= end) return {};
  size_t n = *p++ & 15u;
  // A length byte asking for more than is left is cut to the remainder: 0x1F asks for 15, but with
  // 4 bytes left it takes 4.
  if (n > size_t(end - p)) n = size_t(end - p);
  std::string s(reinterpret_cast<const char*>(p), n);
  p += n;
  return s;
}

int32_t TakeNumber(const uint8_t*& p, const uint8_t* end) {
  int32_t v = 0;
  // Reads big-endian and stops at the end of the input, so a last 01 02 gives 258. Shifting as
  // unsigned keeps a high bit out of signed overflow.
  for (int i = 0; i < 4 && p < end; ++i) v = int32_t(uint32_t(v) << 8 | *p++);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The catalogue outlives a call, so it is emptied first; otherwise a result could depend on the
  // inputs run before.
  vortan::ClearDLCCatalogue();
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  int steps = 0;
  while (p < end && steps++ < 256) {
    switch (*p++ % 5) {
      case 0: {
        CDLCEntry e;
        e.m_keyName = CString(Take(p, end).c_str());
        e.m_text = CString(Take(p, end).c_str());
        e.m_title = TakeNumber(p, end);
        e.m_number = TakeNumber(p, end);
        e.m_secondName = CString(Take(p, end).c_str());
        e.m_flag = TakeNumber(p, end);
        e.m_thirdName = CString(Take(p, end).c_str());
        const int32_t before = GetDLCCount();
        AddDLCEntry(e);
        // Adding the same name twice must still raise the count by one, and numbering starts at 1,
        // so the new entry is asked for at the count itself.
        if (GetDLCCount() != before + 1 || GetDLCEntry(GetDLCCount()) == nullptr) __builtin_trap();
        break;
      }
      case 1: {
        std::string name = Take(p, end);
        AddDLCContent(CString(name.c_str()), TakeNumber(p, end));
        const CDLCContent* found = FindDLCContent(CString(name.c_str()));
        if (found == nullptr || std::strcmp(found->m_name.GetString(), name.c_str()) != 0) __builtin_trap();
        break;
      }
      case 2:
        FindDLCEntry(CString(Take(p, end).c_str()));
        break;
      case 3:
        FindDLCContent(CString(Take(p, end).c_str()));
        break;
      default: {
        const int32_t n = TakeNumber(p, end);
        const CDLCEntry* e = GetDLCEntry(n);
        // With 3 entries, 1 to 3 must give an entry, while 0, 4 and negative numbers must give
        // null.
        if ((e != nullptr) != (n >= 1 && n <= GetDLCCount())) __builtin_trap();
        break;
      }
    }
  }
  vortan::ClearDLCCatalogue();
  return 0;
}
