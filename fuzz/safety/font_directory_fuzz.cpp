// Fuzz target: the TrueType resource's table-directory check and the hand-over of what passes it to the rasteriser's set-up; fast (no file I/O, no drawing).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "framework/resources/FontResource.h"
#include "render/font/FontManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    vortan::InstallFontHooks();
    return true;
  }();
  (void)ready;
  // Exactly sized, so that an offset the check let through is caught.
  std::vector<uint8_t> bytes(data, data + size);
  CTtfResource font;
  font.m_name = "FUZZ";
  font.m_type = 1034;
  font.m_data = bytes.empty() ? nullptr : bytes.data();
  font.m_size = uint32_t(bytes.size());
  const bool parsed = font.Parse(font.m_data);
  // Whatever passed must have every table inside the bytes.
  if (parsed && !vortan::CheckFontDirectory(bytes.data(), uint32_t(bytes.size()))) __builtin_trap();
  font.OnUnload();
  font.m_data = nullptr;
  return 0;
}
