// The binding module's members whose generated code would not keep the bindings' promises, under the generated names.
//
// tolua_post.py replaces each generated function named here by a
// declaration, so the generated open function registers these in their
// places. Every one follows the generated wrappers' form: the checks in
// argument order, "#ferror in function '<name>'." for a failed check, the
// invalid-self text for a null self, then the call. tolua_error does not
// return (it raises a Lua error), so nothing with a destructor is alive at
// a check.
#include <SDL.h>

#include <string>

#include "render/draw/Video.h"
#include "scripting/bindings/Bindings_local.h"

namespace {

// Self is argument 1, of class `type`, and nothing follows argument `last`.
void* CheckedSelf(lua_State* L, const char* type, int last, const char* error, const char* invalidSelf) {
  tolua_Error err;
  if (!tolua_isusertype(L, 1, type, 0, &err) || !tolua_isnoobj(L, last + 1, &err)) tolua_error(L, error, &err);
  void* self = tolua_tousertype(L, 1, nullptr);
  if (self == nullptr) tolua_error(L, invalidSelf, nullptr);
  return self;
}

#define VORTAN_SELF(Class, name, last)                                                                            \
  static_cast<Class*>(CheckedSelf(tolua_S, #Class, last, "#ferror in function '" name "'.",                     \
                                  "invalid 'self' in function '" name "'"))

// A `new` on the class table: argument 1 is the table itself, nothing after.
void CheckNew(lua_State* L, const char* type) {
  tolua_Error err;
  if (!tolua_isusertable(L, 1, type, 0, &err) || !tolua_isnoobj(L, 2, &err))
    tolua_error(L, "#ferror in function 'new'.", &err);
}

}  // namespace

// ---- CLUAConsole, CLUACheats: new keeps the object for the whole run ----

int tolua_VortanLUA_CLUAConsole_new00(lua_State* tolua_S) {
  CheckNew(tolua_S, "CLUAConsole");
  tolua_pushusertype(tolua_S, vortan::NewConsoleObject(), "CLUAConsole");
  return 1;
}

int tolua_VortanLUA_CLUACheats_new00(lua_State* tolua_S) {
  CheckNew(tolua_S, "CLUACheats");
  tolua_pushusertype(tolua_S, vortan::NewCheatsObject(), "CLUACheats");
  return 1;
}

// Exec runs its file on the state that called it.
int tolua_VortanLUA_CLUAConsole_Exec00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "CLUAConsole", 0, &err) || !tolua_isstring(tolua_S, 2, 0, &err) ||
      !tolua_isnoobj(tolua_S, 3, &err))
    tolua_error(tolua_S, "#ferror in function 'Exec'.", &err);
  auto* self = static_cast<CLUAConsole*>(tolua_tousertype(tolua_S, 1, nullptr));
  const char* file = tolua_tostring(tolua_S, 2, nullptr);
  if (self == nullptr) tolua_error(tolua_S, "invalid 'self' in function 'Exec'", nullptr);
  self->Exec(tolua_S, file);
  return 0;
}

// PickDialog takes any one Lua value as the replies' table.
int tolua_VortanLUA_CLUAConsole_PickDialog00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "CLUAConsole", 0, &err) || !tolua_isvalue(tolua_S, 2, 0, &err) ||
      !tolua_isnoobj(tolua_S, 3, &err))
    tolua_error(tolua_S, "#ferror in function 'PickDialog'.", &err);
  auto* self = static_cast<CLUAConsole*>(tolua_tousertype(tolua_S, 1, nullptr));
  if (self == nullptr) tolua_error(tolua_S, "invalid 'self' in function 'PickDialog'", nullptr);
  self->PickDialog(tolua_S, 2);
  return 0;
}

// ---- CKestra ----

// Every renderer of this program answers as the one the menus ask about.
int tolua_VortanLUA_CKestra_HasDirectX00(lua_State* tolua_S) {
  (void)VORTAN_SELF(CKestra, "HasDirectX", 1);
  tolua_pushboolean(tolua_S, 1);
  return 1;
}

// ---- CVortanKestra ----

// The value is checked and read; the brightness it once limited is gone.
int tolua_VortanLUA_CVortanKestra_SetDisableBrightest00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "CVortanKestra", 0, &err) || !tolua_isnumber(tolua_S, 2, 0, &err) ||
      !tolua_isnoobj(tolua_S, 3, &err))
    tolua_error(tolua_S, "#ferror in function 'SetDisableBrightest'.", &err);
  if (tolua_tousertype(tolua_S, 1, nullptr) == nullptr)
    tolua_error(tolua_S, "invalid 'self' in function 'SetDisableBrightest'", nullptr);
  (void)vortan::bind::ToI32(tolua_S, 2, 0);
  return 0;
}

int tolua_VortanLUA_CVortanKestra_GetObjectGame00(lua_State* tolua_S) {
  CVortanKestra* self = VORTAN_SELF(CVortanKestra, "GetObjectGame", 1);
  tolua_pushusertype(tolua_S, self->m_pGame, "CMerGame");
  return 1;
}

int tolua_VortanLUA_CVortanKestra_GetSoundMixer00(lua_State* tolua_S) {
  CVortanKestra* self = VORTAN_SELF(CVortanKestra, "GetSoundMixer", 1);
  tolua_pushusertype(tolua_S, self->m_pSoundMixer, "CSoundMixer");
  return 1;
}

// Any screen (every bound screen is a CVortanEngine, so the CWarp that Lua
// names is one); nil leaves the active screen as it is.
int tolua_VortanLUA_CVortanKestra_SelectEngine00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertype(tolua_S, 1, "CVortanKestra", 0, &err) || !tolua_isusertype(tolua_S, 2, "CWarp", 0, &err) ||
      !tolua_isnoobj(tolua_S, 3, &err))
    tolua_error(tolua_S, "#ferror in function 'SelectEngine'.", &err);
  auto* self = static_cast<CVortanKestra*>(tolua_tousertype(tolua_S, 1, nullptr));
  auto* screen = static_cast<CWarp*>(tolua_tousertype(tolua_S, 2, nullptr));
  if (self == nullptr) tolua_error(tolua_S, "invalid 'self' in function 'SelectEngine'", nullptr);
  if (screen != nullptr) self->SelectEngine(static_cast<CVortanEngine*>(screen));
  return 0;
}

int tolua_VortanLUA_CVortanKestra_GetActiveEngine00(lua_State* tolua_S) {
  CVortanKestra* self = VORTAN_SELF(CVortanKestra, "GetActiveEngine", 1);
  tolua_pushusertype(tolua_S, self->m_pActiveEngine, "CVortanEngine");
  return 1;
}

// The screen getters push the application's one screen of each kind. The
// box holds the screen's own address, which is also its CVortanEngine's
// and CWarp's (OneAddress.cpp checks that at compile time).
#define VORTAN_SCREEN_GETTER(Name, Class, member)                                    \
  int tolua_VortanLUA_CVortanKestra_##Name##00(lua_State* tolua_S) {                 \
    CVortanKestra* self = VORTAN_SELF(CVortanKestra, #Name, 1);                      \
    tolua_pushusertype(tolua_S, static_cast<Class*>(self->member), #Class);          \
    return 1;                                                                        \
  }
VORTAN_SCREEN_GETTER(GetEngineStart, CScreenStart, m_pStart)
VORTAN_SCREEN_GETTER(GetEngineCreateChar, CScreenCreateChar, m_pCreateChar)
VORTAN_SCREEN_GETTER(GetEngineCharacter, CScreenCharacter, m_pCharacter)
VORTAN_SCREEN_GETTER(GetEngineConnection, CScreenConnection, m_pConnection)
VORTAN_SCREEN_GETTER(GetEngineWizSpell, CScreenWizSpell, m_pWizSpell)
VORTAN_SCREEN_GETTER(GetEnginePriestSpell, CScreenPriestSpell, m_pPriestSpell)
VORTAN_SCREEN_GETTER(GetEngineWorld, CScreenWorld, m_pWorld)
VORTAN_SCREEN_GETTER(GetEngineMovies, CScreenMovies, m_pMovies)
VORTAN_SCREEN_GETTER(GetEngineMap, CScreenMap, m_pMap)
VORTAN_SCREEN_GETTER(GetEngineWorldMap, CScreenWorldMap, m_pWorldMap)
VORTAN_SCREEN_GETTER(GetEngineJournal, CScreenJournal, m_pJournal)
VORTAN_SCREEN_GETTER(GetEngineInventory, CScreenInventory, m_pInventory)
VORTAN_SCREEN_GETTER(GetEngineOptions, CScreenOptions, m_pOptions)
VORTAN_SCREEN_GETTER(GetEngineMultiPlayer, CScreenMultiPlayer, m_pMultiPlayer)
VORTAN_SCREEN_GETTER(GetEngineChapter, CScreenChapter, m_pChapter)
VORTAN_SCREEN_GETTER(GetEngineLoad, CScreenLoad, m_pLoad)
VORTAN_SCREEN_GETTER(GetEngineSave, CScreenSave, m_pSave)
VORTAN_SCREEN_GETTER(GetEngineStore, CScreenStore, m_pStore)
VORTAN_SCREEN_GETTER(GetEngineCreateParty, CScreenCreateParty, m_pCreateParty)
VORTAN_SCREEN_GETTER(GetEngineProjector, CVortanProjector, m_pProjector)
#undef VORTAN_SCREEN_GETTER

int tolua_VortanLUA_CVortanKestra_FullScreen00(lua_State* tolua_S) {
  CVortanKestra* self = VORTAN_SELF(CVortanKestra, "FullScreen", 1);
  SDL_Window* window = self->m_pVideo != nullptr ? self->m_pVideo->m_pWindow : nullptr;
  tolua_pushboolean(tolua_S, window != nullptr && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0);
  return 1;
}

// This program runs on neither phone system.
int tolua_VortanLUA_CVortanKestra_IsIOS00(lua_State* tolua_S) {
  (void)VORTAN_SELF(CVortanKestra, "IsIOS", 1);
  tolua_pushboolean(tolua_S, 0);
  return 1;
}

int tolua_VortanLUA_CVortanKestra_IsAndroid00(lua_State* tolua_S) {
  (void)VORTAN_SELF(CVortanKestra, "IsAndroid", 1);
  tolua_pushboolean(tolua_S, 0);
  return 1;
}

// Static: called on the class table. The text is copied into Lua before
// its temporary goes.
int tolua_VortanLUA_CVortanKestra_GetVersionString00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertable(tolua_S, 1, "CVortanKestra", 0, &err) || !tolua_isnoobj(tolua_S, 2, &err))
    tolua_error(tolua_S, "#ferror in function 'GetVersionString'.", &err);
  {
    const std::string text = CKestra::GetVersionString();
    lua_pushlstring(tolua_S, text.data(), text.size());
  }
  return 1;
}

// ---- g_pVortanKestra ----

// Only an application object may replace the program's pointer: nil (which
// the generated setter would store) and other values are refused and the
// pointer stays. The framework's own pointer names the same object.
int tolua_set_g_pVortanKestra_ptr(lua_State* tolua_S) {
  tolua_Error err;
  if (lua_isnil(tolua_S, 2) || !tolua_isusertype(tolua_S, 2, "CVortanKestra", 0, &err)) {
    if (lua_isnil(tolua_S, 2)) {
      err.index = 2;
      err.array = 0;
      err.type = "CVortanKestra";
    }
    tolua_error(tolua_S, "#vinvalid type in variable assignment.", &err);
  }
  auto* app = static_cast<CVortanKestra*>(tolua_tousertype(tolua_S, 2, nullptr));
  g_pVortanKestra = app;
  g_pKestra = app;
  return 0;
}

// ---- CGameOptions: the member's kind, not the field's C++ type, decides ----

namespace {

template <class Field>
void PushOption(lua_State* L, char kind, Field field) {
  switch (kind) {
    case 'B': tolua_pushboolean(L, field != 0); break;
    case 'U': tolua_pushnumber(L, static_cast<double>(static_cast<uint32_t>(field))); break;
    case 'W': tolua_pushnumber(L, static_cast<double>(static_cast<uint16_t>(field))); break;
    default: tolua_pushnumber(L, static_cast<double>(static_cast<int32_t>(field))); break;  // 'S', 'I'
  }
}

template <class Field>
void StoreOption(lua_State* L, char kind, Field& field) {
  tolua_Error err;
  const bool ok = kind == 'B' ? tolua_isboolean(L, 2, 0, &err) : tolua_isnumber(L, 2, 0, &err);
  if (!ok) tolua_error(L, "#vinvalid type in variable assignment.", &err);
  switch (kind) {
    case 'B': field = static_cast<Field>(lua_toboolean(L, 2) ? 1 : 0); break;
    case 'U':
    case 'S': field = static_cast<Field>(vortan::bind::TruncToU32(tolua_tonumber(L, 2, 0))); break;
    case 'W': field = static_cast<Field>(vortan::bind::TruncToU16(tolua_tonumber(L, 2, 0))); break;
    default: field = static_cast<Field>(vortan::bind::TruncToI32(tolua_tonumber(L, 2, 0))); break;  // 'I'
  }
}

CGameOptions* OptionsSelf(lua_State* L, const char* invalidSelf) {
  auto* self = static_cast<CGameOptions*>(tolua_tousertype(L, 1, nullptr));
  if (self == nullptr) tolua_error(L, invalidSelf, nullptr);
  return self;
}

}  // namespace

// (landed field, Lua name, kind)
#define VORTAN_GAME_OPTIONS(X) \
  X(m_gore, m_gore, U) \
  X(m_scrollSpeed, m_scrollSpeed, U) \
  X(m_displayVerbalText, m_displayVerbalText, U) \
  X(m_guiFeedBackLevel, m_guiFeedBackLevel, U) \
  X(m_nVolumeMusic, m_soundMusicVolume, U) \
  X(m_nVolumeSFX, m_soundFXVolume, U) \
  X(m_nVolumeVoices, m_soundDialogVolume, U) \
  X(m_nVolumeMovie, m_soundMovieVolume, U) \
  X(m_soundFootStepsOn, m_soundFootStepsOn, U) \
  X(m_soundVoicesNo, m_soundVoicesNo, U) \
  X(m_bTranslucentShadows, m_graphicsTranslucentShadows, U) \
  X(m_graphicsForceMirroringOff, m_graphicsForceMirroringOff, U) \
  X(m_graphicsTranslucentEffects, m_graphicsTranslucentEffects, U) \
  X(m_nTooltipDelay, m_toolTips, U) \
  X(m_nBoredTime, m_nBoredTime, U) \
  X(m_nCommandSoundsFrequency, m_nCommandSoundsFrequency, U) \
  X(m_bAlwaysDither, m_bAlwaysDither, U) \
  X(m_nKeyBoardScrollAmount, m_nKeyBoardScrollAmount, U) \
  X(m_nEffectTextLevel, m_nEffectTextLevel, U) \
  X(m_nTutorialState, m_nTutorialState, U) \
  X(m_nAttackSounds, m_nAttackSounds, U) \
  X(m_nAutoPauseState, m_nAutoPauseState, U) \
  X(m_bAutoPauseCenter, m_bAutoPauseCenter, U) \
  X(m_nDifficultyMultiplier, m_nDifficultyMultiplier, I) \
  X(m_nMPDifficultyMultiplier, m_nMPDifficultyMultiplier, I) \
  X(m_bInfravision, m_bInfravision, U) \
  X(m_bStupidQuickItemStuff, m_bStupidQuickItemStuff, U) \
  X(m_bWeatherEnabled, m_bWeatherEnabled, S) \
  X(m_bCheatsEnabled, m_bCheatsEnabled, S) \
  X(m_bEnvironmentalAudio, m_bEnvironmentalAudio, S) \
  X(m_bRestHealParty, m_bRestHealParty, S) \
  X(m_bTerrainHugging, m_bTerrainHugging, S) \
  X(m_bHPOverHead, m_bHPOverHead, S) \
  X(m_bDebugMode, m_bDebugMode, S) \
  X(m_bForceDialogPause, m_bForceDialogPause, S) \
  X(m_bUse3dAnimations, m_bUse3dAnimations, S) \
  X(m_bCriticalHitScreenShake, m_bCriticalHitScreenShake, S) \
  X(m_bHotkeysOnToolTips, m_bHotkeysOnToolTips, S) \
  X(m_bVeryLowPerformance, m_bVeryLowPerformance, S) \
  X(m_bDisplayExtraCombatInfo, m_bDisplayExtraCombatInfo, S) \
  X(m_nAreaEffectsDensity, m_nAreaEffectsDensity, W) \
  X(m_bDuplicateFloatingText, m_bDuplicateFloatingText, S) \
  X(m_bConfirmDialog, m_bConfirmDialog, B) \
  X(m_bRenderFrameTimes, m_bRenderFrameTimes, B) \
  X(m_bDisableCastingGlows, m_bDisableCastingGlows, S) \
  X(m_bLowMemSounds1, m_bLowMemSounds1, S) \
  X(m_bLowMemSounds2, m_bLowMemSounds2, S) \
  X(m_bDisableVEFVidCells, m_bDisableVEFVidCells, S) \
  X(m_bDisableDisplayText, m_bDisableDisplayText, S) \
  X(m_nAreaEffectsRefreshProb, m_nAreaEffectsRefreshProb, W)

#define VORTAN_OPTION_ACCESSORS(field, lua, kind)                                                            \
  int tolua_get_CGameOptions_CGameOptions_##field(lua_State* tolua_S) {                                     \
    CGameOptions* self = OptionsSelf(tolua_S, "invalid 'self' in accessing variable '" #lua "'");          \
    PushOption(tolua_S, #kind[0], self->field);                                                              \
    return 1;                                                                                                \
  }                                                                                                          \
  int tolua_set_CGameOptions_CGameOptions_##field(lua_State* tolua_S) {                                     \
    CGameOptions* self = OptionsSelf(tolua_S, "invalid 'self' in accessing variable '" #lua "'");          \
    StoreOption(tolua_S, #kind[0], self->field);                                                             \
    return 0;                                                                                                \
  }
VORTAN_GAME_OPTIONS(VORTAN_OPTION_ACCESSORS)
#undef VORTAN_OPTION_ACCESSORS

// ---- The game object, the action bar, the tooltips and the screens ----
//
// VORTAN_METHOD opens the wrapper of an instance method whose arguments
// after self have the kinds of `kinds` ('n' number, 's' string, 'b'
// boolean), checked in order, with nothing after them; `self` is the
// checked, non-null object.

namespace {

void* CheckedMethod(lua_State* L, const char* type, const char* kinds, const char* error, const char* invalidSelf) {
  tolua_Error err;
  bool ok = tolua_isusertype(L, 1, type, 0, &err) != 0;
  int index = 2;
  for (const char* k = kinds; ok && *k != '\0'; ++k, ++index) {
    switch (*k) {
      case 'n': ok = tolua_isnumber(L, index, 0, &err) != 0; break;
      case 's': ok = tolua_isstring(L, index, 0, &err) != 0; break;
      default: ok = tolua_isboolean(L, index, 0, &err) != 0; break;  // 'b'
    }
  }
  if (!ok || !tolua_isnoobj(L, index, &err)) tolua_error(L, error, &err);
  void* self = tolua_tousertype(L, 1, nullptr);
  if (self == nullptr) tolua_error(L, invalidSelf, nullptr);
  return self;
}

int32_t Int(lua_State* L, int index) { return vortan::bind::ToI32(L, index, 0); }
bool Bool(lua_State* L, int index) { return tolua_toboolean(L, index, 0) != 0; }
// A resource name from a Lua text: upper-cased, at most 8 characters; nil
// gives the empty name.
CResRef Name(lua_State* L, int index) { return CResRef(vortan::bind::ToText(L, index)); }

int PushBool(lua_State* L, bool value) {
  tolua_pushboolean(L, value ? 1 : 0);
  return 1;
}
int PushInt(lua_State* L, int32_t value) {
  tolua_pushnumber(L, static_cast<lua_Number>(value));
  return 1;
}
// A signed 32-bit product, wrapped as the field arithmetic wraps.
int32_t Times(int32_t value, int32_t factor) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(factor));
}

}  // namespace

#define VORTAN_METHOD(Class, Name, kinds)                                                                    \
  int tolua_VortanLUA_##Class##_##Name##00(lua_State* tolua_S) {                                            \
    auto* self = static_cast<Class*>(CheckedMethod(tolua_S, #Class, kinds, "#ferror in function '" #Name "'.", \
                                                   "invalid 'self' in function '" #Name "'"));              \
    (void)self;
#define VORTAN_END }

// CMerButtonArray: the bar's records, read here; an index outside the
// twelve buttons is no button.
VORTAN_METHOD(CMerButtonArray, GetButtonEnabled, "n")
  return PushBool(tolua_S, self->GetButtonEnabled(Int(tolua_S, 2)));
VORTAN_END
VORTAN_METHOD(CMerButtonArray, GetButtonType, "n")
  return PushInt(tolua_S, self->GetButtonType(Int(tolua_S, 2)));
VORTAN_END

// CMerGame
VORTAN_METHOD(CMerGame, SelectAll, "")
  return PushBool(tolua_S, self->SelectAll(true));
VORTAN_END
VORTAN_METHOD(CMerGame, GetPaletteSize, "n")
  return PushInt(tolua_S, CMerGame::GetPaletteSize(Int(tolua_S, 2)));
VORTAN_END
VORTAN_METHOD(CMerGame, RestParty, "")
  self->RestParty(255, 1, false, true, 0);
  return 0;
VORTAN_END
// In a session that this machine does not host.
VORTAN_METHOD(CMerGame, IsClient, "")
  return PushBool(tolua_S, g_pKestra != nullptr && g_pKestra->IsMultiplayer() && !g_pKestra->IsHosting());
VORTAN_END

// CMerToolTip: static, on the class table.
int tolua_VortanLUA_CMerToolTip_FormatTooltipPrefix00(lua_State* tolua_S) {
  tolua_Error err;
  if (!tolua_isusertable(tolua_S, 1, "CMerToolTip", 0, &err) || !tolua_isstring(tolua_S, 2, 0, &err) ||
      !tolua_isnumber(tolua_S, 3, 0, &err) || !tolua_isnumber(tolua_S, 4, 0, &err) || !tolua_isnoobj(tolua_S, 5, &err))
    tolua_error(tolua_S, "#ferror in function 'FormatTooltipPrefix'.", &err);
  {
    const CString prefix = CMerToolTip::FormatTooltipPrefix(CString(vortan::bind::ToText(tolua_S, 2)),
                                                            vortan::bind::ToI16(tolua_S, 3, 0),
                                                            vortan::bind::ToI16(tolua_S, 4, 0));
    tolua_pushstring(tolua_S, prefix.GetString() != nullptr ? prefix.GetString() : "");
  }
  return 1;
}

// CScreenWorld: the panels' rows and the flags are read here.
VORTAN_METHOD(CScreenWorld, GetTopContainerItem, "")
  return PushInt(tolua_S, Times(self->m_nContainerTopRow, 3));
VORTAN_END
VORTAN_METHOD(CScreenWorld, GetTopGroupItem, "")
  return PushInt(tolua_S, Times(self->m_nGroupTopRow, 2));
VORTAN_END
VORTAN_METHOD(CScreenWorld, GetPickPartyRemoveCharacterId, "")
  return PushInt(tolua_S, self->m_nPickPartyRemoveId);
VORTAN_END
VORTAN_METHOD(CScreenWorld, TogglePauseGame, "b")
  self->TogglePauseGame(Bool(tolua_S, 2) ? 1 : 0, 1, 0, 1, 0);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenWorld, CheckIfPaused, "")
  return PushBool(tolua_S, self->CheckIfPaused());
VORTAN_END
VORTAN_METHOD(CScreenWorld, GetInControlOfDialog, "")
  return PushBool(tolua_S, self->m_bInControlOfDialog != 0);
VORTAN_END
VORTAN_METHOD(CScreenWorld, GetHardPaused, "")
  return PushBool(tolua_S, self->GetHardPaused());
VORTAN_END

// CScreenStore
VORTAN_METHOD(CScreenStore, SetRoomType, "n")
  self->m_nRoomType = Int(tolua_S, 2);  // unchecked: the rooms panel shows types 1 to 4 only
  self->UpdateRentRoomPanel();
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenStore, GetGroupCost, "")
  tolua_pushnumber(tolua_S, static_cast<lua_Number>(self->GetGroupCost()));
  return 1;
VORTAN_END
VORTAN_METHOD(CScreenStore, GetStoreCost, "")
  tolua_pushnumber(tolua_S, static_cast<lua_Number>(self->GetStoreCost()));
  return 1;
VORTAN_END
VORTAN_METHOD(CScreenStore, GetSpellCost, "")
  return PushInt(tolua_S, self->m_nSpellCost);
VORTAN_END
VORTAN_METHOD(CScreenStore, GetIdentifyCost, "")
  return PushInt(tolua_S, self->m_nIdentifyCost);
VORTAN_END
VORTAN_METHOD(CScreenStore, GetRoomType, "")
  return PushInt(tolua_S, self->m_nRoomType);
VORTAN_END
VORTAN_METHOD(CScreenStore, GetStoreName, "")
  return PushInt(tolua_S, self->GetStoreName());
VORTAN_END
VORTAN_METHOD(CScreenStore, OpenBag, "s")
  self->OpenBag(Name(tolua_S, 2));
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenStore, IsDoneButtonClickable, "")
  return PushBool(tolua_S, true);
VORTAN_END
VORTAN_METHOD(CScreenStore, IsMainDoneButtonClickable, "")
  return PushBool(tolua_S, self->IsMainCancelButtonClickable());
VORTAN_END
VORTAN_METHOD(CScreenStore, IsCloseBagButtonClickable, "")
  return PushBool(tolua_S, self->m_pBag != nullptr);
VORTAN_END
VORTAN_METHOD(CScreenStore, IsContainer, "")
  return PushBool(tolua_S, self->IsContainer());
VORTAN_END
VORTAN_METHOD(CScreenStore, IsStealEnabled, "")
  return PushBool(tolua_S, self->IsStealEnabled());
VORTAN_END
VORTAN_METHOD(CScreenStore, UpdateStealPanel, "")
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenStore, UpdateDonatePanel, "")
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenStore, IsSpriteOrderable, "")
  return PushBool(tolua_S, CScreenInventory::IsSpriteOrderable(*self));
VORTAN_END

// The spellbooks: names become resource names; the level is read here.
VORTAN_METHOD(CScreenWizSpell, SequenceSpell, "ss")
  return PushBool(tolua_S, self->SequenceSpell(Name(tolua_S, 2), Name(tolua_S, 3)));
VORTAN_END
VORTAN_METHOD(CScreenWizSpell, UnSequenceSpell, "ss")
  return PushBool(tolua_S, self->UnSequenceSpell(Name(tolua_S, 2), Name(tolua_S, 3)));
VORTAN_END
VORTAN_METHOD(CScreenWizSpell, EraseKnownSpell, "s")
  self->EraseKnownSpell(Name(tolua_S, 2));
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenWizSpell, GetSpellLevel, "")
  return PushInt(tolua_S, self->m_nSpellLevel);
VORTAN_END
VORTAN_METHOD(CScreenPriestSpell, GetSpellLevel, "")
  return PushInt(tolua_S, self->m_nSpellLevel);
VORTAN_END

// CScreenWorldMap
VORTAN_METHOD(CScreenWorldMap, StartWorldMap, "n")
  self->StartWorldMap(Int(tolua_S, 2), 8, 0);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenWorldMap, IsTravelButtonVisible, "")
  return PushBool(tolua_S, self->m_nMode == 1);
VORTAN_END
VORTAN_METHOD(CScreenWorldMap, IsTravelButtonClickable, "")
  return PushBool(tolua_S, self->m_nSelectedArea != -1 && self->m_bSelectedHasRoute != 0);
VORTAN_END

// CScreenInventory
VORTAN_METHOD(CScreenInventory, IsMultiPlayerViewable, "")
  return PushBool(tolua_S, self->m_bMultiPlayerViewable != 0);
VORTAN_END
VORTAN_METHOD(CScreenInventory, IsSpriteOrderable, "")
  return PushBool(tolua_S, CScreenInventory::IsSpriteOrderable(*self));
VORTAN_END

// CScreenChapter: replay is offered outside a session.
VORTAN_METHOD(CScreenChapter, IsReplayButtonClickable, "")
  return PushBool(tolua_S, g_pKestra == nullptr || !g_pKestra->IsMultiplayer());
VORTAN_END

// CScreenCharacter: the smart-script options 1..11; an index outside them is
// ignored on write and false on read.
VORTAN_METHOD(CScreenCharacter, SetTempSmartScriptLocal, "nb")
  const int32_t index = Int(tolua_S, 2);
  if (index >= 1 && index < CScreenCharacter::kTempSmartScriptFlags)
    self->m_tempSmartScriptFlags[index] = Bool(tolua_S, 3) ? 1 : 0;
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenCharacter, GetTempSmartScriptLocal, "n")
  const int32_t index = Int(tolua_S, 2);
  return PushBool(tolua_S, index >= 1 && index < CScreenCharacter::kTempSmartScriptFlags &&
                               self->m_tempSmartScriptFlags[index] != 0);
VORTAN_END
VORTAN_METHOD(CScreenCharacter, IsMultiPlayerModifyable, "")
  return PushBool(tolua_S, self->m_bMultiPlayerModifiable != 0);
VORTAN_END

// CScreenCreateChar
VORTAN_METHOD(CScreenCreateChar, GetEngineState, "")
  return PushInt(tolua_S, self->GetScreenMode());
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, IsDoneButtonClickable, "")
  return PushBool(tolua_S, self->IsDoneButtonClickable(0));
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, GetCurrentStep, "")
  return PushInt(tolua_S, self->m_nCurrentStep);
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, IncCurrentPortrait, "")
  self->IncCurrentPortrait(0);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, DecCurrentPortrait, "")
  self->DecCurrentPortrait(0);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, GetCurrentPortrait, "")
  const char* portrait = self->GetCurrentPortrait(0, 'L');
  tolua_pushstring(tolua_S, portrait != nullptr ? portrait : "");
  return 1;
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, HasMoreMageLevels, "")
  return PushBool(tolua_S, self->HasMoreMageLevels());
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, IsHighLevelAbilitiesButtonClickable, "")
  return PushBool(tolua_S, self->IsHighLevelAbilitiesButtonClickable());
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, GetImportState, "")
  return PushInt(tolua_S, self->m_nImportState);
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, SetSpriteId, "n")
  self->m_nSpriteId = Int(tolua_S, 2);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenCreateChar, SetEngineState, "n")
  self->m_nEngineState = Int(tolua_S, 2);
  return 0;
VORTAN_END

// The front end: the state is read through the screen's own state query
// and written straight into its field; the lobby's slots likewise.
VORTAN_METHOD(CScreenStart, GetEngineState, "")
  return PushInt(tolua_S, self->GetScreenMode());
VORTAN_END
VORTAN_METHOD(CScreenStart, SetEngineState, "n")
  self->m_nEngineState = Int(tolua_S, 2);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenOptions, SetEngineState, "n")
  self->m_nEngineState = Int(tolua_S, 2);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenMultiPlayer, SetModifiedCharacterSlot, "n")
  self->m_nModifiedCharacterSlot = Int(tolua_S, 2);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenMultiPlayer, SetCharacterSlot, "n")
  self->m_nCharacterSlot = Int(tolua_S, 2);
  return 0;
VORTAN_END
VORTAN_METHOD(CScreenMultiPlayer, GetEngineState, "")
  return PushInt(tolua_S, self->GetScreenMode());
VORTAN_END

#undef VORTAN_METHOD
#undef VORTAN_END
