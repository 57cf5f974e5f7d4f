// The automation mode's test hooks.
#include "framework/app/AutomationHooks.h"

#include <lua.hpp>

#include "framework/core/LuaSandbox.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Log.h"

namespace {

// Sets an option as the program does, so the options file is written again
// after the next drawn frame.
int TestHookSetOption(lua_State* L) {
  SetOptionString(luaL_checkstring(L, 1), luaL_checkstring(L, 2), luaL_checkstring(L, 3));
  return 0;
}

// A scenario ends the way a player's quit does, so what it leaves behind
// (options file, exit code) is what a player's run leaves.
int TestHookQuit(lua_State*) {
  if (g_pVortanKestra == nullptr) {
    vortan::LogWarn("TestHook_Quit: no application object to quit");
    return 0;
  }
  vortan::LogInfo("TestHook_Quit: leaving the program");
  g_pVortanKestra->Exit(-1, nullptr, nullptr);
  return 0;  // Exit does not come back
}

}  // namespace

namespace vortan {

void RegisterAutomationHooks(lua_State* L) {
  if (L == nullptr) return;
  lua_pushcfunction(L, TestHookSetOption);
  SetGlobalRaw(L, "TestHook_SetOption");
  lua_pushcfunction(L, TestHookQuit);
  SetGlobalRaw(L, "TestHook_Quit");
}

}  // namespace vortan
