// Mounted zip archives: the archive and entry tables, entry look-ups, unpacking into a folder and packing a folder.
#pragma once

#include <cstdint>

// One entry of a mounted archive, addressable by (folder, name, extension).
// The three texts are interned for the whole run. The data offset comes from
// the entry's own local header, and offset and stored size were checked to lie
// inside the archive file when it was mounted. Deflated entries (method 8)
// are inflated into owned memory when read; stored entries (method 0) are
// mapped as they lie.
struct CArchiveEntry {
  int32_t archiveIndex;
  const char* folder;     // text before the last '/', "" when none
  const char* name;       // text between the last '/' and the last '.'
  const char* extension;  // text after the last '.'
  uint32_t dataOffset;
  uint32_t storedSize;
  uint32_t uncompressedSize;
  uint32_t crc;
  uint16_t method;
};

// Mounts the archive at `path` (a resolved or rooted path); `fileName` is the
// name the scan found it by. With `setTitle` the current archive title
// becomes the file name up to its first '.'. An archive that cannot be
// opened adds nothing; one whose file cannot then be opened drops the
// entries it announced.
void dimmMountArchive(const char* path, const char* fileName, bool setTitle);

// The title of the archive being mounted (prefix of an appended key's BIFs).
const char* dimmGetArchiveTitle();

// Sorts the entry table by folder, name, extension (each case-insensitive).
// Start-up calls it once after the last archive is mounted.
void dimmSortArchiveEntries();

// The entry named by "folder/name.ext" (case-insensitive), or null. A path
// without a '.' after its first character is never found.
const CArchiveEntry* dimmFindArchiveEntry(const char* path);

// Equal range of the entries with this folder and, unless given as "*", this
// name and extension. True when at least one matches; first and last are
// inclusive indices.
bool dimmFindArchiveEntryRange(const char* folder, const char* name, const char* extension, int32_t& first,
                               int32_t& last);

int32_t dimmGetArchiveEntryCount();
const CArchiveEntry* dimmGetArchiveEntry(int32_t index);
int32_t dimmGetArchiveCount();
// The interned file name of archive `index`, or null.
const char* dimmGetArchiveName(int32_t index);

// Reads entry `index` whole into a new heap block (inflating when deflated,
// checking the stored checksum); the caller frees it with delete[]. Null when
// it cannot be read.
uint8_t* dimmReadArchiveEntry(int32_t index, uint32_t& size);

// Unpacks every entry of the zip into `targetFolder` (created when missing),
// then rescans the resource folders. Names that would lead outside the
// folder (absolute, "..", '\' or drive forms) are skipped. True when the zip
// could be opened.
bool dimmUnzipToFolder(const char* zipPath, const char* targetFolder);

// Packs the files of `sourceFolder` (matching `pattern`, or all) and its
// sub-folders into a new zip at `zipPath`, entries named relative to the
// folder, with the given method (0 stored, 8 deflate) and level. Empty files
// and folders are left out. Callers pass an empty prefix and no writer; the
// recursion passes them on. True when the zip was written whole (also when
// there was nothing to pack and no file was made).
bool dimmZipFolder(const char* sourceFolder, const char* zipPath, const char* prefix = "",
                   const char* pattern = nullptr, int method = 0, int level = -1, void* writer = nullptr);

// Drops every archive and entry (closing the archive files); for tests and
// the process context's tear-down.
void dimmResetArchives();
