// What code below the application asks of the application: its screens, its window, its sound settings and its add-ons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/Geometry.h"

namespace vortan {

// The screens that code below the screens asks about by kind ("is the world
// screen the active one?"); Other is any screen not named here.
enum class ScreenKind : int32_t {
  None = 0,  // no active screen
  World,
  Map,
  WorldMap,
  Journal,
  Inventory,
  Character,
  CreateChar,
  Load,
  Store,
  Start,
  MultiPlayer,
  Options,
  Projector,
  Splash,
  Save,
  CreateParty,
  PriestSpell,
  WizSpell,
  Connection,
  Chapter,
  Movies,
  Blank,
  Other,
};

// A network error waiting to be shown on the connection screen: the
// version check of a join sets it, the connection screen's popup shows and
// clears it. Kinds 1..4; the two texts are the server's and this client's.
struct PendingNetworkError {
  bool pending = false;
  int32_t kind = 0;
  std::string serverVersion, clientVersion;
};

// The session start the program's command line asks for. The application
// raises `pending` when it is made; the start screen drops it when neither
// "+host" nor "+connect" was given, and the connection screen once its
// hosting or joining path has begun, so the start runs once per run.
struct CommandLineSessionStart {
  bool pending = false;
  bool host = false, connect = false;
  std::string sessionName;      // "+host"
  std::string address, port;    // "+connect ADDRESS[:PORT]"
  std::string playerName;       // "+name"
  std::string password;         // "+password"
  bool locationGiven = false;
  std::string location;         // "+location"
};

// The application answers through one installed object; without an
// application (tests of the lower libraries, tools) the null host answers:
// no active screen, party slot -1, no touch input, frame counter 0, nothing
// done for the requests.
class AppHost {
 public:
  virtual ~AppHost() = default;

  // The application's pending network error; none without an application.
  virtual PendingNetworkError* NetworkError() { return nullptr; }
  // The command line's session start; none without an application.
  virtual CommandLineSessionStart* CommandLineStart() { return nullptr; }
  // Asks the framework to draw a frame after this logic step; nothing
  // without an application.
  virtual void RequestFrameDraw() {}

  // ---- the active screen ----
  virtual ScreenKind ActiveScreenKind() = 0;
  // The selected and chosen party slot of the active screen; -1 without one.
  virtual int16_t SelectedPartySlot() = 0;
  virtual int16_t ChosenPartySlot() = 0;
  // Tells the active screen that a character's data changed.
  virtual void OnCharacterChanged(int32_t characterId) = 0;
  // Tells the active screen that a slot of a container changed; `second`
  // also hands it the screen's second notice (its hook 65).
  virtual void OnContainerChanged(int32_t containerId, int32_t index, bool second) = 0;
  // Hands the active screen the rectangle of the software cursor drawn this frame.
  virtual void OnCursorUpdate(const CRect* cursorRect) = 0;
  // Sets the active screen's own Ctrl, Shift and Alt states off (an edit
  // takes the keyboard).
  virtual void ClearModifierKeyStates() = 0;
  // The object id of the creature that character creation builds; -1
  // without that screen or its creature.
  virtual int32_t CreationSpriteId() = 0;
  // The inventory screen's name of one of its slot numbers (the menu's
  // "slot_inv_%d" items); "" for a number it does not name and without an
  // application.
  virtual std::string InventorySlotName(int32_t screenSlot) { return (void)screenSlot, std::string(); }
  // The creature's inventory slot of one of the inventory screen's slot
  // numbers; -1 for a number the screen does not map and without an
  // application.
  virtual int32_t InventorySlotOfScreenSlot(int32_t screenSlot) { return (void)screenSlot, -1; }

  // ---- input and the window ----
  virtual bool IsTouchUI() = 0;
  virtual void StartTextInputIfScreenKeyboard() = 0;
  virtual void StopTextInputIfScreenKeyboard() = 0;
  virtual void SetWindowMode() = 0;
  virtual void SetWindowSize(int32_t width, int32_t height) = 0;
  // Whether the window shows full screen; false without a window.
  virtual bool IsWindowFullscreen() = 0;
  // The last mouse position the frame step saw, in window pixels; false
  // (and 0, 0) without an application, where the caller keeps its own.
  virtual bool LastMousePosition(int32_t& x, int32_t& y) = 0;
  // Logic steps run so far (the frame counter).
  virtual uint32_t FrameCounter() = 0;
  // "v%d.%d.%d.%d"; empty without an application.
  virtual std::string VersionString() = 0;
  virtual std::string ShortGameName() = 0;
  // The framework object's notices when the video object is ready and the
  // value of its hook 40; nothing without an application.
  virtual void OnVideoInitialized() = 0;
  virtual void Hook40(int32_t value) = 0;

  // ---- sound ----
  // Plays a sound resource of the interface (a menu click).
  virtual void PlayInterfaceSound(const char* resource) = 0;
  // Starts the interface song when it should play and does not.
  virtual void CheckInterfaceSong() = 0;
  virtual void LoadSoundSettings() = 0;
  virtual bool IsPositionalChannel(int32_t channel) = 0;
  virtual bool IsEnvironmentalAudio() = 0;
  virtual bool IsInCutscene() = 0;

  // ---- the session ----
  // Whether a multiplayer session is running.
  virtual bool IsMultiplayer() = 0;
  virtual void ClearOverlay() = 0;
  virtual void OnSessionLeaving() = 0;
  // The session layer's other calls into the application: the three notice
  // texts when a session opens, a player slot taken (player ID and name),
  // a pending player activated, a player gone (ID and name), and whether a
  // packet is one the host takes over when its addressee left. Nothing (and
  // false) without an application.
  virtual void OnSessionNotice(std::string& first, std::string& second, std::string& third) {
    (void)first, (void)second, (void)third;
  }
  virtual void OnPlayerJoined(int32_t player, const std::string& name) { (void)player, (void)name; }
  virtual void OnPlayerConnected(int32_t player) { (void)player; }
  virtual void OnPlayerLeft(int32_t player, const std::string& name) { (void)player, (void)name; }
  virtual bool IsFilteredPacket(const void* packet, int32_t size) {
    (void)packet, (void)size;
    return false;
  }
  // A display-text message's line for the world screen's message box (the
  // speaker, the text and the message's display flag); nothing without a
  // world screen.
  virtual void DisplayWorldText(const char* speaker, const char* text, int32_t flag) = 0;

  // ---- leaving (the interface's close and quit buttons) ----
  // Makes the world screen the active one; nothing without it.
  virtual void SwitchToWorldScreen() {}
  // Logs out of the multiplayer session's lobby; nothing without one.
  virtual void LogoutSession() {}
  // Ends the program the normal way (options saved, exit code 0); the
  // application's never returns, the null host's does nothing.
  virtual void ExitProgram() {}
  // The program's own settings put into the options, and the options file
  // written when anything changed; nothing without an application.
  virtual void SaveOptions() {}
  // The application's subtitles flag.
  virtual void SetDisplaySubtitles(bool /*on*/) {}

  // ---- movies ----
  // Records a movie as watched (under its name in the options' "MOVIES").
  virtual void MarkMovieWatched(const char* /*movie*/) {}
  // The movies recorded as watched that still exist; none without an
  // application.
  virtual std::vector<std::string> WatchedMovies() { return {}; }
  // The framework's movie flag: while it is set the frame step neither
  // begins nor presents frames, since the movie player presents its own.
  virtual void SetMoviePlaying(bool /*on*/) {}

  // ---- add-ons ----
  // Whether the add-on of that content name is installed, and whether it is
  // installed and switched on.
  virtual bool HasAddOn(const char* name) = 0;
  virtual bool IsAddOnEnabled(const char* contentName) = 0;
};

// The installed host; the null host when none is installed (never null).
AppHost& GetAppHost();
// Installs the application's host (null puts the null host back). The
// application installs itself when it is built and takes itself away when
// it goes.
void SetAppHost(AppHost* host);

}  // namespace vortan
