// Fuzzes INI reading and the section and key look-ups.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/core/CIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIniFile ini;
  ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& s : ini.GetSections()) {
    CIniSection* found = ini.FindSection(s->m_name);
    for (const auto& e : s->m_entries) ini.FindKey(found, e->m_key);
  }
  return 0;
}
