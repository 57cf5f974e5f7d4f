// CSpellVisualTable: draw levels and bit masks of the spell visual effects the engine knows by name.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/CResRef.h"

// A visual-effect cell looks its resource name up here when it is set up
// and copies the entry's values; a composite visual ORs the shared masks
// of its cells and hands the result to each. Open addressing with linear
// probing over 8-byte names; it doubles when a probe goes all the way round.
class CSpellVisualTable {
 public:
  struct Entry {
    CResRef resource;  // empty: a free slot
    uint16_t drawLevel = 0;
    uint32_t ownMask = 0;
    uint32_t sharedMask = 0;
  };

  static constexpr uint32_t kInitialCapacity = 100;
  static constexpr int kBuiltInCount = 19;

  // Allocates the slots and inserts the built-in entries.
  CSpellVisualTable();
  CSpellVisualTable(const CSpellVisualTable&) = delete;
  CSpellVisualTable& operator=(const CSpellVisualTable&) = delete;

  // Stores a copy under its (upper-cased) name, replacing one of the same
  // name; an empty name stores nothing.
  void Insert(const Entry& entry);
  const Entry* Find(const CResRef& resource) const;
  uint32_t GetCapacity() const { return m_nCapacity; }

 private:
  uint32_t Hash(const CResRef& resource) const;
  void Grow();

  std::unique_ptr<Entry[]> m_pEntries;
  uint32_t m_nCapacity = 0;
};
