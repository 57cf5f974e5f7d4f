// The remote object map: chains of (player, remote ID) -> local ID, control changes and their payloads.
#include "game/RemoteObjectMap.h"

#include <memory>
#include <new>

#include "area/AreaObject.h"
#include "area/GameArea.h"
#include "creature/CreatureControlSeam.h"
#include "creature/GameSprite.h"
#include "framework/core/ByteReader.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageSpriteUpdate.h"
#include "net/NetMessages.h"

namespace {

// ApplyControlChange takes the item out of slot 34 unless the creature has an effect of this
// opcode.
constexpr uint16_t kOpcodeSpecialWeaponKeeper = 112;
constexpr int32_t kSpecialWeaponSlot = 34;

// A name that fills all kSize bytes has no terminator, so the bound must end the count.
size_t NameLength(const CResRef& name) {
  const uint8_t* p = name.GetResRef();
  size_t n = 0;
  while (n < CResRef::kSize && p[n] != 0) ++n;
  return n;
}

}  // namespace

// Sets up `count` empty chains, which Grow extends on demand. With a count of 0 or less m_heads is
// not allocated here, which is why the walks over the chains test it for null.
CRemoteObjectMap::CRemoteObjectMap(int16_t count) {
  if (count <= 0) return;
  m_heads = new (std::nothrow) Node*[size_t(count)];
  if (m_heads == nullptr) return;  // every lookup misses
  for (int16_t i = 0; i < count; ++i) m_heads[i] = nullptr;
  m_nChains = count;
}

CRemoteObjectMap::~CRemoteObjectMap() {
  // The nodes can be reached only through the heads, so they go first.
  FreeNodes();
  delete[] m_heads;
}

// Two players may use the same remote ID and then share a chain, so both parts of the pair are
// compared. On a miss outLocal keeps its value.
bool CRemoteObjectMap::Find(uint32_t player, int32_t remoteId, int32_t& outLocal) const {
  const int32_t index = ChainIndex(remoteId);
  if (m_heads == nullptr || index >= m_nChains) return false;
  for (const Node* n = m_heads[index]; n != nullptr; n = n->next) {
    if (n->player == player && n->remoteId == uint32_t(remoteId)) {
      outLocal = n->localId;
      return true;
    }
  }
  return false;
}

// Grows to exactly index + 1 chains: with 100 chains, index 250 makes 251, of which 100 are copied
// and 151 start empty. If the allocation fails, the old array stays in use unchanged.
bool CRemoteObjectMap::Grow(int32_t index) {
  if (index < m_nChains) return true;
  const int32_t count = index + 1;
  Node** heads = new (std::nothrow) Node*[size_t(count)];
  if (heads == nullptr) return false;
  for (int32_t i = 0; i < count; ++i) heads[i] = i < m_nChains ? m_heads[i] : nullptr;
  delete[] m_heads;
  m_heads = heads;
  m_nChains = int16_t(count);  // index is below 0x7FFF: it fits
  return true;
}

bool CRemoteObjectMap::Insert(uint32_t player, int32_t remoteId, int32_t localId, bool rebind) {
  const int32_t index = ChainIndex(remoteId);
  if (index == 0x7FFF) {
    // Never issued by a registry (its capacity stops below), and a chain
    // the 16-bit head count could not name.
    return false;
  }
  // After this the chain for index exists, so m_heads[index] below is valid.
  if (!Grow(index)) return false;
  int32_t existing = 0;
  if (Find(player, remoteId, existing)) {
    // The pair is taken and the map keeps it. When it already names this
    // object (the host's own pair, made when the object was registered),
    // the control change still happens: else the host's rebind of its own
    // area-load and game-load objects would leave them with their
    // pseudo-owner for good.
    if (rebind && existing == localId) ApplyControlChange(player, remoteId, localId);
    return false;
  }
  Node* node = new (std::nothrow) Node{player, uint32_t(remoteId), localId, m_heads[index]};
  if (node == nullptr) return false;
  m_heads[index] = node;
  if (rebind) ApplyControlChange(player, remoteId, localId);
  return true;
}

// Writes the new pair into the object itself and, for a creature, resets what hung on the previous
// owner. The map and the object's own two fields must change together, because later rebinds look
// the object up by those fields.
void CRemoteObjectMap::ApplyControlChange(uint32_t player, int32_t remoteId, int32_t localId) {
  {
    CAreaObject* object = vortan::ResolveObject(localId);
    if (object != nullptr) {
      object->m_remotePlayerId = int32_t(player);
      object->m_remoteObjectId = remoteId;
      if (object->GetObjectType() == CAreaObject::kTypeCreature) {
        CGameSprite* creature = static_cast<CGameSprite*>(object);
        vortan::ICreatureControl& control = vortan::CreatureControl();
        control.ClearSpriteUpdate(*creature);
        const vortan::GameServices s = vortan::CurrentGameServices();
        // Only the new owner's machine sends the update, or any machine when no session is active;
        // the others just take over the new pair.
        if (!vortan::SessionActive(s) || uint32_t(vortan::LocalPlayerId(s)) == player) {
          // The map's own queue goes first and the current services' queue is the fallback. With
          // neither, no message is queued.
          CNetMessageQueue* queue = m_pMessageQueue;
          if (queue == nullptr) queue = vortan::CurrentGameServices().queue;
          // The new owner's last-sent copy says nothing of what the others hold.
          creature->m_snapshotSent.sendEverything = true;
          if (queue != nullptr) queue->Add(std::make_unique<CNetMessageSpriteUpdate>(localId));
        }
        if (control.HasItemInSlot(*creature, kSpecialWeaponSlot) &&
            !control.HasEffectOfOpcode(*creature, kOpcodeSpecialWeaponKeeper)) {
          control.RemoveItemFromSlot(*creature, kSpecialWeaponSlot);
        }
        control.ResetAfterControlChange(*creature);
      }
    }
  }
}

// Files the pair without touching the object's ownership, and answers true even when the pair was
// already taken. On the host the object also gets the host's own pair, so it may have two nodes.
bool CRemoteObjectMap::AddLocal(uint32_t player, int32_t remoteId, int32_t localId) {
  Insert(player, remoteId, localId, false);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s)) Insert(uint32_t(vortan::LocalPlayerId(s)), localId, localId, false);
  return true;
}

// An object can have nodes under several players, and the local ID does not tell their remote IDs,
// so every chain is walked to its end.
bool CRemoteObjectMap::Remove(int32_t localId) {
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i) {
    // link points at the pointer that leads to the current node, so a head and an inner node are
    // unlinked alike. After a removal it stays put, as it already leads to the next node.
    Node** link = &m_heads[i];
    while (*link != nullptr) {
      Node* n = *link;
      if (n->localId == localId) {
        *link = n->next;
        delete n;
      } else {
        link = &n->next;
      }
    }
  }
  return true;
}

// Adds a new pair for the object that the old pair names. The old node is not removed, so the old
// pair still finds the object afterwards.
bool CRemoteObjectMap::Rebind(uint32_t player, int32_t remoteId, uint32_t newPlayer, int32_t newRemoteId,
                              bool useLocal) {
  int32_t local = 0;
  if (!Find(player, remoteId, local)) return false;
  const vortan::GameServices s = vortan::CurrentGameServices();
  const uint32_t self = uint32_t(vortan::LocalPlayerId(s));
  // With useLocal this machine becomes the owner under its own local ID, and newPlayer and
  // newRemoteId are ignored.
  const bool inserted = useLocal ? Insert(self, local, local, true) : Insert(newPlayer, newRemoteId, local, true);
  // The host records the change whatever Insert answered, because Insert also gives false for a
  // pair that already names this object, although control has then changed.
  if (vortan::SessionHost(s)) {
    m_rebinds.push_back(RebindRecord{player, uint32_t(remoteId), newPlayer, uint32_t(newRemoteId),
                                     uint8_t(useLocal ? 1 : 0)});
  }
  return inserted;
}

// Leaves at least one free area record: pending rebinds are marshalled, which empties the area
// records, and without any the oldest entry is shifted out.
void CRemoteObjectMap::MakeRoomForAreaRecord() {
  if (m_nAreaRecords < kAreaRecords) return;
  std::vector<uint8_t> payload;
  if (MarshalRebinds(payload)) {
    const vortan::GameServices s = vortan::CurrentGameServices();
    if (s.handler != nullptr) s.handler->SendObjectMapPayload('C', payload);
    return;
  }
  // Nothing pending refers to these records yet; the oldest goes.
  vortan::LogInfo("Remote object map: a seventh area record drops the oldest (%s)",
                  m_areaNames[0].ToString().GetString());
  for (int32_t k = 1; k < kAreaRecords; ++k) {
    m_areaNames[k - 1] = m_areaNames[k];
    m_areaPlayers[k - 1] = m_areaPlayers[k];
    m_areaFirstTags[k - 1] = m_areaFirstTags[k];
  }
  --m_nAreaRecords;
}

bool CRemoteObjectMap::RecordAreaLoad(const CGameArea* area) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s) || area == nullptr) return false;
  // This must come before the increment below, which would otherwise index past the kAreaRecords
  // entries.
  MakeRoomForAreaRecord();
  const int32_t k = m_nAreaRecords++;
  m_areaNames[k] = area->m_resRef;
  m_areaPlayers[k] = uint32_t(area->m_nAreaOwner);
  m_areaFirstTags[k] = uint16_t(area->m_nLowestLoadTag);
  const uint32_t self = uint32_t(vortan::LocalPlayerId(s));
  // Walks the tags given out since the area began to load: with a lowest tag of 40 and a next tag
  // of 45 these are 40 to 44.
  const int32_t first = int32_t(uint16_t(area->m_nLowestLoadTag));
  const int32_t next = CObjectRegistry::NextTag();
  for (int32_t t = first; t < next; ++t) {
    const int32_t id = CObjectRegistry::FindIdByTag(uint16_t(t));
    CAreaObject* object = vortan::ResolveObject(id);
    // The tag range may also hold objects of other owners, and tags whose object is gone; both are
    // passed over.
    if (object == nullptr || object->m_remotePlayerId != area->m_nAreaOwner) continue;
    if (object->GetObjectType() == CAreaObject::kTypeCreature) {
      vortan::CreatureControl().SetControlledHere(*static_cast<CGameSprite*>(object), 1);
    }
    // On the host both forms of Rebind give the object to the host. The flag matters to the
    // machines that apply the record, where it makes each one the owner of its own copy.
    const bool useLocal = object->GetDrawListKind() == 2 || object->GetObjectType() == CAreaObject::kTypeOverlayRenderer;
    Rebind(uint32_t(object->m_remotePlayerId), object->m_remoteObjectId, self, id, useLocal);
  }
  return true;
}

// Works in two passes: the objects of player 0 go to the host, then the party members go to the
// owners of their slots. The second pass depends on the first, since it takes only members that
// the host already owns.
bool CRemoteObjectMap::RebindAfterGameLoad() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionHost(s)) return false;
  const uint32_t self = uint32_t(vortan::LocalPlayerId(s));
  // Collected first: each rebind adds nodes to the chains being walked.
  std::vector<int32_t> locals;
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i) {
    for (const Node* n = m_heads[i]; n != nullptr; n = n->next) {
      if (n->player == 0) locals.push_back(n->localId);
    }
  }
  for (int32_t local : locals) {
    CAreaObject* object = vortan::ResolveObject(local);
    // A node tells only that player 0 once had the object, so the object's present owner decides.
    if (object == nullptr || object->m_remotePlayerId != 0) continue;
    if (object->GetObjectType() == CAreaObject::kTypeCreature) {
      vortan::CreatureControl().SetControlledHere(*static_cast<CGameSprite*>(object), 1);
    }
    Rebind(0, object->m_remoteObjectId, self, local, object->GetDrawListKind() == 2);
  }
  CMerGame* game = CObjectRegistry::GetGame();
  if (game == nullptr) return true;
  for (int32_t i = 0; i < game->m_nPartySize && i < CMerGame::kPartySlots; ++i) {
    CAreaObject* member = vortan::ResolveObject(game->m_characterSlots[i]);
    if (member == nullptr || uint32_t(member->m_remotePlayerId) != self) continue;
    const int32_t owner = game->m_sessionSettings.GetCharacterSlotOwner(i);
    if (member->GetObjectType() == CAreaObject::kTypeCreature) {
      // The first pass may have marked the member as controlled here; that is withdrawn when the
      // slot belongs to another player.
      vortan::CreatureControl().SetControlledHere(*static_cast<CGameSprite*>(member),
                                                  uint32_t(owner) == self ? 1 : 0);
    }
    // The member keeps its remote ID and only the player changes. For a slot of the host both
    // pairs are the same, so Insert adds no node but still applies the control change.
    Rebind(uint32_t(member->m_remotePlayerId), member->m_remoteObjectId, uint32_t(owner), member->m_remoteObjectId,
           false);
  }
  return true;
}

bool CRemoteObjectMap::TakeOverPlayerObjects(uint32_t player) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  const uint32_t self = uint32_t(vortan::LocalPlayerId(s));
  // The IDs are collected before any change, because Rebind inserts nodes into the chains walked
  // here.
  std::vector<int32_t> locals;
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i) {
    for (const Node* n = m_heads[i]; n != nullptr; n = n->next) {
      if (n->player == player) locals.push_back(n->localId);
    }
  }
  for (int32_t local : locals) {
    CAreaObject* object = vortan::ResolveObject(local);
    // Nodes outlast a change of owner, so an object that has since passed to someone else must be
    // skipped.
    if (object == nullptr || uint32_t(object->m_remotePlayerId) != player) continue;
    Rebind(player, object->m_remoteObjectId, self, local, false);
  }
  return true;
}

// Only queues the removal for the next payload; the nodes themselves are taken out by Remove. Away
// from the host there is nothing to queue, which counts as success.
bool CRemoteObjectMap::RecordRemoval(uint32_t player, int32_t remoteId) {
  if (!vortan::SessionHost(vortan::CurrentGameServices())) return true;
  m_removals.push_back(RemovalRecord{player, uint32_t(remoteId)});
  return true;
}

// Writes the area count, each area as length byte, name, player and first tag, then the record
// count and 17 bytes per record, all little-endian. ReadRebindPayload must be kept in step.
// Without rebinds it gives false and the area records stay for a later payload.
bool CRemoteObjectMap::MarshalRebinds(std::vector<uint8_t>& out) {
  out.clear();
  if (m_rebinds.empty()) return false;
  vortan::ByteWriter w;
  w.u16le(uint16_t(m_nAreaRecords));
  for (int32_t k = 0; k < m_nAreaRecords; ++k) {
    const size_t len = NameLength(m_areaNames[k]);
    w.u8(uint8_t(len));
    w.bytes(m_areaNames[k].GetResRef(), len);
    w.u32le(m_areaPlayers[k]);
    w.u16le(m_areaFirstTags[k]);
  }
  w.u16le(uint16_t(m_rebinds.size()));
  for (const RebindRecord& r : m_rebinds) {
    w.u32le(r.oldPlayer);
    w.u32le(r.oldRemoteId);
    w.u32le(r.newPlayer);
    w.u32le(r.newRemoteId);
    w.u8(r.useLocal);
  }
  out = w.take();
  // From here the payload is the only copy of these changes, so the caller has to deliver it.
  m_rebinds.clear();
  ClearAreaRecords();
  return true;
}

// The counterpart of ReadRemovalPayload: a 16-bit count, then 8 bytes per removal. It empties the
// queue as well.
bool CRemoteObjectMap::MarshalRemovals(std::vector<uint8_t>& out) {
  out.clear();
  if (m_removals.empty()) return false;
  vortan::ByteWriter w;
  w.u16le(uint16_t(m_removals.size()));
  for (const RemovalRecord& r : m_removals) {
    w.u32le(r.player);
    w.u32le(r.remoteId);
  }
  out = w.take();
  m_removals.clear();
  return true;
}

void CRemoteObjectMap::FreeNodes() {
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i) {
    Node* n = m_heads[i];
    while (n != nullptr) {
      Node* next = n->next;
      delete n;
      n = next;
    }
    // The heads are reset and the array kept, so the map can be filled again after Clear.
    m_heads[i] = nullptr;
  }
}

void CRemoteObjectMap::ClearAreaRecords() {
  m_nAreaRecords = 0;
  for (int32_t k = 0; k < kAreaRecords; ++k) {
    m_areaNames[k] = CResRef();
    m_areaPlayers[k] = 0;
    m_areaFirstTags[k] = 0xFFFF;
  }
}

bool CRemoteObjectMap::Clear() {
  FreeNodes();
  ClearQueue();
  return true;
}

// Drops the pending changes unsent and leaves the nodes alone.
void CRemoteObjectMap::ClearQueue() {
  m_rebinds.clear();
  m_removals.clear();
  ClearAreaRecords();
}

size_t CRemoteObjectMap::CountNodes() const {
  size_t count = 0;
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i) {
    for (const Node* n = m_heads[i]; n != nullptr; n = n->next) ++count;
  }
  return count;
}

// Gives copies, chain by chain and newest node first, so later changes to the map do not affect
// the result.
std::vector<CRemoteObjectMap::Pair> CRemoteObjectMap::Pairs() const {
  std::vector<Pair> out;
  for (int32_t i = 0; m_heads != nullptr && i < m_nChains; ++i)
    for (const Node* n = m_heads[i]; n != nullptr; n = n->next) out.push_back({n->player, n->remoteId, n->localId});
  return out;
}

// Parses without applying anything. On failure `why` names the reason and out may already hold
// some areas, so it must not be used.
bool CRemoteObjectMap::ReadRebindPayload(const uint8_t* data, size_t size, RebindPayload& out, std::string& why) {
  out = RebindPayload();
  vortan::ByteReader r(data, size);
  uint16_t areas = 0;
  if (!r.u16le(areas)) return why = "no area count", false;
  if (areas > kAreaRecords) return why = "more than six areas", false;
  for (uint16_t k = 0; k < areas; ++k) {
    uint8_t len = 0;
    if (!r.u8(len)) return why = "truncated area entry", false;
    // The length is checked before the bytes are read, since a longer name would overrun the
    // buffer below.
    if (len == 0 || len > CResRef::kSize) return why = "bad area name length", false;
    char name[CResRef::kSize] = {};
    AreaEntry e;
    if (!r.bytes(name, len) || !r.u32le(e.player) || !r.u16le(e.firstTag)) return why = "truncated area entry", false;
    for (uint8_t i = 0; i < len; ++i) {
      // ApplyAreaRebinds passes the name on as a C string, which a zero inside would cut short.
      if (name[i] == 0) return why = "area name holds a zero byte", false;
    }
    e.name.assign(name, len);
    out.areas.push_back(e);
  }
  uint16_t count = 0;
  if (!r.u16le(count)) return why = "no record count", false;
  size_t bytes = 0;
  // The rest must match exactly: three records need 51 bytes, no fewer and no more. This also
  // bounds the resize below by data that has really arrived.
  if (!vortan::CheckedMul(count, kRebindRecordSize, bytes) || r.remaining() != bytes) {
    return why = "size does not match the record count", false;
  }
  out.records.resize(count);
  for (RebindRecord& rec : out.records) {
    r.u32le(rec.oldPlayer);
    r.u32le(rec.oldRemoteId);
    r.u32le(rec.newPlayer);
    r.u32le(rec.newRemoteId);
    r.u8(rec.useLocal);
  }
  return r.ok();
}

bool CRemoteObjectMap::ReadRemovalPayload(const uint8_t* data, size_t size, std::vector<RemovalRecord>& out,
                                          std::string& why) {
  out.clear();
  vortan::ByteReader r(data, size);
  uint16_t count = 0;
  if (!r.u16le(count)) return why = "no count", false;
  size_t bytes = 0;
  // The same exact match as for rebinds: two removals need 16 bytes after the count.
  if (!vortan::CheckedMul(count, kRemovalRecordSize, bytes) || r.remaining() != bytes) {
    return why = "size does not match the count", false;
  }
  out.resize(count);
  for (RemovalRecord& rec : out) {
    r.u32le(rec.player);
    r.u32le(rec.remoteId);
  }
  return r.ok();
}

// The payload is parsed to its end before the first change, so a malformed one changes nothing.
bool CRemoteObjectMap::ApplyAreaRebinds(const uint8_t* data, size_t size) {
  RebindPayload payload;
  std::string why;
  if (!ReadRebindPayload(data, size, payload, why)) {
    vortan::LogWarn("Object map changes dropped: %s (%u bytes)", why.c_str(), unsigned(size));
    return false;
  }
  CMerGame* game = CObjectRegistry::GetGame();
  // The record is taken by value because its old pair may be translated below.
  for (RebindRecord rec : payload.records) {
    for (const AreaEntry& a : payload.areas) {
      // An area entry applies only to records whose old player owned that area. Without a game the
      // records are used as received.
      if (a.player != rec.oldPlayer || game == nullptr) continue;
      // The area has to be loaded here as well, so that its objects exist and have tags to match.
      game->LoadArea(CString(a.name.c_str()), 0, 0);
      CGameArea* area = game->GetLoadedArea(CResRef(a.name.c_str()));
      if (area == nullptr) continue;
      // Finds the object by its distance from the area's first tag: with firstTag 100, old remote
      // ID 107 and a lowest tag of 40 here, the result is 47. The cast keeps the low 16 bits, so
      // the upper half of the ID drops out.
      const uint16_t tag = uint16_t(uint32_t(area->m_nLowestLoadTag) - a.firstTag + rec.oldRemoteId);
      CAreaObject* object = vortan::ResolveObject(CObjectRegistry::FindIdByTag(tag));
      // A miss goes on to the next area entry; if none yields an object, the record keeps the pair
      // it came with.
      if (object == nullptr) continue;
      rec.oldPlayer = uint32_t(object->m_remotePlayerId);
      rec.oldRemoteId = uint32_t(object->m_remoteObjectId);
      // The old player has just been replaced, so further area entries must not be compared with
      // it.
      break;
    }
    Rebind(rec.oldPlayer, int32_t(rec.oldRemoteId), rec.newPlayer, int32_t(rec.newRemoteId), rec.useLocal != 0);
  }
  return true;
}
