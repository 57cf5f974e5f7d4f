// CScriptedObject: the part of an object that runs scripts which the script engine reads.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

#include "ai/ActionDispatch.h"
#include "ai/CScript.h"
#include "ai/ScriptResolve.h"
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
  // --- Action dispatch (ai/ActionDispatch.cpp): the current action, its
  // status and the queue the dispatcher's id 178 takes the next one from.
  // The queue and current-action bodies here are the plain ones the
  // dispatcher needs until the scheduling fills them in.
  // Runs the current action's handler once and stores its status.
  virtual uint16_t DispatchAction();
  // The head of the queue (id-0 entries dropped) into out, or the no-action
  // record when the queue is empty.
  CScriptAction& GetNextAction(CScriptAction& out) {
    while (!m_actionQueue.empty()) {
      std::unique_ptr<CScriptAction> head = std::move(m_actionQueue.front());
      m_actionQueue.pop_front();
      if (head->m_id != 0) return out = *head;
    }
    return out = CScriptAction();
  }
  virtual void SetCurrentAction(const CScriptAction& action) {
    m_curAction = action;
    m_nActionStatus = vortan::kActionDone;
  }
  // The object the current action's target specifier names, unfiltered or
  // through a target filter.
  CAreaObject* GetActionTarget() { return vortan::FindNearest(m_curAction.m_target, *this, false); }
  CAreaObject* GetActionTargetOfType(uint8_t type) {
    CAreaObject* object = GetActionTarget();
    return vortan::PassesTargetFilter(type, object) ? object : nullptr;
  }
  CScriptAction m_curAction;
  uint16_t m_nActionStatus = vortan::kActionDone;
  int32_t m_bInDispatch = 0;
  int32_t m_bNotInterruptible = 0;
  std::deque<std::unique_ptr<CScriptAction>> m_actionQueue;  // head runs next
};
