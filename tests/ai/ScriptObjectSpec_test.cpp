// Object specifiers: matching with its groups, class pairs, resolution by object functions and finding objects.
#include <gtest/gtest.h>

#include "ai/ScriptObjectSpec.h"
#include "ai/ScriptTestSupport.h"
#include "creature/GameSprite.h"
#include "game/ObjectRegistrySeam.h"

namespace vortan::testing {
namespace {

CScriptObjectSpec Ea(uint8_t ea) { return CScriptObjectSpec(ea, 0, 0, 0, 0, 0, 0, -1); }

TEST(ScriptMatch, EdgeCases) {
  CScriptObjectSpec named = Ea(0);
  named.m_name = "BIGBAD";
  CScriptObjectSpec bigBad = CScriptObjectSpec::ANYONE;
  bigBad.m_name = "Big Bad";
  CScriptObjectSpec other = bigBad;
  other.m_name = "Big Good";
  auto cls = [](uint8_t c) { return CScriptObjectSpec(0, 0, 0, c, 0, 0, 0, -1); };
  auto align = [](uint8_t a) { return CScriptObjectSpec(0, 0, 0, 0, 0, 0, a, -1); };
  CScriptObjectSpec areaPattern(127, 0, 0, 0, 0, 0, 0, -1);
  struct Case {
    const char* what;
    CScriptObjectSpec identity, pattern;
    int f1, f2, f3;
    bool match;
  } cases[] = {
      {"5 ~ 30", Ea(5), Ea(30), 0, 0, 0, true},
      {"5 ~ 31", Ea(5), Ea(31), 0, 0, 0, false},
      {"5 ~ 198", Ea(5), Ea(198), 0, 0, 0, true},
      {"5 ~ 199", Ea(5), Ea(199), 0, 0, 0, true},
      {"5 ~ 200", Ea(5), Ea(200), 0, 0, 0, false},
      {"199 ~ 200", Ea(199), Ea(200), 0, 0, 0, false},
      {"200 ~ 200", Ea(200), Ea(200), 0, 0, 0, true},
      {"255 ~ 200", Ea(255), Ea(200), 0, 0, 0, true},
      {"128 ~ 198", Ea(128), Ea(198), 0, 0, 0, false},
      {"128 ~ 31", Ea(128), Ea(31), 0, 0, 0, true},
      {"128 ~ 199", Ea(128), Ea(199), 0, 0, 0, true},
      {"128 ~ 126", Ea(128), Ea(126), 0, 0, 0, true},
      {"253 flag ~ 30", Ea(253), Ea(30), 0, 0, 1, true},
      {"253 flag ~ 199", Ea(253), Ea(199), 0, 0, 1, true},
      {"253 flag ~ 2", Ea(253), Ea(2), 0, 0, 1, true},
      {"253 flag ~ 198", Ea(253), Ea(198), 0, 0, 1, false},
      {"253 ~ 198", Ea(253), Ea(198), 0, 0, 0, true},
      {"253 ~ 200", Ea(253), Ea(200), 0, 0, 0, true},
      {"253 ~ 31", Ea(253), Ea(31), 0, 0, 0, true},
      {"253 ~ 30", Ea(253), Ea(30), 0, 0, 0, false},
      {"monk ~ 203", cls(20), cls(203), 0, 0, 0, true},
      {"fighter-druid ~ 203", cls(16), cls(203), 0, 0, 0, true},
      {"cleric-ranger ~ 203", cls(18), cls(203), 0, 0, 0, false},
      {"sorcerer ~ mage", cls(19), cls(1), 0, 0, 0, true},
      {"0x31 ~ 0x30", align(0x31), align(0x30), 0, 0, 0, true},
      {"0x33 ~ 0x30", align(0x33), align(0x30), 0, 0, 0, true},
      {"0x21 ~ 0x30", align(0x21), align(0x30), 0, 0, 0, false},
      {"0x12 ~ 2", align(0x12), align(2), 0, 0, 0, true},
      {"0x32 ~ 2", align(0x32), align(2), 0, 0, 0, true},
      {"0x13 ~ 2", align(0x13), align(2), 0, 0, 0, false},
      {"BIGBAD ~ Big Bad", named, bigBad, 0, 0, 0, true},
      {"BIGBAD ~ Big Good", named, other, 0, 0, 0, false},
      {"NOONE ~ NOONE", CScriptObjectSpec::NOONE, CScriptObjectSpec::NOONE, 0, 0, 0, true},
      {"NOONE ~ ANYONE", CScriptObjectSpec::NOONE, CScriptObjectSpec::ANYONE, 0, 0, 0, false},
      {"area ~ ANYONE", CScriptObjectSpec::AREA_OBJECT, CScriptObjectSpec::ANYONE, 0, 0, 0, false},
      {"area ~ ANYONE, included", CScriptObjectSpec::AREA_OBJECT, CScriptObjectSpec::ANYONE, 1, 0, 0, true},
      {"area ~ EA 127", CScriptObjectSpec::AREA_OBJECT, areaPattern, 0, 0, 0, true},
      {"area ~ EA 127, excluded", CScriptObjectSpec::AREA_OBJECT, areaPattern, 0, 1, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.identity.Match(c.pattern, c.f1, c.f2, c.f3), c.match) << c.what;
}

TEST(ScriptMatch, SidesEnemiesAndNames) {
  CScriptObjectSpec e;
  for (auto [ea, enemy] : {std::pair{2, 200}, {128, 200}, {255, 30}}) {
    Ea(uint8_t(ea)).GetEnemySpec(e);
    EXPECT_EQ(e.m_EnemyAlly, enemy) << ea;
    EXPECT_EQ(e.m_Instance, -1);
  }
  EXPECT_TRUE(Ea(5).IsOppositeSide(Ea(200)));
  EXPECT_TRUE(Ea(5).IsSameSide(Ea(30)));
  EXPECT_FALSE(Ea(128).IsSameSide(Ea(128)));
  EXPECT_STREQ(NormalizeScriptName("Big bad Wolf"), "BIGBADWOLF");
}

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
    s.Resolve(*self);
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
  EXPECT_EQ(anim.FindNearestOfType(*self, 1, false), nullptr);
  EXPECT_NE(door.FindNearestOfType(*self, 1, false), nullptr);
  EXPECT_NE(creature.FindNearestOfType(*self, 1, false), nullptr);
  EXPECT_NE(anim.FindNearestOfType(*self, 0x30, false), nullptr);
  EXPECT_EQ(door.FindNearestOfType(*self, 0x31, false), nullptr);
  creature.m_General = 1;
  EXPECT_EQ(creature.FindNearest(*self, false), nullptr);
  creature.m_General = 0;
  EXPECT_EQ(creature.FindNearest(*self, false), world.objects[73]);
  EXPECT_EQ(CScriptObjectSpec::NOONE.FindNearest(*self, true), nullptr);
  // Without an instance id: the nearest match, then with any match the
  // first object in range.
  CScriptObjectSpec pattern = Ea(30);
  EXPECT_EQ(pattern.FindNearest(*self, false), nullptr);
  world.inRange = 73;
  EXPECT_EQ(pattern.FindNearest(*self, true), world.objects[73]);
  EXPECT_EQ(world.searches.back(), "range ea 30");
}

TEST(ScriptWorldDefault, RecordsWhatTheGameDoesNotKeepYet) {
  CScriptWorld& world = GetScriptWorld();
  world.asked.clear();
  TestScripted o;
  o.m_id = 5;
  CScriptObjectSpec s;
  s.m_name = "Anyone There";
  s.Resolve(o);
  EXPECT_TRUE(s.IsSameIdentity(CScriptObjectSpec::NOONE));
  ASSERT_EQ(world.asked.size(), 1u);
  EXPECT_EQ(world.asked[0], "game named object ANYONETHERE");
  world.asked.clear();
}

}  // namespace
}  // namespace vortan::testing
