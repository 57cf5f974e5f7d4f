// Upper- then lower-cases random bytes as a zero-terminated text in place:
// the text never grows and nothing at or past its terminator changes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "render/font/text/TextUtf8.h"

namespace {

void CheckStep(void (*caseFn)(char*), std::vector<char>& buffer) {
  const size_t length = std::strlen(buffer.data());
  const std::vector<char> before = buffer;
  caseFn(buffer.data());
  if (std::strlen(buffer.data()) > length) std::abort();
  if (std::memcmp(buffer.data() + length + 1, before.data() + length + 1, buffer.size() - length - 1) != 0)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> buffer(data, data + size);
  buffer.push_back('\0');
  CheckStep(Utf8ToUpperInPlace, buffer);
  CheckStep(Utf8ToLowerInPlace, buffer);
  return 0;
}
