// The add-on content catalogue: the add-ons the data's scripts register and the sorted map of their content names.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"

// One registered add-on, its seven fields as the registering script passed
// them.
struct CDLCEntry {
  CString m_keyName;  // option key in "DLC" and the title of its archive
  CString m_text;
  int32_t m_title = 0;  // strref of the title shown when it is missing
  int32_t m_number = 0;
  CString m_secondName;
  int32_t m_flag = 0;
  CString m_thirdName;
};

// A content name and the catalogue number of its add-on (-1: none).
struct CDLCContent {
  CString m_name;
  int32_t m_number = -1;
};

// Appends the entry; its catalogue number is the new count (first is 1).
void AddDLCEntry(const CDLCEntry& entry);
// Appends the pair and keeps the map sorted by name (bytes compared
// unsigned, a prefix first).
void AddDLCContent(const CString& name, int32_t number);
// Entry 1..count, null for any other number.
const CDLCEntry* GetDLCEntry(int32_t number);
int32_t GetDLCCount();
// The first entry whose key, second or third name equals the name, ASCII
// letters folded; null when none.
const CDLCEntry* FindDLCEntry(const CString& name);
// Binary search of the content map, case-sensitive; null when absent.
const CDLCContent* FindDLCContent(const CString& name);

namespace vortan {

// Empties both arrays and takes the catalogue off the resource manager's
// seam, for tests and the process context's tear-down.
void ClearDLCCatalogue();
// Installs the catalogue as the one the resource manager asks (through
// AddOnCatalogueSeam.h) for the add-on that owns a missing archive.
void InstallDLCCatalogue();

}  // namespace vortan
