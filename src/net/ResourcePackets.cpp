// The resource answer's layout and the client's reading of the host's bytes into its resource manager.
#include "net/ResourcePackets.h"

#include <cstring>

#include <SDL.h>

#include "framework/core/ByteReader.h"
#include "framework/core/CTalkTable.h"
#include "framework/resources/CResource.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "game/GameServices.h"

namespace vortan {

// Lays the fields out without gaps, the numbers low byte first. For a 6-letter name and 2 data
// bytes the type starts at 7, the size at 11 and the data at 15, 17 bytes in all. A size of 0 is
// how the host says that it has no such file; OnResourceData then keeps the client's own.
std::vector<uint8_t> BuildResourceAnswer(const std::string& name, uint32_t type, const uint8_t* data, uint32_t size) {
  const size_t n = std::min(name.size(), kResourceNameMax);
  std::vector<uint8_t> out(n + 9 + size, 0);
  out[0] = uint8_t(n);
  if (n != 0) std::memcpy(out.data() + 1, name.data(), n);
  for (int i = 0; i < 4; ++i) {
    out[1 + n + size_t(i)] = uint8_t(type >> (8 * i));
    out[5 + n + size_t(i)] = uint8_t(size >> (8 * i));
  }
  // With a null `data` and a nonzero size the field keeps its zeros, so the packet still has the
  // length its size states.
  if (size != 0 && data != nullptr) std::memcpy(out.data() + 9 + n, data, size);
  return out;
}

// On false `out` may be partly filled, so callers must drop it. Each failing return sets the
// reason first and then yields false through the comma.
bool ReadResourceAnswer(const uint8_t* payload, size_t size, ResourceAnswer& out, std::string& why) {
  ByteReader r(payload, size);
  uint8_t length = 0;
  uint32_t n = 0;
  if (!r.u8(length)) return why = "no name length", false;
  out.name.resize(length);
  if (!r.bytes(out.name.data(), length)) return why = "the name runs past the packet", false;
  if (!r.u32le(out.type) || !r.u32le(n)) return why = "no type or size", false;
  // Tested before the resize, so a size field far larger than the packet cannot cause a huge
  // allocation.
  if (n != r.remaining()) return why = "the data size does not match the packet", false;
  out.data.resize(n);
  if (!r.bytes(out.data.data(), n)) return why = "the data runs past the packet", false;
  return true;
}

bool IsTransferredResourceType(uint32_t type) {
  return type == 1010 || type == 1011 || type == 1013 || type == 1014 || type == 1015;
}

}  // namespace vortan

bool CNetMessageHandler::OnResourceData(int32_t slot, const uint8_t* packet, size_t size, bool saveFolder) {
  CMultiplayerSession* s = vortan::CurrentGameServices().session;
  // Only a client in a running session takes these answers. The size test covers the 3 header
  // bytes that are skipped below.
  if (s == nullptr || !s->m_bSessionActive || s->m_bHosting || packet == nullptr || size < 3) return false;
  // Only the host's copies are the true ones.
  if (!FromHost(slot)) return false;
  vortan::ResourceAnswer answer;
  std::string why;
  if (!vortan::ReadResourceAnswer(packet + 3, size - 3, answer, why)) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "resource answer dropped: %s (%u bytes)", why.c_str(), unsigned(size));
    return false;
  }
  // ReadResourceAnswer accepts any type and a name of up to 255 bytes, so both are narrowed here
  // before they reach the resource manager.
  if (!vortan::IsTransferredResourceType(answer.type) || answer.name.empty() ||
      answer.name.size() > vortan::kResourceNameMax || answer.name.find('\0') != std::string::npos) {
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "resource answer for type %u \"%s\" dropped: not a file the host sends",
                unsigned(answer.type), answer.name.c_str());
    return false;
  }
  if (answer.data.empty()) {
    // The host holds no such file: this machine keeps what it has.
    SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "the host has no resource %s of type %u", answer.name.c_str(),
                unsigned(answer.type));
    return true;
  }
  CResource* resource = dimmFindResource(CResRef(answer.name.c_str()), int32_t(answer.type), true);
  if (resource == nullptr) return false;
  // A copy: the packet's buffer goes when the dispatch is done with it.
  dimmAttachData(resource, answer.data.data(), uint32_t(answer.data.size()), saveFolder, true);
  // The override strings are also read into the talk table at once, as attaching the data only
  // replaces the resource.
  if (answer.type == 1011)
    if (CTalkTable* talk = vortan::ApplicationTalkTable())
      talk->ReadOverrideStrings(answer.data.data(), uint32_t(answer.data.size()), nullptr, 0);
  return true;
}
