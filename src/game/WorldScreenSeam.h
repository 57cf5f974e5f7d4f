// What the world asks of the screen it runs on: message lines, pause, the interface's visibility, movies, the view rectangle and the flags the world reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"

class CAreaWeather;
class IWeatherViewport;
class CGameArea;
class CVideo;

namespace vortan {
// A party member's remark waiting to be played by the world screen: the
// sound-set entry, the wait before it (the entry's length and a delay), the
// speaker, a spare word and the event trigger it raises (0 none).
struct RemarkEntry {
  uint8_t entry = 0;
  int32_t wait = 0;
  int32_t creatureId = -1;
  int32_t spare = 0;
  int16_t trigger = 0;
};

// The world screen as the world sees it. The screen (screens/ScreenWorld.h)
// implements the operations; the state below is plain data that the screen
// and the world both read and set, so the world never names the screen.
class WorldScreenSeam {
 public:
  virtual ~WorldScreenSeam() = default;

  // Appends "speaker: text" (or the text alone) to the message display.
  virtual void DisplayText(const CString& speaker, const CString& text, int32_t marker = -1, int32_t flag = 0) = 0;
  // A line in the message window with a coloured name (colours red in the
  // low byte). A marker other than -1 makes it a reply of the dialog; with
  // `cont` set a dialog line continues the text shown. Answers 0.
  virtual int32_t DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor,
                                     uint32_t textColor, int32_t marker = -1, int32_t ignored1 = 0,
                                     int32_t ignored2 = 0, int32_t cont = 0) = 0;
  // Appends a ready-made (coloured) line to the message box.
  virtual void AppendMessageBoxText(const CString& line) = 0;
  // Empties the multiplayer chat.
  virtual void ClearChat() = 0;
  // Closes the help menu.
  virtual void OnHelpButtonClick() = 0;
  // A party member was lost (its script name): the other members' spoken
  // reactions. Without a world screen nobody speaks.
  virtual void StartDeathReactions(const CString& deadName) { (void)deadName; }
  // Pauses a running game or resumes a paused one: by-user (a player
  // asked), broadcast (tell the other machines), the requesting player's ID
  // (0 for this machine), show-text and lock. 1 when toggled, forwarded to
  // the host or refused as too soon; 0 when refused otherwise. The screen
  // base pauses with (1, 1, 0, 1, 0).
  virtual int32_t TogglePauseGame(uint8_t byUser, uint8_t broadcast, int32_t requester, uint8_t showText,
                                  uint8_t lock) = 0;
  // The view rectangle on the display, and (m_restoreViewRect) the one a
  // hidden interface gives back when shown again.
  virtual CRect GetViewRect() const = 0;
  // The saved game's picture of an area (null: the visible one) drawn on
  // the target; the world screen gives the area's viewport its rectangle
  // and position back afterwards. False when nothing was drawn (the caller
  // then draws the area itself).
  virtual bool RenderSaveScreenshot(CGameArea* area, CVideo* target) {
    (void)area, (void)target;
    return false;
  }
  // Gives up a loaded area (its objects written back first). Without a
  // world screen the area stays loaded.
  virtual void UnloadArea(CGameArea* area) { (void)area; }
  // The pause held around a save in a session (the saving flag,
  // m_bHardPaused): StartSave remembers the pause and the session's
  // listen-to-join state (the caller closes the session and pauses a
  // running game); ResumeAfterTextScreen ends the hold, resumes a game that
  // was running before and answers the listen-to-join state to restore.
  virtual void StartSave(bool listenToJoin) = 0;
  virtual bool ResumeAfterTextScreen() = 0;
  // True while the game stands still for the player: paused, in a dialog,
  // picking the party or on the death menu. Session time-outs wait then.
  virtual bool IsGameStopped() const = 0;
  // Hide and show the world screen's menus (the hide-interface mode).
  virtual void HideInterface() = 0;
  virtual void UnhideInterface() = 0;
  // True while the queue modifier (Shift) is held: orders append.
  virtual bool IsQueueModifierHeld() const = 0;
  // Plays a movie over the world: from an event (the death movie, the
  // lighting switches) or only queued for later; true when taken.
  virtual bool PlayMovie(const char* name, uint8_t fromEvent = 0, uint8_t queue = 0) = 0;
  // A dialog gives the keypad digits the framework's key repeat; leaving it
  // sets them back to every key-down event.
  virtual void DisableKeyBindings() = 0;
  virtual void EnableKeyBindings() = 0;
  // Whether Shift and Ctrl are held on the screen now.
  virtual bool GetShiftKeyState() = 0;
  virtual bool GetCtrlKeyState() = 0;
  // Closes the container panel (the game forgets the open container and
  // its user itself); the screen's panel is its own.
  virtual void StopContainer() {}
  // Opens the container panel on the container the game remembers (the
  // game holds its ID and its user's); the panel is the screen's. Without
  // a panel the opening is only counted.
  virtual void StartContainer() { ++m_nContainerStarts; }
  // Opens a store for a customer: the merchant's live specifier, the
  // customer's, the store's name and the send-request, shared and
  // check-permission flags. Without a store screen the last call is kept.
  virtual void StartStore(int32_t merchant, int32_t customer, const CResRef& store, uint8_t sendRequest,
                          uint8_t shared, uint8_t checkPermission) {
    m_lastStore = {merchant, customer, store, sendRequest, shared, checkPermission};
  }
  // Scrolls the shown area's view to the point (its top left) at the speed;
  // without a screen the request is only kept.
  virtual void StartScroll(int32_t x, int32_t y, int16_t speed) { m_lastScroll = {x, y, speed}; }
  // Leaves the store screen's store; with send request set the other
  // machines are told (a received stop passes 0, so it is not echoed).
  // Without a store screen the stops are only counted.
  virtual void StopStore(uint8_t sendRequest = 1) {
    (void)sendRequest;
    ++m_nStoreStops;
  }
  // The world screen's own mouse handlers (virtual screen points), which
  // scripted clicks press as a player would.
  virtual void OnLeftButtonDown(int32_t, int32_t) {}
  virtual void OnLeftButtonUp(int32_t, int32_t) {}
  virtual void OnLeftButtonDoubleClick(int32_t, int32_t) {}
  virtual void OnRightButtonDown(int32_t, int32_t) {}
  virtual void OnRightButtonUp(int32_t, int32_t) {}
  virtual void OnRightButtonDoubleClick(int32_t, int32_t) {}
  // Exports the party's characters (the script's flag); the screen's
  // export panel does it, until then the request is only counted.
  virtual void ExportPartyCharacters(int32_t flag) {
    (void)flag;
    ++m_nPartyExports;
  }

  CRect m_viewRect;
  CRect m_restoreViewRect;
  uint8_t m_bHardPaused = 0;
  uint8_t m_nSavedListenToJoin = 0;
  uint8_t m_bSavedPaused = 0;
  // What draws the visible area each frame and moves its view each logic
  // tick (set by whoever shows an area; empty draws nothing).
  std::function<void()> m_drawWorld;
  std::function<void()> m_updateWorld;

  std::vector<std::string> m_messages;  // display and message-box lines
  std::vector<std::string> m_chat;
  std::vector<RemarkEntry> m_remarkQueue;  // filled by the party's remarks
  bool m_bPaused = false;
  bool m_bGameStopped = false;  // dialog, party pick or death menu
  bool m_bDebugMode = false;    // switched on by the "Debug Mode" option
  // The debug surge key's value: a non-zero value makes every creature cast
  // surge, and the first surge roll is half of it.
  uint8_t m_nForcedSurge = 0;
  uint32_t m_nPauseToggles = 0;
  // How many pauses showed a hidden interface; time restarting hides it
  // again. The world timer keeps it.
  uint8_t m_nHiddenInterfaceHold = 0;
  // Ticks of the last advance of the clock, handed to the loaded areas by
  // the next world update.
  uint32_t m_nPendingTimeJump = 0;
  int32_t m_nHighlightRequest = 0;  // above 0 while the highlight key is held
  // World updates the party leader has stood in its present area; -1 while
  // the screen does not count them.
  int32_t m_nLeaderAreaUpdates = -1;
  bool m_bQueueModifier = false;
  bool m_bPauseException = false;  // paused, but not drawn grey
  bool m_bAreaMapZoom = false;     // the area-map zoom mode
  // The weather of the visible area (the saved game keeps its packed
  // state); the program links the viewport's weather here at start-up.
  CAreaWeather* m_pWeather = nullptr;
  // The viewport's weather display the weather shows itself on (linked
  // with m_pWeather).
  IWeatherViewport* m_pWeatherView = nullptr;
  uint8_t m_bDawnMovie = 0;
  uint8_t m_bDuskMovie = 0;
  int32_t m_nCursorMode = 0;  // 20 while targeting
  bool m_bMoviesStart = true;
  std::vector<std::string> m_movies;  // the movies the screen played
  bool m_bKeyBindingsDisabled = false;

  struct ColoredLine {
    std::string name, text;
    uint32_t nameColor = 0, textColor = 0;
  };
  std::vector<ColoredLine> m_coloredLines;
  // The engine string the screen shows next as its own notice (0 none);
  // a caster whose kind of casting was shut off leaves one.
  uint32_t m_nPendingNotice = 0;
  // The last auto-pause notice.
  struct AutoPauseNotice {
    int32_t id = -1;
    uint32_t strref = 0;
    uint32_t color = 0;
    int32_t nameStrref = -1;
  };
  AutoPauseNotice m_autoPauseNotice;
  uint32_t m_nAutoPauseNotices = 0;
  // The battle-cry countdown and the game time it was set at.
  int32_t m_nBattleCryCountdown = 0;
  uint32_t m_nBattleCryTime = 0;
  // Whether the world or the area-map screen is the active one.
  bool m_bWorldOrMapActive = true;
  // Set while the game is paused through the pause toggle with its first
  // argument set: every party member shows its edge arrow.
  bool m_bPausedMarker = false;
  // The world screen's hide-interface countdown: the hides the cutscene
  // modes made, given back as they end.
  uint32_t m_nHideInterfaceCountdown = 0;
  // The death movie was started: the death panel opens once it has ended.
  int32_t m_bDeathMoviePending = 0;
  // A point the view is centred on in the next world update (a new game's
  // start point).
  uint8_t m_bViewCentreRequest = 0;
  CPoint m_viewCentreRequest{-1, -1};
  // The screen's two countdowns after a dialog (set to 50 as it ends) and
  // after a cutscene; scripts read them to tell whether combat is over.
  int32_t m_nDialogEndCountdown = 0;
  int32_t m_nCutsceneEndCountdown = 0;
  // The object the view follows (-1 none).
  int32_t m_nFollowObjectId = -1;
  // Scripts' holds: the area-comment counter and block byte (a party
  // member remarks on the area only while the counter is below 1 and the
  // byte is 0), and a countdown with its flag byte that creatures wait on.
  // The update lowers both countdowns by one while they are above 0.
  int32_t m_nAreaCommentCounter = 0;
  uint8_t m_bAreaCommentBlock = 0;
  int32_t m_nScriptHoldCountdown = 0;
  uint8_t m_bScriptHoldFlag = 0;
  // The value a script's cut-scene start leaves for the screen.
  int32_t m_nCutsceneValue = 0;
  uint32_t m_nPartyExports = 0;
  uint32_t m_nContainerStarts = 0;
  struct StoreRequest {
    int32_t merchant = -1, customer = -1;
    CResRef store;
    uint8_t sendRequest = 0, shared = 0, checkPermission = 0;
  };
  StoreRequest m_lastStore;
  uint32_t m_nStoreStops = 0;
  struct ScrollRequest {
    int32_t x = 0, y = 0;
    int16_t speed = 0;
  };
  ScrollRequest m_lastScroll;
  // The host's delayed party move: due at the tick counter's `due`
  // milliseconds (-1 unarmed), then GatherPartyInArea with the values.
  struct PendingPartyMove {
    uint8_t armed = 0;
    int64_t due = -1;
    int32_t x = 0, y = 0;
    uint16_t facing = 0;
    std::string area, second;
  };
  PendingPartyMove m_pendingPartyMove;
};

}  // namespace vortan
