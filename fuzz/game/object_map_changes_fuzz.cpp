// Fuzzes the client's reading of 'O' 'C' (area entries and rebind records) and its application to the remote map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/RemoteObjectMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  std::vector<uint8_t> copy(data, data + size);  // a read past the end is caught
  CRemoteObjectMap::RebindPayload payload;
  std::string why;
  CRemoteObjectMap::ReadRebindPayload(copy.data(), copy.size(), payload, why);
  // Application without a game object: every record goes through Rebind.
  CRemoteObjectMap map(4);
  map.Insert(1, 0x00020003, 5);
  map.ApplyAreaRebinds(copy.data(), copy.size());
  return 0;
}
