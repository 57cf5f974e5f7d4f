// The framework object CKestra: owner of the window, mixer, session and screens, and the main loop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CString.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/SharedHelpers.h"

class CVortanEngine;
class CVideo;
class CSoundMixer;
class CMultiplayerSession;
class CStorePlatform;
class CResource;

namespace vortan {

// Position and age of the last press of one mouse button; the age counts
// logic ticks so double clicks follow the game's pace, not wall time.
struct ButtonPress {
  int32_t x = 0;
  int32_t y = 0;
  int32_t ticks = 0;
};

// The game options of the "+host" ... "+crx" command-line text.
struct GameCommandLine {
  std::string text;             // the words left over after parsing
  bool hostRequested = false;
  bool connectRequested = false;
  std::string connectAddress;
  std::string hostOrPort;       // the "+host" value or the "+connect" port
  std::string playerName;
  std::string password;
  bool newGame = false;
  bool loadGame = false;
  std::string hostName;
  bool locationGiven = false;
  std::string location;
  bool expansion = false;       // "+crx"
  int32_t maxPlayers = 6;
};

// Parses `text` word by word into `out` (see CKestra::ParseCommandLine);
// out.text becomes the remainder. Free so that tests and fuzzing reach it.
void ParseGameCommandLine(const std::string& text, GameCommandLine& out);

// One "--set section key value" taken from the process arguments.
struct SetArgument {
  std::string section, key, value;
};
// Walks argv from argv[1]: "--set" (any case) with three following values,
// "--exitonerror". A "--set" short of its three values (at the end, or before
// another of these two options) is logged and dropped; parsing goes on.
struct ProcessArguments {
  std::vector<SetArgument> sets;
  bool exitOnError = false;
  // Every other argument, in order, as one text for ParseGameCommandLine
  // ("+host", "+connect" and the rest); an argument holding a blank is
  // quoted so that it stays one value.
  std::string gameText;
};
ProcessArguments ParseProcessArguments(int argc, const char* const* argv);

// A source file name as the assertion text gives it: relative to the source
// tree ("src/framework/app/Kestra.cpp"), whatever path the compiler saw.
const char* SourceTreeName(const char* file);

}  // namespace vortan

// The framework base of the application object. One instance lives for the
// whole run; it keeps the registered screens and the active one, owns the
// services every screen reaches, and runs the loop of frame step and tick.
// The application class derives from it and overrides the virtual table.
class CKestra {
 public:
  CKestra(int argc, const char* const* argv);
  virtual ~CKestra();
  CKestra(const CKestra&) = delete;
  CKestra& operator=(const CKestra&) = delete;

  // ---- virtual table, in its fixed order ----
  virtual void DrawFrame();                                          // 0
  virtual void LoadResolutionOptions() {}                            // 1
  virtual int32_t ConstantQuery2() { return 0; }                     // 2
  virtual int32_t ConstantQuery3() { return 0; }                     // 3
  virtual int32_t ConstantQuery4() { return 0; }                     // 4
  virtual int32_t ConstantQuery5() { return 0; }                     // 5
  virtual int32_t ConstantQuery6() { return 0; }                     // 6
  virtual int32_t ConstantQuery7() { return 0; }                     // 7
  virtual int32_t ConstantQuery8() { return 0; }                     // 8
  virtual int32_t ConstantQuery9() { return 0; }                     // 9
  virtual int32_t ConstantQuery10() { return 0; }                    // 10
  virtual CResource* CreateResObject(int32_t resourceType);          // 11
  virtual const char* GetIconResourceName() { return ""; }           // 12
  virtual CString GetShortGameName();                               // 13
  virtual int32_t GetToggleWord() { return 0; }                      // 14
  virtual int32_t Initialize();                                      // 15
  virtual void DrawProgress(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                            int32_t, int32_t) {}                     // 16
  virtual void StoreHookValue(int32_t) {}                            // 17
  virtual void SendProgressHook() {}                                 // 18
  virtual void Hook19(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}  // 19
  virtual void Hook20(int32_t) {}                                    // 20
  virtual void OnSessionNotice(CString&, CString&, CString&) {}      // 21
  virtual void OnSessionLeaving() {}                                 // 22
  virtual void ClearOverlay() {}                                     // 23
  virtual void OnPlayerJoined(int32_t /*player*/, const CString& /*name*/) {}  // 24
  virtual void OnPlayerConnected(int32_t /*player*/) {}              // 25
  virtual void OnPlayerLeft(int32_t /*player*/, const CString& /*name*/) {}  // 26
  virtual int32_t IsFilteredPacket(const void* /*packet*/, int32_t /*size*/) { return 0; }  // 27
  virtual bool Test28(int32_t, int32_t, int32_t) { return false; }   // 28
  virtual void StepLogic(int32_t, int32_t, int32_t, int32_t, int32_t);  // 29
  virtual void SelectEngine(CVortanEngine* engine);                  // 30
  // Ends the process. Line -1 is the normal exit (code 0); any other line
  // is a failed check of the caller: its text is logged, the code is 1.
  [[noreturn]] virtual void ShutDown(int32_t line, const char* file, const char* text);  // 31
  virtual const char* GetKeyFileName() { return "Kestra.key"; }      // 32
  virtual uint8_t GetSoundChannelCount() { return 16; }              // 33
  virtual int32_t Query34() { return 0; }                            // 34
  virtual void LoadOptions() {}                                      // 35
  virtual void OnVideoInitialized() {}                               // 36
  virtual void OnSoundResumed() {}                                   // 37
  virtual int32_t GetGameSpySettings() { return 0; }                 // 38
  virtual int32_t GetMultiplayerPort() { return 0; }                 // 39
  virtual void Hook40(int32_t) {}                                    // 40
  virtual bool ConfirmQuit() { return true; }                        // 41
  virtual void TextQuery42(CString& out);                            // 42
  virtual void TextQuery43(CString& out);                            // 43
  virtual void TextQuery44(CString& a, CString& b, CString& c);      // 44
  virtual void LoadSoundSettings() {}                                // 45
  // Whether a sound channel is positioned (the game's answer).
  virtual bool IsPositionalChannel(int32_t) { return false; }        // 46
  // "Game Options"/"Environmental Audio" of the game; false without one.
  virtual bool IsEnvironmentalAudio() { return false; }              // 47
  virtual void Hook48() {}                                           // 48
  virtual bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) = 0;  // 49
  // The game is in its first cutscene mode (interaction mode 0x1016E).
  virtual bool IsInCutscene() { return false; }                      // 50
  // The landed names of slots 46, 47 and 50.
  int32_t Query46(int32_t channel) { return IsPositionalChannel(channel) ? 1 : 0; }
  int32_t Query47() { return IsEnvironmentalAudio() ? 1 : 0; }
  bool Test50() { return IsInCutscene(); }

  // Not in the table: ends the program in order when it is asked to stop
  // from outside (SIGTERM, SIGINT) or when a quit cannot be confirmed. The
  // framework has nothing to save and shuts down; the application leaves
  // through its exit path, which writes the options first.
  [[noreturn]] virtual void StopInOrder();

  // ---- main loop ----
  // Steps before the first frame (parse, Initialize, LoadOptions,
  // StartRunning) and then MainLoopIteration forever.
  [[noreturn]] void MainLoop();
  // One turn of the loop: the frame step, then the tick. Tests call it.
  void MainLoopIteration();
  void ParseCommandLine();
  void StartRunning();
  void TickFrame();

  // ---- frame step and window (FrameStep*.cpp) ----
  void ProcessFrame();
  void SetWindowSize(int32_t width, int32_t height);
  void SetWindowMode();
  void ResetInputState();
  void ImportDroppedFile(const char* path);

  // ---- screens ----
  void RegisterEngine(CVortanEngine* engine);
  void StartAllEngines();
  void StartGameAllEngines();
  void EndGameAllEngines();
  void ReleaseAllEngines();

  // ---- sound around area transitions ----
  bool SuspendSound();
  bool ResumeSound();

  // 0 total, 1 logic, 2 draw, 3 game update; other indices 0.
  uint32_t GetStepTime(int32_t index) const;
  static std::string GetVersionString();      // "v%d.%d.%d.%d"
  std::string GetShortVersionString() const;  // "v%d.%d.%d"
  bool IsMultiplayer() const;
  bool IsHosting() const;
  bool IsTouchUI() const { return m_bTouchUI; }
  void StartTextInputIfScreenKeyboard();
  void StopTextInputIfScreenKeyboard();

  // ---- state (public: the frame step, screens and tests read and set it) ----
  vortan::ButtonPress m_leftPress, m_rightPress, m_middlePress;
  int32_t m_nDoubleClickTicks = 0;
  int32_t m_nDoubleClickWidth = 0;
  int32_t m_nDoubleClickHeight = 0;
  int32_t m_nLastMouseX = 0;
  int32_t m_nLastMouseY = 0;
  uint8_t m_bMouseInside = 1;
  int32_t m_nWheelStep = 3;

  bool m_bRunning = false;
  bool m_bStarted = false;
  bool m_bTouchUI = false;
  bool m_bExitOnError = false;
  bool m_bAutomation = false;
  bool m_bMoviePlaying = false;
  bool m_bDrawRequested = false;
  bool m_bDrawing = false;
  bool m_bFrameDrawn = false;

  std::vector<CVortanEngine*> m_engines;  // registered screens, in order
  CVortanEngine* m_pFirstEngine = nullptr;
  CVortanEngine* m_pActiveEngine = nullptr;
  std::vector<void*> m_switchList;        // emptied at every screen switch
  bool m_bEmptyingSwitchList = false;

  CVideo* m_pVideo = nullptr;             // owned
  CSoundMixer* m_pSoundMixer = nullptr;   // owned
  CMultiplayerSession* m_pSession = nullptr;  // owned
  CStorePlatform* m_pStorePlatform = nullptr;  // owned
  int32_t m_nTimerId = 0;

  uint32_t m_nLogicTicks = 0;
  uint32_t m_nTicksThisSecond = 0;
  uint32_t m_nTicksPerSecond = 0;
  uint64_t m_nTicksSecondStart = 0;
  uint32_t m_nFramesThisSecond = 0;
  uint32_t m_nFramesPerSecond = 0;
  uint64_t m_nFramesSecondStart = 0;
  uint32_t m_stepTimes[4] = {0, 0, 0, 0};  // total, logic, draw, game update

  int32_t m_nKeyRepeatDelay = 0;
  int32_t m_nKeyRepeatInterval = 0;

  CPlayerProgressTable m_progress;
  uint8_t m_bProgressShown = 0;  // while set, frames draw only the progress display

  bool m_bSoundActive = false;
  int32_t m_nSuspendedSong = -1;
  float m_suspendedListener[4] = {0, 0, 0, 0};

  vortan::GameCommandLine m_commandLine;

  std::string m_fontNames[6];
  int32_t m_nDisplaySubtitles = 1;

 private:
  void InitInputState();
};

// The framework object of this run (the application object); set first
// thing by the CKestra constructor, cleared by its destructor.
extern CKestra* g_pKestra;

// Whether the application's window carries the full-screen flag; false
// without an application or a window.
bool IsWindowFullscreen(const CKestra* app);
