// The deflection list's recording of caught effects.
#include "effects/CDeflectionList.h"

#include "effects/CActiveEffect.h"

CDeflectionList::CDeflectionList() = default;
CDeflectionList::~CDeflectionList() = default;

void CDeflectionList::Add(CActiveEffect* copy, int32_t level, uint32_t opcode, int32_t target, uint32_t noBounce,
                          int32_t strref, uint32_t noConsume, uint32_t restore) {
  if (copy == nullptr) return;
  Entry e;
  e.copy.reset(copy);
  e.level = level, e.opcode = opcode, e.target = target, e.noBounce = noBounce;
  e.strref = strref, e.noConsume = noConsume, e.restore = restore;
  m_entries.push_back(std::move(e));
}

void CDeflectionList::RemoveAll() { m_entries.clear(); }
