// Mounts the input as a zip archive (with its mod.key) and reads every entry it registered: nothing may read outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceZip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // minizip reads archives by path, so the input goes through a file.
  static const std::string path = [] {
    std::string p = "/tmp/zip_mount_fuzz." + std::to_string(getpid()) + ".zip";
    // The file goes when the run ends, so that replays leave nothing behind.
    static std::string file = p;
    std::atexit([] { std::remove(file.c_str()); });
    return p;
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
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
