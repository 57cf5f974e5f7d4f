// Object specifiers in the world: class pairs of registered creatures, resolution by object functions and finding objects.
#include <gtest/gtest.h>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptTestSupport.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan::testing {
namespace {

CScriptObjectSpec Ea(uint8_t ea) { return CScriptObjectSpec(ea, 0, 0, 0, 0, 0, 0, -1); }

// A creature registered for the class queries, which read its flags and
// levels through the registry.
struct RegisteredCreature {
  RegisteredCreature(uint8_t cls, uint32_t flags) {
    CObjectRegistry::ResetStatics();
    sprite.m_dwFlags = flags;
    int32_t id = -1;
    CObjectRegistry::Add(id, &sprite, true);
    sprite.m_liveTypeAI = CScriptObjectSpec(2, 1, 1, cls, 0, 1, 0, id);
  }
  ~RegisteredCreature() {
    CObjectRegistry::Remove(sprite.m_id);
    CObjectRegistry::ResetStatics();
  }
  CGameSprite sprite;
};

TEST(ScriptClass, FighterTurnedMageAtBothLevelOrders) {
  RegisteredCreature c(7, CGameSprite::kFormerFighter);
  const CScriptObjectSpec& id = c.sprite.m_liveTypeAI;
  uint8_t first = 0, second = 0;
  id.GetClassPair(first, second);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  c.sprite.m_derivedStats.SetClassLevel(7, 1, 3);  // mage 3, fighter 8
  c.sprite.m_derivedStats.SetClassLevel(7, 2, 8);
  EXPECT_TRUE(id.IsClass(1, 1));
  EXPECT_FALSE(id.IsClass(2, 1));
  c.sprite.m_derivedStats.SetClassLevel(7, 1, 9);  // mage 9 above fighter 8
  EXPECT_TRUE(id.IsClass(2, 1));
  EXPECT_FALSE(id.IsClass(3, 1));
  // Without a creature behind the ID it is a plain fighter-mage.
  CScriptObjectSpec plain(2, 1, 1, 7, 0, 1, 0, -1);
  plain.GetClassPair(first, second);
  EXPECT_EQ(first, 7);
  EXPECT_TRUE(plain.IsClass(2) && plain.IsClass(1) && !plain.IsClass(4));
  EXPECT_FALSE(CScriptObjectSpec(0, 0, 0, 22, 0, 0, 0, -1).IsClass(22));
}

CScriptObjectSpec Ids(std::initializer_list<uint8_t> ids) {
  CScriptObjectSpec s;
  int i = 0;
  for (uint8_t v : ids) s.m_Identifiers[i++] = v;
  return s;
}

class ScriptResolve : public ::testing::Test {
 protected:
  void SetUp() override {
    self = world.Scripted(100, 128, 1);
    self->m_pArea = &area;
  }
  CScriptObjectSpec Resolved(CScriptObjectSpec s) {
    vortan::Resolve(s, *self);
    return s;
  }
  bool IsNoone(const CScriptObjectSpec& s) { return s.IsSameIdentity(CScriptObjectSpec::NOONE) && s.m_name.IsEmpty(); }

  FakeWorld world;
  CGameArea area{0};
  TestScripted* self = nullptr;
};

TEST_F(ScriptResolve, NamesBindThroughTheTablesOrFail) {
  CScriptObjectSpec s;
  s.m_name = "Nobody Here";
  EXPECT_TRUE(IsNoone(Resolved(s)));
  world.gameNames["GUARD"] = 7;
  TestScripted* guard = world.Scripted(7, 200, 1);
  s.m_name = "guard";
  CScriptObjectSpec bound = Resolved(s);
  EXPECT_EQ(bound.m_Instance, 7);
  EXPECT_EQ(bound.m_EnemyAlly, 200);
  EXPECT_STREQ(bound.m_name, "GUARD");
  world.areaNames["GUARD"] = 8;  // the area's table first: an object that is gone
  EXPECT_TRUE(IsNoone(Resolved(s)));
  world.areaNames["GUARD"] = -1;  // no binding: left as it was
  EXPECT_STREQ(Resolved(s).m_name, "guard");
  // Functions start from the bound object: its remembered object 1.
  world.areaNames.clear();
  guard->RememberedObject(1) = CScriptObjectSpec(5, 0, 0, 0, 0, 0, 0, 100);
  s.SetIdentifiers(10, 0, 0, 0, 0);
  EXPECT_EQ(Resolved(s).m_Instance, 100);
}

TEST_F(ScriptResolve, NearestEnemyOfMyself) {
  // 1 then 12: this object's identity, then the nearest of its enemies.
  world.Scripted(30, 250, 1);
  world.nearest[0] = 30;
  EXPECT_TRUE(IsNoone(Resolved(Ids({1, 12}))));  // EA 128 has no enemies
  self->m_objectSpec.m_EnemyAlly = 5;
  CScriptObjectSpec r = Resolved(Ids({1, 12}));
  EXPECT_EQ(r.m_Instance, 30);
  EXPECT_EQ(r.m_EnemyAlly, 250);
  ASSERT_FALSE(world.searches.empty());
  EXPECT_EQ(world.searches.back(), "nth 0 ea 200");
  world.objects[30]->m_objectSpec.m_General = 3;  // a found object of General 3 does not count
  EXPECT_TRUE(IsNoone(Resolved(Ids({1, 12}))));
}

TEST_F(ScriptResolve, PortraitsPartyAndOccupiedPositions) {
  world.Scripted(41, 2);
  world.Scripted(43, 2);
  EXPECT_TRUE(IsNoone(Resolved(Ids({2}))));  // position 0 empty
  world.portraits[1] = 41;
  world.portraits[3] = 43;
  EXPECT_EQ(Resolved(Ids({22})).m_Instance, 41);
  EXPECT_EQ(Resolved(Ids({70})).m_Instance, 41);
  EXPECT_EQ(Resolved(Ids({71})).m_Instance, 43);
  EXPECT_TRUE(IsNoone(Resolved(Ids({72}))));
  world.joinOrder = {43, 41};
  EXPECT_EQ(Resolved(Ids({87})).m_Instance, 41);
  EXPECT_TRUE(IsNoone(Resolved(Ids({88}))));
  world.leader = 43;
  EXPECT_EQ(Resolved(Ids({27})).m_Instance, 43);
  world.criteria[6] = 41;
  EXPECT_EQ(Resolved(Ids({47})).m_Instance, 41);
  EXPECT_TRUE(IsNoone(Resolved(Ids({48}))));
}

TEST_F(ScriptResolve, InstanceIdStopsAndFiveFunctionsChain) {
  CScriptObjectSpec fixed = Ids({1, 12, 0, 0, 0});
  fixed.m_Instance = 5;
  CScriptObjectSpec r = Resolved(fixed);
  EXPECT_EQ(r.m_Instance, 5);
  EXPECT_EQ(r.m_Identifiers[0], 1);

  // Remembered object 1 of each object found in turn: 100 -> 51 -> ... -> 55;
  // the specifier becomes the fifth function's result.
  for (int32_t id = 51; id <= 55; ++id) world.Scripted(id, uint8_t(id));
  self->RememberedObject(1) = CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, 51);
  for (int32_t id = 51; id < 55; ++id)
    static_cast<TestScripted*>(world.objects[id])->RememberedObject(1) = CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, id + 1);
  EXPECT_EQ(Resolved(Ids({10, 10, 10, 10, 0})).m_Instance, 54);
  CScriptObjectSpec fifth = Resolved(Ids({10, 10, 10, 10, 10}));
  EXPECT_EQ(fifth.m_Instance, 55);
  EXPECT_EQ(fifth.m_EnemyAlly, 55);
  // A remembered object still NOONE fails at the find step.
  EXPECT_TRUE(IsNoone(Resolved(Ids({13}))));
}

TEST_F(ScriptResolve, DoorsSecondListAndNthNearest) {
  world.doors[2] = 61;
  EXPECT_EQ(Resolved(Ids({78})).m_Instance, 61);  // no find step
  EXPECT_TRUE(IsNoone(Resolved(Ids({92}))));
  world.Scripted(62, 9);
  world.secondList = 62;
  world.storedPortrait = 62;
  EXPECT_EQ(Resolved(Ids({92})).m_EnemyAlly, 9);
  EXPECT_EQ(Resolved(Ids({93})).m_Instance, 62);
  world.Scripted(63, 200);
  world.nearest[4] = 63;
  self->m_objectSpec.m_EnemyAlly = 5;
  EXPECT_EQ(Resolved(Ids({1, 32})).m_Instance, 63);  // function 32: the enemy at N = 4
  EXPECT_EQ(world.searches.back(), "nth 4 ea 200");
  self->SetDrawListKind(1);  // not in the main draw list: the search from its position
  EXPECT_EQ(Resolved(Ids({1, 32})).m_Instance, 63);
  EXPECT_EQ(world.searches.back(), "variant 4 ea 200");
  self->m_pArea = nullptr;
  EXPECT_TRUE(IsNoone(Resolved(Ids({1, 32}))));
}

TEST_F(ScriptResolve, FindNearestOfTypeAndTheGeneralFilter) {
  auto make = [&](int32_t id, uint8_t type, uint8_t general) {
    world.Add(id, std::make_unique<TestScripted>(type), 0, general);
    CScriptObjectSpec p;
    p.m_Instance = id;
    return p;
  };
  CScriptObjectSpec anim = make(71, CAreaObject::kTypeAnimation, 0), door = make(72, CAreaObject::kTypeDoor, 0),
                    creature = make(73, CAreaObject::kTypeCreature, 2);
  EXPECT_EQ(vortan::FindNearestOfType(anim, *self, 1, false), nullptr);
  EXPECT_NE(vortan::FindNearestOfType(door, *self, 1, false), nullptr);
  EXPECT_NE(vortan::FindNearestOfType(creature, *self, 1, false), nullptr);
  EXPECT_NE(vortan::FindNearestOfType(anim, *self, 0x30, false), nullptr);
  EXPECT_EQ(vortan::FindNearestOfType(door, *self, 0x31, false), nullptr);
  creature.m_General = 1;
  EXPECT_EQ(vortan::FindNearest(creature, *self, false), nullptr);
  creature.m_General = 0;
  EXPECT_EQ(vortan::FindNearest(creature, *self, false), world.objects[73]);
  EXPECT_EQ(vortan::FindNearest(CScriptObjectSpec::NOONE, *self, true), nullptr);
  // Without an instance id: the nearest match, then with any match the
  // first object in range.
  CScriptObjectSpec pattern = Ea(30);
  EXPECT_EQ(vortan::FindNearest(pattern, *self, false), nullptr);
  world.inRange = 73;
  EXPECT_EQ(vortan::FindNearest(pattern, *self, true), world.objects[73]);
  EXPECT_EQ(world.searches.back(), "range ea 30");
}

TEST(ScriptWorldDefault, RecordsWhatTheGameDoesNotKeepYet) {
  CScriptWorld& world = GetScriptWorld();
  world.asked.clear();
  TestScripted o;
  o.m_id = 5;
  CScriptObjectSpec s;
  s.m_name = "Anyone There";
  vortan::Resolve(s, o);
  EXPECT_TRUE(s.IsSameIdentity(CScriptObjectSpec::NOONE));
  ASSERT_EQ(world.asked.size(), 1u);
  EXPECT_EQ(world.asked[0], "game named object ANYONETHERE");
  world.asked.clear();
}

}  // namespace
}  // namespace vortan::testing
