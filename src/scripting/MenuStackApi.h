// The script API's menu stack functions (Meridian_PushMenu, Meridian_PopMenu, Meridian_IsMenuOnStack) and Meridian_DoFile.
#pragma once

struct lua_State;

namespace vortan {

// Registers the four as Lua globals.
void RegisterMenuStackApi(lua_State* L);

}  // namespace vortan
