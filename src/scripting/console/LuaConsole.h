// The Lua console: its start-up (InitLuaConsole in scripting/ScriptApi.h) and the two command objects Lua makes with new.
#pragma once

#include <lua.hpp>

#include <cstdint>

// The console's command object, held in the Lua global C. Its commands are
// not built yet: the object only exists, so that the console's start-up
// and the menus that name C find it.
class CLUAConsole {
 public:
  uint8_t m_unused = 0;
};

// The cheat commands' object; like the console's, its commands are not
// built yet.
class CLUACheats {
 public:
  uint8_t m_unused = 0;
};

namespace vortan {

// Objects made from Lua with new are never handed back by Lua; the console
// keeps them until the Lua state's owner ends the run (ReleaseConsoleObjects).
CLUAConsole* NewConsoleObject();
CLUACheats* NewCheatsObject();
void ReleaseConsoleObjects();

}  // namespace vortan
