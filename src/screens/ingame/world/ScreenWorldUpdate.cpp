// The world update: the one routine that makes game time pass, in its named steps.
#include <algorithm>
#include <memory>
#include <string>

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
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "game/TimerWorld.h"
#include "game/TransitionRecords.h"
#include "net/AreaObjectMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/WorldGuiSeam.h"

namespace {

constexpr int32_t kModeWatchedDialog = 0x182;
constexpr int32_t kModeDialog = 0x502;
constexpr int32_t kModeDeath = 0x1000;
constexpr int32_t kIdleTicks = 15;
constexpr uint32_t kUnsavedLoadTicks = 45;
constexpr int32_t kPauseRepeatTicks = 450;
constexpr uint32_t kAutoPauseText = 0xBED7D7;

bool CutsceneMode(int32_t mode) { return mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2; }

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
  StepDeadOutsideAreas(*game);
  StepGameScript(*game);
  StepAreas(*game, worldScreen);
  const vortan::GameServices s = vortan::CurrentGameServices();
  if (vortan::SessionHost(s) && !CutsceneMode(game->m_nInteractionMode)) HostUnloadIdleArea();
  if (worldScreen != 0) StepBored(*game);
  StepFollow(*game);
  // The conversation in progress takes its step, except under the death
  // panel; the banter and area comments' voice lines play after it.
  if (game->m_nInteractionMode != CMerGame::kModeDeathPanel)
    if (CDialogSession* dialog = vortan::RunningDialogSession()) dialog->ExecuteDialogResponse();
  if (game->m_bCutscene == 0 && TimerRuns(*game) && m_nCutsceneEndCountdown < 1 && m_nDialogEndCountdown < 1 &&
      game->m_nInteractionMode != CMerGame::kModeCutscene2)
    PlayQueuedVoiceLines();
  else
    m_nBanterSpeaker = m_nBanterListener = -1;
  const bool deathEnded = StepDeathCountdown(*game);
  StepAutoPause(*game);
  if (vortan::SessionHost(s)) StepHostRequests(*game);
  StepWeather(*game);
  StepMovies();
  StepCountdowns(*game, deathEnded);
  // The view-centre request stays for the view's own step.
  if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->DecayDimming();
  StepTouchHelp(*game);
  // The view of the visible area moves with the tick (scrolling is the
  // view's own).
  if (m_updateWorld) m_updateWorld();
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
    // The credits and the start screen come with the front end; the game
    // world goes here.
    m_bEndGameRequested = 0;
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
  else m_bPickPartyOpen = 1;
}

void CScreenWorld::StepTimeAdvance(CMerGame& game) {
  game.m_worldTimer.UpdateTime(false);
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
    }
    area->Update(frame, TimerRuns(game));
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
  if (!vortan::SessionClient(vortan::CurrentGameServices()) && (area->m_areaFlags & 0x01) == 0) {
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
  // The release negotiation with the clients is the multiplayer
  // transport's; until it answers, the host proposes no area.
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
  if (m_gatherParty.flag != 0 && uint32_t(vortan::ClockMilliseconds()) >= m_gatherParty.deadline) {
    m_gatherParty.flag = 0;
    m_carriedRequests.push_back("gather " + m_gatherParty.area);
  }
  if (m_pendingChapter.flag != 0 && HostGuard(game)) {
    m_pendingChapter.flag = 0;
    if (game.GetChapter() < m_pendingChapter.chapter) {
      m_carriedRequests.push_back("chapter " + std::to_string(m_pendingChapter.chapter) + " " +
                                  m_pendingChapter.text.ToString().GetString());
      m_pendingChapter.chapter = 255;
    }
  }
  if (m_bPendingTextScreen != 0 && HostGuard(game)) {
    m_bPendingTextScreen = 0;
    m_carriedRequests.push_back(std::string("text ") + m_pendingTextScreen.ToString().GetString());
  }
  if (m_bPendingMovie != 0 && HostGuard(game)) {
    m_bPendingMovie = 0;
    PlayMovie(m_pendingMovie.ToString().GetString());
    m_carriedRequests.push_back(std::string("movie ") + m_pendingMovie.ToString().GetString());
  }
  if (m_bPendingMapTravel != 0 && HostGuard(game)) {
    m_bPendingMapTravel = 0;
    m_carriedRequests.push_back("travel " + std::to_string(m_nPendingMapTravelValue) + " " +
                                std::to_string(m_nPendingMapTravelEntry));
  }
  if (m_bPendingRest != 0 && HostGuard(game)) {
    m_bPendingRest = 0;
    m_carriedRequests.push_back("rest");
  }
  if (m_bPendingReformParty != 0 && HostGuard(game)) {
    m_bPendingReformParty = 0;
    m_bPickPartyOpen = 1;
    m_carriedRequests.push_back("reform party");
  }
  if (m_bHardPaused != 0 && vortan::SessionWaits().PlayersSignalled('S', '1')) ResumeAfterTextScreen();
}

void CScreenWorld::StepWeather(CMerGame& game) {
  WeatherAreaFacts facts;
  if (const CGameArea* area = game.GetVisibleArea()) {
    facts.weatherFlag = (area->m_areaFlags & 0x04) != 0;
    facts.name = area->m_resRef.ToString().GetString();
  }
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
    m_bDeathPanelOpen = 1;
    PushMenuByName("WORLD_DEATH");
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
  if (TimerRuns(game) && m_nCutsceneEndCountdown > 0) --m_nCutsceneEndCountdown;
  if (m_nKeyRepeatCountdown > 0) --m_nKeyRepeatCountdown;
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
