// CContingencyList (effects/CContingency.h) and CEffectSubObjects: the effects' own lists that a creature's derived statistics hold.
#pragma once

#include <cstdint>
#include <vector>

#include "area/effects/Sparkles.h"
#include "effects/CContingency.h"
#include "framework/core/CResRef.h"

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
  void MarkFinished(uint16_t kind) { m_list.MarkFinished(kind); }
  const std::list<std::unique_ptr<CSubObject>>& Entries() const { return m_list.Entries(); }

 private:
  CSubObjectList m_list;
};
