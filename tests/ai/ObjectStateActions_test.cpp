// Closing and revealing doors, linking a door's region, polygon objects, a container's flag and a target's queue.
#include "ai/ObjectStateActions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "area/GameContainer.h"
#include "area/objects/AreaTiledObject.h"
#include "area/objects/GameDoor.h"
#include "creature/CreatureAreaFixture.h"
#include "game/ActionNetMessages.h"
#include "net/AreaObjectMessages.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kDone = 0xFFFF, kFailed = 0xFFFE;

struct StateWorld : CreatureWorld {
  StateWorld() {
    b.area->m_pMessageQueue = &queue;
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&door, &container}) {
      int32_t id = -1;
      CObjectRegistry::Add(id, o);
      o->m_id = id;
      o->m_pArea = b.area.get();
    }
    actor = Make(100, 100);
  }
  ~StateWorld() {
    b.area->m_pMessageQueue = nullptr;
    for (CAreaObject* o : std::initializer_list<CAreaObject*>{&door, &container}) {
      CObjectRegistry::Remove(o->m_id);
      o->m_pArea = nullptr;
    }
  }
  template <typename M>
  int Count() const {
    int n = 0;
    for (const auto& m : queue.pending) n += dynamic_cast<const M*>(m.get()) != nullptr;
    return n;
  }
  CGameDoor door;
  CGameContainer container;
  TestCreature* actor = nullptr;
};

}  // namespace

// 144: a closed door is left alone; an open live one gets trigger 0x0053
// and closes; a door the registry does not know fails.
TEST(CloseDoorAction, ClosesAnOpenLiveDoor) {
  StateWorld w;
  EXPECT_EQ(objects::CloseDoorAction(*w.actor, &w.door), kDone);
  EXPECT_TRUE(w.queue.pending.empty());
  EXPECT_FALSE(w.door.IsOpen());
  w.door.m_doorFlags |= CGameDoor::kOpen;
  EXPECT_EQ(objects::CloseDoorAction(*w.actor, &w.door), kDone);
  EXPECT_FALSE(w.door.IsOpen());
  ASSERT_FALSE(w.queue.pending.empty());
  auto* t = dynamic_cast<const CNetMessageAddTrigger*>(w.queue.pending[0].get());
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->m_trigger, 0x53);
  CGameDoor stray;
  stray.m_doorFlags = CGameDoor::kOpen;
  EXPECT_EQ(objects::CloseDoorAction(*w.actor, &stray), kFailed);
  EXPECT_EQ(objects::CloseDoorAction(*w.actor, nullptr), kFailed);
}

// 201: only a secret door is revealed, with one state message the first
// time and the highlight each time.
TEST(RevealDoorAction, SecretDoorsOnce) {
  StateWorld w;
  EXPECT_EQ(objects::RevealDoorAction(*w.actor, &w.door), kDone);
  EXPECT_EQ(w.door.m_doorFlags, 0u);
  EXPECT_EQ(w.door.m_highlight, 0);
  w.door.m_doorFlags = CGameDoor::kSecret;
  EXPECT_EQ(objects::RevealDoorAction(*w.actor, &w.door), kDone);
  EXPECT_EQ(w.door.m_doorFlags, CGameDoor::kSecret | CGameDoor::kSecretFound);
  EXPECT_EQ(w.Count<CNetMessageDoorState>(), 1);
  w.door.m_highlight = 0;
  EXPECT_EQ(objects::RevealDoorAction(*w.actor, &w.door), kDone);
  EXPECT_EQ(w.Count<CNetMessageDoorState>(), 1);
  EXPECT_EQ(w.door.m_highlight, 400);
}

// 253: number 1 = 0 sets flag 0x20, any other value clears it; no message
// when the flag already has that state.
TEST(SetContainerFlagAction, MessageOnlyOnAChange) {
  StateWorld w;
  struct Case {
    int32_t n1;
    uint32_t before;
    int messages;
    uint32_t posted;
  } cases[] = {{0, 0x1, 1, 0x21}, {5, 0x21, 1, 0x1}, {0, 0x20, 0, 0}, {5, 0x0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n1);
    w.queue.pending.clear();
    w.container.m_flags = c.before;
    w.actor->m_curAction.m_number1 = c.n1;
    EXPECT_EQ(objects::SetContainerFlagAction(*w.actor, &w.container), kDone);
    ASSERT_EQ(w.Count<CNetMessageSetObjectFlags>(), c.messages);
    if (c.messages == 1) {
      EXPECT_EQ(dynamic_cast<const CNetMessageSetObjectFlags*>(w.queue.pending[0].get())->m_flags, c.posted);
    }
  }
  EXPECT_EQ(objects::SetContainerFlagAction(*w.actor, &w.door), kFailed);
}

// 302 keeps at most 32 characters of the region's name; 172 toggles only
// when the wanted state differs; 133 posts the clear to its target.
TEST(ObjectStateActions, LinkPolygonAndClear) {
  StateWorld w;
  w.actor->m_curAction.m_string1 = "ARegionNameThatRunsPastThirtyTwoCharacters";
  EXPECT_EQ(objects::LinkDoorRegion(*w.actor, &w.door), kDone);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.door.m_triggerName), 32),
            std::string("ARegionNameThatRunsPastThirtyTwo"));
  CAreaTiledObject polygon;
  polygon.m_flags = CAreaTiledObject::kClosed;
  w.actor->m_curAction.m_number1 = 0;
  EXPECT_EQ(objects::SetPolygonObjectState(*w.actor, &polygon), kDone);
  EXPECT_TRUE(polygon.IsClosed());
  w.actor->m_curAction.m_number1 = 3;
  EXPECT_EQ(objects::SetPolygonObjectState(*w.actor, &polygon), kDone);
  EXPECT_FALSE(polygon.IsClosed());
  EXPECT_EQ(objects::SetPolygonObjectState(*w.actor, &w.door), kFailed);
  w.queue.pending.clear();
  EXPECT_EQ(objects::ClearTargetActions(*w.actor, &w.container), kDone);
  EXPECT_EQ(w.Count<CNetMessageClearActionQueue>(), 1);
  EXPECT_EQ(objects::ClearTargetActions(*w.actor, nullptr), kFailed);
}

}  // namespace vortan::testing
