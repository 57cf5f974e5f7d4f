// The sorted resource table and its look-ups, the key file and appended keys, and reading resources out of BIF archives.
#pragma once

#include <cstdint>
#include <functional>

#include "framework/core/CResRef.h"
#include "framework/resources/MappedFile.h"

class CResource;
class CStringList;

// The locator of a key entry: BIF index (12 bits), tile-set index (6 bits,
// 0 = plain file, n = tile-set entry n counted from 1), file index (14 bits).
constexpr uint32_t LocatorBif(uint32_t locator) { return locator >> 20; }
constexpr uint32_t LocatorTileSet(uint32_t locator) { return (locator >> 14) & 0x3F; }
constexpr uint32_t LocatorFile(uint32_t locator) { return locator & 0x3FFF; }

// The one registered object of (name, type), found by binary search. When
// absent and `create`, a new object (upper-case name, no source) is made by
// the factory and inserted at its sorted place.
CResource* dimmFindResource(const CResRef& name, int32_t type, bool create);
// Name as text: upper-cased and cut to 8 characters.
bool dimmHasResource(const char* name, int32_t type);
// The locator, or -1 when the pair is not registered.
int32_t dimmGetResourceLocator(const char* name, int32_t type);

// Builds the table from a key file (opened through the installation-file
// opener). A missing, unreadable or malformed key logs and registers nothing.
void dimmLoadKeyFile(const char* path);
// Adds the BIFs and entries of a further key in memory ("mod.key" of a
// mounted archive); its BIF names are prefixed with the current archive
// title. True when it added something.
bool dimmAppendKeyFile(const uint8_t* bytes, uint32_t length);

// Reads the bytes a locator names out of its BIF into `view`; size and count
// are set (for a tile set: one tile's size and the tile count). Null when the
// BIF cannot be opened (the failed-BIF marker is set), is malformed, or the
// locator lies outside its tables.
uint8_t* dimmReadBifResource(uint32_t locator, uint32_t& size, uint32_t& count, CResView& view);
// The 1-based add-on catalogue entry owning the BIF whose opening failed last;
// 0 when none failed or no entry matches, -1 when its name has no folder or
// no extension.
int32_t dimmGetFailedBifAddOn();

// The registered resources in table order (type, then name), for scans,
// unloads by type and the script API's listings.
int32_t dimmGetResourceCount();
CResource* dimmGetResourceAt(int32_t index);
// Calls `visit` for every registered resource of `type` (every type for -1).
void dimmForEachResource(int32_t type, const std::function<void(CResource*)>& visit);
// The names of all registered resources of `type` in table order, those for
// which `filter` answers true when it is given. The caller owns the list.
CStringList* dimmListResources(int32_t type, bool (*filter)(const char* name));

int32_t dimmGetBifCount();
// The BIF's interned name as stored in its key, or null.
const char* dimmGetBifName(int32_t index);

// Deletes every object and BIF record and closes the BIF files: for tests and
// the process context's tear-down only (objects otherwise live for the run).
void dimmResetResourceTable();
