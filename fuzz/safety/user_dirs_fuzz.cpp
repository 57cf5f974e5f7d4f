// Fuzz target: the Documents folder read from a user-dirs.dirs text: an absolute folder without a trailing '/', or nothing.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "framework/core/Paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const std::string found = vortan::DocumentsFromUserDirsText(in, "/home/fuzz");
  if (found.empty()) return 0;
  if (found[0] != '/') __builtin_trap();
  if (found.size() > 1 && found.back() == '/') __builtin_trap();
  if (found.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}
