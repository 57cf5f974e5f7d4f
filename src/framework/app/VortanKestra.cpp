// The application object: what start-up and the main loop need of it.
#include "framework/app/VortanKestra.h"

#include <cstdarg>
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
#include "game/MerGame.h"
#include "screens/BlankEngine.h"
#include "screens/GameCursor.h"
#include "screens/ScreenInventory.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"

CVortanKestra::CVortanKestra(int argc, const char* const* argv) : CKestra(argc, argv) {
  m_talkTable.SetLuaState(vortan::LuaState());
  m_talkTable.SetStrrefOn(GetOptionInt("Program Options", "Strref On", 0) != 0);
  vortan::SetApplicationTalkTable(&m_talkTable);
  g_pVortanKestra = this;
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

void CVortanKestra::Exit(int32_t line, const char* file, const char* text) {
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
