// The script API's registration table, the shared empty functions and the console's stand-in.
#include "scripting/ScriptApi.h"

#include <lua.hpp>

#include "framework/core/AppHost.h"
#include "framework/core/Clock.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/Random.h"
#include "framework/core/ScreenMetrics.h"
#include "game/MerGame.h"
#include "render/image/VideoHelpers.h"
#include "scripting/ApiArgs.h"
#include "scripting/MeridianApi_local.h"

namespace vortan {

namespace api {

// Meridian_Log(text): "LUA: <text>" in the log; in the automation mode the
// test script's own `log` function sees the text too. Its failure (or its
// absence) is not the menu's concern and is dropped.
int Log(lua_State* L) {
  const char* text = String(L, 1);
  if (text == nullptr) return 0;
  LogInfo("LUA: %s", text);
  if (GetOptionInt("Program Options", "Cucumber", 0) != 0) {
    const int top = lua_gettop(L);
    lua_getglobal(L, "log");
    lua_pushstring(L, text);
    lua_pcall(L, 1, 0, 0);
    lua_settop(L, top);
  }
  return 0;
}

int GetClockTicks(lua_State* L) {
  PushUnsigned(L, uint32_t(ClockMilliseconds()));
  return 1;
}

// The world timer's ticks in the interface's own unit: ticks x frame rate
// x 2, wrapping in 32 bits as the menus expect.
int GetGameTicks(lua_State* L) {
  const CMerGame* game = GetGame();
  const uint32_t ticks = game != nullptr ? game->m_worldTimer.m_gameTime : 0;
  PushUnsigned(L, ticks * uint32_t(g_nMaxFrameRate) * 2u);
  return 1;
}

int GetFrameCounter(lua_State* L) {
  PushInt(L, int32_t(GetAppHost().FrameCounter()));
  return 1;
}

// Meridian_RandomNumber(base, count): base + (r mod count) over the
// program's one generator, the remainder taking r's sign (never negative).
// A count of 0 answers base: the remainder has no value there.
int RandomNumber(lua_State* L) {
  const int64_t base = Int(L, 1);
  const int64_t count = Int(L, 2);
  const int64_t r = Rand15();
  const int64_t value = count != 0 ? base + r % count : base;
  lua_pushnumber(L, lua_Number(value));
  return 1;
}

// The interface may ask to open a web page; this program opens none.
int LaunchURL(lua_State* L) {
  (void)String(L, 1);
  return 0;
}

// Only asks: the screenshot is taken as the next frame ends, so it holds
// that whole frame.
int TakeScreenshot(lua_State*) {
  RequestScreenshot();
  return 0;
}

}  // namespace api

namespace {

// The two store panels share one function that does nothing; the journal
// button, the inventory requester panel and the portrait selection share
// another. Both answer nothing, whatever they are given.
int StorePanelNothing(lua_State*) { return 0; }
int SharedNothing(lua_State*) { return 0; }

// Stands where a function's body is not built yet: it answers nothing.
int NotBuilt(lua_State*) { return 0; }

struct ApiEntry {
  const char* name;
  lua_CFunction function;  // null: not built yet
};

// Every Meridian_ name in registration order, one line a name.
const ApiEntry kMeridianApi[] = {
    {"Meridian_FetchString", nullptr},
    {"Meridian_GetClockTicks", api::GetClockTicks},
    {"Meridian_GetGameTicks", api::GetGameTicks},
    {"Meridian_GetFrameCounter", api::GetFrameCounter},
    {"Meridian_PopMenu", api::PopMenu},
    {"Meridian_PushMenu", api::PushMenu},
    {"Meridian_TransitionMenu", api::TransitionMenu},
    {"Meridian_SetBackground", api::SetBackground},
    {"Meridian_SetOverlay", api::SetOverlay},
    {"Meridian_SetLanguage", api::SetLanguage},
    {"Meridian_StartKeybind", api::StartKeybind},
    {"Meridian_StopKeybind", api::StopKeybind},
    {"Meridian_GetINIValue", api::GetINIValue},
    {"Meridian_GetINIString", api::GetINIString},
    {"Meridian_SetKey", api::SetKey},
    {"Meridian_SetINIValue", api::SetINIValue},
    {"Meridian_RemoveINIEntry", api::RemoveINIEntry},
    {"Meridian_GetMaxChapterPage", nullptr},
    {"Meridian_Log", api::Log},
    {"Meridian_AddDLC", nullptr},
    {"Meridian_AddDLCContent", nullptr},
    {"Meridian_WriteINILine", Meridian_WriteINILine},
    {"Meridian_HighlightJournalButton", SharedNothing},
    {"Meridian_RequestMultiplayerGameDetails", nullptr},
    {"Meridian_JoinMultiplayerGame", nullptr},
    {"Meridian_GetPasswordRequired", nullptr},
    {"Meridian_PlayMovie", nullptr},
    {"Meridian_StopMovie", nullptr},
    {"Meridian_ShutdownGame", api::ShutdownGame},
    {"Meridian_SendChatMessage", nullptr},
    {"Meridian_LuaConsoleInput", nullptr},
    {"Meridian_UpdateStoreMainPanel", StorePanelNothing},
    {"Meridian_UpdateStoreRequesterPanel", StorePanelNothing},
    {"Meridian_UpdateInventoryRequesterPanel", SharedNothing},
    {"Meridian_UpdateCharacterRecordExportPanel", nullptr},
    {"Meridian_FocusTextEdit", nullptr},
    {"Meridian_UpdateCloudSaveState", nullptr},
    {"Meridian_SetCloudEnabled", nullptr},
    {"Meridian_GooglePlaySignedIn", nullptr},
    {"Meridian_SetGooglePlaySigninState", nullptr},
    {"Meridian_SignInOutButtonEnabled", nullptr},
    {"Meridian_GetFilesOfType", nullptr},
    {"Meridian_DisplayString", nullptr},
    {"Meridian_OnScriptItemSelect", nullptr},
    {"Meridian_OnCharacterItemSelect", nullptr},
    {"Meridian_OnCharacterImportItemSelect", nullptr},
    {"Meridian_OnSoundItemSelect", nullptr},
    {"Meridian_OnPortraitItemSelect", SharedNothing},
    {"Meridian_OnRemoveUserEntry", nullptr},
    {"Meridian_OnAddUserEntry", nullptr},
    {"Meridian_OnEditUserEntry", nullptr},
    {"Meridian_CloseEngine", api::CloseEngine},
    {"Meridian_ChangeOption", api::ChangeOption},
    {"Meridian_GetOption", api::GetOption},
    {"Meridian_SwapSlot", nullptr},
    {"Meridian_SwapWithPortrait", nullptr},
    {"Meridian_ActivateInventory", nullptr},
    {"Meridian_OpenInventoryContainer", nullptr},
    {"Meridian_SplitItemStack", nullptr},
    {"Meridian_OnPortraitLClick", nullptr},
    {"Meridian_OnPortraitRClick", nullptr},
    {"Meridian_OnPortraitDblClick", nullptr},
    {"Meridian_CheckItemIdentify", nullptr},
    {"Meridian_GetUseButtonText", nullptr},
    {"Meridian_OnUseButtonClick", nullptr},
    {"Meridian_GetSpellIdentifyEnabled", nullptr},
    {"Meridian_GetScrollIdentifyEnabled", nullptr},
    {"Meridian_OnSpellIdentify", nullptr},
    {"Meridian_OnScrollIdentify", nullptr},
    {"Meridian_SelectItemAbility", nullptr},
    {"Meridian_OnGroundPage", nullptr},
    {"Meridian_GetCurrentGroundPage", nullptr},
    {"Meridian_GetMaxGroundPage", nullptr},
    {"Meridian_SetHairColor", api::SetHairColor},
    {"Meridian_SetSkinColor", api::SetSkinColor},
    {"Meridian_SetMajorColor", api::SetMajorColor},
    {"Meridian_SetMinorColor", api::SetMinorColor},
    {"Meridian_OnRest", nullptr},
    {"Meridian_GetPortraitTooltip", api::GetPortraitTooltip},
    {"Meridian_SwapWithAppearance", nullptr},
    {"Meridian_GetNumCharacters", nullptr},
    {"Meridian_LaunchURL", api::LaunchURL},
    {"Meridian_UpdateLuaStats", nullptr},
    {"Meridian_GetArea", nullptr},
    {"Meridian_SetArea", nullptr},
    {"Meridian_GetOffset", api::GetOffset},
    {"Meridian_SetOffset", api::SetOffset},
    {"Meridian_LevelUp", nullptr},
    {"Meridian_CanLevelUp", nullptr},
    {"Meridian_ActivateRecord", nullptr},
    {"Meridian_FindUIItemByName", nullptr},
    {"Meridian_ScaleToText", nullptr},
    {"Meridian_PlaySound", nullptr},
    {"Meridian_DoFile", api::DoFile},
    {"Meridian_SetScrollTop", nullptr},
    {"Meridian_GetTimeString", nullptr},
    {"Meridian_GetMenuArea", api::GetMenuArea},
    {"Meridian_GetScreenSize", api::GetScreenSize},
    {"Meridian_GetListHeight", nullptr},
    {"Meridian_GetMousePosition", nullptr},
    {"Meridian_IsMenuOnStack", api::IsMenuOnStack},
    {"Meridian_TextEditHasFocus", nullptr},
    {"Meridian_InstanceAnimation", nullptr},
    {"Meridian_DestroyAnimation", nullptr},
    {"Meridian_SetHighlightColors", api::SetHighlightColors},
    {"Meridian_CanCloudSave", nullptr},
    {"Meridian_RandomNumber", api::RandomNumber},
    {"Meridian_GetContentHeight", nullptr},
    {"Meridian_GetScriptVarInt", nullptr},
    {"Meridian_StartItemCapture", nullptr},
    {"Meridian_StopItemCapture", nullptr},
    {"Meridian_SetToken", nullptr},
    {"Meridian_GetSelectedCharacterName", nullptr},
    {"Meridian_GetTransitionInProgress", api::GetTransitionInProgress},
    {"Meridian_IsPlayerMoving", nullptr},
    {"Meridian_ClickItem", nullptr},
    {"Meridian_ClickObjectInWorld", nullptr},
    {"Meridian_ClickScreen", nullptr},
    {"Meridian_ClickWorldAt", nullptr},
    {"Meridian_EnterEdit", nullptr},
    {"Meridian_HoverMouseOver", nullptr},
    {"Meridian_HoverMouseOverObject", nullptr},
    {"Meridian_LookAtObjectInWorld", nullptr},
    {"Meridian_ScrollLists", nullptr},
    {"Meridian_SelectDialogueOption", nullptr},
    {"Meridian_SelectListItem", nullptr},
    {"Meridian_FindItemWithBam", nullptr},
    {"Meridian_FindItemWithText", nullptr},
    {"Meridian_GetMenuItemByName", nullptr},
    {"Meridian_GetCurrentScreenName", api::GetCurrentScreenName},
    {"Meridian_PressKeyboardButton", nullptr},
    {"Meridian_IsItemEnabled", nullptr},
    {"Meridian_GetInCutsceneMode", nullptr},
    {"Meridian_GetCurrentMovie", nullptr},
    {"Meridian_TakeScreenshot", api::TakeScreenshot},
    {"Meridian_SetScreenSize", api::SetScreenSize},
    {"Meridian_GetContainerItemDescription", nullptr},
    {"Meridian_GetGroupItemDescription", nullptr},
    {"Meridian_GetGroundItemDescription", nullptr},
};

}  // namespace

int MeridianApiCount() { return int(sizeof(kMeridianApi) / sizeof(kMeridianApi[0])); }

const char* MeridianApiName(int index) {
  return index >= 0 && index < MeridianApiCount() ? kMeridianApi[index].name : nullptr;
}

}  // namespace vortan

void RegisterMeridianApi(lua_State* L) {
  for (const vortan::ApiEntry& entry : vortan::kMeridianApi) {
    lua_pushcfunction(L, entry.function != nullptr ? entry.function : vortan::NotBuilt);
    lua_setglobal(L, entry.name);
  }
}

void InitLuaConsole(lua_State*) { vortan::LogInfo("Lua console: not available in this build"); }
