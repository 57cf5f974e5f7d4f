// How the Meridian_ functions read their Lua arguments and push their results.
#pragma once

#include <cstdint>
#include <string_view>

struct lua_State;

namespace vortan::api {

// The Meridian_ functions check nothing and raise no Lua error of their own:
// every reader here coerces whatever the script passed (a missing argument,
// a table, NaN) into a defined value. Indexes are Lua stack indexes of the
// calling frame, 1 being the first argument; FromLast turns "the n-th
// argument counted from the last" into one.

// The argument as lua_tonumberx reads it: a number, or a numeric string
// converted; anything else (and an absent argument) 0.
double Number(lua_State* L, int index);

// Number truncated toward zero to a signed 32-bit integer. NaN reads 0 and
// values beyond the range stop at INT32_MIN / INT32_MAX, so no cast is
// ever undefined.
int32_t Int(lua_State* L, int index);

// A "flag or number": a Lua boolean is 0 or 1, anything else Int.
int32_t FlagOrInt(lua_State* L, int index);

// Number rounded to the nearest integer with ties to even (2.5 gives 2,
// 3.5 gives 4), held to the signed 32-bit range; a boolean is 0 or 1; not
// a number 0.
int32_t RoundedInt(lua_State* L, int index);

// Lua truth: nil, false and absent are false, anything else true.
bool Flag(lua_State* L, int index);

// The argument as lua_tolstring reads it (a number converts to its text in
// place), or null for anything else and for an absent argument.
const char* String(lua_State* L, int index);

// String, with no string read as the empty text.
std::string_view StringOrEmpty(lua_State* L, int index);

// True when the argument exists and is nil (an absent argument is not nil).
bool IsNilArgument(lua_State* L, int index);

// The stack index of the argument `n` places before the last one (0 is the
// last), or 0 when the call has fewer arguments: a reader given 0 sees an
// absent argument, so reading backwards never leaves the call's own frame.
int FromLast(lua_State* L, int n);

// The three yes/no forms of the results.
void PushBoolean(lua_State* L, bool yes);   // true / false
void PushOneOrZero(lua_State* L, bool yes); // 1 / 0
void PushOneOrNil(lua_State* L, bool yes);  // 1 / nil

// Integers as Lua numbers: exact for the whole 32-bit ranges.
void PushInt(lua_State* L, int32_t value);
void PushUnsigned(lua_State* L, uint32_t value);

// A menu or item record as a light userdata, nil for none.
void PushRecord(lua_State* L, const void* record);

}  // namespace vortan::api
