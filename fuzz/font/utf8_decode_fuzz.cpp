// Decodes random bytes as a zero-terminated UTF-8 text: every step stays
// inside the text, and every decoded code point survives encoding and decoding again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/font/text/TextUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back('\0');
  const char* p = text.data();
  const char* end = text.data() + std::strlen(text.data());
  for (;;) {
    const char* before = p;
    const int32_t cp = DecodeUtf8Char(&p);
    if (cp == 0) {
      if (p != before) std::abort();
      break;
    }
    if (p <= before || p > end || p - before > 4) std::abort();
    if (cp == -65) {
      if (p - before != 1) std::abort();
      continue;
    }
    char buffer[8];
    char* w = buffer;
    const int n = EncodeUtf8Char(&w, static_cast<uint32_t>(cp));
    const char* r = buffer;
    if (n == 0) {
      if (w != buffer) std::abort();
      continue;
    }
    // Re-encoding gives the shortest form, never longer than what was read.
    if (n > p - before || DecodeUtf8Char(&r) != cp || r != w) std::abort();
  }
  return 0;
}
