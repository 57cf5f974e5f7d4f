// The save archive "SAV V1.0": writing the save slot to it, reading it back into the slot, and forgetting the slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Writes every save-slot resource except game files (type 1013), in table
// order, each compressed as one zlib stream at level 9. The archive is
// written to a temporary file beside `path` and renamed over it only when
// complete, so a failed or interrupted save leaves the previous archive as it
// was. False, logged, when anything fails.
bool dimmWriteSaveArchive(const char* path);

// Reads every entry into the save slot (owned, unparsed). False when the file
// is missing or foreign (slot unchanged), or when an entry is damaged or cut
// short (logged; entries read before it stay in the slot).
bool dimmLoadSaveArchive(const char* path);

// Unloads every save-slot resource, detaches it from the slot and rescans all
// folders, so that each returns to its folder or BIF source.
void dimmResetSaveSlot();

namespace vortan {

inline constexpr char kSaveArchiveSignature[] = "SAV V1.0";
inline constexpr size_t kSaveArchiveSignatureSize = 8;
static_assert(sizeof kSaveArchiveSignature == kSaveArchiveSignatureSize + 1);
// Entry header fields: name length, then (after the name) uncompressed and
// compressed lengths.
inline constexpr size_t kSaveEntryLengthField = 4;
// The largest entry the reader unpacks: far above any real save resource,
// low enough that a forged length cannot exhaust memory.
inline constexpr uint32_t kMaxSaveEntrySize = 256u << 20;
inline constexpr uint32_t kMaxSaveEntryName = 256;

// Receives one entry: name (before the last '.'), extension, and a heap block
// (new uint8_t[]) whose ownership passes to the sink. False stops the read.
using SaveEntrySink = std::function<bool(const char* name, const char* extension, uint8_t* data, uint32_t size)>;

// Parses archive bytes, handing each complete entry to `sink` in file order.
// Every length is bounded by the bytes left. False (logged with `file`) for
// a foreign signature, a truncated or malformed entry, a failed or
// short decompression, or a refusal by the sink; entries before the fault
// have been delivered. `why`, when given, says what was wrong.
bool ReadSaveArchive(const uint8_t* bytes, size_t size, const char* file, const SaveEntrySink& sink,
                     std::string* why = nullptr);

// One entry of an archive read whole, held until the save slot takes it.
struct StagedSaveEntry {
  std::string name;  // before the last '.', as the archive spells it
  int32_t type = 0;
  std::unique_ptr<uint8_t[]> data;
  uint32_t size = 0;
};

enum class SaveArchiveStage { kRead, kMissing, kDamaged };

// Reads and unpacks every entry of the archive at `path` into `entries`
// without touching the save slot, so that a load can know the archive is
// whole before the running game goes. kMissing when no file is there;
// kDamaged (logged, `why` saying what, `entries` emptied) when it cannot be
// read, is foreign, or any entry is cut, malformed, fails to unpack or names
// a type this program does not know.
SaveArchiveStage StageSaveArchive(const char* path, std::vector<StagedSaveEntry>& entries, std::string* why = nullptr);

// Gives every staged entry to the save slot (owned, unparsed), emptying
// `entries`. False (logged) when the resource table had no place for one.
bool AttachStagedSaveArchive(std::vector<StagedSaveEntry>& entries);

}  // namespace vortan
