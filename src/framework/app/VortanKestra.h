// The application object CVortanKestra: the framework object of this game.
#pragma once

#include <cstdint>
#include <string>

#include "framework/app/Kestra.h"
#include "framework/core/CTalkTable.h"
#include "render/image/CVidMosaic.h"

class CGameCursor;
class CMerGame;
class CVortanEngine;
class CScreenInventory;
class CScreenWorld;
class CScreenMultiPlayer;
class CScreenConnection;

// The one application object: it derives from the framework object, owns
// the game object, the screens and the talk table, and answers the
// framework's virtual operations for this game. This build carries what
// start-up and the loop need: the first screen, the game object, the user
// options with their clamps, the quit confirmation through the quit menu,
// writing the options after drawn frames, and the exit path; the rest of the
// application (network housekeeping, interface music, add-on switches, cloud
// fronts) arrives with its own work.
class CVortanKestra : public CKestra {
 public:
  CVortanKestra(int argc, const char* const* argv);
  ~CVortanKestra() override;

  void DrawFrame() override;
  int32_t ConstantQuery2() override { return 6; }
  int32_t ConstantQuery3() override { return 7; }
  int32_t ConstantQuery4() override { return 5; }
  int32_t ConstantQuery5() override { return 1; }
  int32_t ConstantQuery6() override { return 2; }
  int32_t ConstantQuery7() override { return 9; }
  int32_t ConstantQuery8() override { return 10; }
  int32_t ConstantQuery9() override { return 11; }
  int32_t ConstantQuery10() override { return 12; }
  const char* GetIconResourceName() override { return "IDI_QUENLIN"; }
  CString GetShortGameName() override;
  uint8_t GetSoundChannelCount() override { return 21; }
  // Opens the quit menu and answers false: the quit happens only through
  // the menu's own choice, which calls Exit.
  bool ConfirmQuit() override;
  bool Query49(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return false; }
  // The user options into the game object's record and the application,
  // with their defaults and clamps.
  void LoadOptions() override;
  // Line -1: the options are written if they changed; then ShutDown.
  [[noreturn]] virtual void Exit(int32_t line, const char* file, const char* text);  // 51
  virtual void Hook52() {}                                                            // 52

  // Creates the video object, the screens (the blank screen first) and the
  // game object, registers the screens and runs buildQuestsTable.
  void ApplicationStartup();
  // "F NORMAL" ... "F FLOATTXT" and "Display Subtitles" into the framework.
  void LoadFontOptions();
  // Writes the options the player can change back into the store.
  void SaveOptions();

  // Read by the constructor, in this order.
  std::string m_fontName;          // "Font Name", at most 128 characters
  int32_t m_nFirstRun = 1;
  int32_t m_nInstallType = 1;
  int32_t m_bBGRA = 1;
  int32_t m_bDropCapitals = 1;     // 0 whenever a font name is set
  int32_t m_nScreenPositionX = 200;
  int32_t m_nScreenPositionY = 200;
  int32_t m_bUseMirrorFX = 1;
  int32_t m_bNewGui = 0;
  int32_t m_bLoggingOn = 0;
  int32_t m_bForceLocalIP = 0;
  int32_t m_nReverseMouseWheelZoom = 0;
  // Read by LoadOptions.
  int32_t m_nSpriteMirror = 0;
  int32_t m_bFirstFrameOutline = 0;
  int32_t m_bDisableMovies = 0;
  int32_t m_bAlternateSRCurve = 0;
  int32_t m_nSRCurveRadius = 768;  // 0..2048

  CTalkTable m_talkTable;
  CVidMosaic m_backgroundMosaic;  // behind the front-end screens
  CGameCursor* m_pCursor = nullptr;
  CMerGame* m_pGame = nullptr;
  CVortanEngine* m_pBlankEngine = nullptr;  // the first screen
  CScreenInventory* m_pInventory = nullptr;
  CScreenWorld* m_pWorld = nullptr;
  CScreenMultiPlayer* m_pMultiPlayer = nullptr;
  CScreenConnection* m_pConnection = nullptr;
};
