// The spellbooks' reads and writes of the menus' Lua globals and their calls of the interface's Lua functions.
#pragma once

#include <cstdint>

struct lua_State;

namespace vortan::spellbook {

// Without a Lua state nothing is written and the calls answer false.
void SetBool(const char* name, bool value);
void SetNumber(const char* name, double value);
void SetString(const char* name, const char* value);
// Calls a global function of the interface data (missing: nothing); the
// argument is a string when `text` is given, else the number when
// `useNumber`. True when it ran and its first result is true.
bool Call(const char* name, const char* text = nullptr, bool useNumber = false, double number = 0);
// The talk table's token.
void SetToken(const char* name, const char* value);
}  // namespace vortan::spellbook
