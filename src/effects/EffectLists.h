// CContingencyList and CEffectSubObjects: the effects' own lists that a creature's derived statistics hold.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/core/CResRef.h"

// One contingency or sequencer as the creature holds it: bit 0 of the flag
// word marks it active; a stored spell name left empty holds no spell. The
// target and trigger condition mean something for contingencies only.
struct CContingencyRecord {
  uint32_t m_flags = 0;
  uint32_t m_condition = 0;
  uint32_t m_target = 0;
  CResRef m_resRef;
  CResRef m_spells[3];
};

// The contingencies (or sequencers) effects install on a creature. Until
// the effects own them the list holds their records in the order they were
// added; copying and clearing are all the statistics records ask besides.
class CContingencyList {
 public:
  void RemoveAll() { m_records.clear(); }
  int32_t GetCount() const { return int32_t(m_records.size()); }
  void AddTail(const CContingencyRecord& record) { m_records.push_back(record); }
  const std::vector<CContingencyRecord>& Records() const { return m_records; }

 private:
  std::vector<CContingencyRecord> m_records;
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
