// CContingencyList and CEffectSubObjects: the effects' own lists that a creature's derived statistics hold.
#pragma once

#include <cstdint>

// The contingencies effects install on a creature. Until the effects own
// them the list only counts its entries, and copying and clearing are all
// the statistics records ask of it.
class CContingencyList {
 public:
  void RemoveAll() { m_count = 0; }
  int32_t GetCount() const { return m_count; }

 private:
  int32_t m_count = 0;
};

// Objects that effects run over time with the creature; the same stand-in,
// named apart from the area's CSubObjectList (area/effects/Sparkles.h)
// until the creature hosts that list itself.
class CEffectSubObjects {
 public:
  void RemoveAll() { m_count = 0; }
  int32_t GetCount() const { return m_count; }

 private:
  int32_t m_count = 0;
};
