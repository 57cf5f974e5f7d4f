// A Lua state for the length of one test or fixture, so that no test leaves the program's state open for the next.
#pragma once

#include "framework/app/Startup.h"

namespace vortan::testing {

// Opens the program's Lua state when none is open, and closes it again (the
// process context reset with it) when it goes; a state that was already
// open is used and left open.
class ScopedLuaState {
 public:
  ScopedLuaState() {
    if (LuaState() == nullptr) {
      LuaStartup();
      opened_ = true;
    }
  }
  ~ScopedLuaState() {
    if (opened_) ResetProcessContext();
  }
  ScopedLuaState(const ScopedLuaState&) = delete;
  ScopedLuaState& operator=(const ScopedLuaState&) = delete;

 private:
  bool opened_ = false;
};

}  // namespace vortan::testing
