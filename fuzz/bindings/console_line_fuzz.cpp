// Fuzz target: random text typed into the world screen's console line (the Lua global luaEdit) and run by Meridian_LuaConsoleInput on the program's sandboxed Lua state, with the binding module and the console object in place.
#include <SDL.h>
#include <lua.hpp>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/ProcessContext.h"
#include "HeadlessApp.h"
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"
#include "scripting/console/LuaConsole.h"

namespace {

CVortanKestra* g_app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = vortan::fuzzing::StartHeadlessApplication("/tmp/vortan-console-fuzz-XXXXXX");
  InitLuaConsole(vortan::LuaState());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = vortan::LuaState();
  const int top = lua_gettop(L);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_setglobal(L, "luaEdit");
  lua_getglobal(L, "Meridian_LuaConsoleInput");
  if (lua_pcall(L, 0, 0, 0) != LUA_OK) __builtin_trap();  // the console line raises nothing itself
  if (lua_gettop(L) != top) __builtin_trap();
  // The message box keeps only a few lines' worth between inputs.
  if (g_app->m_pWorld != nullptr && g_app->m_pWorld->m_messages.size() > 64) g_app->m_pWorld->m_messages.clear();
  return 0;
}
