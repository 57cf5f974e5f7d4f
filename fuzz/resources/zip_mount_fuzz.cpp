// Mounts the input as a zip archive (with its mod.key) and reads every entry it registered: nothing may read outside the file. The mount's own directory walk must answer what minizip's walk answers, log lines included.
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <cstring>
#include <string>
#include <vector>

#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceZip.h"
#include "framework/resources/detail/ZipWalk_local.h"

namespace {

std::vector<std::string>* g_lines = nullptr;
void Collect(void*, int, SDL_LogPriority, const char* message) {
  if (g_lines) g_lines->emplace_back(message);
}

// One listing with the log lines it wrote.
vortan::detail::ZipListing List(const std::string& path, bool own, std::vector<std::string>& lines) {
  g_lines = &lines;
  vortan::detail::ZipListing out = vortan::detail::ListZipEntries(path.c_str(), 0, own);
  g_lines = nullptr;
  return out;
}

void CompareWalks(const std::string& path) {
  std::vector<std::string> ownLines, refLines;
  const vortan::detail::ZipListing own = List(path, true, ownLines), ref = List(path, false, refLines);
  bool same = own.opened == ref.opened && own.listed == ref.listed && own.hasKey == ref.hasKey &&
              (!own.hasKey || (own.keyPos == ref.keyPos && own.keyNum == ref.keyNum)) && ownLines == refLines &&
              own.entries.size() == ref.entries.size();
  for (size_t k = 0; same && k < own.entries.size(); ++k) {
    const CArchiveEntry& a = own.entries[k];
    const CArchiveEntry& b = ref.entries[k];
    same = a.archiveIndex == b.archiveIndex && std::strcmp(a.folder, b.folder) == 0 &&
           std::strcmp(a.name, b.name) == 0 && std::strcmp(a.extension, b.extension) == 0 &&
           a.dataOffset == b.dataOffset && a.storedSize == b.storedSize &&
           a.uncompressedSize == b.uncompressedSize && a.crc == b.crc && a.method == b.method;
  }
  if (!same) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    SDL_LogSetOutputFunction(Collect, nullptr);
    return true;
  }();
  (void)quiet;
  // minizip reads archives by path, so the input goes through a file, in a
  // folder of the run's own that goes when the run ends.
  static const std::string path = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zip_mount_fuzz-XXXXXX").string();
    static std::string folder = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    std::atexit([] {
      std::error_code error;
      if (!folder.empty()) std::filesystem::remove_all(folder, error);
    });
    return folder.empty() ? std::string() : folder + "/input.zip";
  }();
  if (path.empty()) return 0;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  CompareWalks(path);
  dimmMountArchive(path.c_str(), "fuzzdlc.zip", true);
  dimmSortArchiveEntries();
  volatile uint32_t sink = 0;
  for (int32_t k = 0; k < dimmGetArchiveEntryCount(); ++k) {
    uint32_t n = 0;
    std::unique_ptr<uint8_t[]> bytes(dimmReadArchiveEntry(k, n));
    if (bytes && n) sink = sink + bytes[n - 1];
    const CArchiveEntry* e = dimmGetArchiveEntry(k);
    int32_t first, last;
    dimmFindArchiveEntryRange(e->folder, "*", "*", first, last);
  }
  dimmShutdownResources();
  return 0;
}
