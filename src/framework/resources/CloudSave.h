// Cloud copies of saved games: their version files and the copy from "home:/cloudsave" into the save folders.
#pragma once

#include <cstdint>
#include <string_view>

// Copies every "home:/cloudsave/*.cloud" zip into its save folder when the
// local save is incomplete or older than the cloud copy (an older complete
// save gets its copy beside it, under the folder name + "_CLOUD_VERSION").
// The copy's version file is written only once the unpack succeeded.
void dimmCopyFromCloud();

// The version stored in `path` + ".meta": its leading decimal digits (at most
// the first 256 bytes read); 0 when the file is missing or unreadable.
uint64_t dimmReadCloudMeta(const char* path);

namespace vortan {

// True when a cloud file name may be joined to a folder: not empty, no '/',
// '\' or ':', and no part between dots that is empty ("." / ".." names,
// leading dots).
bool IsSafeCloudName(std::string_view name);
// A folder or save-folder name taken from a cloud name: not empty, not "." or
// "..", no separator and no ':'.
bool IsSafeCloudPart(std::string_view part);

// Writes the version as decimal digits, no line end, to `metaPath` (created
// or truncated). False when the file cannot be written.
bool WriteCloudMeta(const char* metaPath, uint64_t version);

}  // namespace vortan
