// The save archive: writer, reader and the save slot's reset.
#include "framework/resources/SaveArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "framework/core/ByteReader.h"
#include "framework/core/CResRef.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/core/ReplacingFile.h"
#include "framework/core/SharedHelpers.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/detail/ResourceBridge_local.h"
#include "framework/resources/ResourceTypes.h"

namespace {

constexpr int32_t kGameFileType = 1013;

// Through the replacing file, which reads the archive back against these
// bytes before it takes the old one's place.
bool WriteAll(vortan::ReplacingFile& out, const void* data, size_t size) { return out.Write(data, size); }

// One entry: name length with its zero, name, both lengths, the stream. The
// buffer is sized by compressBound: a fixed margin over the input is too
// small for data that does not compress.
bool WriteEntry(vortan::ReplacingFile& out, const std::string& name, const CResource* resource,
                std::vector<uint8_t>& buffer, const std::string& file) {
  uint32_t size = resource->m_data ? resource->m_size : 0;
  static const uint8_t kNothing = 0;
  const uint8_t* data = size ? resource->m_data : &kNothing;
  buffer.resize(compressBound(size));
  uint32_t packed = uint32_t(buffer.size());
  int rc = CompressBuffer(buffer.data(), &packed, data, size, 9);
  if (rc != Z_OK) {
    vortan::LogError("%s: compressing %s failed (zlib %d)", file.c_str(), name.c_str(), rc);
    return false;
  }
  vortan::ByteWriter header;
  header.u32le(uint32_t(name.size() + 1));
  header.bytes(name.c_str(), name.size() + 1);
  header.u32le(size);
  header.u32le(packed);
  if (!WriteAll(out, header.buffer().data(), header.size()) || !WriteAll(out, buffer.data(), packed)) {
    vortan::LogError("%s: writing %s failed: %s", file.c_str(), name.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool dimmWriteSaveArchive(const char* path) {
  if (!path) return false;
  std::string file = dimmResolvedPath(path);
  // A temporary file of its own beside the archive, renamed over it when
  // complete; a write killed midway leaves one temporary file, which the
  // next write removes.
  vortan::ReplacingFile out;
  if (!out.Open(file, 0644)) return false;
  bool ok = WriteAll(out, vortan::kSaveArchiveSignature, vortan::kSaveArchiveSignatureSize);
  int32_t slot = dimmGetSaveSlot();
  std::vector<uint8_t> buffer;
  int32_t count = dimmGetResourceCount();
  for (int32_t i = 0; ok && slot >= 0 && i < count; ++i) {
    const CResource* r = dimmGetResourceAt(i);
    if (!r || r->m_folderIndex != slot || r->m_type == kGameFileType) continue;
    std::string name = std::string(r->m_name) + "." + dimmExtensionFromType(r->m_type);
    ok = WriteEntry(out, name, r, buffer, file);
  }
  if (!ok) {
    out.Abandon();
    return false;
  }
  return out.Commit();
}

namespace vortan {

bool ReadSaveArchive(const uint8_t* bytes, size_t size, const char* file, const SaveEntrySink& sink, std::string* why) {
  // Each refusal is one log line naming the file; `why` keeps the same text
  // for the caller's own message.
  auto refuse = [&](const std::string& text) {
    LogError("%s: %s", file, text.c_str());
    if (why != nullptr) *why = text;
    return false;
  };
  ByteReader r(bytes, size);
  char signature[kSaveArchiveSignatureSize];
  if (!r.bytes(signature, sizeof signature) || std::memcmp(signature, kSaveArchiveSignature, sizeof signature) != 0)
    return refuse("not a save archive");
  while (r.remaining() > 0) {
    size_t entryStart = r.pos();
    uint32_t nameLength = 0;
    std::span<const uint8_t> nameBytes;
    uint32_t unpacked = 0, packed = 0;
    std::span<const uint8_t> stream;
    r.u32le(nameLength);
    if (r.ok() && (nameLength == 0 || nameLength > kMaxSaveEntryName))
      return refuse("entry at " + std::to_string(entryStart) + " has a name length of " + std::to_string(nameLength));
    r.view(nameBytes, nameLength);
    r.u32le(unpacked);
    r.u32le(packed);
    r.view(stream, packed);
    if (!r.ok()) return refuse("the archive is cut short inside the entry at " + std::to_string(entryStart));
    std::string name(reinterpret_cast<const char*>(nameBytes.data()), nameLength);
    name.resize(std::strlen(name.c_str()));
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
      return refuse("entry at " + std::to_string(entryStart) + " has no resource name and extension: \"" + name + "\"");
    // The archive's writer names entries by resource name and extension
    // only. A name that holds a folder part and is longer than a resource
    // name would be cut to a different resource silently; a short one is a
    // resource's own name (a bag named so by its item), which lives in the
    // save slot and never becomes a file, and is read as it was written.
    if (name.find_first_of("/\\:") != std::string::npos && dot > 8)
      return refuse("entry \"" + name + "\" is refused: its name holds a path");
    if (unpacked > kMaxSaveEntrySize)
      return refuse("entry " + name + " claims " + std::to_string(unpacked) + " bytes, more than a save entry may hold");
    uint8_t* data = new uint8_t[unpacked ? unpacked : 1];
    uint32_t got = unpacked;
    int rc = UncompressBuffer(data, &got, stream.data(), packed);
    if (rc == Z_OK && got != unpacked) rc = Z_DATA_ERROR;
    if (rc != Z_OK) {
      delete[] data;
      LogError("Uncompress in load game failed.  Error code %d.\n", rc);
      LogError("Please report this error and look at vortan.log file, too!");
      return refuse("entry " + name + " could not be unpacked");
    }
    std::string extension = name.substr(dot + 1);
    name.resize(dot);
    if (!sink(name.c_str(), extension.c_str(), data, unpacked)) {
      if (why != nullptr && why->empty()) *why = "entry " + name + "." + extension + " was refused";
      return false;
    }
  }
  return true;
}

SaveArchiveStage StageSaveArchive(const char* path, std::vector<StagedSaveEntry>& entries, std::string* why) {
  entries.clear();
  if (why != nullptr) why->clear();
  if (!path) return SaveArchiveStage::kMissing;
  const std::string file = dimmResolvedPath(path);
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) return SaveArchiveStage::kMissing;
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(file.c_str(), bytes)) {
    LogError("%s: the save archive cannot be read", file.c_str());
    if (why != nullptr) *why = "the save archive cannot be read";
    return SaveArchiveStage::kDamaged;
  }
  const bool read = ReadSaveArchive(
      bytes.data(), bytes.size(), file.c_str(),
      [&](const char* name, const char* ext, uint8_t* data, uint32_t size) {
        std::unique_ptr<uint8_t[]> owned(data);
        const int32_t type = dimmTypeFromExtension(ext);
        if (type == 0) {
          const std::string text = std::string("entry ") + name + "." + ext + " names no resource type this program knows";
          LogError("%s: %s", file.c_str(), text.c_str());
          if (why != nullptr) *why = text;
          return false;
        }
        entries.push_back({name, type, std::move(owned), size});
        return true;
      },
      why);
  if (read) return SaveArchiveStage::kRead;
  entries.clear();
  return SaveArchiveStage::kDamaged;
}

bool AttachStagedSaveArchive(std::vector<StagedSaveEntry>& entries) {
  bool all = true;
  for (StagedSaveEntry& e : entries) {
    CResource* resource = dimmFindResource(CResRef(e.name.c_str()), e.type, true);
    if (resource == nullptr) {
      LogError("save archive: entry %s of type %d finds no place in the resource table", e.name.c_str(), e.type);
      all = false;
      continue;
    }
    dimmAttachData(resource, e.data.release(), e.size, true, false);
  }
  entries.clear();
  return all;
}

}  // namespace vortan

bool dimmLoadSaveArchive(const char* path) {
  if (!path) return false;
  std::string file = dimmResolvedPath(path);
  std::vector<uint8_t> bytes;
  if (!vortan::ReadWholeFile(file.c_str(), bytes)) {
    vortan::LogError("%s: cannot open the save archive", file.c_str());
    return false;
  }
  return vortan::ReadSaveArchive(
      bytes.data(), bytes.size(), file.c_str(), [&](const char* name, const char* ext, uint8_t* data, uint32_t size) {
        int32_t type = dimmTypeFromExtension(ext);
        CResource* resource = type != 0 ? dimmFindResource(CResRef(name), type, true) : nullptr;
        if (!resource) {
          delete[] data;
          vortan::LogError("%s: entry %s.%s names no resource type this program knows", file.c_str(), name, ext);
          return false;
        }
        dimmAttachData(resource, data, size, true, false);
        return true;
      });
}

void dimmResetSaveSlot() {
  int32_t slot = dimmGetSaveSlot();
  if (slot >= 0) {
    dimmForEachResource(-1, [slot](CResource* r) {
      if (r->m_folderIndex != slot) return;
      dimmUnloadResource(r);
      r->m_folderIndex = -1;
      r->m_archiveEntry = -1;
    });
  }
  dimmScanFolder("*", "*");
}
