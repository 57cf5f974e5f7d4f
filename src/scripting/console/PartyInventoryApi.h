// The script API's party portrait, character record and inventory functions, which reach the screens.
#pragma once

#include <lua.hpp>

namespace vortan::console {

// Registers them over the script API's null entries of the same names; the
// console's start-up calls it, once the screens exist (they sit above the
// script API's library).
void RegisterPartyInventoryApi(lua_State* L);

}  // namespace vortan::console
