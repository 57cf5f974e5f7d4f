// Formats a random value with random flags: the text always fits the 64-byte
// buffer and the returned length matches it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "render/font/text/TextUtf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  int32_t value;
  uint32_t flags;
  std::memcpy(&value, data, 4);
  std::memcpy(&flags, data + 4, 4);
  // Exactly the promised size on the heap, so a longer write is caught.
  std::unique_ptr<char[]> buffer(new char[vortan::FORMAT_NUMBER_BUFFER_SIZE]);
  const int result = FormatNumber(buffer.get(), value, flags);
  if (result < 1 || result > vortan::FORMAT_NUMBER_BUFFER_SIZE) std::abort();
  if (static_cast<size_t>(result) != std::strlen(buffer.get()) + 1) std::abort();
  if (std::strcmp(FormatNumberRotating(value, flags), buffer.get()) != 0) std::abort();
  return 0;
}
