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

// ---- menu items, strings and synthetic input (ItemApi.cpp, StringApi.cpp, InputApi.cpp) ----
// Menu items, lists, templates, movies, capture and focus (ItemApi.cpp).
int FindUIItemByName(lua_State* L);
int GetMenuItemByName(lua_State* L);
int GetArea(lua_State* L);
int SetArea(lua_State* L);
int ScaleToText(lua_State* L);
int SetScrollTop(lua_State* L);
int GetContentHeight(lua_State* L);
int GetListHeight(lua_State* L);
int InstanceAnimation(lua_State* L);
int DestroyAnimation(lua_State* L);
int PlayMovie(lua_State* L);
int StopMovie(lua_State* L);
int StartItemCapture(lua_State* L);
int StopItemCapture(lua_State* L);
int FocusTextEdit(lua_State* L);
int TextEditHasFocus(lua_State* L);
int IsItemEnabled(lua_State* L);
int GetMousePosition(lua_State* L);

// Strings, tokens, variables, journal, rest, sounds, resource lists, movie and cutscene (StringApi.cpp).
int FetchString(lua_State* L);
int SetToken(lua_State* L);
int GetScriptVarInt(lua_State* L);
int GetMaxChapterPage(lua_State* L);
int GetTimeString(lua_State* L);
int DisplayString(lua_State* L);
int OnRest(lua_State* L);
int OnAddUserEntry(lua_State* L);
int OnEditUserEntry(lua_State* L);
int OnRemoveUserEntry(lua_State* L);
int PlaySound(lua_State* L);
int GetFilesOfType(lua_State* L);
int GetInCutsceneMode(lua_State* L);
int GetCurrentMovie(lua_State* L);

// Synthetic input and item search (InputApi.cpp).
int ClickItem(lua_State* L);
int ClickScreen(lua_State* L);
int ClickWorldAt(lua_State* L);
int ClickObjectInWorld(lua_State* L);
int HoverMouseOver(lua_State* L);
int HoverMouseOverObject(lua_State* L);
int LookAtObjectInWorld(lua_State* L);
int PressKeyboardButton(lua_State* L);
int EnterEdit(lua_State* L);
int ScrollLists(lua_State* L);
int SelectDialogueOption(lua_State* L);
int SelectListItem(lua_State* L);
int FindItemWithBam(lua_State* L);
int FindItemWithText(lua_State* L);
// ---- end of menu items, strings and synthetic input ----

}  // namespace vortan::api
