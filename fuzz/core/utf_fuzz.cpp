// Drives the UTF-8 and UTF-16 converters: whatever the input, a successful conversion must round-trip.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/core/TextConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view utf8(reinterpret_cast<const char*>(data), size);
  std::u16string wide;
  bool ok = vortan::Utf8ToUtf16(utf8, wide);
  if (ok != vortan::IsValidUtf8(utf8)) __builtin_trap();
  if (ok) {
    std::string back;
    if (!vortan::Utf16ToUtf8(wide, back) || back != utf8) __builtin_trap();
    if (vortan::Utf16LengthOfUtf8(utf8) != ptrdiff_t(wide.size())) __builtin_trap();
  }
  // The same bytes read as UTF-16 units.
  std::u16string units(size / 2, u'\0');
  for (size_t i = 0; i + 1 < size; i += 2) units[i / 2] = char16_t(data[i] | (data[i + 1] << 8));
  std::string out;
  if (vortan::Utf16ToUtf8(units, out)) {
    std::u16string again;
    if (!vortan::Utf8ToUtf16(out, again) || again != units) __builtin_trap();
  }
  return 0;
}
