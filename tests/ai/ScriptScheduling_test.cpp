// The AI step of a scripted object: its schedule by ID, paused updates, skipped passes, queued responses, forwarded actions and interruptions.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ai/ScriptedObject.h"
#include "area/AreaTestSupport.h"
#include "framework/core/Random.h"
#include "framework/resources/ResourceManager.h"
#include "game/GameServices.h"
#include "game/GameVariables.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessageScriptObject.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

constexpr uint16_t kHolds = 0x4001;      // a status trigger the test objects answer true
constexpr uint16_t kEvent = 0x0040;      // an event trigger the scripts wait for
constexpr uint16_t kLong = 5;            // runs kLongRuns updates, giving way (1) meanwhile
constexpr int kLongRuns = 10;
constexpr uint16_t kInstantA = 100, kInstantB = 101;

// A scripted object whose dispatcher answers by id: 0 as the base answers
// no action (2), 86 sets and clears the not-interruptible mark, kLong runs
// for kLongRuns updates, any id in `answers` its status, the rest done.
class Actor : public CScriptedObject {
 public:
  explicit Actor(uint8_t type = kTypeDoor) : CScriptedObject(type) {}
  // The test's area builder owns the object: leaving the area does not delete it.
  void RemoveFromArea() override { CAreaObject::RemoveFromArea(); }
  int32_t EvaluateStatusTrigger(const CScriptTrigger& t) override {
    ++asked;
    return t.m_id == kHolds ? 1 : 0;
  }
  uint16_t DispatchAction() override {
    const uint16_t id = m_curAction.m_id;
    uint16_t status = kStatusDone;
    if (id == 0) {
      status = 2;
    } else {
      ran.push_back(id);
      if (id == 86)
        m_bNotInterruptible = m_curAction.m_number1 == 0 ? 1 : 0;
      else if (id == kLong)
        status = m_nActionRunCount + 1 < kLongRuns ? kStatusYielding : kStatusDone;
      else if (auto it = answers.find(id); it != answers.end())
        status = it->second;
    }
    m_nActionStatus = status;
    return status;
  }
  void OnActionInterrupted(const CScriptAction& a) override {
    if (a.m_id != 0) interrupted.push_back(a.m_id);
  }
  std::vector<uint16_t> QueuedIds() const {
    std::vector<uint16_t> ids;
    for (const CScriptAction* a : m_actionQueue) ids.push_back(a->m_id);
    return ids;
  }
  void Queue(std::initializer_list<uint16_t> ids) {
    for (uint16_t id : ids) AppendAction(CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0));
  }

  std::map<uint16_t, uint16_t> answers;
  std::vector<uint16_t> ran, interrupted;
  int asked = 0;
};

// Runs every message as it is posted, as the queue does for an object
// controlled here, and keeps the subtypes.
class RunAtOnce : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override {
    subtypes.push_back(m->GetSubtype());
    m->Run();
    return 1;
  }
  std::vector<uint8_t> subtypes;
};

// The game object with the IDS lists "Instant" (100, 101) and "NoDecode"
// (102), an area, and the message queue; the world timer runs unless a
// test stops it.
struct World {
  World() {
    SeedRand15(77);
    RegisterResource("Instant", 1008, kInstant);
    RegisterResource("NoDecode", 1008, kNoDecode);
    game = std::make_unique<CMerGame>();
    b = std::make_unique<AreaBuilder>();
    b->area->m_pGame = game.get();
    game->m_gameAreas[0] = b->area.get();
    game->m_worldTimer.m_active = 1;
    services.game = game.get();
    services.queue = &queue;
    SetGameServicesForTest(&services);
  }
  ~World() {
    SetGameServicesForTest(nullptr);
    game->m_gameAreas[0] = nullptr;
    b.reset();
    game.reset();
    dimmShutdownResources();
  }
  // On the area's object list (the sort takes in the pending adds).
  Actor* Place(int32_t x = 100, int32_t y = 100, uint8_t type = CAreaObject::kTypeDoor) {
    Actor* a = b->Place(std::make_unique<Actor>(type), x, y, 0);
    b->area->SortObjectsByY();
    a->m_bForcePass = 0;
    // The creation trigger goes, so that a test's own triggers are the only
    // ones pending.
    a->ClearTriggers();
    a->m_bNewTrigger = 0;
    return a;
  }
  // Names the object in the area's table of script names.
  void Name(CAreaObject* o, const char* name) {
    CGameVariable entry;
    entry.SetName(name);
    entry.m_intValue = o->m_id;
    b->area->m_scriptNames.SetVariable(entry);
  }

  const Bytes kInstant = ToBytes("IDS V1.0\n100 InstantA\n101 InstantB\n");
  const Bytes kNoDecode = ToBytes("IDS V1.0\n102 Undecoded\n");
  static Bytes ToBytes(const char* text) { return Bytes(text, text + std::strlen(text)); }

  std::unique_ptr<CMerGame> game;
  std::unique_ptr<AreaBuilder> b;
  RunAtOnce queue;
  GameServices services;
};

// A script of blocks, each a condition and one response of its actions.
struct Block {
  std::vector<CScriptTrigger> triggers;
  std::vector<uint16_t> actions;
};
CScript* MakeScript(const std::vector<Block>& blocks) {
  auto* s = new CScript(CResRef("TESTSCR"));
  for (const Block& block : blocks) {
    CScriptCondition c;
    for (const CScriptTrigger& t : block.triggers) c.AddTrigger(t);
    CScriptResponse r;
    r.m_weight = 1;
    for (uint16_t id : block.actions) r.AddAction(CScriptAction(id, CScriptObjectSpec::ANYONE, 0, 0, 0));
    CScriptResponseSet set;
    set.AddResponse(r);
    s->AddBlock(c, set);
  }
  return s;
}

// Sets the update counter so that the object's next due pass comes with
// its `n`-th update from now.
void DueIn(CScriptedObject& o, uint32_t n) {
  uint32_t base = 64;
  while (((static_cast<uint32_t>(o.m_id) ^ (base + n)) & 15) != 0) ++base;
  o.m_nUpdateCount = base;
}

TEST(ScriptScheduling, PassesAndTimerTicksArePhasedByTheObjectId) {
  World w;
  Actor o;
  o.m_id = 0x10005;
  auto* timer = new CScriptTimer{100, 9};
  o.m_timers.push_back(timer);
  std::vector<uint32_t> passes, ticks;
  for (int i = 0; i < 40; ++i) {
    const uint32_t before = o.m_nScriptPassCount;
    const int32_t left = o.m_timers.empty() ? 0 : o.m_timers[0]->m_nRemaining;
    o.AIUpdate();
    if (o.m_nScriptPassCount != before) passes.push_back(o.m_nUpdateCount);
    if (!o.m_timers.empty() && o.m_timers[0]->m_nRemaining != left) ticks.push_back(o.m_nUpdateCount);
  }
  // The first update is the fresh object's forced pass; then the counter's
  // low four bits are 5. Timers lose a unit when counter mod 15 = 6.
  EXPECT_EQ(passes, (std::vector<uint32_t>{1, 5, 21, 37}));
  EXPECT_EQ(ticks, (std::vector<uint32_t>{6, 21, 36}));
  EXPECT_EQ(o.m_timers[0]->m_nRemaining, 97);
  EXPECT_EQ(o.m_nUpdateCount2, 40u);

  // A timer with one unit left expires at its next step and raises 0x0022
  // with its id.
  o.m_timers[0]->m_nRemaining = 1;
  o.m_pendingTriggers.clear();
  o.m_nUpdateCount = 50;  // the next step is at 51
  o.AIUpdate();
  ASSERT_EQ(o.m_timers.size(), 0u);
  ASSERT_EQ(o.m_pendingTriggers.size(), 1u);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_id, 0x0022);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_param1, 9);
}

TEST(ScriptScheduling, APausedGamePassesAFreshObjectOnceAndRunsOnlyInstantChains) {
  World w;
  w.game->m_worldTimer.m_active = 0;
  Actor* o = w.Place();
  o->m_bForcePass = 1;
  for (int i = 0; i < 20; ++i) o->AIUpdate();
  EXPECT_EQ(o->m_nScriptPassCount, 1u);
  EXPECT_EQ(o->m_nUpdateCount, 1u);  // later paused updates do not count

  // Instant actions run one after another in one update; the first
  // ordinary one becomes current and waits for the game to run.
  o->Queue({kInstantA, kInstantB, kInstantA, 7, kInstantB});
  o->AIUpdate();
  EXPECT_EQ(o->ran, (std::vector<uint16_t>{kInstantA, kInstantB, kInstantA}));
  EXPECT_EQ(o->m_curAction.m_id, 7);
  o->AIUpdate();
  EXPECT_EQ(o->ran.size(), 3u);
  // Time runs: the ordinary action runs, then the instant one it hands over to.
  w.game->m_worldTimer.m_active = 1;
  o->AIUpdate();
  EXPECT_EQ(o->ran, (std::vector<uint16_t>{kInstantA, kInstantB, kInstantA, 7, kInstantB}));

  // A non-instant head stays unrun while paused, instant actions behind it too.
  w.game->m_worldTimer.m_active = 0;
  o->ran.clear();
  o->Queue({7, kInstantA});
  o->AIUpdate();
  EXPECT_TRUE(o->ran.empty());
  EXPECT_EQ(o->m_curAction.m_id, 7);
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{kInstantA}));
}

TEST(ScriptScheduling, ABusyDoorSkipsItsDuePassUntilATriggerArrives) {
  World w;
  Actor* door = w.Place();
  door->m_scripts[0] = MakeScript({{{CScriptTrigger(kHolds, 0), CScriptTrigger(kEvent, 0)}, {7}}});
  door->m_nSkippedPasses = 0;

  // Ten updates of a running action, one due pass among them: skipped,
  // no script level asked anything.
  door->Queue({kLong});
  DueIn(*door, 3);
  const uint32_t passes = door->m_nScriptPassCount;
  for (int i = 0; i < kLongRuns; ++i) door->AIUpdate();
  EXPECT_EQ(std::count(door->ran.begin(), door->ran.end(), kLong), kLongRuns);
  EXPECT_EQ(door->m_nScriptPassCount, passes + 1);
  EXPECT_EQ(door->m_nSkippedPasses, 1);
  EXPECT_EQ(door->asked, 0);

  // The same action again, with a trigger raised before the due pass: the
  // pass runs, queues the response, and the action gives way to it.
  door->ran.clear();
  door->Queue({kLong});
  DueIn(*door, 3);
  door->AIUpdate();
  door->AddTrigger(CScriptTrigger(kEvent, 0));
  door->AIUpdate();
  EXPECT_EQ(door->asked, 0);
  door->AIUpdate();
  EXPECT_EQ(door->asked, 1);
  EXPECT_EQ(door->m_nSkippedPasses, 0);
  EXPECT_EQ(door->m_nForcedPasses, 4);  // 5 for a pass that saw triggers, less this one
  EXPECT_TRUE(door->m_pendingTriggers.empty());
  EXPECT_EQ(door->m_nRunningBlock, 1);
  EXPECT_EQ(door->m_nRunningSlot, 0);
  // The action answered 1 with a response queued behind it: the bracket's
  // first action is current, the response behind it.
  EXPECT_EQ(door->ran, (std::vector<uint16_t>{kLong, kLong, kLong}));
  EXPECT_EQ(door->m_curAction.m_id, 86);
  EXPECT_EQ(door->QueuedIds(), (std::vector<uint16_t>{7, 86}));
  EXPECT_EQ(door->interrupted, (std::vector<uint16_t>{kLong}));
}

TEST(ScriptScheduling, ContinueJoinsLevelsAndTheStoredSlotIsTheWalksLast) {
  World w;
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::vector<uint16_t>>> slots;  // slot, the response's actions
    std::vector<uint16_t> queued;
    int16_t slot;
  };
  const std::vector<Case> cases = {
      {"continue at level 0, level 2 behind it", {{0, {36, 7}}, {2, {8}}}, {86, 36, 7, 8, 86}, 2},
      {"level 0 without continue ends the walk", {{0, {7}}, {2, {8}}}, {86, 7, 86}, 0},
      {"level 4 is slot 3", {{3, {9}}}, {86, 9, 86}, 3},
      {"continue with nothing behind ends at slot 6", {{1, {36, 7}}}, {86, 36, 7, 86}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* o = w.Place();
    for (const auto& [slot, actions] : c.slots) o->m_scripts[slot] = MakeScript({{{CScriptTrigger(kHolds, 0)}, actions}});
    o->ProcessScripts(0);
    EXPECT_EQ(o->QueuedIds(), c.queued);
    EXPECT_EQ(o->m_nRunningSlot, c.slot);
    EXPECT_EQ(o->m_nRunningBlock, 1);
    EXPECT_EQ(o->m_bResponseQueued, 1);
  }

  // Chosen again while it runs (same block, same slot): the queue stays.
  Actor* o = w.Place();
  o->m_scripts[0] = MakeScript({{{CScriptTrigger(kHolds, 0)}, {7, 8}}});
  o->ProcessScripts(0);
  CScriptAction next;
  o->SetCurrentAction(o->GetNextAction(next));
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{7, 8, 86}));
  o->ProcessScripts(0);
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{7, 8, 86}));
  // A creature's response has no brackets: its own state keeps the mark.
  Actor* c = w.Place(120, 100, CAreaObject::kTypeCreature);
  c->m_scripts[0] = MakeScript({{{CScriptTrigger(kHolds, 0)}, {7}}});
  c->ProcessScripts(0);
  EXPECT_EQ(c->QueuedIds(), (std::vector<uint16_t>{7}));
}

TEST(ScriptScheduling, SomeStatesEvaluateLevelZeroAlone) {
  World w;
  struct Case {
    const char* what;
    void (*set)(World&, Actor&);
  };
  const Case cases[] = {
      {"a party member with the party AI off",
       [](World& w, Actor& a) {
         w.game->m_portraitOrder[0] = a.m_id;
         w.game->m_nPartySize = 1;
         w.game->m_bPartyAI = 0;
       }},
      {"current action 27", [](World&, Actor& a) { a.m_curAction.m_id = 27; }},
      {"current action 87", [](World&, Actor& a) { a.m_curAction.m_id = 87; }},
      {"current action 23 with third number 1",
       [](World&, Actor& a) {
         a.m_curAction.m_id = 23;
         a.m_curAction.m_number3 = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Actor* o = w.Place();
    o->m_scripts[1] = MakeScript({{{CScriptTrigger(kHolds, 0)}, {8}}});
    o->AddTrigger(CScriptTrigger(kEvent, 0));
    c.set(w, *o);
    // Level 0 chooses nothing: level 1 is not asked, the triggers stay.
    o->ProcessScripts(0);
    EXPECT_TRUE(o->m_actionQueue.empty());
    EXPECT_EQ(o->asked, 0);
    EXPECT_EQ(o->m_pendingTriggers.size(), 1u);
    // What level 0 chooses is queued as slot 0, and the triggers go.
    o->m_scripts[0] = MakeScript({{{CScriptTrigger(kEvent, 0)}, {7}}});
    o->ProcessScripts(0);
    EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{86, 7, 86}));
    EXPECT_EQ(o->m_nRunningSlot, 0);
    EXPECT_TRUE(o->m_pendingTriggers.empty());
    w.game->m_portraitOrder[0] = -1;
    w.game->m_nPartySize = 0;
  }
  // The same object with the party AI on walks every level.
  Actor* o = w.Place();
  o->m_scripts[1] = MakeScript({{{CScriptTrigger(kHolds, 0)}, {8}}});
  w.game->m_bPartyAI = 1;
  o->ProcessScripts(0);
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{86, 8, 86}));
  o->ClearActions(0);
  o->ProcessScripts(1);  // asked for level 0 alone
  EXPECT_TRUE(o->m_actionQueue.empty());
}

TEST(ScriptScheduling, ABusyOrMarkedObjectKeepsItsTriggersForTheNextPass) {
  World w;
  Actor* o = w.Place();
  o->m_scripts[0] = MakeScript({{{CScriptTrigger(kEvent, 0)}, {7}}});
  o->AddTrigger(CScriptTrigger(kEvent, 0));
  for (auto set : {+[](Actor& a) { a.m_nActionStatus = 0; }, +[](Actor& a) { a.m_bNotInterruptible = 1; },
                   +[](Actor& a) { a.m_bScriptsOff = 1; }, +[](Actor& a) { a.m_bCutsceneControlled = 1; }}) {
    o->m_nActionStatus = CScriptedObject::kStatusDone;
    o->m_bNotInterruptible = o->m_bScriptsOff = o->m_bCutsceneControlled = 0;
    set(*o);
    o->ProcessScripts(0);
    EXPECT_TRUE(o->m_actionQueue.empty());
    EXPECT_EQ(o->m_pendingTriggers.size(), 1u);
  }
  // The trigger-less slot is evaluated all the same, its actions appended.
  o->m_scripts[CScriptedObject::kTriggerlessSlot] = MakeScript({{{}, {9}}});
  o->Queue({3});
  o->ProcessScripts(0);
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{3, 86, 9, 86}));
  EXPECT_EQ(o->m_pendingTriggers.size(), 1u);
}

TEST(ScriptScheduling, OverridesForwardToTheirObjectAndNobodyIsDropped) {
  World w;
  Actor* o = w.Place(100, 100);
  Actor* helper = w.Place(140, 100);
  w.Name(helper, "HELPER");
  auto forOther = [](uint16_t id, const char* name) {
    CScriptAction a(id, CScriptObjectSpec::ANYONE, 0, 0, 0);
    a.m_actor.m_name = name;
    return a;
  };
  o->AppendAction(forOther(7, "NOSUCHONE"));
  o->AppendAction(forOther(8, "HELPER"));
  o->Queue({9});
  CScriptAction next;
  // Both overrides are taken off in the same call; the next own action is the answer.
  EXPECT_EQ(o->GetNextAction(next).m_id, 9);
  EXPECT_TRUE(o->m_actionQueue.empty());
  EXPECT_EQ(w.queue.subtypes, (std::vector<uint8_t>{CNetMessageForwardAction::kSubtype}));
  ASSERT_EQ(helper->m_actionQueue.size(), 1u);
  const CScriptAction& got = *helper->m_actionQueue[0];
  EXPECT_EQ(got.m_id, 8);
  EXPECT_EQ(got.m_flags & CScriptedObject::kActionForwarded, CScriptedObject::kActionForwarded);
  EXPECT_TRUE(got.m_actor.m_name.IsEmpty());
  EXPECT_EQ(helper->m_bResponseQueued, 1);

  // A forwarded action clears what the target's own scripts queued but
  // keeps the forwarded ones before it; in a cut-scene the target falls
  // under its control.
  helper->Queue({3});
  w.game->m_nInteractionMode = CMerGame::kModeCutscene;
  o->AppendAction(forOther(4, "HELPER"));
  o->GetNextAction(next);
  EXPECT_EQ(helper->QueuedIds(), (std::vector<uint16_t>{8, 4}));
  EXPECT_EQ(helper->m_bCutsceneControlled, 1);
  w.game->m_nInteractionMode = CMerGame::kModeNormal;
  // An empty queue answers the no-action record.
  EXPECT_EQ(o->GetNextAction(next).m_id, 0);
}

TEST(ScriptScheduling, StatusesDecideTheNextActionAndOnlyUnfinishedOnesAreInterrupted) {
  World w;
  Actor* o = w.Place();
  o->answers = {{20, 0xFFFE}, {21, 0xFFFF}, {22, 0xFFFD}, {23, 0}, {24, 1}};
  // Replacing a failed action reports it; a done one is not reported.
  o->SetCurrentAction(CScriptAction(20, CScriptObjectSpec::ANYONE, 0, 0, 0));
  o->DispatchAction();
  o->SetCurrentAction(CScriptAction(21, CScriptObjectSpec::ANYONE, 0, 0, 0));
  EXPECT_EQ(o->interrupted, (std::vector<uint16_t>{20}));
  o->DispatchAction();
  o->SetCurrentAction(CScriptAction(23, CScriptObjectSpec::ANYONE, 0, 0, 0));
  EXPECT_EQ(o->interrupted, (std::vector<uint16_t>{20}));

  // Each ending code takes the next action in the same run; the failed
  // and the ended one are reported as they are replaced.
  for (uint16_t ending : {20, 21, 22}) {
    o->Queue({ending, 7});
    CScriptAction next;
    o->SetCurrentAction(o->GetNextAction(next));
    o->RunCurrentAction();
    EXPECT_EQ(o->m_curAction.m_id, 7) << ending;
    EXPECT_EQ(o->m_nActionStatus, CScriptedObject::kStatusDone) << ending;
    o->RunCurrentAction();
  }
  // 0 keeps running whatever is queued; 1 gives way only to a response
  // queued after it became current.
  o->Queue({23});
  CScriptAction next;
  o->SetCurrentAction(o->GetNextAction(next));
  o->Queue({7});
  o->m_bResponseQueued = 1;
  o->RunCurrentAction();
  EXPECT_EQ(o->m_curAction.m_id, 23);
  EXPECT_EQ(o->m_nActionRunCount, 1);
  o->SetCurrentAction(CScriptAction(24, CScriptObjectSpec::ANYONE, 0, 0, 0));
  o->RunCurrentAction();
  EXPECT_EQ(o->m_curAction.m_id, 24);
  o->m_bResponseQueued = 1;
  o->RunCurrentAction();
  EXPECT_EQ(o->m_curAction.m_id, 7);
  EXPECT_EQ(o->interrupted, (std::vector<uint16_t>{20, 20, 22, 23, 24}));
}

TEST(ScriptScheduling, ABecomingCurrentActionResolvesItsObjectsUnlessListedNoDecode) {
  World w;
  Actor* o = w.Place();
  CScriptObjectSpec myself;
  myself.SetIdentifiers(1, 0, 0, 0, 0);  // the object function Myself
  o->SetCurrentAction(CScriptAction(7, myself, 0, 0, 0));
  EXPECT_EQ(o->m_curAction.m_target.m_Instance, o->m_id);
  o->SetCurrentAction(CScriptAction(102, myself, 0, 0, 0));
  EXPECT_EQ(o->m_curAction.m_target.m_Instance, -1);
  EXPECT_EQ(o->m_curAction.m_target.m_Identifiers[0], 1);
  // No action forgets the running response.
  o->m_nRunningResponse = o->m_nRunningBlock = o->m_nRunningSlot = 2;
  o->SetCurrentAction(CScriptedObject::NoAction());
  EXPECT_EQ(o->m_nRunningBlock, -1);
  EXPECT_EQ(o->m_nRunningSlot, -1);
}

TEST(ScriptScheduling, RunInstantActionsCountsTheChain) {
  World w;
  w.game->m_worldTimer.m_active = 0;
  Actor* o = w.Place();
  o->answers = {{kInstantB, 1}};
  o->Queue({kInstantA, kInstantB, kInstantA});
  EXPECT_EQ(o->RunInstantActions(), 2);  // stops at the one still running
  EXPECT_EQ(o->m_curAction.m_id, kInstantB);
  EXPECT_EQ(o->QueuedIds(), (std::vector<uint16_t>{kInstantA}));
}

TEST(ScriptScheduling, ASessionKeepsTheRecordedObjectsInStep) {
  World w;
  CMultiplayerSession session;
  session.m_bSessionActive = 1;
  session.m_bHosting = 1;
  w.services.session = &session;
  SetGameServicesForTest(&w.services);
  Actor* o = w.Place();
  Actor* peer = w.Place(140, 100);
  const CScriptObjectSpec who(2, 0, 0, 0, 0, 0, 0, peer->m_id);

  // The host sends on every 5th call while time runs: the first call sends
  // what changed, the next four do not.
  o->RememberedObject(2) = who;  // recorded object 13, kind 6
  o->RememberedObject(1) = who;  // recorded object 10, its own message
  o->SyncTriggerObjects();
  EXPECT_EQ(w.queue.subtypes, (std::vector<uint8_t>{CNetMessageSetLastAttacker::kSubtype,
                                                    CNetMessageSetTriggerObject::kSubtype}));
  EXPECT_TRUE(o->SentObject(2).IsSameIdentity(who));
  o->RememberedObject(7) = who;  // recorded object 16
  for (int i = 0; i < 4; ++i) o->SyncTriggerObjects();
  EXPECT_EQ(w.queue.subtypes.size(), 2u);
  o->SyncTriggerObjects();
  EXPECT_EQ(w.queue.subtypes.size(), 3u);
  // Paused, every call sends; nothing changed, nothing goes.
  w.game->m_worldTimer.m_active = 0;
  o->RememberedObject(9) = who;  // recorded object 18
  o->SyncTriggerObjects();
  EXPECT_EQ(w.queue.subtypes.size(), 4u);
  o->SyncTriggerObjects();
  EXPECT_EQ(w.queue.subtypes.size(), 4u);

  // The messages set the recorded object of their kind on the target.
  CNetMessageSetTriggerObject(std::make_unique<CScriptObjectSpec>(who), 151, peer->m_id, o->m_id).Run();
  CNetMessageSetTriggerObject(std::make_unique<CScriptObjectSpec>(who), 0x401C, peer->m_id, o->m_id).Run();
  CNetMessageSetLastAttacker(peer->m_id, o->m_id, std::make_unique<CScriptObjectSpec>(who)).Run();
  EXPECT_TRUE(peer->RememberedObject(12).IsSameIdentity(who));  // object 49
  EXPECT_TRUE(peer->RememberedObject(9).IsSameIdentity(who));   // object 18
  EXPECT_TRUE(peer->RememberedObject(1).IsSameIdentity(who));   // object 10
  EXPECT_TRUE(peer->RememberedObject(2).IsSameIdentity(CScriptObjectSpec::NOONE));
  // A kind without a slot of its own (event 500) takes the shared tenth
  // one, and the last-sent copy follows, so the peer does not send it back.
  EXPECT_TRUE(peer->RememberedObject(8).IsSameIdentity(CScriptObjectSpec::NOONE));
  CNetMessageSetTriggerObject(std::make_unique<CScriptObjectSpec>(who), 500, peer->m_id, o->m_id).Run();
  EXPECT_TRUE(peer->RememberedObject(8).IsSameIdentity(who));  // object 17
  EXPECT_TRUE(peer->SentObject(8).IsSameIdentity(who));

  // An object another machine controls runs no AI here.
  peer->m_remotePlayerId = 3;
  peer->Queue({7});
  peer->AIUpdate();
  EXPECT_TRUE(peer->ran.empty());
  EXPECT_EQ(peer->m_nUpdateCount, 0u);
  peer->m_remotePlayerId = 0;
  w.services.session = nullptr;
  SetGameServicesForTest(&w.services);
}

}  // namespace
// The scheduling's own lines while a test runs (the program's log goes to
// SDL's output function).
class LogLines {
 public:
  LogLines() {
    SDL_LogGetOutputFunction(&oldOutput_, &oldData_);
    SDL_LogSetOutputFunction(
        [](void* self, int, SDL_LogPriority, const char* m) {
          if (std::strncmp(m, "Script ", 7) == 0) static_cast<LogLines*>(self)->lines.push_back(m);
        },
        this);
  }
  ~LogLines() { SDL_LogSetOutputFunction(oldOutput_, oldData_); }
  bool Has(const std::string& text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l == text; });
  }
  bool HasLike(const std::string& start, const std::string& end) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.size() >= start.size() + end.size() && l.compare(0, start.size(), start) == 0 &&
             l.compare(l.size() - end.size(), end.size(), end) == 0;
    });
  }
  std::vector<std::string> lines;

 private:
  SDL_LogOutputFunction oldOutput_ = nullptr;
  void* oldData_ = nullptr;
};

TEST(ScriptScheduling, ThePassLogNamesPassesResponsesAndStatusesOnlyWhileSwitchedOn) {
  World w;
  Actor* o = w.Place();
  o->m_objectSpec.m_name = "Gate";
  o->m_scripts[0] = MakeScript({{{CScriptTrigger(kEvent, 0)}, {7}}});
  o->answers[7] = CScriptedObject::kStatusFailed;
  // A trigger, its due pass, and the response's three actions run out.
  const auto answer = [&] {
    o->AddTrigger(CScriptTrigger(kEvent, 0));
    DueIn(*o, 1);
    for (int i = 0; i < 3; ++i) o->AIUpdate();
  };
  LogLines log;
  ASSERT_FALSE(SetScriptPassLog(false));
  answer();
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];

  SetScriptPassLog(true);
  answer();
  const std::string who = "object " + std::to_string(o->m_id) + " (Gate)";
  const uint32_t passAt = o->m_nUpdateCount - 2;
  EXPECT_TRUE(log.Has("Script pass: " + who + ", update " + std::to_string(passAt) + ", 1 pending triggers"));
  // The response number is the response set's own; the slot and block are the pass's.
  EXPECT_TRUE(log.HasLike("Script response: " + who + ", slot 0 block 1 response ", ", 1 actions"));
  EXPECT_TRUE(log.Has("Script action: " + who + ", action 86 status 0xFFFF"));
  EXPECT_TRUE(log.Has("Script action: " + who + ", action 7 status 0xFFFE"));
  // The idle object's no-action runs every update and says nothing.
  for (const std::string& l : log.lines) EXPECT_EQ(l.find("action 0 "), std::string::npos) << l;

  // A busy object's skipped pass says which action runs (the passes forced
  // after the triggers are spent first).
  log.lines.clear();
  o->m_nForcedPasses = 0;
  o->Queue({kLong});
  o->AIUpdate();
  DueIn(*o, 1);
  o->AIUpdate();
  EXPECT_TRUE(log.Has("Script pass: " + who + ", update " + std::to_string(o->m_nUpdateCount) +
                      ", skipped (action 5 runs)"))
      << (log.lines.empty() ? "" : log.lines[0]);
  SetScriptPassLog(false);
}

}  // namespace vortan::testing
