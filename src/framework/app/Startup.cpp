// The process context of start-up: the Lua state and its built-in chunks, the roots, the engine settings and the automation mode.
#include "framework/app/Startup.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>
#include <vector>

#include "framework/app/AutomationHooks.h"
#include "framework/core/LuaSandbox.h"
#include "framework/app/Options.h"
#include "framework/core/Log.h"
#include "framework/core/Paths.h"
#include "framework/resources/MappedFile.h"
#include "scripting/ScriptApi.h"

extern "C" {
int luaopen_lpeg(lua_State* L);
int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace {

const char kOptionsChunk[] =
    "options = {}\n"
    "function SetPrivateProfileString(section, key, value)\n"
    "  if options[section] == nil then options[section] = {} end\n"
    "  options[section][key] = value\n"
    "end\n";

const char kSectionChunk[] =
    "function getOptionsSection(sectionName, functionPointer, batton)\n"
    "  for index, section in pairs(options) do\n"
    "    if index == sectionName then\n"
    "      for key, value in pairs(section) do\n"
    "        Kestra_GetSectionCallback(functionPointer, key, value, batton)\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "end\n";

const char kLanguagesChunk[] =
    "languages = {}\n"
    "function setLanguageVisible(locale)\n"
    "  languages[locale] = {0, 0, locale}\n"
    "end\n";

// Loads text as one chunk and runs it protected; answers Lua's status and
// leaves the stack as it was.
int RunChunk(lua_State* L, const char* text, size_t length, const char* name) {
  int status = luaL_loadbufferx(L, text, length, name, "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
  if (status != LUA_OK) lua_pop(L, 1);
  return status;
}

// engine.lua runs in a state of its own: an installation names the program
// and its variant, and nothing it does reaches the options or the program's
// Lua state. A call that would set an option is answered with a log line.
int RefuseOptionFromInstallation(lua_State* L) {
  const char* section = lua_tostring(L, 1);
  const char* key = lua_tostring(L, 2);
  vortan::LogWarn("engine.lua: option \"%s\"/\"%s\" not set: options come from the user, not the installation",
                  section != nullptr ? section : "?", key != nullptr ? key : "?");
  return 0;
}

// The engine settings read from their own state, to be checked before use.
struct EngineSettings {
  bool hasName = false;
  std::string name;
  bool hasMode = false;
  double mode = 0;
  bool hasStandalone = false;
  bool standalone = false;
};

bool RunEngineFile(const std::vector<char>& text, EngineSettings& out) {
  lua_State* S = vortan::NewLuaState();
  if (S == nullptr) {
    vortan::LogError("engine.lua: cannot create a Lua state (out of memory)");
    return false;
  }
  lua_atpanic(S, LuaPanic);
  vortan::OpenDataLibraries(S);
  lua_pushcfunction(S, LuaPrint);
  vortan::SetGlobalRaw(S, "print");
  lua_pushcfunction(S, RefuseOptionFromInstallation);
  vortan::SetGlobalRaw(S, "SetPrivateProfileString");
  int status = luaL_loadbufferx(S, text.data(), text.size(), "@engine.lua", "t");
  if (status != LUA_OK) {
    const char* message = lua_tostring(S, -1);
    vortan::LogError("engine.lua: %s", message != nullptr ? message : "(error)");
  } else {
    status = vortan::CallProtected(S, 0, 0, "engine.lua", true);
  }
  if (status == LUA_OK) {
    vortan::GetGlobalRaw(S, "engine_name");
    if (lua_type(S, -1) == LUA_TSTRING || lua_type(S, -1) == LUA_TNUMBER) {
      size_t length = 0;
      const char* name = lua_tolstring(S, -1, &length);
      out.hasName = true;
      out.name.assign(name, length);
    }
    lua_pop(S, 1);
    vortan::GetGlobalRaw(S, "engine_mode");
    if (lua_isnumber(S, -1)) {
      out.hasMode = true;
      out.mode = lua_tonumber(S, -1);
    }
    lua_pop(S, 1);
    vortan::GetGlobalRaw(S, "standalone");
    if (lua_isboolean(S, -1)) {
      out.hasStandalone = true;
      out.standalone = lua_toboolean(S, -1) != 0;
    }
    lua_pop(S, 1);
  }
  vortan::CloseLuaState(S);
  return status == LUA_OK;
}

}  // namespace

int LuaPrint(lua_State* L) {
  int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    int type = lua_type(L, i);
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
      vortan::LogInfo("LPRINT: %s", lua_tostring(L, i));
    } else {
      vortan::LogInfo("Unable to convert arg %d a %s to string", i, lua_typename(L, type));
    }
  }
  return 0;
}

int LuaPanic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  vortan::LogError("LUA ERROR: %s", message != nullptr ? message : "(not a text)");
  return 0;
}

void LuaStartup() {
  lua_State* L = vortan::NewLuaState();
  vortan::SetLuaState(L, vortan::CloseLuaState);
  if (L == nullptr) {
    vortan::LogError("Lua: cannot create the state (out of memory)");
    return;
  }
  // Outside the automation mode, scripts from data must not reach files,
  // processes or native modules: io, os and package stay closed, and the
  // loaders take text only.
  vortan::OpenDataLibraries(L);
  lua_pushcfunction(L, LuaPrint);
  vortan::SetGlobalRaw(L, "print");
  lua_atpanic(L, LuaPanic);
  RunChunk(L, kOptionsChunk, sizeof kOptionsChunk - 1, "=options");
  lua_pushcfunction(L, Kestra_GetSectionCallback);
  vortan::SetGlobalRaw(L, "Kestra_GetSectionCallback");
  RunChunk(L, kSectionChunk, sizeof kSectionChunk - 1, "=section");
  RunChunk(L, kLanguagesChunk, sizeof kLanguagesChunk - 1, "=languages");
}

bool LoadEngineSettings() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return false;
  // Found as every installation file is: archives and language folders
  // before the loose file in the install root.
  CMappedFile file;
  if (!file.Open("install:/engine.lua")) {
    vortan::LogError("can't open engine.lua!!\n");
    vortan::LogError("Unable to initialize engine settings");
    return false;
  }
  const char* bytes = reinterpret_cast<const char*>(file.GetData());
  std::vector<char> text(bytes, bytes + file.GetLength());
  EngineSettings settings;
  if (!RunEngineFile(text, settings)) {
    vortan::LogError("Unable to initialize engine settings");
    return false;
  }
  // The name becomes a folder below the user's Documents folder: it must be
  // one plain folder name, or the options and saves could be written
  // anywhere the user can write.
  if (settings.hasName && !vortan::IsSafeFolderName(settings.name)) {
    vortan::LogError("engine.lua: engine_name is not one folder name; \"%s\" is used",
                     vortan::ApplicationName());
    settings.hasName = false;
  }
  if (settings.hasName) {
    vortan::SetApplicationName(settings.name.c_str());
    lua_pushlstring(L, settings.name.data(), settings.name.size());
    vortan::SetGlobalRaw(L, "engine_name");
  }
  if (settings.hasMode) {
    // Converted here, held to 32 bits: a huge or odd number must not reach
    // an undefined conversion.
    double mode = settings.mode;
    if (std::isnan(mode)) mode = 0;
    if (mode > INT32_MAX) mode = INT32_MAX;
    if (mode < INT32_MIN) mode = INT32_MIN;
    vortan::SetEngineMode(static_cast<int32_t>(mode));
    lua_pushinteger(L, vortan::EngineMode());
    vortan::SetGlobalRaw(L, "engine_mode");
  }
  if (settings.hasStandalone) {
    vortan::SetStandaloneFlag(settings.standalone ? 1 : 0);
    lua_pushboolean(L, settings.standalone);
    vortan::SetGlobalRaw(L, "standalone");
  }
  return true;
}

void TestHarnessStartup() {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  vortan::OpenAutomationLibraries(L, vortan::InstallRoot());
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_socket_core);
  lua_setfield(L, -2, "socket.core");
  lua_pushcfunction(L, luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  lua_pushcfunction(L, luaopen_lpeg);
  lua_setfield(L, -2, "lpeg");
  lua_pop(L, 2);
  static const char kIo[] = "io = {output = function() end}";
  static const char kOs[] = "os = {getenv = function(arg) return nil end}";
  RunChunk(L, kIo, sizeof kIo - 1, "=io");
  RunChunk(L, kOs, sizeof kOs - 1, "=os");
  vortan::RegisterAutomationHooks(L);

  std::string folder;
  std::string script;
  const char* root = getenv("CUCUMBER_TEST_ROOT");
  if (root != nullptr) {
    folder = std::string(root) + "/";
    script = std::string(root) + "/cucumber.lua";
  } else {
    std::string user = GetUserFolder().GetString();
    folder = user + "/tests/";
    script = user + "/tests/cucumber.lua";
  }
  // The folder is handed over as a value: its text never becomes code.
  lua_pushlstring(L, folder.data(), folder.size());
  vortan::SetGlobalRaw(L, "contentPath");
  int status = luaL_loadfilex(L, script.c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    if (message != nullptr) vortan::LogError("Error [%s]\n", message);
    lua_pop(L, 1);
  }
}

