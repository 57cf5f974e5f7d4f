// The text tables of framework/core read by resource name: the resource's text handed to their readers.
#pragma once

#include <cstdint>

class C2DATable;
class CIdsList;
class CIniFile;
class CResRef;

namespace vortan {

// Reads the 2DA resource `name` into the table (C2DATable::LoadText) and
// names the table after it. Without the resource the table is empty and
// named by none, and its default value keeps what it held. True when the
// resource's text was read.
bool Load2DA(C2DATable& table, const CResRef& name);
// The same with the line-oriented reading (C2DATable::LoadLinesText).
bool Load2DALines(C2DATable& table, const CResRef& name);
// Appends the lines of the IDS resource `name` to the list
// (CIdsList::LoadText); without the resource the list stays as it was.
bool LoadIds(CIdsList& list, const CResRef& name, bool withIndex);
// Reads the INI resource `name` (its bytes as stored) into the file
// (CIniFile::LoadText); answers the entry lines stored, 0 without the
// resource, which leaves the file empty.
int32_t LoadIni(CIniFile& ini, const CResRef& name);

}  // namespace vortan
