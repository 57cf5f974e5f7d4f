// The automation mode's test hooks.
#include "framework/app/AutomationHooks.h"

#include <lua.hpp>

#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/Log.h"

namespace {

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
  lua_register(L, "TestHook_Quit", TestHookQuit);
}

}  // namespace vortan
