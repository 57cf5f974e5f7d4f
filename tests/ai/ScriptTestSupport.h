// Scripted objects and a fake world (registry, named objects, party, area searches) for the script engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "ai/CScript.h"
#include "ai/ScriptWorld.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"

namespace vortan::testing {

// A scripted object whose status triggers hold by id (negation is the
// engine's own work) and which counts the questions.
class TestScripted : public CScriptedObject {
 public:
  explicit TestScripted(uint8_t type = CAreaObject::kTypeCreature) : CScriptedObject(type) {}
  int32_t EvaluateStatusTrigger(const CScriptTrigger& t) override {
    ++asked;
    return holds.count(t.m_id) ? 1 : 0;
  }
  // The test owns the object: leaving the area does not delete it.
  void RemoveFromArea() override { CAreaObject::RemoveFromArea(); }
  std::set<uint16_t> holds;
  int asked = 0;
};

// The condition evaluator's answer for one trigger asked of the object,
// negated (flag bit 0) or not; the evaluator applies the negation.
inline bool ConditionHolds(CScriptedObject& asker, CScriptTrigger t, bool negated) {
  CScriptCondition condition;
  t.m_flags = negated ? 1 : 0;
  condition.AddTrigger(t);
  vortan::ScriptList<CScriptTrigger> pending;
  return condition.Evaluate(pending, &asker);
}

// The status test's answer, checked to agree with the evaluator's, plain
// and negated.
inline int32_t AskChecked(CScriptedObject& asker, const CScriptTrigger& t) {
  const int32_t answer = asker.TestStatusTrigger(t);
  EXPECT_EQ(ConditionHolds(asker, t, false), answer != 0);
  EXPECT_EQ(ConditionHolds(asker, t, true), answer == 0);
  return answer;
}

// Makes the object's current action the action id with number 1 and
// string 1 (the other fields 0 and empty), for a handler called directly.
inline CScriptAction& SetCurrentAction(CScriptedObject& o, uint16_t id, int32_t n1, const char* s1 = "") {
  o.m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, 0, 0);
  o.m_curAction.m_string1 = s1;
  return o.m_curAction;
}

// Objects by ID, the two tables of named objects, the party and answers of
// the N-th nearest searches by N; every search is logged.
class FakeWorld : public CScriptWorld {
 public:
  FakeWorld() { vortan::SetScriptWorld(this); }
  ~FakeWorld() override { vortan::SetScriptWorld(nullptr); }

  // Registers an object under an ID, writing it into its identity.
  template <typename T>
  T* Add(int32_t id, std::unique_ptr<T> obj, uint8_t ea = 0, uint8_t general = 0) {
    T* raw = obj.get();
    raw->m_id = id;
    raw->m_objectSpec = CScriptObjectSpec(ea, general, 0, 0, 0, 0, 0, id);
    objects[id] = raw;
    owned.push_back(std::move(obj));
    return raw;
  }
  TestScripted* Scripted(int32_t id, uint8_t ea = 0, uint8_t general = 0) {
    return Add(id, std::make_unique<TestScripted>(), ea, general);
  }

  CAreaObject* LookupObject(int32_t id) override {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
  }
  bool FindAreaNamedObject(CGameArea&, const CString& name, int32_t& id) override {
    return Find(areaNames, name, id);
  }
  bool FindGameNamedObject(const CString& name, int32_t& id) override { return Find(gameNames, name, id); }
  int32_t GetCharacterSlotId(int32_t p) override { return p >= 0 && p < 6 ? portraits[p] : -1; }
  int32_t GetPartyMemberId(int32_t i) override { return i >= 0 && i < int32_t(joinOrder.size()) ? joinOrder[i] : -1; }
  int32_t GetGroupLeaderId() override { return leader; }
  int32_t GetPartyMemberByCriterion(int32_t c) override { return criteria.count(c) ? criteria[c] : -1; }
  int32_t GetSecondListFirstId() override { return secondList; }
  int32_t GetPortraitId() override { return storedPortrait; }
  int32_t GetNthNearestObject(CGameArea&, int32_t, const CScriptObjectSpec& p, int16_t, const uint8_t*,
                              uint8_t n) override {
    return Search("nth", p, n);
  }
  int32_t GetNthNearestObjectVariant(CGameArea&, const CPoint&, const CScriptObjectSpec& p, int16_t, const uint8_t*,
                                     uint8_t n) override {
    return Search("variant", p, n);
  }
  int32_t GetNthNearestInDrawList(CGameArea&, int32_t, const CScriptObjectSpec& p, int16_t, const uint8_t*,
                                  uint8_t n) override {
    return Search("drawlist", p, n);
  }
  int32_t GetNthNearestDoor(CGameArea&, int32_t, int16_t, const uint8_t*, uint8_t n) override {
    searches.push_back("door " + std::to_string(n));
    return doors.count(n) ? doors[n] : -1;
  }
  int32_t GetFirstObjectInRange(CGameArea&, const CPoint&, const CScriptObjectSpec& p, int16_t,
                                const uint8_t*) override {
    searches.push_back("range ea " + std::to_string(p.m_EnemyAlly));
    return inRange;
  }

  // The N-th nearest answers by N; -1 for any other N.
  int32_t Search(const char* kind, const CScriptObjectSpec& p, uint8_t n) {
    searches.push_back(std::string(kind) + " " + std::to_string(n) + " ea " + std::to_string(p.m_EnemyAlly));
    return nearest.count(n) ? nearest[n] : -1;
  }

  std::map<int32_t, CAreaObject*> objects;
  std::vector<std::unique_ptr<CAreaObject>> owned;
  std::map<std::string, int32_t> areaNames, gameNames;
  int32_t portraits[6] = {-1, -1, -1, -1, -1, -1};
  std::vector<int32_t> joinOrder;
  int32_t leader = -1;
  std::map<int32_t, int32_t> criteria;
  int32_t secondList = -1;
  int32_t storedPortrait = -1;
  std::map<uint8_t, int32_t> nearest, doors;
  int32_t inRange = -1;
  std::vector<std::string> searches;

 private:
  static bool Find(const std::map<std::string, int32_t>& table, const CString& name, int32_t& id) {
    auto it = table.find(name.GetString());
    if (it == table.end()) return false;
    id = it->second;
    return true;
  }
};

}  // namespace vortan::testing
