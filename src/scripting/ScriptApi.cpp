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
    {"Meridian_FetchString", nullptr},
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
    {"Meridian_GetMaxChapterPage", nullptr},
    {"Meridian_Log", nullptr},
    {"Meridian_AddDLC", nullptr},
    {"Meridian_AddDLCContent", nullptr},
    {"Meridian_WriteINILine", Meridian_WriteINILine},
    {"Meridian_HighlightJournalButton", SharedNothing},
    {"Meridian_RequestMultiplayerGameDetails", nullptr},
    {"Meridian_JoinMultiplayerGame", nullptr},
    {"Meridian_GetPasswordRequired", nullptr},
    {"Meridian_PlayMovie", nullptr},
    {"Meridian_StopMovie", nullptr},
    {"Meridian_ShutdownGame", nullptr},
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
    {"Meridian_OnRest", nullptr},
    {"Meridian_GetPortraitTooltip", api::GetPortraitTooltip},
    {"Meridian_SwapWithAppearance", nullptr},
    {"Meridian_GetNumCharacters", nullptr},
    {"Meridian_LaunchURL", nullptr},
    {"Meridian_UpdateLuaStats", nullptr},
    {"Meridian_GetArea", nullptr},
    {"Meridian_SetArea", nullptr},
    {"Meridian_GetOffset", nullptr},
    {"Meridian_SetOffset", nullptr},
    {"Meridian_LevelUp", nullptr},
    {"Meridian_CanLevelUp", nullptr},
    {"Meridian_ActivateRecord", nullptr},
    {"Meridian_FindUIItemByName", nullptr},
    {"Meridian_ScaleToText", nullptr},
    {"Meridian_PlaySound", nullptr},
    {"Meridian_DoFile", api::DoFile},
    {"Meridian_SetScrollTop", nullptr},
    {"Meridian_GetTimeString", nullptr},
    {"Meridian_GetMenuArea", nullptr},
    {"Meridian_GetScreenSize", nullptr},
    {"Meridian_GetListHeight", nullptr},
    {"Meridian_GetMousePosition", nullptr},
    {"Meridian_IsMenuOnStack", api::IsMenuOnStack},
    {"Meridian_TextEditHasFocus", nullptr},
    {"Meridian_InstanceAnimation", nullptr},
    {"Meridian_DestroyAnimation", nullptr},
    {"Meridian_SetHighlightColors", nullptr},
    {"Meridian_CanCloudSave", nullptr},
    {"Meridian_RandomNumber", nullptr},
    {"Meridian_GetContentHeight", nullptr},
    {"Meridian_GetScriptVarInt", nullptr},
    {"Meridian_StartItemCapture", nullptr},
    {"Meridian_StopItemCapture", nullptr},
    {"Meridian_SetToken", nullptr},
    {"Meridian_GetSelectedCharacterName", nullptr},
    {"Meridian_GetTransitionInProgress", nullptr},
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
    {"Meridian_GetCurrentScreenName", nullptr},
    {"Meridian_PressKeyboardButton", nullptr},
    {"Meridian_IsItemEnabled", nullptr},
    {"Meridian_GetInCutsceneMode", nullptr},
    {"Meridian_GetCurrentMovie", nullptr},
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
