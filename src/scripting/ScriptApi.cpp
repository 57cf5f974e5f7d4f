// The script API's registration table, the shared empty functions and the console's stand-in.
#include "scripting/ScriptApi.h"

#include <lua.hpp>

#include "framework/core/Log.h"
#include "render/image/VideoHelpers.h"
#include "scripting/MeridianApi_local.h"

namespace vortan {

namespace api {

int SetOverlay(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  LogInfo("Meridian_SetOverlay: %s", name != nullptr ? name : "nil");
  lua_pushvalue(L, 1);
  lua_setglobal(L, "currentOverlayMenuName");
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
    {"Meridian_FetchString", api::FetchString},
    {"Meridian_GetClockTicks", nullptr},
    {"Meridian_GetGameTicks", nullptr},
    {"Meridian_GetFrameCounter", nullptr},
    {"Meridian_PopMenu", api::PopMenu},
    {"Meridian_PushMenu", api::PushMenu},
    {"Meridian_TransitionMenu", nullptr},
    {"Meridian_SetBackground", nullptr},
    {"Meridian_SetOverlay", api::SetOverlay},
    {"Meridian_SetLanguage", nullptr},
    {"Meridian_StartKeybind", nullptr},
    {"Meridian_StopKeybind", nullptr},
    {"Meridian_GetINIValue", nullptr},
    {"Meridian_GetINIString", nullptr},
    {"Meridian_SetKey", api::SetKey},
    {"Meridian_SetINIValue", nullptr},
    {"Meridian_RemoveINIEntry", nullptr},
    {"Meridian_GetMaxChapterPage", api::GetMaxChapterPage},
    {"Meridian_Log", nullptr},
    {"Meridian_AddDLC", nullptr},
    {"Meridian_AddDLCContent", nullptr},
    {"Meridian_WriteINILine", Meridian_WriteINILine},
    {"Meridian_HighlightJournalButton", SharedNothing},
    {"Meridian_RequestMultiplayerGameDetails", nullptr},
    {"Meridian_JoinMultiplayerGame", nullptr},
    {"Meridian_GetPasswordRequired", nullptr},
    {"Meridian_PlayMovie", api::PlayMovie},
    {"Meridian_StopMovie", api::StopMovie},
    {"Meridian_ShutdownGame", nullptr},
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
    {"Meridian_CloseEngine", nullptr},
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
    {"Meridian_LaunchURL", nullptr},
    {"Meridian_UpdateLuaStats", nullptr},
    {"Meridian_GetArea", api::GetArea},
    {"Meridian_SetArea", api::SetArea},
    {"Meridian_GetOffset", nullptr},
    {"Meridian_SetOffset", nullptr},
    {"Meridian_LevelUp", nullptr},
    {"Meridian_CanLevelUp", nullptr},
    {"Meridian_ActivateRecord", nullptr},
    {"Meridian_FindUIItemByName", api::FindUIItemByName},
    {"Meridian_ScaleToText", api::ScaleToText},
    {"Meridian_PlaySound", api::PlaySound},
    {"Meridian_DoFile", api::DoFile},
    {"Meridian_SetScrollTop", api::SetScrollTop},
    {"Meridian_GetTimeString", api::GetTimeString},
    {"Meridian_GetMenuArea", nullptr},
    {"Meridian_GetScreenSize", nullptr},
    {"Meridian_GetListHeight", api::GetListHeight},
    {"Meridian_GetMousePosition", api::GetMousePosition},
    {"Meridian_IsMenuOnStack", api::IsMenuOnStack},
    {"Meridian_TextEditHasFocus", api::TextEditHasFocus},
    {"Meridian_InstanceAnimation", api::InstanceAnimation},
    {"Meridian_DestroyAnimation", api::DestroyAnimation},
    {"Meridian_SetHighlightColors", nullptr},
    {"Meridian_CanCloudSave", nullptr},
    {"Meridian_RandomNumber", nullptr},
    {"Meridian_GetContentHeight", api::GetContentHeight},
    {"Meridian_GetScriptVarInt", api::GetScriptVarInt},
    {"Meridian_StartItemCapture", api::StartItemCapture},
    {"Meridian_StopItemCapture", api::StopItemCapture},
    {"Meridian_SetToken", api::SetToken},
    {"Meridian_GetSelectedCharacterName", nullptr},
    {"Meridian_GetTransitionInProgress", nullptr},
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
    {"Meridian_GetCurrentScreenName", nullptr},
    {"Meridian_PressKeyboardButton", api::PressKeyboardButton},
    {"Meridian_IsItemEnabled", api::IsItemEnabled},
    {"Meridian_GetInCutsceneMode", api::GetInCutsceneMode},
    {"Meridian_GetCurrentMovie", api::GetCurrentMovie},
    {"Meridian_TakeScreenshot", api::TakeScreenshot},
    {"Meridian_SetScreenSize", nullptr},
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
