// Log lines through SDL's log.
#include "framework/core/Log.h"

#include <SDL.h>

namespace vortan {

// Hands printf-style lines to SDL's application category at info, warn or error priority. The
// variadic helpers start and end their own argument list around the SDL call, while LogInfoV takes
// a list that its caller started and must end.
void LogInfoV(const char* format, va_list args) {
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
}

void LogInfo(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, format, args);
  va_end(args);
}

void LogWarn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_WARN, format, args);
  va_end(args);
}

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  SDL_LogMessageV(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_ERROR, format, args);
  va_end(args);
}

}  // namespace vortan
