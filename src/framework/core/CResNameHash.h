// CResNameHash: the open-addressing table of owned objects keyed by resource name.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"

namespace vortan {

// The home slot of a name in a table of `slotCount` slots (slotCount > 0).
uint32_t ResNameHashSlot(const CString& upperName, int32_t slotCount);

}  // namespace vortan

// Holds objects that begin with their resource name (`m_cResRef`) and own
// their contents (`Clear`), such as compiled scripts; the table owns them,
// finds them by name in constant time while sparse, and grows by doubling
// when full. Entries are never removed one by one: a name inserted again
// replaces (and frees) the object held under it, and the rest go with the
// table.
template <typename T>
class CResNameHash {
 public:
  explicit CResNameHash(int32_t slotCount) : m_slots(size_t(slotCount > 0 ? slotCount : 1), nullptr) {}
  ~CResNameHash() {
    for (T* object : m_slots) Destroy(object);
  }
  CResNameHash(const CResNameHash&) = delete;
  CResNameHash& operator=(const CResNameHash&) = delete;

  T* Find(const CResRef& name) const {
    CString key = name.ToString();
    key.MakeUpper();
    const int32_t n = GetSlotCount();
    uint32_t slot = vortan::ResNameHashSlot(key, n);
    for (int32_t tried = 0; tried < n; ++tried) {
      T* object = m_slots[slot];
      if (object == nullptr) return nullptr;
      if (object->m_cResRef.ToString() == key) return object;
      slot = (slot + 1) % uint32_t(n);
    }
    return nullptr;
  }

  // Takes ownership when it answers true; an object with an empty name is
  // refused (false) and stays the caller's.
  bool Insert(T* object) {
    if (object == nullptr || !object->m_cResRef.IsValid()) return false;
    CString key = object->m_cResRef.ToString();
    const int32_t n = GetSlotCount();
    const uint32_t home = vortan::ResNameHashSlot(key, n);
    uint32_t slot = home;
    do {
      T*& held = m_slots[slot];
      if (held == nullptr) {
        held = object;
        return true;
      }
      if (held->m_cResRef.ToString() == key) {
        if (held != object) Destroy(held);
        held = object;
        return true;
      }
      slot = (slot + 1) % uint32_t(n);
    } while (slot != home);
    Resize(n * 2);
    return Insert(object);
  }

  void Resize(int32_t slotCount) {
    if (slotCount < 1) slotCount = 1;
    std::vector<T*> old(size_t(slotCount), nullptr);
    old.swap(m_slots);
    for (T* object : old)
      if (object != nullptr) Insert(object);
  }

  int32_t GetSlotCount() const { return int32_t(m_slots.size()); }

 private:
  static void Destroy(T* object) {
    if (object == nullptr) return;
    object->Clear();
    delete object;
  }

  std::vector<T*> m_slots;
};
