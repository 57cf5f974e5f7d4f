// Fuzz target: the cloud save's version file: its leading digits of the first 256 bytes, nothing read past them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <SDL.h>

#include "FuzzTemp.h"
#include "framework/resources/CloudSave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    return true;
  }();
  (void)quiet;
  const std::string& root = FuzzTempFolder();
  if (root.empty()) return 0;
  const std::string base = root + "/save";
  FILE* f = std::fopen((base + ".meta").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  uint64_t want = 0;
  for (size_t i = 0; i < size && i < 256 && data[i] >= '0' && data[i] <= '9'; ++i) want = want * 10 + (data[i] - '0');
  if (dimmReadCloudMeta(base.c_str()) != want) __builtin_trap();
  return 0;
}
