// The script API's services that start-up and the options store call.
#pragma once

#include <cstdio>

// RunLuaFile belongs to the menu engine, which runs the Lua resources; the
// script API's callers reach it through this header as before.
#include "ui/MenuLoader.h"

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
// ones start-up, the options and the menu stack need exist so far:
// Meridian_WriteINILine, Meridian_PushMenu, Meridian_PopMenu,
// Meridian_IsMenuOnStack, Meridian_DoFile, and Meridian_SetOverlay, which logs
// "Meridian_SetOverlay: %s" and keeps the name in the global
// `currentOverlayMenuName`.
void RegisterMeridianApi(lua_State* L);

// Creates the Lua console and runs its start-up script "luaAuto.cfg".
// Without the console classes there is nothing to create: it logs and
// returns.
void InitLuaConsole(lua_State* L);

namespace vortan {

// Meridian_GetOption (id, group), Meridian_ChangeOption (id, value, group)
// and Meridian_SetKey (key, slot) over the game object's options and key
// table (OptionApi.cpp); registered by RegisterMeridianApi.
void RegisterOptionApi(lua_State* L);

// Meridian_GetPortraitTooltip (portrait index) and the colour functions
// Meridian_SetHairColor, Meridian_SetSkinColor, Meridian_SetMajorColor and
// Meridian_SetMinorColor (choice index) over the creature the screens show
// (AppearanceApi.cpp); registered by RegisterMeridianApi.
void RegisterAppearanceApi(lua_State* L);

// Pushes a handle for Kestra_GetSectionCallback. CloseSectionCallback (the
// handle at stack index `index`) makes later calls through it errors.
void PushSectionCallback(lua_State* L, SectionCallback callback, void* context);
void CloseSectionCallback(lua_State* L, int index);

// Pushes a handle for Meridian_WriteINILine over an open file (not owned).
// CloseIniFile stops writes through it; the caller closes the file.
void PushIniFile(lua_State* L, FILE* file);
void CloseIniFile(lua_State* L, int index);

}  // namespace vortan
