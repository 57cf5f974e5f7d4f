// Keeps SDL's log quiet while fuzzing, where every refused input writes an error line; VORTAN_FUZZ_VERBOSE=1 keeps it, to see why an input is refused.
#include <SDL_log.h>

#include <cstdlib>
#include <cstring>

#include "PictureFuzz.h"

void QuietPictureLog() {
  static bool done = false;
  const char* verbose = std::getenv("VORTAN_FUZZ_VERBOSE");
  if (!done && !(verbose && std::strcmp(verbose, "1") == 0)) SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  done = true;
}
