// The application's answers to the world's services and screen-side calls.
#include "framework/app/AppGameServices.h"

#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "game/ChapterScreens.h"
#include "game/GameServices.h"
#include "game/MerGame.h"
#include "game/RestScreensSeam.h"
#include "game/TravelScreensSeam.h"
#include "game/WorldEventScreens.h"
#include "screens/frontend/chapter/ScreenChapter.h"
#include "screens/GameCursor.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/frontend/options/ScreenOptions.h"
#include "screens/ScreenWorld.h"
#include "screens/ingame/worldmap/MapTravelScreens.h"

namespace vortan {

namespace {

// Answers the game layer's requests from the running program. Requests look up their target
// through g_pKestra, g_pVortanKestra or the screen base links when they arrive, so a screen that
// does not exist yet is passed over or gives a neutral answer. InstallAppGameServices registers
// the chapter, world-event and travel objects and a function that builds the GameServices bundle,
// which carries the screen hooks. The world-event object also uses those hooks to change screens.
// The travel object differs from the rest: it is bound to its two screens once, at install.
class AppScreenHooks final : public GameScreenHooks {
 public:
  void StartGameAllScreens() override {
    if (g_pKestra != nullptr) g_pKestra->StartGameAllEngines();
  }
  void EndGameAllScreens() override {
    if (g_pKestra != nullptr) g_pKestra->EndGameAllEngines();
  }
  void LoadResolutionOptions() override {
    if (g_pKestra != nullptr) g_pKestra->LoadResolutionOptions();
  }
  void SelectWorldScreen() override {
    // Selecting goes through the framework object, so it works with no active screen;
    // SwitchToWorldScreen instead needs an active screen to hand over.
    if (g_pKestra != nullptr && GetScreenBaseLinks().world != nullptr) g_pKestra->SelectEngine(GetScreenBaseLinks().world);
  }
  void SwitchToWorldScreen() override {
    CScreenWorld* world = GetScreenBaseLinks().world;
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    // The active screen carries out the switch. With none active nothing happens, and a world
    // screen already in front is not switched to itself.
    if (world != nullptr && active != nullptr && active != world) active->SwitchToEngine(world);
  }
  void ReturnToStartScreen(int32_t mode) override {
    CScreenStart* start = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pStart : nullptr;
    if (start == nullptr) return;
    // A mode of -1 keeps the state the start screen already has; any other value, 0 included,
    // replaces it before the splash is requested.
    if (mode != -1) start->m_nEngineState = mode;
    // The start screen's next tick turns the request into the splash
    // sequence, which comes back to it when its pictures have been shown.
    start->RequestSplash();
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    // There are three cases: another active screen hands over to the start screen, with no active
    // screen the framework selects it directly, and if it is already in front the splash request
    // alone is enough.
    if (active != nullptr && active != start)
      active->SwitchToEngine(start);
    else if (g_pKestra != nullptr && active == nullptr)
      g_pKestra->SelectEngine(start);
  }
  void ClearStartScreenLastSave() override {
    if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pStart != nullptr) g_pVortanKestra->m_pStart->ClearLastSave();
  }
  void SetTravelOverride(const CResRef& area, const CString& entry) override {
    // The game keeps the override, so a save carries it.
    CMerGame* game = GetScreenBaseLinks().game;
    if (game == nullptr) return;
    game->m_worldMapDiversionArea = area;
    game->m_worldMapDiversionEntry = entry;
  }
  void OnWorldMapMouseMove(int32_t x, int32_t y, bool held) override {
    CScreenWorldMap* map = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorldMap : nullptr;
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    // Moves that arrive while another screen is in front are dropped.
    if (map != nullptr && active == map) map->OnMapMouseMove(x, y, held);
  }
  void StartMapTarget(int32_t creature, uint32_t ticks, uint8_t mode) override {
    CScreenMap* map = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pMap : nullptr;
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    if (map == nullptr) return;
    // The target is stored only when the map's view is ready, and before the switch below, so the
    // map already holds it when it comes to the front.
    if (map->m_bViewReady != 0) {
      map->m_bWaitingForMapTarget = 1;
      map->m_nMapTargetObject = creature;
      map->m_nMapTargetValue = ticks;
      map->m_nMapTargetFlag = mode;
    } else if (active == GetScreenBaseLinks().world) {
      // With the view not ready, a request made from the world screen ends here and the player
      // stays there. From another screen the code goes on to open the map, but with no target
      // stored.
      return;
    }
    if (active != nullptr && active != map) active->SwitchToEngine(map);
  }
  bool SuspendSound() override { return g_pKestra != nullptr && g_pKestra->SuspendSound(); }
  bool ResumeSound() override { return g_pKestra != nullptr && g_pKestra->ResumeSound(); }
  bool IsCloudSaveEnabled() override {
    // The cast is unchecked: this and the two cloud calls below rely on the framework object being
    // a CVortanKestra.
    return g_pKestra != nullptr && static_cast<const CVortanKestra*>(g_pKestra)->IsSteamEnabled();
  }
  void DeleteCloudSave(const char* name) override {
    if (g_pKestra != nullptr) static_cast<CVortanKestra*>(g_pKestra)->DeleteCloudSave(name);
  }
  void SyncCloudSave(const char* name) override {
    if (g_pKestra != nullptr) static_cast<CVortanKestra*>(g_pKestra)->SyncCloudSave(name);
  }
  int32_t CreateCharSpriteId() override {
    return g_pVortanKestra != nullptr && g_pVortanKestra->m_pCreateChar != nullptr
               ? g_pVortanKestra->m_pCreateChar->m_nSpriteId
               : -1;
  }
  bool MultiPlayerStartingGame() override {
    return g_pVortanKestra != nullptr && g_pVortanKestra->m_pMultiPlayer != nullptr &&
           g_pVortanKestra->m_pMultiPlayer->m_bStartingGame != 0;
  }
  void NotifyPortraitAllScreens(int32_t position, int32_t flag) override {
    const ScreenBaseLinks& l = GetScreenBaseLinks();
    // These screens are told whether or not they are in front. Links may be null, hence the test
    // in the loop; a further screen that must hear of portraits needs an entry here and a larger
    // array.
    CVortanEngine* screens[9] = {l.world,    l.map,         l.journal, l.inventory,  l.character,
                                 l.wizSpell, l.priestSpell, l.options, l.multiPlayer};
    for (CVortanEngine* screen : screens)
      if (screen != nullptr) screen->OnPortraitNotice(1, position, flag);
  }
  bool LoadScreenImporting() override {
    const CScreenLoad* load = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pLoad : nullptr;
    return load != nullptr && load->IsImporting();
  }
  bool MoviePlayerActive() override {
    // A dynamic_cast of a null pointer gives null, so having no active screen answers false
    // without a test of its own.
    return g_pKestra != nullptr && dynamic_cast<const CVortanProjector*>(g_pKestra->m_pActiveEngine) != nullptr;
  }
  // The map starts, becomes the active screen, and starts again with its
  // own stored travel fields.
  void StartWorldMap(int32_t mode, int32_t travelCode, int32_t flag) override {
    CScreenWorldMap* map = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorldMap : nullptr;
    if (map == nullptr) return;
    map->StartWorldMap(mode, travelCode, flag);
    CVortanEngine* active = g_pKestra != nullptr ? g_pKestra->m_pActiveEngine : nullptr;
    if (active != nullptr && active != map) active->SwitchToEngine(map);
    // The mode is read back from the map rather than taken from the argument, so whatever the
    // first start or the switch left in m_nMode is kept, while travelCode and flag are passed
    // again unchanged.
    map->StartWorldMap(map->m_nMode, travelCode, flag);
  }
  bool MageSpellbookActive() override {
    const CVortanEngine* book = GetScreenBaseLinks().wizSpell;
    return book != nullptr && g_pKestra != nullptr && g_pKestra->m_pActiveEngine == book;
  }
  void SelectMageSpellbookCharacter(int16_t slot) override {
    if (CVortanEngine* book = GetScreenBaseLinks().wizSpell) book->SetSelectedPartySlot(slot);
  }
  void StartSpellSequencing(int32_t maxLevel, int32_t count, int32_t kind, const CString& name) override {
    // The cast gives null for a missing link and for a screen of another type alike, and both
    // leave the request without effect.
    if (auto* book = dynamic_cast<CScreenWizSpell*>(GetScreenBaseLinks().wizSpell)) book->StartSpellSequencing(maxLevel, count, kind, name);
  }
};

// Used by StartPickParty and by the service bundle, so it has to be defined ahead of both.
AppScreenHooks g_hooks;

// The chapter and text screens: every player's through the screen, or
// this machine's, which then becomes the active screen.
class AppChapterScreens final : public IChapterScreens {
 public:
  void ShowChapter(int32_t chapter, const char* text, bool allPlayers) override {
    CScreenChapter* screen = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pChapter : nullptr;
    if (screen == nullptr) return;
    if (allPlayers) {
      screen->SetChapterAndShow(chapter, text);
      return;
    }
    // On this road the chapter number is not used. The screen gets its text first and is selected
    // afterwards, so it is filled when it becomes active.
    screen->ShowChapter(text);
    g_pKestra->SelectEngine(screen);
  }
  void ShowTextScreen(const char* text, bool allPlayers) override {
    CScreenChapter* screen = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pChapter : nullptr;
    if (screen == nullptr) return;
    if (allPlayers) {
      screen->ShowTextScreenInGame(text);
      return;
    }
    screen->StartTextScreen(text);
    g_pKestra->SelectEngine(screen);
  }
};

AppChapterScreens g_chapterScreens;

// The world and chapter screens' side of the host's shared world events.
class AppWorldEventScreens final : public IWorldEventScreens {
 public:
  // The world screen's busy flag is the one the rest reads.
  bool IsBusy() const override { return RestScreens().IsBusy(); }
  void StartReformParty() override {
    CScreenWorld* world = World();
    if (world == nullptr) return;
    // The flag is set here before the message goes out; without a world screen neither happens.
    world->m_bPickPartyOpen = 1;
    if (g_pVortanKestra != nullptr) g_pVortanKestra->m_messageHandler.SendReformParty();
  }
  void SetPendingReformParty() override {
    if (CScreenWorld* world = World()) world->SetPendingReformParty();
  }
  void StartPickParty() override {
    CScreenWorld* world = World();
    if (world == nullptr) return;
    // Unlike StartReformParty, this brings the world screen to the front and sends no message.
    g_hooks.SwitchToWorldScreen();
    world->m_bPickPartyOpen = 1;
  }
  void EndTextScreen() override {
    CScreenChapter* chapter = g_pVortanKestra != nullptr ? g_pVortanKestra->m_pChapter : nullptr;
    // This only raises a flag on the chapter screen; no screen is switched here.
    if (chapter != nullptr) chapter->m_bContinueReceived = 1;
  }
  void SetPendingTextScreen(const std::string& name) override {
    // The pending requests are handed straight to the world screen, and without one they are lost,
    // not kept for later.
    if (CScreenWorld* world = World()) world->SetPendingTextScreen(CResRef(name.c_str()));
  }
  void SetPendingChapter(uint8_t chapter, const std::string& name) override {
    if (CScreenWorld* world = World()) world->SetPendingChapter(chapter, CResRef(name.c_str()));
  }
  void SetPendingMovie(const std::string& name) override {
    if (CScreenWorld* world = World()) world->SetPendingMovie(CResRef(name.c_str()));
  }

 private:
  // This takes the world screen from the application object, while the hooks take it from the
  // screen base links. StartPickParty uses both, so the two must name the same screen.
  static CScreenWorld* World() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorld : nullptr; }
};

AppWorldEventScreens g_worldEventScreens;

// The session's travel packets open, stop and carry out travel on the
// program's world and world map screens.
CMapTravelScreens g_travelScreens;

// The bundle is filled anew on every call, so it shows the pointers as they are now. The handler,
// queue and progress entries point into the application and framework objects and must not be used
// after those are gone. Entries whose owner is absent keep the defaults of GameServices.
GameServices ApplicationServices() {
  GameServices s;
  if (g_pKestra != nullptr) {
    s.session = g_pKestra->m_pSession;
    s.progress = &g_pKestra->m_progress;
  }
  if (g_pVortanKestra != nullptr) {
    s.handler = &g_pVortanKestra->m_messageHandler;
    s.queue = &g_pVortanKestra->m_messageQueue;
  }
  // The screens and the game object are the ones the screen base was given.
  const ScreenBaseLinks& links = GetScreenBaseLinks();
  s.world = links.world;
  s.cursor = links.cursor;
  s.game = links.game;
  s.screens = &g_hooks;
  return s;
}

}  // namespace

void InstallAppGameServices() {
  SetGameServicesSource(&ApplicationServices);
  SetChapterScreens(&g_chapterScreens);
  SetWorldEventScreens(&g_worldEventScreens);
  // The travel object is given the screens that exist at this moment, while the other objects look
  // theirs up per call. Install therefore has to come after the screen base links and the world
  // map are set, and again if either screen is replaced.
  g_travelScreens.Bind(GetScreenBaseLinks().world, g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorldMap : nullptr);
  SetTravelScreens(&g_travelScreens);
}
void UninstallAppGameServices() {
  SetGameServicesSource(nullptr);
  SetChapterScreens(nullptr);
  SetWorldEventScreens(nullptr);
  SetTravelScreens(nullptr);
  // Assigning a new object puts the travel screens back into their first, unbound state, after the
  // game layer has been told to stop using them.
  g_travelScreens = CMapTravelScreens();
}

}  // namespace vortan
