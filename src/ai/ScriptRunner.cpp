// The area script runner's slots and its update.
#include "ai/ScriptRunner.h"

void CScriptRunner::SetScript(uint8_t slot, const CResRef& name) {
  if (slot >= kScriptSlots) return;
  delete m_scripts[slot];
  m_scripts[slot] = name.IsValid() ? new CScript(name, false) : nullptr;
}

void CScriptRunner::AIUpdate() {
  ++m_nUpdates;
  m_pendingTriggers.clear();
}

CResRef CScriptRunner::GetScriptResRef() const {
  return m_scripts[kAreaScriptSlot] != nullptr ? m_scripts[kAreaScriptSlot]->m_cResRef : CResRef();
}
