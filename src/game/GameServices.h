// The session, message handler and queue, world screen, cursor, game object and screen-side calls that the game state talks to, reachable from one place.
#pragma once

#include <cstdint>

class CMerGame;
class CResRef;
class CString;
class CMultiplayerSession;
class CNetMessageHandler;
class CNetMessageQueue;
class CPlayerProgressTable;

namespace vortan {

class CursorSeam;
class WorldScreenSeam;

// What the world asks of the screens as a whole and of the framework object
// that drives them: the calls that switch screens or start and end the game
// on all of them, the sound hold around a transition, the cloud copy of the
// saves, and the few values the world reads of other screens. The
// application implements it; these bodies are an absent application's
// answers (nothing done, false, -1), which is also what the world gets when
// GameServices holds none.
class GameScreenHooks {
 public:
  virtual ~GameScreenHooks() = default;
  // Every screen's start-of-game and end-of-game step.
  virtual void StartGameAllScreens() {}
  virtual void EndGameAllScreens() {}
  // The framework object reads the resolution options again.
  virtual void LoadResolutionOptions() {}
  // Makes the world screen the active one (the framework object's select).
  virtual void SelectWorldScreen() {}
  // The active screen, when it is another one, switches to the world screen
  // through its own switch step.
  virtual void SwitchToWorldScreen() {}
  // The framework object's sound hold: true when it changed anything.
  virtual bool SuspendSound() { return false; }
  virtual bool ResumeSound() { return false; }
  // The cloud copy of the save folders.
  virtual bool IsCloudSaveEnabled() { return false; }
  virtual void DeleteCloudSave(const char* /*name*/) {}
  virtual void SyncCloudSave(const char* /*name*/) {}
  // The creature the character-creation screen builds (its sprite ID).
  virtual int32_t CreateCharSpriteId() { return -1; }
  // Whether the multiplayer screen is starting the game (its lobby's flag).
  virtual bool MultiPlayerStartingGame() { return false; }
  // Tells the party screens (world, map, journal, inventory, character,
  // both spell books, options, multiplayer) that a portrait changed.
  virtual void NotifyPortraitAllScreens(int32_t /*position*/, int32_t /*flag*/) {}
  // Whether the load screen is in one of its import modes (character
  // generation takes a character from a save).
  virtual bool LoadScreenImporting() { return false; }
  // Whether a movie plays (the projector is the active screen).
  virtual bool MoviePlayerActive() { return false; }
  // Starts the world map for travel from an exit (mode, travel code, flag)
  // and makes it the active screen.
  virtual void StartWorldMap(int32_t /*mode*/, int32_t /*travelCode*/, int32_t /*flag*/) {}
  // Back to the start screen: its return flag set, its mode set when mode
  // is not -1, then the switch.
  virtual void ReturnToStartScreen(int32_t /*mode*/) {}
  // The start screen forgets the save it offers to continue.
  virtual void ClearStartScreenLastSave() {}
  // Motion (or the release, `held` false) over the world map's map item,
  // relative to the item.
  virtual void OnWorldMapMouseMove(int32_t /*x*/, int32_t /*y*/, bool /*held*/) {}
  // The world map's travel override: the area and entry point that replace
  // the next travel's destination (both empty clear it).
  virtual void SetTravelOverride(const CResRef& /*area*/, const CString& /*entry*/) {}
  // A far sight through the area map: when the map can show a view it takes
  // the creature, the ticks and the mode byte and becomes the active screen;
  // otherwise the map is switched to only from a screen other than the
  // world screen.
  virtual void StartMapTarget(int32_t /*creature*/, uint32_t /*ticks*/, uint8_t /*mode*/) {}
  // The mage spellbook as the effects reach it: whether it is the active
  // screen, its character selection (a party slot), and its contingency or
  // sequencer mode (highest spell level, number of spells, kind, the
  // creating spell's name).
  virtual bool MageSpellbookActive() { return false; }
  virtual void SelectMageSpellbookCharacter(int16_t /*slot*/) {}
  virtual void StartSpellSequencing(int32_t /*maxLevel*/, int32_t /*count*/, int32_t /*kind*/,
                                    const CString& /*name*/) {}
};

// The neighbours the game state reaches outside itself. The application
// fills them (its session, handler, queue, screens, cursor, game object and
// progress record); a test installs its own. Any may be null: the rule that
// needs a missing one does nothing.
struct GameServices {
  CMultiplayerSession* session = nullptr;
  CNetMessageHandler* handler = nullptr;
  WorldScreenSeam* world = nullptr;
  CNetMessageQueue* queue = nullptr;
  CursorSeam* cursor = nullptr;
  CMerGame* game = nullptr;
  // The framework object's load progress record.
  CPlayerProgressTable* progress = nullptr;
  GameScreenHooks* screens = nullptr;
};

// The services now: the test's when one is installed, else the
// application's source, else all null.
GameServices CurrentGameServices();
// The application's source of its live services, installed where it builds
// its screens and game object (null takes it away). A function, because the
// session comes and goes while the program runs.
using GameServicesSource = GameServices (*)();
void SetGameServicesSource(GameServicesSource source);
// Null puts the application's back.
void SetGameServicesForTest(const GameServices* services);
// The services' screen-side calls, or the absent application's when they
// hold none.
GameScreenHooks& ScreenHooks(const GameServices& s);

// Session questions every part of the game state asks the same way.
bool SessionActive(const GameServices& s);
bool SessionHost(const GameServices& s);
bool SessionClient(const GameServices& s);
int32_t LocalPlayerId(const GameServices& s);

// The application's frame counter (one per logic step); 0 without an
// application.
uint32_t ApplicationFrameCounter();

}  // namespace vortan
