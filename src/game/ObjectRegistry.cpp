// The object registry: issuing, resolving and freeing object IDs over the one static table.
#include <cstdint>

#include "area/AreaObject.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"

namespace {

// A free entry's pointer. Entries hold full-width pointers, so the free
// mark is a value no allocation returns (and nothing dereferences).
CAreaObject* const kFreeObject = reinterpret_cast<CAreaObject*>(~uintptr_t(0));

struct Entry {
  uint16_t tag = CObjectRegistry::kFreeTag;
  CAreaObject* object = kFreeObject;
};

struct Registry {
  Entry table[CObjectRegistry::kCapacity];
  int16_t capacity = CObjectRegistry::kCapacity;
  int16_t highestIndex = CObjectRegistry::kTemporaryRange;
  // Kept wider than a tag so that issuing 32767 does not wrap the counter
  // negative (after which no ID would resolve at all).
  int32_t nextTag = CObjectRegistry::kTemporaryRange;
  uint16_t freeHint = CObjectRegistry::kNoHint;
  int16_t recycleCursor = 0;
  // Each cause of a refused Add is logged once, not once per object: the
  // spent tag counter until the counters restart, the full table until an
  // Add finds a slot again.
  bool tagsSpentReported = false;
  bool tableFullReported = false;
  CMerGame* game = nullptr;
};

// At namespace scope, so a lookup reads the table without a guard check.
Registry g_registry;
inline Registry& R() { return g_registry; }

// The three tests of every ID, shared by Lookup, Remove and Replace.
uint8_t Check(int32_t id, int32_t& index) {
  if (id == -1) return CObjectRegistry::kInvalid;
  index = (id >> 16) & 0x7FFF;
  const int16_t tag = int16_t(id & 0xFFFF);
  const Registry& r = R();
  if (index > r.highestIndex || tag < 0 || tag >= r.nextTag) return CObjectRegistry::kInvalid;
  if (r.table[index].tag != uint16_t(tag)) return CObjectRegistry::kStale;
  return CObjectRegistry::kFound;
}

void RestartCounters() {
  Registry& r = R();
  r.capacity = CObjectRegistry::kCapacity;
  r.freeHint = CObjectRegistry::kNoHint;
  r.nextTag = CObjectRegistry::kTemporaryRange;
  r.highestIndex = CObjectRegistry::kTemporaryRange;
  r.recycleCursor = 0;
  r.tagsSpentReported = false;
  r.tableFullReported = false;
}

// The temporary slot for a short-lived object, or -1 when all are busy.
// Slot 0 is never handed out: ID 0 is the "none found" answer of several
// queries and must not name a live object.
int32_t FindTemporarySlot() {
  Registry& r = R();
  int32_t probes = 0;
  for (int32_t n = 1; n < CObjectRegistry::kTemporaryRange; ++n) {
    if (r.recycleCursor >= CObjectRegistry::kTemporaryRange || r.recycleCursor < 1) r.recycleCursor = 1;
    if (r.table[r.recycleCursor].tag == CObjectRegistry::kFreeTag) {
      const int32_t slot = r.recycleCursor;
      if (probes >= 1) {
        vortan::LogInfo("In order to find this temporal ID, we had to search %i entries...  We found a temporal ID: %i",
                        probes, slot);
      }
      r.recycleCursor = int16_t(slot + 1);
      return slot;
    }
    ++r.recycleCursor;
    ++probes;
  }
  return -1;
}

void Announce(int32_t id, CAreaObject* object) {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  Registry& r = R();
  CMerGame* game = r.game;
  const int32_t self = vortan::LocalPlayerId(s);
  const bool host = vortan::SessionHost(s);
  if (game != nullptr && game->m_bLoadingArea) {
    game->m_remoteObjectMap.Insert(int32_t(game->m_nAreaLoadPlayer), id, id);
    if (host) game->m_remoteObjectMap.Insert(self, id, id);
    object->m_remotePlayerId = int32_t(game->m_nAreaLoadPlayer);
    object->m_remoteObjectId = id;
    const uint32_t lastTag = uint32_t(r.nextTag - 1);
    if (lastTag < game->m_nAreaLoadLowestTag) game->m_nAreaLoadLowestTag = lastTag;
  } else if (game != nullptr && game->m_bLoadingGame) {
    game->m_remoteObjectMap.Insert(0, id, id);
    if (host) game->m_remoteObjectMap.Insert(self, id, id);
    object->m_remotePlayerId = 0;
    object->m_remoteObjectId = id;
  } else if (s.handler == nullptr || !s.handler->m_bApplyingRemoteObjects) {
    if (game != nullptr) game->m_remoteObjectMap.AddLocal(self, id, id);
    object->m_remotePlayerId = self;
    object->m_remoteObjectId = id;
    if (object->GetObjectType() == CAreaObject::kTypeContainer && s.handler != nullptr) {
      uint32_t size = 0;
      uint8_t* data = object->BuildAnnouncement(size);
      s.handler->SendObjectAdded(id, CAreaObject::kTypeContainer, data, size);
      delete[] data;
    }
  }
}

// The walk of Reset and DeleteAll. The highest index is the cursor, so an
// object's destructor sees every slot above it as invalid.
void DeletionWalk() {
  Registry& r = R();
  while (r.highestIndex >= 0) {
    Entry& e = r.table[r.highestIndex];
    CAreaObject* object = e.object;
    const bool live = e.tag != CObjectRegistry::kFreeTag && object != nullptr && object != kFreeObject;
    e = Entry();
    --r.highestIndex;
    if (live) delete object;
  }
}

}  // namespace

CObjectRegistry::~CObjectRegistry() {
  if (m_bOwner) DeleteAll();
}

uint8_t CObjectRegistry::Lookup(int32_t id, CAreaObject*& out) {
  out = nullptr;
  int32_t index = 0;
  const uint8_t result = Check(id, index);
  if (result == kFound) out = R().table[index].object;
  return result;
}

uint8_t CObjectRegistry::Lookup(int32_t id, CGameSprite*& out) {
  out = nullptr;
  CAreaObject* object = nullptr;
  const uint8_t result = Lookup(id, object);
  if (result != kFound) return result;
  if (object == nullptr || object->GetObjectType() != CAreaObject::kTypeCreature) return kInvalid;
  out = static_cast<CGameSprite*>(object);
  return kFound;
}

void CObjectRegistry::Add(int32_t& outId, CAreaObject* object, bool keepNormal) {
  outId = -1;
  if (object == nullptr) return;
  Registry& r = R();
  const bool pastThreshold = r.nextTag > kRecycleThreshold;
  const uint8_t type = object->GetObjectType();

  int32_t slot = -1;
  int32_t tag = -1;
  if (pastThreshold && (type == CAreaObject::kTypeVisualEffect || type == CAreaObject::kTypeNone) && !keepNormal) {
    slot = FindTemporarySlot();
    tag = slot;
  }
  if (slot < 0) {
    // Every temporary slot busy, or a kind that never takes one.
    if (r.nextTag > 0x7FFF) {
      if (!r.tagsSpentReported) vortan::LogError("Too many objects!  we will probably crash!");
      r.tagsSpentReported = true;
      return;
    }
    if (r.freeHint != kNoHint) {
      slot = r.freeHint;
      r.freeHint = kNoHint;
    } else if (r.highestIndex + 1 >= r.capacity) {
      if (!r.tableFullReported) vortan::LogError("Too many objects!  we will probably crash!");
      r.tableFullReported = true;
      return;
    } else {
      slot = ++r.highestIndex;
    }
    r.tableFullReported = false;
    tag = r.nextTag++;
    if (!pastThreshold && r.nextTag > kRecycleThreshold) {
      vortan::LogWarn(
          "CRITICAL OBJECT ID USAGE REACHED! We will start recycling the IDs of the worst offender object types.");
    }
  }

  const int32_t id = (slot << 16) | tag;
  r.table[slot].tag = uint16_t(tag);
  r.table[slot].object = object;
  outId = id;

  CScriptObjectSpec spec = object->GetObjectSpec();
  spec.m_Instance = id;
  object->SetObjectSpec(spec, 0);
  object->m_id = id;
  Announce(id, object);
}

uint8_t CObjectRegistry::Remove(int32_t id) {
  int32_t index = 0;
  const uint8_t result = Check(id, index);
  if (result != kFound) return result;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionActive(s) && s.handler != nullptr && !s.handler->m_bApplyingRemoteObjects) {
    s.handler->SendObjectRemoved(id);
  }
  Registry& r = R();
  r.table[index] = Entry();
  if (r.nextTag > kRecycleThreshold && index >= kTemporaryRange) r.freeHint = uint16_t(index);
  if (r.game != nullptr) r.game->m_remoteObjectMap.Remove(id);
  return kFound;
}

uint8_t CObjectRegistry::Replace(int32_t id, CAreaObject* object) {
  int32_t index = 0;
  const uint8_t result = Check(id, index);
  if (result != kFound) return result;
  Entry& e = R().table[index];
  CAreaObject* old = e.object;
  e.object = object;
  if (object != nullptr) {
    CScriptObjectSpec spec = object->GetObjectSpec();
    spec.m_Instance = id;
    object->SetObjectSpec(spec, 0);
    object->m_id = id;
  }
  if (old != object && old != nullptr) delete old;
  return kFound;
}

void CObjectRegistry::Reset() {
  DeletionWalk();
  RestartCounters();
  if (R().game != nullptr) R().game->m_remoteObjectMap.Clear();
}

void CObjectRegistry::DeleteAll() { DeletionWalk(); }

void CObjectRegistry::ResetStatics() {
  Registry& r = R();
  for (Entry& e : r.table) e = Entry();
  RestartCounters();
}

void CObjectRegistry::SetGame(CMerGame* game) { R().game = game; }
CMerGame* CObjectRegistry::GetGame() { return R().game; }

int32_t CObjectRegistry::FindIdByTag(uint16_t tag) {
  if (tag == kFreeTag) return -1;
  const Registry& r = R();
  for (int32_t i = r.highestIndex; i >= 0; --i) {
    if (r.table[i].tag == tag) return (i << 16) | tag;
  }
  return -1;
}

int16_t CObjectRegistry::HighestIndex() { return R().highestIndex; }
int32_t CObjectRegistry::NextTag() { return R().nextTag; }
uint16_t CObjectRegistry::FreeHint() { return R().freeHint; }
int16_t CObjectRegistry::RecycleCursor() { return R().recycleCursor; }

int32_t CObjectRegistry::Count() {
  const Registry& r = R();
  int32_t count = 0;
  for (int32_t i = 0; i <= r.highestIndex && i < CObjectRegistry::kCapacity; ++i) {
    if (r.table[i].object != kFreeObject) ++count;
  }
  return count;
}

namespace vortan {

CObjectRegistry& GetObjectRegistry() {
  static CObjectRegistry registry;
  return registry;
}

CAreaObject* ResolveObject(int32_t id) {
  CAreaObject* object = nullptr;
  return CObjectRegistry::Lookup(id, object) == CObjectRegistry::kFound ? object : nullptr;
}

CGameSprite* ResolveCreature(int32_t id) {
  CGameSprite* creature = nullptr;
  return CObjectRegistry::Lookup(id, creature) == CObjectRegistry::kFound ? creature : nullptr;
}

CScriptedObject* ResolveScripted(int32_t id) {
  CAreaObject* o = ResolveObject(id);
  if (o == nullptr || !CAreaObject::IsScriptedKind(o->GetObjectType())) return nullptr;
  return dynamic_cast<CScriptedObject*>(o);
}

}  // namespace vortan
