// Log lines of the whole program: one log, SDL's, with printf-style helpers.
#pragma once

#include <cstdarg>

namespace vortan {

// The program's own lines go to SDL's application category. They are safe to
// call before SDL_Init (SDL's log needs no initialisation).
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogWarn(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfoV(const char* format, va_list args);

}  // namespace vortan
