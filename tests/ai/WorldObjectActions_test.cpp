// Signals, locks, doors, traps, regions, waits and the cut-scene script start of the base actions.
#include "ai/WorldObjectActions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ai/ActionDispatch.h"
#include "ai/ScriptCache.h"
#include "area/GameContainer.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/CreatureAreaFixture.h"
#include "framework/core/ScreenMetrics.h"
#include "game/ActionNetMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageScriptObject.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

// The kinds and fields of what a handler posted, one line each.
std::vector<std::string> Posted(RecordingQueue& q) {
  std::vector<std::string> out;
  for (const auto& m : q.pending) {
    if (auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get()))
      out.push_back("trigger " + std::to_string(t->m_trigger) + " " + std::to_string(t->m_number));
    else if (dynamic_cast<const CNetMessageRequestScriptPass*>(m.get()))
      out.push_back("pass");
    else if (auto* f = dynamic_cast<const CNetMessageSetObjectFlags*>(m.get()))
      out.push_back("flags " + std::to_string(f->m_flags));
    else if (dynamic_cast<const CNetMessageDoorState*>(m.get()))
      out.push_back("door state");
    else if (auto* r = dynamic_cast<const CNetMessageRegionState*>(m.get()))
      out.push_back("region state " + std::to_string(r->m_flags));
    else if (dynamic_cast<const CNetMessageContainerState*>(m.get()))
      out.push_back("container state");
    else
      out.push_back("other");
  }
  q.pending.clear();
  return out;
}

using Lines = std::vector<std::string>;

struct ObjectWorld : CreatureWorld {
  ObjectWorld() {
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&door, &container, &region}) {
      int32_t id = -1;
      CObjectRegistry::Add(id, o);
      o->m_id = id;
      o->m_pArea = b.area.get();
    }
    b.area->m_pMessageQueue = &queue;
    actor = Make(100, 100);
  }
  ~ObjectWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&door, &container, &region}) {
      CObjectRegistry::Remove(o->m_id);
      o->m_pArea = nullptr;
    }
  }
  CGameDoor door;
  CGameContainer container;
  CGameTrigger region;
  TestCreature* actor = nullptr;
};

}  // namespace

// 195 and 196: the script-pass request always; the trigger and the flags
// message only when the lock bit changes; a container's bit changes by
// message only; other kinds fail.
TEST(LockActions, ChangeOnlyTheBitThatDiffers) {
  ObjectWorld w;
  w.door.m_doorFlags = CGameDoor::kLocked;
  EXPECT_EQ(world::LockObject(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), Lines{"pass"});
  EXPECT_EQ(world::UnlockObject(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 87 0", "flags 0"}));
  EXPECT_EQ(w.door.m_doorFlags, 0u);
  w.door.m_doorFlags = CGameDoor::kOpen;
  EXPECT_EQ(world::LockObject(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 87 0", "flags 3"}));
  w.container.m_flags = 0x20;
  EXPECT_EQ(world::LockObject(*w.actor, &w.container), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 87 0", "flags 33"}));
  EXPECT_EQ(w.container.m_flags, 0x20u);
  w.container.m_flags = 0x21;
  EXPECT_EQ(world::UnlockObject(*w.actor, &w.container), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 87 0", "flags 32"}));
  EXPECT_EQ(world::LockObject(*w.actor, &w.region), kFailed);
  EXPECT_EQ(world::UnlockObject(*w.actor, nullptr), kFailed);
  EXPECT_TRUE(Posted(w.queue).empty());
}

// 28: a trapped door or container is disarmed; a region only without bit
// 0x800 (deactivated alone still disarms); an untrapped object gets the request alone.
TEST(DisarmObject, TrapsOfEachKind) {
  ObjectWorld w;
  struct Case {
    uint32_t regionFlags;
    Lines expected;
  } regions[] = {
      {0x100, {"pass", "trigger 86 0", "region state 256"}},
      {0x800, {"pass"}},
      {0x100 | 0x800, {"pass"}},
  };
  for (const Case& c : regions) {
    SCOPED_TRACE(c.regionFlags);
    w.region.m_triggerFlags = c.regionFlags;
    w.region.m_trapped = 1;
    w.region.m_highlight = 40;
    EXPECT_EQ(world::DisarmObject(*w.actor, &w.region), kDone);
    EXPECT_EQ(Posted(w.queue), c.expected);
    EXPECT_EQ(w.region.m_trapped, c.expected.size() > 1 ? 0 : 1);
  }
  w.door.m_trapped = 1;
  w.door.m_highlight = 9;
  EXPECT_EQ(world::DisarmObject(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 86 0", "door state"}));
  EXPECT_EQ(w.door.m_trapped, 0);
  EXPECT_EQ(w.door.m_highlight, 0);
  EXPECT_EQ(world::DisarmObject(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), Lines{"pass"});
  w.container.m_trap[2] = 1;
  w.container.m_trap[3] = 1;
  EXPECT_EQ(world::DisarmObject(*w.actor, &w.container), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"pass", "trigger 86 0", "container state"}));
  EXPECT_EQ(w.container.m_trap[2] + w.container.m_trap[3], 0);
  EXPECT_EQ(world::DisarmObject(*w.actor, w.actor), kFailed);
}

// 143 opens a closed live door at once with trigger 0x0052; an open door
// is left as it is; a door the registry does not know fails.
TEST(OpenDoorAction, OpensALiveClosedDoor) {
  ObjectWorld w;
  EXPECT_EQ(world::OpenDoorAction(*w.actor, &w.door), kDone);
  EXPECT_TRUE(w.door.IsOpen());
  const Lines posted = Posted(w.queue);
  ASSERT_FALSE(posted.empty());
  EXPECT_EQ(posted[0], "trigger 82 0");
  EXPECT_EQ(world::OpenDoorAction(*w.actor, &w.door), kDone);
  EXPECT_TRUE(Posted(w.queue).empty());
  CGameDoor stray;
  EXPECT_EQ(world::OpenDoorAction(*w.actor, &stray), kFailed);
  EXPECT_EQ(world::OpenDoorAction(*w.actor, &w.region), kFailed);
}

// 177: int1 = 0 deactivates and stops the highlight, anything else
// activates; the state message follows both.
TEST(SetRegionActive, FlagAndState) {
  ObjectWorld w;
  w.region.m_highlight = 30;
  w.actor->m_curAction.m_number1 = 0;
  EXPECT_EQ(world::SetRegionActive(*w.actor, &w.region), kDone);
  EXPECT_EQ(Posted(w.queue), Lines{"region state 256"});
  EXPECT_EQ(w.region.m_highlight, 0);
  w.actor->m_curAction.m_number1 = 2;
  EXPECT_EQ(world::SetRegionActive(*w.actor, &w.region), kDone);
  EXPECT_EQ(Posted(w.queue), Lines{"region state 0"});
  EXPECT_EQ(world::SetRegionActive(*w.actor, &w.door), kFailed);
}

// 16 and 62 signal the target with int1; 106 reaches the creatures in
// hearing range, 212 every one of the area.
TEST(SignalActions, TriggersToTargetsAndListeners) {
  ObjectWorld w;
  TestCreature* near = w.Make(140, 100);
  TestCreature* far = w.Make(600, 460);
  w.b.area->SortObjectsByY();  // the new creatures join the area's lists
  w.actor->m_curAction.m_number1 = 5;
  w.actor->m_nSightRadius = 2;  // heard within 2 x 48 pixels
  EXPECT_EQ(world::SendTrigger6(*w.actor, &w.door), kDone);
  EXPECT_EQ(world::SendTrigger36(*w.actor, &w.door), kDone);
  EXPECT_EQ(Posted(w.queue), (Lines{"trigger 6 5", "trigger 36 5"}));
  EXPECT_EQ(world::SendTrigger6(*w.actor, nullptr), kFailed);
  auto targets = [&](uint16_t id) {
    w.actor->m_curAction.m_id = id;
    EXPECT_EQ(world::Shout(*w.actor, nullptr), kDone);
    std::set<int32_t> ids;
    for (const auto& m : w.queue.pending)
      if (auto* t = dynamic_cast<const CNetMessageAddTrigger*>(m.get())) {
        EXPECT_EQ(t->m_trigger, 0x2F);
        ids.insert(t->m_target);
      }
    w.queue.pending.clear();
    return ids;
  };
  const std::set<int32_t> shouted = targets(106);
  EXPECT_TRUE(shouted.count(near->m_id));
  EXPECT_FALSE(shouted.count(far->m_id));
  EXPECT_TRUE(targets(212).count(far->m_id));
  TestCreature* away = w.Make(0, 0, 128, false);
  away->m_curAction.m_id = 106;
  EXPECT_EQ(world::Shout(*away, nullptr), kFailed);
}

// The waits through the dispatcher: 83 counts in place (two a tick when
// hastened), 63 waits 15 updates a second, 469 the frame rate's.
TEST(WaitActions, UpdatesUntilDone) {
  ObjectWorld w;
  const int32_t rate = g_nMaxFrameRate;
  g_nMaxFrameRate = 60;
  auto updates = [&](CScriptedObject& o, uint16_t id, int32_t n1) {
    o.SetCurrentAction(CScriptAction(id, CScriptObjectSpec::ANYONE, n1, 0, 0));
    int n = 0;
    for (;;) {
      ++n;
      const uint16_t status = o.DispatchAction();
      ++o.m_nActionRunCount;
      if (status != 1 || n > 1000) return n;
    }
  };
  EXPECT_EQ(updates(w.door, 83, 6), 6);
  EXPECT_EQ(updates(w.door, 63, 2), 30);
  EXPECT_EQ(updates(w.door, 205, 1), 15);
  EXPECT_EQ(updates(w.door, 469, 2), 60);
  EXPECT_EQ(updates(w.door, 63, INT32_MAX / 2), 1001);  // saturated, still waiting
  w.actor->GetLiveStats().m_nState |= 0x10000;
  EXPECT_EQ(updates(*w.actor, 83, 6), 3);
  w.actor->GetLiveStats().m_nState &= ~0x10000u;
  g_nMaxFrameRate = rate;
}

namespace {
// A script in the run's cache: one block per entry, each with one
// response whose actions are 3 and 121 for the actor of `actors`.
void CacheCutscene(CResNameHash<CScript>& cache, const std::vector<std::pair<int32_t, bool>>& actors) {
  auto* s = new CScript(CResRef("CUTSC"));
  for (const auto& [id, holds] : actors) {
    CScriptCondition c;
    CScriptTrigger t;
    t.m_id = 0x7FFF;  // a status trigger without a case: false
    if (holds) t.m_flags = 1;
    c.AddTrigger(t);
    CScriptResponse r;
    r.m_weight = 1;
    CScriptObjectSpec who = CScriptObjectSpec::ANYONE;
    who.m_Instance = id;
    CScriptAction naming(3, who, 0, 0, 0);
    naming.m_actor = who;
    r.AddAction(naming);
    r.AddAction(CScriptAction(121, CScriptObjectSpec::ANYONE, 0, 0, 0));
    CScriptResponseSet set;
    set.AddResponse(r);
    s->AddBlock(c, set);
  }
  ASSERT_TRUE(cache.Insert(s));
}
}  // namespace

// 120: each block's first response, less its first action, goes to the
// actor that action names, which comes under cut-scene control; with int1
// only the blocks whose condition holds.
TEST(StartCutsceneScript, HandsResponsesToTheirActors) {
  ObjectWorld w;
  CResNameHash<CScript> cache{16};
  SetScriptCache(&cache);
  TestCreature* first = w.Make(200, 200);
  TestCreature* second = w.Make(300, 200);
  CacheCutscene(cache, {{first->m_id, true}, {second->m_id, false}, {987654, true}});
  auto run = [&](int32_t n1) {
    w.actor->m_curAction = CScriptAction(120, CScriptObjectSpec::ANYONE, n1, 0, 0);
    w.actor->m_curAction.m_string1 = "cutsc";
    EXPECT_EQ(world::StartCutsceneScript(*w.actor, nullptr), kDone);
    std::vector<int32_t> queued;
    int controlled = 0;
    for (const auto& m : w.queue.pending) {
      if (auto* q = dynamic_cast<const CNetMessageQueueResponse*>(m.get())) {
        queued.push_back(q->m_targetId);
        EXPECT_EQ(q->m_response.m_actions.size(), 1u);
        EXPECT_EQ(q->m_response.m_actions[0]->m_id, 121);
      }
      controlled += dynamic_cast<const CNetMessageSetCutsceneControl*>(m.get()) != nullptr;
    }
    EXPECT_EQ(controlled, int(queued.size()));
    w.queue.pending.clear();
    return queued;
  };
  EXPECT_EQ(run(0), (std::vector<int32_t>{first->m_id, second->m_id}));
  EXPECT_EQ(run(1), (std::vector<int32_t>{first->m_id}));
  EXPECT_EQ(run(0x100), (std::vector<int32_t>{first->m_id, second->m_id}));  // the low byte only
  w.actor->m_curAction.m_string1 = "";
  EXPECT_EQ(world::StartCutsceneScript(*w.actor, nullptr), kFailed);
  SetScriptCache(nullptr);
}

}  // namespace vortan::testing
