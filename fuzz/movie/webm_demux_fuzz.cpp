// Fuzz target: the WebM demux adapter indexes any bytes without reading outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/resources/WebmDemux.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::WebmDemux demux;
  if (!demux.Open(data, size, "fuzz")) return 0;
  // Every chunk the index hands out must lie in the file; touching each
  // byte lets the sanitizer see a range that does not.
  uint32_t sum = 0;
  for (const vortan::WebmPacket& p : demux.Packets()) {
    if (p.firstChunk > demux.Chunks().size() || p.chunkCount > demux.Chunks().size() - p.firstChunk) __builtin_trap();
    for (uint32_t c = 0; c < p.chunkCount; ++c) {
      const vortan::WebmChunk& chunk = demux.Chunks()[p.firstChunk + c];
      const uint8_t* bytes = demux.ChunkData(chunk);
      for (uint64_t i = 0; i < chunk.size; ++i) sum += bytes[i];
    }
    if (p.hasAlpha)
      for (uint64_t i = 0; i < p.alpha.size; ++i) sum += demux.AlphaData(p)[i];
  }
  std::vector<vortan::WebmChunk> headers;
  for (const vortan::WebmTrack& t : demux.Tracks()) {
    if (!vortan::WebmDemux::SplitXiphHeaders(t.codecPrivate, headers)) continue;
    for (const vortan::WebmChunk& h : headers)
      for (uint64_t i = 0; i < h.size; ++i) sum += t.codecPrivate[h.offset + i];
  }
  // Keeps the reads from being optimised away.
  asm volatile("" : : "r"(sum));
  return 0;
}
