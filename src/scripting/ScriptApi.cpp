// Checked Lua handles for the options' callbacks and file, and the script API's null parts.
#include "scripting/ScriptApi.h"

#include <lua.hpp>

#include "framework/core/Log.h"

namespace {

const char* const kSectionHandle = "vortan.SectionCallback";
const char* const kIniFileHandle = "vortan.IniFile";

struct SectionHandle {
  SectionCallback callback;
  void* context;
};

struct IniFileHandle {
  FILE* file;
};

// A full userdata of one of our handle types, with its own metatable so a
// script cannot forge one.
template <typename T>
T* NewHandle(lua_State* L, const char* type) {
  T* handle = static_cast<T*>(lua_newuserdata(L, sizeof(T)));
  luaL_newmetatable(L, type);
  // Hide the metatable from getmetatable so scripts cannot reach it.
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  return handle;
}

int SetOverlay(lua_State* L) {
  const char* name = lua_tostring(L, 1);
  vortan::LogInfo("Meridian_SetOverlay: %s", name != nullptr ? name : "nil");
  lua_pushvalue(L, 1);
  lua_setglobal(L, "currentOverlayMenuName");
  return 0;
}

}  // namespace

int Kestra_GetSectionCallback(lua_State* L) {
  auto* handle = static_cast<SectionHandle*>(luaL_testudata(L, 1, kSectionHandle));
  if (handle == nullptr || handle->callback == nullptr) {
    return luaL_error(L, "Kestra_GetSectionCallback: argument 1 is not an open section handle");
  }
  const char* key = lua_tostring(L, 2);
  const char* value = lua_tostring(L, 3);
  if (key == nullptr || value == nullptr) return 0;  // keys or values that are not texts are not options
  handle->callback(key, value, handle->context);
  return 0;
}

int Meridian_WriteINILine(lua_State* L) {
  auto* handle = static_cast<IniFileHandle*>(luaL_testudata(L, 1, kIniFileHandle));
  if (handle == nullptr || handle->file == nullptr) {
    return luaL_error(L, "Meridian_WriteINILine: argument 1 is not an open options file");
  }
  size_t length = 0;
  const char* text = luaL_checklstring(L, 2, &length);
  if (fwrite(text, 1, length, handle->file) != length) {
    return luaL_error(L, "Meridian_WriteINILine: write failed");
  }
  return 0;
}

void RegisterMeridianApi(lua_State* L) {
  lua_register(L, "Meridian_WriteINILine", Meridian_WriteINILine);
  lua_register(L, "Meridian_SetOverlay", SetOverlay);
}

void InitLuaConsole(lua_State*) { vortan::LogInfo("Lua console: not available in this build"); }

void RunLuaFile(lua_State*, const char* name) {
  vortan::LogWarn("RunLuaFile: the script API is not built yet; %s.lua not run", name);
}

namespace vortan {

void PushSectionCallback(lua_State* L, SectionCallback callback, void* context) {
  auto* handle = NewHandle<SectionHandle>(L, kSectionHandle);
  handle->callback = callback;
  handle->context = context;
}

void CloseSectionCallback(lua_State* L, int index) {
  if (auto* handle = static_cast<SectionHandle*>(luaL_testudata(L, index, kSectionHandle))) {
    handle->callback = nullptr;
    handle->context = nullptr;
  }
}

void PushIniFile(lua_State* L, FILE* file) { NewHandle<IniFileHandle>(L, kIniFileHandle)->file = file; }

void CloseIniFile(lua_State* L, int index) {
  if (auto* handle = static_cast<IniFileHandle*>(luaL_testudata(L, index, kIniFileHandle))) handle->file = nullptr;
}

}  // namespace vortan
