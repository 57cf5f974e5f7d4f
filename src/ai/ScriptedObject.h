// CScriptedObject: the part of an object that runs scripts which the script engine reads.
#pragma once

#include <cstdint>

#include "ai/CScript.h"
#include "area/AreaObject.h"

struct CGameVariable;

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

  // Nonzero when the status trigger holds for this object, 0 for an id
  // without a case; the caller applies the negation
  // (ScriptedObjectTriggers.cpp).
  virtual int32_t EvaluateStatusTrigger(const CScriptTrigger& trigger);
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

  // ---- status triggers and variable scopes (ScriptedObjectTriggers.cpp) ----
  int32_t TestStatusTrigger(const CScriptTrigger& trigger) { return EvaluateStatusTrigger(trigger); }
  // The variable of a scope ("GLOBAL", "LOCALS" of a creature, "MYAREA" or
  // a loaded area's name; exact case) and name; null when the scope names
  // no table or the table has no such variable. The Ref form takes the
  // own area for "MYAREA" even when the game does not list it as loaded.
  CGameVariable* FindVariable(const CString& scope, const CString& name);
  CGameVariable* FindVariableRef(const CString& scope, const CString& name);
  uint32_t m_nScriptPassCount = 0;  // updates on which a script pass was due
  uint16_t m_nSkippedPasses = 0;    // due passes skipped in a row while an action ran
  int32_t m_nRandom = 0;            // redrawn at every AI update; read by triggers
};
