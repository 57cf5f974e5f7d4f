// CContingencyList and CEffectSubObjects: the effects' own lists that a creature's derived statistics hold.
#pragma once

#include <cstdint>
#include <vector>

#include "area/effects/Sparkles.h"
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

// Objects that effects run over time with the creature (timed visuals):
// the area's sub-object list, copied entry by entry with the statistics
// record that holds it.
class CEffectSubObjects {
 public:
  CEffectSubObjects() = default;
  CEffectSubObjects(const CEffectSubObjects& other) { m_list.CopyFrom(other.m_list); }
  CEffectSubObjects& operator=(const CEffectSubObjects& other) {
    m_list.CopyFrom(other.m_list);
    return *this;
  }
  void RemoveAll() { m_list.CopyFrom(CSubObjectList()); }
  int32_t GetCount() const { return int32_t(m_list.Size()); }
  void Add(std::unique_ptr<CSubObject> object) { m_list.Add(std::move(object)); }
  void UpdateAll(CGameSprite* owner, int32_t parameter) { m_list.UpdateAll(owner, parameter); }

 private:
  CSubObjectList m_list;
};
