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

// Holds the place of a function whose body lives above the script API (the
// application's console library registers it over this one at the same
// start-up step); alone, as in a state without the application, it answers
// nothing.
int AnsweredAbove(lua_State*) { return 0; }

struct ApiEntry {
  const char* name;
  lua_CFunction function;  // null: the body is registered by the application
};

// Every Meridian_ name in registration order, one line a name.
const ApiEntry kMeridianApi[] = {
    {"Meridian_FetchString", api::FetchString},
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
    {"Meridian_GetMaxChapterPage", api::GetMaxChapterPage},
    {"Meridian_Log", api::Log},
    {"Meridian_AddDLC", nullptr},
    {"Meridian_AddDLCContent", nullptr},
    {"Meridian_WriteINILine", Meridian_WriteINILine},
    {"Meridian_HighlightJournalButton", SharedNothing},
    {"Meridian_RequestMultiplayerGameDetails", nullptr},
    {"Meridian_JoinMultiplayerGame", nullptr},
    {"Meridian_GetPasswordRequired", nullptr},
    {"Meridian_PlayMovie", api::PlayMovie},
    {"Meridian_StopMovie", api::StopMovie},
    {"Meridian_ShutdownGame", api::ShutdownGame},
    {"Meridian_SendChatMessage", nullptr},
    {"Meridian_LuaConsoleInput", nullptr},
    {"Meridian_UpdateStoreMainPanel", StorePanelNothing},
    {"Meridian_UpdateStoreRequesterPanel", StorePanelNothing},
    {"Meridian_UpdateInventoryRequesterPanel", SharedNothing},
    {"Meridian_UpdateCharacterRecordExportPanel", nullptr},
    {"Meridian_FocusTextEdit", api::FocusTextEdit},
    {"Meridian_UpdateCloudSaveState", nullptr},
    {"Meridian_SetCloudEnabled", nullptr},
    {"Meridian_GooglePlaySignedIn", nullptr},
    {"Meridian_SetGooglePlaySigninState", nullptr},
    {"Meridian_SignInOutButtonEnabled", nullptr},
    {"Meridian_GetFilesOfType", api::GetFilesOfType},
    {"Meridian_DisplayString", api::DisplayString},
    {"Meridian_OnScriptItemSelect", nullptr},
    {"Meridian_OnCharacterItemSelect", nullptr},
    {"Meridian_OnCharacterImportItemSelect", nullptr},
    {"Meridian_OnSoundItemSelect", nullptr},
    {"Meridian_OnPortraitItemSelect", SharedNothing},
    {"Meridian_OnRemoveUserEntry", api::OnRemoveUserEntry},
    {"Meridian_OnAddUserEntry", api::OnAddUserEntry},
    {"Meridian_OnEditUserEntry", api::OnEditUserEntry},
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
    {"Meridian_OnRest", api::OnRest},
    {"Meridian_GetPortraitTooltip", api::GetPortraitTooltip},
    {"Meridian_SwapWithAppearance", nullptr},
    {"Meridian_GetNumCharacters", nullptr},
    {"Meridian_LaunchURL", api::LaunchURL},
    {"Meridian_UpdateLuaStats", nullptr},
    {"Meridian_GetArea", api::GetArea},
    {"Meridian_SetArea", api::SetArea},
    {"Meridian_GetOffset", api::GetOffset},
    {"Meridian_SetOffset", api::SetOffset},
    {"Meridian_LevelUp", nullptr},
    {"Meridian_CanLevelUp", nullptr},
    {"Meridian_ActivateRecord", nullptr},
    {"Meridian_FindUIItemByName", api::FindUIItemByName},
    {"Meridian_ScaleToText", api::ScaleToText},
    {"Meridian_PlaySound", api::PlaySound},
    {"Meridian_DoFile", api::DoFile},
    {"Meridian_SetScrollTop", api::SetScrollTop},
    {"Meridian_GetTimeString", api::GetTimeString},
    {"Meridian_GetMenuArea", api::GetMenuArea},
    {"Meridian_GetScreenSize", api::GetScreenSize},
    {"Meridian_GetListHeight", api::GetListHeight},
    {"Meridian_GetMousePosition", api::GetMousePosition},
    {"Meridian_IsMenuOnStack", api::IsMenuOnStack},
    {"Meridian_TextEditHasFocus", api::TextEditHasFocus},
    {"Meridian_InstanceAnimation", api::InstanceAnimation},
    {"Meridian_DestroyAnimation", api::DestroyAnimation},
    {"Meridian_SetHighlightColors", api::SetHighlightColors},
    {"Meridian_CanCloudSave", nullptr},
    {"Meridian_RandomNumber", api::RandomNumber},
    {"Meridian_GetContentHeight", api::GetContentHeight},
    {"Meridian_GetScriptVarInt", api::GetScriptVarInt},
    {"Meridian_StartItemCapture", api::StartItemCapture},
    {"Meridian_StopItemCapture", api::StopItemCapture},
    {"Meridian_SetToken", api::SetToken},
    {"Meridian_GetSelectedCharacterName", nullptr},
    {"Meridian_GetTransitionInProgress", api::GetTransitionInProgress},
    {"Meridian_IsPlayerMoving", nullptr},
    {"Meridian_ClickItem", api::ClickItem},
    {"Meridian_ClickObjectInWorld", api::ClickObjectInWorld},
    {"Meridian_ClickScreen", api::ClickScreen},
    {"Meridian_ClickWorldAt", api::ClickWorldAt},
    {"Meridian_EnterEdit", api::EnterEdit},
    {"Meridian_HoverMouseOver", api::HoverMouseOver},
    {"Meridian_HoverMouseOverObject", api::HoverMouseOverObject},
    {"Meridian_LookAtObjectInWorld", api::LookAtObjectInWorld},
    {"Meridian_ScrollLists", api::ScrollLists},
    {"Meridian_SelectDialogueOption", api::SelectDialogueOption},
    {"Meridian_SelectListItem", api::SelectListItem},
    {"Meridian_FindItemWithBam", api::FindItemWithBam},
    {"Meridian_FindItemWithText", api::FindItemWithText},
    {"Meridian_GetMenuItemByName", api::GetMenuItemByName},
    {"Meridian_GetCurrentScreenName", api::GetCurrentScreenName},
    {"Meridian_PressKeyboardButton", api::PressKeyboardButton},
    {"Meridian_IsItemEnabled", api::IsItemEnabled},
    {"Meridian_GetInCutsceneMode", api::GetInCutsceneMode},
    {"Meridian_GetCurrentMovie", api::GetCurrentMovie},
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
    lua_pushcfunction(L, entry.function != nullptr ? entry.function : vortan::AnsweredAbove);
    lua_setglobal(L, entry.name);
  }
}

