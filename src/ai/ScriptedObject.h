// CScriptedObject: the part of an object that runs scripts which the script engine reads.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "area/AreaObject.h"

class CNetMessage;
class CNetMessageQueue;

// One script timer: the units left and the id the expiry trigger carries.
struct CScriptTimer {
  int32_t m_nRemaining = 0;
  uint8_t m_nId = 0;
};

// An area object that runs scripts. The script engine reads its pending
// event triggers, its forced-response value (-1 = none), its status-trigger
// test, its fourteen remembered objects and its sight range and
// visibility data for area searches. Its AI step (ScriptScheduling.cpp)
// evaluates the script slots on the object's schedule, queues the chosen
// response and runs the current action through DispatchAction.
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
  // Appends a copy to the pending triggers and marks a new trigger for the
  // schedule. Remembering the trigger's object by its id comes with the
  // rest of the base.
  virtual void AddTrigger(const CScriptTrigger& trigger) {
    m_pendingTriggers.push_back(new CScriptTrigger(trigger));
    m_bNewTrigger = 1;
  }
  // One AI step (ScriptScheduling.cpp): timers, the script pass when it is
  // due, the next action and the run of the current one.
  virtual void AIUpdate();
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

  // --- The scheduling's part of the base: its operations (the bodies in
  // ScriptScheduling.cpp) and the small stand-ins of the queue, timer and
  // recording operations it calls, with the fields they read.
  static constexpr int kTriggerlessSlot = 7;
  static constexpr uint16_t kTriggerTimerExpired = 0x0022;
  static constexpr int32_t kTriggerRecorded = 0x4;
  static constexpr int32_t kActionForwarded = 0x1;
  static constexpr uint16_t kStatusDone = 0xFFFF, kStatusFailed = 0xFFFE, kStatusEnded = 0xFFFD,
                            kStatusRunning = 0, kStatusYielding = 1;

  // The shared no-action record (id 0, match-all specifiers).
  static const CScriptAction& NoAction() {
    static const CScriptAction none;
    return none;
  }
  virtual void ClearActions(int32_t keepForwarded) {
    if (keepForwarded == 0) {
      m_actionQueue.clear();
    } else {
      vortan::ScriptList<CScriptAction> kept;
      for (const CScriptAction* a : m_actionQueue)
        if (a->m_flags & kActionForwarded) kept.push_back(new CScriptAction(*a));
      m_actionQueue = kept;
    }
    m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
  }
  virtual void AppendAction(const CScriptAction& action) { m_actionQueue.push_back(new CScriptAction(action)); }
  virtual void RecordTriggerObjects() {
    for (CScriptTrigger* t : m_pendingTriggers) t->m_flags |= kTriggerRecorded;
  }
  virtual void RunCurrentAction();
  // Runs the current action's handler and stores (and answers) its status;
  // without a handler every action fails.
  virtual int16_t DispatchAction() {
    m_nActionStatus = kStatusFailed;
    return int16_t(m_nActionStatus);
  }
  virtual void SetCurrentAction(const CScriptAction& action);
  // The current action was replaced before it ended.
  virtual void OnActionInterrupted(const CScriptAction& action) { (void)action; }
  void UpdateTimers(int32_t n) {
    std::vector<uint8_t> expired;
    vortan::ScriptList<CScriptTimer> left;
    for (const CScriptTimer* t : m_timers) {
      if (t->m_nRemaining - n > 0)
        left.push_back(new CScriptTimer{t->m_nRemaining - n, t->m_nId});
      else
        expired.push_back(t->m_nId);
    }
    m_timers = left;
    for (uint8_t id : expired) AddTrigger(CScriptTrigger(kTriggerTimerExpired, id));
  }
  CScriptObjectSpec& SentObject(int number) {
    if (number >= 1 && number <= kRememberedObjects) return m_sentObjects[number - 1];
    static CScriptObjectSpec scratch;
    scratch = CScriptObjectSpec::NOONE;
    return scratch;
  }
  CNetMessageQueue* ObjectMessageQueue() const;
  void PostObjectMessage(std::unique_ptr<CNetMessage> message) const;

  void ProcessScripts(int32_t levelZeroOnly);
  void QueueResponse(const CScriptResponse& response, int32_t checkSame, int32_t clearFirst);
  CScriptAction& GetNextAction(CScriptAction& out);
  int32_t RunInstantActions();
  void SyncTriggerObjects();

  CScriptObjectSpec m_sentObjects[kRememberedObjects];
  vortan::ScriptList<CScriptAction> m_actionQueue;
  uint32_t m_nUpdateCount = 0;
  uint32_t m_nUpdateCount2 = 0;
  vortan::ScriptList<CScriptTimer> m_timers;
  int16_t m_nRunningResponse = -1;
  int16_t m_nRunningBlock = -1;
  int16_t m_nRunningSlot = -1;
  int32_t m_bResponseQueued = 0;
  uint16_t m_nActionRunCount = 0;
  CScriptAction m_curAction;
  uint32_t m_nScriptPassCount = 0;
  uint16_t m_nSkippedPasses = 0;
  int16_t m_nForcedPasses = 0;
  int32_t m_bCutsceneControlled = 0;
  int32_t m_bForcePass = 1;
  int32_t m_bPassRequested = 0;
  int32_t m_nRandom = 0;
  uint16_t m_nActionStatus = kStatusDone;
  int32_t m_bNewTrigger = 0;
  int32_t m_bNotInterruptible = 0;
  int32_t m_bScriptsOff = 0;
  int32_t m_nSyncCount = 0;
};

namespace vortan {
// The runs of the scheduling's messages (forwarded actions, cut-scene
// control, pass requests, recorded objects); the game installs them.
void InstallSchedulingMessageRuns();
void RemoveSchedulingMessageRuns();
}  // namespace vortan
