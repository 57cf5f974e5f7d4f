// The Meridian_ functions by the file that holds them, for the registration table (ScriptApi.cpp).
#pragma once

struct lua_State;

namespace vortan::api {

// Clocks, the log, the random number and the URL launcher (ScriptApi.cpp).
int Log(lua_State* L);
int GetClockTicks(lua_State* L);
int GetGameTicks(lua_State* L);
int GetFrameCounter(lua_State* L);
int RandomNumber(lua_State* L);
int LaunchURL(lua_State* L);
int TakeScreenshot(lua_State* L);

// The menu stack, transitions and menu geometry (MenuStackApi.cpp).
int PushMenu(lua_State* L);
int PopMenu(lua_State* L);
int IsMenuOnStack(lua_State* L);
int DoFile(lua_State* L);
int TransitionMenu(lua_State* L);
int GetTransitionInProgress(lua_State* L);
int SetBackground(lua_State* L);
int SetOverlay(lua_State* L);
int GetMenuArea(lua_State* L);
int GetOffset(lua_State* L);
int SetOffset(lua_State* L);
int GetCurrentScreenName(lua_State* L);

// Options, keys, language and the window (OptionApi.cpp).
int GetINIValue(lua_State* L);
int GetINIString(lua_State* L);
int SetINIValue(lua_State* L);
int RemoveINIEntry(lua_State* L);
int GetOption(lua_State* L);
int ChangeOption(lua_State* L);
int SetKey(lua_State* L);
int StartKeybind(lua_State* L);
int StopKeybind(lua_State* L);
int SetLanguage(lua_State* L);
int SetHighlightColors(lua_State* L);
int GetScreenSize(lua_State* L);
int SetScreenSize(lua_State* L);
int CloseEngine(lua_State* L);
int ShutdownGame(lua_State* L);

// The party portraits' tooltip and the appearance colours (AppearanceApi.cpp).
int GetPortraitTooltip(lua_State* L);
int SetHairColor(lua_State* L);
int SetSkinColor(lua_State* L);
int SetMajorColor(lua_State* L);
int SetMinorColor(lua_State* L);

}  // namespace vortan::api
