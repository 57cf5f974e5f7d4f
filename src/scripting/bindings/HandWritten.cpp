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
