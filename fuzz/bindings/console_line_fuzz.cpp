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
#include "screens/ScreenWorld.h"
#include "scripting/ScriptApi.h"
#include "scripting/console/LuaConsole.h"

namespace {

void QuietLog(void*, int, SDL_LogPriority, const char*) {}

CVortanKestra* g_app = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  SDL_LogSetOutputFunction(QuietLog, nullptr);
  char folder[] = "/tmp/vortan-console-fuzz-XXXXXX";
  if (mkdtemp(folder) == nullptr || chdir(folder) != 0) abort();
  setenv("HOME", folder, 1);
  setenv("XDG_DOCUMENTS_DIR", folder, 1);
  vortan::ComputeRoots();
  LuaStartup();
  g_app = new CVortanKestra(0, nullptr);
  g_app->ApplicationStartup();
  g_pVortanKestra = g_app;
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
