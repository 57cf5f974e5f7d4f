// The game's receivers of 'O' 'C', 'O' 'D' and 'R' 'S', and the 'R' 'S' packet, read through the checked reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vortan {

// 'R' 'S': load this resource too. u32 resource type, u32 flags (bit 8: a
// progress display runs), then the name's bytes to the end (1..8 bytes).
struct LoadResourcePacket {
  uint32_t type = 0;
  uint32_t flags = 0;
  std::string name;
};
inline constexpr uint32_t kAreaResourceType = 1010;
inline constexpr uint32_t kLoadResourceProgressFlag = 0x100;
std::vector<uint8_t> BuildLoadResourcePacket(uint32_t type, uint32_t flags, const std::string& name);
bool ReadLoadResourcePacket(const uint8_t* data, size_t size, LoadResourcePacket& out, std::string& why);

// The receivers, until the session's handler carries them: each answers
// whether it applied the packet; anything the reader refuses, or a packet
// from the wrong machine, is dropped with a log line.
// 'O' 'C' on a client, from the host: CRemoteObjectMap::ApplyAreaRebinds.
bool OnObjectMapChanges(bool fromHost, const uint8_t* data, size_t size);
// 'O' 'D' on a client, from the host: every pair the map resolves to a
// registered object leaves its area, or the registry when it stands in
// none, and is deleted.
bool OnObjectsDeleted(bool fromHost, const uint8_t* data, size_t size);
// 'R' 'S' in a session: type 1010 loads the named area (own progress from
// bit 8 of the flags); other types do nothing.
bool OnLoadResource(const uint8_t* data, size_t size);

}  // namespace vortan
