// Fuzzes the chapter, text-screen and world-map-reveal readers: the first byte picks the reader, the rest is the payload; what is read builds back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/PresentationPackets.h"

namespace {

template <class Packet, class Parse, class Build>
void Check(std::span<const uint8_t> payload, Parse parse, Build build) {
  Packet p;
  if (!parse(payload, p)) return;
  if (build(p) != std::vector<uint8_t>(payload.begin(), payload.end())) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (size > 64) size = 64;
  const std::span<const uint8_t> payload(data + 1, size - 1);
  switch (data[0] % 3) {
    case 0: Check<vortan::ChapterPacket>(payload, vortan::ParseChapterPacket, vortan::BuildChapterPacket); break;
    case 1:
      Check<vortan::TextScreenPacket>(payload, vortan::ParseTextScreenPacket, vortan::BuildTextScreenPacket);
      break;
    default: Check<vortan::MapRevealPacket>(payload, vortan::ParseMapRevealPacket, vortan::BuildMapRevealPacket); break;
  }
  return 0;
}
