// The few calls by which the sources, zip and start-up code reach the key and BIF reader, the resource table, mapped files and folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/resources/MappedFile.h"

class CResource;

namespace vortan {

// The handle record of a mounted archive's file.
using ArchiveFile = CResFileHandle;

bool OpenArchiveFile(const char* resolvedPath, ArchiveFile& out);
uint64_t ArchiveFileLength(const ArchiveFile& file);
void CloseArchiveFile(ArchiveFile& file);
// Reads [offset, offset + size) of the archive file; false when it lies
// outside or the read fails.
bool ReadArchiveBytes(const ArchiveFile& file, uint64_t offset, uint64_t size, std::vector<uint8_t>& out);
ArchiveFile* GetArchiveFile(int32_t index);

constexpr bool RangeInside64(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}

// Folder helpers over resolved paths (roots already expanded; the case of
// each component is matched here).
bool CreateDirectories(const char* path);
struct FolderItem {
  std::string name;
  bool isFolder = false;
  uint64_t size = 0;
};
// Entries of a wildcard search ("folder/*.tot"), "." and ".." excluded.
void ListFolder(const char* pattern, std::vector<FolderItem>& out);
// ListFolder for a pattern under `resolvedFolder`, an answer of ResolvePath:
// when the pattern's folder part is that text it is not resolved again.
void ListResolvedFolder(const std::string& resolvedFolder, const std::string& pattern, std::vector<FolderItem>& out);
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out);
bool WriteWholeFile(const char* path, const void* bytes, uint32_t size);

// Key and BIF reader, resource table.
bool AppendKeyFile(const uint8_t* bytes, size_t length);
const uint8_t* ReadFromBif(CResource* resource);
// The object registered for (name, type), the name's first 8 bytes compared
// ignoring case; null when there is none.
CResource* FindResourceByName(const char* name, int32_t type);
// The same, registering a new object under the upper-case name when there is
// none: dimmFindResource(CResRef(name), type, true) for a name that is text.
// `interned`: the name came from dimmInternName.
CResource* FindOrAddResource(const char* name, int32_t type, bool interned = false);
// Changes whenever the table is reset. Until then a registered object stays
// the one found for its (name, type): registrations never replace one.
uint64_t ResourceTableGeneration();
// For each mounted archive entry, the object a scan registered it as (null:
// not known); entries.size() slots, emptied when the entries or the table
// change. Nothing a scan does between taking the array and its last use
// mounts, sorts or resets anything.
CResource** ArchiveEntryResources();
void ForEachResource(int32_t type, const std::function<void(CResource*)>& visit);

}  // namespace vortan
