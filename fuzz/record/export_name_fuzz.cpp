// Fuzzes the export name a typed text becomes: it must be a plain file name the character files accept.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>

#include "screens/ingame/record/ScreenCharacter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) size = 256;
  const std::string typed(reinterpret_cast<const char*>(data), size);
  const std::string name = vortan::record::SanitizeExportName(typed);
  // At most eight characters, a ninth only for a device name's '_'.
  if (name.size() > 9) __builtin_trap();
  if (name.size() == 9 && name.back() != '_') __builtin_trap();
  for (char ch : name)
    if (std::string("./\\:?<>|*\"").find(ch) != std::string::npos) __builtin_trap();
  if (!name.empty() && (name.front() == ' ' || name.front() == '\t')) __builtin_trap();
  std::string upper;
  for (char ch : name) upper += char(std::toupper(static_cast<unsigned char>(ch)));
  if (upper == "AUX" || upper == "CON" || upper == "PRN") __builtin_trap();
  return 0;
}
