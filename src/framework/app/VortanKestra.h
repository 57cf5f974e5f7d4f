// The application object CVortanKestra: the framework object of this game.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "framework/app/AppChatLog.h"
#include "ai/CScript.h"
#include "framework/app/Kestra.h"
#include "framework/core/AppHost.h"
#include "framework/core/AppProcessValues.h"
#include "framework/core/CResNameHash.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Containers.h"
#include "framework/core/GlobalConstants.h"
#include "net/NetMessages.h"
#include "render/font/CVidFont.h"
#include "render/image/CVidCell.h"
#include "render/image/CVidMosaic.h"

class CGameCursor;
class CMerGame;
class CVortanEngine;
class CBlankEngine;
class CVortanProjector;
class CScreenSplash;
class CScreenCharacter;
class CScreenCreateChar;
class CScreenCreateParty;
class CScreenInventory;
class CScreenJournal;
class CScreenLoad;
class CScreenMap;
class CScreenOptions;
class CScreenPriestSpell;
class CScreenSave;
class CScreenStart;
class CScreenWizSpell;
class CScreenWorld;
class CScreenStore;
class CScreenMultiPlayer;
class CScreenConnection;
class CScreenWorldMap;
class CScreenChapter;
class CScreenMovies;
class CStringList;

// The art the load, save, area-loading and session progress screens share.
struct CProgressScreenArt {
  CVidFont m_fonts[3];
  CVidMosaic m_mosaic;
  CVidCell m_cells[2];
  int32_t m_nState = 0;  // reset to 0 by the code that shows the progress screen
};

// The one application object: it derives from the framework object and owns
// the game object, every screen, the talk table, the network message handler
// and queue with the session chat log, and the shared interface art. It
// answers the framework's virtual operations for this game: options, the
// quit confirmation, the per-tick network housekeeping, the interface music,
// the add-on switches and the cloud-save fronts. The process ends inside
// ShutDown, so the one instance is never destroyed in a real run; tests
// create and destroy it freely.
class CVortanKestra : public CKestra {
 public:
  // How long a peer may stay silent before it counts as gone, and how often
  // this machine says it is still there.
  static constexpr uint64_t kKeepAliveIntervalMs = 5000;
  static constexpr uint64_t kSilenceTimeoutMs = 15000;
  // How much longer than the longest of those limits the transport keeps a
  // silent peer.
  static constexpr uint64_t kPeerTimeoutMarginMs = 10000;
  static constexpr int32_t kHostSlot = 0;
  // The text query 42 answers; nothing in the program reads it.

  CVortanKestra(int argc, const char* const* argv);
  ~CVortanKestra() override;

  // ---- virtual table ----
  void DrawFrame() override;                                        // 0
  void LoadResolutionOptions() override;                            // 1
  int32_t ConstantQuery2() override { return 6; }
  int32_t ConstantQuery3() override { return 7; }
  int32_t ConstantQuery4() override { return 5; }
  int32_t ConstantQuery5() override { return 1; }
  int32_t ConstantQuery6() override { return 2; }
  int32_t ConstantQuery7() override { return 9; }
  int32_t ConstantQuery8() override { return 10; }
  int32_t ConstantQuery9() override { return 11; }
  int32_t ConstantQuery10() override { return 12; }
  CResource* CreateResObject(int32_t resourceType) override;       // 11
  const char* GetIconResourceName() override { return g_iconResourceName.GetString(); }
  CString GetShortGameName() override;                              // 13
  int32_t GetToggleWord() override { return m_nToggleWord; }        // 14
  void DrawProgress(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                    int32_t) override {}                            // 16
  void StoreHookValue(int32_t value) override { m_nHookValue = value; }  // 17
  void SendProgressHook() override;                                 // 18
  void OnSessionNotice(CString& a, CString& b, CString& c) override;  // 21
  void OnSessionLeaving() override { m_messageHandler.m_bLeaveRequested = 1; }       // 22
  void ClearOverlay() override;                                     // 23
  void OnPlayerJoined(int32_t player, const CString& name) override;  // 24
  void OnPlayerConnected(int32_t player) override;                  // 25
  void OnPlayerLeft(int32_t player, const CString& name) override;  // 26
  int32_t IsFilteredPacket(const void* packet, int32_t size) override;  // 27
  void StepLogic(int32_t, int32_t, int32_t, int32_t, int32_t) override;  // 29
  uint8_t GetSoundChannelCount() override { return 21; }            // 33
  int32_t Query34() override;                                       // 34
  // The user options into the game object's record and the application,
  // with their defaults and clamps.
  void LoadOptions() override;                                      // 35
  void OnVideoInitialized() override;                               // 36
  void OnSoundResumed() override;                                   // 37
  int32_t GetGameSpySettings() override;                            // 38
  int32_t GetMultiplayerPort() override;                            // 39
  // Opens the quit menu and answers false: the quit happens only through
  // the menu's own choice, which calls Exit. When the menu engine cannot
  // show "QuitMenu" (the installation has none), nobody could ever answer
  // it: the program then leaves through Exit at once.
  bool ConfirmQuit() override;                                      // 41
  void TextQuery42(CString& out) override { out = g_campaignModeName; }
  void TextQuery43(CString& out) override { out.Empty(); }
  void TextQuery44(CString& a, CString& b, CString& c) override;
  void LoadSoundSettings() override;                                // 45
  bool IsPositionalChannel(int32_t channel) override;               // 46
  bool IsEnvironmentalAudio() override;                             // 47
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override;  // 49
  bool IsInCutscene() override;                                     // 50
  // Line -1: the options are saved; then they are written if they changed,
  // and ShutDown ends the process.
  [[noreturn]] virtual void Exit(int32_t line, const char* file, const char* text);  // 51
  virtual void Hook52() {}                                          // 52
  // Saves and writes the options, then the process ends with 0.
  [[noreturn]] void StopInOrder() override;

  // ---- start-up ----
  // Creates the video object, the cursor, every screen (the blank screen
  // first) and the game object, registers the screens, opens the talk table
  // and runs buildQuestsTable.
  void ApplicationStartup();
  // "F NORMAL" ... "F FLOATTXT" and "Display Subtitles" into the framework.
  void LoadFontOptions();
  // Writes the options the player can change back into the store.
  void SaveOptions();
  CString GetStrrefText(uint32_t strref);

  // ---- interface music, sounds and movies ----
  void CheckGUISong();
  void PlayInterfaceSound(const char* resource);
  void MarkMovieWatched(const char* movie);
  // Every watched movie that can still be played; the caller owns the list.
  CStringList* GetWatchedMovieList();
  bool IsMovieAvailable(const CString& movie);
  // The world screen's '8' key flips every bit of the toggle word.
  void ComplementToggleWord() { m_nToggleWord = ~m_nToggleWord; }

  // ---- add-ons ----
  bool IsDLCSwitchedOn(const char* name);
  bool IsDLCEnabled(const char* contentName);
  bool HasDLC(const char* name);
  void SwitchDLCOn(const char* name);

  // ---- store platform ----
  void DeleteCloudSave(const char* name);
  void FetchCloudSaves();
  void SyncCloudSave(const char* name);
  // Copies the fetched cloud saves into the save folders.
  void CopyCloudSaves();
  int32_t GetCloudLoadState() const;
  bool IsSteamEnabled() const;
  void UnlockAchievement(const char* id);
  void ResetPlatformAchievements();
  const char* GetStorePlatformName() const { return "STEAM"; }

  // Members, in their declared order.
  int32_t m_nReverseMouseWheelZoom = 0;
  CGameCursor* m_pCursor = nullptr;
  CMerGame* m_pGame = nullptr;
  CBlankEngine* m_pBlankEngine = nullptr;  // the first screen
  CVortanProjector* m_pProjector = nullptr;
  CScreenSplash* m_pSplash = nullptr;
  CScreenCharacter* m_pCharacter = nullptr;
  CScreenCreateChar* m_pCreateChar = nullptr;
  CScreenCreateParty* m_pCreateParty = nullptr;
  CScreenInventory* m_pInventory = nullptr;
  CScreenJournal* m_pJournal = nullptr;
  CScreenLoad* m_pLoad = nullptr;
  CScreenMap* m_pMap = nullptr;
  CScreenOptions* m_pOptions = nullptr;
  CScreenPriestSpell* m_pPriestSpell = nullptr;
  CScreenSave* m_pSave = nullptr;
  CScreenStart* m_pStart = nullptr;
  CScreenWizSpell* m_pWizSpell = nullptr;
  CScreenWorld* m_pWorld = nullptr;
  CScreenStore* m_pStore = nullptr;
  CScreenMultiPlayer* m_pMultiPlayer = nullptr;
  CScreenConnection* m_pConnection = nullptr;
  // Set by a join's version check; the connection screen's network error
  // popup shows it once and clears it.
  vortan::PendingNetworkError m_networkError;
  CScreenWorldMap* m_pWorldMap = nullptr;
  CScreenChapter* m_pChapter = nullptr;
  CScreenMovies* m_pMovies = nullptr;
  CTalkTable m_talkTable;
  CProgressScreenArt m_progressArt;
  // Compiled AI scripts by name, kept for the whole run.
  CResNameHash<CScript> m_scriptCache{512};
  CNetMessageHandler m_messageHandler;
  CMultiplayerChatLog m_chatLog;
  // The command line's session start ("+host", "+connect"): pending from
  // construction until the start or connection screen has dealt with it.
  vortan::CommandLineSessionStart m_commandLineStart;
  // Its values from the parsed command line; the pending flag is kept.
  vortan::CommandLineSessionStart& CommandLineStartState();
  bool m_bCommandLineStartBegun = false;
  // The session's player list as last logged.
  std::string m_sLoggedPlayers;
  void LogSessionPlayers();
  CNetMessageQueue m_messageQueue;
  CString m_text;
  CVidFont m_interfaceFont;       // "STONESML"
  CVidMosaic m_backgroundMosaic;  // behind the front-end screens
  int32_t m_nFirstRun = 1;
  int32_t m_nInstallType = 1;
  int32_t m_bDropCapitals = 1;    // 0 whenever a font name is set
  int32_t m_bNewGui = 0;
  int32_t m_bDisableMovies = 0;
  int32_t m_nToggleWord = 0;
  int32_t m_nHookValue = 0;
  const int32_t m_nOne = 1;
  uint64_t m_nLastKeepAlive = 0;  // clock milliseconds
  bool m_bHostSilenceInLobby = false;  // the last step counted the host's silence in the lobby

  // Framework-side values the constructor and LoadOptions fill.
  std::string m_fontName;         // "Font Name", at most 128 characters
  int32_t m_bBGRA = 1;
  int32_t m_nScreenPositionX = 200;
  int32_t m_nScreenPositionY = 200;
  int32_t m_bUseMirrorFX = 1;
  int32_t m_bFirstFrameOutline = 0;
  int32_t m_bAlternateSRCurve = 0;
  int32_t m_nSRCurveRadius = 768;  // 0..2048
  // Whether ApplicationStartup brought the resource manager up, so that the
  // destructor drops it again.
  bool m_bResourcesStarted = false;
};
