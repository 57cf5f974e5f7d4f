// Collects the program's log lines while it lives, then gives the log back to whoever had it.
#pragma once

#include <SDL2/SDL_log.h>

#include <string>
#include <vector>

namespace vortan::testing {

class LogCapture {
 public:
  LogCapture() {
    SDL_LogGetOutputFunction(&previous_, &previousData_);
    SDL_LogSetOutputFunction(&LogCapture::Out, this);
  }
  ~LogCapture() { SDL_LogSetOutputFunction(previous_, previousData_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool Has(const std::string& text) const {
    for (const std::string& l : lines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;

 private:
  static void Out(void* self, int, SDL_LogPriority, const char* message) {
    static_cast<LogCapture*>(self)->lines.emplace_back(message);
  }
  SDL_LogOutputFunction previous_ = nullptr;
  void* previousData_ = nullptr;
};

}  // namespace vortan::testing
