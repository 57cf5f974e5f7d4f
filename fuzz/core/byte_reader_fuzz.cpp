// Drives the checked reader with a program taken from the input itself:
// every read, skip, seek and sub-range must stay inside the data.
#include <cstddef>
#include <cstdint>

#include "framework/core/ByteReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t split = data[0] % size;
  vortan::ByteReader program(data + 1, split);
  vortan::ByteReader r(data + 1 + split, size - 1 - split);
  uint8_t op;
  volatile uint32_t sink = 0;
  while (program.u8(op)) {
    uint8_t arg = 0;
    program.u8(arg);
    switch (op % 8) {
      case 0: { uint8_t v; r.u8(v); sink = sink + v; break; }
      case 1: { uint16_t v; r.u16le(v); sink = sink + v; break; }
      case 2: { uint32_t v; r.u32le(v); sink = sink + v; break; }
      case 3: { uint8_t buf[256]; r.bytes(buf, arg); sink = sink + buf[arg ? arg - 1 : 0]; break; }
      case 4: r.skip(arg); break;
      case 5: r.seek(arg); break;
      case 6: {
        vortan::ByteReader s = r.sub(arg, size_t(arg) * 3);
        int32_t v;
        s.i32le(v);
        sink = sink + uint32_t(v);
        break;
      }
      case 7: { std::span<const uint8_t> v; if (r.view(v, arg) && !v.empty()) sink = sink + v.back(); break; }
    }
  }
  return 0;
}
