// The application both binding fuzz targets run on: started headless, with
// a silent log and sound, in a fresh folder that is also its home, and made
// the program's application object.
#pragma once

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/ProcessContext.h"

namespace vortan::fuzzing {

inline void QuietLog(void*, int, SDL_LogPriority, const char*) {}

// folderTemplate ends in "XXXXXX" (mkdtemp's pattern).
inline CVortanKestra* StartHeadlessApplication(const char* folderTemplate) {
  setenv("VORTAN_HEADLESS", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  SDL_LogSetOutputFunction(QuietLog, nullptr);
  std::string folder = folderTemplate;
  if (mkdtemp(folder.data()) == nullptr || chdir(folder.c_str()) != 0) abort();
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_DOCUMENTS_DIR", folder.c_str(), 1);
  vortan::ComputeRoots();
  LuaStartup();
  auto* app = new CVortanKestra(0, nullptr);
  app->ApplicationStartup();
  g_pVortanKestra = app;
  return app;
}

}  // namespace vortan::fuzzing
