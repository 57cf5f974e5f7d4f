// Reading of INI text into a CIniFile and its look-ups.
#include "framework/core/CIniFile.h"

#include "framework/core/C2DATable_local.h"

using vortan::table_text::Trim;
using vortan::table_text::TrimLeft;
using vortan::table_text::TrimRight;

namespace {
// The view has no terminating zero, so its length goes along with the pointer.
CString MakeString(std::string_view s) { return CString(s.data(), int(s.size())); }

// The index key of a name: what CompareNoCase compares, the bytes up to the
// first NUL with ASCII letters folded.
std::string Folded(const CString& s) {
  std::string out;
  const char* p = s.GetString();
  if (p == nullptr) return out;
  for (; *p != 0; ++p) out.push_back((*p >= 'A' && *p <= 'Z') ? char(*p - 'A' + 'a') : *p);
  return out;
}
}  // namespace

void CIniFile::Clear() {
  m_sections.clear();
  m_sectionIndex.clear();
  m_pCurrent = nullptr;
}

int32_t CIniFile::LoadText(std::string_view text) {
  // This also drops the current section, so lines ahead of the first header cannot land in a
  // section of the earlier text.
  Clear();
  int32_t count = 0;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    // The position one past the end counts as a line end too, so a last line without a newline is
    // still read. A CR LF pair only yields an extra empty line.
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    std::string_view line = Trim(text.substr(start, i - start));
    start = i + 1;
    if (line.size() <= 2) continue;
    if (line.front() == '[') {
      size_t close = line.find(']');
      if (close == std::string_view::npos) continue;
      CString name = MakeString(Trim(line.substr(1, close - 1)));
      // The look-up does more than test: for a repeated name it makes the first section of that
      // name current, and the lines that follow are added there.
      if (FindSection(name) == nullptr) {
        auto section = std::make_unique<CIniSection>();
        section->m_name = name;
        m_pCurrent = section.get();
        m_sectionIndex.emplace(Folded(name), section.get());
        m_sections.push_back(std::move(section));
      }
      continue;
    }
    if (line.front() == ';' || line.front() == '/') continue;
    // The first '=' splits the line, so "a=b=c" stores "b=c" under "a". A line with no key or no
    // value is skipped.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq == line.size() - 1) continue;
    // Lines before any section have nowhere to go.
    if (m_pCurrent == nullptr) continue;
    SetKey(m_pCurrent, MakeString(TrimRight(line.substr(0, eq))), MakeString(TrimLeft(line.substr(eq + 1))));
    ++count;
  }
  // Reading moved the current section along; it ends on the first one, or on null for a text
  // without sections.
  m_pCurrent = m_sections.empty() ? nullptr : m_sections.front().get();
  return count;
}

CIniSection* CIniFile::FindSection(const CString& name) {
  auto it = m_sectionIndex.find(Folded(name));
  if (it == m_sectionIndex.end()) return nullptr;
  // A failed look-up returns before this and leaves the current section as it was.
  m_pCurrent = it->second;
  return it->second;
}

CIniEntry* CIniFile::FindKey(CIniSection* section, const CString& key) const {
  if (section == nullptr) return nullptr;
  auto& index = section->m_index;
  if (index.size() != section->m_entries.size()) {
    index.clear();
    // emplace keeps the first entry of a key. If outside code adds a second one, the counts never
    // match and each look-up rebuilds the index.
    for (const auto& e : section->m_entries) index.emplace(Folded(e->m_key), e.get());
  }
  auto it = index.find(Folded(key));
  return it == index.end() ? nullptr : it->second;
}

void CIniFile::SetKey(CIniSection* section, const CString& key, const CString& value) {
  if (section == nullptr) return;
  if (CIniEntry* e = FindKey(section, key)) {
    e->m_value = value;
    return;
  }
  auto entry = std::make_unique<CIniEntry>();
  entry->m_key = key;
  entry->m_value = value;
  // FindKey has just brought the index in step with the entries; adding to both here keeps their
  // counts equal.
  section->m_index.emplace(Folded(key), entry.get());
  section->m_entries.push_back(std::move(entry));
}
