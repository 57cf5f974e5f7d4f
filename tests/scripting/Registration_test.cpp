// The registration table: every name, its order, and the shared empty functions.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "scripting/ScriptApi.h"

namespace vortan::testing {
namespace {

// Checks what RegisterMeridianApi installs in a new Lua state: how many functions, under which
// names, in which order, and which names share one C function. The list below is the expected
// side, and its index is the registration index, so one test walks it in step with MeridianApiName
// while the other looks up single globals. The fixture holds only the standard libraries and the
// API, with no game, menu or application host set up. Adding, removing or moving a function means
// changing the list at the same position, and the literal 139 along with the length.
const std::vector<std::string>& ExpectedNames() {
  // Built on the first call and kept for the life of the process, so the reference handed out
  // stays valid in the loops that index it.
  static const std::vector<std::string> names = {
      "Meridian_FetchString",
      "Meridian_GetClockTicks",
      "Meridian_GetGameTicks",
      "Meridian_GetFrameCounter",
      "Meridian_PopMenu",
      "Meridian_PushMenu",
      "Meridian_TransitionMenu",
      "Meridian_SetBackground",
      "Meridian_SetOverlay",
      "Meridian_SetLanguage",
      "Meridian_StartKeybind",
      "Meridian_StopKeybind",
      "Meridian_GetINIValue",
      "Meridian_GetINIString",
      "Meridian_SetKey",
      "Meridian_SetINIValue",
      "Meridian_RemoveINIEntry",
      "Meridian_GetMaxChapterPage",
      "Meridian_Log",
      "Meridian_AddDLC",
      "Meridian_AddDLCContent",
      "Meridian_WriteINILine",
      "Meridian_HighlightJournalButton",
      "Meridian_RequestMultiplayerGameDetails",
      "Meridian_JoinMultiplayerGame",
      "Meridian_GetPasswordRequired",
      "Meridian_PlayMovie",
      "Meridian_StopMovie",
      "Meridian_ShutdownGame",
      "Meridian_SendChatMessage",
      "Meridian_LuaConsoleInput",
      "Meridian_UpdateStoreMainPanel",
      "Meridian_UpdateStoreRequesterPanel",
      "Meridian_UpdateInventoryRequesterPanel",
      "Meridian_UpdateCharacterRecordExportPanel",
      "Meridian_FocusTextEdit",
      "Meridian_UpdateCloudSaveState",
      "Meridian_SetCloudEnabled",
      "Meridian_GooglePlaySignedIn",
      "Meridian_SetGooglePlaySigninState",
      "Meridian_SignInOutButtonEnabled",
      "Meridian_GetFilesOfType",
      "Meridian_DisplayString",
      "Meridian_OnScriptItemSelect",
      "Meridian_OnCharacterItemSelect",
      "Meridian_OnCharacterImportItemSelect",
      "Meridian_OnSoundItemSelect",
      "Meridian_OnPortraitItemSelect",
      "Meridian_OnRemoveUserEntry",
      "Meridian_OnAddUserEntry",
      "Meridian_OnEditUserEntry",
      "Meridian_CloseEngine",
      "Meridian_ChangeOption",
      "Meridian_GetOption",
      "Meridian_SwapSlot",
      "Meridian_SwapWithPortrait",
      "Meridian_ActivateInventory",
      "Meridian_OpenInventoryContainer",
      "Meridian_SplitItemStack",
      "Meridian_OnPortraitLClick",
      "Meridian_OnPortraitRClick",
      "Meridian_OnPortraitDblClick",
      "Meridian_CheckItemIdentify",
      "Meridian_GetUseButtonText",
      "Meridian_OnUseButtonClick",
      "Meridian_GetSpellIdentifyEnabled",
      "Meridian_GetScrollIdentifyEnabled",
      "Meridian_OnSpellIdentify",
      "Meridian_OnScrollIdentify",
      "Meridian_SelectItemAbility",
      "Meridian_OnGroundPage",
      "Meridian_GetCurrentGroundPage",
      "Meridian_GetMaxGroundPage",
      "Meridian_SetHairColor",
      "Meridian_SetSkinColor",
      "Meridian_SetMajorColor",
      "Meridian_SetMinorColor",
      "Meridian_OnRest",
      "Meridian_GetPortraitTooltip",
      "Meridian_SwapWithAppearance",
      "Meridian_GetNumCharacters",
      "Meridian_LaunchURL",
      "Meridian_UpdateLuaStats",
      "Meridian_GetArea",
      "Meridian_SetArea",
      "Meridian_GetOffset",
      "Meridian_SetOffset",
      "Meridian_LevelUp",
      "Meridian_CanLevelUp",
      "Meridian_ActivateRecord",
      "Meridian_FindUIItemByName",
      "Meridian_ScaleToText",
      "Meridian_PlaySound",
      "Meridian_DoFile",
      "Meridian_SetScrollTop",
      "Meridian_GetTimeString",
      "Meridian_GetMenuArea",
      "Meridian_GetScreenSize",
      "Meridian_GetListHeight",
      "Meridian_GetMousePosition",
      "Meridian_IsMenuOnStack",
      "Meridian_TextEditHasFocus",
      "Meridian_InstanceAnimation",
      "Meridian_DestroyAnimation",
      "Meridian_SetHighlightColors",
      "Meridian_CanCloudSave",
      "Meridian_RandomNumber",
      "Meridian_GetContentHeight",
      "Meridian_GetScriptVarInt",
      "Meridian_StartItemCapture",
      "Meridian_StopItemCapture",
      "Meridian_SetToken",
      "Meridian_GetSelectedCharacterName",
      "Meridian_GetTransitionInProgress",
      "Meridian_IsPlayerMoving",
      "Meridian_ClickItem",
      "Meridian_ClickObjectInWorld",
      "Meridian_ClickScreen",
      "Meridian_ClickWorldAt",
      "Meridian_EnterEdit",
      "Meridian_HoverMouseOver",
      "Meridian_HoverMouseOverObject",
      "Meridian_LookAtObjectInWorld",
      "Meridian_ScrollLists",
      "Meridian_SelectDialogueOption",
      "Meridian_SelectListItem",
      "Meridian_FindItemWithBam",
      "Meridian_FindItemWithText",
      "Meridian_GetMenuItemByName",
      "Meridian_GetCurrentScreenName",
      "Meridian_PressKeyboardButton",
      "Meridian_IsItemEnabled",
      "Meridian_GetInCutsceneMode",
      "Meridian_GetCurrentMovie",
      "Meridian_TakeScreenshot",
      "Meridian_SetScreenSize",
      "Meridian_GetContainerItemDescription",
      "Meridian_GetGroupItemDescription",
      "Meridian_GetGroundItemDescription",
  };
  return names;
}

class RegistrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    // The test chunks call select, which comes from the base library; without this step they would
    // fail on a nil global.
    luaL_openlibs(L);
    RegisterMeridianApi(L);
  }
  void TearDown() override { lua_close(L); }
  // lua_tocfunction gives null for nil and for functions written in Lua, so a name that is missing
  // or bound to something else comes back as nullptr. The pointer is a plain C address and stays
  // good after the pop, which keeps the stack level.
  lua_CFunction Global(const std::string& name) {
    lua_getglobal(L, name.c_str());
    lua_CFunction f = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    return f;
  }
  lua_State* L = nullptr;
};

TEST_F(RegistrationTest, RegistersEveryNameInOrderAsACFunction) {
  // Has to stop the test on failure: the loop below runs to MeridianApiCount() and indexes the
  // list with an unchecked [], whose last valid index is 138.
  ASSERT_EQ(MeridianApiCount(), 139);
  for (int i = 0; i < MeridianApiCount(); ++i) {
    // Stops at the first mismatch, because one inserted or dropped name shifts all that follow and
    // would repeat the same failure down the list.
    ASSERT_EQ(MeridianApiName(i), ExpectedNames()[size_t(i)]) << i;
    // The name table and the globals are separate results of registration, so a right name at the
    // right index does not yet show that Lua can call it.
    EXPECT_NE(Global(ExpectedNames()[size_t(i)]), nullptr) << ExpectedNames()[size_t(i)];
  }
  // The valid indexes are 0 to 138; one past the end and a negative index both have to give null,
  // not a neighbouring entry.
  EXPECT_EQ(MeridianApiName(139), nullptr);
  EXPECT_EQ(MeridianApiName(-1), nullptr);
}

TEST_F(RegistrationTest, TheFiveEmptyNamesShareTwoFunctionsAndAnswerNothing) {
  // Functions are compared by address: two names with equal pointers run the same C function.
  const lua_CFunction store = Global("Meridian_UpdateStoreMainPanel");
  const lua_CFunction shared = Global("Meridian_HighlightJournalButton");
  EXPECT_EQ(Global("Meridian_UpdateStoreRequesterPanel"), store);
  EXPECT_EQ(Global("Meridian_UpdateInventoryRequesterPanel"), shared);
  EXPECT_EQ(Global("Meridian_OnPortraitItemSelect"), shared);
  // The two groups do the same nothing yet must remain two functions. A linker set to fold
  // identical function bodies into one address would make this check fail.
  EXPECT_NE(store, shared);
  for (const char* name : {"Meridian_UpdateStoreMainPanel", "Meridian_UpdateStoreRequesterPanel",
                           "Meridian_UpdateInventoryRequesterPanel", "Meridian_HighlightJournalButton",
                           "Meridian_OnPortraitItemSelect"}) {
    // select('#', f()) counts the values f returns, so it tells no result (0) from a single nil
    // (1). The chunk returns two counts, one for a call without arguments and one for a call with
    // six of mixed types, the last being NaN.
    const std::string code = std::string("return select('#', ") + name + "()), select('#', " + name +
                             "(1, 'x', {}, nil, true, 0/0))";
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
    // Index -2 is the count of the call without arguments, -1 that of the call with six.
    EXPECT_EQ(lua_tointeger(L, -2), 0) << name;
    EXPECT_EQ(lua_tointeger(L, -1), 0) << name;
    // Drops both counts so that results do not pile up on the stack from name to name.
    lua_settop(L, 0);
  }
}

}  // namespace
}  // namespace vortan::testing
