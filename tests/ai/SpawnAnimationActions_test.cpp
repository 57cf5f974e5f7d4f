// The spawn-point and static-animation actions: each posts its message only when it changes something, and the messages' runs.
#include <gtest/gtest.h>

#include <memory>

#include "ai/WorldObjectActions.h"
#include "area/SpawnAnimationMessages.h"
#include "area/objects/AreaAnimation.h"
#include "area/spawning/AreaSpawnPoint.h"
#include "creature/CreatureAreaFixture.h"

namespace vortan::testing {
namespace {

// Runs the spawn-point and animation handlers through a table of cases over one shared world, so
// each case starts from what the earlier ones left. SwitchWorld registers a spawn point and an
// animation, routes the area's messages into its own queue and makes the creature that acts. For
// each case the test calls the handler, counts the posted messages and flushes the queue to apply
// them. Then it gives the handler the wrong kind of object and null, which must both fail.
constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct SwitchWorld : CreatureWorld {
  SwitchWorld() : animation(StaticAnimationRecord()) {
    b.area->m_pMessageQueue = &queue;
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&point, &animation}) {
      int32_t id = -1;
      CObjectRegistry::Add(id, o);
      o->m_id = id;
    }
    actor = Make(120, 90);
  }
  // The point and the animation are members of this struct, so they must leave the registry before
  // they are destroyed.
  ~SwitchWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&point, &animation}) CObjectRegistry::Remove(o->m_id);
  }
  using Handler = uint16_t (*)(CScriptedObject&, CAreaObject*);
  uint16_t Run(Handler h, uint16_t id, CAreaObject* target, int32_t n1 = 0, const char* s1 = "") {
    // Handlers read their numbers and string from the actor's current action, so it is set before
    // the call.
    actor->m_curAction = CScriptAction(id, CScriptObjectSpec::ANYONE, n1, 0, 0);
    actor->m_curAction.m_string1 = s1;
    return h(*actor, target);
  }
  CAreaSpawnPoint point;
  CAreaAnimation animation;
  TestCreature* actor = nullptr;
};

}  // namespace

// Each action posts only when the object is not already as wanted; the
// runs make the change; a target of another kind fails.
TEST(SpawnAnimationActions, PostOnlyChanges) {
  SwitchWorld w;
  struct Case {
    SwitchWorld::Handler handler;
    uint16_t id;
    int32_t number;
    const char* text;
    bool onAnimation;
    int posted;
  };
  // Order matters: SpawnNow posts nothing while the point is disabled and one message after the
  // enable case.
  const Case cases[] = {
      {world::DisableSpawnPoint, 210, 0, "", false, 0},  // already disabled
      {world::SpawnNow, 211, 0, "", false, 0},           // a disabled point never spawns
      {world::EnableSpawnPoint, 209, 0, "", false, 1},
      {world::EnableSpawnPoint, 209, 0, "", false, 0},
      {world::SpawnNow, 211, 0, "", false, 1},
      {world::DisableSpawnPoint, 210, 0, "", false, 1},
      {world::SetAnimationShown, 213, 0, "", true, 0},  // shown: bit 0x8 clear
      {world::SetAnimationShown, 214, 0, "", true, 1},
      {world::SetAnimationShown, 214, 0, "", true, 0},
      {world::SetAnimationShown, 213, 0, "", true, 1},
      {world::SetAnimationSequence, 340, 0x10000, "", true, 0},  // 16 bits: 0, as now
      {world::SetAnimationSequence, 340, 3, "", true, 1},
      {world::SetAnimationSequence, 340, 3, "", true, 0},
      {world::SetAnimationPalette, 341, 0, "", true, 0},
  };
  for (const Case& c : cases) {
    w.queue.pending.clear();
    CAreaObject* target = c.onAnimation ? static_cast<CAreaObject*>(&w.animation) : &w.point;
    EXPECT_EQ(w.Run(c.handler, c.id, target, c.number, c.text), kDone) << c.id;
    EXPECT_EQ(int(w.queue.pending.size()), c.posted) << c.id;
    if (c.id == 211 && c.posted == 1) {
      auto* spawn = dynamic_cast<CNetMessageSpawnPointSpawn*>(w.queue.pending[0].get());
      ASSERT_NE(spawn, nullptr);
      // The spawn message carries the acting creature's position, as given to Make.
      EXPECT_EQ(spawn->m_x, 120);
      EXPECT_EQ(spawn->m_y, 90);
      // Dropped before the flush, so the spawn itself is not run.
      w.queue.pending.clear();
    }
    w.queue.Flush();
    EXPECT_EQ(w.Run(c.handler, c.id, c.onAnimation ? static_cast<CAreaObject*>(&w.point) : &w.animation), kFailed)
        << c.id;
    EXPECT_EQ(w.Run(c.handler, c.id, nullptr), kFailed) << c.id;
  }
  EXPECT_EQ(w.animation.GetRecord().sequence, 3);
  EXPECT_EQ(w.animation.GetRecord().flags & CAreaAnimation::kFrozen, 0u);
  EXPECT_EQ(w.point.GetRecord().enabled, 0);
}

}  // namespace vortan::testing
