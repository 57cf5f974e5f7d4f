// Script records: triggers, actions, responses, response sets, conditions, blocks and the compiled script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CScriptedObject;

namespace vortan {

// A list that owns the records it points to: clearing or destroying it
// deletes them, and copying it copies every record.
template <typename T>
class ScriptList {
 public:
  ScriptList() = default;
  ScriptList(const ScriptList& other) { AppendCopies(other); }
  ScriptList& operator=(const ScriptList& other) {
    if (this != &other) {
      ScriptList copy(other);
      m_items.swap(copy.m_items);
    }
    return *this;
  }
  ~ScriptList() { clear(); }

  void AppendCopies(const ScriptList& other) {
    m_items.reserve(m_items.size() + other.size());
    for (const T* item : other.m_items) m_items.push_back(new T(*item));
  }
  // Takes ownership.
  void push_back(T* item) { m_items.push_back(item); }
  void push_front(T* item) { m_items.insert(m_items.begin(), item); }
  // Hands the record at i over to the caller and closes the gap.
  T* take(size_t i) {
    T* item = m_items[i];
    m_items.erase(m_items.begin() + std::ptrdiff_t(i));
    return item;
  }
  T* take_front() { return empty() ? nullptr : take(0); }
  // Deletes the record at i; the others keep their order.
  void erase(size_t i) { delete take(i); }
  // Deletes every record the predicate picks; the others keep their order.
  template <typename Pred>
  void erase_if(Pred pred) {
    size_t kept = 0;
    for (T* item : m_items) {
      if (pred(*item))
        delete item;
      else
        m_items[kept++] = item;
    }
    m_items.resize(kept);
  }
  void clear() {
    for (T* item : m_items) delete item;
    m_items.clear();
  }
  void shrink_to_fit() { m_items.shrink_to_fit(); }
  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  T* operator[](size_t i) const { return m_items[i]; }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 private:
  std::vector<T*> m_items;
};

}  // namespace vortan

// One trigger: an id (bit 0x4000 set: a status trigger the object is asked
// about; clear: an event looked up among the object's pending triggers),
// its numbers, object and strings. Flags bit 0: negated.
class CScriptTrigger {
 public:
  static constexpr uint16_t kStatusBit = 0x4000;
  static constexpr uint16_t kOr = 0x4089;
  static constexpr uint16_t kNextTriggerObject = 0x40E0;

  CScriptTrigger() = default;
  CScriptTrigger(uint16_t id, int32_t param1) : m_id(id), m_param1(param1) {}
  CScriptTrigger(uint16_t id, const CScriptObjectSpec& object, int32_t param1)
      : m_id(id), m_param1(param1), m_object(object) {}

  bool IsStatus() const { return (m_id & kStatusBit) != 0; }
  bool IsNegated() const { return (m_flags & 1) != 0; }
  // Called on a pending trigger with a condition's trigger as the pattern:
  // same id, the pattern's parameter 1 is 0 or equal, and this trigger's
  // object matches the pattern's.
  bool Match(const CScriptTrigger& pattern) const;
  void ReadCompiled(std::string_view text);

  uint16_t m_id = 0;
  int32_t m_param1 = 0;
  CScriptObjectSpec m_object;
  int32_t m_flags = 0;
  int32_t m_param2 = 0;
  int32_t m_param3 = 0;
  CString m_string1;
  CString m_string2;
};

// One action: an id, the actor override and two objects, three numbers,
// two strings and a point; flags bit 0 marks an action handed over through
// another object's actor override; source is the resource name of the
// compiled script it was read from.
class CScriptAction {
 public:
  static constexpr uint16_t kContinue = 36;

  CScriptAction() = default;
  CScriptAction(uint16_t id, const CScriptObjectSpec& target, int32_t n1, int32_t n2, int32_t n3)
      : m_id(id), m_target(target), m_number1(n1), m_number2(n2), m_number3(n3) {}
  CScriptAction(uint16_t id, const CPoint& point, int32_t n1, int32_t n2)
      : m_id(id), m_number1(n1), m_number2(n2), m_point(point) {}

  void ResolveObjects(CScriptedObject& object);
  bool HasId(uint16_t id) const { return m_id == id; }
  void ReadCompiled(std::string_view text, const CString& source);

  uint16_t m_id = 0;
  CScriptObjectSpec m_actor;
  CScriptObjectSpec m_target;
  CScriptObjectSpec m_target2;
  int32_t m_number1 = 0;
  int32_t m_number2 = 0;
  int32_t m_number3 = 0;
  CString m_string1;
  CString m_string2;
  CPoint m_point{-1, -1};
  int32_t m_flags = 0;
  CString m_source;
};

// One weighted response: its weight (the number after "RESPONSE #"), its
// 1-based place in its set and the block that produced it (0xFFFF until
// known), its actions, and the script slot it runs for (0xFFFF when new).
class CScriptResponse {
 public:
  void AddAction(const CScriptAction& action) { m_actions.push_back(new CScriptAction(action)); }
  // Appends copies of the other's actions; each number still 0xFFFF takes
  // the other's.
  void AppendActions(const CScriptResponse& other);
  // Replaces the actions by copies of the other's and takes its weight; the
  // response and block numbers stay.
  void CopyFrom(const CScriptResponse& other);
  bool HasAction(uint16_t id) const;
  void ReadCompiled(std::string_view text, const CString& source);

  int16_t m_weight = -1;
  uint16_t m_responseNumber = 0xFFFF;
  uint16_t m_blockNumber = 0xFFFF;
  vortan::ScriptList<CScriptAction> m_actions;
  uint16_t m_scriptSlot = 0xFFFF;
};

// The weighted responses of one block and the sum of their weights.
class CScriptResponseSet {
 public:
  void AddResponse(const CScriptResponse& response);
  void CopyFrom(const CScriptResponseSet& other);
  // One draw of the generator on every call. A forced response (the
  // object's value, reset to -1 here) picks the first response of that
  // weight; otherwise the roll picks by running weight. One of this set's
  // own responses, or null.
  CScriptResponse* ChooseResponse(CScriptedObject* object);
  void ReadCompiled(std::string_view text, const CString& source);

  vortan::ScriptList<CScriptResponse> m_responses;
  int32_t m_totalWeight = 0;
};

// The triggers of one block, in order. Empty holds.
class CScriptCondition {
 public:
  void AddTrigger(const CScriptTrigger& trigger) { m_triggers.push_back(new CScriptTrigger(trigger)); }
  void CopyFrom(const CScriptCondition& other) { m_triggers.AppendCopies(other.m_triggers); }
  // AND of the triggers, with OR groups (0x4089) and the redirection of the
  // next tested trigger (0x40E0). Event-trigger objects are resolved in
  // place, so the condition is the object's own copy.
  bool Evaluate(const vortan::ScriptList<CScriptTrigger>& pending, CScriptedObject* object);
  bool TestTrigger(CScriptTrigger& trigger, const vortan::ScriptList<CScriptTrigger>& pending,
                   CScriptedObject* object);
  void ReadCompiled(std::string_view text);

  vortan::ScriptList<CScriptTrigger> m_triggers;
};

// A condition followed by its response set.
class CScriptBlock {
 public:
  void ReadCompiled(std::string_view text, const CString& source);

  CScriptCondition m_condition;
  CScriptResponseSet m_responseSet;
};
using CAIConditionResponse = CScriptBlock;

// A compiled AI script: its resource name first (the cache finds scripts by
// it), then its blocks in order. The script owns its blocks; Clear deletes
// them and empties the list.
class CScript {
 public:
  static constexpr int32_t kCompiledType = 1007;
  static constexpr int32_t kAlternateType = 1017;

  CScript() = default;
  // A named script without blocks, outside the cache (the cache's own
  // entries are made this way).
  explicit CScript(const CResRef& name) : m_cResRef(name) {}
  // The script by name through the run's cache: the first version read
  // under a name is kept for the run (a missing resource as an empty
  // script) and every caller gets its own deep copy.
  CScript(const CResRef& name, bool preferAlternate);
  CScript(const CScript& other) : m_cResRef(other.m_cResRef) { other.CopyBlocks(m_caConditionResponses); }
  CScript& operator=(const CScript& other);
  ~CScript() { Clear(); }

  void Clear();
  void AddBlock(const CScriptCondition& condition, const CScriptResponseSet& responses);
  // Empties the destination, then appends a copy of each block.
  void CopyBlocks(vortan::ScriptList<CScriptBlock>& destination) const;
  // The response of the first block that fires, with the continue action
  // (36) letting later firing blocks append theirs. Owned by the caller.
  CScriptResponse* Evaluate(const vortan::ScriptList<CScriptTrigger>& pending, CScriptedObject* object);
  // Replaces the blocks by those of the resource (type 1017 first when
  // preferAlternate, else 1007 only), bypassing the cache.
  void Read(const CResRef& name, bool preferAlternate);
  // The same from the resource's text; name is each action's source.
  void ReadText(std::string_view text, const CString& name);
  // Writes this script as source text, with each trigger's present truth
  // for the object, to folder + "/" + name + ".baf" under the user folder
  // ("home:/"). Folders that leave it and names that are not plain file
  // names are refused (logged); an open failure writes nothing, silently.
  void WriteSource(const CString& folder, CScriptedObject& object) const;

  CResRef m_cResRef;
  vortan::ScriptList<CScriptBlock> m_caConditionResponses;
};
