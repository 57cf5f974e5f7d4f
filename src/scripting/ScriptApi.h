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

}  // namespace vortan
