// CScriptRunner: the script runners, invisible scripted objects that run an area's scripts (type 0x61) or the game's (0x71).
#pragma once

#include "ai/ScriptedObject.h"
#include "area/AreaScreenSeam.h"
#include "framework/core/CResRef.h"

// Areas and the game have no body of their own to act through, so an
// invisible scripted object holds their scripts. The area runner stands on
// its area (layer 1, at 0, 0) with the area script in slot 6 (level 7) and
// "ACHIEVEM" in the trigger-less slot 7; the area update runs it on even
// frames and it is deleted with its area. The game runner holds "VORTAN"
// in slot 6; it outlives area changes (leaving an area does not delete
// it) and the game keeps its ID. An update counts the run and takes the
// scripted object's AI step: its scripts' passes and their actions.
class CScriptRunner : public CScriptedObject, public IAreaScriptRunner {
 public:
  static constexpr uint8_t kAreaScriptSlot = 6, kAchievementSlot = 7, kGameScriptSlot = 6;

  // Built and registered, typed 0x61 (area) or 0x71 (game); null when the
  // registry refuses it (the runner is then deleted).
  static CScriptRunner* CScriptRunnerArea();
  static CScriptRunner* CScriptRunnerGame();

  // Replaces the script of a slot by the named one (the old one is
  // deleted); an empty name leaves the slot empty. Nothing is sent: every
  // machine makes its runners' scripts itself.
  void SetSlotScript(uint8_t slot, const CResRef& name);
  // A runner allows a rest or a save and keeps no time of its own.
  bool AdvanceTime(uint32_t ticks) override {
    (void)ticks;
    return true;
  }
  void AIUpdate() override;
  CResRef GetScriptResRef() const override;

  uint32_t m_nUpdates = 0;

 private:
  CScriptRunner() = default;
  static CScriptRunner* Create(uint8_t type, bool keepNormal);
};
