// The mount's two readings of a zip's central directory, for the tests and the fuzz target that hold one to the other.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/resources/ResourceZip.h"

namespace vortan::detail {

// What the mount takes from an archive's directory before it registers it.
struct ZipListing {
  bool opened = false;   // the zip reader took the file
  bool listed = false;   // the directory was read (false: the archive is refused)
  bool ownWalk = false;  // the mount's own walk read it, not minizip's
  bool hasKey = false;   // an entry named "mod.key", at keyPos / keyNum
  uint64_t keyPos = 0, keyNum = 0;
  std::vector<CArchiveEntry> entries;
};

// Lists the zip at a resolved path as dimmMountArchive does (entries carry
// `index`; the archive title in force applies); with `allowOwnWalk` false
// minizip's walk reads every archive.
ZipListing ListZipEntries(const char* resolvedPath, int32_t index, bool allowOwnWalk);

}  // namespace vortan::detail
