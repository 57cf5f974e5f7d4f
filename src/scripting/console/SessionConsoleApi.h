// The script API's session, chat and console-line, cloud-save, sign-in and add-on functions, which reach the application and its screens.
#pragma once

#include <lua.hpp>

namespace vortan::console {

// Registers them over the script API's null entries of the same names; the
// application's resource services call it right after the script API's
// registration (the bodies need the application object and the screens,
// which sit above the script API's library).
void RegisterSessionConsoleApi(lua_State* L);

// Meridian_LuaConsoleInput: the world screen's console line (the Lua
// global luaEdit) as chat or as Lua.
int LuaConsoleInput(lua_State* L);

}  // namespace vortan::console
