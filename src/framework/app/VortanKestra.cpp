// The application object: what start-up and the main loop need of it.
#include "framework/app/VortanKestra.h"

#include <cstdarg>
#include <cstdlib>
#include <cstdio>
#include <lua.hpp>

#include "framework/app/Engine.h"
#include "framework/app/EngineLinks.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/StorePlatform.h"
#include "framework/app/detail/KestraVideo.h"
#include "framework/core/Exit.h"
#include "framework/resources/ProgramResourceServices.h"
#include "framework/resources/ResourceManager.h"
#include "framework/core/Log.h"
#include "render/draw/Video.h"
#include "game/MerGame.h"
#include "screens/BlankEngine.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"

namespace {

const char* const kProgram = "Program Options";

// A volume above 100 or below 0 is taken as full volume.
int32_t Volume(const char* key, int32_t def) {
  int32_t v = GetOptionInt(kProgram, key, def);
  return (v > 100 || v < 0) ? 100 : v;
}

}  // namespace

CVortanKestra::CVortanKestra(int argc, const char* const* argv) : CKestra(argc, argv) {
  m_talkTable.SetLuaState(vortan::LuaState());
  vortan::SetApplicationTalkTable(&m_talkTable);
  g_pVortanKestra = this;

  char fontName[129];
  m_fontName = GetOptionString(kProgram, "Font Name", "", fontName, sizeof fontName);
  m_nFirstRun = GetOptionInt(kProgram, "First Run", 1);
  m_nInstallType = GetOptionInt(kProgram, "Install Type", 1);
  m_bBGRA = GetOptionInt("Graphics", "BGRA", 1);
  m_bDropCapitals = GetOptionInt(kProgram, "Drop Capitals", 1);
  // Drop capitals belong to the game's own fonts.
  if (!m_fontName.empty()) m_bDropCapitals = 0;
  m_nScreenPositionX = GetOptionInt(kProgram, "Screen Position X", 200);
  m_nScreenPositionY = GetOptionInt(kProgram, "Screen Position Y", 200);
  m_bUseMirrorFX = GetOptionInt(kProgram, "Use Mirror FX", 1);
  m_talkTable.SetStrrefOn(GetOptionInt(kProgram, "Strref On", 0) != 0);
  m_bNewGui = GetOptionInt(kProgram, "New Gui", 0);
  m_bLoggingOn = GetOptionInt(kProgram, "Logging On", 0);
  m_bForceLocalIP = GetOptionInt(kProgram, "Force Local IP", 0);
  m_nReverseMouseWheelZoom = GetOptionInt("Game Options", "Reverse Mouse Wheel Zoom", 0);
}

CVortanKestra::~CVortanKestra() {
  vortan::SetScreenBaseLinks({});
  if (vortan::ApplicationTalkTable() == &m_talkTable) vortan::SetApplicationTalkTable(nullptr);
  delete m_pGame;
  delete m_pConnection;
  delete m_pMultiPlayer;
  delete m_pWorld;
  delete m_pInventory;
  delete m_pBlankEngine;
  delete m_pCursor;
  if (g_pVortanKestra == this) g_pVortanKestra = nullptr;
}

void CVortanKestra::DrawFrame() {
  CKestra::DrawFrame();
  SaveOptionsIfChanged();
}

CString CVortanKestra::GetShortGameName() { return CString(vortan::EngineMode() == 2 ? "Kelvh" : "Vortn"); }

bool CVortanKestra::ConfirmQuit() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  int top = lua_gettop(L);
  lua_getglobal(L, "currentOverlayMenuName");
  lua_setglobal(L, "oldOverlayMenuName");
  static const char kRaise[] = "Meridian_SetOverlay('QuitMenu')";
  if (luaL_loadbufferx(L, kRaise, sizeof kRaise - 1, "=ConfirmQuit", "t") != LUA_OK ||
      lua_pcall(L, 0, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    vortan::LogError("ConfirmQuit: %s", message != nullptr ? message : "(error)");
  }
  lua_settop(L, top);
  return false;
}

void CVortanKestra::LoadOptions() {
  CGameOptions scratch;
  CGameOptions& o = m_pGame != nullptr ? m_pGame->m_options : scratch;
  int32_t tooltips = GetOptionInt(kProgram, "Tooltips", 15);
  // 2147483647 is the "never" setting of the slider, not an overflow.
  if ((tooltips > 99 || tooltips < 0) && tooltips != 2147483647) tooltips = 60;
  o.m_nTooltipDelay = tooltips;
  o.m_bTranslucentShadows = GetOptionInt(kProgram, "Translucent Shadows", 1);
  o.m_nFontZoom = GetOptionInt("Fonts", "Zoom", 112);
  char blur[64];
  o.m_fSpriteBlur = static_cast<float>(atof(GetOptionString("Graphics", "Sprite Blur Amount", "5.0", blur, sizeof blur)));
  int32_t brightness = GetOptionInt(kProgram, "Brightness Correction", 0);
  o.m_nBrightness = (brightness < 0 || brightness > 40) ? 0 : brightness;
  if (m_pVideo != nullptr) m_pVideo->m_nContrast = static_cast<uint8_t>(o.m_nBrightness);
  int32_t buffer = GetOptionInt(kProgram, "String Buffer", IsTouchUI() ? 64 : 256);
  o.m_nStringBuffer = (buffer < 1 || buffer > 32767) ? 256 : buffer;
  m_nSpriteMirror = GetOptionInt(kProgram, "Sprite Mirror", m_nSpriteMirror);
  o.m_nVolumeMovie = Volume("Volume Movie", 90);
  o.m_nVolumeMusic = Volume("Volume Music", 40);
  o.m_nVolumeVoices = Volume("Volume Voices", 100);
  o.m_nVolumeAmbients = Volume("Volume Ambients", 40);
  o.m_nVolumeSFX = Volume("Volume SFX", 80);
  if (m_pGame != nullptr) m_pGame->ApplySoundSettings();
  m_bFirstFrameOutline = GetOptionInt(kProgram, "First Frame Outline", 0);
  o.m_bDebugMode = GetOptionInt(kProgram, "Debug Mode", 0);
  o.m_bDeveloperMode = GetOptionInt(kProgram, "Developer Mode", 0);
  o.m_bUIEditMode = GetOptionInt(kProgram, "UI Edit Mode", 0);
  m_bDisableMovies = GetOptionInt(kProgram, "Disable Movies", 0);
  m_bAlternateSRCurve = GetOptionInt(kProgram, "Alternate SR Curve", 0);
  int32_t radius = GetOptionInt(kProgram, "SR Curve Radius", 768);
  m_nSRCurveRadius = radius < 0 ? 0 : (radius > 2048 ? 2048 : radius);
  o.m_bCloudSaves = GetOptionInt(kProgram, "Cloud Saves Enabled", 0);
  if (lua_State* L = vortan::LuaState()) {
    lua_pushinteger(L, o.m_bCloudSaves);
    lua_setglobal(L, "cloudEnabled");
  }
  o.m_bNeverShowNuisance = GetOptionInt(kProgram, "Never Show Nuisance TRN", 0);
  bool touchCampaign = IsTouchUI() && vortan::EngineMode() == 0 && vortan::StandaloneFlag() != 0;
  o.m_nActiveCampaign = GetOptionInt(kProgram, "Active Campaign", touchCampaign ? 2 : 0);
}

void CVortanKestra::SaveOptions() {
  auto setInt = [](const char* section, const char* key, int32_t value) {
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetOptionString(section, key, text);
  };
  SetOptionString(kProgram, "Font Name", m_fontName.c_str());
  SetOptionString(kProgram, "Drop Capitals", m_bDropCapitals != 0 ? "1" : "0");
  SetOptionString(kProgram, "3D Acceleration", "1");
  setInt(kProgram, "Maximum Frame Rate", g_nMaxFrameRate);
  // "Path Search Nodes" joins these once the path search keeps a budget.
  if (m_pGame == nullptr) return;
  const CGameOptions& o = m_pGame->m_options;
  setInt(kProgram, "Tooltips", o.m_nTooltipDelay);
  setInt(kProgram, "Translucent Shadows", o.m_bTranslucentShadows);
  setInt(kProgram, "Sprite Mirror", m_nSpriteMirror);
  setInt("Fonts", "Zoom", o.m_nFontZoom);
  setInt(kProgram, "Volume Movie", o.m_nVolumeMovie);
  setInt(kProgram, "Volume Music", o.m_nVolumeMusic);
  setInt(kProgram, "Volume Voices", o.m_nVolumeVoices);
  setInt(kProgram, "Volume Ambients", o.m_nVolumeAmbients);
  setInt(kProgram, "Volume SFX", o.m_nVolumeSFX);
}

void CVortanKestra::Exit(int32_t line, const char* file, const char* text) {
  if (line == -1) SaveOptions();
  SaveOptionsIfChanged();
  ShutDown(line, file, text);
  // ShutDown never returns; an override that did must still not come back.
  vortan::ExitProgram(line == -1 ? 0 : 1);
}

namespace {

// The store platform's messages to the player, shown in the world screen's
// message display with no speaker.
void StartupMessageCallback(const char* format, ...) {
  char text[8130];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof text, format, args);
  va_end(args);
  auto* app = g_pVortanKestra;
  if (app != nullptr && app->m_pWorld != nullptr) app->m_pWorld->DisplayText(CString(), CString(text));
}

}  // namespace

void CVortanKestra::LoadFontOptions() {
  static const char* const kFonts[6][2] = {{"F NORMAL", "NORMAL"},     {"F TALMIR", "TALMIR"},
                                           {"F STONEBIG", "STONEBIG"}, {"F STONESML", "STONESML"},
                                           {"F TOOLFONT", "TOOLFONT"}, {"F FLOATTXT", "FLOATTXT"}};
  for (int i = 0; i < 6; ++i) {
    char name[64];
    m_fontNames[i] = GetOptionString("Program Options", kFonts[i][0], kFonts[i][1], name, sizeof name);
  }
  m_nDisplaySubtitles = GetOptionInt("Program Options", "Display Subtitles", 1);
}

void CVortanKestra::ApplicationStartup() {
  vortan::CreateVideoObject(*this);
  LoadFontOptions();
  // The resource manager reaches the options, the Lua state, the script API
  // and the menus through these services; it registers the script API too.
  static vortan::ProgramResourceServices services;
  vortan::SetResourceServices(&services);
  dimmInitialize();
  // The screens that exist so far, in their creation order; the game object
  // comes last.
  m_pCursor = new CGameCursor();
  m_pBlankEngine = new CBlankEngine();
  m_pInventory = new CScreenInventory();
  m_pWorld = new CScreenWorld();
  m_pMultiPlayer = new CScreenMultiPlayer();
  m_pConnection = new CScreenConnection();
  m_pGame = new CMerGame();
  vortan::SetScreenBaseLinks({m_pCursor, m_pGame, m_pWorld});

  m_pFirstEngine = m_pBlankEngine;
  RegisterEngine(m_pBlankEngine);
  for (CVortanEngine* screen : {static_cast<CVortanEngine*>(m_pInventory), static_cast<CVortanEngine*>(m_pWorld),
                                static_cast<CVortanEngine*>(m_pMultiPlayer), static_cast<CVortanEngine*>(m_pConnection)}) {
    RegisterEngine(screen);
  }

  m_talkTable.OpenTalkTables();

  lua_State* L = vortan::LuaState();
  if (L != nullptr) {
    // Defined by the interface scripts; without them start-up goes on.
    int top = lua_gettop(L);
    lua_getglobal(L, "buildQuestsTable");
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      const char* message = lua_tostring(L, -1);
      vortan::LogError("buildQuestsTable: %s", message != nullptr ? message : "(error)");
    }
    lua_settop(L, top);
  }
  m_backgroundMosaic.SetResRef(CResRef("VNBACK"));
  if (m_pStorePlatform != nullptr) m_pStorePlatform->SetMessageCallback(StartupMessageCallback);
}
