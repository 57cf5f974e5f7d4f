// The Meridian_ functions of the session menus, the chat and console line, the cloud saves, the sign-in queries and the add-on catalogue.
#include "scripting/console/SessionConsoleApi.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/app/Kestra.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/AddOnCatalogue.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/LuaSandbox.h"
#include "framework/core/Options.h"
#include "framework/resources/CloudSave.h"
#include "game/MerGame.h"
#include "net/MultiplayerSession.h"
#include "net/NetMessages.h"
#include "screens/ScreenMultiPlayer.h"
#include "screens/ScreenStandIns.h"
#include "screens/ScreenWorld.h"

namespace vortan::console {

namespace {

// Bodies for Lua functions whose results travel two ways: some push a return value, others set Lua
// globals by running small generated statements. Each body checks for the application object or
// the part it needs before using it, so a call made too early does nothing or gives a default.
// Arguments pass through IntArg and StringArg, which turn bad or absent values into 0 or an empty
// string. The console line is the longest path: it goes out as chat or runs as Lua, with errors
// shown on the world screen. RegisterSessionConsoleApi publishes the table of names as globals.
constexpr uint32_t kChatPrefixStrref = 0xF000E6;

CScreenWorld* World() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pWorld : nullptr; }

CMultiplayerSession* Session() { return g_pVortanKestra != nullptr ? g_pVortanKestra->m_pSession : nullptr; }

// A true result also proves that g_pVortanKestra is set, which SendChat relies on when it uses the
// pointer without a check of its own.
bool InSession() {
  CMultiplayerSession* s = Session();
  return s != nullptr && s->m_bSessionActive != 0;
}

void Show(const std::string& text) {
  if (CScreenWorld* w = World()) w->DisplayText(CString(), CString(text.c_str()));
}

// An integer argument as the script API reads numbers: truncated toward
// zero and held to the 32-bit range; anything else 0.
int32_t IntArg(lua_State* L, int index) {
  const lua_Number n = lua_tonumberx(L, index, nullptr);
  // Only NaN differs from itself. It has to go first, since it fails both range tests below and
  // converting it to an integer is undefined.
  if (!(n == n)) return 0;
  // The bounds come before the cast because casting an out-of-range double is undefined: 3e9 gives
  // 2147483647, while -3.7 passes both tests and becomes -3.
  if (n >= 2147483647.0) return INT32_MAX;
  if (n <= -2147483648.0) return INT32_MIN;
  return int32_t(n);
}

std::string StringArg(lua_State* L, int index) {
  size_t size = 0;
  // The type test keeps nil, tables and booleans out, so they yield an empty string. A number is
  // accepted, and lua_tolstring turns that stack slot itself into a string. The size is taken from
  // Lua, so embedded zero bytes survive in the result.
  const char* s = lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER ? lua_tolstring(L, index, &size)
                                                                                          : nullptr;
  return s != nullptr ? std::string(s, size) : std::string();
}

// Runs a statement built by the program; its errors stay where they fall
// (nothing reaches the menus) and the stack is left as it was.
void RunStatement(lua_State* L, const std::string& code) {
  const int top = lua_gettop(L);
  // Mode "t" accepts source text only and refuses precompiled chunks.
  if (luaL_loadbufferx(L, code.data(), code.size(), "=statement", "t") == LUA_OK)
    CallProtected(L, 0, LUA_MULTRET, nullptr, true);
  lua_settop(L, top);
}

int RequestMultiplayerGameDetails(lua_State* L) {
  const int32_t n = IntArg(L, 1);
  CMultiplayerSession* session = Session();
  if (session == nullptr) return 0;
  const int top = lua_gettop(L);
  char code[64];
  // Only a formatted integer enters the statement, so its length is bounded: even -2147483648 fits
  // the 64 bytes. An index with no entry raises a Lua error inside the protected call, and the
  // session is then not selected.
  std::snprintf(code, sizeof code, "return mp_sessions[%d]['password']", int(n));
  if (luaL_loadstring(L, code) == LUA_OK && CallProtected(L, 0, 1, nullptr, true) == LUA_OK &&
      lua_type(L, -1) == LUA_TSTRING)
    session->SelectSession(n, lua_tostring(L, -1));
  // The stack is restored only after SelectSession, because the password pointer belongs to the
  // Lua string still on it. The details are requested even when no password was found.
  lua_settop(L, top);
  session->RequestSessionDetails();
  return 0;
}

int GetPasswordRequired(lua_State* L) {
  const int32_t n = IntArg(L, 1);
  const int top = lua_gettop(L);
  char code[64];
  std::snprintf(code, sizeof code, "return mp_sessions[%d]['flags']", int(n));
  int32_t flags = 0;
  if (luaL_loadstring(L, code) == LUA_OK && CallProtected(L, 0, 1, nullptr, true) == LUA_OK &&
      lua_type(L, -1) == LUA_TNUMBER)
    flags = IntArg(L, -1);
  lua_settop(L, top);
  // The answer goes back through the global passwordReq, not as a return value. It is the masked
  // bit itself, so flags 3 gives 2 and flags 5 gives 0; scripts must compare with 0, since 0
  // counts as true in Lua.
  std::snprintf(code, sizeof code, "passwordReq = %d", int(flags & 2));
  RunStatement(L, code);
  return 0;
}

int JoinMultiplayerGame(lua_State* L) {
  const int32_t n = IntArg(L, 1);
  if (g_pVortanKestra == nullptr || g_pVortanKestra->m_pConnection == nullptr) return 0;
  // The choice is stored before the click handler runs, since the handler takes no argument
  // telling it which session is meant.
  g_pVortanKestra->m_pConnection->m_nChosenSession = n;
  g_pVortanKestra->m_pConnection->OnJoinGameButtonClick();
  return 0;
}

int SendChatMessage(lua_State* L) {
  const std::string text = StringArg(L, 1);
  const bool flag = lua_toboolean(L, 2) != 0;
  if (g_pVortanKestra != nullptr) g_pVortanKestra->m_messageHandler.SendChatMessage(text.c_str(), flag);
  return 0;
}

void SendChat(const std::string& text) {
  if (InSession()) {
    g_pVortanKestra->m_messageHandler.SendChatMessage(text.c_str(), false);
  } else {
    Show("You are not connected to multiplayer.");
  }
}

int CanCloudSave(lua_State* L) {
  lua_pushboolean(L, g_pVortanKestra != nullptr && g_pVortanKestra->IsSteamEnabled());
  return 1;
}

int SetCloudEnabled(lua_State* L) {
  const int32_t v = IntArg(L, 1);
  char text[16];
  std::snprintf(text, sizeof text, "%d", int(v));
  // The setting is written twice: as option text, and in the running game's options when a game
  // exists, so both hold the same number.
  SetOptionString("Program Options", "Cloud Saves Enabled", text);
  if (CMerGame* game = GetGame()) game->m_options.m_bCloudSaves = v;
  return 0;
}

int UpdateCloudSaveState(lua_State* L) {
  // -1 stands for no application object. Scripts see the state in the global cloudLoadState, and
  // only state 0 goes on to the copy below.
  const int32_t state = g_pVortanKestra != nullptr ? g_pVortanKestra->GetCloudLoadState() : -1;
  char code[48];
  std::snprintf(code, sizeof code, "cloudLoadState = %d", int(state));
  RunStatement(L, code);
  if (state != 0) return 0;
  dimmCopyFromCloud();
  if (g_pVortanKestra != nullptr && g_pVortanKestra->m_pLoad != nullptr) {
    CScreenLoad* load = g_pVortanKestra->m_pLoad;
    load->RefreshGameSlots();
    // The slots are recounted first because this line reads the count. It puts the last four in
    // view: 10 slots start at 6, and 3 slots start at 0 rather than -1.
    load->m_nFirstShownSlot = std::max(0, load->m_nGameSlots - 4);
  }
  return 0;
}

int GooglePlaySignedIn(lua_State* L) {
  // Pushes the number 1 or 0, where CanCloudSave pushes a boolean from the same test. A script has
  // to compare it, since 0 is true in a Lua condition.
  lua_pushinteger(L, g_pVortanKestra != nullptr && g_pVortanKestra->IsSteamEnabled() ? 1 : 0);
  return 1;
}

int SetGooglePlaySigninState(lua_State*) {
  if (g_pVortanKestra != nullptr) (void)g_pVortanKestra->IsSteamEnabled();
  return 0;
}

int SignInOutButtonEnabled(lua_State* L) {
  lua_pushinteger(L, 0);
  return 1;
}

int AddDLC(lua_State* L) {
  // Arguments map by position, with the two integers third and fourth and the flag sixth. Those a
  // script leaves out become empty strings or 0, so a short call still adds an entry.
  CDLCEntry entry;
  entry.m_keyName = CString(StringArg(L, 1).c_str());
  entry.m_text = CString(StringArg(L, 2).c_str());
  entry.m_title = IntArg(L, 3);
  entry.m_number = IntArg(L, 4);
  entry.m_secondName = CString(StringArg(L, 5).c_str());
  entry.m_flag = IntArg(L, 6);
  entry.m_thirdName = CString(StringArg(L, 7).c_str());
  AddDLCEntry(entry);
  return 0;
}

int AddDLCContent(lua_State* L) {
  // The argument types pick another overload here, so this is not a recursive call.
  AddDLCContent(CString(StringArg(L, 1).c_str()), IntArg(L, 2));
  return 0;
}

struct Entry {
  const char* name;
  lua_CFunction function;
};

const Entry kFunctions[] = {
    {"Meridian_RequestMultiplayerGameDetails", RequestMultiplayerGameDetails},
    {"Meridian_GetPasswordRequired", GetPasswordRequired},
    {"Meridian_JoinMultiplayerGame", JoinMultiplayerGame},
    {"Meridian_SendChatMessage", SendChatMessage},
    {"Meridian_LuaConsoleInput", LuaConsoleInput},
    {"Meridian_CanCloudSave", CanCloudSave},
    {"Meridian_SetCloudEnabled", SetCloudEnabled},
    {"Meridian_UpdateCloudSaveState", UpdateCloudSaveState},
    {"Meridian_GooglePlaySignedIn", GooglePlaySignedIn},
    {"Meridian_SetGooglePlaySigninState", SetGooglePlaySigninState},
    {"Meridian_SignInOutButtonEnabled", SignInOutButtonEnabled},
    {"Meridian_AddDLC", AddDLC},
    {"Meridian_AddDLCContent", AddDLCContent},
};

}  // namespace

int LuaConsoleInput(lua_State* L) {
  // The console is closed first, so this happens on every path below, including the early return
  // for chat.
  if (CScreenWorld* w = World()) w->StopCheatConsole();
  lua_getglobal(L, "luaEdit");
  std::string command = StringArg(L, -1);
  lua_pop(L, 1);

  const std::string prefix = GetStrrefText(kChatPrefixStrref).GetString();
  // The empty check matters: an empty prefix would match every line and turn all input into chat.
  // With a four-character prefix, the text from index 4 onward is sent.
  if (!prefix.empty() && command.compare(0, prefix.size(), prefix) == 0) {
    SendChat(command.substr(prefix.size()));
    return 0;
  }
  if (const size_t colon = command.find(':'); colon != std::string::npos) {
    // The text before the first colon counts as a player's name only if the session knows it. Lua
    // method calls also contain colons, so this test keeps "C:Foo()" out of the chat unless a
    // player is called C. The line carries on to the Lua step either way.
    CMultiplayerSession* session = Session();
    if (session != nullptr && session->GetPlayerIdByName(command.substr(0, colon)) != 0) SendChat(command);
  }
  Show(command);
  // "CLUAConsole:Foo()" becomes "C:Foo()". The 12 characters shrink to 2, so the search resumes
  // just past the replacement. The line was shown before this, so the player sees it as typed.
  for (size_t at = command.find("CLUAConsole:"); at != std::string::npos; at = command.find("CLUAConsole:", at + 2))
    command.replace(at, 12, "C:");

  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, command.data(), command.size(), "=console", "t") == LUA_OK &&
      CallProtected(L, 0, LUA_MULTRET, nullptr, true) == LUA_OK) {
    // luaEdit is emptied only after success; a line that fails stays there to be corrected.
    lua_pushliteral(L, "");
    lua_setglobal(L, "luaEdit");
  } else {
    Show(lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)");
  }
  lua_settop(L, top);
  return 0;
}

void RegisterSessionConsoleApi(lua_State* L) {
  // lua_register assigns a global, replacing whatever value the name held before.
  for (const Entry& e : kFunctions) lua_register(L, e.name, e.function);
}

}  // namespace vortan::console
