// The creature's action dispatch: its table, the ids it answers apart from other objects, the dialog fallback and the swing counter.
#include <gtest/gtest.h>

#include "actions/ActionsFixture.h"
#include "actions/CreatureDispatch.h"
#include "area/objects/GameDoor.h"
#include "creature/WorldMessages.h"

namespace vortan::testing {
namespace {

// Drives actions through a creature's dispatcher and checks the status, counters and calls that
// result. This first test reads the dispatch table directly; most of the others build an
// ActionsWorld, set a current action, call DispatchAction and look at the creature afterwards.
// Dialog targets are tested twice, once by asking ResolveDialogTarget and once through full
// dispatch, where DialogStartRecorder stands in for the world screen and notes who was paired with
// whom. Both dialog tests take the party leader from character slot 0, so that slot must be filled
// before a fallback is expected.
TEST(CreatureDispatch, TheTableHandlesItsOwnIdsAndLeavesTheRestToTheBase) {
  // Pins the size of the table: adding or removing an id changes this number as well as the rows
  // below.
  EXPECT_EQ(CreatureDispatchIdCount(), 153u);
  struct Case {
    uint16_t id;
    const char* handler;  // null: the base dispatcher's
    bool built;
  } cases[] = {
      {0, "inline", true},          {36, "inline", true},
      {23, "MoveToPointAction", true}, {297, "MoveToPointAction", true},
      {137, "StartDialogAction", true}, {334, "StartDialogAction", true},
      {110, "TravelToAreaAction", true}, {389, "SetItemFlagsAction", true},
      {3, "AttackTarget", true},    {98, "AttackTarget", true},
      {31, "CastSpellAction", true}, {192, "CastSpellPointAction", true},
      {149, "SelectBestMeleeWeapon", true}, {174, "SelectRangedWeapon", true},
      {87, "GuardObject", true},    {29, "Flee", true},
      {91, "OpenWorldMapAction", true}, {93, "TravelThroughRegionAction", true},
      {350, "TravelToEntryAction", true}, {225, "inline", true},
      {19, "JoinParty", true},      {382, "JoinParty", true}, {21, "LeaveParty", true},
      {108, "LeaveArea", true},     {277, "LeaveArea", true}, {194, "ChangeForm", true}, {219, "ChangeForm", true},
      {471, "PlayCreatureSound", true}, {96, "Rest", true}, {243, "Rest", true},
      {147, "ExpendSpellAction", true}, {18, "HideAction", true}, {296, "ToggleModalStateAction", true},
      {34, "UseItemAction", true}, {97, "UseItemPointAction", true}, {119, "DropInventory", true},
      {9, "DropNamedItem", true}, {224, "GiveAwayInventory", true}, {257, "PickUpItem", true},
      {11, "EquipItemAction", true}, {15, "GiveItemAction", true}, {258, "SwapQuickSlotAction", true},
      {112, "OpenContainerAction", true}, {142, "UseDoorAction", true}, {150, "StartStoreAction", true},
      {14, "FindActionTarget", true}, {94, "AttackIfVisibleAction", true}, {124, "RampageAction", true},
      {17, "ShoutAction", true}, {148, "ForceLock", true}, {145, "PickLock", true}, {28, "DisarmTrap", true},
      {25, "PickPocket", true},
      {10, "BecomeEnemy", true},    {242, "BecomeAlly", true}, {285, "CopyAppearanceAction", true},
      {138, "SetDialogAction", true}, {409, "SetPartyAIScriptAction", true}, {283, "inline", true},
      {410, "WanderAction", true},  {411, "WanderInViewAction", true}, {339, "FatigueSequenceAction", true},
      {2, nullptr, false},
      {469, nullptr, false},        {472, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Starts as true, so the rows that expect false show that the lookup itself cleared it.
    bool built = true;
    const char* handler = CreatureDispatchHandler(c.id, built);
    if (c.handler == nullptr) {
      EXPECT_EQ(handler, nullptr);
    } else {
      // An ASSERT here ends the whole test, so the rows after a missing handler are not checked.
      ASSERT_NE(handler, nullptr);
      EXPECT_STREQ(handler, c.handler);
    }
    EXPECT_EQ(built, c.built);
  }
}

// Runs the same ids on both kinds of object, since the status differs by kind. Id 0 ends with
// 0xFFFF on the creature but 2 on the door, ids 1 and 470 give 0xFFFF against 0xFFFE, and id 500
// gives 0xFFFE on both.
TEST(CreatureDispatch, NoActionAndNothingEndOnACreatureButNotOnADoor) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  CGameDoor door;
  struct Case {
    uint16_t id;
    uint16_t creature, door;
  } cases[] = {
      {0, 0xFFFF, 2},
      {1, 0xFFFF, 0xFFFE},
      {470, 0xFFFF, 0xFFFE},  // the creature's sound has stopped
      {500, 0xFFFE, 0xFFFE},  // past every table
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    c->SetCurrentAction(Action(k.id));
    door.SetCurrentAction(Action(k.id));
    // The creature is shared by all the rows and its counter keeps growing, so each row compares
    // against the value just before its own dispatch.
    const int32_t idle = c->m_nIdleCounter;
    EXPECT_EQ(c->DispatchAction(), k.creature);
    // The returned status must also be stored on the object, and the in-dispatch mark must be down
    // again once the call is over.
    EXPECT_EQ(c->m_nActionStatus, k.creature);
    EXPECT_EQ(c->m_bInDispatch, 0);
    EXPECT_EQ(door.DispatchAction(), k.door);
    // Only the no-action id counts the creature's idle updates.
    EXPECT_EQ(c->m_nIdleCounter, idle + (k.id == 0 ? 1 : 0));
  }
}

TEST(CreatureDispatch, ANotInterruptibleActionSetsAndClearsTheCreatureBit) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  // The argument works in reverse: 0 makes the creature not interruptible, and 1, used further
  // down, makes it interruptible again.
  c->SetCurrentAction(Action(86, 0));
  EXPECT_EQ(c->DispatchAction(), 0xFFFF);
  EXPECT_TRUE(c->IsNotInterruptible());
  EXPECT_EQ(c->m_bNotInterruptible, 0);  // the base's mark stays the base's
  c->SetCurrentAction(Action(86, 1));
  c->DispatchAction();
  EXPECT_FALSE(c->IsNotInterruptible());
}

TEST(CreatureDispatch, ADialogNamingNobodyTalksToThePartyLeader) {
  ActionsWorld w;
  AICreature* speaker = w.Make(50, 50);
  AICreature* leader = w.Make(100, 50, 2);
  AICreature* named = w.Make(150, 50);
  AICreature* away = w.Make(200, 50);
  // Its id is still used below, but being in no area it does not count as a talk partner, and the
  // leader is chosen instead.
  away->RemoveFromArea();
  w.w->game.m_characterSlots[0] = leader->m_id;
  struct Case {
    const char* what;
    int32_t instance;  // -1: the nothing specifier
    CAreaObject* expected;
  } cases[] = {
      {"nobody", -1, leader},
      {"a creature here", named->m_id, named},
      {"a creature in no area", away->m_id, leader},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    speaker->m_curAction = Action(137);
    speaker->m_curAction.m_target = CScriptObjectSpec::NOONE;
    if (k.instance != -1) {
      // ANYONE with an instance id narrows the target to that one object; the "nobody" row keeps
      // the plain NOONE target.
      speaker->m_curAction.m_target = CScriptObjectSpec::ANYONE;
      speaker->m_curAction.m_target.m_Instance = k.instance;
    }
    EXPECT_EQ(speaker->ResolveDialogTarget(), k.expected);
  }
  // With slot 0 empty there is no leader to fall back on and the result is null, which callers
  // have to expect.
  w.w->game.m_characterSlots[0] = -1;
  speaker->m_curAction.m_target = CScriptObjectSpec::NOONE;
  EXPECT_EQ(speaker->ResolveDialogTarget(), nullptr);
}

// The world screen as the dialog actions reach it: who was asked to talk to
// whom. Installed for one test's life.
struct DialogStartRecorder : IWorldMessages {
  // Registers itself in a global, so the recorder must be alive during every dispatch that may
  // start a dialog. The destructor sets the global back to null, leaving no pointer to a dead
  // recorder.
  DialogStartRecorder() { SetWorldMessages(this); }
  ~DialogStartRecorder() override { SetWorldMessages(nullptr); }
  // Keeps only the two creatures and ignores the other arguments. Returning true reports the
  // dialog as started to the action that asked.
  bool StartDialog(CGameSprite* playerCharacter, CGameSprite* other, uint8_t, uint8_t, const CString&, int32_t,
                   int32_t) override {
    partner = playerCharacter;
    speaker = other;
    return true;
  }
  CGameSprite* partner = nullptr;
  CGameSprite* speaker = nullptr;
};

// Every dialog id, dispatched, talks to the creature it names when that one
// is in an area, else to the party leader.
TEST(CreatureDispatch, DispatchedDialogsFallBackToThePartyLeader) {
  ActionsWorld w;
  DialogStartRecorder screen;
  AICreature* speaker = w.Make(50, 50);
  AICreature* leader = w.Make(100, 50, 2);
  AICreature* named = w.Make(150, 50);
  AICreature* away = w.Make(200, 50);
  away->RemoveFromArea();
  w.w->game.m_characterSlots[0] = leader->m_id;
  speaker->m_dialogResRef = "TALK";
  struct Case {
    const char* what;
    int32_t instance;  // -1: the nothing specifier
    CGameSprite* expected;
  } cases[] = {
      {"nobody", -1, leader},
      {"a creature here", named->m_id, named},
      {"a creature in no area", away->m_id, leader},
  };
  // Seven ids with three targets each make 21 dispatches on one speaker, so everything that varies
  // is set again inside the inner loop.
  for (uint16_t id : {137, 198, 266, 267, 293, 294, 334}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::to_string(id) + " " + k.what);
      CScriptAction action = Action(id);
      action.m_target = CScriptObjectSpec::NOONE;
      if (k.instance != -1) {
        action.m_target = CScriptObjectSpec::ANYONE;
        action.m_target.m_Instance = k.instance;
      }
      action.m_string1 = "TALK";
      speaker->SetCurrentAction(action);
      // Must be cleared for each case, or a dispatch that started no dialog could pass on the
      // pointers left by the one before.
      screen.partner = screen.speaker = nullptr;
      EXPECT_EQ(speaker->DispatchAction(), CScriptedObject::kStatusDone);
      EXPECT_EQ(screen.partner, k.expected);
      EXPECT_EQ(screen.speaker, speaker);
    }
  }
  w.w->game.m_characterSlots[0] = -1;
}

// The counter is put at 5 before each dispatch, so a reset is visible. On the first run ids 38 and
// 339 bring it to 0 and 105 brings it to -1, while the last row's id leaves it at 5.
TEST(CreatureDispatch, AttackSequencesResetTheSwingCounterOnTheirFirstRun) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  struct Case {
    uint16_t id;
    int16_t firstRun;
  } cases[] = {{38, 0}, {339, 0}, {105, -1}, {kLong + 1, 5}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.id);
    // The row before left the run count at 1, so setting the action has to start the count afresh
    // for this dispatch to be a first run.
    c->SetCurrentAction(Action(k.id));
    c->m_nAttackFrame = 5;
    c->DispatchAction();
    EXPECT_EQ(c->m_nAttackFrame, k.firstRun);
    c->m_nAttackFrame = 5;
    // A run count of 1 marks a later run of the same action; now the counter must stay at 5 for
    // every id, or a swing in progress would start over.
    c->m_nActionRunCount = 1;
    c->DispatchAction();
    EXPECT_EQ(c->m_nAttackFrame, 5);
  }
}

// The creature is walking to (300, 200) with a second walk to (320, 240) queued behind it.
// Dispatching the first must put the marker on the second point, where the walking ends.
TEST(CreatureDispatch, WalkingIdsLookAheadForTheDestination) {
  ActionsWorld w;
  AICreature* c = w.Make(50, 50);
  c->SetCurrentAction(CScriptAction(23, CPoint(300, 200), 0, 0));
  c->AppendAction(CScriptAction(23, CPoint(320, 240), 0, 0));
  // Differs from both destinations, so the marker can match only if the dispatch wrote it.
  c->m_ptMarkerDestination = CPoint(-1, -1);
  c->DispatchAction();
  EXPECT_EQ(c->m_ptMarkerDestination, CPoint(320, 240));
}

}  // namespace
}  // namespace vortan::testing
