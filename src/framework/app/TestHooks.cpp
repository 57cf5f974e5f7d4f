// The automation mode's test hooks: setting an option as the program does, and quitting.
#include "framework/app/TestHooks.h"

#include <lua.hpp>

#include "framework/app/LuaSandbox.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"

namespace vortan {
namespace {

int SetOption(lua_State* L) {
  SetOptionString(luaL_checkstring(L, 1), luaL_checkstring(L, 2), luaL_checkstring(L, 3));
  return 0;
}

int Quit(lua_State* L) {
  if (g_pVortanKestra == nullptr) return luaL_error(L, "TestHook_Quit: no application object");
  g_pVortanKestra->Exit(-1, nullptr, nullptr);
  return 0;  // Exit does not come back
}

}  // namespace

void RegisterTestHooks(lua_State* L) {
  lua_pushcfunction(L, SetOption);
  SetGlobalRaw(L, "TestHook_SetOption");
  lua_pushcfunction(L, Quit);
  SetGlobalRaw(L, "TestHook_Quit");
}

}  // namespace vortan
