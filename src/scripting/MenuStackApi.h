// The script API's menu stack functions: Meridian_PushMenu, Meridian_PopMenu, Meridian_IsMenuOnStack.
#pragma once

struct lua_State;

namespace vortan {

// Registers the three as Lua globals.
void RegisterMenuStackApi(lua_State* L);

}  // namespace vortan
