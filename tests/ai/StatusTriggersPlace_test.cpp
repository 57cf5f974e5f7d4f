// The sight, distance and place status triggers over a real area with walls, a region, a party member and a door, each also asked negated through the condition evaluator.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ai/CScript.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/AreaTestSupport.h"
#include "area/objects/GameDoor.h"
#include "area/objects/GameTrigger.h"
#include "creature/GameSprite.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "support/CoreLuaState.h"
#include "support/TestAppHost.h"

namespace vortan::testing {
namespace {

// The asking object: a plain scripted object the test owns.
class Watcher : public CScriptedObject {
 public:
  Watcher() : CScriptedObject(0x01) {}
  void RemoveFromArea() override { CAreaObject::RemoveFromArea(); }
};

// Used for two kinds of table: the game's variables, where the value is a packed point, and the
// area's script names, where the value is the id of the object that bears the name.
void SetNamed(CGameVariableTable& table, const char* name, int32_t value) {
  CGameVariable v;
  v.SetName(name);
  v.m_intValue = value;
  table.SetVariable(v);
}

// A cell is 16 wide and 12 high, so Cell(10, 10) is (10 * 16 + 8, 10 * 12 + 6) = (168, 126). Using
// centres keeps a case that counts cells away from the cell borders.
constexpr int32_t kCellW = 16, kCellH = 12;
// The centre of cell (cx, cy).
CPoint Cell(int32_t cx, int32_t cy) { return {cx * kCellW + 8, cy * kCellH + 6}; }

// The watcher stands in cell (10, 10); creature c (a party member) and a
// stranger stand where the case puts them; the area is AR3001.
struct PlaceWorld {
  // The area holds 1024 / 16 = 64 by 768 / 12 = 64 cells, which bounds the cell numbers a case may
  // use.
  PlaceWorld() : b(1024, 768, "ar3001") {
    watcher = b.Place(std::make_unique<Watcher>(), Cell(10, 10).x, Cell(10, 10).y, 0);
    // Built after Place because the spec takes the object's m_id. The other numbers are 0, so the
    // watcher shares no allegiance with c (2) or the stranger (200).
    watcher->m_objectSpec = CScriptObjectSpec(0, 0, 0, 0, 0, 0, 0, watcher->m_id);
    c = b.Creature(Cell(11, 10).x, Cell(11, 10).y);
    c->SetObjectSpec(CScriptObjectSpec(2, 3, 1, 2, 0, 1, 0, c->m_id), 0);
    // A creature whose m_bVisible is 0 is not seen, as the "not present" case shows, so both
    // creatures need it set before a sight case can hold.
    c->m_bVisible = 1;
    stranger = b.Creature(Cell(40, 40).x, Cell(40, 40).y);
    stranger->SetObjectSpec(CScriptObjectSpec(200, 3, 1, 2, 0, 1, 0, stranger->m_id), 0);
    stranger->m_bVisible = 1;
    // The size and both member lists have to agree that c is the one member. The sight countdown,
    // the counts minus the party and 0x40A8 all depend on c being in the party and the stranger
    // being outside it.
    game.m_nPartySize = 1;
    game.m_characterSlots[0] = c->m_id;
    game.m_portraitOrder[0] = c->m_id;
    b.area->SortObjectsByY();
  }
  // The area's lists stay sorted by y, as its update keeps them.
  void Move(CAreaObject* o, CPoint p) {
    o->m_pos = p;
    b.area->SortObjectsByY();
  }
  // Fills in the instance and leaves the rest of the object at its defaults, so an id that nothing
  // bears, such as 999, finds no object.
  CScriptTrigger Naming(uint16_t id, int32_t n1, int32_t instance) {
    CScriptTrigger t(id, n1);
    t.m_object.m_Instance = instance;
    return t;
  }
  // A trigger naming by allegiance: no particular object.
  CScriptTrigger ByAllegiance(uint16_t id, int32_t n1, uint8_t ea) {
    // The instance keeps its default, so the answer comes from matching allegiances: 2 fits c and
    // 200 fits the stranger.
    CScriptTrigger t(id, n1);
    t.m_object.m_EnemyAlly = ea;
    return t;
  }
  // A null asker stands for the watcher. The negated question evaluates the trigger again with its
  // side effects, so steps that need a single evaluation call TestStatusTrigger directly.
  int32_t Ask(const CScriptTrigger& t, CScriptedObject* asker = nullptr) {
    return AskChecked(asker != nullptr ? *asker : *watcher, t);
  }
  // Members are destroyed in reverse order, so the builder goes first, then the game, the host and
  // the Lua state. Keep the builder last of these four so that its area does not outlive them.
  ScopedCoreLuaState lua;
  TestAppHost host;
  CMerGame game;
  AreaBuilder b;
  // Borrowed pointers: Place takes over the unique_ptr and hands back a plain one. They are good
  // only while the builder lives.
  Watcher* watcher = nullptr;
  StubCreature* c = nullptr;
  StubCreature* stranger = nullptr;
};

struct Case {
  const char* what;
  std::function<void(PlaceWorld&)> setUp;
  // A function rather than a finished trigger, because the ids it names exist only once the case's
  // world has been built.
  std::function<CScriptTrigger(PlaceWorld&)> trigger;
  // An integer, not a bool, because 0x4086 answers with the matching bits, for example 0x0104.
  int32_t answer;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new world for each case, so that moved creatures, walls and stored variables do not leak
    // into the next one.
    PlaceWorld w;
    // A case without preparation passes nullptr, which makes an empty std::function; calling that
    // would throw.
    if (k.setUp) k.setUp(w);
    EXPECT_EQ(w.Ask(k.trigger(w)), k.answer);
  }
}

TEST(StatusTriggersPlace, DistanceReachAndPoints) {
  // The returned closures outlive this call, so they copy the cell numbers; captured by reference,
  // these would dangle.
  auto at = [](int32_t cx, int32_t cy) { return [=](PlaceWorld& w) { w.Move(w.c, Cell(cx, cy)); }; };
  auto naming = [](uint16_t id, int32_t n1) { return [=](PlaceWorld& w) { return w.Naming(id, n1, w.c->m_id); }; };
  // The watcher is in cell 10 and c in cell 13, three cells apart, with the wall in cell 12.
  // 0x4018 holds with number 2 and fails with 1, so its reach is the number plus one: 3 cells,
  // then 2.
  auto wallBetween = [](PlaceWorld& w) {
    w.Move(w.c, Cell(13, 10));
    w.b.SetTerrainAt(Cell(12, 10).x, Cell(12, 10).y, 0);
  };
  // Numbers 1 and 2 are the point and number 3 the radius, measured from the named object, not
  // from the asker. With radius 1 the reach is 2 cells: from c in cell 11, cell 13 is inside and
  // cell 14 is outside.
  auto point = [](uint16_t id, int32_t n1, int32_t n2, int32_t n3) {
    return [=](PlaceWorld& w) {
      CScriptTrigger t = w.Naming(id, n1, w.c->m_id);
      t.m_param2 = n2;
      t.m_param3 = n3;
      return t;
    };
  };
  // String 1 joins scope and name, and number 1 is the radius. When the variable is missing the
  // point comes from the creature's m_ptRememberedDestination, and a value of (-1, -1) there fails
  // even with radius 100.
  auto variable = [](int32_t n1, const char* name) {
    return [=](PlaceWorld& w) {
      CScriptTrigger t = w.Naming(0x40E4, n1, w.c->m_id);
      t.m_string1 = name;
      return t;
    };
  };
  // Packs x into the high 16 bits and y into the low ones: (100, 50) becomes 100 * 65536 + 50 =
  // 6553650. The unsigned casts keep the shift clear of the sign bit.
  auto storePoint = [](int32_t x, int32_t y) {
    return [=](PlaceWorld& w) { SetNamed(w.game.m_variables, "SPOT", int32_t(uint32_t(x) << 16 | uint32_t(y))); };
  };
  RunCases({
      {"exists", nullptr, naming(0x400D, 0), 1},
      {"nothing of that ID", nullptr, [](PlaceWorld& w) { return w.Naming(0x400D, 0, 999); }, 0},
      {"the neighbour cell is within 0", nullptr, naming(0x4013, 0), 1},
      {"the diagonal neighbour is not", at(11, 11), naming(0x4013, 0), 0},
      {"the same cell", at(10, 10), naming(0x4013, 0), 1},
      {"a wall blocks 0x4013", wallBetween, naming(0x4013, 2), 0},
      {"0x4018 reaches through walls", wallBetween, naming(0x4018, 2), 1},
      {"0x4018 beyond its reach", wallBetween, naming(0x4018, 1), 0},
      {"edge to edge: one body of 3 is lowered to nothing", at(11, 10), naming(0x40B3, 1), 1},
      {"edge to edge: one cell too far", at(12, 10), naming(0x40B3, 1), 0},
      {"point radius is number 3 + 1", nullptr, point(0x40E3, Cell(13, 10).x, Cell(13, 10).y, 1), 1},
      {"point radius exceeded", nullptr, point(0x40E3, Cell(14, 10).x, Cell(14, 10).y, 1), 0},
      {"point needs positive coordinates", at(0, 0), point(0x40E3, 0, 6, 5), 0},
      {"variable point (100, 50) at radius 0", [=](PlaceWorld& w) {
         storePoint(100, 50)(w);
         w.Move(w.c, {100, 50});
       }, variable(0, "GLOBALSPOT"), 1},
      {"variable point: number 1 without the 1 added", [=](PlaceWorld& w) {
         // The creature stands 16 to the right, in the next cell. 0x4013 accepts such a neighbour
         // with number 0, while this trigger with radius 0 refuses it.
         storePoint(100, 50)(w);
         w.Move(w.c, {100 + 16, 50});
       }, variable(0, "GLOBALSPOT"), 0},
      {"no variable: the remembered destination", [](PlaceWorld& w) { w.c->m_ptRememberedDestination = Cell(12, 10); },
       variable(1, "GLOBALNONE"), 1},
      {"a remembered destination of (-1, -1) is refused", nullptr, variable(100, "GLOBALNONE"), 0},
      {"same area", nullptr, naming(0x40CB, 0), 1},
  });
}

TEST(StatusTriggersPlace, SightRecordsTheSeenAndKeepsThePartySightCountdown) {
  // A particular object: seen across the room, recorded once.
  {
    PlaceWorld w;
    w.Move(w.c, Cell(18, 10));
    EXPECT_EQ(w.Ask(w.Naming(0x401C, 0, w.c->m_id)), 1);
    EXPECT_EQ(w.watcher->m_recordedObject18.m_Instance, w.c->m_id);
    EXPECT_EQ(w.watcher->m_revealCountdown, 8);
    // The record names it already: the countdown is left alone.
    w.watcher->m_revealCountdown = 0;
    // Called once with the countdown at 0, so a countdown set again would show up as 8.
    w.watcher->TestStatusTrigger(w.Naming(0x401C, 0, w.c->m_id));
    EXPECT_EQ(w.watcher->m_revealCountdown, 0);
    // A wall between: unseen.
    w.b.SetTerrainAt(Cell(14, 10).x, Cell(14, 10).y, 0);
    // The wall in cell 14 lies on the row between the watcher in cell 10 and the creature in cell
    // 18.
    EXPECT_EQ(w.Ask(w.Naming(0x401C, 0, w.c->m_id)), 0);
  }
  // By pattern: every sighting of a party member sets the countdown.
  {
    PlaceWorld w;
    EXPECT_EQ(w.Ask(w.ByAllegiance(0x401C, 0, 2)), 1);
    EXPECT_EQ(w.watcher->m_recordedObject18.m_Instance, w.c->m_id);
    // The record holds the instance that was found, not the pattern asked for, so the allegiance
    // stays 0 rather than 2.
    EXPECT_EQ(w.watcher->m_recordedObject18.m_EnemyAlly, 0);
    w.watcher->m_revealCountdown = 0;
    w.watcher->TestStatusTrigger(w.ByAllegiance(0x401C, 0, 2));
    // The same creature is already recorded here, yet the countdown returns to 8, unlike when the
    // trigger names it by instance.
    EXPECT_EQ(w.watcher->m_revealCountdown, 8);
    // A stranger seen is recorded but keeps no countdown.
    w.watcher->m_revealCountdown = 0;
    w.Move(w.stranger, Cell(12, 12));
    EXPECT_EQ(w.Ask(w.ByAllegiance(0x401C, 0, 200)), 1);
    // The newer sighting replaces c in the record.
    EXPECT_EQ(w.watcher->m_recordedObject18.m_Instance, w.stranger->m_id);
    EXPECT_EQ(w.watcher->m_revealCountdown, 0);
    // Out of the sight radius.
    EXPECT_EQ(w.Ask(w.ByAllegiance(0x401C, 0, 201)), 0);
  }
  // Invisible: only 0x4074 counts it for an observer that does not see
  // invisible creatures; an absent creature is never seen.
  struct Case {
    const char* what;
    uint16_t id;
    uint32_t state;
    bool present;
    int32_t answer;
  } cases[] = {
      {"invisible, plain sight", 0x401C, 0x10, true, 0},
      {"invisible, counting invisible", 0x4074, 0x10, true, 1},
      {"visible", 0x401C, 0, true, 1},
      {"not present", 0x4074, 0, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlaceWorld w;
    w.Move(w.c, Cell(12, 10));
    w.c->SetState(k.state);
    w.c->m_bVisible = k.present ? 1 : 0;
    // A creature observer sees as the creature does (statistic 81 unset).
    StubCreature* eye = w.b.Creature(Cell(10, 11).x, Cell(10, 11).y);
    // The trigger names its target by instance, so sharing allegiance 200 with the stranger does
    // not matter.
    eye->SetObjectSpec(CScriptObjectSpec(200, 3, 1, 2, 0, 1, 0, eye->m_id), 0);
    EXPECT_EQ(w.Ask(w.Naming(k.id, 0, w.c->m_id), eye), k.answer);
  }
}

TEST(StatusTriggersPlace, CountsInSightAgainstTheParty) {
  auto count = [](uint16_t id, int32_t n1, uint8_t ea) {
    return [=](PlaceWorld& w) { return w.ByAllegiance(id, n1, ea); };
  };
  // With c out of sight the count is 0, and minus a party of one it is -1. So less than 0 holds,
  // equal to -1 holds and greater than -1 fails, which needs a signed comparison.
  auto farAway = [](PlaceWorld& w) { w.Move(w.c, Cell(60, 60)); };
  RunCases({
      {"nothing matches: 0 holds", nullptr, count(0x4028, 0, 77), 1},
      {"one member in sight", nullptr, count(0x4028, 1, 2), 1},
      {"greater", nullptr, count(0x402A, 0, 2), 1},
      {"less", nullptr, count(0x4029, 1, 2), 0},
      {"minus the party: 0", nullptr, count(0x4080, 0, 2), 1},
      {"minus the party goes negative", farAway, count(0x4081, 0, 2), 1},
      {"minus the party: -1 exactly", farAway, count(0x4080, -1, 2), 1},
      {"greater than -1 when the member is out of sight", farAway, count(0x4082, -1, 2), 0},
  });
}

TEST(StatusTriggersPlace, RegionsRecordTheObjectInside) {
  PlaceWorld w;
  CGameTrigger* region = w.b.Place(std::make_unique<CGameTrigger>(), Cell(20, 20).x, Cell(20, 20).y, 0);
  // The bounds run from (296, 222) to (360, 270). Cell (19, 19) at (312, 234) is inside; cell (30,
  // 19) at (488, 234) leaves on x alone.
  region->m_bounds = CRect(Cell(18, 18).x, Cell(18, 18).y, Cell(22, 22).x, Cell(22, 22).y);
  w.Move(w.c, Cell(19, 19));
  EXPECT_EQ(w.Ask(w.Naming(0x407D, 0, w.c->m_id), region), 1);
  // Regions write m_recordedObject17, whereas sight writes m_recordedObject18.
  EXPECT_EQ(region->m_recordedObject17.m_Instance, w.c->m_id);
  w.Move(w.c, Cell(30, 19));
  EXPECT_EQ(w.Ask(w.Naming(0x407D, 0, w.c->m_id), region), 0);
  // Only a region answers.
  EXPECT_EQ(w.Ask(w.Naming(0x407D, 0, w.c->m_id)), 0);
}

TEST(StatusTriggersPlace, BetweenHoldsOnTheLineOnly) {
  struct Case {
    const char* what;
    // The watcher stands at (100, 100), a is where c goes and b where the stranger goes. In the
    // first case the offsets are 30 and 90 along x.
    CPoint a, b;
    int32_t answer;
  } cases[] = {
      {"B three times as far in the same direction", {130, 100}, {190, 100}, 1},
      {"A beside the line at 45 degrees", {120, 120}, {190, 100}, 0},
      {"A farther than B", {190, 100}, {130, 100}, 0},
      {"standing on A", {100, 100}, {190, 100}, 0},
      {"collinear on a long diagonal", {1100, 1100}, {3100, 3100}, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    PlaceWorld w;
    // The long diagonal reaches (3100, 3100), beyond the default area. Its offsets are 1000 and
    // 3000 on both axes, so the squared lengths multiply to 2,000,000 * 18,000,000, far more than
    // 32 bits hold.
    w.b.area->SetAreaSize(4096, 4096);
    w.Move(w.watcher, {100, 100});
    w.Move(w.c, k.a);
    w.Move(w.stranger, k.b);
    w.stranger->m_objectSpec.m_name = "Far";
    // B is given by name in string 1, so the name is set on the object and also entered in the
    // area's name table, there in upper case and with the object's id as value.
    SetNamed(w.b.area->m_scriptNames, "FAR", w.stranger->m_id);
    CScriptTrigger t = w.Naming(0x4092, 0, w.c->m_id);
    t.m_string1 = "Far";
    EXPECT_EQ(w.Ask(t), k.answer);
  }
}

TEST(StatusTriggersPlace, AreaNamesAndTypes) {
  // Number 1 changes meaning with the id: a mask for 0x4086, where 0x0105 and 0x0104 share 0x0104,
  // and an allegiance for 0x40DC.
  auto own = [](uint16_t id, int32_t n1, const char* s1) {
    return [=](PlaceWorld&) {
      CScriptTrigger t(id, n1);
      t.m_string1 = s1;
      return t;
    };
  };
  auto creatureIn = [](const char* s1) {
    return [=](PlaceWorld& w) {
      CScriptTrigger t = w.Naming(0x40D4, 0, w.c->m_id);
      t.m_string1 = s1;
      return t;
    };
  };
  RunCases({
      {"area name in any case", nullptr, own(0x407E, 0, "Ar3001"), 1},
      {"another area", nullptr, own(0x407E, 0, "AR3002"), 0},
      {"AR30 whatever string 1 says", nullptr, own(0x40DB, 0, "nonsense"), 1},
      {"not AR30", [](PlaceWorld& w) { w.b.area->m_resRef = "AR3100"; }, own(0x40DB, 0, ""), 0},
      {"type flags answer the mask", [](PlaceWorld& w) { w.b.area->m_nAreaTypeFlags = 0x0105; },
       own(0x4086, 0x0104, ""), 0x0104},
      {"no type bit", [](PlaceWorld& w) { w.b.area->m_nAreaTypeFlags = 0x0105; }, own(0x4086, 0x0002, ""), 0},
      {"the creature's area", nullptr, creatureIn("AR3001"), 1},
      {"an empty name never matches", nullptr, creatureIn(""), 0},
      {"the area a creature keeps", [](PlaceWorld& w) {
         // Once out of the area the creature has only the name in m_currentArea to answer with,
         // and that too is compared in any case.
         w.c->RemoveFromArea();
         w.c->m_currentArea = "AR0700";
       }, creatureIn("ar0700"), 1},
      {"an allegiance present", nullptr, own(0x40DC, 200, ""), 1},
      {"an allegiance absent", nullptr, own(0x40DC, 201, ""), 0},
  });
}

TEST(StatusTriggersPlace, WatchedPartyMembers) {
  // Shared by the first two cases, so the state set on c is the one difference between holding and
  // failing.
  auto naming = [](PlaceWorld& w) { return w.Naming(0x40A8, 0, w.c->m_id); };
  RunCases({
      {"a member near by", nullptr, naming, 1},
      {"a member asleep", [](PlaceWorld& w) { w.c->SetState(0x1); }, naming, 0},
      {"a stranger", nullptr, [](PlaceWorld& w) { return w.Naming(0x40A8, 0, w.stranger->m_id); }, 0},
  });
}

}  // namespace
}  // namespace vortan::testing
