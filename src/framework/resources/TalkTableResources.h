// The talk table's files and override strings reached through the resource manager.
#pragma once

#include <cstdint>

class CTalkTable;

namespace vortan {

// Opens the TLK file at `path` (through the installation-file opener:
// archives and language folders first, "install:/" and "home:/" roots) and
// hands it to the table's slot `index` (CTalkTable::SetFile). False when the
// index is out of range or the file cannot be opened or is no talk file.
bool OpenTalkFile(CTalkTable& table, int index, const char* path);
// The start-up opening: the engine strings from the 2DA "ENGINEST", then
// "install:/dialog.tlk" and "install:/dialogf.tlk".
void OpenTalkTables(CTalkTable& table);

// Rebuilds the table's override strings from the "default" override
// resource (and, for its older form, the "default" text blocks).
void ReadOverrideStrings(CTalkTable& table);
// Serialises the override strings into the "default" override resource of
// the save slot: the saved game takes the table along, and a game started
// after this one does not inherit its strings.
void BuildOverrideTable(CTalkTable& table);
// The size of the serialised override strings (built first).
uint32_t GetOverrideTableSize(CTalkTable& table);
// Makes the bytes the "default" override resource, then reads them back.
void AttachOverrideTable(CTalkTable& table, const uint8_t* data, uint32_t size);
// Copies up to `maximum` bytes of the "default" override resource; answers
// the count.
uint32_t CopyOverrideTable(uint8_t* buffer, uint32_t maximum);

}  // namespace vortan
