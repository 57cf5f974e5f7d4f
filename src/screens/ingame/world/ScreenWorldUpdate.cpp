// The world update: the one routine that makes game time pass, in its named steps.
#include <algorithm>
#include <memory>
#include <string>

#include "area/AreaWeatherFacts.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "creature/GameSprite.h"
#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/Random.h"
#include "framework/screen/ScreenHost.h"
#include "framework/core/ScreenMetrics.h"
#include "game/ButtonArray.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/PendingMoves.h"
#include "game/AreaUnload.h"
#include "game/ChapterScreens.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "game/TransitionRecords.h"
#include "game/PartyMessages.h"
#include "net/AreaObjectMessages.h"
#include "net/NetMessages.h"
#include "render/draw/ProcessVideo.h"
#include "render/draw/Video.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "game/PartyMove.h"
#include "ui/MenuEngine.h"
#include "ui/exports/LootTable.h"
#include "ui/WorldGuiSeam.h"

namespace {

constexpr int32_t kModeWatchedDialog = 0x182;
constexpr int32_t kModeDialog = 0x502;
constexpr int32_t kModeDeath = 0x1000;
constexpr int32_t kIdleTicks = 15;
// World steps a new game waits for its script to open the first chapter.
constexpr int32_t kGameStartTicks = 30;
constexpr uint32_t kUnsavedLoadTicks = 45;
constexpr int32_t kPauseRepeatTicks = 450;
constexpr uint32_t kAutoPauseText = 0xBED7D7;
constexpr int32_t kFadeTicks = 300;
constexpr uint32_t kAreaCommentTicks = 600;

bool CutsceneMode(int32_t mode) { return mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2; }

// The action bar's state of a group of two or more.
constexpr int32_t kBarStateGroup = 109;

bool TimerRuns(const CMerGame& game) { return game.m_worldTimer.m_active != 0; }

int32_t SlotOf(const CMerGame& game, const CGameArea* area) {
  for (int32_t i = 0; i < CMerGame::kLoadedAreas; ++i)
    if (game.m_gameAreas[i] == area) return i;
  return -1;
}

bool HoldsParty(const CMerGame& game, const CGameArea& area) {
  return area.m_nPartyPresence > 0 && area.m_nPartyPresence != 0xFF && area.m_nPartyPresence <= game.m_nPartySize;
}

}  // namespace

void CScreenWorld::UpdateWorld(int32_t worldScreen) {
  ++m_nWorldUpdates;
  StepZoomTransition();
  StepPauseBroadcast();
  CMerGame* game = vortan::GetGame();
  if (game != nullptr) StepTimedMarks(*game);
  if (game != nullptr && StepEndOfGame(*game)) return;
  if (game == nullptr || game->m_bGameLoaded == 0) {
    // Without a game only the view of whoever shows an area moves.
    if (m_updateWorld) m_updateWorld();
    return;
  }
  StepPickParty(*game);
  if (m_nPickPartyDelay > 0) --m_nPickPartyDelay;
  StepTimeAdvance(*game);
  // A group bar over nobody (the group was emptied under it) becomes the
  // bar of the selection as it is now.
  if (worldScreen != 0 && game->m_selectionGroup.GetCount() == 0 && game->m_buttonArray != nullptr &&
      game->m_buttonArray->m_nState == kBarStateGroup)
    game->UpdateActionBarForSelection();
  StepDeadOutsideAreas(*game);
  StepGameScript(*game);
  StepGameStart(*game, worldScreen);
  StepAreas(*game, worldScreen);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && !CutsceneMode(game->m_nInteractionMode)) HostUnloadIdleArea();
  if (worldScreen != 0) StepBored(*game);
  StepFollow(*game);
  // Creatures sent to an area after a delay count it down with game time.
  if (TimerRuns(*game)) ProcessDelayedMoves(*game);
  // The conversation in progress takes its step, except under the death
  // panel; the banter and area comments' voice lines play after it.
  if (game->m_nInteractionMode != CMerGame::kModeDeathPanel)
    if (CDialogSession* dialog = vortan::RunningDialogSession()) dialog->ExecuteDialogResponse();
  if (game->m_bCutscene == 0 && TimerRuns(*game) && m_nCutsceneEndCountdown < 1 && m_nDialogEndCountdown < 1 &&
      game->m_nInteractionMode != CMerGame::kModeCutscene2 && ShownOnTop(worldScreen)) {
    UpdateBanter(*game);
    UpdateAreaComments(*game);
    PlayQueuedVoiceLines();
  } else
    m_nBanterSpeaker = m_nBanterListener = -1;
  const bool deathEnded = StepDeathCountdown(*game);
  StepAutoPause(*game);
  if (vortan::SessionHost(s)) StepHostRequests(*game);
  // The script's sync step and the dialog lock's watchdog run on the host.
  if (vortan::SessionHost(s) && s.handler != nullptr) {
    s.handler->PollMultiplayerSync();
    s.handler->StepDialogLockWatchdog();
  }
  StepWeather(*game);
  StepMovies();
  StepCountdowns(*game, deathEnded);
  StepViewCentre(*game);
  StepFade(*game);
  if (TimerRuns(*game) && m_nCutsceneEndCountdown > 0) --m_nCutsceneEndCountdown;
  if (m_nKeyRepeatCountdown > 0) --m_nKeyRepeatCountdown;
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->DecayDimming();
  // The bar's buttons follow what changed this tick (spells cast, items
  // used up, effects that disable a button).
  if (game->m_buttonArray != nullptr) game->m_buttonArray->UpdateButtons();
  StepTouchHelp(*game);
  // The view of the visible area moves with the tick (scrolling is the
  // view's own).
  if (m_updateWorld) m_updateWorld();
}

bool CScreenWorld::ShownOnTop(int32_t worldScreen) {
  if (worldScreen == 0) return false;
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return host == nullptr || host->ActiveEngine() == this;
}

void CScreenWorld::StepZoomTransition() {
  if (!m_zoom.active) return;
  const CMerGame* game = vortan::GetGame();
  CGameArea* area = game != nullptr ? game->GetVisibleArea() : nullptr;
  const float t = float(m_zoom.step) / 10.0f;
  if (area != nullptr) {
    IAreaViewport& view = *area->m_pViewport;
    view.SetZoom(m_zoom.from + t * (m_zoom.to - m_zoom.from));
    const CRect r = view.GetViewportRect();
    const int32_t x = int32_t(float(m_zoom.fromCentre.x) + t * float(m_zoom.toCentre.x - m_zoom.fromCentre.x));
    const int32_t y = int32_t(float(m_zoom.fromCentre.y) + t * float(m_zoom.toCentre.y - m_zoom.fromCentre.y));
    view.SetViewPosition(x - (r.right - r.left) / 2, y - (r.bottom - r.top) / 2, true);
  }
  if (m_zoom.step >= 10) {
    m_zoom.active = false;
    m_zoom.step = 0;
  } else {
    ++m_zoom.step;
  }
}

void CScreenWorld::StepPauseBroadcast() {
  --m_nPauseBroadcastCountdown;
  m_bLeaderInGatherArea = 0;
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (m_nPauseBroadcastCountdown < 1 && vortan::SessionHost(s)) {
    m_nPauseBroadcastCountdown = kPauseRepeatTicks;
    SendPauseState(m_bPaused, uint32_t(vortan::LocalPlayerId(s)), m_bPausedMarker ? 1 : 0, 0, m_nHostLock);
  }
}

void CScreenWorld::StepTimedMarks(CMerGame& game) {
  if (!TimerRuns(game)) return;
  if (game.m_nCutsceneCountdown > 0 && game.m_nInteractionMode != CMerGame::kModeCutscene) --game.m_nCutsceneCountdown;
  CheckAutomatedPerformance();
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (!vortan::SessionActive(s)) return;
  CGameSprite* leader = vortan::ResolveCreature(game.GetCharacterSlotId(0));
  if (leader == nullptr) return;
  if (leader->m_pArea != nullptr && leader->m_pArea->m_resRef == CResRef("AR4000")) {
    m_bLeaderInGatherArea = 1;
    ++m_nLeaderInGatherAreaTicks;
  } else {
    m_bLeaderInGatherArea = 0;
    m_nLeaderInGatherAreaTicks = 0;
  }
}

bool CScreenWorld::StepEndOfGame(CMerGame& game) {
  if (m_bEndGameRequested != 0) {
    m_bEndGameRequested = 0;
    // In a session every player is asked first and all go to the end
    // credits together; the game world goes here.
    const vortan::GameServices s = vortan::CurrentGameServices();
    if (vortan::SessionHost(s) && s.handler != nullptr) {
      s.handler->RunEndOfGamePoll();
    } else if (!vortan::SessionActive(s) && s.handler != nullptr && s.handler->m_requestEndCredits) {
      // Alone, nobody is asked: the end credits follow at once.
      s.handler->m_requestEndCredits();
    }
    game.DestroyGameWorld();
    return true;
  }
  if (m_bQuitToStart != 0) {
    m_bQuitToStart = 0;
    game.DestroyGameWorld();
    return true;
  }
  return false;
}

void CScreenWorld::StepPickParty(CMerGame& game) {
  if (!TimerRuns(game) || m_bPickPartyOpen != 0 || m_nPickPartyDelay >= 1 || game.m_nOverflowCount == 0) return;
  if (vortan::SessionHost(vortan::CurrentGameServices())) m_bPendingReformParty = 1;
  else StartPickParty();
}

void CScreenWorld::StepTimeAdvance(CMerGame& game) {
  const uint32_t before = game.m_worldTimer.m_gameTime;
  game.m_worldTimer.UpdateTime(false);
  game.CountDownTimeStop(game.m_worldTimer.m_gameTime - before);
  game.m_worldTimer.SendRoutineSync();
  if (m_nPendingTimeJump == 0) return;
  const uint32_t ticks = m_nPendingTimeJump;
  for (CGameArea* area : game.m_gameAreas)
    if (area != nullptr) area->AdvanceObjectsTime(ticks);
  if (CGameArea* visible = game.GetVisibleArea()) visible->SortObjectsByY();
  m_nPendingTimeJump = 0;
  m_weather.OnTimeSkipped(game.m_worldTimer.m_gameTime, &m_weatherDisplay);
}

void CScreenWorld::StepDeadOutsideAreas(CMerGame& game) {
  const bool running = TimerRuns(game);
  const uint32_t frame = vortan::ApplicationFrameCounter();
  for (int32_t i = 0; i < game.m_nPartySize; ++i) {
    CGameSprite* c = vortan::ResolveCreature(game.GetCharacterSlotId(i));
    if (c == nullptr || c->m_pArea != nullptr || c->IsAlive()) continue;
    if (c->CanUpdateThisFrame(running, frame)) c->Update();
  }
}

void CScreenWorld::StepGameScript(CMerGame& game) {
  // The game's own script runs on no area: placed in one, it would be
  // written into that area's file as one of its objects.
  CAreaObject* runner = vortan::ResolveObject(game.m_nGameScriptRunner);
  if (runner == nullptr) return;
  runner->Update();
}

// A new game holds its area undrawn until the game's script opens the first
// chapter, whose screen lets it go. A game whose script opens none would
// stay dark and unpausable for good: once the script has had its steps
// with the world shown, the area is shown without it.
void CScreenWorld::StepGameStart(const CMerGame& game, int32_t worldScreen) {
  if (m_bGameStarting == 0) {
    m_nGameStartTicks = 0;
    return;
  }
  // Steps under a movie or another screen, or in a cut-scene, do not count.
  if (worldScreen == 0 || game.m_bCutscene != 0 || ++m_nGameStartTicks < kGameStartTicks) return;
  vortan::LogInfo("world: the new game opened no chapter; its area is shown");
  m_bGameStarting = 0;
  m_nGameStartTicks = 0;
}

void CScreenWorld::StepAreas(CMerGame& game, int32_t worldScreen) {
  (void)worldScreen;
  const uint32_t frame = vortan::ApplicationFrameCounter();
  for (int32_t slot = 0; slot < kAreaSlots; ++slot) {
    CGameArea* area = game.m_gameAreas[slot];
    if (area == nullptr) {
      m_areaSeen[slot] = nullptr;
      continue;
    }
    if (m_areaSeen[slot] != area) {
      m_areaSeen[slot] = area;
      m_areaLoadTime[slot] = game.m_worldTimer.m_gameTime;
      m_areaIdle[slot] = kIdleTicks;
      m_areaUpdates[slot] = 0;
    }
    // The quick-loot bar's items follow the group's first member.
    vortan::ExportSelectionLoot(game.m_selectionGroup, IsMenuOnStack("WORLD_QUICKLOOT"));
    area->Update(frame, TimerRuns(game));
    ++m_areaUpdates[slot];
    if (HoldsParty(game, *area) && area->m_resRef == CResRef("AR4500") &&
        (game.m_pMasterArea == nullptr || !(game.m_pMasterArea->m_resRef == CResRef("AR4500"))))
      game.m_pMasterArea = area;
    StepIdleRule(game, slot);
  }
}

// The idle rule of one area; true when the area went.
bool CScreenWorld::StepIdleRule(CMerGame& game, int32_t slot) {
  CGameArea* area = game.m_gameAreas[slot];
  const bool party = HoldsParty(game, *area);
  const bool inUse = party || area == game.m_pMasterArea || (game.m_keptAreaName.IsValid() && area->m_resRef == game.m_keptAreaName);
  if (inUse) m_areaIdle[slot] = kIdleTicks;
  if (party) return false;
  if (m_areaIdle[slot] >= 1) {
    --m_areaIdle[slot];
    return false;
  }
  if (inUse || game.m_nCutsceneStartCountdown > 0 || game.m_bCutscene != 0 || m_nCutsceneEndCountdown >= 1 ||
      m_nDialogEndCountdown >= 1)
    return false;
  // Creatures on their way out arrive where they were going before the
  // area goes or, in a session, while it waits for its release.
  area->CompletePendingTravel();
  area->RunExitSpawns();
  if (vortan::SessionActive(vortan::CurrentGameServices())) return false;
  if (area == game.GetVisibleArea()) {
    area->m_bHoverFound = 0;
    area->m_nHoveredObject = -1;
    area->OnDeactivate();
    for (int32_t other = 0; other < kAreaSlots; ++other) {
      if (other == slot || game.m_gameAreas[other] == nullptr) continue;
      game.SetVisibleAreaIndex(uint8_t(other));
      game.m_gameAreas[other]->OnActivate();
      break;
    }
  }
  UnloadArea(area);
  return true;
}

void CScreenWorld::UnloadArea(CGameArea* area) {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr || area == nullptr) return;
  area->SortObjectsByY();
  const int32_t slot = SlotOf(*game, area);
  if (slot < 0) return;
  const std::string name = area->m_resRef.ToString().GetString();
  if (!vortan::SessionClient(vortan::CurrentGameServices()) && (area->m_header[CGameArea::kHeaderAreaFlags] & 0x01) == 0) {
    // An area that came moments ago has nothing worth keeping.
    if (game->m_worldTimer.m_gameTime - m_areaLoadTime[slot] >= kUnsavedLoadTicks) area->SaveAreaFile();
    else m_unsavedUnloads.push_back(name);
  }
  if (area == game->GetVisibleArea()) {
    area->m_bHoverFound = 0;
    area->OnDeactivate();
    CGameArea* next = nullptr;
    for (int32_t i = 0; i < CMerGame::kPartySlots && next == nullptr; ++i) {
      CGameSprite* c = vortan::ResolveCreature(game->GetCharacterSlotId(i));
      if (c != nullptr && c->m_pArea != nullptr && c->m_pArea != area) next = c->m_pArea;
    }
    if (next == nullptr) next = game->m_pMasterArea != area ? game->m_pMasterArea : nullptr;
    if (next != nullptr) {
      game->SetVisibleAreaIndex(uint8_t(SlotOf(*game, next)));
      next->OnActivate();
    }
  }
  m_areaSeen[slot] = nullptr;
  m_unloadedAreas.push_back(name);
  vortan::LogInfo("world: area %s unloaded", name.c_str());
  game->GiveUpAreaSlot(uint8_t(slot));
}

void CScreenWorld::HostUnloadIdleArea() {
  CMerGame* game = vortan::GetGame();
  CNetMessageHandler* handler = vortan::CurrentGameServices().handler;
  if (game == nullptr || handler == nullptr) return;
  auto loaded = [&](const std::string& name) -> CGameArea* {
    const CResRef ref(name.c_str());
    for (CGameArea* a : game->m_gameAreas)
      if (a != nullptr && a->m_resRef == ref) return a;
    return nullptr;
  };
  if (handler->m_bUnloadPollActive == 0) {
    // The players are asked about one area at a time, the walk starting at
    // a random slot.
    const int32_t start = vortan::Rand15() % kAreaSlots;
    for (int32_t k = 0; k < kAreaSlots; ++k) {
      const int32_t slot = (start + k) % kAreaSlots;
      CGameArea* a = game->m_gameAreas[slot];
      if (a == nullptr || !vortan::AreaMayBeUnloaded(*game, *a)) continue;
      a->m_bUnloadRefused = 0;
      handler->StartUnloadPoll(a->m_resRef.ToString().GetString(), 0);
      return;
    }
    return;
  }
  const std::string name = handler->m_sUnloadPollArea;
  CGameArea* area = loaded(name);
  if (handler->IsUnloadPollComplete()) {
    const bool unload = handler->IsUnloadPollUnanimous() && area != nullptr && vortan::AreaMayBeUnloaded(*game, *area);
    handler->SendUnloadPollResult(name, unload ? 1 : 0);
    if (unload) UnloadArea(area);
    else if (area != nullptr) area->m_bUnloadRefused = 1;
    return;
  }
  if (area == nullptr) {
    // The area went meanwhile: nothing is left to decide.
    handler->ResetUnloadPoll();
  } else if (vortan::ClockMilliseconds() > handler->m_nUnloadPollDeadline) {
    handler->StartUnloadPoll(name, 1);
  }
}

void CScreenWorld::UpdateAreaComments(CMerGame& game) {
  if (m_bBoredCounting == 0 || !TimerRuns(game) || m_nBanterBusy != 0 || m_nMessageCountdown != 0 ||
      m_nBanterTicks != 0 || game.m_nPartySize <= 0)
    return;
  // A script holds the remarks back.
  if (m_nAreaCommentCounter >= 1 || m_bAreaCommentBlock != 0) return;
  const bool forced = m_bForceAreaComment != 0;
  if (!forced) {
    if (game.m_worldTimer.m_gameTime % kAreaCommentTicks != 0) return;
    if ((((vortan::Rand15() & 0x7FFF) * 100) >> 15) > 15) return;
  }
  m_bForceAreaComment = 0;
  m_bBoredCounting = 0;
  const int32_t index = ((vortan::Rand15() & 0x7FFF) * game.m_nPartySize) >> 15;
  const int32_t id = game.GetCharacterSlotId(index);
  if (id == m_nLastAreaCommenter && (vortan::Rand15() & 0x7FFF) * 10 > 0x7FFF) return;
  m_nLastAreaCommenter = id;
  CGameSprite* c = vortan::ResolveCreature(id);
  if (c == nullptr || c->m_pArea == nullptr) return;
  const int32_t event = AreaCommentEvent(c->m_pArea->m_areaFlags, game.m_worldTimer.m_gameTime);
  if (event < 0) return;
  const uint8_t entry = c->ChooseSoundSetEntry(uint8_t(event));
  m_voiceLines.push_back({c->GetSoundSetEntryLength(entry), id, entry, 0});
}

int32_t CScreenWorld::AreaCommentEvent(uint32_t areaFlags, uint32_t gameTime) {
  if ((areaFlags & 0x10) != 0) return 15;
  if ((areaFlags & 0x20) != 0) return 17;
  if ((areaFlags & 0x08) != 0) return 16;
  if ((areaFlags & 0x02) == 0) return -1;
  const uint32_t t = gameTime % CTimerWorld::kTicksPerDay;
  if (t >= CTimerWorld::kTimeDay && t < CTimerWorld::kTimeDusk) return 18;
  if (t < CTimerWorld::kTimeDawn || t >= CTimerWorld::kTimeNight) return 19;
  return -1;  // dawn and dusk call for no remark
}

bool CScreenWorld::IsAnyPartyMemberAwake() const {
  const CMerGame* game = vortan::GetGame();
  if (game == nullptr) return false;
  for (int32_t i = 0; i < game->m_nPartySize; ++i) {
    const CGameSprite* c = vortan::ResolveCreature(game->GetCharacterSlotId(i));
    if (c == nullptr) continue;
    const uint32_t state = c->GetLiveStats().m_nState;
    if ((state & 0x800) == 0 && (state & 0x2000) == 0) return true;
  }
  return false;
}

void CScreenWorld::StepBored(CMerGame& game) {
  if (m_bBoredCounting == 0) {
    m_bBoredCounting = 1;
    m_nBoredTicks = 0;
    return;
  }
  const int32_t mode = game.m_nInteractionMode;
  if (TimerRuns(game) && mode != kModeWatchedDialog && mode != kModeDialog && !CutsceneMode(mode)) ++m_nBoredTicks;
}

void CScreenWorld::StepFollow(CMerGame& game) {
  if (m_nFollowObjectId == -1) return;
  CAreaObject* o = vortan::ResolveObject(m_nFollowObjectId);
  CGameArea* visible = game.GetVisibleArea();
  if (o == nullptr || visible == nullptr || o->m_pArea != visible) return;
  const CRect r = visible->m_pViewport->GetViewportRect();
  visible->m_pViewport->SetViewPosition(o->m_pos.x - (r.right - r.left) / 2, o->m_pos.y - (r.bottom - r.top) / 2, false);
}

void CScreenWorld::PlayQueuedVoiceLines() {
  if (m_voiceLines.empty()) return;
  VoiceLine& line = m_voiceLines.front();
  if (line.started == 0) {
    line.started = 1;
    const CMerGame* game = vortan::GetGame();
    if (game != nullptr && game->GetCharacterSlot(line.creature) >= 0)
      if (CNetMessageQueue* q = vortan::CurrentGameServices().queue)
        q->Add(std::make_unique<CNetMessagePlaySoundSetEntry>(line.creature, int32_t(line.entry)));
    return;
  }
  if (line.remaining-- < 1) m_voiceLines.pop_front();
}

bool CScreenWorld::StepDeathCountdown(CMerGame& game) {
  if (game.m_nCutsceneStartCountdown == 0) return false;
  if (--game.m_nCutsceneStartCountdown != 0) return false;
  if (!vortan::SessionClient(vortan::CurrentGameServices())) game.FinishDeathSequence();
  return true;
}

void CScreenWorld::StepAutoPause(CMerGame& game) {
  if (m_autoPauseNotice.id == -1 || m_nFadeCountdown != 0 || m_bGameStarting != 0) return;
  const CGameArea* visible = game.GetVisibleArea();
  if (!(m_bPaused || visible == nullptr || visible->m_nScrollHold == 0)) return;
  if (game.m_bCutscene == 0 && !CutsceneMode(game.m_nInteractionMode)) {
    const AutoPauseNotice n = m_autoPauseNotice;
    CNetMessageQueue* q = game.m_pPartyMessageQueue != nullptr ? game.m_pPartyMessageQueue
                                                               : vortan::CurrentGameServices().queue;
    auto post = [&](uint32_t reason) {
      if (q != nullptr)
        q->Add(std::make_unique<CNetMessageDisplayTextRef>(uint32_t(n.nameStrref), reason, n.color, kAutoPauseText,
                                                           -1, n.id, n.id));
    };
    if (n.strref != kNone) post(n.strref);
    ++m_nAutoPauseNotices;
    if (!m_bPaused && TogglePauseGame(1, 1, 0, 1, 0) == 0) post(kStrAutoPauseRefused);
    if (GetOptionInt("Game Options", "Auto Pause Center", 0) != 0) {
      const int32_t slot = game.GetCharacterSlot(n.id);
      if (slot >= 0) game.CenterOnCharacter(uint16_t(slot));
    }
  }
  m_autoPauseNotice = AutoPauseNotice();
}

bool CScreenWorld::HostGuard(const CMerGame& game) const {
  const int32_t mode = game.m_nInteractionMode;
  return mode != kModeWatchedDialog && mode != kModeDialog && m_bDialogWait == 0 && m_bHardPaused == 0;
}

void CScreenWorld::StepHostRequests(CMerGame& game) {
  const std::string gatherArea = m_pendingPartyMove.area;
  if (vortan::RunDuePartyMove(*this, game, vortan::ClockMilliseconds()))
    m_carriedRequests.push_back("gather " + gatherArea);
  if (m_pendingChapter.flag != 0 && HostGuard(game)) {
    m_pendingChapter.flag = 0;
    if (game.GetChapter() < m_pendingChapter.chapter) {
      m_carriedRequests.push_back("chapter " + std::to_string(m_pendingChapter.chapter) + " " +
                                  m_pendingChapter.text.ToString().GetString());
      vortan::ChapterScreens().ShowChapter(m_pendingChapter.chapter, m_pendingChapter.text.ToString().GetString(),
                                           true);
      m_pendingChapter.chapter = 255;
    }
  }
  if (m_bPendingTextScreen != 0 && HostGuard(game)) {
    m_bPendingTextScreen = 0;
    m_carriedRequests.push_back(std::string("text ") + m_pendingTextScreen.ToString().GetString());
  }
  if (m_bPendingMovie != 0 && HostGuard(game)) {
    m_bPendingMovie = 0;
    // The host's start of the movie announces it to every player.
    PlayMovie(m_pendingMovie.ToString().GetString());
    m_carriedRequests.push_back(std::string("movie ") + m_pendingMovie.ToString().GetString());
  }
  if (m_bPendingMapTravel != 0 && HostGuard(game)) {
    m_bPendingMapTravel = 0;
    m_carriedRequests.push_back("travel " + std::to_string(m_nPendingMapTravelValue) + " " +
                                std::to_string(m_nPendingMapTravelEntry));
    StartMapTravel(m_nPendingMapTravelValue, m_nPendingMapTravelEntry);
  }
  if (m_bPendingRest != 0 && HostGuard(game)) {
    m_bPendingRest = 0;
    m_carriedRequests.push_back("rest");
    StartRest(m_pendingRestA, m_pendingRestB, m_pendingRestC, m_pendingRestD);
  }
  if (m_bPendingReformParty != 0 && HostGuard(game)) {
    m_bPendingReformParty = 0;
    StartReformParty();
    m_carriedRequests.push_back("reform party");
    // The clients pick their parties too.
    if (CNetMessageHandler* handler = vortan::CurrentGameServices().handler) handler->SendReformParty();
  }
  if (m_bHardPaused != 0 && vortan::SessionWaits().PlayersSignalled('S', '1')) ResumeAfterTextScreen();
}

void CScreenWorld::StepWeather(CMerGame& game) {
  const WeatherAreaFacts facts = WeatherFactsOf(game.GetVisibleArea());
  if (TimerRuns(game)) m_weather.Tick(game.m_worldTimer.m_gameTime, &facts, &m_weatherDisplay);
}

void CScreenWorld::StepMovies() {
  if (!m_queuedMovie.empty()) {
    PlayMovie(m_queuedMovie.c_str());
    m_queuedMovie.clear();
  }
  if (m_nIntroMovieCountdown > 0 && --m_nIntroMovieCountdown == 0) m_queuedMovie = "INTRO";
  if (m_bDeathMoviePending != 0 && m_currentMovie.empty()) {
    m_bDeathMoviePending = 0;
    // The death panel holds the game: the clock stops and the death mode
    // keeps the defeat check from starting the sequence again.
    StartDeathPanel();
  }
}

void CScreenWorld::StepCountdowns(CMerGame& game, bool deathEnded) {
  if (m_nVoiceCountdown > 0) --m_nVoiceCountdown;
  if (m_nDialogEndCountdown > 0 && --m_nDialogEndCountdown == 0 && game.m_nInteractionMode != CMerGame::kModeCutscene)
    game.m_bCutscene = 0;
  // A party without anyone awake is lost; an empty party is no party.
  if (game.m_nPartySize > 0 && !IsAnyPartyMemberAwake() && game.m_nCutsceneStartCountdown == 0 && !deathEnded &&
      m_bDeathMoviePending == 0 && game.m_nInteractionMode != kModeDeath)
    game.StartCutsceneMode();
  if (m_nBanterBusy > 0) --m_nBanterBusy;
  if (m_nMessageCountdown2 > 0) --m_nMessageCountdown2;
  if (m_nAreaCommentCounter > 0) --m_nAreaCommentCounter;
  if (m_nScriptHoldCountdown > 0) --m_nScriptHoldCountdown;
}

void CScreenWorld::StepViewCentre(CMerGame& game) {
  if (m_bViewCentreRequest == 0) return;
  CGameArea* visible = game.GetVisibleArea();
  if (visible == nullptr || visible->m_pViewport == nullptr) return;  // kept for the area to come
  const CRect r = visible->m_pViewport->GetViewportRect();
  visible->m_pViewport->SetViewPosition(m_viewCentreRequest.x - (r.right - r.left) / 2,
                                        m_viewCentreRequest.y - (r.bottom - r.top) / 2, true);
  m_bViewCentreRequest = 0;
}

void CScreenWorld::StepFade(CMerGame& game) {
  // A screen left faded out (by a script or an encounter) comes back after
  // a while, or at once when a dialog needs it.
  CVideo* video = vortan::ProcessVideo();
  if (video == nullptr) return;
  if (video->m_nFadeCounter != 0) {
    m_nFadeCountdown = 0;
    return;
  }
  if (m_nFadeCountdown <= 0) m_nFadeCountdown = kFadeTicks;
  bool due = false;
  if (TimerRuns(game)) due = --m_nFadeCountdown == 0;
  const int32_t mode = game.m_nInteractionMode;
  if (!due && mode != kModeWatchedDialog && mode != kModeDialog) return;
  g_nFadeLength = 1;
  video->m_nFadeDirection = 0;
  video->m_nFadeCounter = 0;
  for (int i = 0; i < 20; ++i)
    if (video->m_nFadeCounter < g_nFadeLength) ++video->m_nFadeCounter;
  video->m_bRedrawEntireScreen = 1;
}

void CScreenWorld::CheckAutomatedPerformance() {
  CMerGame* game = vortan::GetGame();
  if (game == nullptr) return;
  // Without a framework object nothing is drawn and nothing needs saving.
  vortan::ScreenHost* host = vortan::GetScreenHost();
  const int32_t frames = host != nullptr ? int32_t(host->FramesLastSecond()) : g_nMaxFrameRate;
  ApplyAutomatedPerformance(game->m_options, game->m_worldTimer.m_gameTime, frames, g_nMaxFrameRate);
}

void CScreenWorld::ApplyAutomatedPerformance(CGameOptions& o, uint32_t gameTime, int32_t framesLastSecond,
                                             int32_t maxFrameRate) {
  static constexpr int32_t kDefaults[14] = {1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0};
  std::copy(std::begin(kDefaults), std::end(kDefaults), o.m_automaticPerformance);
  if (o.m_bAutomatedSpeedAdjustment == 0 || gameTime % 30 != 0 || maxFrameRate <= 0) return;
  const int32_t p = framesLastSecond * 100 / maxFrameRate;
  // The switches this step sets and the value each takes below its
  // threshold; the drawing code reads the other thresholds itself.
  struct Switch {
    int index;
    int32_t value;
  };
  static constexpr Switch kSwitches[] = {
      {1, 1},   // very low performance
      {2, 1},   // low performance
      {5, 1},   // no casting glows
      {6, 1},   // no effect cells
      {9, 0},   // foot steps
      {10, 0},  // attack sounds
      {11, 0},  // 3D animations
      {12, 1},  // no effect sounds
  };
  for (const Switch& w : kSwitches)
    if (p < o.m_automatedThresholds[w.index]) o.m_automaticPerformance[w.index] = w.value;
}

void CScreenWorld::StepTouchHelp(CMerGame& game) {
  if (!vortan::GetAppHost().IsTouchUI()) return;
  const int32_t mode = game.m_nInteractionMode;
  if (m_nHelpTicks >= 30 || vortan::IsWorldGuiHidden() || m_bGameStarting != 0 || CutsceneMode(mode) ||
      mode == kModeDialog || mode == kModeWatchedDialog)
    return;
  if (++m_nHelpTicks <= 20) return;
  if (game.m_variables.FindVariable("TutorialShown") != nullptr) return;
  game.SetGlobalVariable("TutorialShown", 1);
  if (TimerRuns(game)) TogglePauseGame(1, 1, 0, 1, 0);
  PushMenuByName("HELP");
}
