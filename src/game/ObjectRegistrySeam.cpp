// The program's object registry (creatures only, until the game state lands).
#include "game/ObjectRegistrySeam.h"

int32_t CObjectRegistry::Lookup(int32_t id, CGameSprite*& out) const {
  auto it = m_objects.find(id);
  out = it == m_objects.end() ? nullptr : it->second;
  return out ? kFound : kInvalid;
}

namespace vortan {

CObjectRegistry& GetObjectRegistry() {
  static CObjectRegistry registry;
  return registry;
}

}  // namespace vortan
