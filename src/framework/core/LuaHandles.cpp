// Checked Lua handles through which Lua calls back into the options store and writes the options file.
#include "framework/core/LuaHandles.h"

#include <lua.hpp>
#include <unordered_set>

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

// The handles that are open now. The metatable alone does not prove a
// handle: the debug library can put it on any other userdata, so a handle is
// only honoured while its own address is registered here.
std::unordered_set<const void*>& OpenHandles() {
  static std::unordered_set<const void*> handles;
  return handles;
}

template <typename T>
T* CheckedHandle(lua_State* L, int index, const char* type) {
  void* p = luaL_testudata(L, index, type);
  return p != nullptr && OpenHandles().count(p) != 0 ? static_cast<T*>(p) : nullptr;
}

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
  OpenHandles().insert(handle);
  return handle;
}

}  // namespace

int Kestra_GetSectionCallback(lua_State* L) {
  auto* handle = CheckedHandle<SectionHandle>(L, 1, kSectionHandle);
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
  auto* handle = CheckedHandle<IniFileHandle>(L, 1, kIniFileHandle);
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

namespace vortan {

void PushSectionCallback(lua_State* L, SectionCallback callback, void* context) {
  auto* handle = NewHandle<SectionHandle>(L, kSectionHandle);
  handle->callback = callback;
  handle->context = context;
}

void CloseSectionCallback(lua_State* L, int index) {
  if (auto* handle = CheckedHandle<SectionHandle>(L, index, kSectionHandle)) {
    handle->callback = nullptr;
    handle->context = nullptr;
    OpenHandles().erase(handle);
  }
}

void PushIniFile(lua_State* L, FILE* file) { NewHandle<IniFileHandle>(L, kIniFileHandle)->file = file; }

void CloseIniFile(lua_State* L, int index) {
  if (auto* handle = CheckedHandle<IniFileHandle>(L, index, kIniFileHandle)) {
    handle->file = nullptr;
    OpenHandles().erase(handle);
  }
}

}  // namespace vortan
