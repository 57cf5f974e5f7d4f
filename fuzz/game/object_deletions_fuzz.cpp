// Fuzzes the reading of 'O' 'D' (the host's removal records).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/RemoteObjectMap.h"

// Parses at most 4096 bytes as removal records and, only when the parser accepts them, looks up
// each record's player and remote id in a freshly built map.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  std::vector<uint8_t> copy(data, data + size);
  std::vector<CRemoteObjectMap::RemovalRecord> records;
  std::string why;
  if (CRemoteObjectMap::ReadRemovalPayload(copy.data(), copy.size(), records, why)) {
    CRemoteObjectMap map(4);
    int32_t local = 0;
    for (const auto& r : records) map.Find(r.player, int32_t(r.remoteId), local);
  }
  return 0;
}
