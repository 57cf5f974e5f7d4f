// CIniFile: the sections and key=value entries of an INI resource.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

// One key=value line of a section.
class CIniEntry {
 public:
  virtual ~CIniEntry() = default;
  CString m_key;
  CString m_value;
};

// A named section: its entries in file order.
class CIniSection {
 public:
  virtual ~CIniSection() = default;
  CString m_name;
  std::vector<std::unique_ptr<CIniEntry>> m_entries;

 private:
  friend class CIniFile;
  // The first entry of each folded key, so that a look-up does not walk the
  // entries. SetKey never appends a second entry of a key, so the index has
  // one name per entry; when the two counts differ, the entries were changed
  // from outside and the index is built again.
  std::unordered_map<std::string, CIniEntry*> m_index;
};

// An INI resource parsed into sections. Sections and keys are found with
// ASCII letters folded; sections of the same name merge into the first, and
// a repeated key replaces the earlier value. Both look-ups go through hash
// indices, so reading grows with the text, not with sections times keys. It
// is separate from the user's options, which live in Lua.
class CIniFile {
 public:
  CIniFile() = default;
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // Reads INI text (a resource's bytes: reading one by name is
  // framework/resources/TableResources.h); answers the entry lines stored.
  int32_t LoadText(std::string_view text);
  void Clear();

  // A found section also becomes the current one.
  CIniSection* FindSection(const CString& name);
  CIniEntry* FindKey(CIniSection* section, const CString& key) const;
  void SetKey(CIniSection* section, const CString& key, const CString& value);

  const std::vector<std::unique_ptr<CIniSection>>& GetSections() const { return m_sections; }
  CIniSection* GetCurrentSection() const { return m_pCurrent; }

  CString m_sUnused;

 private:
  std::vector<std::unique_ptr<CIniSection>> m_sections;
  // The first section of each folded name.
  std::unordered_map<std::string, CIniSection*> m_sectionIndex;
  CIniSection* m_pCurrent = nullptr;
};
