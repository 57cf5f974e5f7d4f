// The script runners' construction, slots and update.
#include "ai/ScriptRunner.h"

#include "game/ObjectRegistrySeam.h"

CScriptRunner* CScriptRunner::Create(uint8_t type, bool keepNormal) {
  auto* runner = new CScriptRunner();
  // The id stays -1 when the registry refuses the runner, so that value must be set before Add and
  // tested after it.
  int32_t id = -1;
  CObjectRegistry::Add(id, runner, keepNormal);
  if (id == -1) {
    delete runner;
    return nullptr;
  }
  runner->m_id = id;
  runner->m_objectType = type;
  return runner;
}

CScriptRunner* CScriptRunner::CScriptRunnerArea() { return Create(kTypeAreaScriptRunner, false); }

CScriptRunner* CScriptRunner::CScriptRunnerGame() { return Create(kTypeGameScriptRunner, true); }

void CScriptRunner::SetSlotScript(uint8_t slot, const CResRef& name) {
  // An out-of-range slot is ignored before anything is deleted.
  if (slot >= kScriptSlots) return;
  delete m_scripts[slot];
  m_scripts[slot] = name.IsValid() ? new CScript(name, false) : nullptr;
}

void CScriptRunner::AIUpdate() {
  ++m_nUpdates;
  CScriptedObject::AIUpdate();
}

CResRef CScriptRunner::GetScriptResRef() const {
  // Both runner kinds use slot 6 for their main script, so this serves the game runner too.
  return m_scripts[kAreaScriptSlot] != nullptr ? m_scripts[kAreaScriptSlot]->m_cResRef : CResRef();
}
