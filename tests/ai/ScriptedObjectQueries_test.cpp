// The scripted object's lookups and reaction, the engine-made actions and the small shared helpers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/ScriptHelpers.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/AreaTestSupport.h"
#include "net/AreaObjectMessages.h"
#include "creature/CreatureStats.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "game/GameServices.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessages.h"
#include "rules/tables/CGameRules.h"

namespace vortan::testing {
namespace {

// Checks a scripted object's lookups, reaction score and party helpers, and the small builders
// beside them, without a running game. The lookup and key tests put objects into a FakeWorld under
// fixed ids and ask for them by id or by item. Marker keeps the objects reported to it, so a test
// can compare the last report with the returned object. RecordingQueue keeps posted messages
// unrun; the two party tests install services that point at it and set them back to null at the
// end, because both are locals.
class Marker : public TestScripted {
 public:
  using TestScripted::TestScripted;
  void SetTargetMarker(CAreaObject* o) override { marked.push_back(o); }
  std::vector<CAreaObject*> marked;
};

// Only the instance is set and the other identifiers stay 0, so these lookups go by id alone.
CScriptObjectSpec Id(int32_t id) { return CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, id); }

TEST(ScriptedObjectQueries, ObjectsOfATypeAndTheTargetMarker) {
  FakeWorld world;
  Marker& self = *world.Add(1, std::make_unique<Marker>(CAreaObject::kTypeDoor));
  CAreaObject* sound = world.Add(2, std::make_unique<CAreaObject>(CAreaObject::kTypeAmbientSound));
  TestScripted* door = world.Add(3, std::make_unique<TestScripted>(CAreaObject::kTypeDoor));
  // The door answers to 1 and 0x21 but not to 0x11, so matching part of the requested type is not
  // enough. Type 0 sets no condition, yet id 9 still gives null because nothing is registered
  // under it.
  struct Case {
    int32_t id;
    uint8_t type;
    CAreaObject* answer;
  } cases[] = {
      {2, 1, nullptr}, {3, 1, door},    {2, 0, sound},  {3, 0x21, door},
      {3, 0x11, nullptr}, {2, 0x10, sound}, {9, 0, nullptr},
  };
  for (const Case& c : cases) {
    self.marked.clear();
    EXPECT_EQ(self.GetObjectOfType(Id(c.id), c.type), c.answer) << c.id << " " << int(c.type);
    // A failed lookup must report too: the list then holds a null entry rather than staying empty.
    ASSERT_FALSE(self.marked.empty());
    EXPECT_EQ(self.marked.back(), c.answer);  // the final answer is marked
  }
  // The current action's target specifier.
  self.m_curAction.m_target = Id(3);
  EXPECT_EQ(self.GetActionTarget(), door);
  EXPECT_EQ(self.GetActionTargetOfType(0x11), nullptr);
}

TEST(ScriptedObjectQueries, AnInactiveCreatureIsNotFound) {
  FakeWorld world;
  TestScripted& self = *world.Scripted(1);
  CGameSprite* c = world.Add(2, std::make_unique<CGameSprite>());
  EXPECT_EQ(self.FindObject(Id(2)), c);
  // The creature stays registered; clearing this field alone hides it from the lookup.
  c->m_bActive = 0;
  EXPECT_EQ(self.FindObject(Id(2)), nullptr);
}

TEST(ScriptedObjectQueries, ReactionFromCharismaAndReputationNeverBelowZero) {
  CGameRules rules;
  // The second line of each table is its default, -7 here. Rows count from 0, so charisma 3 reads
  // row 2, which is 1, and reputation 3 gives 2: 10 + 1 + 2 = 13.
  rules.Table(RuleTable::RModCHR).LoadText("2DA V1.0\n-7\n VALUE\n1 -4\n2 -2\n3 1\n");
  rules.Table(RuleTable::RModRep).LoadText("2DA V1.0\n0\n VALUE\n1 -3\n2 0\n3 2\n");
  CScriptedObject o;
  CGameSprite c;
  auto set = [&c](int16_t charisma, int32_t reputation) {
    // Both stat blocks get the same numbers, so the answer does not hang on which one is read.
    for (CCreatureStats* s : {&c.m_derivedStats, &c.m_tempStats}) {
      s->m_nCHR = charisma;
      s->m_stat48 = int16_t(reputation);
    }
  };
  struct Case {
    int16_t charisma;
    int32_t reputation;
    int answer;
  } cases[] = {
      {3, 3, 10 + 1 + 2},  // rows charisma - 1 and reputation - 1
      {1, 1, 10 - 4 - 3},
      {0, 2, 10 - 7 + 0},  // row -1: the table's default
      {9, 9, 10 - 7 + 0},  // past the last row: the default
  };
  for (const Case& k : cases) {
    set(k.charisma, k.reputation);
    EXPECT_EQ(o.GetReaction(c), k.answer) << k.charisma << " " << k.reputation;
  }
  o.m_nReactionBase = 2;
  set(1, 1);
  EXPECT_EQ(o.GetReaction(c), 0);  // 2 - 4 - 3 is clamped
}

class RecordingQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override { messages.push_back(std::move(m)); return 1; }
  std::vector<std::unique_ptr<CNetMessage>> messages;
};

TEST(ScriptedObjectQueries, EveryPartyMemberGetsItsOwnCopyInJoinOrder) {
  RecordingQueue queue;
  const vortan::GameServices services{.queue = &queue};
  vortan::SetGameServicesForTest(&services);
  FakeWorld world;
  // No objects are registered under these ids, so the effect is addressed by id only. They are out
  // of numeric order to tell join order from sorted order.
  world.joinOrder = {7, 4, 9};
  CScriptedObject o;
  CActiveEffect effect;
  effect.m_opcode = 17;
  o.GiveEffectToParty(effect);
  std::vector<int32_t> targets;
  for (auto& m : queue.messages) {
    auto* add = dynamic_cast<CNetMessageAddEffect*>(m.get());
    ASSERT_NE(add, nullptr);
    ASSERT_NE(add->m_pEffect, nullptr);
    // Each message needs its own effect, since the original is a local that a waiting message
    // could outlive.
    EXPECT_NE(add->m_pEffect.get(), &effect);
    EXPECT_EQ(add->m_pEffect->m_opcode, 17u);
    EXPECT_EQ(add->m_flag, 0);
    targets.push_back(add->m_target);
  }
  EXPECT_EQ(targets, (std::vector<int32_t>{7, 4, 9}));
  vortan::SetGameServicesForTest(nullptr);
}

TEST(ScriptedObjectQueries, KeysAreFoundAndSpentOnTheFirstMemberHoldingThem) {
  RecordingQueue queue;
  const vortan::GameServices services{.queue = &queue};
  vortan::SetGameServicesForTest(&services);
  FakeWorld world;
  world.Add(20, std::make_unique<CGameSprite>());
  CGameSprite* holder = world.Add(21, std::make_unique<CGameSprite>());
  CGameSprite* second = world.Add(22, std::make_unique<CGameSprite>());
  holder->m_equipment[20] = TestItem("KEY01");
  // The later member has the key in a lower slot, 18 against 20, so a search that went slot by
  // slot across the party would pick the wrong holder.
  second->m_equipment[18] = TestItem("KEY01");
  world.joinOrder = {20, 21, 22};
  EXPECT_TRUE(FindPartyMemberWithItem(CResRef("KEY01")));
  EXPECT_FALSE(FindPartyMemberWithItem(CResRef("NOKEY")));
  CScriptedObject door(CAreaObject::kTypeDoor);
  door.m_id = 5;
  EXPECT_TRUE(door.UseKeyCharge(CResRef("KEY01"), 1, 0));
  ASSERT_EQ(queue.messages.size(), 1u);  // the first holder only
  auto* used = dynamic_cast<CNetMessageUseUpItem*>(queue.messages[0].get());
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->m_target, 21);
  EXPECT_EQ(used->m_caller, 5);
  EXPECT_EQ(used->m_slot, 20);
  EXPECT_EQ(used->m_count, 1);
  EXPECT_FALSE(door.UseKeyCharge(CResRef("NOKEY"), 1, 0));
  // A party ID that names no object ends the search.
  world.joinOrder = {99, 21};
  // Member 21 still holds the key, so passing over the unknown 99 would give true here.
  EXPECT_FALSE(FindPartyMemberWithItem(CResRef("KEY01")));
  vortan::SetGameServicesForTest(nullptr);
}

TEST(ScriptedObjectQueries, ASpellWithoutAbilitiesCannotTargetACreature) {
  FakeWorld world;
  TestScripted& self = *world.Scripted(1);
  CGameSprite creature;
  CScriptedObject door(CAreaObject::kTypeDoor);
  // No spell resource exists here: the spell has no first ability.
  EXPECT_FALSE(self.IsValidSpellTarget(CResRef("SPWI101"), &creature));
  // With the same missing spell a door and a null target are accepted, so a true answer does not
  // prove that the spell exists.
  EXPECT_TRUE(self.IsValidSpellTarget(CResRef("SPWI101"), &door));
  EXPECT_TRUE(self.IsValidSpellTarget(CResRef("SPWI101"), nullptr));
}

TEST(ScriptedObjectQueries, EngineMadeActions) {
  const CString text("AR0100");
  const CScriptAction a = CScriptAction::CScriptActionWithString(110, &text, 30, 40, 7);
  EXPECT_EQ(a.m_id, 110);
  EXPECT_STREQ(a.m_string1.GetString(), "AR0100");
  EXPECT_EQ(a.m_point, CPoint(30, 40));
  EXPECT_EQ(a.m_number1, 7);
  EXPECT_EQ(a.m_number2, 0);
  EXPECT_EQ(a.m_number3, 0);
  EXPECT_EQ(a.m_flags, 0);
  EXPECT_TRUE(a.m_target.IsSameIdentity(CScriptObjectSpec::ANYONE));
  EXPECT_TRUE(a.m_actor.IsSameIdentity(CScriptObjectSpec::ANYONE));
  EXPECT_TRUE(CScriptAction::CScriptActionWithString(1, nullptr, 0, 0, 0).m_string1.IsEmpty());
  const CScriptAction n = CScriptAction::CScriptActionWithNumber(61, -5);
  EXPECT_EQ(n.m_number1, -5);
  EXPECT_EQ(n.m_point, CPoint(0, 0));
  EXPECT_TRUE(n.m_string1.IsEmpty());
}

TEST(ScriptedObjectQueries, SmallHelpers) {
  const int32_t flags[10] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 5};
  // A nonzero entry counts as set, such as the 5 at index 9. Indexes outside 0 to 9 answer false.
  const std::pair<int32_t, bool> at[] = {{1, true}, {0, false}, {9, true}, {10, false}, {-1, false}, {INT32_MIN, false}};
  for (const auto& [n, set] : at) EXPECT_EQ(vortan::IsFlagSetAt(flags, n), set) << n;
  // The fixed seed makes the 200 draws repeatable. The bound itself is excluded, so RandomBelow(1)
  // can only be 0.
  vortan::SeedRand15(3);
  for (int i = 0; i < 200; ++i) {
    const int32_t r = vortan::RandomBelow(15);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 15);
  }
  EXPECT_EQ(vortan::RandomBelow(1), 0);
  EXPECT_EQ(vortan::KitWord(0x4000, 0x0012), 0x40000012u);
  const CResRefHolder h;
  EXPECT_EQ(h.m_values[0], -1);
  EXPECT_EQ(h.m_values[2], -1);
  EXPECT_EQ(h.m_nValue, -1);
  EXPECT_TRUE(h.m_resRef == CResRef());
  const CCreatureStatsBonus b(3);
  EXPECT_EQ(b.m_nWord1, -1);
  EXPECT_EQ(b.m_nValue, 3);
  CActiveEffect e;
  e.m_flags = 0x5;
  // Only bit 31 changes: 0x5 becomes 0x80000005, and clearing it gives 0x5 back.
  e.SetTopFlag(true);
  EXPECT_EQ(e.m_flags, 0x80000005u);
  e.SetTopFlag(false);
  EXPECT_EQ(e.m_flags, 0x5u);
}

}  // namespace
}  // namespace vortan::testing
