// The creature's AI update: its personal clock, its script-pass schedule, paused orders and the notices of replaced actions.
#include <gtest/gtest.h>

#include <tuple>

#include "actions/ActionMessages.h"
#include "actions/ActionsFixture.h"
#include "framework/core/ProcessContext.h"

namespace vortan::testing {
namespace {

// The clock never steps over the value where (clock mod 100) equals (ID mod
// 100): at double speed it steps onto it, at half speed it leaves it at once.
TEST(CreaturePersonalClock, RunsAtTheCreatureSpeedWithoutSkippingItsPhase) {
  struct Case {
    uint32_t state;
    uint32_t clock;
    std::vector<uint32_t> expected;  // after updates 1, 2, ...
  } cases[] = {
      {0, 13, {14, 15, 16, 17}},
      {0x10000, 10, {12, 14, 15, 17, 19}},
      {0x8000, 13, {13, 14, 14, 15, 16, 17, 17, 18}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    CGameSprite s;
    s.m_id = 215;  // 15 mod 100
    s.m_derivedStats.m_nState = c.state;
    s.m_nUpdateCount2 = c.clock;
    s.m_nUpdateCount = 0;
    std::vector<uint32_t> got;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      ++s.m_nUpdateCount;
      s.AdvancePersonalClock();
      got.push_back(s.m_nUpdateCount2);
    }
    EXPECT_EQ(got, c.expected);
  }
}

// Runs the schedule over `updates` updates and answers how many passes
// evaluated the level-0 script.
int EvaluatedPasses(AICreature& c, uint32_t updates) {
  const int before = c.Asked(kLevel0Trigger);
  for (uint32_t u = 1; u <= updates; ++u) {
    c.m_nUpdateCount += 1;
    c.ScheduleScriptPass();
  }
  return c.Asked(kLevel0Trigger) - before;
}

TEST(CreatureScriptSchedule, BusyCreaturesOffScreenSkipUpToFifteenDuePasses) {
  ActionsWorld w;
  w.w->b.area->m_nViewWidth = w.w->b.area->m_nViewHeight = 100;
  AICreature* on = w.Make(50, 50);
  AICreature* off = w.Make(500, 400);
  for (AICreature* c : {on, off}) {
    // Without the creation trigger, which keeps forcing passes while no
    // script takes it.
    c->ClearTriggers();
    c->m_bNewTrigger = 0;
    c->m_scripts[0] = OneTriggerScript(kLevel0Trigger);
    c->SetCurrentAction(Action(kLong));
    c->m_nActionStatus = CScriptedObject::kStatusYielding;
    c->m_nSkippedPasses = 0;  // the count starts at a random value
  }
  // On screen: an explored cell inside the view; the other's cell is not
  // explored.
  CAreaVisionMap& vision = w.w->b.area->m_visionMap;
  vision.SetCell(vision.GetCellIndex(on->m_pos), CAreaVisionMap::kExplored);
  vision.SetCell(vision.GetCellIndex(off->m_pos), 0);
  ASSERT_EQ(on->IsOnScreen(0), 1);
  ASSERT_EQ(off->IsOnScreen(0), 0);
  // 32 due passes: on screen every one is evaluated, off screen the 16th
  // and the 32nd.
  EXPECT_EQ(EvaluatedPasses(*on, 16 * 32), 32);
  EXPECT_EQ(EvaluatedPasses(*off, 16 * 32), 2);
  // A new trigger is looked at with the next due pass.
  EXPECT_EQ(EvaluatedPasses(*off, 16), 0);
  off->m_bNewTrigger = 1;
  EXPECT_EQ(EvaluatedPasses(*off, 16), 1);
  // An idle creature is never busy.
  off->SetCurrentAction(Action(0));
  EXPECT_EQ(EvaluatedPasses(*off, 16 * 4), 4);
}

TEST(CreatureScriptSchedule, AnOrderCountdownEvaluatesLevelZeroOnly) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50, 2);
  c->m_scripts[0] = OneTriggerScript(kLevel0Trigger);
  c->m_scripts[2] = OneTriggerScript(kLevel2Trigger);
  struct Case {
    int16_t countdown, countdown2;
    uint32_t orderFlags;
    bool levelTwo;
  } cases[] = {{0, 0, 0, true}, {30, 0, 0, false}, {0, 75, 0, false}, {0, 0, 0x4, false}, {0, 0, 0x8, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.countdown << " " << k.countdown2 << " " << k.orderFlags);
    c->asked.clear();
    c->m_nOrderCountdown = k.countdown;
    c->m_nOrderCountdown2 = k.countdown2;
    c->m_dwOrderFlags = k.orderFlags;
    EXPECT_EQ(EvaluatedPasses(*c, 16), 1);
    EXPECT_EQ(c->Asked(kLevel2Trigger), k.levelTwo ? 1 : 0);
    EXPECT_EQ(c->m_nOrderCountdown, 0);
    EXPECT_EQ(c->m_nOrderCountdown2, 0);
  }
}

TEST(CreatureScriptSchedule, ADeadCreatureGetsOneMorePassAndThenNone) {
  ActionsWorld w;
  AICreature* dying = w.Make(50, 50);
  AICreature* bornDead = w.Make(80, 50);
  for (AICreature* c : {dying, bornDead}) c->m_scripts[0] = OneTriggerScript(kLevel0Trigger);
  bornDead->m_derivedStats.m_nState |= 0x800;
  EXPECT_EQ(EvaluatedPasses(*dying, 16), 1);
  dying->m_derivedStats.m_nState |= 0x800;
  EXPECT_EQ(EvaluatedPasses(*dying, 16 * 4), 1);  // its death triggers are seen once
  EXPECT_EQ(EvaluatedPasses(*dying, 16 * 4), 0);
  EXPECT_EQ(EvaluatedPasses(*bornDead, 16 * 4), 0);
}

TEST(CreatureAIUpdate, WhilePausedAQueuedOrderReplacesTheCurrentActionUnlessNotInterruptible) {
  ActionsWorld w;
  w.w->game.m_worldTimer.m_active = 0;
  AICreature* c = w.Make(50, 50, 2);
  for (bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    c->SetCurrentAction(Action(kLong));
    c->m_nActionStatus = CScriptedObject::kStatusYielding;
    c->m_dwActionFlags = locked ? CGameSprite::kNotInterruptibleBit : 0;
    c->ClearActions(0);
    c->AppendAction(Action(kLong + 1, 5));
    c->m_bResponseQueued = 1;
    const uint32_t count = c->m_nUpdateCount, clock = c->m_nUpdateCount2;
    c->ran.clear();
    c->AIUpdate();
    EXPECT_EQ(c->m_curAction.m_id, locked ? kLong : kLong + 1);
    EXPECT_EQ(c->m_actionQueue.empty(), !locked);
    EXPECT_EQ(c->m_bResponseQueued, locked ? 1 : 0);
    // Nothing ran and no time passed for the creature.
    EXPECT_TRUE(c->ran.empty());
    EXPECT_EQ(c->m_nUpdateCount, count);
    EXPECT_EQ(c->m_nUpdateCount2, clock);
  }
  // An instant action made current while paused runs in the same update.
  c->m_dwActionFlags = 0;
  c->ClearActions(0);
  c->AppendAction(Action(kInstant));
  c->m_bResponseQueued = 1;
  c->ran.clear();
  c->AIUpdate();
  EXPECT_EQ(c->ran, std::vector<uint16_t>{kInstant});
}

TEST(CreatureAIUpdate, ARunningCreatureTakesItsQueueAndRunsActionsToTheirEnd) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  c->AppendAction(Action(kInstant));
  c->AppendAction(Action(kLong));
  c->AIUpdate();
  // An instant action hands over to the next one; only an instant one runs
  // in the same update.
  EXPECT_EQ(c->ran, std::vector<uint16_t>{kInstant});
  EXPECT_EQ(c->m_curAction.m_id, kLong);
  c->AIUpdate();
  EXPECT_EQ(c->ran, (std::vector<uint16_t>{kInstant, kLong}));
  EXPECT_EQ(c->m_nActionRunCount, 1);
  c->AIUpdate();
  EXPECT_EQ(c->m_nActionRunCount, 2);
  // A forced action gives way at once: the long action yields to it (in an
  // update without a script pass).
  c->ForceActionAtHead(kInstant, 0);
  while ((c->m_nUpdateCount + 1) % 16 == uint32_t(c->m_id) % 16) ++c->m_nUpdateCount;
  c->ran.clear();
  c->AIUpdate();
  EXPECT_EQ(c->ran, (std::vector<uint16_t>{kLong, kInstant}));
  EXPECT_EQ(c->m_curAction.m_id, 0);
}

// The game's protagonist is not a hold: the other members run their own
// actions. Only an exclusive hold of another object stops them; the holder
// itself goes on.
TEST(CreatureAIUpdate, OnlyAnExclusiveHoldOfAnotherObjectStopsItsActions) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  w.w->game.m_nProtagonist = c->m_id + 0x10000;
  c->AppendAction(Action(kLong));
  c->AIUpdate();
  c->AIUpdate();
  EXPECT_EQ(c->ran, (std::vector<uint16_t>{kLong, kLong}));

  CreatureRefreshFlags& flags = GetCreatureRefreshFlags();
  const CreatureRefreshFlags saved = flags;
  for (int32_t holder : {c->m_id + 0x10000, c->m_id}) {
    SCOPED_TRACE(holder);
    flags.exclusiveObject = holder;
    c->ran.clear();
    c->AIUpdate();
    EXPECT_EQ(c->ran, holder == c->m_id ? std::vector<uint16_t>{kLong} : std::vector<uint16_t>{});
  }
  flags = saved;
}

// The first update of a party member whose kit word has its top bit: its
// three wizard spells learnt; the leader's default
// dialog goes while no campaign is set; the special countdown runs with the
// world clock.
TEST(CreatureAIUpdate, APartyMembersFirstUpdateAndTheLeadersDefaultDialog) {
  ActionsWorld w;
  AICreature* leader = w.Make(50, 50);
  AICreature* member = w.Make(80, 50);
  CMerGame& game = w.w->game;
  game.m_characterSlots[0] = game.m_portraitOrder[0] = leader->m_id;
  game.m_characterSlots[1] = game.m_portraitOrder[1] = member->m_id;
  game.m_nPartySize = 2;
  leader->m_baseStats.SetU16(CCreatureFileHeader::kKit, 0x8000);
  for (AICreature* c : {leader, member}) {
    c->m_dialogResRef = "multig";
    c->m_nSpecialCountdown = 3;
  }
  leader->AIUpdate();
  member->AIUpdate();
  EXPECT_EQ(leader->m_bFirstUpdateDone, 1);
  const std::pair<const char*, int> learnt[] = {{"SPWI723", 7}, {"SPWI222", 2}, {"SPWI124", 1}};
  for (const auto& [name, level] : learnt)
    EXPECT_GE(CGameSprite::SpellListIndexOf(CResRef(name), leader->m_knownSpellsWizard[level - 1]), 0) << name;
  for (int level = 0; level < 9; ++level) EXPECT_TRUE(member->m_knownSpellsWizard[level].empty()) << level;
  EXPECT_TRUE(leader->m_dialogResRef.IsEmpty());
  EXPECT_STREQ(member->m_dialogResRef.GetString(), "multig");
  EXPECT_EQ(leader->m_nSpecialCountdown, 2);

  leader->m_dialogResRef = "MULTIG";
  game.m_bCampaignSet = 1;
  game.m_worldTimer.m_active = 0;
  leader->AIUpdate();
  EXPECT_STREQ(leader->m_dialogResRef.GetString(), "MULTIG");
  EXPECT_EQ(leader->m_nSpecialCountdown, 2);
  for (int slot : {0, 1}) game.m_characterSlots[slot] = game.m_portraitOrder[slot] = -1;
  game.m_nPartySize = 0;
}

// Engine mode 1: while the special countdown runs, scripts pass only for
// the party member the campaign names (none here), unless bit 0x1 of the
// special flags lifts the gate; other engine modes have no gate.
TEST(CreatureScriptSchedule, TheCampaignGateOfTheSpecialCountdown) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  c->ClearTriggers();
  c->m_scripts[0] = OneTriggerScript(kLevel0Trigger);
  struct Case {
    int32_t mode, countdown;
    uint32_t flags;
    int passes;
  } cases[] = {{1, 5, 0, 0}, {1, 5, 1, 1}, {1, 0, 0, 1}, {0, 5, 0, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.mode << " " << k.countdown << " " << k.flags);
    SetEngineMode(k.mode);
    c->m_nSpecialCountdown = k.countdown;
    c->m_dwSpecialFlags = k.flags;
    const int before = c->Asked(kLevel0Trigger);
    c->ProcessScriptsIfAllowed(0);
    EXPECT_EQ(c->Asked(kLevel0Trigger) - before, k.passes);
  }
  SetEngineMode(0);
}

// Making an action current tells the other machines of the announced
// actions' start, and 0 when another action follows one; it closes the
// container this creature uses, not one another creature uses.
TEST(CreatureSetCurrentAction, AnnouncesTheActionsOthersMustSeeAndClosesItsContainer) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  auto announced = [&] {
    std::vector<int> ids;
    for (const auto& m : w.w->queue.pending)
      if (auto* a = dynamic_cast<const CNetMessageSetAnnouncedAction*>(m.get())) ids.push_back(a->m_action);
    w.w->queue.pending.clear();
    return ids;
  };
  announced();
  const struct {
    uint16_t id;
    std::vector<int> posted;
  } steps[] = {{23, {}}, {108, {108}}, {108, {}}, {22, {0}}, {23, {}}, {137, {137}}, {334, {334}}, {0, {0}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.id);
    c->SetCurrentAction(Action(step.id));
    EXPECT_EQ(announced(), step.posted);
  }
  CNetMessageSetAnnouncedAction(c->m_id, 176).Run();
  EXPECT_EQ(c->m_nLastAnnouncedAction, 176);

  CMerGame& game = w.w->game;
  for (const auto& [user, id, closes] : {std::tuple{c->m_id, 23, true}, std::tuple{c->m_id + 0x10000, 23, false},
                                         std::tuple{c->m_id, 0, false}}) {
    game.m_nOpenContainer = 5;
    game.m_nContainerUser = user;
    c->SetCurrentAction(Action(uint16_t(id)));
    EXPECT_EQ(game.m_nOpenContainer, closes ? -1 : 5);
    EXPECT_EQ(game.m_nContainerUser, closes ? -1 : user);
  }
  game.m_nOpenContainer = game.m_nContainerUser = -1;
}

TEST(CreatureAIUpdate, ReplacedActionsAreNotifiedByTheirId) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  AICreature* partner = w.Make(90, 50);
  struct Case {
    const char* what;
    CScriptAction replaced;
    uint16_t status;
    std::vector<std::string> moves;
    int sequenceOnes;
    bool partnerFreed;
  };
  CScriptAction leave(108, CScriptObjectSpec::ANYONE, 7, 8, 9);
  leave.m_string1 = "AR2";
  CScriptAction talk(139, CScriptObjectSpec::ANYONE, 0, 0, 0);
  talk.m_target.m_Instance = partner->m_id;
  Case cases[] = {
      {"leaving with an area moves there at once", leave, 0, {"AR2 7,8 9"}, 0, false},
      {"leaving without an area", Action(108, 7, 8, 9), 0, {}, 0, false},
      {"leaving that already ended", leave, CScriptedObject::kStatusDone, {}, 0, false},
      {"a timed sequence stands up", Action(40, 10), 1, {}, 1, false},
      {"talking frees the partner", talk, 1, {}, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->moves.clear();
    w.w->queue.pending.clear();
    partner->m_nDialogRequestCount = 3;
    partner->m_nDialogPartnerId = c->m_id;
    c->m_curAction = k.replaced;
    c->m_nActionStatus = k.status;
    c->SetCurrentAction(Action(kLong));
    EXPECT_EQ(c->moves, k.moves);
    EXPECT_EQ(w.Sequences(1), k.sequenceOnes);
    EXPECT_EQ(partner->m_nDialogRequestCount, k.partnerFreed ? 0 : 3);
    EXPECT_EQ(c->m_curAction.m_id, kLong);
    EXPECT_EQ(c->m_nActionStatus, CScriptedObject::kStatusDone);
  }
}

TEST(CreatureAIUpdate, AfterSixtyIdleUpdatesTheCreatureTakesItsIdlePose) {
  struct Case {
    const char* what;
    int16_t sequence;
    uint16_t seenEnemies;
    uint8_t blocked;
    uint8_t pose;  // 0: none
  } cases[] = {
      {"standing ready, it stands at ease", 7, 1, 0, 6},
      {"with enemies about it stands ready", 3, 1, 0, 7},
      {"alone it stands at ease", 3, 0, 0, 6},
      {"a blocked idle pose", 7, 0, 1, 0},
      {"a sequence that keeps its pose", 9, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ActionsWorld w;
    AICreature* c = w.Make(50, 50);
    c->SetSequence(k.sequence);
    c->m_bIdleAnimationBlocked = k.blocked;
    w.w->b.area->m_nSeenEnemies = k.seenEnemies;
    for (int i = 0; i < 60; ++i) c->AIUpdate();
    EXPECT_EQ(c->m_nIdleCounter, 60);
    EXPECT_EQ(w.Sequences(6) + w.Sequences(7), 0);
    c->AIUpdate();
    EXPECT_EQ(w.Sequences(6), k.pose == 6 ? 1 : 0);
    EXPECT_EQ(w.Sequences(7), k.pose == 7 ? 1 : 0);
    // Any action that becomes current ends the idle count.
    c->AppendAction(Action(kLong));
    c->AIUpdate();
    EXPECT_EQ(c->m_nIdleCounter, 0);
  }
}

TEST(CreatureAIUpdate, AFoundObjectMovesTheTargetMarkerOfASelectedCreature) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50, 2);
  AICreature* a = w.Make(100, 50);
  AICreature* b = w.Make(150, 50);
  c->m_bSelected = 1;
  c->SetTargetMarker(a);
  EXPECT_EQ(c->m_nTargetMarkerId, a->m_id);
  EXPECT_EQ(a->m_nMarkerHideDepth, -1);  // shown
  c->SetTargetMarker(a);                 // the same object: nothing more
  EXPECT_EQ(a->m_nMarkerHideDepth, -1);
  c->SetTargetMarker(b);
  EXPECT_EQ(a->m_nMarkerHideDepth, 0);
  EXPECT_EQ(b->m_nMarkerHideDepth, -1);
  // Making an action current clears the pending marker.
  c->SetCurrentAction(Action(kLong));
  EXPECT_EQ(c->m_nTargetMarkerId, -1);
  EXPECT_EQ(b->m_nMarkerHideDepth, 0);
  // An unselected creature only keeps the ID.
  c->m_bSelected = 0;
  c->SetTargetMarker(a);
  EXPECT_EQ(c->m_nTargetMarkerId, a->m_id);
  EXPECT_EQ(a->m_nMarkerHideDepth, 0);
  c->SetTargetMarker(nullptr);
  EXPECT_EQ(c->m_nTargetMarkerId, -1);
}

TEST(CreatureAIUpdate, TheDestinationMarkerFollowsTheChainOfWalks) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  auto walk = [](uint16_t id, int32_t x) { return CScriptAction(id, CPoint(x, 10), 0, 0); };
  struct Case {
    const char* what;
    std::vector<CScriptAction> queue;
    CScriptAction current;
    CPoint expected;
  } cases[] = {
      {"one walk", {}, walk(23, 1), {1, 10}},
      {"walks in a row end at the last", {walk(23, 2), walk(88, 3), walk(23, 4)}, walk(23, 1), {4, 10}},
      {"another action ends the walk", {walk(23, 2), walk(kLong, 3)}, walk(23, 1), {2, 10}},
      {"a guard ends at itself", {walk(23, 2)}, walk(27, 1), {1, 10}},
      {"any other action has none", {walk(23, 2)}, walk(kLong, 1), {-1, -1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    c->ClearActions(0);
    for (const CScriptAction& a : k.queue) c->AppendAction(a);
    c->m_ptMarkerDestination = CPoint(-5, -5);
    c->UpdateDestinationMarker(k.current, 0);
    EXPECT_EQ(c->m_ptMarkerDestination, k.expected);
  }
}

}  // namespace
}  // namespace vortan::testing
