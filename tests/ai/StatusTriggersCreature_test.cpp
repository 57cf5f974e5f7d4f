// The lookups status triggers find their objects with, over real creatures beside doors, ambient sounds and creature-typed stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "ai/StatusTriggers.h"
#include "area/objects/GameDoor.h"
#include "creature/GameSprite.h"

namespace vortan::testing {
namespace {

// The asking object: it keeps every object its lookups report, and can
// name a creature of its own in place of the base's search.
class Asker : public TestScripted {
 public:
  int32_t GetSpecifiedCreature(const CScriptObjectSpec& spec, CGameSprite*& out) override {
    if (named == nullptr) return CScriptedObject::GetSpecifiedCreature(spec, out);
    out = named;
    return 0;
  }
  void SetTargetMarker(CAreaObject* object) override { markers.push_back(object); }
  CGameSprite* named = nullptr;
  std::vector<CAreaObject*> markers;
};

// A real creature registered under an ID, which its identity carries.
CGameSprite* AddCreature(FakeWorld& world, int32_t id, const CScriptObjectSpec& identity) {
  CGameSprite* c = world.Add(id, std::make_unique<CGameSprite>());
  CScriptObjectSpec spec = identity;
  spec.m_Instance = id;
  c->SetObjectSpec(spec, 0);
  return c;
}

struct Lookups {
  Lookups() {
    self = world.Add(10, std::make_unique<Asker>());
    world.Add(20, std::make_unique<CGameDoor>());
    AddCreature(world, 30, CScriptObjectSpec::ANYONE);
    AddCreature(world, 40, CScriptObjectSpec::AREA_OBJECT);
    world.Add(50, std::make_unique<CAreaObject>(CAreaObject::kTypeAmbientSound));
    AddCreature(world, 60, CScriptObjectSpec::ANYONE)->m_bActive = 0;
    world.Scripted(70);  // creature-typed, but no creature
  }
  // The ID the lookup answers for a trigger naming the instance, -1 for
  // none; the trigger itself stays as it was.
  int32_t Find(int32_t instance, TriggerLookup how) {
    CScriptTrigger t(0x4010, 0);
    t.m_object.m_Instance = instance;
    CAreaObject* o = FindTriggerObject(*self, t, how);
    EXPECT_EQ(t.m_object.m_Instance, instance);
    return o != nullptr ? o->m_id : -1;
  }
  FakeWorld world;
  Asker* self = nullptr;
};

TEST(StatusTriggerLookups, EachLookupFiltersByKind) {
  Lookups w;
  using L = TriggerLookup;
  struct Case {
    int32_t instance;
    int32_t named, object, byType, nearest, targeted;
  } cases[] = {
      {20, -1, 20, -1, 20, -1},  // a door
      {30, 30, 30, 30, 30, 30},  // a creature
      {40, -1, 40, 40, 40, 40},  // the placeholder identity stands for nothing
      {50, -1, -1, -1, 50, -1},  // an ambient sound does not run scripts
      {60, 60, 60, 60, 60, -1},  // an inactive creature cannot be targeted
      {70, -1, 70, 70, 70, 70},  // of the creature type, but not a creature
      {99, -1, -1, -1, -1, -1},  // nothing registered
  };
  for (const Case& c : cases) {
    EXPECT_EQ(w.Find(c.instance, L::NamedCreature), c.named) << c.instance;
    EXPECT_EQ(w.Find(c.instance, L::NamedObject), c.object) << c.instance;
    EXPECT_EQ(w.Find(c.instance, L::NamedCreatureByType), c.byType) << c.instance;
    EXPECT_EQ(w.Find(c.instance, L::NearestMatch), c.nearest) << c.instance;
    EXPECT_EQ(w.Find(c.instance, L::TargetedCreature), c.targeted) << c.instance;
  }
  // Resolving rewrites only the copy: Myself becomes the asker's identity.
  CScriptTrigger myself(0x4010, 0);
  myself.m_object.SetIdentifiers(1, 0, 0, 0, 0);
  EXPECT_EQ(ResolveTriggerObject(*w.self, myself).m_Instance, 10);
  EXPECT_EQ(myself.m_object.m_Instance, -1);
}

TEST(StatusTriggerLookups, TheNamedCreatureIsTheObjectsOwnAnswerAndOnlyTargetingReportsIt) {
  Lookups w;
  auto* other = dynamic_cast<CGameSprite*>(w.world.LookupObject(60));
  ASSERT_NE(other, nullptr);
  w.self->named = other;
  EXPECT_EQ(w.Find(30, TriggerLookup::NamedCreature), 60);
  EXPECT_EQ(w.Find(99, TriggerLookup::NamedCreature), 60);

  // Only the targeted lookup tells the object what it found, none as well.
  w.self->markers.clear();
  for (TriggerLookup how : {TriggerLookup::NamedCreature, TriggerLookup::NamedObject,
                            TriggerLookup::NamedCreatureByType, TriggerLookup::NearestMatch})
    w.Find(30, how);
  EXPECT_TRUE(w.self->markers.empty());
  w.Find(30, TriggerLookup::TargetedCreature);
  ASSERT_FALSE(w.self->markers.empty());
  EXPECT_EQ(w.self->markers.back(), w.world.LookupObject(30));
  w.Find(20, TriggerLookup::TargetedCreature);  // found, then refused: a door
  EXPECT_EQ(w.self->markers.back(), nullptr);
}

}  // namespace
}  // namespace vortan::testing
