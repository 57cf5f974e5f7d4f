// The scripted object's AI step: when its scripts are evaluated, how a chosen response is queued, and how actions become current and run.
#include <cstdio>
#include <memory>
#include <string>

#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "net/NetMessageScriptObject.h"
#include "rules/tables/CGameRules.h"

namespace {

// Actions the scheduling itself looks at.
constexpr uint16_t kActionNone = 0;
constexpr uint16_t kActionNotInterruptible = 86;  // number 1: 0 sets the mark, any other clears it
constexpr uint16_t kActionTravel = 110;           // never chained in a session: the peers travel together
constexpr uint16_t kActionLevelZeroOnly[] = {27, 87};
constexpr uint16_t kActionLevelZeroWhenThirdIsOne = 23;

// The last script slot the walk reaches (level 7).
constexpr int kLastLevelSlot = 6;

// Whether the game's IDS list names the action; without a game nothing is
// listed.
bool Listed(RuleIds list, uint16_t id) {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_rules.Ids(list).Find(id) != nullptr;
}

// Instant actions run to their end in the update they become current; in a
// session the travel action never does, so that every machine moves the
// party in the same step.
bool IsInstant(uint16_t id) {
  if (!Listed(RuleIds::Instant, id)) return false;
  return id != kActionTravel || !vortan::SessionActive(vortan::CurrentGameServices());
}

bool IsEnding(uint16_t status) {
  return status == CScriptedObject::kStatusDone || status == CScriptedObject::kStatusFailed ||
         status == CScriptedObject::kStatusEnded;
}

bool IsStillRunning(uint16_t status) {
  return status == CScriptedObject::kStatusRunning || status == CScriptedObject::kStatusYielding;
}

// An actor override that names nobody in particular: the identity bytes of
// the match-all specifier, no name and no object function.
bool IsEmptyOverride(const CScriptObjectSpec& s) {
  return s.m_EnemyAlly == 0 && s.m_General == 0 && s.m_Race == 0 && s.m_Class == 0 && s.m_Specifics == 0 &&
         s.m_Gender == 0 && s.m_Alignment == 0 && s.m_name.IsEmpty() && s.m_Identifiers[0] == 0;
}

bool WorldTimeRuns() { return vortan::GetWorldTimer().m_active != 0; }

CScriptAction NotInterruptible(int32_t number) {
  return CScriptAction(kActionNotInterruptible, CScriptObjectSpec::ANYONE, number, 0, 0);
}

// The response a script slot chooses against the triggers, owned by the
// caller; an empty slot chooses an empty response.
std::unique_ptr<CScriptResponse> EvaluateSlot(CScript* script, const vortan::ScriptList<CScriptTrigger>& triggers,
                                              CScriptedObject* object) {
  if (script == nullptr) return std::make_unique<CScriptResponse>();
  return std::unique_ptr<CScriptResponse>(script->Evaluate(triggers, object));
}

// The recorded objects kept in step with the other machines, by their
// RememberedObject number, with the trigger kind each is sent under; the
// last attacker (object 10) has a message of its own. Objects 8, 9 and 11
// are not sent.
struct SyncedObject {
  int number;
  int32_t kind;
  bool lastAttacker;
};
constexpr SyncedObject kSynced[] = {
    {1, 0, true},      // object 10
    {2, 6, false},     // object 13
    {6, 32, false},    // object 15
    {7, 3, false},     // object 16
    {8, 0, false},     // object 17
    {9, 0x401C, false},  // object 18
    {10, 7, false},    // object 19
    {11, 47, false},   // object 20
    {12, 151, false},  // object 49
    {13, 75, false},   // object 94
};

// The recorded object a received kind sets (RememberedObject numbering):
// event 2 is the last attacker's; each listed kind has its own; every other
// kind shares the one the table sends under kind 0 (object 17).
int RecordedNumberOfKind(int32_t kind) {
  constexpr int kLastAttacker = 1, kShared = 8;
  if (kind == 2) return kLastAttacker;
  for (const SyncedObject& s : kSynced)
    if (!s.lastAttacker && s.kind != 0 && s.kind == kind) return s.number;
  return kShared;
}

CScriptedObject* ScriptedTarget(int32_t id) { return dynamic_cast<CScriptedObject*>(vortan::ResolveObject(id)); }

// One switch for the whole process: the automation mode's hook sets it.
bool g_logPasses = false;

// How the log names an object: its script name, else its kind.
std::string LogName(const CScriptedObject& o) {
  const CString& name = o.GetObjectSpec().m_name;
  if (!name.IsEmpty()) return name.GetString();
  switch (o.GetObjectType()) {
    case CAreaObject::kTypeAreaScriptRunner: return "area runner";
    case CAreaObject::kTypeGameScriptRunner: return "game runner";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "type 0x%02X", o.GetObjectType());
      return text;
    }
  }
}

}  // namespace

bool vortan::SetScriptPassLog(bool on) {
  const bool before = g_logPasses;
  g_logPasses = on;
  return before;
}

bool vortan::ScriptPassLog() { return g_logPasses; }

void vortan::LogActionStatus(const CScriptedObject& o) {
  if (g_logPasses && o.m_curAction.m_id != kActionNone)
    vortan::LogInfo("Script action: object %d (%s), action %u status 0x%04X", o.m_id, LogName(o).c_str(),
                    o.m_curAction.m_id, o.m_nActionStatus);
}

// --- Messages.

void vortan::InstallSchedulingMessageRuns() {
  CNetMessageForwardAction::Installed() = [](const CNetMessageForwardAction& m) {
    CScriptedObject* target = ScriptedTarget(m.m_target);
    if (target == nullptr) return;
    if (m.m_pAction->m_flags & CScriptedObject::kActionForwarded) target->ClearActions(1);
    target->AppendAction(*m.m_pAction);
    target->m_bResponseQueued = 1;
  };
  CNetMessageSetCutsceneControl::Installed() = [](const CNetMessageSetCutsceneControl& m) {
    if (CScriptedObject* target = ScriptedTarget(m.m_target)) target->m_bCutsceneControlled = m.m_value;
  };
  CNetMessageSetPassRequest::Installed() = [](const CNetMessageSetPassRequest& m) {
    if (CScriptedObject* target = ScriptedTarget(m.m_target)) target->m_bPassRequested = m.m_value;
  };
  CNetMessageSetTriggerObject::Installed() = [](const CNetMessageSetTriggerObject& m) {
    CScriptedObject* target = ScriptedTarget(m.m_target);
    if (target == nullptr || (target->GetObjectType() & CAreaObject::kTypeAnyScripted) == 0) return;
    // A creature in the state that bit 0x80 marks keeps what it has.
    if (auto* creature = dynamic_cast<CGameSprite*>(target); creature != nullptr && (creature->GetLiveStats().m_nState & 0x80) != 0)
      return;
    const int number = RecordedNumberOfKind(m.m_kind);
    target->RememberedObject(number) = *m.m_pObject;
    target->SentObject(number) = *m.m_pObject;
  };
  CNetMessageSetLastAttacker::Installed() = [](const CNetMessageSetLastAttacker& m) {
    if (CScriptedObject* target = ScriptedTarget(m.m_target)) target->RememberedObject(1) = *m.m_pObject;
  };
}

void vortan::RemoveSchedulingMessageRuns() {
  CNetMessageForwardAction::Installed() = nullptr;
  CNetMessageSetCutsceneControl::Installed() = nullptr;
  CNetMessageSetPassRequest::Installed() = nullptr;
  CNetMessageSetTriggerObject::Installed() = nullptr;
  CNetMessageSetLastAttacker::Installed() = nullptr;
}

// --- The AI step.

void CScriptedObject::AIUpdate() {
  // Only the controlling machine runs an object's AI; the others follow
  // its messages.
  if (!IsControlledHere()) return;
  SyncTriggerObjects();
  CScriptAction next;
  if (m_curAction.m_id == kActionNone) {
    if (!m_actionQueue.empty()) {
      SetCurrentAction(GetNextAction(next));
      m_bResponseQueued = 0;
    }
    if (m_curAction.m_id == kActionNone) m_bCutsceneControlled = 0;
  }
  m_nRandom = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 32767) >> 15);

  // While the game stands still only instant actions move; a fresh object
  // still gets its first script pass.
  if (!WorldTimeRuns() && m_bForcePass == 0) {
    if (m_curAction.m_id == kActionNone) {
      SetCurrentAction(GetNextAction(next));
      m_bResponseQueued = 0;
    }
    while (IsInstant(m_curAction.m_id)) {
      RunCurrentAction();
      if (IsStillRunning(m_nActionStatus)) break;
    }
    return;
  }

  ++m_nUpdateCount;
  ++m_nUpdateCount2;
  // Timers and passes are phased by the object ID, so that the objects of
  // an area do not all do their work in the same update.
  const uint32_t id = static_cast<uint32_t>(m_id);
  if (id % 15 == m_nUpdateCount % 15) UpdateTimers(1);

  if (((id ^ m_nUpdateCount) & 15) == 0 || m_bForcePass != 0 || m_bPassRequested != 0) {
    ++m_nScriptPassCount;
    m_bForcePass = 0;
    m_bPassRequested = 0;
    // A busy object without news skips up to 15 due passes in a row.
    if (m_curAction.m_id != kActionNone && m_bNewTrigger == 0 && m_nSkippedPasses < 15 && m_nForcedPasses <= 0) {
      ++m_nSkippedPasses;
      if (g_logPasses)
        vortan::LogInfo("Script pass: object %d (%s), update %u, skipped (action %u runs)", m_id,
                        LogName(*this).c_str(), m_nUpdateCount, m_curAction.m_id);
    } else {
      if (g_logPasses)
        vortan::LogInfo("Script pass: object %d (%s), update %u, %zu pending triggers", m_id, LogName(*this).c_str(),
                        m_nUpdateCount, m_pendingTriggers.size());
      if (!m_pendingTriggers.empty()) m_nForcedPasses = 5;
      m_bNewTrigger = 0;
      ProcessScripts(0);
      if (m_nForcedPasses > 0) --m_nForcedPasses;
      m_nSkippedPasses = 0;
    }
  }

  if (m_curAction.m_id == kActionNone) {
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
  if (m_drawListPos == nullptr) return;
  // One ordinary action per update, then any chain of instant ones it
  // hands over to.
  RunCurrentAction();
  while (!IsStillRunning(m_nActionStatus) && IsInstant(m_curAction.m_id)) RunCurrentAction();
}

// --- The script pass.

void CScriptedObject::ProcessScripts(int32_t levelZeroOnly) {
  // The trigger-less script first: what it chooses runs after the queue.
  if (CScript* always = m_scripts[kTriggerlessSlot]) {
    const vortan::ScriptList<CScriptTrigger> none;
    std::unique_ptr<CScriptResponse> r(always->Evaluate(none, this));
    if (r != nullptr && !r->m_actions.empty()) QueueResponse(*r, 1, 0);
  }

  const CMerGame* game = vortan::GetGame();
  if (m_bCutsceneControlled != 0 || (game != nullptr && game->m_bCutscene != 0) || m_bScriptsOff != 0 ||
      m_bNotInterruptible != 0 || m_nActionStatus == kStatusRunning)
    return;

  RecordTriggerObjects();
  std::unique_ptr<CScriptResponse> first = EvaluateSlot(m_scripts[0], m_pendingTriggers, this);

  const bool partyAiOff =
      game != nullptr && game->m_bPartyAI == 0 && m_id != -1 && game->GetCharacterSlot(m_id) != -1;
  const uint16_t current = m_curAction.m_id;
  const bool zeroOnly = partyAiOff || current == kActionLevelZeroOnly[0] || current == kActionLevelZeroOnly[1] ||
                        (current == kActionLevelZeroWhenThirdIsOne && m_curAction.m_number3 == 1) ||
                        levelZeroOnly != 0;
  if (zeroOnly) {
    if (!first->m_actions.empty()) {
      first->m_scriptSlot = 0;
      QueueResponse(*first, 1, 1);
      m_pendingTriggers.clear();
    }
    return;
  }

  // Levels in order; a response holding Continue lets the next levels add
  // theirs behind it.
  CScriptResponse combined;
  int endSlot = kLastLevelSlot;
  std::unique_ptr<CScriptResponse> r = std::move(first);
  for (int slot = 0; slot <= kLastLevelSlot; ++slot) {
    if (slot > 0) {
      CScript* s = m_scripts[slot];
      if (s == nullptr || s->m_caConditionResponses.empty()) continue;
      r = EvaluateSlot(s, m_pendingTriggers, this);
    }
    if (!r->m_actions.empty()) {
      combined.AppendActions(*r);
      combined.m_responseNumber = r->m_responseNumber;
      combined.m_blockNumber = r->m_blockNumber;
      combined.m_weight = r->m_weight;
      if (!r->HasAction(CScriptAction::kContinue)) {
        endSlot = slot;
        break;
      }
    }
  }
  if (combined.m_actions.empty()) return;  // the triggers wait for the next pass
  combined.m_scriptSlot = uint16_t(endSlot);
  QueueResponse(combined, 1, 1);
  m_pendingTriggers.clear();
}

void CScriptedObject::QueueResponse(const CScriptResponse& response, int32_t checkSame, int32_t clearFirst) {
  // The response that already runs is not started again.
  if (checkSame != 0 && m_nRunningBlock >= 0 && m_nRunningSlot >= 0 &&
      m_nRunningBlock == int16_t(response.m_blockNumber) && m_nRunningSlot == int16_t(response.m_scriptSlot))
    return;
  if (clearFirst != 0) ClearActions(0);
  m_nRunningResponse = int16_t(response.m_responseNumber);
  m_nRunningBlock = int16_t(response.m_blockNumber);
  m_nRunningSlot = int16_t(response.m_scriptSlot);
  m_bResponseQueued = 1;
  if (g_logPasses)
    vortan::LogInfo("Script response: object %d (%s), slot %d block %d response %d, %zu actions", m_id,
                    LogName(*this).c_str(), m_nRunningSlot, m_nRunningBlock, m_nRunningResponse,
                    response.m_actions.size());
  // Creatures keep their not-interruptible mark in their own state; every
  // other kind brackets the response with it.
  const bool creature = GetObjectType() == kTypeCreature;
  if (!creature) AppendAction(NotInterruptible(0));
  for (const CScriptAction* a : response.m_actions) AppendAction(*a);
  if (!creature) AppendAction(NotInterruptible(1));
}

// --- Actions.

CScriptAction& CScriptedObject::GetNextAction(CScriptAction& out) {
  while (!m_actionQueue.empty()) {
    std::unique_ptr<CScriptAction> head(m_actionQueue.take_front());
    if (head->m_id == kActionNone) continue;
    out = *head;
    if (IsEmptyOverride(out.m_actor)) return out;
    // Meant for another object: handed over, never run here. An override
    // that finds nobody is dropped.
    CScriptObjectSpec actor = out.m_actor;
    vortan::Resolve(actor, *this);
    CAreaObject* found = vortan::FindNearestOfType(actor, *this, kTypeAnyScripted, false);
    if (found == nullptr) continue;
    out.m_actor = CScriptObjectSpec::ANYONE;
    out.m_flags |= kActionForwarded;
    const int32_t to = found->m_id;
    PostObjectMessage(std::make_unique<CNetMessageForwardAction>(to, m_id, std::make_unique<CScriptAction>(out)));
    const CMerGame* game = vortan::GetGame();
    if (game != nullptr && game->m_nInteractionMode == CMerGame::kModeCutscene &&
        dynamic_cast<CScriptedObject*>(found) != nullptr)
      PostObjectMessage(std::make_unique<CNetMessageSetCutsceneControl>(to, m_id, 1));
  }
  out = NoAction();
  return out;
}

void CScriptedObject::SetCurrentAction(const CScriptAction& action) {
  // An action that has run and not finished with "done" is told it goes.
  if (m_nActionStatus != kStatusDone) OnActionInterrupted(m_curAction);
  m_nActionRunCount = 0;
  m_bResponseQueued = 0;
  // The argument may be the current action itself.
  const CScriptAction copy = action;
  m_curAction = copy;
  m_nActionStatus = kStatusDone;
  if (m_curAction.m_id == kActionNone)
    m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
  else if (!Listed(RuleIds::NoDecode, m_curAction.m_id))
    m_curAction.ResolveObjects(*this);
}

void CScriptedObject::RunCurrentAction() {
  DispatchAction();
  // The id as the handler left it (the random forms rewrite theirs).
  vortan::LogActionStatus(*this);
  CScriptAction next;
  if (IsEnding(m_nActionStatus)) {
    SetCurrentAction(GetNextAction(next));
    if (m_curAction.m_id == kActionNone) m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
  } else if (m_nActionStatus == kStatusYielding && m_bResponseQueued != 0 && m_bNotInterruptible == 0) {
    // The running action gives way to the response queued behind it.
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  } else {
    ++m_nActionRunCount;
  }
}

int32_t CScriptedObject::RunInstantActions() {
  CScriptAction next;
  if (m_curAction.m_id == kActionNone) {
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
  int32_t count = 0;
  while (IsInstant(m_curAction.m_id)) {
    RunCurrentAction();
    ++count;
    if (IsStillRunning(m_nActionStatus)) break;
  }
  return count;
}

// --- Multiplayer.

void CScriptedObject::SyncTriggerObjects() {
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  // The host sends on every 5th call while time runs and on every call
  // while the game is paused; a client on every call.
  if (vortan::SessionHost(s)) {
    const int32_t before = m_nSyncCount++;
    if (WorldTimeRuns() && before % 5 != 0) return;
  }
  for (const SyncedObject& o : kSynced) {
    CScriptObjectSpec& recorded = RememberedObject(o.number);
    CScriptObjectSpec& sent = SentObject(o.number);
    if (recorded.IsSameIdentity(sent)) continue;
    auto copy = std::make_unique<CScriptObjectSpec>(recorded);
    if (o.lastAttacker)
      PostObjectMessage(std::make_unique<CNetMessageSetLastAttacker>(m_id, m_id, std::move(copy)));
    else
      PostObjectMessage(std::make_unique<CNetMessageSetTriggerObject>(std::move(copy), o.kind, m_id, m_id));
    sent = recorded;
  }
}
