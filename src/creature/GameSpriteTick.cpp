// The creature's tick, its notice check, lying down and standing up, update scheduling and time jumps.
#include <algorithm>

#include "animation/CreatureAnimation.h"
#include "area/GameArea.h"
#include "area/effects/Sparkles.h"
#include "creature/CreatureMessages.h"
#include "creature/CreatureOrders.h"
#include "creature/GameSprite.h"
#include "effects/CActiveEffect.h"
#include "framework/core/ProcessContext.h"
#include "framework/core/Random.h"
#include "framework/core/SharedHelpers.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessageAddEffect.h"
#include "net/NetMessageSpriteUpdate.h"
#include "rules/tables/CGameRules.h"

namespace {
using F = CCreatureFileHeader;
// With no game the clock reads 0 and TimerRuns answers false, which sends Update down its paused
// path.
uint32_t GameTime() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? game->m_worldTimer.m_gameTime : 0;
}
bool TimerRuns() {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr && game->m_worldTimer.m_active != 0;
}
// The notice cadence: on game-time parity matching the ID's (the second
// bit for an update mask of 3).
bool NoticeTurn(uint32_t mask, int32_t id) {
  // Spreads the checks over time by id. With mask 3, id 6 gives (6 / 2) & 1 = 1, so its turns are
  // at times 2, 3, 6, 7 and so on; with other masks id 5 has its turn at odd times.
  const uint32_t t = GameTime();
  if (mask == 3) return ((t >> 1) & 1) == ((uint32_t(id) / 2) & 1);
  return (t & 1) == (uint32_t(id) & 1);
}
}  // namespace

void CGameSprite::UpdateScheduleVisibility() {
  // The schedule holds one bit per hour: if ScheduleHour gives 5, bit 5 (0x20) decides.
  m_bVisible = (m_dwSchedule >> ScheduleHour(GameTime())) & 1 ? 1 : 0;
}

bool CGameSprite::HasInfravision() const {
  const uint32_t state = GetLiveStats().m_nState;
  // State bit 0x1 is tested first and overrides both the granting bit 0x20000 and the race table.
  if (state & 0x1) return false;
  if (state & 0x20000) return true;
  const CGameRules* rules = vortan::GetActiveRules();
  return rules != nullptr && rules->GetRaceFeatValue(m_liveTypeAI.m_Race, 1) != 0;
}

// Keeps m_revealCountdown loaded while someone sees the creature. Update counts it down, and at 0
// ReleaseSeenEnemy takes the creature off the area's count, so being seen lasts a few ticks beyond
// the last successful check.
void CGameSprite::CheckNoticed() {
  CGameArea* area = m_pArea;
  if (GetLiveStats().GetStat(61) != 0 || area == nullptr) {
    m_revealCountdown = 8;
    return;
  }
  // Observers and flyers need nobody to see them. If they are dead the countdown is not reloaded
  // and simply runs out.
  if (area->m_visionMap.IsObserver(m_id) || IsFlying()) {
    if (IsAlive()) m_revealCountdown = 8;
    return;
  }
  CGameSprite* seer = nullptr;
  // The first living observer in this area with a clear line of sight is enough; the loop
  // condition ends the search there.
  for (int32_t slot = 0; slot < CAreaVisionMap::kObserverSlots && seer == nullptr; ++slot) {
    CGameSprite* o = vortan::ResolveCreature(area->m_visionMap.GetObserver(slot));
    if (o == nullptr || o->m_pArea != area || !o->IsAlive()) continue;
    if (area->CheckLineOfSight(m_pos, o->m_pos, GetVisibleTerrainTable(), 1, o->GetSightRadius())) seer = o;
  }
  if (seer == nullptr) return;
  // The flag makes sure that each creature adds only one to the area's count until
  // ReleaseSeenEnemy takes it back. The pause is asked for before the increment, since only the
  // first enemy in view, at count 0, should cause it.
  if (!m_bCountedAsSeenEnemy && GetEA() >= 200 && IsAlive() && !(GetLiveStats().m_nState & 0x10)) {
    if (area->m_nSeenEnemies == 0) seer->OnAutoPause(0x80);
    m_bCountedAsSeenEnemy = 1;
    ++area->m_nSeenEnemies;
  }
  // Must be tested before the reload below: only a countdown of 0 shows that the creature was out
  // of sight until now.
  if (m_revealCountdown == 0) {
    m_bSeenTriggerSent = 1;
    PostMessage(std::make_unique<CNetMessageAddTrigger>(seer->m_id, m_id, int16_t(51), 0, m_id));
  }
  m_revealCountdown = 8;
}

bool CGameSprite::LieDown() {
  CGameArea* area = m_pArea;
  // Outside an area the request is only counted, and opposite requests cancel out. With one
  // stand-up pending, lying down brings that to 0 instead of recording a lie-down; StandUp does
  // the reverse.
  if (area == nullptr || m_drawListPos == nullptr) {
    if (m_nPendingStandUps > 0) --m_nPendingStandUps;
    else ++m_nPendingLieDowns;
    return false;
  }
  if (m_pAnimation == nullptr || !m_pAnimation->CanLieDown()) {
    if (!IsAlive()) area->RemoveFromCircleLayers(m_id);
    return true;
  }
  if (m_drawListKind == 0) {
    // The object has to leave list 0 before m_drawListKind changes and it joins list 1, because
    // its stored position belongs to the old list.
    area->RemoveObject(m_drawListPos, 0, m_id);
    if (!IsAlive()) {
      area->RemoveFromCircleLayers(m_id);
      RemoveFromSearchMap(CurrentCell());
      area->MarkLyingCreature(m_pos);
    }
    m_drawListKind = 1;
    area->AddObject(m_id, 1);
    return true;
  }
  // Reached when the creature already lies. Update raises bit 0x1 just before the call in that
  // case, so a creature that was lying when it died still loses its circle and footprint; the bit
  // is then lowered again.
  if (GetLiveStats().m_nState & 0x1) {
    area->RemoveFromCircleLayers(m_id);
    RemoveFromSearchMap(CurrentCell());
    area->MarkLyingCreature(m_pos);
    m_derivedStats.m_nState &= ~0x1u;
  }
  return false;
}

bool CGameSprite::StandUp() {
  CGameArea* area = m_pArea;
  if (area == nullptr || m_drawListPos == nullptr) {
    if (m_nPendingLieDowns < 1) ++m_nPendingStandUps;
    else --m_nPendingLieDowns;
    return false;
  }
  // With state bit 0x1 set, the creature still changes draw lists but gets back neither its circle
  // layers nor its place on the search map.
  const bool bit1 = (GetLiveStats().m_nState & 0x1) != 0;
  if (m_pAnimation == nullptr || !m_pAnimation->CanLieDown()) {
    if (!bit1) area->AddToCircleLayers(m_id);
    return true;
  }
  if (m_drawListKind == 1) {
    area->RemoveObject(m_drawListPos, 1, m_id);
    if (!bit1) {
      area->AddToCircleLayers(m_id);
      AddToSearchMap(CurrentCell());
      area->UnmarkLyingCreature(m_pos);
    }
    m_drawListKind = 0;
    area->AddObject(m_id, 0);
    return true;
  }
  return false;
}

bool CGameSprite::CanUpdateThisFrame(bool timeRunning, uint32_t frameCounter) const {
  (void)timeRunning;  // creatures tick while time stands still too
  // Cleared before the mask test, so a notice check left over from an earlier turn cannot carry
  // into this one.
  m_bNoticeCheckDue = 0;
  // Spreads creatures over the frames. With mask 3 and id 6 only frames whose low two bits are 2
  // pass, which is one in four.
  if ((m_updateMask & frameCounter) != (m_updateMask & uint32_t(m_id))) return false;
  // The phase runs 0, 1, 2, and Update does its full work only at 0. A creature that none of the
  // exceptions below covers therefore gets a full update on every third turn.
  m_nUpdatePhase = uint8_t((m_nUpdatePhase + 1) % 3);
  CMerGame* game = vortan::GetGame();
  CGameArea* area = m_pArea;
  const bool combat = game != nullptr && game->m_nCombatCounter > 0;
  // In combat an unseen creature with no waiting triggers is held at phase 1, so it would never
  // reach a full update. The notice flag lets Update's short path still find out when it comes
  // into view.
  if (m_revealCountdown == 0 && area != nullptr && combat && m_pendingTriggers.empty()) {
    m_nUpdatePhase = 1;
    if (IsPresentHere() &&
        (NoticeTurn(m_updateMask, m_id) || area->m_nPartyPresence != m_nLastAreaPartyCount))
      m_bNoticeCheckDue = 1;
  }
  if (m_nUpdatePhase != 0) {
    bool reduced = area != nullptr;
    if (reduced && game != nullptr && game->m_nInteractionMode == CMerGame::kModeCutscene && m_bScriptsSuspended)
      reduced = false;
    if (GetLiveStats().GetStat(183) != 0) reduced = false;
    // Party members and creatures at either end of the EA range are always updated in full.
    if (GetEA() <= 15 || GetEA() >= 200 || IsPartyMember()) reduced = false;
    // The countdown alone does not earn a full update: the creature must also be within the view.
    if (reduced && m_revealCountdown != 0 && !IsOffScreen()) reduced = false;
    if (!reduced) m_nUpdatePhase = 0;
  }
  return true;
}

bool CGameSprite::IsOffScreen() const {
  // With a session active nothing counts as off screen, whatever the local view shows.
  if (m_pArea == nullptr || vortan::SessionActive(vortan::CurrentGameServices())) return false;
  CRect box = m_pAnimation != nullptr ? m_pAnimation->GetBoundingRect() : CRect(-16, -16, 16, 16);
  const int32_t lift = m_pArea->GetHeightOffset(m_pos, m_drawListKind);
  box = CRect(box.left + m_pos.x, box.top + m_pos.y - lift, box.right + m_pos.x, box.bottom + m_pos.y - lift);
  int32_t vx = 0, vy = 0;
  m_pArea->m_pViewport->GetViewPosition(vx, vy);
  const CRect view(vx, vy, vx + m_pArea->m_nViewWidth, vy + m_pArea->m_nViewHeight);
  // Boxes that only touch do not overlap: a right edge at 100 against a view starting at 100 is
  // off screen.
  return box.right <= view.left || box.left >= view.right || box.bottom <= view.top || box.top >= view.bottom;
}

// The creature leaves by its schedule (or enters by it): circle layers,
// footprint and lying mark as entering and leaving the area handle them.
void CGameSprite::LeaveBySchedule() {
  ClearPath();
  CancelPathSearch();
  // LeaveAreaLists must run with the flag at 1, as EnterAreaLists does on the way back, so the
  // flag drops only afterwards.
  m_bVisible = 1;
  LeaveAreaLists();
  m_bVisible = 0;
}

void CGameSprite::ReturnBySchedule(bool seenRule) {
  (void)seenRule;
  m_bVisible = 1;
  if (EnterAreaLists()) JumpToPoint(m_pos, 1, 1, 0, 0);
}

// Runs before RemoveFromArea in both places in Update that call it, while the creature still
// belongs to its area.
void CGameSprite::RemovalCleanUp() {
  StopAll(true);
  if (m_bActionFlag) {
    PostMessage(std::make_unique<CNetMessageSpriteClearActionFlag>(m_id));
    m_bActionFlag = 0;
  }
  if (m_bSelected) {
    Deselect();
    if (CMerGame* game = vortan::GetGame()) game->UpdateActionBarForSelection();
  }
  if (m_bGlobal) {
    m_currentArea = CResRef("");
    PostMessage(std::make_unique<CNetMessageSpriteCurrentArea>(m_id, CResRef("")));
  }
}

// Relies on CanUpdateThisFrame having set the phase and the notice flag for this turn. A paused
// tick still runs the AI, the network updates and the lying and standing requests, and leaves at
// step 19. Wherever the creature is removed the method returns at once, as the later steps need
// its area.
void CGameSprite::Update() {
  CMerGame* game = vortan::GetGame();
  const bool running = TimerRuns();
  // 1..3: refresh requests and a change of control.
  if (m_bRefreshOnPath && m_pPath != nullptr) {
    m_bRefreshPending = 1;
    m_bRefreshOnPath = 0;
  }
  if (m_bRefreshPending && IsControlledHere()) {
    m_bStateChanged = 1;
    RefreshStateRequested(1);
  }
  m_bRefreshPending = 0;
  const uint8_t here = IsControlledHere() ? 1 : 0;
  // The pending flag is raised after it was cleared above, so it survives this tick and the
  // refresh is repeated on the next one if control is still here.
  if (here != m_bLocallyControlled) {
    JumpToPoint(m_pos, 1, 1, 0, 0);
    m_bRefreshPending = 1;
    if (here) {
      m_bStateChanged = 1;
      RefreshStateRequested(1);
    }
    m_bLocallyControlled = here;
  }

  if (!running) {
    // 4: one notice check per pause.
    if (!m_bPausedNoticeDone && IsPresentHere()) {
      CheckNoticed();
      m_bPausedNoticeDone = 1;
    }
  } else {
    // 5: the dice every arriving effect of this tick meets.
    for (int i = 0; i < 5; ++i) m_nRandomRolls[i] = uint8_t(RandomRange(20) + 1);
    // The first five rolls are raised by one and start at 1, while these and the next two keep the
    // raw result and start at 0.
    for (int i = 5; i < 7; ++i) m_nRandomRolls[i] = uint8_t(RandomRange(100));
    for (int i = 7; i < 9; ++i) m_nRandomRolls[i] = uint8_t(RandomRange(20));
    m_bPausedNoticeDone = 0;
    // 6: countdowns.
    if (m_nEdgeMarkerCountdown > 0) --m_nEdgeMarkerCountdown;
    // What the protections caught goes back every 25 ticks.
    if (m_nTurnedEffectsTimer <= 0) {
      // The decrement below follows in the same tick, so the timer goes to 24 at once and Resolve
      // runs again exactly 25 ticks later.
      m_nTurnedEffectsTimer = 25;
      m_deflections.Resolve(*this);
    }
    --m_nTurnedEffectsTimer;
    if (m_nActionBarTimer > 0 && --m_nActionBarTimer == 0) UpdateActionBarIfSelected(255);
    // 7: the idle voice.
    const int32_t mode = game != nullptr ? game->m_nInteractionMode : -1;
    if (IsAlive() && !m_bGlobal && mode != CMerGame::kModeCutscene && mode != CMerGame::kModeCutscene2 &&
        mode != 0x182 && mode != 0x502) {
      // The chance is one in this many per running tick. Statistic 184 replaces the default, and
      // -1 silences the creature; the line is also kept back unless someone has noticed it.
      int32_t odds = vortan::EngineMode() == 1 ? 1485 : 495;
      const int32_t stat = GetLiveStats().GetStat(184);
      if (stat != 0) odds = stat;
      if (odds != -1 && RandomRange(odds) == 0 && m_revealCountdown > 0) PlaySoundSetEvent(35, true, true);
    }
    if (m_nVoiceTimer > 0) --m_nVoiceTimer;
    // 8: removal by time and presence by schedule.
    const uint32_t now = GameTime();
    const uint32_t state = GetLiveStats().m_nState;
    // An expired creature stays while it is visible and noticed, so it does not vanish before the
    // player's eyes.
    if (now > m_nRemovalTime && !(m_bVisible && m_revealCountdown > 0)) {
      const int32_t action = GetCurrentActionId();
      if (action == 108 || action == 276 || action == 176) RemovalCleanUp();
      RemoveFromArea();
      return;
    }
    if (!(state & 0x800) && !(state & 0x80) && m_bAvailable && m_bActive) {
      const bool scheduled = (m_dwSchedule >> ScheduleHour(now)) & 1;
      // The same courtesy for the schedule: leaving waits until the countdown has run out.
      if (m_bVisible && !scheduled && m_revealCountdown <= 0) {
        LeaveBySchedule();
      } else if (!m_bVisible && scheduled) {
        // A creature due to appear also waits until its spot is out of sight. CheckNoticed reloads
        // the countdown on every second tick while somebody looks, and only a value below 1 lets
        // it enter.
        if (m_revealCountdown > 0 && --m_revealCountdown == 0) ReleaseSeenEnemy();
        if ((now & 1) == (uint32_t(m_id) & 1)) CheckNoticed();
        if (m_revealCountdown < 1) ReturnBySchedule(true);
      }
    }
  }
  // 9: reduced update.
  if (m_nUpdatePhase != 0 && !IsPartyMember()) {
    // Work shared by all phases is done by now; a reduced turn skips the AI and everything after
    // it. Party members do not take this exit.
    if (m_bNoticeCheckDue) CheckNoticed();
    return;
  }
  // 10: the AI.
  AIUpdate();
  if (m_nHighlightCountdown > 0) --m_nHighlightCountdown;
  // 11: network sprite updates.
  const int16_t hp = int16_t(m_baseStats.U16(F::kHitPoints));
  // Changed hit points are sent at once, past the delays that apply to other pending updates.
  if (hp != m_nLastSentHitPoints) {
    m_nSpriteUpdateDelay = 0;
    SendSpriteUpdate();
    m_bSpriteUpdatePending = 0;
  }
  if (m_bSpriteUpdatePending) {
    // Fresh changes are gathered for up to 15 updates before they are sent.
    if (m_bStateChanged && running && m_nSpriteUpdateDelay < 15) {
      ++m_nSpriteUpdateDelay;
    } else if (m_bSpriteUpdateHold) {
      // With a hold and a delay starting at 0, three passes raise the delay to 3, the fourth
      // lowers the hold, and the fifth sends.
      if (m_nSpriteUpdateDelay > 2) m_bSpriteUpdateHold = 0;
      ++m_nSpriteUpdateDelay;
    } else {
      m_nSpriteUpdateDelay = 0;
      SendSpriteUpdate();
      m_bSpriteUpdatePending = 0;
    }
  }
  // 12: standing up and lying down.
  if (m_bStandUpRequested) {
    m_bStandUpRequested = 0;
    StandUp();
  } else if (m_bLieDownRequested) {
    m_bLieDownRequested = 0;
    // Tells LieDown that the creature already lies, which selects its clean-up branch instead of a
    // change of draw list.
    if (m_drawListKind == 1) m_derivedStats.m_nState |= 0x1;
    LieDown();
  }
  // 13: removal on request.
  if (m_bRemovalRequested) {
    m_bRemovalRequested = 0;
    RemovalCleanUp();
    RemoveFromArea();
    return;
  }
  // Read only now, after the AI has run, so that the remaining steps work with the area the
  // creature is in at this point.
  CGameArea* area = m_pArea;
  if (area == nullptr) return;
  // 16..18: hover, markers, infravision count.
  m_bHovered = area->m_nHoveredObject == m_id ? 1 : 0;
  UpdateMarkers();
  const bool infra = m_bSelected && IsPartyMember() && game != nullptr && game->m_options.m_bInfravision &&
                     HasInfravision();
  // The flag pairs each increment with one decrement, so the count stays right when selection, the
  // option or the ability changes.
  if (infra && !m_bCountedForInfravision) {
    ++area->m_nInfravisionCount;
    m_bCountedForInfravision = 1;
  } else if (!infra && m_bCountedForInfravision) {
    if (area->m_nInfravisionCount > 0) --area->m_nInfravisionCount;
    m_bCountedForInfravision = 0;
  }
  // 19: while time stands still only the party count is watched.
  if (!running) {
    if (IsPresentHere() && area->m_nPartyPresence != m_nLastAreaPartyCount) CheckNoticed();
    m_nLastAreaPartyCount = area->m_nPartyPresence;
    return;
  }
  // 20: blocking.
  const bool block = WantsToBlock();
  if (block != (m_bBlocking != 0) && IsAlive() && IsPresentHere()) {
    if (!block && m_nBumpCountdown != 0) {
      SetSequence(7);
      ForgetBump();
    }
    const CPoint cell = CurrentCell();
    const bool marked = m_bOnSearchMap != 0;
    // The footprint must come off under the old blocking value and go back under the new one, so
    // m_bBlocking changes only in between.
    if (marked) RemoveFromSearchMap(cell);
    m_bBlocking = block ? 1 : 0;
    if (marked) AddToSearchMap(cell, true);
    m_nBlockedSteps = 0;
  }
  // 21: the bump return.
  if (m_nBumpCountdown != 0) BumpReturn();
  // 22, 23: fade and flash.
  if (m_nFadeCounter > 0) m_nFadeCounter = int16_t(std::max(0, m_nFadeCounter - 5));
  if (m_nFlashTicks > 0) {
    m_rgbFlashColor = FlashColor(vortan::ApplicationFrameCounter());
    --m_nFlashTicks;
  }
  // 24: particles.
  for (size_t i = 0; i < m_particleFields.size();) {
    // A finished field is erased without advancing i, because the next one moves into its place.
    if (m_particleFields[i] != nullptr && m_particleFields[i]->Update()) {
      ++i;
      continue;
    }
    if (m_particleFields[i] != nullptr) m_particleFields[i]->RemoveAll();
    m_particleFields.erase(m_particleFields.begin() + int32_t(i));
  }
  // 25, 26: notice cadence and the seen timer.
  if (IsPresentHere() && (NoticeTurn(m_updateMask, m_id) || area->m_nPartyPresence != m_nLastAreaPartyCount))
    CheckNoticed();
  // Stored after the comparison above; earlier, a change in the party count would never be
  // noticed.
  m_nLastAreaPartyCount = area->m_nPartyPresence;
  if (m_revealCountdown > 0 && --m_revealCountdown == 0) ReleaseSeenEnemy();
  // 27, 28: overlays, fall and bounce.
  AdvanceOverlayAnimations();
  // Height is negative in the air. From -10 at speed 2 it goes -12, -13, -13, -12, -10, -7, -3 and
  // would then reach 2, which counts as landing and is set to 0.
  if (m_bNonCharacterAnimation && m_posZ < 0) {
    m_posZ -= m_nFallSpeed;
    --m_nFallSpeed;
    if (m_posZ >= 0) {
      m_posZ = 0;
      if (m_nBouncesLeft > 0) {
        // Starting again at -1 keeps the test above true for the next bounce; its speed shrinks as
        // fewer bounces remain.
        m_posZ = -1;
        m_nFallSpeed = (RandomRange(3) + 1) * m_nBouncesLeft;
        --m_nBouncesLeft;
      } else {
        m_bNonCharacterAnimation = 0;
      }
    }
  }
  // 29, 30: hidden by schedule, or frozen: while the game's freeze runs
  // only its owner and creatures with statistic 197 move on.
  if (!m_bVisible) return;
  if (const CMerGame* game = vortan::GetGame();
      game != nullptr && game->m_nFreezeCountdown > 0 && game->m_nFreezeOwnerId != m_id &&
      GetLiveStats().GetStat(197) == 0)
    return;
  // 31..33: turning and the animation step.
  TurnStep();
  AnimationStep();
}

void CGameSprite::ReleaseSeenEnemy() {
  if (!m_bCountedAsSeenEnemy) return;
  m_bCountedAsSeenEnemy = 0;
  if (m_pArea != nullptr && m_pArea->m_nSeenEnemies > 0) --m_pArea->m_nSeenEnemies;
}

uint32_t CGameSprite::FlashColor(uint32_t frame) {
  // The flash repeats every 20 frames in quarters of 5. Frame 7 lies 2 into the second quarter:
  // red is 255 and the other two channels are 30 + 225 * 2 / 5 = 120. Multiplying before dividing
  // keeps the steps in whole numbers.
  constexpr int32_t P = 20, q = P / 4;
  const int32_t phase = int32_t(frame % P);
  int32_t red, other;
  if (phase < q) {
    red = 255 * phase / q;
    other = 30 * phase / q;
  } else if (phase < 2 * q) {
    red = 255;
    other = 30 + 225 * (phase - q) / q;
  } else if (phase < 3 * q) {
    red = 255;
    other = 255 - 225 * (phase - 2 * q) / q;
  } else {
    red = 255 - 255 * (phase - 3 * q) / q;
    other = 30 - 30 * (phase - 3 * q) / q;
  }
  return uint32_t(red) | (uint32_t(other) << 8) | (uint32_t(other) << 16);
}

void CGameSprite::SendSpriteUpdate() {
  // The snapshot carries the changed state: nothing more is waiting.
  m_bStateChanged = 0;
  m_nLastSentHitPoints = int16_t(m_baseStats.U16(F::kHitPoints));
  PostMessage(std::make_unique<CNetMessageSpriteUpdate>(m_id));
  PostMessage(std::make_unique<CNetMessageSpriteColor>(m_id));
}

// Step 33: one step of the current sequence.
void CGameSprite::AnimationStep() {
  CCreatureAnimation* a = m_pAnimation;
  auto next = [a] {
    if (a != nullptr) a->IncrementFrame();
  };
  // Taken before any frame is advanced, so the last frame is shown for a full step before the
  // sequence changes. With no animation it stays false and next does nothing.
  const bool last = a != nullptr && a->IsLastFrame();
  switch (m_nSequence) {
    case 0: case 2: case 8: case 14:
      if (last) SetSequence(7);
      else next();
      break;
    case 1:
      // A nonzero value plays the sequence backwards, so its end is the first frame and not the
      // last.
      if (a != nullptr && a->GetAwakePlayback() != 0) {
        if (a->IsFirstFrame()) SetSequence(7);
        else a->DecrementFrame();
      } else if (last) {
        SetSequence(7);
      } else {
        next();
      }
      break;
    case 3:
      next();
      break;
    case 4:
      if (last) {
        m_bDamageEnded = 1;
        // A creature hurt on its way goes back to walking if it still has a path.
        SetSequence(m_pPath != nullptr ? 10 : 7);
      } else {
        next();
      }
      break;
    case 5:
      if (last) {
        if (m_bFlashMarker) {
          m_bFlashMarker = 0;
          // Both start at 128, but Update lowers the fade by 5 a tick and the flash by 1, so the
          // fade is over after 26 ticks and the flash after 128.
          m_nFadeCounter = m_nFlashTicks = 128;
        }
        SetSequence(9);
        m_nTwitchCount = uint8_t(RandomRange(4) + RandomRange(4));
      } else {
        next();
      }
      break;
    case 6:
      if (last) {
        // Starts the same sequence over on the animation itself, which makes it loop.
        if (a != nullptr) a->SetSequence(6);
      } else {
        next();
      }
      break;
    case 7:
      if (!HoldsStill()) WalkAlongPath();
      next();
      break;
    case 9:
      Twitch();
      break;
    case 10: {
      // The displacement comes first, since the path step should start from the position it
      // leaves.
      StepDisplacement();
      if (HoldsStill()) {
        if (m_nSequence != 7) PostMessage(std::make_unique<CNetMessageSpriteSequence>(m_id, 7));
      } else {
        WalkAlongPath();
      }
      // On a short path or a sharp turn the frames run backwards while the creature still moves
      // along.
      if (a != nullptr && (m_bShortPath || m_bSharpTurn)) a->DecrementFrame();
      else next();
      break;
    }
    case 15:
      if (last) SetSequence(6);
      else next();
      break;
    case 16:
      // Stays on the last frame until something else sets a new sequence.
      if (!last) next();
      break;
    default:
      break;
  }
}

bool CGameSprite::HoldsStill() const {
  return m_nHoldStill > 0 && GetEA() < 200 && m_bSelectable && GetLiveStats().GetStat(82) == 0;
}

// Sequence 9: the extra twitches, then the dead are cleared away. The
// removal is the last thing the tick does.
void CGameSprite::Twitch() {
  CCreatureAnimation* a = m_pAnimation;
  if (m_nTwitchCount > 0) {
    if (a == nullptr) {
      m_nTwitchCount = 0;
    } else if (a->IsPastLastFrame()) {
      // Between twitches the body rests on its end frame, and each tick has a one in ten chance to
      // start the next.
      if (RandomRange(10) == 0) {
        --m_nTwitchCount;
        a->IncrementFrame();
      }
    } else {
      a->IncrementFrame();
    }
    return;
  }
  if (IsAlive()) return;
  CMerGame* game = vortan::GetGame();
  const int32_t leader = game != nullptr ? game->GetGroupLeaderId() : -1;
  if (m_id == leader) return;
  if (IsPartyMember()) {
    if (!IsControlledHere()) return;
    // Kept in a local because the party count of the old area is needed after RemoveFromArea. If
    // no party member is left there, the selection goes to the leader.
    CGameArea* area = m_pArea;
    RemoveFromArea();
    if (game != nullptr && area != nullptr && area->m_nPartyPresence == 0) {
      game->SelectCharacter(leader, false);
      game->UpdateActionBarForSelection();
    }
    return;
  }
  if (m_dwFlags & 0x2) RemoveFromArea();
}

// Returns false when the creature was removed from its area, and true otherwise. Jumps of up to
// 900 ticks touch only the timers and counters; the catching up below is for longer ones.
bool CGameSprite::AdvanceTime(uint32_t ticks) {
  // 1: timers, pacing and the wait counter.
  UpdateTimers(ticks / 15);
  m_nAIPacingCountdown -= int32_t(ticks);
  m_nWaitCounter = -1;
  if (ticks <= 900) return true;
  CMerGame* game = vortan::GetGame();
  const uint32_t now = GameTime();
  if (now > m_nRemovalTime) {
    RemoveFromArea();
    return false;
  }
  const CCreatureStats& live = GetLiveStats();
  if (const CGameRules* rules = vortan::GetActiveRules()) {
    int32_t first = 0, second = 0, third = 0;
    rules->GetIntoxConValues(uint8_t(live.GetStat(41)), first, second, third);
    // The division comes first, so only full blocks of 4500 ticks count: 9000 ticks with a rate of
    // 3 take off 6, while 4400 take off nothing.
    const int32_t drop = int32_t(ticks / 4500) * second;
    const int32_t intox = std::max(0, int32_t(m_baseStats.U8(kIntoxicationField)) - drop);
    m_baseStats.SetU8(kIntoxicationField, uint8_t(intox));
  }
  PassEffectTime(ticks);
  m_bStateChanged = 1;
  m_bHitVisualActive = 0;
  const int32_t s = live.GetStat(47);
  uint8_t morale = m_baseStats.U8(F::kMorale);
  if (s == 0) {
    morale = 10;
  } else {
    // Morale drifts towards 10 without passing it. With statistic 47 at 20 and 1800 ticks, n is
    // 900 / 300 = 3, so 14 becomes 11 and 4 becomes 7. The zero case above keeps this division
    // valid, and the 64-bit arithmetic below keeps the subtraction from wrapping.
    const uint32_t n = (ticks / 2) / (uint32_t(s) * 15);
    if (morale > 10) morale = uint8_t(std::max<int64_t>(10, int64_t(morale) - n));
    else if (morale < 10) morale = uint8_t(std::min<int64_t>(10, int64_t(morale) + n));
  }
  m_baseStats.SetU8(F::kMorale, morale);
  // A fall in progress ends on the ground at once, without its bounces.
  if (m_posZ < 0) {
    m_posZ = 0;
    m_nBouncesLeft = 0;
    m_bNonCharacterAnimation = 0;
  }
  const uint32_t state = live.m_nState;
  if (!(state & 0x80)) {
    m_nDirection = m_nDesiredFacing;
    if (m_pAnimation != nullptr) m_pAnimation->SetDirection(m_nDirection);
    if (m_nSequence == 5 || m_nSequence == 9) {
      SetSequence(9);
    } else if (m_nSequence == 16) {
      // Runs sequence 16 to its end in one go; the limit of 256 steps ends the loop even if no
      // last frame is ever reported.
      for (int i = 0; m_pAnimation != nullptr && i < 256 && !m_pAnimation->IsLastFrame(); ++i)
        m_pAnimation->IncrementFrame();
    } else {
      SetSequence(7);
    }
  }
  // The jump ends what the creature was doing, unless the game holds its
  // updates, a dialog runs or the action came through another object's
  // actor override. A wait (action 96), current or next, outlives the jump:
  // it goes back on the queue and trigger 147 tells the scripts.
  ICreatureOrders& orders = vortan::CreatureOrders();
  CScriptAction current;
  const bool hasCurrent = orders.GetCurrentAction(*this, current);
  if ((game == nullptr || !game->m_bUpdateHold) && !m_bInDialog && !(hasCurrent && (current.m_flags & 1))) {
    if (!hasCurrent || current.m_id == 0) {
      current = CScriptAction();
      if (orders.TakeNextAction(*this)) orders.GetCurrentAction(*this, current);
    }
    CScriptAction next;
    // Both actions are copied out before StopAll, which ends what is current and queued.
    const bool hasNext = orders.GetQueueHead(*this, next);
    StopAll(true);
    ClearPath();
    CancelPathSearch();
    const CScriptTrigger jumped(147, 0);
    // The next action is put back first and the current one second, so the current one ends up at
    // the front and their order is kept.
    for (const CScriptAction* kept : {hasNext ? &next : nullptr, &current}) {
      if (kept == nullptr || kept->m_id != 96) continue;
      orders.InsertActionAtFront(*this, *kept);
      AddTrigger(jumped);
    }
  }
  if (IsAlive() && !(state & 0x80) && m_bAvailable && m_bActive) {
    const bool scheduled = (m_dwSchedule >> ScheduleHour(now)) & 1;
    // Unlike in Update, being noticed does not delay the change here.
    if (m_bVisible && !scheduled) {
      LeaveBySchedule();
    } else if (!m_bVisible && scheduled) {
      m_bVisible = 1;
      if (EnterAreaLists()) JumpToPoint(m_pos, 1, 0, 0, 0);
    }
  }
  if (!m_bGlobal) {
    // After more than 4500 ticks a dead creature is cleared away unless flag 0x4 keeps it. Global
    // creatures skip this block and regroup instead.
    if (ticks > 4500 && !IsAlive()) {
      if (!(m_dwFlags & 0x4)) {
        RemoveFromArea();
        return false;
      }
      return true;
    }
    if (ticks > 36000 && IsAlive() && !(state & 0x80)) FullRest();
    return true;
  }
  Regroup(game);
  return true;
}

void CGameSprite::FullRest() {
  if (m_pArea != nullptr && m_ptDestination.x != -1 && !(m_ptDestination == m_pos)) {
    // An elapsed time greater than the duration marks any displacement as finished before the
    // jump.
    m_dDisplaceDuration = 0;
    m_dDisplaceElapsed = 1;
    JumpToPoint(m_ptDestination, 1, 0, 0, 0);
    // The creature has changed place, so its old sighting is dropped first; CheckNoticed then
    // treats it as newly seen if an observer has it in view.
    m_revealCountdown = 0;
    ReleaseSeenEnemy();
    CheckNoticed();
  }
  const CCreatureStats& live = GetLiveStats();
  if (live.GetStat(1) != int16_t(m_baseStats.U16(F::kHitPoints))) {
    std::unique_ptr<CActiveEffect> heal(vortan::NewEffect(CActiveEffect::kOpcodeHitPoints));
    heal->m_param1 = 0x7FFFFFFF;
    heal->m_param2 = 0;
    PostMessage(std::make_unique<CNetMessageAddEffect>(m_id, std::move(heal), 0));
  }
  auto restore = [](CCreatureFileMemorizedSpellLevel* level) {
    if (level == nullptr) return;
    // The effective count may be larger than the list, so the smaller of the two bounds the loop.
    const size_t n = std::min<size_t>(level->m_spells.size(), level->m_countEffective);
    for (size_t i = 0; i < n; ++i) level->m_spells[i].m_flags |= 0x1;
  };
  for (auto& level : m_memorizationPriest) restore(level.get());
  for (auto& level : m_memorizationWizard) restore(level.get());
  // Innate spells have no effective count to respect: all of them are marked.
  if (m_memorizationInnate != nullptr)
    for (auto& spell : m_memorizationInnate->m_spells) spell.m_flags |= 0x1;
}

// Kept creatures gather round the party leader after a time jump.
void CGameSprite::Regroup(CMerGame* game) {
  if (game == nullptr) return;
  const int32_t leaderId = game->GetPartyMemberId(0);
  const int32_t slot = game->GetCharacterSlot(m_id);
  int32_t position = slot;
  if (slot != -1) RefreshStateRequested(1);
  // A follower outside the party slots borrows the leader's position in the formation.
  if (game->IsInFollowingList(m_id)) position = game->GetCharacterSlot(leaderId);
  if (position == -1 || m_id == leaderId || m_pArea == nullptr || !CanBeControlled(0)) return;
  CGameSprite* leader = vortan::ResolveCreature(leaderId);
  if (leader == nullptr || leader->m_pArea != m_pArea || !(m_pArea->m_header[0] & 0x1)) return;
  // The formation faces the opposite way to the leader, half a turn being 8 of 16 directions:
  // direction 4 gives 12 * 360 / 16 = 270 degrees.
  const int16_t angle = int16_t(((leader->m_nDirection + 8) * 360 / 16) % 360);
  const auto points = game->m_selectionGroup.ComputeFormationPoints(int16_t(game->m_nCurrentFormation), angle, 1);
  const int32_t leaderSlot = game->GetCharacterSlot(leaderId);
  if (leaderSlot < 0 || size_t(leaderSlot) >= points.size() || size_t(position) >= points.size()) return;
  const CPoint lc = leader->CurrentCell();
  // Points are in thousandths of a cell and taken relative to the leader's own. With the leader in
  // column 50, a leader point of 2000 and an own point of 5000, the column is 50 - 2 + 5 = 53.
  const CPoint want{lc.x - points[size_t(leaderSlot)].x / 1000 + points[size_t(position)].x / 1000,
                    lc.y - points[size_t(leaderSlot)].y / 1000 + points[size_t(position)].y / 1000};
  CAreaSearchMap& map = m_pArea->m_searchMap;
  // Tries the formation cell first and the leader's cell second. If neither yields an open point
  // with a clear line from the leader, the creature stays where it is.
  for (const CPoint& from : {want, lc}) {
    const CPoint open = map.FindNearestOpenPoint(from.x, from.y, GetTerrainTable(), GetPersonalSpace(), 0xFFFF);
    // Search cells are 16 by 12 units, and the added halves give the centre: cell (10, 10) becomes
    // (168, 126).
    const CPoint centre{open.x * 16 + 8, open.y * 12 + 6};
    if (m_pArea->IsStraightPathClear(leader->m_pos, centre, GetVisibleTerrainTable(), GetPersonalSpace() + 2, 1)) {
      JumpToPoint(centre, 1, 0, 0, 0);
      return;
    }
  }
}
