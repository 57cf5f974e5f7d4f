// Fuzzes INI reading and the section and key look-ups.
// Oracle: the sections and entries read, written out as INI text and read
// again, come back the same, in the same order; every entry is found again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/core/CIniFile.h"

namespace {

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

std::string Text(const CString& s) { return std::string(s.GetString(), size_t(s.GetLength())); }

// Section names are written with a blank inside each bracket, so that an
// empty name still makes a line long enough to count.
std::string Write(const CIniFile& ini) {
  std::string out;
  for (const auto& s : ini.GetSections()) {
    out += "[ " + Text(s->m_name) + " ]\n";
    for (const auto& e : s->m_entries) out += Text(e->m_key) + "=" + Text(e->m_value) + "\n";
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIniFile ini;
  int32_t count = ini.LoadText(std::string_view(reinterpret_cast<const char*>(data), size));
  size_t entries = 0;
  for (const auto& s : ini.GetSections()) {
    CIniSection* found = ini.FindSection(s->m_name);
    Require(found == s.get());
    for (const auto& e : s->m_entries) Require(ini.FindKey(found, e->m_key) == e.get());
    entries += s->m_entries.size();
  }
  Require(count >= 0 && size_t(count) >= entries);

  const std::string written = Write(ini);
  CIniFile again;
  Require(size_t(again.LoadText(written)) == entries);
  Require(again.GetSections().size() == ini.GetSections().size());
  for (size_t i = 0; i < ini.GetSections().size(); ++i) {
    const CIniSection& a = *ini.GetSections()[i];
    const CIniSection& b = *again.GetSections()[i];
    Require(Text(a.m_name) == Text(b.m_name) && a.m_entries.size() == b.m_entries.size());
    for (size_t k = 0; k < a.m_entries.size(); ++k)
      Require(Text(a.m_entries[k]->m_key) == Text(b.m_entries[k]->m_key) &&
              Text(a.m_entries[k]->m_value) == Text(b.m_entries[k]->m_value));
  }
  return 0;
}
