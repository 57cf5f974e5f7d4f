// The script API's registration and its null parts.
#include "scripting/ScriptApi.h"

#include <lua.hpp>
#include <unordered_set>

#include "framework/core/Log.h"
#include "render/image/VideoHelpers.h"
#include "scripting/MenuStackApi.h"

namespace {

int SetOverlay(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  vortan::LogInfo("Meridian_SetOverlay: %s", name != nullptr ? name : "nil");
  lua_pushvalue(L, 1);
  lua_setglobal(L, "currentOverlayMenuName");
  return 0;
}

// Only asks: the screenshot is taken as the next frame ends, so it holds
// that whole frame.
int TakeScreenshot(lua_State*) {
  vortan::RequestScreenshot();
  return 0;
}

}  // namespace

void RegisterMeridianApi(lua_State* L) {
  lua_register(L, "Meridian_WriteINILine", Meridian_WriteINILine);
  lua_register(L, "Meridian_SetOverlay", SetOverlay);
  lua_register(L, "Meridian_TakeScreenshot", TakeScreenshot);
  vortan::RegisterMenuStackApi(L);
  vortan::RegisterOptionApi(L);
  vortan::RegisterAppearanceApi(L);
}

void InitLuaConsole(lua_State*) { vortan::LogInfo("Lua console: not available in this build"); }
