// CObjectRegistry: the process's one table of game-world objects by 32-bit object ID.
#pragma once

#include <cstdint>

class CAreaObject;
class CGameSprite;
class CScriptedObject;
class CMerGame;

// Every object of the game world is registered here and known by an ID:
// bits 30..16 the slot, bits 15..0 a signed serial tag. Nobody keeps an
// object pointer between frames; they keep the ID and resolve it each time,
// and an ID that no longer resolves means the object is gone. The table and
// its counters are static; the game object owns them (it resets them when
// it is built and when a game world is torn down).
//
// Normal tags count up from 2000 in slots 2001 and up; once the tag counter
// passes 15000, freed slots are reused (the last one freed first) and the
// short-lived kinds (visual effects, type 0) take temporary IDs
// (i << 16) | i from slots 1..1999, so the counter lasts longer.
class CObjectRegistry {
 public:
  static constexpr uint8_t kFound = 0;
  static constexpr uint8_t kStale = 2;
  static constexpr uint8_t kInvalid = 3;

  static constexpr int16_t kCapacity = 32767;
  static constexpr int16_t kTemporaryRange = 2000;
  static constexpr int16_t kRecycleThreshold = 15000;
  static constexpr uint16_t kFreeTag = 0xFFFF;
  static constexpr uint16_t kNoHint = 0xFFFF;

  // The game object's member owns the table: when it goes, every object
  // still registered is deleted. Any other instance is only a handle.
  CObjectRegistry() = default;
  explicit CObjectRegistry(bool owner) : m_bOwner(owner) {}
  ~CObjectRegistry();
  CObjectRegistry(const CObjectRegistry&) = delete;
  CObjectRegistry& operator=(const CObjectRegistry&) = delete;

  // kFound with the object; kStale when the slot was freed or reused;
  // kInvalid for -1, an index past the highest handed out or a tag never
  // issued. The pointer is null unless found.
  static uint8_t Lookup(int32_t id, CAreaObject*& out);
  // The same, for callers that want a creature: an object that is not a
  // creature answers kInvalid.
  static uint8_t Lookup(int32_t id, CGameSprite*& out);
  // Registers the object and writes its instance ID into its identity;
  // outId is -1 when no slot or no tag is left. keepNormal forbids the
  // temporary range.
  static void Add(int32_t& outId, CAreaObject* object, bool keepNormal = false);
  // Unregisters; the caller deletes the object.
  static uint8_t Remove(int32_t id);
  // Deletes the registered object and puts the new one under the same ID.
  static uint8_t Replace(int32_t id, CAreaObject* object);
  // Deletes every registered object, then restarts the counters and clears
  // the game's remote object map.
  static void Reset();
  static void Clear() { Reset(); }
  // The same deletion walk, counters left where the walk ends.
  static void DeleteAll();

  // The counters' start values, the table emptied without deleting
  // anything: the game object's constructor, and tests between cases.
  static void ResetStatics();
  // The game object whose flags and remote map registration consults
  // (null: no session work).
  static void SetGame(CMerGame* game);
  static CMerGame* GetGame();

  // The ID of the slot that holds the tag, searched from the highest index
  // down; -1 when no slot holds it.
  static int32_t FindIdByTag(uint16_t tag);

  // Counters, for the game object and tests.
  static int16_t HighestIndex();
  static int32_t NextTag();  // 32768 once the last tag was issued
  static uint16_t FreeHint();
  static int16_t RecycleCursor();
  // The objects registered now (tests check that each leaves none behind).
  static int32_t Count();

 private:
  bool m_bOwner = false;
};

namespace vortan {

// The program's one registry (its operations are static; callers that
// hold it as an object go through this).
CObjectRegistry& GetObjectRegistry();

// The one resolve rule every user of an ID applies: the object when the
// lookup finds it, else null (stale and invalid alike).
CAreaObject* ResolveObject(int32_t id);
CGameSprite* ResolveCreature(int32_t id);
// An object that runs scripts (creature, door, container, region), else null.
CScriptedObject* ResolveScripted(int32_t id);

}  // namespace vortan
