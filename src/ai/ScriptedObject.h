// CScriptedObject: the part of an object that runs scripts which the script engine reads.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "area/AreaObject.h"

// An area object that runs scripts. The script engine reads its pending
// event triggers, its forced-response value (-1 = none), its status-trigger
// test, its fourteen remembered objects and its sight range and
// visibility data for area searches. Running actions, timers and script
// slots belong to the per-frame AI, which extends this class.
class CScriptedObject : public CAreaObject {
 public:
  static constexpr int kRememberedObjects = 14;
  static constexpr int kScriptSlots = 8;

  explicit CScriptedObject(uint8_t type = kTypeNone);
  ~CScriptedObject() override;
  CScriptedObject(const CScriptedObject&) = delete;
  CScriptedObject& operator=(const CScriptedObject&) = delete;

  // Nonzero when the status trigger holds for this object; the base knows
  // no status and answers 0.
  virtual int32_t EvaluateStatusTrigger(const CScriptTrigger& trigger) {
    (void)trigger;
    return 0;
  }
  // The range of area searches made for this object and the terrain table
  // their sight test reads (null: no sight test).
  virtual int16_t GetVisualRange() const { return m_nVisualRange; }
  virtual const uint8_t* GetVisibleTerrainTable() const { return nullptr; }
  // Appends a copy to the pending triggers. Remembering the trigger's
  // object by its id comes with the per-frame AI.
  virtual void AddTrigger(const CScriptTrigger& trigger) {
    m_pendingTriggers.push_back(new CScriptTrigger(trigger));
  }
  // The object's own turn of the per-frame AI (its scripts and actions);
  // nothing runs until the per-frame AI extends this class.
  virtual void AIUpdate() {}
  // A scripted object allows a rest or a save (-1); creatures and other
  // kinds that may refuse answer for themselves.
  bool CanSaveGame(uint32_t& outStrref, uint8_t, uint8_t) override {
    outStrref = 0xFFFFFFFF;
    return true;
  }
  // The remembered object 1..14 in field order; out-of-range numbers give a
  // scratch NOONE.
  CScriptObjectSpec& RememberedObject(int number);

  vortan::ScriptList<CScriptTrigger> m_pendingTriggers;
  int32_t m_nForcedResponse = -1;
  CScriptObjectSpec m_rememberedObjects[kRememberedObjects];
  CScript* m_scripts[kScriptSlots] = {};  // owned
  int16_t m_nVisualRange = 0;
};
