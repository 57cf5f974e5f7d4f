// The creature's AI update: its upkeep around the scripted object's schedule, the personal clock, script passes, making actions current and running them.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "actions/ActionMessages.h"
#include "ai/ScriptResolve.h"
#include "ai/ScriptedObject.h"
#include "area/GameArea.h"
#include "creature/CreatureMessages.h"
#include "creature/CombatMessages.h"
#include "creature/GameSprite.h"
#include "creature/InventoryCursor.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Clock.h"
#include "framework/core/Random.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/NewGameMessages.h"
#include "game/WorldScreenSeam.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "rules/tables/CGameRules.h"

namespace {

constexpr uint16_t kNoAction = 0;
constexpr uint16_t kLeaveAreaAction = 108;
constexpr uint16_t kTimedSequenceAction = 40;
constexpr uint16_t kTalkToAction = 139;
constexpr uint16_t kSelectWeaponAction = 92;

bool Listed(RuleIds list, uint16_t id) {
  const CMerGame* game = vortan::GetGame();
  // Without a game nothing counts as listed, so no action is then instant or allowed in sleep.
  return game != nullptr && game->m_rules.Ids(list).Find(id) != nullptr;
}

bool InSession() { return vortan::SessionActive(vortan::CurrentGameServices()); }

bool WorldTimeRuns() { return vortan::GetWorldTimer().m_active != 0; }

// The two modes in which a player is not free to talk.
bool InTalkMode() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && (game->m_nInteractionMode == CMerGame::kModeWatchedDialog ||
                             game->m_nInteractionMode == CMerGame::kModeDialog);
}

bool IsEnding(uint16_t status) {
  return status == CScriptedObject::kStatusDone || status == CScriptedObject::kStatusFailed ||
         status == CScriptedObject::kStatusEnded;
}

bool IsStillRunning(uint16_t status) {
  return status == CScriptedObject::kStatusRunning || status == CScriptedObject::kStatusYielding;
}

bool OneOf(int32_t v, std::initializer_list<int32_t> list) { return std::find(list.begin(), list.end(), v) != list.end(); }

// Actions that keep a running modal state.
bool KeepsModalState(uint16_t id) { return OneOf(id, {0, 18, 22, 23, 63, 83, 84, 89, 90, 93, 99, 215}); }

// Actions whose start other machines are told of.
bool IsAnnounced(uint16_t id) { return OneOf(id, {8, 28, 108, 137, 176, 179, 198, 266, 267, 293, 294, 334}); }

uint64_t Ticks() { return vortan::ClockMilliseconds(); }

// The campaign rules of engine mode 1.
bool CampaignRules() { return vortan::EngineMode() == 1; }

const CResRef kGatheringArea("AR4000");

// The script name that the campaign's data lets through the special
// countdown's gate; the data here names none, so the gate lets nobody pass.
const char* const kGateScriptName = "";

// Engine mode 1: the party leader has just arrived in the gathering area
// (fewer than 15 world updates ago, as the world screen counts them).
bool LeaderJustGathering(CMerGame& game) {
  const vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world;
  const CGameSprite* leader = vortan::ResolveCreature(game.GetGroupLeaderId());
  return world != nullptr && leader != nullptr && leader->m_pArea != nullptr &&
         leader->m_pArea->m_resRef == kGatheringArea && world->m_nLeaderAreaUpdates >= 0 &&
         world->m_nLeaderAreaUpdates < 15;
}

}  // namespace

// In a session the travel action loses its instant standing even when the rules list it: it then
// has to wait for time to run and cannot be part of an instant chain. IsSleepAction makes the same
// exception.
bool CGameSprite::IsInstantAction(uint16_t id) {
  return Listed(RuleIds::Instant, id) && (id != kTravelAction || !InSession());
}

bool CGameSprite::IsSleepAction(uint16_t id) {
  return Listed(RuleIds::ACTSLEEP, id) && (id != kTravelAction || !InSession());
}

// --- The personal clock.

void CGameSprite::AdvancePersonalClock() {
  const uint32_t state = GetLiveStats().m_nState;
  // The phase spreads creatures over a cycle of 100 by their id. The cast to unsigned keeps the
  // remainder from going negative for an id below zero. If both speed bits are set, half speed
  // wins, as it is tested first.
  const uint32_t phase = uint32_t(m_id) % 100;
  if (state & 0x8000) {
    // Half speed, but never stepping over the value the modal step waits for.
    if ((m_nUpdateCount & 1) == 0 || m_nUpdateCount2 % 100 == phase) ++m_nUpdateCount2;
  } else if (state & 0x10000) {
    // Double speed, stepping onto that value rather than over it.
    m_nUpdateCount2 += (m_nUpdateCount2 + 1) % 100 == phase ? 1 : 2;
  } else {
    // With id 207 the phase is 7. At double speed a clock at 106 takes one step to 107, since 107
    // % 100 is 7, and the next call goes on to 109. At half speed the clock leaves 107 on the very
    // next update, odd or even, so the value is not seen twice.
    ++m_nUpdateCount2;
  }
}

// --- The update.

void CGameSprite::AIUpdate() {
  // The update narrows in stages, and each return marks what a creature in that condition still
  // gets: upkeep for all, then only creatures controlled here, then the paused, the inactive, the
  // unavailable and the invisible, and last the full round of morale, scripts, state refresh and
  // actions. Where a new step is placed decides which of these creatures run it.
  CMerGame* game = vortan::GetGame();
  const bool here = IsControlledHere();
  const uint64_t startTicks = Ticks();

  // Shared upkeep, also while paused and for creatures another machine runs.
  if (IsPartyMember())
    for (CScriptObjectSpec* s : {&m_liveTypeAI, &m_liveSpec, &m_fileSpec})
      if (s->m_EnemyAlly <= 30) s->m_EnemyAlly = 2;
  // The order is posted on each update in which this holds, until the member is in the gathering
  // area itself or the leader's count reaches 15.
  if (game != nullptr && CampaignRules() && IsPartyMember() && game->GetGroupLeaderId() != m_id && m_pArea != nullptr &&
      !(m_pArea->m_resRef == kGatheringArea) && LeaderJustGathering(*game)) {
    // The other members follow the leader into the gathering area.
    CScriptAction travel(kTravelAction, CPoint(1300, 1840), int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 16) >> 15),
                         0);
    travel.m_string1 = kGatheringArea.ToString();
    // While an action with this flag is current, ProcessScriptsIfAllowed runs no scripts, so the
    // member's own scripts cannot replace the journey.
    travel.m_flags |= kActionForwarded;
    PostMessage(std::make_unique<CNetMessageAddAction>(m_id, travel));
  }
  if (InSession() && here && m_equipment.m_pHeldItem != nullptr && m_bCursorItemReturned == 0) {
    // The item this member held on the cursor when the game was saved goes
    // back to the inventory screen, once.
    m_bCursorItemReturned = 1;
    vortan::InventoryCursor().SetCursorItem(std::move(m_equipment.m_pHeldItem));
  }
  // The flag is set for every creature controlled here, party member or not, so one that joins the
  // party after its first update does not get the setup from this place.
  if (here && m_bFirstUpdateDone == 0) {
    m_bFirstUpdateDone = 1;
    if (IsPartyMember()) FirstUpdateSetup();
  }
  if (m_nDrawLayerCountdowns[0] > 0) --m_nDrawLayerCountdowns[0];
  if (m_nDrawLayerCountdowns[1] > 0) --m_nDrawLayerCountdowns[1];
  LowerFeedbackDelays();
  ShowHitPointText(0, 75);
  SyncTriggerObjects();
  UpdatePlayerOneScript();
  StopSpecialInCutscene();
  UpdateDeathmatchAllegiance();
  UpdateControlLink();
  // The flag has to go once neither talk mode is on, because m_bInDialog keeps
  // ProcessScriptsIfAllowed from running any script.
  if (here && m_bInDialog && !InTalkMode()) SetDialogPair(0, 1);
  if (game != nullptr && game->m_bCampaignSet == 0 && game->GetGroupLeaderId() == m_id &&
      m_dialogResRef.CompareNoCase("MULTIG") == 0)
    m_dialogResRef = "";
  // An inactive creature returns before the later call to UpdateSceneHold, so it gets its turn
  // here; an active one gets it further down, if it comes that far.
  if (!m_bActive) UpdateSceneHold();
  if (OrderPending() || (IsIdle() && m_actionQueue.empty())) m_dwActionFlags &= ~kNotInterruptibleBit;
  if (m_nUpkeepCountdown > 0) --m_nUpkeepCountdown;
  UpdateCutsceneWalkSpeed();
  // Scales a draw of 0..32767 to 0..32766; 16384, for example, gives 16383. It is drawn before the
  // pause test, so the value changes on paused updates too.
  m_nRandom = int32_t((int64_t(vortan::Rand15() & 0x7FFF) * 32767) >> 15);
  if (UpdateDeadBody() == 1) return;
  // Sequence 10 is the one RunCurrentAction picks for a creature with a path; once the path is
  // gone the creature must not stay in it.
  if (m_pPath == nullptr && m_nSequence == 10 && m_drawListKind != 2 && GetLiveStats().GetStat(138) == -1)
    SetSequence(7);
  // Stands before the return for creatures controlled elsewhere, so that one whose control has
  // passed away is still deselected on this machine.
  if (m_bSelected && !CanBeControlled(0)) {
    Deselect();
    if (game != nullptr) game->UpdateActionBarForSelection();
  }
  if (!here) return;

  CanBeTalkedTo();
  // Either trigger ends a request to talk, which would otherwise keep the creature standing in the
  // hold branch below.
  for (const CScriptTrigger* t : m_pendingTriggers)
    if (t->m_id == 2 || t->m_id == 32) m_nDialogRequestCount = 0;
  CScriptAction next;
  if (IsIdle() && !m_actionQueue.empty()) {
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
  // Still idle after the queue was asked, so there is nothing left to do. Releasing the cutscene's
  // control here matters because ProcessScriptsIfAllowed refuses to run scripts while it is set.
  if (IsIdle()) {
    m_nOrderCountdown2 = 0;
    m_bCutsceneControlled = 0;
  }
  BroadcastStateIfDue();
  ReplayDeferredFeedback();
  if (WorldTimeRuns()) {
    UpdateFatigue();
    if (m_nSpecialCountdown > 0) --m_nSpecialCountdown;
  }
  // While time stands still the test is asked every step; it still waits
  // for the delay.
  if (WorldTimeRuns() && m_nContingencyDelay > 0)
    --m_nContingencyDelay;
  else
    CheckContingencies();

  if (!WorldTimeRuns()) {
    // Paused: the player's new orders replace the current action; only
    // instant actions run.
    if (m_bResponseQueued && !IsNotInterruptible() && OrderPending() && !m_actionQueue.empty())
      UpdateDestinationMarker(*m_actionQueue[0], 1, true);
    else
      UpdateDestinationMarker(m_curAction, 0, true);
    if (IsIdle() && !m_actionQueue.empty()) {
      SetCurrentAction(GetNextAction(next));
      m_bResponseQueued = 0;
    }
    if (m_bResponseQueued && !IsNotInterruptible()) {
      SetCurrentAction(GetNextAction(next));
      m_bResponseQueued = 0;
    }
    // One instant action per paused update: the action that follows it becomes current inside
    // RunCurrentAction but waits for the next update, unlike in RunInstantChain.
    if (IsInstantAction(m_curAction.m_id)) RunCurrentAction(0);
    return;
  }

  // Each path below calls this once at most, and the paused return above comes first, so all these
  // counters stand still while the world's time does.
  auto countUp = [this] {
    // The state refresh takes its periodic turn (conversions, expiries, the
    // dice) by this count.
    ++m_nUpdateCount;
    // Has to follow the increment above, since at half speed the personal clock goes by whether
    // m_nUpdateCount is even.
    AdvancePersonalClock();
    if (m_nOrderCountdown > 0) --m_nOrderCountdown;
    if (m_nOrderCountdown2 > 0) --m_nOrderCountdown2;
  };
  if (!m_bActive) {
    countUp();
    RefreshState(1);
    return;
  }
  // An unavailable creature still thinks, but of its actions only instant ones run. The argument 1
  // gives up any other current action for the next in the queue, one per update.
  if (!m_bAvailable) {
    countUp();
    ScheduleScriptPass();
    RunInstantChain(1);
    return;
  }
  if (!m_bVisible) return;

  ApplyEnemySurplusRule();
  countUp();
  if (IsPartyMember()) {
    if (game == nullptr || game->m_nInteractionMode != CMerGame::kModeDialog) {
      m_nDialogRequestCount = 0;
      m_nDialogPartnerId = -1;
    } else if (m_nDialogRequestCount < 2) {
      // The hold below takes one off per update, so the count runs 150, 149 and so on down to 1
      // and is then refilled. It never reaches 0 while the dialog lasts, and party members stay
      // held throughout.
      m_nDialogRequestCount = 150;
      m_nDialogPartnerId = -1;
    }
  }
  UpdatePartyBanter();
  ApplyPeriodicEffect();
  UpdateItemExpiry();
  UpdateSceneHold();
  bool sleepPose = false;
  // A dead creature is not tested, because the test for life comes first; it goes on to the
  // branches below.
  if (IsAlive() && TestMorale() == 0) {
    BreakMorale();
  } else if (m_nDialogRequestCount > 0 && GetEA() < 200 && !(GetLiveStats().m_nState & 0x1) && m_bSelectable &&
             GetLiveStats().GetStat(82) == 0) {
    // A creature held by a request to talk stands still: in this branch it gets no timers, no
    // search for enemies, no modal step and no script pass.
    EndMoraleFailure();
    --m_nDialogRequestCount;
    if (!OneOf(m_nSequence, {7, 5, 9, 16, 1, 2})) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 7));
    // The facing is compared first, so that a creature already turned to its partner does not post
    // a message on every update.
    if (const CAreaObject* partner = vortan::ResolveObject(m_nDialogPartnerId))
      if (GetDirectionTo(partner->m_pos) != m_nDesiredFacing)
        PostMessage(std::make_unique<CNetMessageSpriteFaceToward>(m_id, partner->m_pos));
    if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
  } else {
    sleepPose = true;
    EndMoraleFailure();
    // Every 15th update, spread by id: creature 32 has remainder 2 and takes its turn at counts 2,
    // 17, 32.
    if (m_nUpdateCount % 15 == uint32_t(m_id) % 15) UpdateTimers(1);
    if (ApplyStateOverrides() == 0) {
      FindNearestEnemy();
      UpdateModalState();
      // Must come before the script pass, which would otherwise still answer the old triggers
      // while an order is waiting.
      if (OrderPending()) ClearTriggers();
      ScheduleScriptPass();
    }
  }

  // Refreshed after the scripts and before the actions, so the actions below work with this
  // update's stats. A result of 0 means that no action runs in this update.
  const int32_t refreshed = RefreshState(1);
  if (sleepPose) UpdateSleepPose();
  if (refreshed != 0 && m_bVisible) {
    const CCreatureStats& live = GetLiveStats();
    const uint32_t state = live.m_nState;
    // The hold of one object on the game (an exclusive mode), not the
    // party's protagonist: every other member runs its actions freely.
    const int32_t holder = vortan::GetCreatureRefreshFlags().exclusiveObject;
    const bool protagonistLock = holder != 0 && holder != m_id && live.GetStat(197) == 0;
    if (m_nDialogRequestCount > 0 && GetEA() < 200 && m_bSelectable && live.GetStat(82) != 0) {
      // Held by its request to talk.
    } else if (!IsAlive()) {
      // The dead run instant actions only and give up any other, one per update.
      RunInstantChain(1);
    } else if (live.GetStat(58) != 0 || live.GetStat(70) != 0 || (state & 0xC0) || live.GetStat(188) != 0 ||
               protagonistLock) {
      // The argument 0 keeps an action that is not instant as the current one, so it goes on once
      // the hold ends.
      RunInstantChain(0);
    } else {
      // Runs at least once, whatever the action, and goes on in the same update while the action
      // has finished and the next is instant. With two instant actions and a walk queued behind
      // them, both run now and the walk starts on the next update.
      do {
        RunCurrentAction(1);
      } while (!IsStillRunning(m_nActionStatus) && IsInstantAction(m_curAction.m_id));
    }
  }
  // A running average that takes a hundredth of the new time: with 2.0 so far and an update of 12
  // ms it becomes 0.12 + 1.98 = 2.1. Updates that returned early are not counted.
  if (game != nullptr && game->m_options.m_bDebugMode)
    m_fAverageAIProcessing = 0.01f * float(Ticks() - startTicks) + 0.99f * m_fAverageAIProcessing;
}

// --- Script passes.

void CGameSprite::ScheduleScriptPass() {
  const int32_t levelZeroOnly = (OrderPending() || (m_dwOrderFlags & 0x7)) ? 1 : 0;
  // One turn in 16 updates, spread by id so that creatures do not all think at once: id 35 has
  // remainder 3 and takes its turn at counts 3, 19, 35.
  if (m_nUpdateCount % 16 == uint32_t(m_id) % 16) {
    const bool dead = !IsAlive();
    // Each turn taken alive arms m_bDeadPass, and the first pass after death uses it up. A turn
    // that is put off leaves it armed.
    if (!dead || m_bDeadPass) {
      ++m_nScriptPassCount;
      if (!dead) m_bDeadPass = 1;
      // A busy creature off screen with no news puts off up to 15 turns and runs on the 16th, that
      // is once in 256 updates. An idle one, a new trigger, a forced pass or being on screen ends
      // the wait.
      if (!IsIdle() && m_bNewTrigger == 0 && m_nSkippedPasses < 15 && m_nForcedPasses <= 0 && !IsOnScreen(0)) {
        ++m_nSkippedPasses;
      } else if ((GetLiveStats().m_nState & 0x2000) && m_nSkippedPasses < 5) {
        ++m_nSkippedPasses;
      } else {
        // A dead creature sees its death triggers in this one pass.
        if (dead) m_bDeadPass = 0;
        // This pass uses up one of the five at once, so four more follow that are not put off for
        // being off screen.
        if (!m_pendingTriggers.empty()) m_nForcedPasses = 5;
        m_bNewTrigger = 0;
        ProcessScriptsIfAllowed(levelZeroOnly);
        if (m_nForcedPasses > 0) --m_nForcedPasses;
        m_nSkippedPasses = 0;
      }
      m_nOrderCountdown = m_nOrderCountdown2 = 0;
    }
  }
  // Lets an action that the pass has just queued start in this same update instead of the next.
  if (IsIdle() && !m_actionQueue.empty()) {
    CScriptAction next;
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
}

// Does nothing while something else has charge of the creature: a cutscene, a dialog, a forwarded
// order or an action that may not be interrupted. Otherwise the queued response is made current
// and its instant actions run before the scripts do, so their conditions are judged on the outcome
// of those actions.
void CGameSprite::ProcessScriptsIfAllowed(int32_t levelZeroOnly) {
  const CMerGame* game = vortan::GetGame();
  const bool forwarded = (m_curAction.m_flags & kActionForwarded) != 0;
  if (m_bCutsceneControlled || (game != nullptr && game->m_bCutscene) || m_bInDialog || forwarded ||
      GetLiveStats().GetStat(188) != 0 || IsNotInterruptible() || m_bNotInterruptible)
    return;
  if (CampaignRules() && m_nSpecialCountdown > 0 && (m_dwSpecialFlags & 0x1) == 0) {
    const auto* name = reinterpret_cast<const char*>(m_scriptName);
    // The length is bounded by the field, so a name that fills it to the last byte without a
    // terminator is not read past its end. Comparing lengths first makes the later comparison
    // cover whole names, not a common beginning.
    const size_t length = strnlen(name, sizeof m_scriptName);
    const size_t gateLength = std::strlen(kGateScriptName);
    if (!IsPartyMember() || gateLength == 0 || length != gateLength || strncasecmp(name, kGateScriptName, length) != 0)
      return;
  }
  if (m_bResponseQueued && !IsNotInterruptible()) {
    CScriptAction next;
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
  RunInstantChain(0);
  ProcessScripts(levelZeroOnly);
}

// --- Running actions.

void CGameSprite::RunCurrentAction(int32_t idleAnimation) {
  const uint32_t state = GetLiveStats().m_nState;
  // -1 means that no count is running. The count climbs by one per run and goes back to -1 at 100,
  // unless the casting is held: then it stays at 100, and the first run after the release ends it.
  if (m_nCastingCounter >= 0) {
    // Slowed creatures count on every second update, but the step away from 0 is never delayed.
    const bool slowed = (state & 0x8000) && m_nCastingCounter != 0;
    if (!slowed || (m_nUpdateCount & 1) == (uint32_t(m_id) & 1)) ++m_nCastingCounter;
    if (m_nCastingCounter >= 100 && m_bCastingHeld == 0) m_nCastingCounter = -1;
    else if (m_nCastingCounter > 100) m_nCastingCounter = 100;
  }
  // Here -2 is the resting value: a count started at -1 goes to 0, 1 and on to 99, and the step to
  // 100 puts it back to rest.
  if (m_nUseCounter > -2 && ++m_nUseCounter >= 100) m_nUseCounter = -2;
  // Asleep or dead, only the listed actions run.
  if (((state & 0x800) || (state & 0x1)) && !IsSleepAction(m_curAction.m_id)) return;
  m_liveTypeAI.m_Instance = m_liveSpec.m_Instance = m_fileSpec.m_Instance = m_id;

  // Copied before the dispatch, since the handler may change m_curAction; m_nLastActionId must
  // name the action that was run. Action 3 leaves the earlier id in place.
  const uint16_t id = m_curAction.m_id;
  DispatchAction();
  vortan::LogActionStatus(*this);
  if (id != 3) m_nLastActionId = id;
  CScriptAction next;
  if (IsEnding(m_nActionStatus)) {
    SetCurrentAction(GetNextAction(next));
    if (IsIdle()) m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
  } else if (m_nActionStatus == kStatusYielding && m_bResponseQueued &&
             (!IsNotInterruptible() || m_bNotInterruptible)) {
    // Only a yielding action gives way to a queued response; one that is merely running keeps its
    // place. The walk belonged to the old action, so it is stopped first.
    if (m_pPath != nullptr) PostMessage(std::make_unique<CNetMessageSpriteStopWalk>(m_id));
    ++m_nActionRunCount;
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  } else {
    ++m_nActionRunCount;
  }

  if (idleAnimation != 0 && m_bIdleAnimationBlocked == 0 && m_nIdleCounter > 60 &&
      !OneOf(m_nSequence, {6, 9, 5, 4, 1, 16})) {
    if (m_pPath != nullptr) {
      if (m_nSequence != 10) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 10));
    } else if (m_nSequence != 7 && m_drawListKind != 2 && m_pArea != nullptr && m_pArea->m_nSeenEnemies > 0) {
      PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 7));
    } else if (m_nSequence != 6 && m_drawListKind != 2) {
      PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 6));
    } else if (m_nSequence != 10) {
      // Sequence 6 was ruled out by the outer test, so only draw list kind 2 comes this far.
      PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 10));
    }
  }
  m_bPerRunFlag = 0;
}

// Returns how many actions were run. When the current action is not instant the result is 0, even
// if it was replaced: the new one is not run in this call.
int32_t CGameSprite::RunInstantChain(int32_t replaceIfNotInstant) {
  int32_t count = 0;
  if (IsInstantAction(m_curAction.m_id)) {
    do {
      RunCurrentAction(0);
      ++count;
    } while (!IsStillRunning(m_nActionStatus) && IsInstantAction(m_curAction.m_id));
  } else if (replaceIfNotInstant != 0) {
    CScriptAction next;
    SetCurrentAction(GetNextAction(next));
    m_bResponseQueued = 0;
  }
  return count;
}

// --- Making an action current.

void CGameSprite::SetCurrentAction(const CScriptAction& action) {
  // The argument may be the current action or a queue entry that the
  // notice below replaces.
  const CScriptAction incoming = action;
  // The order matters: OnActionInterrupted does nothing once the status is done, so the status is
  // reset only afterwards. An action that failed or ended otherwise passes through it as well.
  if (m_nActionStatus != kStatusDone) OnActionInterrupted(m_curAction);
  m_nActionStatus = kStatusDone;
  const uint16_t id = incoming.m_id;
  if (id == kNoAction) {
    m_nRunningResponse = m_nRunningBlock = m_nRunningSlot = -1;
  } else if (CMerGame* game = vortan::GetGame(); game != nullptr && game->m_nOpenContainer != -1 &&
                                                 game->m_nContainerUser == m_id) {
    // The container this creature was using closes with any new action.
    if (vortan::WorldScreenSeam* world = vortan::CurrentGameServices().world) world->StopContainer();
    game->m_nOpenContainer = game->m_nContainerUser = -1;
  }

  // Per-action state.
  m_nActionTargetIds[0] = m_nActionTargetIds[1] = -1;
  m_nActionRunCount = 0;
  m_bResponseQueued = 0;
  m_bEngaged = 0;
  ResetMovementRequests(incoming);
  m_bHostRequestPending = 0;
  m_nInteractionRequest = 0;
  m_nDialogStartState = 0;
  m_nConversationRequest = 0;
  m_bCastingBegun = 0;
  m_bCastingHeld = 0;
  m_castingSpell = CResRef();
  ResetFeedbackLimiters();

  // Being idle is among the cases that keep the modal state, so running out of actions does not
  // end it.
  if (!KeepsModalState(id) && m_nModalState != 0) SetModalState(0, true);
  // Stands before m_curAction is replaced, because it asks about the old action: going from idle
  // to idle leaves the marker alone.
  if (m_curAction.m_id != kNoAction || id != kNoAction) UpdateDestinationMarker(incoming, 0);
  // Selecting a weapon is left out, so the slot and ability in use before the change stay on
  // record.
  if (id != kSelectWeaponAction) {
    m_nLastWeaponSlot = m_selectedWeapon;
    m_nLastWeaponAbility = int16_t(m_selectedWeaponAbility);
  }
  m_curAction = incoming;
  // Leaving an announced action is told too, as 0. Going from 8 to 23 posts 0, and going on from
  // 23 to 27 posts nothing, since neither 27 nor the remembered 0 is announced.
  if (id != m_nLastAnnouncedAction && (IsAnnounced(id) || IsAnnounced(m_nLastAnnouncedAction))) {
    // Kept here at once as well, so that a second change before the queue
    // runs compares with this one.
    m_nLastAnnouncedAction = IsAnnounced(id) ? id : 0;
    PostMessage(std::make_unique<CNetMessageSetAnnouncedAction>(m_id, m_nLastAnnouncedAction));
  }

  if (m_nTargetMarkerId != -1) {
    if (m_bSelected && CanBeControlled(0))
      if (auto* marked = dynamic_cast<CGameSprite*>(vortan::ResolveObject(m_nTargetMarkerId)))
        marked->SetSelectionMarkerVisible(false);
    m_nTargetMarkerId = -1;
  }

  if (id != kNoAction) {
    // Works on the stored copy, so it must follow the assignment to m_curAction; ids in the rules'
    // list keep their specifiers unresolved.
    if (!Listed(RuleIds::NoDecode, id)) m_curAction.ResolveObjects(*this);
    m_nIdleCounter = 0;
    const bool keepsLyingPose = OneOf(id, {63, 146, 160, 181}) && m_nSequence == 6;
    if (!keepsLyingPose && !OneOf(m_nSequence, {7, 9, 5, 10, 1, 16, 2})) SetSequence(7);
  }
  if (m_nOrderCountdown > 73) m_nMarkerFade = 15;
}

void CGameSprite::OnActionInterrupted(const CScriptAction& action) {
  if (m_nActionStatus == kStatusDone) return;
  // During a dispatch neither the early arrival nor the release of the talk partner below takes
  // place.
  if (m_bInDispatch) {
    if (action.m_id == kTimedSequenceAction) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 1));
    return;
  }
  if (action.m_id == kLeaveAreaAction && !action.m_string1.IsEmpty()) {
    // Leaving the area is completed at once: the creature arrives where the
    // action was taking it.
    const CScriptAction leaving = action;
    // `action` may be m_curAction itself, so the copy above is what keeps the area and the point
    // for the move. Emptied before MoveToArea, so nothing called from there finds the leave action
    // still current.
    m_curAction = NoAction();
    m_bLeavingArea = 0;
    MoveToArea(leaving.m_string1, CPoint(leaving.m_number1, leaving.m_number2), leaving.m_number3, 0, 0, m_pos);
  } else if (action.m_id == kTimedSequenceAction) {
    PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 1));
  } else if (action.m_id == kTalkToAction) {
    CScriptObjectSpec target = action.m_target;
    if (auto* c = dynamic_cast<CGameSprite*>(vortan::FindNearestOfType(target, *this, kTypeCreature, false))) {
      // Frees the partner from the hold that a request to talk puts on it in AIUpdate; otherwise
      // it would stand waiting until its count ran out.
      c->m_nDialogRequestCount = 0;
      c->m_nDialogPartnerId = -1;
    }
  }
}

// --- Markers.

void CGameSprite::SetTargetMarker(CAreaObject* object) { SetTargetMarkerTo(object); }

int32_t CGameSprite::SetTargetMarkerTo(CAreaObject* object) {
  const int32_t newId = object != nullptr ? object->m_id : -1;
  if (newId == m_nTargetMarkerId) return m_nTargetMarkerId;
  const bool shows = m_bSelected && CanBeControlled(0);
  if (shows)
    if (auto* old = dynamic_cast<CGameSprite*>(vortan::ResolveObject(m_nTargetMarkerId)))
      old->SetSelectionMarkerVisible(false);
  if (auto* c = dynamic_cast<CGameSprite*>(object); c != nullptr && shows) {
    c->SetSelectionMarkerVisible(true);
    if (m_nLastActionId == 0 && m_nOrderCountdown > 73) c->m_nMarkerFade = 15;
  }
  // Kept even when no marker is shown or the object is no creature, so the next call can tell
  // whether the target has changed.
  m_nTargetMarkerId = newId;
  return m_nTargetMarkerId;
}

// `from` is the queue entry that follows `action`: 0 for the current action, 1 when `action` is
// the queue's own front. The loop looks ahead to the point where the movement ends: 23 followed by
// 83 and 27 shows the point of 27, and two 23s followed by action 8 show the second one's point.
void CGameSprite::UpdateDestinationMarker(const CScriptAction& action, size_t from, bool paused) {
  if (paused && m_bKeepMarker) return;
  if (paused && (action.m_id == 23 || action.m_id == 27)) SetTargetMarkerTo(nullptr);
  const CScriptAction* at = &action;
  size_t it = from;
  const size_t end = m_actionQueue.size();
  for (;;) {
    const uint16_t id = at->m_id;
    if (id == 27) break;
    if (id == 23 || id == 88) {
      if (it >= end) break;
      const uint16_t nextId = m_actionQueue[it]->m_id;
      if (nextId == 23 || nextId == 88 || nextId == 83 || nextId == 84) {
        at = m_actionQueue[it];
        ++it;
        continue;
      }
      if (m_bKeepMarker) return;
      break;
    }
    if (id == 83 || id == 84) {
      // 83 and 84 have no destination of their own, so with nothing queued behind them there is no
      // marker.
      if (it >= end) {
        at = nullptr;
        break;
      }
      at = m_actionQueue[it];
      ++it;
      continue;
    }
    at = nullptr;
    break;
  }
  // (-1, -1) stands for no destination.
  m_ptMarkerDestination = at != nullptr ? at->m_point : CPoint(-1, -1);
}

// --- Stopping and forcing.

void CGameSprite::StopAll(int32_t flag) {
  CScriptedObject::StopAll(flag);
  if (flag != 0 && !OneOf(m_nSequence, {6, 9, 5, 16, 1}) && m_drawListKind != 2)
    PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 6));
}

void CGameSprite::ForceAction(const CScriptAction& action) {
  // Cleared first, or the new action would be thrown out with the old ones. The queued flag then
  // lets a yielding current action give way to it.
  ClearActions(0);
  m_bResponseQueued = 1;
  InsertActionAtFront(action);
}

int32_t CGameSprite::GetCurrentActionId() const { return m_curAction.m_id; }

int32_t CGameSprite::GetActionTarget(bool secondSpecifier) const {
  const CScriptObjectSpec& spec = secondSpecifier ? m_curAction.m_target2 : m_curAction.m_target;
  // A lookup from this creature's place; it changes nothing of the creature.
  auto& self = const_cast<CGameSprite&>(*this);
  // Looked up afresh on each call, so the answer can change as creatures move; -1 when nothing
  // matches.
  const CAreaObject* found = vortan::FindNearestOfType(spec, self, 0, false);
  return found != nullptr ? found->m_id : -1;
}
