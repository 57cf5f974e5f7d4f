// Script records: copies, response choice, condition and script evaluation, and scripts by name through the cache.
#include "ai/CScript.h"

#include "ai/ScriptCache.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "framework/core/Random.h"

namespace {
// Turns compiled script records into the response an object should run. CScript::Evaluate walks
// the blocks in order, lets each condition test the pending triggers and the object, and gathers
// actions from the chosen responses into a new response the caller owns. Scripts built by name
// copy their blocks from the shared cache, which must be set beforehand for reads to be reused.
// Evaluation writes into the blocks (resolved trigger objects, response numbers), so each user
// works on its own deep copy.
CResNameHash<CScript>* g_scriptCache = nullptr;
}

// Only the pointer is stored: a cache set earlier is not deleted here, and null makes named
// scripts read their resource each time.
void vortan::SetScriptCache(CResNameHash<CScript>* cache) { g_scriptCache = cache; }
CResNameHash<CScript>* vortan::GetScriptCache() { return g_scriptCache; }

// --- Trigger and action.

bool CScriptTrigger::Match(const CScriptTrigger& pattern) const {
  return m_id == pattern.m_id && (pattern.m_param1 == 0 || pattern.m_param1 == m_param1) &&
         m_object.Match(pattern.m_object, 0, 0, 0);
}

void CScriptAction::ResolveObjects(CScriptedObject& object) {
  vortan::Resolve(m_actor, object);
  vortan::Resolve(m_target, object);
  vortan::Resolve(m_target2, object);
}

// --- Response and response set.

void CScriptResponse::AppendActions(const CScriptResponse& other) {
  m_actions.AppendCopies(other.m_actions);
  // The weight is signed, so its unset value -1 is compared as 0xFFFF after the cast.
  if (uint16_t(m_weight) == 0xFFFF) m_weight = other.m_weight;
  if (m_responseNumber == 0xFFFF) m_responseNumber = other.m_responseNumber;
  if (m_blockNumber == 0xFFFF) m_blockNumber = other.m_blockNumber;
}

void CScriptResponse::CopyFrom(const CScriptResponse& other) {
  // Without this check, clearing the list would delete the very actions about to be copied.
  if (this == &other) return;
  m_actions.clear();
  m_weight = other.m_weight;
  m_actions.AppendCopies(other.m_actions);
}

bool CScriptResponse::HasAction(uint16_t id) const {
  for (const CScriptAction* a : m_actions)
    if (a->HasId(id)) return true;
  return false;
}

void CScriptResponseSet::AddResponse(const CScriptResponse& response) {
  auto* copy = new CScriptResponse;
  copy->CopyFrom(response);
  m_responses.push_back(copy);
  m_totalWeight += copy->m_weight;
}

// Appends the responses but overwrites the total, so the destination must start empty, as the new
// block in AddBlock does; otherwise total and list disagree.
void CScriptResponseSet::CopyFrom(const CScriptResponseSet& other) {
  if (this == &other) return;
  m_totalWeight = other.m_totalWeight;
  for (const CScriptResponse* r : other.m_responses) {
    auto* copy = new CScriptResponse;
    copy->CopyFrom(*r);
    m_responses.push_back(copy);
  }
}

// With weights 30 and 70, a draw of 16384 gives roll 50: the running sum 30 is below it, 100 is
// not, so the second response is returned.
CScriptResponse* CScriptResponseSet::ChooseResponse(CScriptedObject* object) {
  // Computed in 64 bits: the 15-bit draw times a total weight above 65,536
  // would overflow a 32-bit product. Below that the roll is the same.
  const int64_t roll = (int64_t(vortan::Rand15() & 0x7FFF) * m_totalWeight) >> 15;
  if (object != nullptr) {
    const int32_t forced = object->m_nForcedResponse;
    // Reset even when no response has that weight, so a forced choice affects one call only.
    object->m_nForcedResponse = -1;
    if (forced >= 0) {
      for (size_t i = 0; i < m_responses.size(); ++i)
        if (int32_t(m_responses[i]->m_weight) == forced) {
          m_responses[i]->m_responseNumber = uint16_t(i + 1);
          return m_responses[i];
        }
      // An unmatched forced weight yields no response; it does not fall back to the roll.
      return nullptr;
    }
  }
  int64_t sum = 0;
  for (size_t i = 0; i < m_responses.size(); ++i) {
    sum += m_responses[i]->m_weight;
    if (roll <= sum) {
      m_responses[i]->m_responseNumber = uint16_t(i + 1);
      return m_responses[i];
    }
  }
  return nullptr;
}

// --- Condition.

bool CScriptCondition::TestTrigger(CScriptTrigger& trigger, const vortan::ScriptList<CScriptTrigger>& pending,
                                   CScriptedObject* object) {
  if (trigger.IsStatus()) {
    // Without an object a status trigger counts as false, so its negated form holds.
    const bool holds = object != nullptr && object->EvaluateStatusTrigger(trigger) != 0;
    return holds != trigger.IsNegated();
  }
  // With nothing pending, an event trigger fails whether negated or not, and its object stays
  // unresolved.
  for (const CScriptTrigger* q : pending) {
    if (object != nullptr) vortan::Resolve(trigger.m_object, *object);
    if (q->Match(trigger) != trigger.IsNegated()) return true;
  }
  return false;
}

// For OR with parameter 1 of 2, followed by A and B, the count goes 2, 1, 0. A false A does not
// end the evaluation, because the count is still 1; after B the count is 0 and the group fails
// unless something in it held.
bool CScriptCondition::Evaluate(const vortan::ScriptList<CScriptTrigger>& pending, CScriptedObject* object) {
  if (m_triggers.empty()) return true;
  bool acc = false;
  int32_t orCount = 0;
  CScriptedObject* redirect = nullptr;
  bool redirectPending = false;
  const size_t n = m_triggers.size();
  for (size_t i = 0; i < n; ++i) {
    CScriptTrigger& t = *m_triggers[i];
    if (orCount <= 0) acc = false;
    if (t.m_id == CScriptTrigger::kNextTriggerObject) {
      redirect = nullptr;
      if (object != nullptr) {
        // Resolved on a copy, so the stored trigger keeps its object and the search is made afresh
        // on the next evaluation.
        CScriptObjectSpec spec = t.m_object;
        vortan::Resolve(spec, *object);
        redirect = dynamic_cast<CScriptedObject*>(vortan::FindNearestOfType(spec, *object, 1, false));
      }
      redirectPending = true;
      // Finding the object counts as true outside an OR group, so the check below does not end the
      // evaluation; not finding it there fails the condition at once.
      if (redirect != nullptr && orCount <= 0) acc = true;
    } else {
      if (t.m_id == CScriptTrigger::kOr)
        orCount = t.m_param1;
      else
        --orCount;
      bool result = false;
      // A found redirect serves one trigger, then tests return to the object. If none was found,
      // the flag stays set and triggers in the OR group count as false until another redirection
      // succeeds.
      if (redirectPending && redirect != nullptr) {
        redirectPending = false;
        result = TestTrigger(t, pending, redirect);
      } else if (!redirectPending) {
        result = TestTrigger(t, pending, object);
      }
      acc = acc || result;
    }
    if (!acc && orCount <= 0) return false;
  }
  return acc;
}

// --- Script.

CScript& CScript::operator=(const CScript& other) {
  if (this != &other) {
    m_cResRef = other.m_cResRef;
    other.CopyBlocks(m_caConditionResponses);
  }
  return *this;
}

void CScript::Clear() {
  m_caConditionResponses.clear();
  m_caConditionResponses.shrink_to_fit();
}

void CScript::AddBlock(const CScriptCondition& condition, const CScriptResponseSet& responses) {
  auto* block = new CScriptBlock;
  block->m_condition.CopyFrom(condition);
  block->m_responseSet.CopyFrom(responses);
  m_caConditionResponses.push_back(block);
}

void CScript::CopyBlocks(vortan::ScriptList<CScriptBlock>& destination) const {
  // Clearing the script's own list would delete the source blocks before they were copied.
  if (&destination == &m_caConditionResponses) return;
  destination.clear();
  destination.AppendCopies(m_caConditionResponses);
}

// Never returns null: when nothing fires, the result has no actions and its numbers remain 0xFFFF.
CScriptResponse* CScript::Evaluate(const vortan::ScriptList<CScriptTrigger>& pending, CScriptedObject* object) {
  auto* result = new CScriptResponse;
  uint16_t number = 0;
  for (CScriptBlock* block : m_caConditionResponses) {
    // Counts blocks that do not fire too, so the number is the block's 1-based place in the
    // script.
    ++number;
    if (!block->m_condition.Evaluate(pending, object)) continue;
    CScriptResponse* chosen = block->m_responseSet.ChooseResponse(object);
    if (chosen == nullptr) continue;
    result->AppendActions(*chosen);
    // Assigned after the append, which fills only unset numbers; after a continue, the result thus
    // names the last block that contributed.
    result->m_responseNumber = chosen->m_responseNumber;
    result->m_blockNumber = number;
    // Looks at the gathered actions, not just the latest ones, so one continue action keeps the
    // scan going through the remaining blocks.
    if (!result->HasAction(CScriptAction::kContinue)) break;
  }
  return result;
}

CScript::CScript(const CResRef& name, bool preferAlternate) : m_cResRef(name) {
  if (!name.IsValid()) return;
  CResNameHash<CScript>* cache = vortan::GetScriptCache();
  if (cache != nullptr) {
    // The lookup uses the name alone, so preferAlternate has no effect once a script is cached.
    if (const CScript* cached = cache->Find(name)) {
      cached->CopyBlocks(m_caConditionResponses);
      return;
    }
  }
  Read(name, preferAlternate);
  if (cache == nullptr) return;
  auto* entry = new CScript(name);
  CopyBlocks(entry->m_caConditionResponses);
  // A successful insert leaves the entry with the cache; a refused one is still owned here and
  // must be deleted.
  if (!cache->Insert(entry)) delete entry;
}

// --- Scripted object.

CScriptedObject::CScriptedObject(uint8_t type) : CAreaObject(type) {
  for (CScriptObjectSpec& s : m_rememberedObjects) s = CScriptObjectSpec::NOONE;
  for (CScriptObjectSpec& s : m_sentObjects) s = CScriptObjectSpec::NOONE;
}

// The object owns the scripts in its slots, so one script must not be placed in two slots or
// objects.
CScriptedObject::~CScriptedObject() {
  for (CScript*& s : m_scripts) {
    delete s;
    s = nullptr;
  }
}

// Numbers start at 1. Others share one static record, reset to NOONE on each such call, so writes
// to it do not last.
CScriptObjectSpec& CScriptedObject::RememberedObject(int number) {
  if (number >= 1 && number <= kRememberedObjects) return m_rememberedObjects[number - 1];
  static CScriptObjectSpec scratch;
  scratch = CScriptObjectSpec::NOONE;
  return scratch;
}
