// Message boxes: SDL's simple box, or only a log line in headless runs.
#include "framework/core/MessageBox.h"

#include <SDL.h>

#include <cstdlib>

#include "framework/core/Log.h"

namespace vortan {

void ShowMessageBox(const char* title, const char* text) {
  title = title != nullptr ? title : "";
  text = text != nullptr ? text : "";
  LogError("%s: %s", title, text);
  const char* headless = getenv("VORTAN_HEADLESS");
  if (headless != nullptr && headless[0] != '\0') return;
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr);
}

}  // namespace vortan
