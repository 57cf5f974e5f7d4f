// The world screen's object: construction, the seams it takes over, activation and deactivation, the per-game reset and release, and the request setters.
#include <algorithm>
#include <cstring>
#include <memory>

#include "game/ButtonArray.h"
#include "area/AreaWeatherFacts.h"
#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"

#include "audio/ProcessSoundMixer.h"
#include "audio/SoundMixer.h"
#include "ai/DialogSession.h"
#include "area/GameArea.h"
#include "creature/CombatMessages.h"
#include "creature/GameSprite.h"
#include "framework/core/Log.h"
#include "framework/screen/ScreenHost.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/ObjectRegistrySeam.h"
#include "net/NetMessages.h"
#include "net/messages/DialogPanelMessages.h"
#include "net/messages/NetMessageQueue.h"
#include "screens/EngineLinks.h"
#include "screens/GameCursor.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/world/WorldLua_local.h"
#include "ui/MenuEngine.h"
#include "ui/MenuInput.h"
#include "ui/WorldGuiSeam.h"

namespace {

// Keeps the world screen in step with the game it shows. InstallSeams hands the screen's member
// objects to other parts of the program, which call back through them until RemoveSeams takes them
// away. OnActivate and OnDeactivate work as a pair: the sidebars and menus one pushes are popped
// by the other, and the world's activate and deactivate hooks run while a game is loaded. The
// SetPending setters store a request and raise its flag, and ResetGameState drops what is still
// waiting. Dialogs pass through MessagesSide, whose StartDialog and EndDialog move the screen's
// dialog state along with the dialog engine's answer.
bool GameInProgress(const CMerGame* game) { return game != nullptr && game->m_bGameLoaded != 0; }

bool CutsceneMode(int32_t mode) { return mode == CMerGame::kModeCutscene || mode == CMerGame::kModeCutscene2; }

}  // namespace

// Both weather pointers aim at members of this same object, so a plain copy of the screen would
// still point into the original. The seams are not taken over here; that waits for InstallSeams.
CScreenWorld::CScreenWorld() {
  m_pWeather = &m_weather;
  m_pWeatherView = &m_weatherDisplay;
  BuildScreenKeymap(m_keyTable, m_pressedKeys, kScreenKeymapSize);
}

namespace {
// Positions in m_keyTable, both ends included, so four keys. They depend on the order in which
// BuildScreenKeymap fills the table and must move with it.
constexpr int32_t kFirstArrowKey = 41, kLastArrowKey = 44;
}  // namespace

void CScreenWorld::ResetArrowKeyRepeat() {
  for (int32_t i = kFirstArrowKey; i <= kLastArrowKey; ++i) m_keyTable[i].SetRepeat(0, 0);
}

void CScreenWorld::SetArrowKeyRepeat() {
  for (int32_t i = kFirstArrowKey; i <= kLastArrowKey; ++i) m_keyTable[i].SetRepeat(1, 1);
}

// The seams point at members of this object, so they have to be withdrawn before those members are
// destroyed.
CScreenWorld::~CScreenWorld() { RemoveSeams(); }

// Each slot receives a raw pointer to a member, so the screen must outlive its time in the slots.
// The flag raised at the end is what lets RemoveSeams do its work.
void CScreenWorld::InstallSeams() {
  vortan::SetWorldMessages(&m_messagesSide);
  SetAreaViewScreens(&m_areaScreensSide);
  SetAreaScreenSeam(&m_areaUpdateSide);
  InstallDialogReceivers();
  vortan::SetRestScreens(&m_restScreensSide);
  m_bSeamsInstalled = true;
}

// Does nothing unless the seams are installed, so an explicit call followed by the destructor's
// own call is harmless.
void CScreenWorld::RemoveSeams() {
  if (!m_bSeamsInstalled) return;
  m_bSeamsInstalled = false;
  RemoveDialogReceivers();
  // Here and for the slots below, a slot is emptied when it still holds this screen's object. If
  // another owner has taken it over since, that owner's pointer stays in place.
  if (&vortan::RestScreens() == &m_restScreensSide) vortan::SetRestScreens(nullptr);
  if (vortan::detail::WorldMessagesSlot() == &m_messagesSide) vortan::SetWorldMessages(nullptr);
  if (AreaViewScreensSlot() == &m_areaScreensSide) SetAreaViewScreens(nullptr);
  if (AreaScreenSeamSlot() == &m_areaUpdateSide) SetAreaScreenSeam(nullptr);
  // Areas that outlive the screen go back to their own sides.
  if (CMerGame* game = vortan::GetGame())
    for (CGameArea* area : game->m_gameAreas) {
      if (area == nullptr) continue;
      if (area->m_pViewScreens == &m_areaScreensSide) area->m_pViewScreens = &area->m_ownViewScreens;
      if (area->m_pScreens == &m_areaUpdateSide) area->m_pScreens = &area->m_ownScreens;
    }
}

// Without a screen host there is no other screen to be active, so the world screen counts as the
// active one.
bool CScreenWorld::AreaUpdateSide::IsWorldScreenActive() const {
  vortan::ScreenHost* host = vortan::GetScreenHost();
  return host == nullptr || host->ActiveEngine() == &m_world;
}

bool CScreenWorld::AreaUpdateSide::IsTouchDevice() const { return vortan::GetAppHost().IsTouchUI(); }

// The game's action bar state: the area's travel cursor and edge exits
// answer only while the bar is in use.
int32_t CScreenWorld::AreaUpdateSide::GetActionBarState() const {
  const CMerGame* game = vortan::GetGame();
  return game != nullptr ? int32_t(game->GetButtonArray().m_nState) : 0;
}

bool CScreenWorld::AreaScreensSide::IsWorldGuiHidden() const {
  return m_bGuiHidden || vortan::IsWorldGuiHidden();
}

void CScreenWorld::AreaScreensSide::StartWeatherForMaster(CGameArea* area, uint32_t gameTime, bool fog) {
  ++m_nWeatherStarts;
  m_bWeatherFog = fog;
  const WeatherAreaFacts facts = WeatherFactsOf(area);
  // A fog area starts in its fog (packed state 7); any other starts clear.
  if (fog) m_world.m_weather.SetPackedState(7);
  m_world.m_weather.Resume(&facts, &m_world.m_weatherDisplay, gameTime);
}

// The facts come from the area visible at the time of the call. With no game a null area is passed
// to WeatherFactsOf, and the weather is still told of the change.
void CScreenWorld::AreaScreensSide::WeatherAreaChanged(bool leaving) {
  m_weatherChanges.push_back(leaving);
  const CMerGame* game = vortan::GetGame();
  const WeatherAreaFacts facts = WeatherFactsOf(game != nullptr ? game->GetVisibleArea() : nullptr);
  m_world.m_weather.OnAreaChanged(leaving, &facts);
}

void CScreenWorld::OnActivate() {
  CMerGame* game = vortan::GetGame();
  if (game != nullptr) {
    // The banter settings are read again at each activation, so a changed rule takes effect when
    // the player comes back to this screen. Without a game the earlier values stay.
    m_nBanterFrequency = game->m_rules.GetBanterFrequency();
    m_nBanterProbability = game->m_rules.GetBanterProbability();
    m_nBanterReplayDelay = game->m_rules.GetBanterReplayDelay();
    m_nBanterSpecial = game->m_rules.GetBanterSpecialProbability();
  }
  if (GameInProgress(game)) {
    game->OnWorldScreenActivate();
    SetCursorKind(0);
    if (!CutsceneMode(game->m_nInteractionMode) && vortan::GetScreenBaseLinks().cursor != nullptr)
      vortan::GetScreenBaseLinks().cursor->m_bVisible = 1;
    // The countdown is spent before the interface is hidden, one step per activation that meets
    // the conditions. A count of 2 hides the interface on the next two such activations, and the
    // third leaves it shown.
    if (m_bHardPaused == 0 && m_nHideInterfaceCountdown != 0 && (game->m_nInteractionMode & 0x10000) != 0) {
      --m_nHideInterfaceCountdown;
      HideInterface();
    }
    if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(false);
    CGameSprite* leader = vortan::ResolveCreature(game->GetCharacterSlotId(0));
    // A dead character in slot 0 puts the game into cutscene mode. The last two tests keep that
    // from happening while the remote hold is set or when the cutscene has already started.
    if (leader != nullptr && !leader->IsAlive() && game->m_bRemoteHold == 0 && game->m_bCutsceneStarted == 0)
      game->StartCutsceneMode();
  }
  m_bMiddleButtonDown = 0;
  m_bMiddleButtonDragged = 0;
  SetSavedPan(0, 0);
  // The sidebars go on before the two menus, and OnDeactivate takes all three off again. A menu
  // added here needs its matching pop there, or it stays on the stack after the screen is left.
  vortan::world::CallGlobal("pushSidebars");
  PushMenuByName("textflash");
  PushMenuByName("WORLD_ACTIONBAR");
  vortan::world::CallGlobal("Meridian_SetBackground");
  m_nHelpTicks = 0;
  // A session client stops here, so the death menu is not pushed for it on activation.
  if (vortan::SessionClient(vortan::CurrentGameServices())) return;
  if (m_bDeathPanelOpen != 0) PushMenuByName("WORLD_DEATH");
}

void CScreenWorld::OnDeactivate() {
  vortan::ui::ClearMenuFocus();
  SetSavedPan(SavedPanX(), 0);
  CMerGame* game = vortan::GetGame();
  if (GameInProgress(game)) {
    // The world timer is stopped for a single player whose world is still running. A paused world
    // needs no stop from here, and in a session the timer is left alone when one player leaves the
    // screen.
    if (!m_bPaused && !vortan::SessionActive(vortan::CurrentGameServices())) game->m_worldTimer.StopTime();
    game->OnWorldScreenDeactivate();
    // Music is dimmed when the Lua global engine_mode is 1 at this moment; OnActivate lifts the
    // dimming on the way back without looking at the mode.
    if (vortan::world::GetGlobalNumber("engine_mode") == 1)
      if (CSoundMixer* mixer = vortan::ProcessSoundMixer()) mixer->SetMusicDimmed(true);
  }
  vortan::world::CallGlobal("popSidebars");
  if (m_bDeathPanelOpen != 0) PopMenuByName("WORLD_DEATH");
  // The console is closed by putting the action bar back first, as if the player had left it. The
  // pop of WORLD_ACTIONBAR further down then has a menu to remove, and nothing is left over for
  // the next activation.
  if (m_bCheatConsoleOpen != 0) {
    m_bCheatConsoleKeyCapture = 0;
    PushMenuByName("WORLD_ACTIONBAR");
    PopMenuByName("cheatConsole");
    m_bCheatConsoleOpen = 0;
  }
  if (m_bPickPartyOpen != 0) StopPickParty();
  if (IsMenuOnStack("HELP")) OnHelpButtonClick();
  PopMenuByName("textflash");
  PopMenuByName("WORLD_ACTIONBAR");
  PopMenuByName("WORLD_CONTAINER");
}

// Brings the screen's own state back to that of a fresh game. It clears the panel flags without
// popping any menu, so it does not replace OnDeactivate for a screen that is still showing its
// panels.
void CScreenWorld::ResetGameState() {
  if (CMerGame* game = vortan::GetGame()) game->m_bDrawingPaused = 0;
  m_bPaused = false;
  m_bHardPaused = 0;
  m_bPausedMarker = false;
  m_bPauseLocked = 0;
  m_bContainerOpen = m_bDialogOpen = m_bDeathPanelOpen = m_bCheatConsoleOpen = m_bPickPartyOpen = 0;
  // Assigning a fresh object clears the flag, the chapter and the text together, so no field of an
  // old request can survive.
  m_pendingChapter = ChapterRequest();
  m_bPendingTextScreen = m_bPendingMovie = m_bPendingMapTravel = m_bPendingRest = m_bPendingReformParty = 0;
  m_pendingTextScreen = m_pendingMovie = CResRef();
  m_nBoredTicks = 0;
  m_bBoredCounting = 0;
  // An id of -1 means nobody. UpdateBanter runs no banter while either id is -1, and a tick count
  // of 0 leaves the way open for the next one to start.
  m_nBanterSpeaker = m_nBanterListener = -1;
  m_nBanterTicks = 0;
  m_banterDialog.clear();
  m_autoPauseNotice = AutoPauseNotice();
  m_nPickPartyRemoveId = -1;
  m_pickPartyCandidates.clear();
  m_pendingPartyMove = PendingPartyMove();
  m_nLastPauseTime = m_nLastDialogEndTime = kNone;
  m_nHideInterfaceCountdown = 0;
  m_bDeathMoviePending = 0;
  vortan::world::SetGlobalNumber("highlightButtonToggle", 0);
  m_voiceLines.clear();
  // Each area slot forgets the area it last saw and gets its idle count back to 15. The stored
  // pointers must not outlast the game whose areas they name.
  for (int32_t i = 0; i < kAreaSlots; ++i) {
    m_areaIdle[i] = 15;
    m_areaSeen[i] = nullptr;
  }
}

// Touches nothing but Lua: it empties the globals that would otherwise carry the old game's
// message text and flashes into the next one, then has the background set again.
void CScreenWorld::ReleaseGameState() {
  vortan::world::SetGlobalString("worldMessageBoxText", "");
  vortan::world::SetGlobalNumber("worldMessageBoxLength", 0);
  vortan::world::SetGlobalNumber("showJournal", 0);
  vortan::world::SetGlobalEmptyTable("textflashes");
  vortan::world::CallGlobal("Meridian_SetBackground", "BACKGROUND");
}

// Chapters 0 to 30 are stored as a request. A value of 31 or more drops whatever request is
// waiting, so 30 is kept while 255 serves as a cancel.
void CScreenWorld::SetPendingChapter(uint8_t chapter, const CResRef& text) {
  if (chapter < 31) {
    m_pendingChapter.flag = 1;
    m_pendingChapter.chapter = chapter;
    m_pendingChapter.text = text;
  } else {
    m_pendingChapter = ChapterRequest();
  }
}

// One request is held at a time: a second call before the first is served replaces its name. The
// movie and map travel setters below work the same way.
void CScreenWorld::SetPendingTextScreen(const CResRef& name) {
  m_bPendingTextScreen = 1;
  m_pendingTextScreen = name;
}

void CScreenWorld::SetPendingMovie(const CResRef& name) {
  m_bPendingMovie = 1;
  m_pendingMovie = name;
}

void CScreenWorld::SetPendingMapTravel(uint32_t value, uint16_t entry) {
  m_bPendingMapTravel = 1;
  m_nPendingMapTravelValue = value;
  m_nPendingMapTravelEntry = entry;
}

void CScreenWorld::SetPendingRest(uint32_t a, uint8_t b, uint8_t c, uint32_t d) {
  m_bPendingRest = 1;
  m_pendingRestA = a;
  m_pendingRestB = b;
  m_pendingRestC = c;
  m_pendingRestD = d;
}

void CScreenWorld::NoteDialogEnded() {
  // Cut to 32 bits, the millisecond count wraps round after about 49.7 days.
  m_nLastDialogEndTime = uint32_t(vortan::ClockMilliseconds());
  m_nDialogEndCountdown = 50;
  m_nPickPartyDelay = 6;
}

// An id is listed once however often it takes part, so ReleaseDialogParticipants sends one message
// for each.
void CScreenWorld::AddDialogParticipant(int32_t id) {
  if (std::find(m_dialogParticipants.begin(), m_dialogParticipants.end(), id) == m_dialogParticipants.end())
    m_dialogParticipants.push_back(id);
}

// Clears the dialog mark of everyone listed except `keep`; an id of -1 is nobody and gets no
// message. The list is emptied even when there is no queue to post to.
void CScreenWorld::ReleaseDialogParticipants(int32_t keep) {
  // The conversation's own owner and talker are released by its end; the
  // owners it passed on from would keep their mark without this.
  if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue)
    for (int32_t id : m_dialogParticipants)
      if (id != keep && id != -1) queue->Add(std::make_unique<CNetMessageSetDialogMark>(id, uint8_t(0), 1));
  m_dialogParticipants.clear();
}

// The order of the steps matters. The pause rule is set before the refusal test, the tokens and
// the view are recorded before the engine opens the conversation, and the screen's per-dialog
// fields change after it has agreed. Each way out reports to the session handler, when there is
// one, whether the start succeeded.
bool CScreenWorld::MessagesSide::StartDialog(CGameSprite* playerCharacter, CGameSprite* other, uint8_t byOther,
                                             uint8_t alternate, const CString& name, int32_t sessionArg,
                                             int32_t talkerValue) {
  m_world.SetDialogPauseRule(playerCharacter, other, alternate, name);
  // The session's dialog lock follows the start: held for the player whose
  // character holds the dialog once it opens, given back when it does not.
  CNetMessageHandler* lock = vortan::CurrentGameServices().handler;
  // Without a player character the lock is reported for id 0.
  const int32_t lockOwner = playerCharacter != nullptr ? playerCharacter->m_remotePlayerId : 0;
  if (m_world.RefusesDialog(playerCharacter, other, byOther, alternate)) {
    if (lock != nullptr) lock->NoteDialogStartFailed(lockOwner);
    return false;
  }
  m_world.SetDialogTokens(playerCharacter);
  m_world.RecordDialogView();
  // The other machines take up the dialog's mode, and open their panels,
  // before the conversation's first state reaches them: the start below
  // sends it. A start refused for want of a party is told to nobody, one
  // refused while another dialog runs neither (that one goes on).
  const bool announced = playerCharacter != nullptr && other != nullptr && vortan::RunningDialogSession() == nullptr;
  if (announced) m_world.EnterDialogMode(playerCharacter);
  // The dialog engine loads and opens the conversation; the screen's panel
  // state follows its answer.
  if (!IWorldMessages::StartDialog(playerCharacter, other, byOther, alternate, name, sessionArg, talkerValue)) {
    // Nothing started: the others leave the mode again.
    if (announced)
      if (CNetMessageQueue* queue = vortan::CurrentGameServices().queue)
        queue->Add(std::make_unique<CNetMessageEndDialog>(0, -1, -1));
    if (lock != nullptr) lock->NoteDialogStartFailed(lockOwner);
    return false;
  }
  if (lock != nullptr) lock->NoteDialogStart(lockOwner);
  // These fields are cleared after the engine has accepted the start. Clearing them earlier would
  // wipe the participants and the chosen reply of a dialog that is still running when a second
  // start is refused.
  m_world.m_dialogParticipants.clear();
  m_world.m_bDialogStepped = 0;
  m_world.m_nChosenReply = -1;
  // In a session the machine of the party member's player controls it.
  m_world.m_bInControlOfDialog = playerCharacter == nullptr || playerCharacter->IsControlledHere() ? 1 : 0;
  m_world.AdjustDialogHeight();
  return true;
}

void CScreenWorld::MessagesSide::RestorePreviousActionBarState() {
  IWorldMessages::RestorePreviousActionBarState();
  if (CMerGame* game = vortan::GetGame()) game->GetButtonArray().RestorePreviousState();
}

// The base class hears of every end, but the screen's part runs once: with the dialog flag already
// 0 a repeated call returns early. Otherwise it would restart the countdowns in NoteDialogEnded
// and return to the old view a second time.
void CScreenWorld::MessagesSide::EndDialog(int32_t a, int32_t b) {
  IWorldMessages::EndDialog(a, b);
  if (m_world.m_bDialogOpen == 0) return;
  m_world.LeaveDialogMode();
  m_world.m_bDialogOpen = 0;
  m_world.NoteDialogEnded();
  m_world.ReturnToDialogView();
  m_world.CloseDialogPanel();
}




// The returned pointer belongs to the candidate list and goes stale when that list changes, for
// instance when ResetGameState clears it. An index outside the list gives an empty text.
const char* CScreenWorld::GetPickPartyPortrait(int32_t index) {
  Record("GetPickPartyPortrait", index);
  if (index < 0 || size_t(index) >= m_pickPartyCandidates.size()) return "";
  return m_pickPartyCandidates[size_t(index)].portrait.c_str();
}

// An index outside the list gives -1, the id used for nobody.
int32_t CScreenWorld::GetPickPartyCharacterId(int32_t index) {
  Record("GetPickPartyCharacterId", index);
  if (index < 0 || size_t(index) >= m_pickPartyCandidates.size()) return -1;
  return m_pickPartyCandidates[size_t(index)].id;
}
