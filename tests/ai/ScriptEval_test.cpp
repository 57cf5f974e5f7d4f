// Script evaluation: response choice, conditions with OR groups and redirection, event triggers, continue chains, copies.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptedObject.h"
#include "framework/core/Random.h"
#include "ai/ScriptTestSupport.h"

namespace vortan::testing {
namespace {

// Checks script evaluation from the inside out: the weighted choice of a response, then whether a
// condition holds, then whole scripts, then copying. Small builders make the records, which sets
// and conditions hold through pointers. The choice draws from one shared generator, so tests that
// depend on the draws seed it first and can replay the sequence. Tests that look up other objects
// create a FakeWorld and take their scripted objects from it.
CScriptResponseSet Weights(std::initializer_list<int16_t> weights) {
  CScriptResponseSet set;
  for (int16_t w : weights) {
    CScriptResponse r;
    r.m_weight = w;
    set.AddResponse(r);
  }
  return set;
}

// The 1-based response chosen for every roll value seen over a run of
// draws: the draws are recorded first, then replayed from the same seed, one
// per choice.
std::map<int64_t, int> ChoiceByRoll(CScriptResponseSet& set) {
  constexpr int kDraws = 3000;
  std::vector<int> draws;
  SeedRand15(12345);
  for (int i = 0; i < kDraws; ++i) draws.push_back(Rand15());
  // Seeding again makes the generator repeat the recorded draws; a choice that drew twice or not
  // at all would put the later rolls out of step.
  SeedRand15(12345);
  std::map<int64_t, int> seen;
  for (int draw : draws) {
    // Draws run from 0 to 32767, so the roll runs from 0 to the total minus 1: with a total of 30,
    // a draw of 32767 gives 983010 >> 15 = 29.
    const int64_t roll = (int64_t(draw) * set.m_totalWeight) >> 15;
    CScriptResponse* r = set.ChooseResponse(nullptr);
    // 0 stands for no response; otherwise the position is found by pointer, independently of the
    // m_responseNumber it is compared with.
    int chosen = 0;
    for (size_t i = 0; i < set.m_responses.size(); ++i)
      if (set.m_responses[i] == r) chosen = int(i + 1);
    EXPECT_EQ(r ? r->m_responseNumber : 0, chosen);
    // emplace keeps the first choice seen for a roll, so a later draw with the same roll must
    // agree with it.
    auto [it, fresh] = seen.emplace(roll, chosen);
    EXPECT_EQ(it->second, chosen) << "roll " << roll;
  }
  return seen;
}

// A roll goes to the first response whose running sum of weights reaches it. Weights 10, 10, 10
// thus give the first response 11 rolls (0 to 10), the second 10 and the third 9, and a leading
// weight of 0 still wins roll 0.
TEST(ScriptChoose, RollBoundariesThroughTheSeededGenerator) {
  struct Case {
    std::initializer_list<int16_t> weights;
    std::vector<std::pair<int64_t, int>> expected;  // (first roll, response) until the next entry
    int64_t lastRoll;
  } cases[] = {
      {{1, 1}, {{0, 1}}, 1},
      {{0, 5}, {{0, 1}, {1, 2}}, 4},
      {{10, 10, 10}, {{0, 1}, {11, 2}, {21, 3}}, 29},
  };
  for (const Case& c : cases) {
    CScriptResponseSet set = Weights(c.weights);
    std::map<int64_t, int> seen = ChoiceByRoll(set);
    ASSERT_EQ(int64_t(seen.size()), c.lastRoll + 1);  // every roll value came up, none beyond W - 1
    for (auto [roll, chosen] : seen) {
      // The last entry starting at or below the roll wins: for 15, the entry at 11 replaces the
      // one at 0, and the one at 21 is not reached.
      int want = 0;
      for (auto [from, response] : c.expected)
        if (roll >= from) want = response;
      EXPECT_EQ(chosen, want) << "roll " << roll;
    }
  }
}

// The forced value is matched against weights, not rolls: 50 takes the first of the two responses
// that weigh 50, while 77, a possible roll for the total of 110, matches no weight and gives null.
TEST(ScriptChoose, ForcedResponseIsUsedOnceAndAlwaysReset) {
  CScriptResponseSet set = Weights({10, 50, 50});
  TestScripted o;
  o.m_nForcedResponse = 50;
  SeedRand15(7);
  EXPECT_EQ(set.ChooseResponse(&o), set.m_responses[1]);
  EXPECT_EQ(set.m_responses[1]->m_responseNumber, 2);
  EXPECT_EQ(o.m_nForcedResponse, -1);
  const int afterForced = Rand15();
  SeedRand15(7);
  Rand15();
  EXPECT_EQ(afterForced, Rand15());  // the forced choice still drew once
  o.m_nForcedResponse = 77;
  EXPECT_EQ(set.ChooseResponse(&o), nullptr);
  EXPECT_EQ(o.m_nForcedResponse, -1);
  EXPECT_EQ(Weights({}).ChooseResponse(&o), nullptr);
}

TEST(ScriptChoose, LargeTotalWeightsRollWithoutOverflow) {
  // Total 90,000: a 32-bit product of the draw and the total would overflow
  // for draws above 23,860 and wrap to the first response.
  CScriptResponseSet set = Weights({30000, 30000, 30000});
  // The total exceeds the 32768 possible draws, so some rolls cannot occur and the map's size is
  // not checked. Draw 10923 gives roll 30000, which still belongs to the first response.
  std::map<int64_t, int> seen = ChoiceByRoll(set);
  std::set<int> chosen;
  for (auto [roll, response] : seen) {
    EXPECT_EQ(response, roll <= 30000 ? 1 : roll <= 60000 ? 2 : 3) << "roll " << roll;
    chosen.insert(response);
  }
  EXPECT_EQ(chosen.size(), 3u);
}

// Ids from 0x4000 up are asked of an object rather than looked for among pending triggers; bit 0
// of the flags negates the answer.
CScriptTrigger Status(uint16_t low, int32_t p1 = 0, bool negated = false) {
  CScriptTrigger t(uint16_t(0x4000 | low), p1);
  t.m_flags = negated ? 1 : 0;
  return t;
}

CScriptCondition Condition(std::initializer_list<CScriptTrigger> triggers) {
  CScriptCondition c;
  for (const CScriptTrigger& t : triggers) c.AddTrigger(t);
  return c;
}

// Trigger 0x4089 opens an OR group over as many following triggers as its parameter 1 says, and
// the group's result is then ANDed with the rest. A redirect that finds nobody fails the condition
// even where a later member of the open group holds.
TEST(ScriptCondition, AndOrGroupsAndRedirection) {
  const CScriptTrigger yes = Status(1), no = Status(2), orTwo = Status(0x89, 2);
  CScriptTrigger nextObject(CScriptTrigger::kNextTriggerObject, 0);
  nextObject.m_object.m_name = "NOBODY";  // names nothing
  struct Case {
    const char* what;
    CScriptCondition condition;
    bool holds;
  } cases[] = {
      {"empty", Condition({}), true},
      {"and", Condition({yes, yes}), true},
      {"and fails", Condition({yes, no, yes}), false},
      {"negated", Condition({Status(2, 0, true)}), true},
      // OR 2 then three: the group is the OR and the next two; the third stands alone.
      {"or, third holds", Condition({orTwo, no, yes, yes}), true},
      {"or, third fails", Condition({orTwo, yes, yes, no}), false},
      {"or, group false, third holds", Condition({orTwo, no, no, yes}), false},
      {"or group all false, last", Condition({yes, orTwo, no, no}), false},
      {"next object finds nothing", Condition({nextObject, yes}), false},
      {"next object finds nothing, only", Condition({nextObject}), false},
      {"next object inside an or group", Condition({orTwo, nextObject, no, yes}), false},
      {"a redirect to nobody leaves an open group false", Condition({Status(0x89, 3), nextObject, yes, yes}), false},
  };
  FakeWorld world;
  TestScripted* o = world.Scripted(10);
  // Makes 0x4001 true and leaves 0x4002 false, which is what yes and no rest on.
  o->holds = {0x4001};
  vortan::ScriptList<CScriptTrigger> pending;
  for (Case& c : cases) EXPECT_EQ(c.condition.Evaluate(pending, o), c.holds) << c.what;
}

// A redirect covers just the trigger after it: object 11 answers the first Status(1) and object 10
// the second, so each is asked once.
TEST(ScriptCondition, RedirectedTriggerIsAskedOfTheObjectFound) {
  FakeWorld world;
  TestScripted* o = world.Scripted(10);
  TestScripted* other = world.Scripted(11);
  other->holds = {0x4001};
  CScriptTrigger next(CScriptTrigger::kNextTriggerObject, 0);
  next.m_object.m_Instance = 11;
  CScriptCondition c = Condition({next, Status(1), Status(1)});
  vortan::ScriptList<CScriptTrigger> pending;
  EXPECT_FALSE(c.Evaluate(pending, o));  // the second Status(1) is asked of o again, which says no
  EXPECT_EQ(other->asked, 1);
  EXPECT_EQ(o->asked, 1);
  other->holds.clear();
  EXPECT_FALSE(Condition({next, Status(1)}).Evaluate(pending, o));
}

// A negated event trigger needs a pending trigger that does not match it, so an empty list fails
// it, whereas a negated status trigger can hold with nothing pending.
TEST(ScriptCondition, EventTriggersAgainstPendingOnes) {
  FakeWorld world;
  TestScripted* o = world.Scripted(10);
  vortan::ScriptList<CScriptTrigger> pending;
  CScriptTrigger attacked(2, 0);
  attacked.m_flags = 1;
  CScriptCondition negated = Condition({attacked});
  EXPECT_FALSE(negated.Evaluate(pending, o));  // nothing pending
  pending.push_back(new CScriptTrigger(7, 0));
  EXPECT_TRUE(negated.Evaluate(pending, o));  // one of another id
  CScriptCondition plain = Condition({CScriptTrigger(7, 0)});
  EXPECT_TRUE(plain.Evaluate(pending, o));
  EXPECT_FALSE(Condition({CScriptTrigger(7, 4)}).Evaluate(pending, o));  // parameter 1 must agree
}

CScriptResponseSet Responding(std::initializer_list<uint16_t> actions) {
  CScriptResponse r;
  // With a total weight of 1 the roll is 0 for any draw, so the choice does not depend on the
  // seed.
  r.m_weight = 1;
  for (uint16_t id : actions) r.AddAction(CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0));
  CScriptResponseSet set;
  set.AddResponse(r);
  return set;
}

// Block 1 fires and continues, block 2 fails, block 3 fires but has no response and does not stop
// the chain, and block 4 ends it. The result joins the actions in block order, the continue action
// included, and carries the 1-based number of the last block.
TEST(ScriptEvaluate, ContinueChainsCollectActionsUpToTheLastFiringBlock) {
  TestScripted o;
  o.holds = {0x4001};
  CScript s;
  s.AddBlock(Condition({Status(1)}), Responding({5, CScriptAction::kContinue}));
  s.AddBlock(Condition({Status(2)}), Responding({6}));   // does not fire
  s.AddBlock(Condition({}), CScriptResponseSet());       // fires, no responses
  s.AddBlock(Condition({}), Responding({8}));            // the last block
  vortan::ScriptList<CScriptTrigger> pending;
  SeedRand15(1);
  std::unique_ptr<CScriptResponse> r(s.Evaluate(pending, &o));
  ASSERT_EQ(r->m_actions.size(), 3u);
  EXPECT_EQ(r->m_actions[0]->m_id, 5);
  EXPECT_EQ(r->m_actions[1]->m_id, CScriptAction::kContinue);
  EXPECT_EQ(r->m_actions[2]->m_id, 8);
  EXPECT_EQ(r->m_blockNumber, 4);
  EXPECT_EQ(r->m_responseNumber, 1);
  EXPECT_EQ(r->m_weight, 1);

  // When no block fires the result is still an object, not null, and its block number 0xFFFF tells
  // it apart.
  CScript none;
  none.AddBlock(Condition({Status(2)}), Responding({6}));
  std::unique_ptr<CScriptResponse> empty(none.Evaluate(pending, &o));
  EXPECT_TRUE(empty->m_actions.empty());
  EXPECT_EQ(empty->m_blockNumber, 0xFFFF);
}

// Records are held by pointer at each level, so a shallow copy would let the edits below reach the
// source script.
TEST(ScriptRecords, CopiesAreDeep) {
  CScript s{CResRef("DEEP")};
  CScriptTrigger t(0x4001, 3);
  t.m_string1 = "a";
  s.AddBlock(Condition({t}), Responding({5}));
  CScript copy(s);
  copy.m_caConditionResponses[0]->m_condition.m_triggers[0]->m_param1 = 9;
  copy.m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_id = 99;
  EXPECT_EQ(s.m_caConditionResponses[0]->m_condition.m_triggers[0]->m_param1, 3);
  EXPECT_EQ(s.m_caConditionResponses[0]->m_responseSet.m_responses[0]->m_actions[0]->m_id, 5);
  CScript assigned;
  assigned = copy;
  EXPECT_EQ(assigned.m_cResRef, CResRef("DEEP"));
  EXPECT_EQ(assigned.m_caConditionResponses[0]->m_condition.m_triggers[0]->m_param1, 9);
  EXPECT_NE(assigned.m_caConditionResponses[0], copy.m_caConditionResponses[0]);

  // AppendActions takes over the weight and response number along with the actions, while CopyFrom
  // leaves c's own number at 7.
  CScriptResponse a, b;
  b.m_weight = 4;
  b.m_responseNumber = 2;
  b.AddAction(CScriptAction(1, CPoint(3, 4), 0, 0));
  a.AppendActions(b);
  EXPECT_EQ(a.m_weight, 4);
  EXPECT_EQ(a.m_responseNumber, 2);
  EXPECT_EQ(a.m_actions[0]->m_point, CPoint(3, 4));
  CScriptResponse c;
  c.m_responseNumber = 7;
  c.CopyFrom(b);
  EXPECT_EQ(c.m_responseNumber, 7);  // only the weight and the actions come over
  EXPECT_EQ(c.m_weight, 4);
  EXPECT_TRUE(c.HasAction(1));
}

}  // namespace
}  // namespace vortan::testing
