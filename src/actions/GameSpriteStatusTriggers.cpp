// The creature's own status triggers: its counter array and modal state; every other id goes to the scripted object's test.
#include <iterator>

#include "ai/CScript.h"
#include "ai/StatusTriggers.h"
#include "creature/GameSprite.h"

int32_t CGameSprite::EvaluateStatusTrigger(const CScriptTrigger& t) {
  switch (t.m_id) {
    // An entry of the counter array; an entry outside the array is false.
    case 0x4059:
    case 0x405A:
    case 0x405B: {
      const int32_t entry = t.m_param1;
      if (entry < 0 || entry >= int32_t(std::size(m_nTriggerCounters))) return 0;
      return vortan::CompareTriggerValue(t.m_id - 0x4059, m_nTriggerCounters[entry], t.m_param2) ? 1 : 0;
    }
    case 0x40C9: return m_nModalState == t.m_param1 ? 1 : 0;
    default: return CScriptedObject::EvaluateStatusTrigger(t);
  }
}
