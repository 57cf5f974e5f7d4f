// The process context of start-up: the Lua state and its built-in chunks, the roots, the engine settings and the automation mode.
#include "framework/app/Startup.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

#include "framework/app/AutomationHooks.h"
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

struct ProcessContext {
  lua_State* lua = nullptr;
  std::string applicationName = vortan::kDefaultApplicationName;
  int32_t engineMode = 0;
  uint8_t standalone = 0;
};

ProcessContext g_process;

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

// Scripts from data reach the chunk loaders of the base library too; a
// precompiled chunk can break the interpreter, so they load text only.
const char kTextOnlyChunk[] =
    "local rawload, rawloadfile = load, loadfile\n"
    "function load(chunk, name, mode, ...)\n"
    "  if select('#', ...) > 0 then return rawload(chunk, name, 't', ...) end\n"
    "  return rawload(chunk, name, 't')\n"
    "end\n"
    "function loadfile(filename, mode, ...)\n"
    "  if select('#', ...) > 0 then return rawloadfile(filename, 't', ...) end\n"
    "  return rawloadfile(filename, 't')\n"
    "end\n"
    "function dofile(filename)\n"
    "  local chunk = assert(loadfile(filename))\n"
    "  return chunk()\n"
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

void OpenLibrary(lua_State* L, const char* name, lua_CFunction open) {
  luaL_requiref(L, name, open, 1);
  lua_pop(L, 1);
}

}  // namespace

namespace vortan {

lua_State* LuaState() { return g_process.lua; }
const char* ApplicationName() { return g_process.applicationName.c_str(); }
void SetApplicationName(const char* name) { g_process.applicationName = name != nullptr ? name : ""; }
int32_t EngineMode() { return g_process.engineMode; }
void SetEngineMode(int32_t mode) { g_process.engineMode = mode; }
uint8_t StandaloneFlag() { return g_process.standalone; }

void ComputeRoots() { ComputeRoots(g_process.applicationName); }

void ResetProcessContext() {
  if (g_process.lua != nullptr) lua_close(g_process.lua);
  g_process = ProcessContext();
  ClearRoots();
  SetOptionsChanged(false);
}

}  // namespace vortan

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
  if (g_process.lua != nullptr) lua_close(g_process.lua);
  lua_State* L = luaL_newstate();
  g_process.lua = L;
  if (L == nullptr) {
    vortan::LogError("Lua: cannot create the state (out of memory)");
    return;
  }
  OpenLibrary(L, "_G", luaopen_base);
  lua_register(L, "print", LuaPrint);
  OpenLibrary(L, LUA_TABLIBNAME, luaopen_table);
  OpenLibrary(L, LUA_STRLIBNAME, luaopen_string);
  OpenLibrary(L, LUA_BITLIBNAME, luaopen_bit32);
  OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math);
  OpenLibrary(L, LUA_DBLIBNAME, luaopen_debug);
  // Outside the automation mode, scripts from data must not reach files,
  // processes or native modules: io, os and package stay closed.
  lua_atpanic(L, LuaPanic);
  RunChunk(L, kTextOnlyChunk, sizeof kTextOnlyChunk - 1, "=loaders");
  RunChunk(L, kOptionsChunk, sizeof kOptionsChunk - 1, "=options");
  lua_register(L, "Kestra_GetSectionCallback", Kestra_GetSectionCallback);
  RunChunk(L, kSectionChunk, sizeof kSectionChunk - 1, "=section");
  RunChunk(L, kLanguagesChunk, sizeof kLanguagesChunk - 1, "=languages");
}

CString GetUserFolder() {
  std::string documents = vortan::DocumentsFolder();
  if (documents.empty()) return CString();
  std::string folder = vortan::NormalizeSeparators(documents) + "/" + g_process.applicationName;
  return CString(folder.c_str());
}

CString GetInstallFolder() { return CString(vortan::InstallRoot().c_str()); }

CString GetApplicationName() { return CString(vortan::kDefaultApplicationName); }

bool LoadEngineSettings() {
  lua_State* L = g_process.lua;
  if (L == nullptr) return false;
  // Found as every installation file is: archives and language folders
  // before the loose file in the install root.
  CMappedFile file;
  if (!file.Open("install:/engine.lua")) {
    vortan::LogError("can't open engine.lua!!\n");
    vortan::LogError("Unable to initialize engine settings");
    return false;
  }
  int status = luaL_loadbufferx(L, reinterpret_cast<const char*>(file.GetData()), file.GetLength(), "@engine.lua", "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    vortan::LogError("engine.lua: %s", message != nullptr ? message : "(error)");
    vortan::LogError("Unable to initialize engine settings");
    lua_pop(L, 1);
    return false;
  }
  lua_getglobal(L, "engine_name");
  if (lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER) {
    g_process.applicationName = lua_tostring(L, -1);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "engine_mode");
  if (lua_isnumber(L, -1)) {
    // Converted here, held to 32 bits: a huge or odd number must not reach
    // an undefined conversion.
    double mode = lua_tonumber(L, -1);
    if (std::isnan(mode)) mode = 0;
    if (mode > INT32_MAX) mode = INT32_MAX;
    if (mode < INT32_MIN) mode = INT32_MIN;
    g_process.engineMode = static_cast<int32_t>(mode);
  }
  lua_pop(L, 1);
  lua_getglobal(L, "standalone");
  if (lua_isboolean(L, -1)) g_process.standalone = lua_toboolean(L, -1) ? 1 : 0;
  lua_pop(L, 1);
  return true;
}

void TestHarnessStartup() {
  lua_State* L = g_process.lua;
  if (L == nullptr) return;
  OpenLibrary(L, LUA_LOADLIBNAME, luaopen_package);
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "preload");
  lua_pushcfunction(L, luaopen_socket_core);
  lua_setfield(L, -2, "socket.core");
  lua_pushcfunction(L, luaopen_mime_core);
  lua_setfield(L, -2, "mime.core");
  lua_pushcfunction(L, luaopen_lpeg);
  lua_setfield(L, -2, "lpeg");
  lua_pop(L, 2);
  OpenLibrary(L, LUA_COLIBNAME, luaopen_coroutine);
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
  lua_setglobal(L, "contentPath");
  int status = luaL_loadfilex(L, script.c_str(), "t");
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    if (message != nullptr) vortan::LogError("Error [%s]\n", message);
    lua_pop(L, 1);
  }
}

