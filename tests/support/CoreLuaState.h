// A plain Lua state for tests of the libraries below the application: enough for the options store, without the start-up's chunks.
#pragma once

#include <lua.hpp>

#include "framework/core/ProcessContext.h"

namespace vortan::testing {

// Makes a bare state (base library only) the program's one; the options
// store makes its "options" table on the first write. ResetProcessContext
// closes it.
inline void OpenCoreLuaState() {
  lua_State* L = luaL_newstate();
  if (L != nullptr) luaL_requiref(L, "_G", luaopen_base, 1), lua_pop(L, 1);
  SetLuaState(L, lua_close);
}

// Opens a bare state when none is open and resets the process context
// (closing it) when it goes; a state that was already open is left open.
class ScopedCoreLuaState {
 public:
  ScopedCoreLuaState() {
    if (LuaState() == nullptr) {
      OpenCoreLuaState();
      opened_ = true;
    }
  }
  ~ScopedCoreLuaState() {
    if (opened_) ResetProcessContext();
  }
  ScopedCoreLuaState(const ScopedCoreLuaState&) = delete;
  ScopedCoreLuaState& operator=(const ScopedCoreLuaState&) = delete;

 private:
  bool opened_ = false;
};

}  // namespace vortan::testing
