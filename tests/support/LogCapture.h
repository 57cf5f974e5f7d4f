// Collects the program's log lines while it lives (passing none through),
// then gives the log back to whoever had it.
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

  bool Has(const std::string& text) const { return Find(text) >= 0; }
  // True when one line holds every one of the texts.
  bool HasLineWith(const std::vector<std::string>& texts) const {
    for (const std::string& line : lines) {
      bool all = true;
      for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
  // The number of lines holding `text` (and `also`, when given).
  int Count(const std::string& text, const std::string& also = std::string()) const {
    int n = 0;
    for (const std::string& line : lines)
      n += line.find(text) != std::string::npos && line.find(also) != std::string::npos;
    return n;
  }
  // Index of the first line holding text at or after `from`, or -1 (also
  // for a negative `from`, so that a chained search after a missing line
  // finds nothing).
  int Find(const std::string& text, int from = 0) const {
    if (from < 0) return -1;
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
  }
  // Every line, each ended by a newline, for failure messages.
  std::string All() const {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
  }

  std::vector<std::string> lines;

 private:
  static void Out(void* self, int, SDL_LogPriority, const char* message) {
    static_cast<LogCapture*>(self)->lines.emplace_back(message ? message : "");
  }
  SDL_LogOutputFunction previous_ = nullptr;
  void* previousData_ = nullptr;
};

}  // namespace vortan::testing
