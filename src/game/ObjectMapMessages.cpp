// The game's receivers of 'O' 'C', 'O' 'D' and 'R' 'S'.
#include "game/ObjectMapMessages.h"

#include "area/AreaObject.h"
#include "framework/core/ByteReader.h"
#include "framework/core/CString.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/RemoteObjectMap.h"
#include "net/NetMessages.h"

namespace vortan {

// Builds and parses the load-resource packet and applies three kinds of received packet to the
// local game. The two object receivers act only on a client, for data from the host and with a
// game present, and go through the game's remote object map; OnLoadResource asks only for an
// active session. Payloads parsed here are checked in full before anything in the game changes.
std::vector<uint8_t> BuildLoadResourcePacket(uint32_t type, uint32_t flags, const std::string& name) {
  ByteWriter w;
  w.u32le(type);
  w.u32le(flags);
  w.bytes(name.data(), name.size());
  return w.take();
}

bool ReadLoadResourcePacket(const uint8_t* data, size_t size, LoadResourcePacket& out, std::string& why) {
  out = LoadResourcePacket();
  ByteReader r(data, size);
  if (!r.u32le(out.type) || !r.u32le(out.flags)) return why = "truncated header", false;
  const size_t len = r.remaining();
  // Must come before the copy into the 8-byte buffer. After the 8-byte header, a packet of 14
  // bytes carries a 6-byte name; one of 8 or 17 bytes is refused.
  if (len == 0 || len > 8) return why = "bad name length", false;
  char name[8] = {};
  r.bytes(name, len);
  for (size_t i = 0; i < len; ++i) {
    // A zero would cut the name short when OnLoadResource passes it on through c_str().
    if (name[i] == 0) return why = "name holds a zero byte", false;
  }
  // The length is given because an 8-byte name leaves no terminator in the buffer.
  out.name.assign(name, len);
  return r.ok();
}

bool OnObjectMapChanges(bool fromHost, const uint8_t* data, size_t size) {
  CMerGame* game = CObjectRegistry::GetGame();
  if (!SessionClient(CurrentGameServices()) || !fromHost || game == nullptr) {
    LogWarn("Object map changes ignored: not a client, or not from the host");
    return false;
  }
  return game->m_remoteObjectMap.ApplyAreaRebinds(data, size);
}

bool OnObjectsDeleted(bool fromHost, const uint8_t* data, size_t size) {
  const GameServices s = CurrentGameServices();
  CMerGame* game = CObjectRegistry::GetGame();
  if (!SessionClient(s) || !fromHost || game == nullptr) {
    LogWarn("Object deletions ignored: not a client, or not from the host");
    return false;
  }
  std::vector<CRemoteObjectMap::RemovalRecord> removals;
  std::string why;
  if (!CRemoteObjectMap::ReadRemovalPayload(data, size, removals, why)) {
    LogWarn("Object deletions dropped: %s (%u bytes)", why.c_str(), unsigned(size));
    return false;
  }
  for (const CRemoteObjectMap::RemovalRecord& rec : removals) {
    int32_t local = -1;
    // A pair the map does not know is skipped, and the rest of the packet still applies.
    if (!game->m_remoteObjectMap.Find(rec.player, int32_t(rec.remoteId), local)) continue;
    CAreaObject* object = ResolveObject(local);
    if (object == nullptr) continue;
    // Keeps CObjectRegistry::Remove from sending this removal out again as one made here.
    if (s.handler != nullptr) s.handler->m_bApplyingRemoteObjects = 1;
    if (object->m_pArea != nullptr) {
      object->RemoveFromArea();
    } else {
      // Unregistered before the delete, so the ID never resolves to freed memory.
      CObjectRegistry::Remove(local);
      delete object;
    }
    if (s.handler != nullptr) s.handler->m_bApplyingRemoteObjects = 0;
  }
  return true;
}

bool OnLoadResource(const uint8_t* data, size_t size) {
  if (!SessionActive(CurrentGameServices())) return false;
  LoadResourcePacket packet;
  std::string why;
  if (!ReadLoadResourcePacket(data, size, packet, why)) {
    LogWarn("Load-resource packet dropped: %s (%u bytes)", why.c_str(), unsigned(size));
    return true;
  }
  CMerGame* game = CObjectRegistry::GetGame();
  if (packet.type == kAreaResourceType && game != nullptr) {
    // 0x100 has no bit in its low byte, so the flag is reduced to 1 or 0 before it is passed.
    game->LoadArea(CString(packet.name.c_str()), (packet.flags & kLoadResourceProgressFlag) != 0 ? 1 : 0, 0);
  }
  return true;
}

}  // namespace vortan
