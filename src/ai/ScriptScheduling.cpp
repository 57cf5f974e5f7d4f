// Stand-ins of the scripted object's per-update scheduling and action running, until the scheduling lands.
#include "ai/ScriptedObject.h"

// Nothing is scheduled yet: the object's scripts and actions wait for the
// per-update scheduling.
void CScriptedObject::AIUpdate() {}

// The replaced action is reported when it has run and not finished; the
// new one starts fresh and unrun.
void CScriptedObject::SetCurrentAction(const CScriptAction& action) {
  if (m_nActionStatus != kStatusDone) OnActionInterrupted(m_curAction);
  m_nActionRunCount = 0;
  m_bResponseQueued = 0;
  m_curAction = action;
  m_nActionStatus = kStatusDone;
  if (action.m_id == 0) m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
}

void CScriptedObject::RunCurrentAction() { DispatchAction(); }
