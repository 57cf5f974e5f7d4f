// Fuzz target: dimmUnzipToFolder over the input as an archive; nothing may appear outside the target folder.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "FuzzTemp.h"
#include "framework/resources/ResourceZip.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    return true;
  }();
  (void)quiet;
  const std::string& root = FuzzTempFolder();
  if (root.empty()) return 0;
  // The archive beside a "walls" folder that stands between the target and
  // the run's folder: an entry that climbs out lands next to the archive.
  const std::string zip = root + "/input.zip";
  const std::string target = root + "/walls/target";
  FILE* f = std::fopen(zip.c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  dimmUnzipToFolder(zip.c_str(), target.c_str());
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    if (name != "input.zip" && name != "walls") __builtin_trap();
  }
  for (const auto& entry : fs::directory_iterator(root + "/walls", error)) {
    if (entry.path().filename() != "target") __builtin_trap();
  }
  fs::remove_all(root + "/walls", error);
  return 0;
}
