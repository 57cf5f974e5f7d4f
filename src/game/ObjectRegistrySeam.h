// CObjectRegistry: the game object's table of live objects by ID, as far as the rule tables look creatures up.
#pragma once

#include <cstdint>
#include <unordered_map>

class CGameSprite;

// Finds a game object by its 32-bit ID. Only creatures are registered so
// far; the game-state subsystem replaces this table with its own (tags,
// stale IDs) and keeps the answer codes.
class CObjectRegistry {
 public:
  static constexpr int32_t kFound = 0;
  static constexpr int32_t kStale = 2;
  static constexpr int32_t kInvalid = 3;

  // kFound with the object, else kInvalid and a null pointer.
  int32_t Lookup(int32_t id, CGameSprite*& out) const;
  void Add(int32_t id, CGameSprite* sprite) { m_objects[id] = sprite; }
  void Remove(int32_t id) { m_objects.erase(id); }

 private:
  std::unordered_map<int32_t, CGameSprite*> m_objects;
};

namespace vortan {

// The program's one registry.
CObjectRegistry& GetObjectRegistry();

}  // namespace vortan
