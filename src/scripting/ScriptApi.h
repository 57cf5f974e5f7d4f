// The script API's services that start-up and the options store call.
#pragma once

#include <cstdio>

// RunLuaFile belongs to the menu engine, which runs the Lua resources; the
// script API's callers reach it through this header as before.
#include "ui/MenuLoader.h"

// The handles of the options' callbacks and file, which the options store
// below the script API uses too.
#include "framework/core/LuaHandles.h"

struct lua_State;

// Registers the 139 global functions of the script API (Meridian_*), in
// their fixed order, each as a C function without upvalues. Runs once at
// the resource manager's start-up, before "includes" and the menu text.
void RegisterMeridianApi(lua_State* L);

// Opens the binding module, creates the console object C and runs the
// optional "luaAuto.cfg" (scripting/console).
void InitLuaConsole(lua_State* L);

namespace vortan {

// The registration table's length and its names in order (null outside it).
int MeridianApiCount();
const char* MeridianApiName(int index);

}  // namespace vortan
