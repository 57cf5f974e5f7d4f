// The world screen: the screen on which the game runs, its pause, its world update and its message box.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "area/AreaDrawSeam.h"
#include "area/AreaScreenSeam.h"
#include "area/weather/AreaWeather.h"
#include "area/weather/WeatherDisplay.h"
#include "creature/WorldMessages.h"
#include "framework/core/CResRef.h"
#include "framework/core/CString.h"
#include "framework/core/Geometry.h"
#include "framework/screen/KeyBindings.h"
#include "framework/core/StandInCalls.h"
#include "game/RestScreensSeam.h"
#include "game/SessionWeather.h"
#include "game/WorldScreenSeam.h"
#include "screens/Engine.h"

class CGameArea;
class CGameSprite;
class CItemInstance;
class CMerGame;
class CNetMessageHandler;
class CVideo;
struct CGameOptions;
struct CKeyBindingTable;

namespace vortan {
struct PauseStatePacket;
struct PauseRequestPacket;
}  // namespace vortan

// The screen on which the game is played: the visible area under the world
// menus. It holds no game data; it runs the world update every tick (for
// itself and for the in-game screens that cover it), owns the pause with
// its multiplayer rules, the requests that messages leave for the update,
// the visible area's weather and the message box's Lua text. The panels'
// operations the menus call (containers, pick party, dialog replies) keep
// their calls until the panels are built.
class CScreenWorld : public CVortanEngine, public vortan::WorldScreenSeam, public vortan::StandInCalls {
 public:
  // Engine strings the pause and the message box show.
  static constexpr uint32_t kStrPauseNotAllowed = 0xF00467;
  static constexpr uint32_t kStrPauseTooSoon = 0xF000E5;
  static constexpr uint32_t kStrPaused = 0xF001BB;
  static constexpr uint32_t kStrUnpaused = 0xF001E3;
  static constexpr uint32_t kStrPauseDate = 0xF0044C;
  static constexpr uint32_t kStrSavePaused = 0xF0050F;
  static constexpr uint32_t kStrAutoPauseRefused = 0xF00004;
  static constexpr uint32_t kRed = 0x0000FF;
  static constexpr uint32_t kWhite = 0xFFFFFF;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr int32_t kAreaSlots = 12;
  static constexpr uint32_t kMessageBoxCharLimit = 29000;
  // The plain lines the screen keeps of what it showed (the console and the
  // history read them): a long game must not grow them without end.
  static constexpr size_t kKeptHistoryLines = 4096;

  CScreenWorld();
  ~CScreenWorld() override;

  // ---- the screen's slots ----
  void OnActivate() override;                 // 4
  void OnDeactivate() override;               // 5
  void ResetGameState() override;             // 8
  void ReleaseGameState() override;           // 9
  bool WantsCtrlKey() override { return true; }       // 13
  bool WantsShiftKey() override { return true; }      // 16
  bool WantsCapsLock() override { return true; }      // 21
  bool WantsMiddleButton() override { return true; }  // 31
  bool WantsMouseWheel() override { return true; }    // 39
  void SetCtrlKeyState(bool on) override { m_bCtrlDown = on; }
  void SetShiftKeyState(bool on) override { m_bShiftDown = on; }
  bool GetShiftKeyState() override { return m_bShiftDown || CVortanEngine::GetShiftKeyState(); }
  bool GetCtrlKeyState() override { return m_bCtrlDown || CVortanEngine::GetCtrlKeyState(); }
  // The key table the hot keys read (41 to 44 are the arrow keys).
  int16_t GetKeyCount() override { return kScreenKeymapSize; }        // 41
  CKeyBinding* GetKeyTable() override { return m_keyTable; }          // 42
  int32_t* GetPressedKeyBuffer() override { return m_pressedKeys; }   // 43
  // The arrow keys repeat at the framework's pace, or on every key-down
  // event while the view scrolls by them.
  void ResetArrowKeyRepeat();                                         // 49
  void SetArrowKeyRepeat();                                           // 50
  void Hook49(int32_t) override { ResetArrowKeyRepeat(); }
  void Hook50() override { SetArrowKeyRepeat(); }
  // The world screen's own tick is the world update with its flag set.
  void UpdateLogic() override { UpdateWorld(1); }
  // The game's pending save first, then the visible area (or the scene's
  // own area without a game); the menus draw after it (ScreenWorldView.cpp).
  void Draw() override;
  // The visible area, once its viewport has its tile layout; the screens
  // that show the game behind their menus draw it too.
  void DrawVisibleArea();
  // The visible area's view rectangle; the whole virtual screen without one.
  CRect GetViewRect() const override;
  // The zoom limits follow the virtual screen; the zoom keeps its place
  // between them and the view its centre.
  void OnWindowResized(int32_t width, int32_t height) override;  // 47
  // The area map's zoom over the whole area and back (11 ticks each way);
  // a view too small for the map background starts nothing.
  void ZoomToAreaMap(uint8_t store);
  void RemoveAreaMapZoom();
  // A timed scroll of the visible area's view towards (x, y); a speed above
  // 0 is given per 24 frames of "Maximum Frame Rate".
  void StartScroll(int32_t x, int32_t y, int16_t speed) override;
  bool RenderSaveScreenshot(CGameArea* area, CVideo* target) override;
  bool IsHighlightActive() const;
  // The party slot the panels show (stored as the selected slot), and a
  // click on a portrait, which the game object handles.
  int16_t GetSelectedPartySlot() override;  // 56
  void OnPortraitLClick(int16_t slot) override;  // 60

  // ---- the pause (ScreenWorldPause.cpp) ----
  int32_t TogglePauseGame(uint8_t byUser, uint8_t broadcast, int32_t requester, uint8_t showText,
                          uint8_t lock) override;
  // Lua methods.
  bool CheckIfPaused() const { return m_bPaused; }
  bool GetHardPaused() const { return m_bHardPaused != 0; }
  // True while a game is being launched; else false while paused; else true
  // while the visible area settles after it became visible.
  bool IsPauseLocked() const;
  void StartSave(bool listenToJoin) override;
  // The same hold for a chapter or text screen that every player reads:
  // the session's own listen-to-join flag is kept and the line shown is
  // the given engine string.
  void HoldForTextScreen(uint32_t notice);
  bool ResumeAfterTextScreen() override;
  // The receivers of the 'Q' packets. A client adopts the host's state only
  // from the host; the host honours a request only from a player of its
  // session. False when the packet was dropped.
  bool OnPauseStatePacket(int32_t senderPlayerId, const uint8_t* payload, size_t size);
  bool OnPauseRequestPacket(int32_t senderPlayerId, const uint8_t* payload, size_t size);
  // Makes the handler hand its 'Q' packets to the two receivers above,
  // naming the sender by the player ID of its session slot.
  void InstallPauseReceivers(CNetMessageHandler& handler);
  // The host's pause state to every client (show: from a toggle).
  void SendPauseState(bool paused, uint32_t requester, uint8_t byUser, uint8_t show, uint8_t lock);

  // ---- the requests the world update carries out ----
  void SetPendingChapter(uint8_t chapter, const CResRef& text);
  void SetPendingTextScreen(const CResRef& name);
  void SetPendingMovie(const CResRef& name);
  void SetPendingMapTravel(uint32_t value, uint16_t entry);
  void SetPendingRest(uint32_t a, uint8_t b, uint8_t c, uint32_t d);
  void SetPendingReformParty() { m_bPendingReformParty = 1; }
  // The host's pending rest (hours, inn, movie, cost): the world held and
  // paused while the game rests (0xF0050E shown with the movie).
  void StartRest(uint32_t hours, uint8_t inn, uint8_t movie, uint32_t cost);
  // The store screen the rest returns to (handed over by the application).
  CVortanEngine* m_pStoreScreen = nullptr;

  // ---- the world update (ScreenWorldUpdate.cpp) ----
  void UpdateWorld(int32_t worldScreen);
  void UnloadArea(CGameArea* area) override;
  void HostUnloadIdleArea();
  bool IsAnyPartyMemberAwake() const;
  // Every 30 ticks of game time the frame rate of the last second sets the
  // automated switches of the options (reset to their defaults first).
  void CheckAutomatedPerformance();
  static void ApplyAutomatedPerformance(CGameOptions& options, uint32_t gameTime, int32_t framesLastSecond,
                                        int32_t maxFrameRate);
  bool IsBanterBusy() const { return m_nBanterBusy > 0 || m_nMessageCountdown > 0 || m_nBanterTicks > 0; }
  void PlayQueuedVoiceLines();
  // A party member's remark on its area every 600 ticks (16 in 100), or at
  // once when forced; the remark is queued as a voice line.
  void UpdateAreaComments(CMerGame& game);
  // Party banter (not on clients, not in engine mode 2, not in a dialog):
  // now and then a party member of the visible area turns to the nearest
  // other party member within half its sight; the interaction table
  // (INTERDIA, row: the speaker's script name, column: the listener's)
  // names the banter. A cell naming one of the two banter columns plays
  // the speaker's opening (event 25 or 26) and the listener's answer
  // (32 or 31) after it; any other cell but the default only the opening
  // (27). With the special probability, in single play or while the game
  // options' "Disable Banters" is off, the speaker starts its interaction
  // dialog with the listener instead (the special entry, action 168).
  void UpdateBanter(CMerGame& game);
  static constexpr const char* kBanterColumns[2] = {"BANTER", "BANTER2"};
  static constexpr const char* kBanterSpecialEntry = "SPECIAL";
  // 0 or 1 for the banter columns, -1 for any other dialog.
  static int32_t BanterColumn(const std::string& dialog);
  // The sound-set event of an area remark: by the area's flags, outdoors by
  // day or by night; -1 for none.
  static int32_t AreaCommentEvent(uint32_t areaFlags, uint32_t gameTime);
  // The dialog's end as the update counts from it.
  void NoteDialogEnded();
  // The owners a conversation passed through keep their dialog mark until
  // it ends; the release clears the mark of each but `keep`.
  void AddDialogParticipant(int32_t id);
  void ReleaseDialogParticipants(int32_t keep);
  // ---- the dialog panel (ScreenWorldDialog.cpp) ----
  // The talk table's dialog tokens for the speaking party member: its name,
  // the party's names, the gender texts and the time of day.
  void SetDialogTokens(CGameSprite* pc);
  // An enemy (allegiance 200 and above) that starts a dialog on its own
  // only shouts (sound-set event 33): true, and no panel opens.
  bool RefusesDialog(CGameSprite* pc, CGameSprite* other, uint8_t byOther, uint8_t alternate);
  // Opens the panel: "WORLD_DIALOG" in place of "WORLD_ACTIONBAR" and the
  // menus' `startingDialogHeight`.
  void AdjustDialogHeight();
  // Closes it: the texts and replies emptied and the action bar back.
  void CloseDialogPanel();
  // Whether the dialog `name` (else the other creature's own) pauses; the
  // other machines get the same flag.
  void SetDialogPauseRule(CGameSprite* pc, CGameSprite* other, uint8_t alternate, const CString& name);
  // A started dialog's mode told to the other machines (0x502 on the
  // speaker's, 0x182 on the others).
  void EnterDialogMode(CGameSprite* pc);
  // The end told to the other machines (only by the controlling one) and
  // the dialog mode left.
  void LeaveDialogMode();
  // The receivers of the dialog panel's messages from the other machines,
  // installed with the seams.
  void InstallDialogReceivers();
  void RemoveDialogReceivers();
  // The view at the dialog's start, and its way back there at the end: the
  // area where the dialog started becomes the visible one again.
  void RecordDialogView();
  void ReturnToDialogView();
  int32_t m_nChosenReply = -1;
  uint8_t m_bDialogStepped = 0;
  // 1 when the reply last shown was chosen on the machine that controls
  // the talker, not here (the dialog engine sets it with the line).
  int32_t m_bReplyShownFromElsewhere = 0;
  CResRef m_dialogViewArea;
  int32_t m_nDialogViewX = 0, m_nDialogViewY = 0;

  // ---- the message box (ScreenWorldMessages.cpp) ----
  int32_t DisplayTextColored(const CString& name, const CString& text, uint32_t nameColor, uint32_t textColor,
                             int32_t marker = -1, int32_t ignored1 = 0, int32_t ignored2 = 0,
                             int32_t cont = 0) override;
  void DisplayText(const CString& speaker, const CString& text, int32_t marker = -1, int32_t flag = 0) override;
  void AppendMessageBoxText(const CString& line) override;
  void AppendToMessageBox(const char* textGlobal, const char* countGlobal, const std::string& line, bool combatLog);
  void ClearChat() override;
  void OnHelpButtonClick() override;
  // "Program Options"/"String Buffer": 256 outside 1..32767.
  static int32_t StringBufferLimit();
  // "^0x%08x<text>^-" with the colour made opaque.
  static std::string ColourPart(uint32_t colour, const std::string& text);

  // ---- seams the screen takes over when the program installs it ----
  // The creature core's message and dialog side, and every area's screens
  // side (given to each area as it is built). Remove puts the defaults back.
  void InstallSeams();
  void RemoveSeams();

  // ---- the stand-in's remaining services ----
  bool IsGameStopped() const override {
    return m_bPaused || m_bGameStopped || (m_bDialogOpen != 0 && m_bDialogUnpaused == 0) || m_bPickPartyOpen != 0 ||
           m_bDeathPanelOpen != 0;
  }
  void HideInterface() override;
  void UnhideInterface() override;
  bool IsQueueModifierHeld() const override { return m_bQueueModifier; }
  // ---- movies (ScreenWorldMovies.cpp) ----
  // With `queue` the name only waits as the queued movie. A session's
  // client asks the host, and the host starts it for every player, unless
  // it comes from an event; an event's "NITEDAY" and "DAYNITE" ask for the
  // lighting switch and its "DEATHAND" brings the world screen back with
  // the death panel waiting for the movie's end. The movie player plays it
  // with the game cursor hidden meanwhile (shown again unless the player
  // took the screen or a cut-scene runs). Always true.
  bool PlayMovie(const char* name, uint8_t fromEvent = 0, uint8_t queue = 0) override;
  // The host's movie for every player: the world held (0xF0050D shown).
  void StartMovie(const char* name);
  // 1 the day lighting, 2 the night lighting asked for by an event movie.
  uint8_t m_nLightingRequest = 0;
  // ---- input (ScreenWorldInput.cpp) ----
  // The event slot: a pinch the menus leave zooms the visible area within
  // the zoom limits; a tap off the menus clicks the area; a lost focus
  // stops the edge scrolling; a mouse motion with the middle button held
  // drags the view. Everything goes on to the menus but the pinch and the
  // tap off the menus.
  bool SendEventToMenus(const SDL_Event& event, bool flag) override;  // 11
  // The mouse slots hand the zoomed point to the visible area while the
  // world takes input; the cursor's pressed flag follows the buttons.
  bool WantsMouseMove() override { return true; }
  bool WantsLeftButton() override { return true; }
  bool WantsRightButton() override { return true; }
  void OnMouseMove(int32_t x, int32_t y) override;
  void OnLeftButtonDown(int32_t x, int32_t y) override;
  void OnLeftButtonUp(int32_t x, int32_t y) override;
  void OnLeftButtonDoubleClick(int32_t x, int32_t y) override;
  void OnMiddleButtonDown(int32_t x, int32_t y) override;
  // Without a drag, and outside a dialog, the zoom goes back to 1.
  void OnMiddleButtonUp(int32_t x, int32_t y) override;
  void OnRightButtonDoubleClick(int32_t x, int32_t y) override;
  void OnRightButtonDown(int32_t x, int32_t y) override;
  void OnRightButtonUp(int32_t x, int32_t y) override;
  // 0.05 of zoom a notch ("Game Options"/"Reverse Mouse Wheel Zoom" turns
  // it round), the view's centre kept; nothing over a menu item.
  void OnMouseWheel(int32_t direction, int32_t count, int32_t amount, int32_t flag) override;
  void PinchZoom(CGameArea& area, float factor);
  // A pan by the event's motion (window pixels), or the drag selection's
  // point moved by it while one runs.
  void PanView(CGameArea& area, float xMotion, float yMotion);
  float SavedPanX() const;
  float SavedPanY() const;
  void SetSavedPan(float x, float y);
  void DragView(CGameArea& area, float xMotion, float yMotion);
  // ---- hot keys (ScreenWorldKeys.cpp) ----
  // The keys the framework wrote into the pressed-key buffer, by the
  // game's interaction mode: a cut-scene's skip, the dialog keys, or the
  // bindings of the game's key map and the fixed keys.
  void OnKeyDown(int32_t count) override;  // 44
  void OnKeyUp(int32_t count) override;    // 45
  // A dialog gives the keypad digits the framework's repeat; leaving it
  // takes them back to every key-down. Both start the press counts again.
  void DisableKeyBindings() override;
  void EnableKeyBindings() override;
  // The keyboard scroll: a scroll key (0 up, 1 right, 2 down, 3 left)
  // pressed or released over a direction 0..8 (1 up, clockwise to 8
  // up-left).
  static int32_t ScrollPress(int32_t direction, int32_t key);
  static int32_t ScrollRelease(int32_t direction, int32_t key);
  // The first binding id (1..500) whose key and Ctrl flag match; 0 none.
  static int32_t FindBinding(const CKeyBindingTable& map, int32_t key, bool ctrl);
  // The binding's key-down action; false when it has none of its own.
  bool RunBindingDown(CMerGame& game, int32_t id, bool barShown);
  void RunFixedKeyDown(CMerGame& game, int32_t key, bool barShown);
  void SelectPortraitKey(CMerGame& game, int32_t portrait);
  void SelectPortraitRun(CMerGame& game, int32_t first, int32_t count);
  void CastAbilityByName(CMerGame& game, int32_t id);
  void QuickLoad(CMerGame& game);
  void ZoomBy(float step);
  void SetKeyboardScroll(int32_t direction);
  int32_t KeyboardScroll() const;
  // ---- the debug keys (ScreenWorldDebugKeys.cpp) ----
  // A key pressed with Ctrl while cheat keys are on: the developer
  // commands on the selected creature, the one under the pointer, the
  // visible area and the message box; keys outside the table do nothing.
  virtual void OnDebugKey(int32_t key);
  // The cheat console's panel in place of the action bar, and back.
  virtual void ToggleCheatConsole();
  void StartCheatConsole();
  // Gives every loaded wizard and priest spell and the slots for them to
  // the creature under the pointer (kept calls until the spell lists can).
  void CheatLearnAllSpells();
  struct DebugSequence {
    int16_t sequence;
    const char* name;
  };
  static constexpr int32_t kDebugSequenceCount = 12;
  static const DebugSequence kDebugSequences[kDebugSequenceCount];
  // The text screen Ctrl+C shows (one of the demo's).
  static constexpr const char* kDebugTextScreen = "DEBUGTXT";
  uint16_t m_nDebugSequence = 0;
  uint8_t m_nDebugCounter = 0;
  int32_t m_nDebugTarget = -1;
  int32_t m_nDebugCounter2 = 0;
  // Plain switches of Ctrl+4, Ctrl+8 and Ctrl+D and the chosen visual
  // effect of Ctrl+I; the creature held in the sequence of Ctrl+A.
  uint8_t m_bDebugTriggerOutlines = 0;
  uint8_t m_bDebugSwitch = 0;
  uint8_t m_bDebugSwitchD = 0;
  uint8_t m_bDebugVvcChosen = 0;
  int32_t m_nHeldSequenceCreature = -1;
  void ShowDebugLine(const std::string& text);
  int32_t m_bHighlightHeld = 0;
  int32_t m_nInterfaceRequests = 0;

  // The world screen's cheat-keys flag: its Ctrl-key debugging commands
  // run only while it is set.
  int32_t m_bCheatKeysEnabled = 0;
  // The console line closes before its command runs (counted): the key
  // capture ends and the action bar comes back.
  void StopCheatConsole();
  uint32_t m_nCheatConsoleStops = 0;

  // The panels' operations the menus call; each call is kept. The
  // pick-party candidates are the object IDs and portraits it is given.
  // ---- the container panel and the ground items (ScreenWorldContainers.cpp) ----
  // Buttons 0..5 take the container's visible places, 10..13 give the
  // looting character's visible backpack slots; others do nothing.
  virtual void OnContainerButtonClick(int32_t button);
  // The grids scroll by rows: the container's rows of three within its
  // item count, the backpack's rows of two within 0..6.
  virtual void OnContainerScroll(int32_t delta);
  virtual bool ContainerScrollEnabled(int32_t delta);
  virtual void OnGroupScroll(int32_t delta);
  virtual bool GroupScrollEnabled(int32_t delta);
  // Takes the container's items in order into the first selected
  // member's backpack (gold to the party's) until one does not fit.
  virtual void TakeAllFromContainer();
  virtual void StartGroundItems();
  virtual void StopGroundItems();
  // Takes a quick-loot item (its pile and place) into the first selected
  // member's backpack; a full backpack makes it say so.
  virtual void OnGroundButtonClick(int32_t index, int32_t container, const char* itemName);
  virtual void OnGroundScroll(int32_t delta);
  virtual bool GroundScrollEnabled(int32_t delta);
  virtual int32_t GetTopGroundItem();
  // loot.containerItems and loot.groupItems anew for the drawn frame
  // (empty while the panel is shut).
  void UpdateContainerTables();
  int32_t ContainerRows() const;
  // The take and drop sounds of an item are the inventory screen's; the
  // panel asks for them here (kept calls).
  virtual void PlayContainerItemSound(CItemInstance* item);
  // ---- party panels and game events (ScreenWorldPanels.cpp) ----
  // Pick party: the world paused, the list of the members but the leader
  // and the characters waiting, the selection and the removals; Done
  // waits until no member remains to be removed. A client only looks.
  void StartPickParty();
  void StartReformParty();
  void BuildPickPartyList();
  virtual void OnPickPartyPortraitButtonClick(int32_t index);
  virtual bool IsPickPartyRemoveButtonClickable();
  virtual void RemoveCharacterFromParty();
  void RemovePickPartyMember(int32_t id);
  virtual bool IsPickPartyDoneButtonClickable();
  virtual void OnPickPartyDoneButtonClick();
  void StopPickParty();
  // Two portrait slots change places (not with an open panel or a focused
  // edit, and only on the active world screen); the selection follows.
  virtual void SwapPortraits(int32_t a, int32_t b);
  // False while the container, death, cheat-console or pick-party panel is
  // open or a menu edit has the focus.
  bool IsWorldInputAllowed() const;
  // The cutscene's start closes the container, console and pick-party panels.
  void ClosePanels();
  // The death panel: the world stopped under "WORLD_DEATH" with the death
  // text in `worldDeathStr`; load or quit leave it and the game world.
  void StartDeathPanel();
  virtual void OnDeathLoad();
  virtual void OnDeathQuit();
  // The console's gold.
  void AddPartyGold(int32_t amount);
  // ---- game events and the console's services (ScreenWorldEvents.cpp) ----
  // Rests the party when the game allows it; else its refusal in red.
  void OnRestButtonClick() override;  // 64
  // Map travel for every player: the fields kept, the others told, the
  // world map opened for travel (the chooser's when `value` is this
  // machine's player).
  void StartMapTravel(uint32_t value, uint16_t entry);
  // Help: the selection kept and the first member alone selected while
  // "HELP" shows; the kept selection back when it closes.
  void StoreSelection();
  std::vector<int32_t> m_storedSelection;
  // The party's spoken reactions to a death (the "Death" table's cell of
  // the dead creature's column and the member's row is "1"), else one
  // random member's remark; a pause first when nothing was queued.
  void StartDeathReactions(const CString& deadName) override;
  // The host's gathering of the party (the game's party move is its body).
  int32_t JoinPartyInArea(int32_t x, int32_t y, uint16_t facing, const std::string& area,
                          const std::string& entrance);
  void MovePartyToArea(const char* area);
  void SetSelectedExperience(int32_t value);
  // 0 the multiplayer lobby, 1 the chapter screen's "CHPTXT1"; others nothing.
  void CreateEngine(int32_t which);
  // The end of the game: every party member whose file may be exported
  // written as "CHAR1", "CHAR2", ... (the host's; a client asks), then the
  // world update ends the game.
  void ExportPartyCharacters(int32_t flag) override;
  int32_t m_bSavedPauseForPanel = 0;
  int32_t m_nPickPartyToRemove = 0;
  uint8_t m_bPickPartyListBuilt = 0;
  int32_t m_nDeathStrref = -1;
  virtual const char* GetPickPartyPortrait(int32_t index);
  virtual int32_t GetPickPartyCharacterId(int32_t index);
  virtual void SetHighlightEnabled(bool on1);
  // The selection button of the touch interface: the visible area's next
  // drag selects, or no longer does (ScreenWorldInput.cpp).
  virtual void OnSelectionButtonClick();
  // The quick save into the save-slot table's quick-save name (the
  // expansion's once the game is in it), refused in red while the game may
  // not save or the visible area settles (ScreenWorldEvents.cpp).
  virtual void OnQuickSaveButtonClick(bool slotValue);
  virtual const char* GetCurrentTimeString();
  // A reply chosen in the panel (its marker, the transition's index); it
  // goes to the conversation when this machine controls it.
  virtual void OnDialogReplyClick(int32_t reply);
  // The continue button (ScreenWorldDialog.cpp).
  virtual void StepDialog();
  // Opens a store (or a bag) for a customer: the store's name, the
  // customer's object ID, two values handed on to the store request (the
  // first is the proprietor's ID), and the send-request, shared and
  // check-permission flags. In a session a refused customer is told why
  // and nothing opens; with send request set, a customer of another
  // machine's player (or a shared store) has the other machines open it
  // too. A store of this machine's customer opens on the store screen at
  // its first panel (ScreenWorldStores.cpp).
  virtual void StartStore(const CResRef& store, int32_t customer, int32_t value1, int32_t value2, uint8_t sendRequest,
                          uint8_t shared, uint8_t checkPermission);
  // The proprietor's form (the console, actions and messages).
  void StartStore(int32_t proprietor, int32_t customer, const CResRef& store, uint8_t sendRequest, uint8_t shared,
                  uint8_t checkPermission) override {
    WorldScreenSeam::StartStore(proprietor, customer, store, sendRequest, shared, checkPermission);
    StartStore(store, customer, proprietor, 0, sendRequest, shared, checkPermission);
  }
  // Leaves the store; in a session, with send request set, the other
  // machines leave it too. The store screen writes its store back.
  void StopStore(uint8_t sendRequest = 1) override;
  // Set when this machine's customer opened the shown store, and whether it
  // was opened shared.
  uint8_t m_bStoreOwnCustomer = 0;
  uint8_t m_bStoreShared = 0;
  // Opens the container panel on the game's open container and its user
  // (in place of the action bar), and closes it (the looting ends).
  void StartContainer() override;
  void StopContainer() override;
  struct PickPartyCandidate {
    int32_t id = -1;
    std::string portrait;
  };
  std::vector<PickPartyCandidate> m_pickPartyCandidates;
  uint8_t m_bInControlOfDialog = 0;
  int32_t m_nPickPartyRemoveId = -1;
  int32_t m_nContainerTopRow = 0;
  int32_t m_nGroupTopRow = 0;
  std::string m_timeText;

  // ---- the screen's state, in its order ----
  CKeyBinding m_keyTable[kScreenKeymapSize];
  int32_t m_pressedKeys[kScreenKeymapSize] = {};
  uint8_t m_bPauseLocked = 0;  // the host paused with the lock (clients only)
  // m_bPaused, m_bHardPaused, m_bPausedMarker (paused by a user),
  // m_nSavedListenToJoin and m_bSavedPaused are the seam's.
  struct ChapterRequest {
    uint8_t flag = 0;
    uint8_t chapter = 255;
    CResRef text;
  } m_pendingChapter;
  uint8_t m_bPendingTextScreen = 0;
  CResRef m_pendingTextScreen;
  uint8_t m_bPendingMovie = 0;
  CResRef m_pendingMovie;
  uint8_t m_bPendingMapTravel = 0;
  uint32_t m_nPendingMapTravelValue = 0;
  uint16_t m_nPendingMapTravelEntry = 0;
  uint8_t m_bPendingRest = 0;
  uint32_t m_pendingRestA = 0;
  uint8_t m_pendingRestB = 0;
  uint8_t m_pendingRestC = 1;
  uint32_t m_pendingRestD = 0;
  uint8_t m_bPendingReformParty = 0;
  uint32_t m_nLastPauseTime = kNone;      // clock milliseconds
  uint32_t m_nLastDialogEndTime = kNone;  // clock milliseconds
  int32_t m_nPauseBroadcastCountdown = 90;
  int32_t m_bGameStarting = 0;
  // World steps the new game has waited for its opening chapter.
  int32_t m_nGameStartTicks = 0;
  int32_t m_bContainerOpen = 0;
  int32_t m_bDialogOpen = 0;
  // The running dialog lets the world go on (its DLG flags' three lowest
  // bits, unless "Force Dialog Pause").
  int32_t m_bDialogUnpaused = 0;
  // Another machine's pausing dialog holds the world here while the panel
  // stays shut (this machine only watches it); its end lets it go.
  uint8_t m_bHeldByWatchedDialog = 0;
  int32_t m_bDeathPanelOpen = 0;
  int32_t m_bCheatConsoleOpen = 0;
  int32_t m_bCheatConsoleKeyCapture = 0;
  int32_t m_bPickPartyOpen = 0;
  // The session's dialog-wait flag: a dialog that does not pause runs for
  // another player.
  uint8_t m_bDialogWait = 0;
  // The lock the host last paused with (its repetitions carry it).
  uint8_t m_nHostLock = 0;

  // The world update's state.
  int32_t m_nIntroMovieCountdown = 0;
  int32_t m_bLeaderInGatherArea = 0;
  int32_t m_nLeaderInGatherAreaTicks = 0;
  int32_t m_nBoredTicks = 0;
  int32_t m_bBoredCounting = 0;
  int32_t m_bQuitToStart = 0;
  int32_t m_bMiddleButtonDown = 0;
  int32_t m_bMiddleButtonDragged = 0;
  int32_t m_bForceAreaComment = 0;
  int32_t m_nBanterSpeaker = -1;
  int32_t m_nBanterListener = -1;
  std::string m_banterDialog;
  int32_t m_nBanterTicks = 0;
  int32_t m_bForceBanter = 0;
  int32_t m_nBanterLength = 0;
  int32_t m_nLastBanterSpeaker = -1;
  int32_t m_nLastAreaCommenter = -1;
  std::string m_queuedMovie;
  std::string m_currentMovie;
  // The auto-pause request is the seam's m_autoPauseNotice (the creatures
  // fill it).
  uint8_t m_bEndGameRequested = 0;
  struct VoiceLine {
    int32_t remaining = 0;
    int32_t creature = -1;
    uint8_t entry = 0;
    int32_t started = 0;
  };
  std::list<VoiceLine> m_voiceLines;
  std::vector<int32_t> m_dialogParticipants;
  int32_t m_nPickPartyDelay = 0;
  int32_t m_nFadeCountdown = 0;
  int32_t m_nHelpTicks = 0;
  int32_t m_nBanterBusy = 0;
  int32_t m_nMessageCountdown = 0;
  int32_t m_nMessageCountdown2 = 0;
  int32_t m_nKeyRepeatCountdown = 0;
  int32_t m_nVoiceCountdown = 0;
  struct ZoomTransition {
    bool active = false;
    float from = 1.0f, to = 1.0f;
    CRect fromRect;
    CPoint fromCentre, toCentre;
    int32_t step = 0;
    // The view the reverse transition returns to.
    CRect storedRect;
    CPoint storedCentre;
    float storedZoom = 1.0f;
  } m_zoom;
  // The last pan with inertia (an SDL event record, typed as a plain pan):
  // its two floats at bytes 24 and 28 are the pan velocities that the
  // drawn frames keep applying while they decay.
  alignas(8) uint8_t m_savedPanEvent[56] = {};
  // The weather of the visible area and its display (m_pWeather points here).
  // In a session the host announces its weather states to the clients.
  CAreaWeather m_weather{&vortan::SessionWeatherServices()};
  CWeatherDisplay m_weatherDisplay;
  // Banter settings, copied from the rules on activation.
  int32_t m_nBanterFrequency = 0, m_nBanterProbability = 0, m_nBanterReplayDelay = 0, m_nBanterSpecial = 0;
  // Per area slot: ticks before an area the party left may go, and the
  // game time at which the update first saw the slot's area.
  int32_t m_areaIdle[kAreaSlots] = {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15};
  const CGameArea* m_areaSeen[kAreaSlots] = {};
  uint32_t m_areaLoadTime[kAreaSlots] = {};
  // Area steps the update ran for each slot's present area (diagnostics).
  uint32_t m_areaUpdates[kAreaSlots] = {};
  // Host requests carried out, one line each, and areas unloaded, by name
  // (diagnostics and tests).
  std::vector<std::string> m_carriedRequests;
  std::vector<std::string> m_unloadedAreas;
  std::vector<std::string> m_unsavedUnloads;
  // The new-paragraph flag of the dialog text.
  uint8_t m_bNewParagraph = 0;
  int32_t m_bHighlightEnabled = 0;
  uint32_t m_nChatLines = 0;
  bool m_bCtrlDown = false;
  bool m_bShiftDown = false;
  // The game cursor shows nothing while set; a text flash keeps tooltips
  // from taking the cursor.
  int32_t m_bCursorHidden = 0;
  int32_t m_bTextFlashActive = 0;
  // Ticks the update ran (diagnostics and the whole-program log).
  uint32_t m_nWorldUpdates = 0;

 private:
  enum class BackpackResult { kPlaced, kFull, kRefused };
  // The first stack that takes the item whole, else the first empty
  // backpack slot (the backpack grid scrolled to it).
  BackpackResult PutIntoBackpack(CMerGame& game, CGameSprite& c, CItemInstance*& item);
  // An item that found no place: its place, else the container's end,
  // else a pile at the character's feet.
  void ReturnToContainer(CMerGame& game, int32_t container, uint16_t place, CGameSprite& c, CItemInstance*& item);
  // One item taken from a container or pile; false when nothing came or it
  // went back.
  bool TakeFromContainer(CMerGame& game, int32_t container, uint16_t place, CGameSprite& c, bool ground);
  void SetLootField(const char* field, const std::string& value);
  // The held pause of a save and of a text screen for all players.
  void HoldWorld(bool listenToJoin, uint32_t notice);
  CGameArea* InputArea() const;
  static CPoint ZoomedPoint(CGameArea& area, int32_t x, int32_t y);
  // The world update's steps.
  bool ShownOnTop(int32_t worldScreen);
  void StepZoomTransition();
  void StepPauseBroadcast();
  void StepTimedMarks(CMerGame& game);
  bool StepEndOfGame(CMerGame& game);
  void StepPickParty(CMerGame& game);
  void StepTimeAdvance(CMerGame& game);
  void StepDeadOutsideAreas(CMerGame& game);
  void StepGameScript(CMerGame& game);
  void StepGameStart(const CMerGame& game, int32_t worldScreen);
  void StepAreas(CMerGame& game, int32_t worldScreen);
  bool StepIdleRule(CMerGame& game, int32_t slot);
  void StepBored(CMerGame& game);
  void StepFollow(CMerGame& game);
  bool StepDeathCountdown(CMerGame& game);
  void StepAutoPause(CMerGame& game);
  void StepHostRequests(CMerGame& game);
  bool HostGuard(const CMerGame& game) const;
  void StepWeather(CMerGame& game);
  void StepMovies();
  void StepCountdowns(CMerGame& game, bool deathEnded);
  void StepViewCentre(CMerGame& game);
  void StepFade(CMerGame& game);
  void StepTouchHelp(CMerGame& game);
  void NoteEventMovie(const std::string& movie);
  // The movie handed to the player (kept in m_movies, the played ones).
  void PlayCurrentMovie(const std::string& movie);
  void LeaveDeathPanel();
  void StartBanter(CMerGame& game);
  void RunBanter();
  void EndBanter();
  void ShowPauseLine(uint32_t strref, uint32_t nameColour, uint32_t textColour, const CString& name);

  // The creature core's side: lines into the message box, the dialog's
  // start, participants and end; the current session is the dialog
  // engine's conversation in progress; the action bar's restore goes to
  // the game object's bar.
  class MessagesSide : public vortan::IWorldMessages {
   public:
    explicit MessagesSide(CScreenWorld& world) : m_world(world) {}
    void DisplayText(const CString& name, const CString& text) override { m_world.DisplayText(name, text); }
    void DisplayTextColored(const CString& name, const CString& text, uint32_t nameColour, uint32_t textColour,
                            int32_t marker, int32_t flag) override {
      m_world.DisplayTextColored(name, text, nameColour, textColour, marker, flag);
    }
    void SetReplyShownFromElsewhere(int32_t flag) override { m_world.m_bReplyShownFromElsewhere = flag; }
    bool StartDialog(CGameSprite* playerCharacter, CGameSprite* other, uint8_t byOther, uint8_t alternate,
                     const CString& name, int32_t sessionArg, int32_t talkerValue) override;
    void AddDialogParticipant(int32_t id) override { m_world.AddDialogParticipant(id); }
    void ReleaseDialogParticipants(int32_t keep) override { m_world.ReleaseDialogParticipants(keep); }
    void EndDialog(int32_t a, int32_t b) override;
    void RestorePreviousActionBarState() override;

   private:
    CScreenWorld& m_world;
  };
  // Every area's screens side: the pause, the hidden interface, the
  // weather's start, master area and wind.
  class AreaScreensSide : public CAreaViewScreens {
   public:
    explicit AreaScreensSide(CScreenWorld& world) : m_world(world) {}
    bool IsWorldPaused() const override { return m_bPaused || m_world.m_bPaused; }
    bool IsWorldGuiHidden() const override;
    void HideWorldInterface() override {
      ++m_nInterfaceHides;
      m_world.HideInterface();
    }
    void StartWeatherForMaster(CGameArea* area, uint32_t gameTime, bool fog) override;
    void SetWeatherMasterArea(CGameArea* area) override { m_pWeatherMaster = area; }
    void WeatherAreaChanged(bool leaving) override;
    void SetWindStrength(uint8_t strength) override { m_nWindStrength = strength; }
    // The area map screen's answers (screens/ingame/areamap).
    bool IsAreaMapActive() const override;
    bool DisplayExploredMap() const override;
    void LoadAreaMap(CGameArea* area) override;

   private:
    CScreenWorld& m_world;
  };
  // What every area's update reads of the screens: the world screen
  // active or not, and the touch interface; the rest answers as the plain
  // class until the cursor, menus and labels of the screens answer it.
  class AreaUpdateSide : public CAreaScreenSeam {
   public:
    explicit AreaUpdateSide(CScreenWorld& world) : m_world(world) {}
    bool IsWorldScreenActive() const override;
    bool IsTouchDevice() const override;
    int32_t GetActionBarState() const override;

   private:
    CScreenWorld& m_world;
  };
  // The rest's screens: the pause, the held world as busy, the voice
  // countdown as its wait, the movie player, chapter and store screens,
  // the pending rest and the dreams; the dream script stays the engine's.
  class RestScreensSide : public IRestScreens {
   public:
    explicit RestScreensSide(CScreenWorld& world) : m_world(world) {}
    bool IsPaused() const override { return m_world.m_bPaused; }
    void TogglePause() override { m_world.TogglePauseGame(0, 1, 0, 1, 0); }
    bool IsBusy() const override { return m_world.m_bHardPaused != 0; }
    int32_t GetWaitCounter() const override { return m_world.m_nVoiceCountdown; }
    bool IsMovieOrChapterActive() const override;
    bool IsStoreActive() const override;
    bool IsStoreOpen() const override { return IsStoreActive(); }
    void SwitchTo(Screen screen) override;
    void SetPendingRest(uint8_t dream, uint32_t hours, bool inn, bool movie, uint32_t cost) override {
      IRestScreens::SetPendingRest(dream, hours, inn, movie, cost);
      m_world.SetPendingRest(hours, inn ? 1 : 0, movie ? 1 : 0, cost);
    }
    bool ShowDream(int32_t dream, bool fromStore) override;
    void PlayMovie(const std::string& name) override {
      IRestScreens::PlayMovie(name);
      m_world.PlayMovie(name.c_str());
    }
    void ShowDreamText(const std::string& name) override;

   private:
    CScreenWorld& m_world;
  };
  RestScreensSide m_restScreensSide{*this};
  MessagesSide m_messagesSide{*this};
  AreaUpdateSide m_areaUpdateSide{*this};
  AreaScreensSide m_areaScreensSide{*this};
  bool m_bSeamsInstalled = false;
};
