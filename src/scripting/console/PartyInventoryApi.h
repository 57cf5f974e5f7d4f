// The script API's party portrait, character record and inventory functions, which reach the screens.
#pragma once

#include <lua.hpp>

namespace vortan::console {

// Registers them over the script API's null entries of the same names; the
// application's resource services call it right after the script API's
// registration (the bodies reach the screens, which sit above the script
// API's library, and find none before the application has made them).
void RegisterPartyInventoryApi(lua_State* L);

}  // namespace vortan::console
