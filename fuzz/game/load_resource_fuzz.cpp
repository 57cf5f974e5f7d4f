// Fuzzes the reading of 'R' 'S' (load this resource too).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/ObjectMapMessages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) size = 1024;
  std::vector<uint8_t> copy(data, data + size);
  vortan::LoadResourcePacket packet;
  std::string why;
  vortan::ReadLoadResourcePacket(copy.data(), copy.size(), packet, why);
  return 0;
}
