// The script API's services that start-up and the options store call.
#pragma once

#include <cstdio>

struct lua_State;

// A C callback that Lua may call back through Kestra_GetSectionCallback:
// it receives each key and value text of one options section.
using SectionCallback = void (*)(const char* key, const char* value, void* context);

// Lua C function Kestra_GetSectionCallback(handle, key, value, context):
// calls the callback held by `handle` with the texts of key and value.
// `handle` must be a section-callback handle made by PushSectionCallback
// and still open; anything else raises a Lua error, so a script cannot make
// the program jump to an address of its choice.
int Kestra_GetSectionCallback(lua_State* L);

// Lua C function Meridian_WriteINILine(file, text): writes the text into
// the file given by a handle of PushIniFile that is still open; anything
// else raises a Lua error.
int Meridian_WriteINILine(lua_State* L);

// Registers the global functions of the script API (Meridian_*). Only the
// ones start-up and the options need exist so far: Meridian_WriteINILine
// and Meridian_SetOverlay, which logs "Meridian_SetOverlay: %s" and keeps
// the name in the global `currentOverlayMenuName` until the menus exist.
void RegisterMeridianApi(lua_State* L);

// Creates the Lua console and runs its start-up script "luaAuto.cfg".
// Without the console classes there is nothing to create: it logs and
// returns.
void InitLuaConsole(lua_State* L);

// Loads and runs the Lua resource "<name>.lua" (type 1033) as text, in
// protected mode; a missing resource does nothing, a compile error logs
// "Err: %s", a run error "Error [%s] in %s". The stack is left as found and
// the resource's data is released afterwards.
void RunLuaFile(lua_State* L, const char* name);

namespace vortan {

// Pushes a handle for Kestra_GetSectionCallback. CloseSectionCallback (the
// handle at stack index `index`) makes later calls through it errors.
void PushSectionCallback(lua_State* L, SectionCallback callback, void* context);
void CloseSectionCallback(lua_State* L, int index);

// Pushes a handle for Meridian_WriteINILine over an open file (not owned).
// CloseIniFile stops writes through it; the caller closes the file.
void PushIniFile(lua_State* L, FILE* file);
void CloseIniFile(lua_State* L, int index);

}  // namespace vortan
