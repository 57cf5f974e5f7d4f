// Keeps SDL's log quiet while fuzzing, where every refused input writes an error line.
#include <SDL_log.h>

#include "PictureFuzz.h"

void QuietPictureLog() {
  static bool done = false;
  if (!done) SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  done = true;
}
