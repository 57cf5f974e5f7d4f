// The scripted object: construction, the queue, script slots, trigger recording, timers and the runners.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ai/ScriptRunner.h"
#include "ai/ScriptTestSupport.h"
#include "ai/ScriptedObject.h"
#include "area/objects/GameDoor.h"
#include "framework/core/Random.h"
#include "creature/GameSprite.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"

namespace vortan::testing {
namespace {

// Records what the base reports to its kinds.
class Probe : public TestScripted {
 public:
  using TestScripted::TestScripted;
  void OnAutoPause(uint32_t reason) override { pauses.push_back(reason); }
  void OnActionInterrupted(const CScriptAction& a) override { interrupted.push_back(a.m_id); }
  std::vector<uint32_t> pauses;
  std::vector<uint16_t> interrupted;
};

// Takes over each posted message and keeps it unrun, so a test can inspect it or call its Run by
// hand.
class RecordingQueue : public CNetMessageQueue {
 public:
  int32_t Add(std::unique_ptr<CNetMessage> m, int32_t) override { messages.push_back(std::move(m)); return 1; }
  std::vector<std::unique_ptr<CNetMessage>> messages;
};

// The object's posts land in a recording queue while it lives.
class QueueScope {
 public:
  // Members are initialised before this body runs, so the installed services already point at the
  // queue.
  QueueScope() { vortan::SetGameServicesForTest(&services); }
  // This body runs before the members are destroyed, so the global pointer does not outlive what
  // it points at.
  ~QueueScope() { vortan::SetGameServicesForTest(nullptr); }
  RecordingQueue queue;
  vortan::GameServices services{.queue = &queue};
};

// The forwarded flag decides whether ClearActions(1) keeps the action.
CScriptAction Action(uint16_t id, bool forwarded = false) {
  CScriptAction a;
  a.m_id = id;
  if (forwarded) a.m_flags |= CScriptedObject::kActionForwarded;
  return a;
}

std::vector<uint16_t> QueueIds(const CScriptedObject& o) {
  std::vector<uint16_t> ids;
  for (const CScriptAction* a : o.m_actionQueue) ids.push_back(a->m_id);
  return ids;
}

// who becomes the instance of the trigger's object, and number the value that attack and hit
// triggers leave in m_nLastTriggerValue.
CScriptTrigger From(uint16_t id, int32_t who, int32_t number = 0) {
  return CScriptTrigger(id, CScriptObjectSpec(4, 0, 0, 0, 0, 0, 0, who), number);
}

TEST(ScriptedObject, StartsIdleWithItsCreationTriggerAndRandomStarts) {
  vortan::SeedRand15(77);
  // These two lines repeat the constructor's draws in the same order. Scaling a 15-bit draw by 15
  // and shifting by 15 gives 0 to 14: a draw of 16384 gives 245760 >> 15 = 7.
  const int32_t skipped = (int32_t(vortan::Rand15()) * 15) >> 15;
  const int32_t random = (int32_t(vortan::Rand15()) * 32767) >> 15;
  // The same seed again, so the constructor gets the draws just used for the prediction.
  vortan::SeedRand15(77);
  CScriptedObject o;
  EXPECT_EQ(o.GetObjectType(), CAreaObject::kTypeAnyScripted);
  ASSERT_EQ(o.m_pendingTriggers.size(), 1u);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_id, CScriptedObject::kTriggerCreated);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_param1, 0);
  EXPECT_EQ(o.m_bNewTrigger, 1);
  EXPECT_EQ(o.m_bForcePass, 1);
  EXPECT_EQ(o.m_curAction.m_id, 0);
  EXPECT_EQ(o.m_nActionStatus, CScriptedObject::kStatusDone);
  EXPECT_EQ(o.m_nSkippedPasses, skipped);
  EXPECT_EQ(o.m_nRandom, random);
  EXPECT_EQ(o.m_nRunningSlot, -1);
  // Remembered and sent objects are numbered from 1, with kRememberedObjects itself a valid
  // number.
  for (int n = 1; n <= CScriptedObject::kRememberedObjects; ++n) {
    EXPECT_TRUE(o.RememberedObject(n).IsSameIdentity(CScriptObjectSpec::NOONE)) << n;
    EXPECT_TRUE(o.SentObject(n).IsSameIdentity(CScriptObjectSpec::NOONE)) << n;
  }
  // Sight: 14 units of 32 pixels, the options' ranges, the two tables.
  EXPECT_EQ(o.GetSightRadius(), 448);
  EXPECT_EQ(o.GetVisualRange(), 448);
  // Hearing counts 48 pixels for each of the 14 units, 672 in all, against 32 for sight.
  EXPECT_EQ(o.GetAudibleRange(), 14 * 48);
  EXPECT_EQ(o.GetVisibleTerrainTable()[8], 5);
  EXPECT_EQ(o.GetTerrainTable()[8], 0xFF);
  EXPECT_EQ(o.GetTerrainTable()[0], 0xFF);
}

TEST(ScriptedObject, QueueOperationsKeepCopiesInOrder) {
  Probe o;
  CScriptAction a = Action(5);
  o.AppendAction(a);
  a.m_id = 99;  // the queue holds its own copy
  o.AppendAction(Action(7, true));
  o.InsertActionAtFront(Action(3));
  o.AppendAction(Action(8));
  o.AppendAction(Action(9, true));
  EXPECT_EQ(QueueIds(o), (std::vector<uint16_t>{3, 5, 7, 8, 9}));
  o.m_nRunningResponse = o.m_nRunningBlock = o.m_nRunningSlot = 2;
  // Forwarded actions stay, in their order; the running response goes.
  o.ClearActions(1);
  EXPECT_EQ(QueueIds(o), (std::vector<uint16_t>{7, 9}));
  EXPECT_EQ(o.m_nRunningResponse, -1);
  EXPECT_EQ(o.m_nRunningBlock, -1);
  EXPECT_EQ(o.m_nRunningSlot, -1);
  // With 0 the forwarded actions go as well.
  o.ClearActions(0);
  EXPECT_TRUE(o.m_actionQueue.empty());

  // Stopping: queue and triggers emptied; an action that ran and did not
  // finish is reported.
  o.AppendAction(Action(4));
  o.m_curAction = Action(23);
  o.m_nActionStatus = CScriptedObject::kStatusYielding;
  o.StopAll(0);
  EXPECT_TRUE(o.m_actionQueue.empty());
  EXPECT_TRUE(o.m_pendingTriggers.empty());
  // Only the current action is reported; the queued 4 was never started and goes silently.
  EXPECT_EQ(o.interrupted, (std::vector<uint16_t>{23}));
  // Id 0 with a done status marks the object idle, which is why the second StopAll has nothing to
  // report.
  EXPECT_EQ(o.m_curAction.m_id, 0);
  EXPECT_EQ(o.m_nActionStatus, CScriptedObject::kStatusDone);
  o.StopAll(0);  // nothing ran: nothing reported
  EXPECT_EQ(o.interrupted.size(), 1u);
}

TEST(ScriptedObject, ScriptLevelsMapToSlotsAndAreAnnounced) {
  QueueScope scope;
  CGameDoor door;
  door.m_id = 42;
  // Level -> slot; level 3 and levels outside 0..7 have none.
  const int slots[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, -1}, {4, 3}, {5, 4}, {6, 5}, {7, 6}, {8, -1}, {-1, -1}};
  for (const auto& [level, slot] : slots) EXPECT_EQ(CScriptedObject::ScriptSlotOfLevel(level), slot) << level;
  // Seven levels fill slots 0 to 6. No level leads to slot 7, so it stays null.
  for (int level : {0, 1, 2, 4, 5, 6, 7}) door.SetScript(int16_t(level), new CScript(CResRef("S")));
  CScript* before[CScriptedObject::kScriptSlots];
  std::copy(std::begin(door.m_scripts), std::end(door.m_scripts), before);
  EXPECT_EQ(door.m_scripts[7], nullptr);
  // Messages posted by the seven calls above are dropped, so the one counted below belongs to
  // level 3.
  scope.queue.messages.clear();
  door.SetScript(3, new CScript(CResRef("THREE")));
  for (int i = 0; i < CScriptedObject::kScriptSlots; ++i) EXPECT_EQ(door.m_scripts[i], before[i]) << i;
  // The message still goes out for level 3.
  ASSERT_EQ(scope.queue.messages.size(), 1u);
  auto* sent = dynamic_cast<CNetMessageSetScript*>(scope.queue.messages[0].get());
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(sent->m_level, 3);
  EXPECT_EQ(sent->m_target, 42);
  EXPECT_EQ(sent->m_script, CResRef("THREE"));
  // A null script empties the slot.
  door.SetScript(7, nullptr);
  // Level 7 is slot 6, because level 3 takes no slot and the levels above it move down by one.
  EXPECT_EQ(door.m_scripts[6], nullptr);
}

TEST(ScriptedObject, EventTriggersRecordTheirObjectOnce) {
  FakeWorld world;
  Probe& o = *world.Add(10, std::make_unique<Probe>());
  // The constructor's creation trigger goes first, so index 0 below is the attack.
  o.m_pendingTriggers.clear();
  o.AddTrigger(From(CScriptedObject::kTriggerAttacked, 77, 5));
  CScriptObjectSpec first = o.m_recordedObject10;
  EXPECT_EQ(first.m_Instance, 77);
  EXPECT_EQ(o.m_nLastTriggerValue, 5);
  // The mark is set on the stored trigger; a trigger that carries it is not recorded a second
  // time.
  EXPECT_EQ(o.m_pendingTriggers[0]->m_flags & CScriptedObject::kTriggerRecorded, CScriptedObject::kTriggerRecorded);
  // The same attacker again changes nothing; both stay pending.
  o.AddTrigger(From(CScriptedObject::kTriggerAttacked, 77, 6));
  EXPECT_TRUE(o.m_recordedObject10.IsSameIdentity(first));
  EXPECT_EQ(o.m_nLastTriggerValue, 6);
  EXPECT_EQ(o.m_pendingTriggers.size(), 2u);
  // The pause is asked for on each attack, even when the recorded object is unchanged.
  EXPECT_EQ(o.pauses, (std::vector<uint32_t>{2, 2}));

  // Hit: the value, reason 4, object 15.
  o.AddTrigger(From(CScriptedObject::kTriggerHit, 78, 9));
  EXPECT_EQ(o.m_recordedObject15.m_Instance, 78);
  EXPECT_EQ(o.m_nLastTriggerValue, 9);
  EXPECT_EQ(o.pauses.back(), 4u);

  // The other recording ids; an id without a field records nothing.
  const std::pair<uint16_t, CScriptObjectSpec CScriptedObject::*> table[] = {
      {3, &CScriptedObject::m_recordedObject16},  {6, &CScriptedObject::m_recordedObject13},
      {7, &CScriptedObject::m_recordedObject19},  {47, &CScriptedObject::m_recordedObject20},
      {151, &CScriptedObject::m_recordedObject49}};
  // Incremented before use, so id 3 records instance 101 and id 151, the fifth, records 105.
  int32_t who = 100;
  for (const auto& [id, field] : table) {
    o.AddTrigger(From(id, ++who));
    EXPECT_EQ((o.*field).m_Instance, who) << id;
  }
  o.AddTrigger(From(75, 200));
  EXPECT_TRUE(o.m_recordedObject94.IsSameIdentity(CScriptObjectSpec::NOONE));

  // A trigger already marked recorded is only kept.
  CScriptTrigger marked = From(3, 300);
  marked.m_flags = CScriptedObject::kTriggerRecorded;
  o.AddTrigger(marked);
  // Still 101 from the table above: the mark kept instance 300 out.
  EXPECT_EQ(o.m_recordedObject16.m_Instance, 101);
}

TEST(ScriptedObject, PartyMembersDoNotRecordEachOthersBlows) {
  FakeWorld world;
  // Objects 10 and 11 are both in the portraits. Number 11 has no object in the world, so
  // membership goes by id.
  world.portraits[0] = 10;
  world.portraits[3] = 11;
  Probe& o = *world.Add(10, std::make_unique<Probe>());
  o.AddTrigger(From(CScriptedObject::kTriggerAttacked, 11, 3));
  // The value is taken even from a party member; only the object is left out.
  EXPECT_EQ(o.m_nLastTriggerValue, 3);
  EXPECT_TRUE(o.m_recordedObject10.IsSameIdentity(CScriptObjectSpec::NOONE));
  o.AddTrigger(From(CScriptedObject::kTriggerAttacked, 12, 4));  // a stranger is recorded
  EXPECT_EQ(o.m_recordedObject10.m_Instance, 12);
}

TEST(ScriptedObject, ADeadAttackerIsNotRecordedAndListedTriggersRecordObject17) {
  CMerGame game;
  // The list names ids 3 and 2 but not 6. That is why 3 also fills object 17 below while 6 leaves
  // 88 there.
  game.m_triggerObjects.LoadText("IDS V1.0\n3 SEEN\n2 HURT\n", true);
  FakeWorld world;
  Probe& o = *world.Add(10, std::make_unique<Probe>());
  CGameSprite* dead = world.Add(77, std::make_unique<CGameSprite>());
  // Both stat blocks get the state, so the creature counts as dead whichever is read.
  dead->m_derivedStats.m_nState = dead->m_tempStats.m_nState = 0x800;
  o.AddTrigger(From(CScriptedObject::kTriggerAttacked, 77, 5));
  EXPECT_EQ(o.pauses, (std::vector<uint32_t>{2}));  // the pause is asked first
  EXPECT_EQ(o.m_nLastTriggerValue, 0);
  EXPECT_TRUE(o.m_recordedObject10.IsSameIdentity(CScriptObjectSpec::NOONE));
  EXPECT_EQ(o.m_pendingTriggers.size(), 2u);  // it stays pending all the same
  // An id the list names records its object as object 17 too.
  o.AddTrigger(From(3, 88));
  EXPECT_EQ(o.m_recordedObject16.m_Instance, 88);
  EXPECT_EQ(o.m_recordedObject17.m_Instance, 88);
  o.AddTrigger(From(6, 89));
  EXPECT_EQ(o.m_recordedObject17.m_Instance, 88);
}

TEST(ScriptedObject, PendingRecordsAreMarkedAndClearedTriggersRecordFirst) {
  FakeWorld world;
  Probe& o = *world.Add(10, std::make_unique<Probe>());
  auto* raw = new CScriptTrigger(From(CScriptedObject::kTriggerHit, 55, 8));
  o.m_pendingTriggers.push_back(raw);  // raised without recording
  // ClearTriggers has to record unmarked triggers before dropping them, or the hit's object and
  // value would be lost.
  o.ClearTriggers();
  EXPECT_TRUE(o.m_pendingTriggers.empty());
  EXPECT_EQ(o.m_recordedObject15.m_Instance, 55);
  EXPECT_EQ(o.m_nLastTriggerValue, 8);
  // The creation trigger was pending as well and asked for no pause.
  EXPECT_EQ(o.pauses, (std::vector<uint32_t>{4}));
}

TEST(ScriptedObject, PendingTriggersAreCappedOldestFirst) {
  CScriptedObject o;
  // With the creation trigger this raises kMaxPendingTriggers + 4 triggers, so the four oldest are
  // dropped and the values left run from 4 to kMaxPendingTriggers + 3.
  for (int32_t i = 1; i <= int32_t(CScriptedObject::kMaxPendingTriggers) + 3; ++i) o.AddTrigger(CScriptTrigger(9, i));
  ASSERT_EQ(o.m_pendingTriggers.size(), CScriptedObject::kMaxPendingTriggers);
  // The creation trigger and the first three went.
  EXPECT_EQ(o.m_pendingTriggers[0]->m_param1, 4);
  EXPECT_EQ(o.m_pendingTriggers[o.m_pendingTriggers.size() - 1]->m_param1,
            int32_t(CScriptedObject::kMaxPendingTriggers) + 3);
  EXPECT_TRUE(o.m_bTriggerCapLogged);
}

TEST(ScriptedObject, TimersExpireIntoTriggersAndTimeJumpsCountUnits) {
  CScriptedObject o;
  o.m_pendingTriggers.clear();
  // Each timer holds the units left and its number. One unit ends timer 7 and leaves timer 8 with
  // 4.
  o.m_timers.push_back(new CScriptTimer{1, 7});
  o.m_timers.push_back(new CScriptTimer{5, 8});
  o.UpdateTimers(1);
  ASSERT_EQ(o.m_timers.size(), 1u);
  ASSERT_EQ(o.m_pendingTriggers.size(), 1u);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_id, CScriptedObject::kTriggerTimerExpired);
  EXPECT_EQ(o.m_pendingTriggers[0]->m_param1, 7);
  // 44 ticks are two units; the floating text is forgotten.
  o.m_nFloatingTextId = 12;
  EXPECT_TRUE(o.AdvanceTime(44));
  EXPECT_EQ(o.m_timers[0]->m_nRemaining, 2);
  EXPECT_EQ(o.m_nFloatingTextId, -1);
  // Timer 8 has 2 units left, so 30 ticks must be worth at least two.
  EXPECT_TRUE(o.AdvanceTime(30));
  EXPECT_TRUE(o.m_timers.empty());
  EXPECT_EQ(o.m_pendingTriggers[1]->m_param1, 8);
}

TEST(ScriptedObject, TheAddTriggerMessageRaisesTheTriggerOnItsTarget) {
  CObjectRegistry::ResetStatics();
  // The installation is global, so it is removed again at the end of the test.
  vortan::InstallScriptMessageRuns();
  auto* door = new CGameDoor();
  int32_t id = -1;
  CObjectRegistry::Add(id, door);
  // Add writes the new id through its reference; -1 left in place means that no id was given.
  ASSERT_NE(id, -1);
  door->m_id = id;
  door->m_pendingTriggers.clear();
  CNetMessageAddTrigger(id, id, 0x70, 3, id).Run();
  CNetMessageAddTrigger(id + 1000, id, 0x70, 3, -1).Run();  // no such target: nothing
  ASSERT_EQ(door->m_pendingTriggers.size(), 1u);
  EXPECT_EQ(door->m_pendingTriggers[0]->m_id, 0x70);
  EXPECT_EQ(door->m_pendingTriggers[0]->m_param1, 3);
  EXPECT_EQ(door->m_pendingTriggers[0]->m_object.m_Instance, id);
  // A door answers its bounding rectangle, a plain object does not.
  door->m_closedBounds = CRect(1, 2, 30, 40);
  CRect box;
  EXPECT_TRUE(door->GetBoundingRect(box));
  EXPECT_EQ(box.right, 30);
  CScriptedObject plain;
  EXPECT_FALSE(plain.GetBoundingRect(box));
  vortan::RemoveScriptMessageRuns();
  // The door leaves the registry before it is deleted, so no entry points at freed memory.
  CObjectRegistry::Remove(id);
  delete door;
  CObjectRegistry::ResetStatics();
}

TEST(ScriptedObject, ACreatureRenewsItsReactionBaseEvery3600Ticks) {
  CMerGame game;
  vortan::InstallScriptMessageRuns();
  QueueScope scope;
  auto* c = new CGameSprite();
  int32_t id = -1;
  CObjectRegistry::Add(id, c);
  ASSERT_NE(id, -1);
  c->m_id = id;
  c->m_nReactionBase = 3;
  // The renewal needs time / 4 to be a multiple of 900. 3599 and 3604 lie on either side of 3600
  // and miss it.
  for (uint32_t time : {3599u, 3604u}) {  // 899 and 901 when quartered
    game.m_worldTimer.m_gameTime = time;
    c->RecordTriggerObjects();
  }
  EXPECT_TRUE(scope.queue.messages.empty());
  // Dividing by 4 drops the remainder, so 7200 to 7203 all count as 1800 and the renewal does not
  // need the exact tick.
  game.m_worldTimer.m_gameTime = 7203;  // 7203 / 4 is 1800
  c->RecordTriggerObjects();
  ASSERT_EQ(scope.queue.messages.size(), 1u);
  // The recording queue never runs messages, so the test runs this one itself; the base then goes
  // from 3 to 11.
  scope.queue.messages[0]->Run();
  EXPECT_EQ(c->m_nReactionBase, 11);
  vortan::RemoveScriptMessageRuns();
  CObjectRegistry::Remove(id);
  delete c;
}

TEST(ScriptRunner, TheTwoFormsAndWhatLeavingAnAreaDoes) {
  CObjectRegistry::ResetStatics();
  CScriptRunner* area = CScriptRunner::CScriptRunnerArea();
  CScriptRunner* game = CScriptRunner::CScriptRunnerGame();
  ASSERT_NE(area, nullptr);
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(area->GetObjectType(), CAreaObject::kTypeAreaScriptRunner);
  EXPECT_EQ(game->GetObjectType(), CAreaObject::kTypeGameScriptRunner);
  CAreaObject* found = nullptr;
  // The factory has already registered the runner, since the test never adds it.
  EXPECT_EQ(CObjectRegistry::Lookup(game->m_id, found), CObjectRegistry::kFound);
  EXPECT_EQ(found, game);
  // Starts at 0 so that 0xFFFFFFFF proves GetHoverText wrote it.
  uint32_t strref = 0;
  EXPECT_TRUE(area->GetHoverText(strref, 0, 0));
  EXPECT_EQ(strref, 0xFFFFFFFFu);
  area->SetSlotScript(CScriptRunner::kAreaScriptSlot, CResRef("AREASCR"));
  EXPECT_EQ(area->GetScriptResRef(), CResRef("AREASCR"));
  // The game runner survives leaving an area; the area runner is gone.
  const int32_t gameId = game->m_id, areaId = area->m_id;
  game->RemoveFromArea();
  EXPECT_EQ(CObjectRegistry::Lookup(gameId, found), CObjectRegistry::kFound);
  area->RemoveFromArea();
  EXPECT_NE(CObjectRegistry::Lookup(areaId, found), CObjectRegistry::kFound);
  // Only the game runner is left for the test to unregister and delete.
  CObjectRegistry::Remove(gameId);
  delete game;
  CObjectRegistry::ResetStatics();
}

}  // namespace
}  // namespace vortan::testing
