// CScriptRunner: the area script runner, the object (type 0x61) that runs an area's own script and the "ACHIEVEM" script.
#pragma once

#include "ai/ScriptedObject.h"
#include "area/AreaScreenSeam.h"
#include "framework/core/CResRef.h"

// The area's scripts have no body of their own to act through, so an
// invisible scripted object stands on the area (layer 1, at 0, 0) and holds
// them: slot 0 the area script the area file names, slot 1 "ACHIEVEM". The
// area update runs it on even frames. Evaluating its scripts and running
// their actions belong to the per-frame AI; until it arrives an update
// counts the run and lets the pending triggers go, so they cannot pile up.
class CScriptRunner : public CScriptedObject, public IAreaScriptRunner {
 public:
  static constexpr uint8_t kAreaScriptSlot = 0, kAchievementSlot = 1;

  CScriptRunner() : CScriptedObject(kTypeAreaScriptRunner) {}
  // Replaces the script of a slot (the old one is deleted); an empty name
  // leaves the slot empty.
  void SetScript(uint8_t slot, const CResRef& name);
  void AIUpdate() override;
  CResRef GetScriptResRef() const override;
  // The runner leaves the registry and is deleted with its area.
  void RemoveFromArea() override { RemoveAndDestroy(); }

  uint32_t m_nUpdates = 0;
};
