// Fuzz target: one line of the older options file, parsed as data.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::IniOptionLine line;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (vortan::ParseIniOptionLine(text, line)) {
    // Nothing parsed may be longer than the line it came from.
    if (line.section.size() + line.key.size() + line.value.size() > size) __builtin_trap();
  }
  return 0;
}
