// The object registration packets ('O'): announcements of containers and creatures, clearing, map changes, control and removals.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/Containers.h"
#include "area/GameContainer.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/RemoteObjectMap.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "net/PacketHelpers_local.h"

namespace {

using vortan::net_local::kHeader;
using vortan::net_local::ActiveSession;

// Keeps the objects of a session's machines matched: a pair of owning player and remote ID names
// an object on the wire, and the game's remote object map turns it into a local ID. Announcements
// build a local container or creature and bind its pair. A hand-over runs from the host's order
// through the client's request to a rebind on the host, and a client's removal goes to the host,
// which queues it. SendObjectMapChanges later broadcasts the map's rebinds and removals. Two
// handler flags, set while remote changes are applied, stop those changes from being announced
// again.
constexpr int32_t kCreatureResourceType = 1009;
constexpr size_t kNameMax = 8;
constexpr int32_t kCellW = 16, kCellH = 12;

CMerGame* Game() { return vortan::CurrentGameServices().game; }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
// Eight bytes, owner first, in the order the receivers read them: player 1 and remote 2 give 01 00
// 00 00 02 00 00 00.
std::vector<uint8_t> PairPayload(uint32_t player, uint32_t remote) {
  std::vector<uint8_t> out;
  PutU32(out, player);
  PutU32(out, remote);
  return out;
}

bool Broadcast(CMultiplayerSession& s, uint8_t subtype, const std::vector<uint8_t>& payload) {
  return s.SendMessage(std::string(), CMultiplayerSession::kSendToAll, 'O', subtype, payload.data(),
                       uint32_t(payload.size()));
}

// 0 stands for no sender: a slot outside the table gives it, and the receivers that use this
// refuse it.
int32_t SenderId(const CMultiplayerSession& s, int32_t slot) {
  return slot >= 0 && slot < CNetMessageHandler::kSlots ? s.GetPlayerId(slot) : 0;
}

// The local object a pair names, or null.
CAreaObject* FindPair(uint32_t player, uint32_t remote, int32_t& local) {
  CMerGame* g = Game();
  local = -1;
  // Remote IDs travel unsigned and return to signed here, so 0xFFFFFFFF looks up -1. Null comes
  // back both for an unknown pair and for a pair whose local object no longer resolves.
  if (g == nullptr || !g->m_remoteObjectMap.Find(player, int32_t(remote), local)) return nullptr;
  return vortan::ResolveObject(local);
}

// Takes an object out of this machine: out of its area when it stands in
// one (the area lets it go), else out of the registry and deleted.
void RemoveLocalCopy(CNetMessageHandler& h, CAreaObject* object, int32_t id) {
  // While this is set SendObjectRemoved returns before sending, so a removal applied here is not
  // reported again as a new one.
  h.m_bApplyingObjectRemove = 1;
  const uint8_t applying = h.m_bApplyingRemoteObjects;
  h.m_bApplyingRemoteObjects = 1;
  if (object->m_pArea != nullptr) {
    object->RemoveFromArea();
  } else if (CObjectRegistry::Remove(id) == CObjectRegistry::kFound) {
    delete object;
  }
  // Put back rather than cleared, so a caller that had already set the flag keeps it.
  h.m_bApplyingRemoteObjects = applying;
  h.m_bApplyingObjectRemove = 0;
}

// A resource name of the descriptor: a u8 length (at most 8) and the bytes.
bool ReadName(vortan::ByteReader& r, std::string& name) {
  uint8_t length = 0;
  // The limit is tested before the length sizes the string. Length 0 passes here, and LoadedArea
  // then answers null for the empty name.
  if (!r.u8(length) || length > kNameMax) return false;
  name.resize(length);
  return r.bytes(name.data(), length);
}

CGameArea* LoadedArea(const std::string& name) {
  CMerGame* g = Game();
  return g != nullptr && !name.empty() ? g->GetLoadedArea(CResRef(name.c_str())) : nullptr;
}

// A container descriptor: area name, V, I, the 192-byte record, 4V bytes of
// outline and 20I of items, nothing after them.
CAreaObject* MakeContainer(const uint8_t* data, size_t size) {
  vortan::ByteReader r(data, size);
  std::string areaName;
  uint16_t vertices = 0, items = 0;
  if (!ReadName(r, areaName) || !r.u16le(vertices) || !r.u16le(items)) return nullptr;
  // Widened to size_t before multiplying. 4 vertices and 2 items need 4 * 4 + 2 * 20 = 56 bytes
  // behind the record.
  const size_t rest = size_t(vertices) * 4 + size_t(items) * CGameContainer::kItemRecordSize;
  // An exact match is required before the pointers below are formed, so record, outline and items
  // all lie inside data.
  if (r.remaining() != CGameContainer::kRecordSize + rest) return nullptr;
  CGameArea* area = LoadedArea(areaName);
  if (area == nullptr) return nullptr;
  // These point into the caller's bytes, which must stay alive until CreateContainer returns.
  const uint8_t* record = data + r.pos();
  const uint8_t* outline = data + r.pos() + CGameContainer::kRecordSize;
  return vortan::CreateContainer(area, record, outline, vertices, outline + size_t(vertices) * 4, items);
}

// Undoes a creation that could not be bound. Null is accepted, so the caller needs no test of its
// own.
void Discard(CAreaObject* object) {
  if (object != nullptr && CObjectRegistry::Remove(object->m_id) == CObjectRegistry::kFound) delete object;
}

// A creature descriptor: the name (or 0xFF and the source's remote ID and
// owner), the area name, x, y and the allegiance byte, nothing after them.
CAreaObject* MakeCreature(const uint8_t* data, size_t size) {
  vortan::ByteReader r(data, size);
  uint8_t nameLength = 0;
  if (!r.u8(nameLength)) return nullptr;
  CGameSprite* creature = nullptr;
  std::string resource;
  uint32_t sourceRemote = 0, sourceOwner = 0;
  // 0xFF cannot be a name length, as those end at 8, so it is free to mark the copy form.
  const bool copy = nameLength == 0xFF;
  if (copy) {
    if (!r.u32le(sourceRemote) || !r.u32le(sourceOwner)) return nullptr;
  } else {
    if (nameLength > kNameMax) return nullptr;
    resource.resize(nameLength);
    if (!r.bytes(resource.data(), nameLength)) return nullptr;
  }
  std::string areaName;
  int32_t x = 0, y = 0;
  uint8_t allegiance = 0;
  if (!ReadName(r, areaName) || !r.i32le(x) || !r.i32le(y) || !r.u8(allegiance) || r.remaining() != 0) return nullptr;
  // Area positions are 16-bit in every area file; one outside them would
  // overflow the creature's fixed-point position.
  if (x < 0 || y < 0 || x > 0x7FFF || y > 0x7FFF) return nullptr;
  CGameArea* area = LoadedArea(areaName);
  if (area == nullptr) return nullptr;
  if (copy) {
    int32_t local = -1;
    // The source must already be bound on this machine; a copy whose source is unknown here is
    // refused.
    CAreaObject* source = FindPair(sourceOwner, sourceRemote, local);
    auto* sprite = source != nullptr && source->GetObjectType() == CAreaObject::kTypeCreature
                       ? dynamic_cast<CGameSprite*>(source)
                       : nullptr;
    if (sprite == nullptr) return nullptr;
    creature = sprite->CreateCopy(false, true, true, false);
    if (creature == nullptr) return nullptr;
    // The whole field is zeroed first, so nothing of the source's name remains behind the four
    // letters and the strnlen below counts 4.
    std::memset(creature->m_scriptName, 0, sizeof creature->m_scriptName);
    std::memcpy(creature->m_scriptName, "COPY", 4);
  } else {
    // A creature this installation lacks still stands in for the object.
    if (resource.empty() || !dimmHasResource(resource.c_str(), kCreatureResourceType)) resource = "DIALOGMO";
    const CResRef name(resource.c_str());
    CResourceHolder<kCreatureResourceType> holder;
    holder.SetResRef(name);
    static const uint8_t kEmpty[1] = {0};
    const uint8_t* image = holder.GetData();
    // Without resource data the constructor still gets a valid pointer, with size 0.
    creature = new CGameSprite(image != nullptr ? image : kEmpty, image != nullptr ? holder.GetDataSize() : 0, 0,
                               0xFFFFFFFFu, 0, 0, 0x7FFFFFFF, x, y, 0, true, resource.c_str());
    // The registry must resolve the new ID to this very creature. If it does not, the creature is
    // deleted directly, without going through Discard, which would remove whatever that ID names.
    if (creature->m_id == -1 || vortan::ResolveObject(creature->m_id) != creature) {
      delete creature;
      return nullptr;
    }
    creature->SetResRef(name);
  }
  // The sent position is only a wish: the search starts at its cell and takes the terrain and
  // space this creature needs into account. Another machine's free cell may be occupied here.
  const CPoint cell = area->m_searchMap.FindNearestOpenPoint(x / kCellW, y / kCellH, creature->GetTerrainTable(),
                                                             creature->GetPersonalSpace(), 0xFFFF);
  // The spec is read, changed in one field and written back, so the creature's other spec values
  // stay as they were.
  CScriptObjectSpec spec = creature->GetObjectSpec();
  spec.m_EnemyAlly = allegiance;
  creature->SetObjectSpecs(spec, true, true);
  // Allegiance picks the list: 3 goes to list B and is made inactive, 2 goes to list A, and 16
  // goes to neither. The creature's ID must be settled by now, as the lists store it.
  if (allegiance <= 15) {
    CMerGame* g = Game();
    if (allegiance == 3) {
      if (g != nullptr) g->AddToNpcListB(creature->m_id);
      creature->SetActive(false);
    } else if (g != nullptr) {
      g->AddToNpcListA(creature->m_id);
    }
  }
  const bool dead = (creature->m_derivedStats.m_nState & 0x800) != 0;
  const bool lies = creature->m_pAnimation != nullptr && creature->m_pAnimation->CanLieDown();
  // Converts the cell back to a position, which snaps to the cell's corner: (100, 50) is cell (6,
  // 4), and if that is open the creature stands at (96, 48). The last argument is 1 only for a
  // dead creature whose animation can lie down.
  creature->AddToArea(area, CPoint(cell.x * kCellW, cell.y * kCellH), 0, dead && lies ? 1 : 0);
  // The bound of 32 allows for a name that fills its field without a closing zero.
  const size_t scriptLength = strnlen(reinterpret_cast<const char*>(creature->m_scriptName), 32);
  if (scriptLength > 0) {
    CGameVariable v;
    v.SetName(std::string_view(reinterpret_cast<const char*>(creature->m_scriptName), scriptLength));
    // Enters the creature in its area's script names, so its name leads to the local ID, which
    // differs from machine to machine.
    v.m_intValue = creature->m_id;
    area->m_scriptNames.SetVariable(v);
  }
  return creature;
}

}  // namespace

// The line is recorded before the checks, so m_sent also shows announcements that were not sent.
// The payload is the pair (8 bytes), the type (1), the size (4) and the descriptor: 100 descriptor
// bytes make 113.
bool CNetMessageHandler::SendObjectAdded(int32_t id, uint8_t type, const uint8_t* data, uint32_t size) {
  char line[64];
  std::snprintf(line, sizeof line, "object added %d %d %u", int(id), int(type), unsigned(size));
  m_sent.push_back(line);
  CMultiplayerSession* s = ActiveSession();
  // An object being built from a remote announcement must not be announced in turn.
  if (s == nullptr || m_bApplyingRemoteObjects) return false;
  const CAreaObject* object = vortan::ResolveObject(id);
  if (object == nullptr || (size > 0 && data == nullptr)) return false;
  std::vector<uint8_t> payload = PairPayload(uint32_t(object->m_remotePlayerId), uint32_t(object->m_remoteObjectId));
  payload.push_back(type);
  PutU32(payload, size);
  if (size > 0) payload.insert(payload.end(), data, data + size);
  return Broadcast(*s, 'A', payload);
}

bool CNetMessageHandler::SendObjectsCleared() {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting) return false;
  // The payload is empty because OnObjectsCleared accepts the bare header only.
  return Broadcast(*s, 'P', {});
}

void CNetMessageHandler::SendObjectMapPayload(uint8_t subtype, const std::vector<uint8_t>& payload) {
  m_sent.push_back("object map " + std::string(1, char(subtype)) + " " + std::to_string(payload.size()));
  CMultiplayerSession* s = ActiveSession();
  if (s != nullptr && s->m_bHosting) Broadcast(*s, subtype, payload);
}

bool CNetMessageHandler::SendObjectMapChanges() {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || !s->m_bHosting || g == nullptr) return false;
  std::vector<uint8_t> payload;
  // Rebinds go out as 'C' before removals as 'D', each only when the map counts some and can
  // marshal them.
  if (g->m_remoteObjectMap.RebindCount() > 0 && g->m_remoteObjectMap.MarshalChanges(payload))
    SendObjectMapPayload('C', payload);
  if (g->m_remoteObjectMap.RemovalCount() > 0 && g->m_remoteObjectMap.MarshalDeletions(payload))
    SendObjectMapPayload('D', payload);
  return false;
}

// Makes this machine the owner of an object that belongs to another player. The host rebinds its
// map at once; a client only asks the host and changes nothing of its own here. An object already
// owned is refused.
bool CNetMessageHandler::TakeObjectControl(int32_t objectId) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  const CAreaObject* object = vortan::ResolveObject(objectId);
  if (s == nullptr || g == nullptr || object == nullptr || object->m_remotePlayerId == s->m_nLocalPlayerId)
    return false;
  if (s->m_bHosting)
    return g->m_remoteObjectMap.Rebind(uint32_t(object->m_remotePlayerId), object->m_remoteObjectId,
                                       uint32_t(s->m_nLocalPlayerId), objectId, false);
  const std::string host = s->GetHostPlayerName();
  if (host.empty()) return false;
  std::vector<uint8_t> payload = PairPayload(uint32_t(object->m_remotePlayerId), uint32_t(object->m_remoteObjectId));
  // The new pair follows the old one, which makes the 16 bytes OnTakeControlRequest insists on.
  PutU32(payload, uint32_t(s->m_nLocalPlayerId));
  PutU32(payload, uint32_t(objectId));
  return s->SendMessage(host, 0, 'O', 'c', payload.data(), uint32_t(payload.size()));
}

bool CNetMessageHandler::GiveObjectControl(int32_t player, int32_t objectId) {
  char line[64];
  std::snprintf(line, sizeof line, "give control %d %d", int(player), int(objectId));
  m_sent.push_back(line);
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting) return false;
  // The host needs no order or reply to take an object itself.
  if (player == s->m_nLocalPlayerId) return TakeObjectControl(objectId);
  const CAreaObject* object = vortan::ResolveObject(objectId);
  if (object == nullptr || object->m_remotePlayerId == player) return false;
  const std::string name = s->GetPlayerName(s->FindPlayerSlot(player, false));
  if (name.empty()) return false;
  const std::vector<uint8_t> payload =
      PairPayload(uint32_t(object->m_remotePlayerId), uint32_t(object->m_remoteObjectId));
  // The order is noted only after the message went out, so a failed send leaves no standing
  // permission.
  if (!s->SendMessage(name, 0, 'O', 's', payload.data(), uint32_t(payload.size()))) return false;
  // Only an ordered hand-over may rebind: a client cannot take an object
  // by asking.
  for (const auto& order : m_controlOrders)
    if (order.first == objectId && order.second == player) return true;
  m_controlOrders.emplace_back(objectId, player);
  return true;
}

bool CNetMessageHandler::SendObjectRemoved(int32_t id) {
  m_sent.push_back("object removed " + std::to_string(id));
  CMultiplayerSession* s = ActiveSession();
  const CMerGame* g = Game();
  // Removals caused by applying a remote one, by tearing the world down or by loading an area are
  // local matters and are not reported.
  if (s == nullptr || m_bApplyingObjectRemove || g == nullptr || g->m_bDestroyingWorld || g->m_bLoadingArea)
    return false;
  const CAreaObject* object = vortan::ResolveObject(id);
  // A machine reports only its own objects; the host checks the same rule again in
  // OnObjectRemovedNotice.
  if (s->GetHostPlayerName().empty() || object == nullptr || object->m_remotePlayerId != s->m_nLocalPlayerId)
    return false;
  // The host has nobody to notify: it queues the deletion in its map, and SendObjectMapChanges
  // passes it on.
  if (s->m_bHosting) return ForgetRemoteObject(id);
  const std::vector<uint8_t> payload =
      PairPayload(uint32_t(object->m_remotePlayerId), uint32_t(object->m_remoteObjectId));
  return s->SendMessage(s->GetHostPlayerName(), 0, 'O', 'd', payload.data(), uint32_t(payload.size()));
}

bool CNetMessageHandler::ForgetRemoteObject(int32_t objectId) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || !s->m_bHosting || g == nullptr || g->m_bDestroyingWorld || g->m_bLoadingArea) return false;
  CAreaObject* object = vortan::ResolveObject(objectId);
  if (object == nullptr) return false;
  // The pair has to be read before RemoveLocalCopy, which may delete the object.
  g->m_remoteObjectMap.QueueDeletion(uint32_t(object->m_remotePlayerId), object->m_remoteObjectId);
  // Outstanding orders go with the object, so a late request cannot use one against a later object
  // with the same ID.
  std::erase_if(m_controlOrders, [objectId](const auto& order) { return order.first == objectId; });
  // For the host's own object only the map entry is handled here; the object itself is left to the
  // caller.
  if (object->m_remotePlayerId == s->m_nLocalPlayerId) return true;
  RemoveLocalCopy(*this, object, objectId);
  return true;
}

// ---- receivers ----

bool CNetMessageHandler::OnObjectAdded(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || g == nullptr || slot < 0 || slot >= kSlots) return false;
  const int32_t sender = SenderId(*s, slot);
  if (sender == 0 || sender == s->m_nLocalPlayerId) return false;
  vortan::ByteReader r(packet + kHeader, size - kHeader);
  uint32_t owner = 0, remote = 0, length = 0;
  uint8_t type = 0;
  // The stated length must equal what is left, so both a cut-off descriptor and trailing bytes are
  // refused.
  if (!r.u32le(owner) || !r.u32le(remote) || !r.u8(type) || !r.u32le(length) || r.remaining() != length) {
    vortan::LogWarn("Object announcement from slot %d dropped: %u bytes do not hold their descriptor", int(slot),
                    unsigned(size));
    return false;
  }
  // A machine announces only what it owns.
  if (owner != uint32_t(sender)) return false;
  int32_t known = -1;
  // A pair already bound is refused, otherwise a repeated announcement would build a second local
  // object.
  if (g->m_remoteObjectMap.Find(owner, int32_t(remote), known)) return false;
  // An announcement without a descriptor is accepted, but nothing is built or bound for it.
  if (length == 0) return true;
  // A copy of its own: the receivers below may outlive the packet buffer.
  const std::vector<uint8_t> descriptor(packet + kHeader + r.pos(), packet + size);
  // Building an object may itself lead to SendObjectAdded, which sends nothing while this is set.
  // Both ways out below clear it.
  m_bApplyingRemoteObjects = 1;
  CAreaObject* made = nullptr;
  if (type == CAreaObject::kTypeContainer) {
    made = MakeContainer(descriptor.data(), descriptor.size());
  } else if (type == CAreaObject::kTypeCreature) {
    made = MakeCreature(descriptor.data(), descriptor.size());
  }
  // An unsupported type leaves made null and ends here too. Bind is reached only with an object,
  // and one that cannot be bound is discarded, as no later packet could name it.
  if (made == nullptr || !g->m_remoteObjectMap.Bind(owner, int32_t(remote), made->m_id)) {
    Discard(made);
    m_bApplyingRemoteObjects = 0;
    return false;
  }
  // From here the object carries its owner's pair, which the senders above put into their packets.
  made->m_remotePlayerId = int32_t(owner);
  made->m_remoteObjectId = int32_t(remote);
  m_bApplyingRemoteObjects = 0;
  return true;
}

bool CNetMessageHandler::OnObjectsCleared(int32_t slot, const uint8_t*, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || s->m_bHosting || g == nullptr || !FromHost(slot) || size != kHeader) return false;
  // The registry goes through the world's tear-down: the loaded areas and
  // lists that hold its objects go with them instead of pointing at freed
  // objects.
  g->DestroyGameWorld();
  CObjectRegistry::Clear();
  // The map's local IDs mean nothing once the registry is empty, so it is cleared as well.
  g->m_remoteObjectMap.Clear();
  return true;
}

bool CNetMessageHandler::OnTakeControlRequest(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  CMerGame* g = Game();
  if (s == nullptr || !s->m_bHosting || g == nullptr || size != kHeader + 16) return false;
  vortan::ByteReader r(packet + kHeader, 16);
  uint32_t owner = 0, remote = 0, newOwner = 0, newRemote = 0;
  // The results need no test: the size check guarantees exactly four values of 4 bytes.
  r.u32le(owner), r.u32le(remote), r.u32le(newOwner), r.u32le(newRemote);
  const int32_t sender = SenderId(*s, slot);
  int32_t local = -1;
  // A player may ask only on its own behalf, and only for an object the host knows.
  if (sender == 0 || newOwner != uint32_t(sender) || FindPair(owner, remote, local) == nullptr) return false;
  // Object and player must both match: the order (42, 2) admits player 2 for object 42, but not
  // player 3.
  const auto order = std::find(m_controlOrders.begin(), m_controlOrders.end(), std::make_pair(local, sender));
  if (order == m_controlOrders.end()) {
    vortan::LogWarn("Take-control request of object %d by player %d without an order ignored", int(local),
                    int(sender));
    return false;
  }
  // Used up before the rebind, so one order serves one request even if the rebind fails.
  m_controlOrders.erase(order);
  return g->m_remoteObjectMap.Rebind(owner, int32_t(remote), newOwner, int32_t(newRemote), false);
}

bool CNetMessageHandler::OnGiveControl(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || s->m_bHosting || !FromHost(slot) || size != kHeader + 8) return false;
  vortan::ByteReader r(packet + kHeader, 8);
  uint32_t owner = 0, remote = 0;
  r.u32le(owner), r.u32le(remote);
  int32_t local = -1;
  if (FindPair(owner, remote, local) == nullptr) return false;
  // Answers the host's 's' with a 'c' request, which the host checks against the order it noted in
  // GiveObjectControl.
  return TakeObjectControl(local);
}

bool CNetMessageHandler::OnObjectRemovedNotice(int32_t slot, const uint8_t* packet, size_t size) {
  CMultiplayerSession* s = ActiveSession();
  if (s == nullptr || !s->m_bHosting || size != kHeader + 8) return false;
  vortan::ByteReader r(packet + kHeader, 8);
  uint32_t owner = 0, remote = 0;
  r.u32le(owner), r.u32le(remote);
  int32_t local = -1;
  const CAreaObject* object = FindPair(owner, remote, local);
  const int32_t sender = SenderId(*s, slot);
  // Only the current owner may report a removal; after a rebind the former owner's notice is
  // refused.
  if (object == nullptr || sender == 0 || object->m_remotePlayerId != sender) return false;
  return ForgetRemoteObject(local);
}
