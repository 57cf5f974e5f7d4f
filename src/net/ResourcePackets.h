// The resource answer of 'R' 'R' (the host's bytes of a changing game file), built and read field by field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vortan {

// u8 name length L, L name bytes, u32 type code, u32 data size N, N bytes.
struct ResourceAnswer {
  std::string name;
  uint32_t type = 0;
  std::vector<uint8_t> data;
};
std::vector<uint8_t> BuildResourceAnswer(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size);
// False (with the reason) for a payload whose fields run past its end or
// that holds bytes after the data.
bool ReadResourceAnswer(const uint8_t* payload, size_t size, ResourceAnswer& out, std::string& why);
// The changing files a client may take from its host: areas, the override
// strings, the game file, stores and the world map.
bool IsTransferredResourceType(uint32_t type);
// Resource names on the wire: at most 8 characters.
inline constexpr size_t kResourceNameMax = 8;

}  // namespace vortan
