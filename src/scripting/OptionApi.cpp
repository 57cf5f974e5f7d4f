// The options menus' Lua functions: options file values, game options, key bindings, language, highlight colours and the window.
#include <lua.hpp>

#include <cctype>
#include <cstdio>
#include <string>

#include "framework/core/AppHost.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/Log.h"
#include "framework/core/Options.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/TalkTableResources.h"
#include "game/MerGame.h"
#include "scripting/ApiArgs.h"
#include "scripting/MeridianApi_local.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuTable.h"

namespace vortan::api {

namespace {

constexpr int32_t kKeySlots = 500;

// A language code names a folder and the resource "L_<code>": only short
// codes of letters, digits, '_' and '-' can do neither harm nor surprise.
bool IsLanguageCode(const char* code) {
  if (code == nullptr) return false;
  size_t n = 0;
  for (; code[n] != '\0'; ++n) {
    const unsigned char c = static_cast<unsigned char>(code[n]);
    if (n >= 16 || !(std::isalnum(c) || c == '_' || c == '-')) return false;
  }
  return n > 0;
}

}  // namespace

// Meridian_GetINIValue(section, key, default): the value's leading integer,
// or the default when section or key holds nothing. Without a section or
// key text there is nothing to look up: no values.
int GetINIValue(lua_State* L) {
  const char* section = String(L, 1);
  const char* key = String(L, 2);
  if (section == nullptr || key == nullptr) return 0;
  PushInt(L, GetOptionInt(section, key, Int(L, 3)));
  return 1;
}

// Meridian_GetINIString(section, key, default): the value's whole text, or
// the default's (the empty text without one).
int GetINIString(lua_State* L) {
  const char* section = String(L, 1);
  const char* key = String(L, 2);
  if (section == nullptr || key == nullptr) return 0;
  const std::string_view fallback = StringOrEmpty(L, 3);
  if (const char* value = GetOptionRaw(section, key)) {
    lua_pushstring(L, value);
  } else {
    lua_pushlstring(L, fallback.data(), fallback.size());
  }
  return 1;
}

// Meridian_SetINIValue(section, key, value): a string or number is stored
// as its text; any other value removes the entry.
int SetINIValue(lua_State* L) {
  const char* section = String(L, 1);
  const char* key = String(L, 2);
  if (section == nullptr || key == nullptr) return 0;
  if (const char* value = String(L, 3)) {
    SetOptionString(section, key, value);
  } else {
    RemoveOption(section, key);
    SetOptionsChanged(true);
  }
  return 0;
}

int RemoveINIEntry(lua_State* L) {
  const char* section = String(L, 1);
  const char* key = String(L, 2);
  if (section != nullptr && key != nullptr) RemoveOption(section, key);
  return 0;
}

// Meridian_GetOption(id, group): the control's value; without a game the id.
int GetOption(lua_State* L) {
  const int32_t id = Int(L, 1);
  const int32_t group = Int(L, 2);
  CMerGame* game = GetGame();
  PushInt(L, game != nullptr ? game->m_options.GetOptionValue(id, group) : id);
  return 1;
}

// Meridian_ChangeOption(id, value, group): a check box passes a boolean, a
// slider a number that is rounded (half to even), not cut.
int ChangeOption(lua_State* L) {
  const int32_t id = Int(L, 1);
  const int32_t value = RoundedInt(L, 2);
  const int32_t group = Int(L, 3);
  if (CMerGame* game = GetGame()) game->m_options.ChangeOptionValue(id, value, group);
  return 0;
}

// Meridian_SetKey(key, slot): the menus number the slots from 1; a slot
// outside the table is ignored.
int SetKey(lua_State* L) {
  const int32_t key = Int(L, 1);
  const int32_t slot = Int(L, 2);
  if (slot < 1 || slot > kKeySlots) return 0;
  if (CMerGame* game = GetGame()) game->SetKeyBinding(key, slot - 1);
  return 0;
}

// The next key press goes to the key-binding menu (setKey) instead of
// its usual handler.
int StartKeybind(lua_State*) {
  ui::InputState().keyBinding = true;
  return 0;
}

int StopKeybind(lua_State*) {
  ui::InputState().keyBinding = false;
  return 0;
}

// Meridian_SetLanguage(code, subtitles): the option, the language's
// resource folders, the talk tables, the language's translation table
// "L_<code>" and every menu text, in that order.
int SetLanguage(lua_State* L) {
  const char* code = String(L, 1);
  if (!IsLanguageCode(code)) {
    LogWarn("Meridian_SetLanguage: \"%s\" is not a language code", code != nullptr ? code : "");
    return 0;
  }
  const std::string language(code);
  const int32_t subtitles = Int(L, 2);
  SetOptionString(kLanguageSection, kLanguageKey, language.c_str());
  SetOptionString("Program Options", "Display Subtitles", std::to_string(subtitles).c_str());
  GetAppHost().SetDisplaySubtitles(subtitles != 0);
  dimmSetLanguage(language.c_str());
  if (CTalkTable* table = ApplicationTalkTable()) OpenTalkTables(*table);
  RunLuaFile(L, ("L_" + language).c_str());
  ui::TranslateMenuTexts();
  return 0;
}

// Twelve components, three colours of red, green, blue, alpha; each keeps
// its low 8 bits.
int SetHighlightColors(lua_State* L) {
  uint32_t colors[3] = {};
  for (int c = 0; c < 3; ++c) {
    for (int k = 0; k < 4; ++k) colors[c] |= (uint32_t(Int(L, 1 + c * 4 + k)) & 0xFFu) << (8 * k);
  }
  ui::SetHighlightColors(colors[0], colors[1], colors[2]);
  return 0;
}

int GetScreenSize(lua_State* L) {
  PushInt(L, g_nVirtualWidth);
  PushInt(L, g_nVirtualHeight);
  return 2;
}

int SetScreenSize(lua_State* L) {
  const int32_t width = Int(L, 1);
  const int32_t height = Int(L, 2);
  LogInfo("Changing resolution to: %d, %d", width, height);
  GetAppHost().SetWindowSize(width, height);
  return 0;
}

int CloseEngine(lua_State*) {
  GetAppHost().SwitchToWorldScreen();
  return 0;
}

int ShutdownGame(lua_State*) {
  AppHost& host = GetAppHost();
  if (host.IsMultiplayer()) host.LogoutSession();
  host.ExitProgram();
  return 0;
}

}  // namespace vortan::api
