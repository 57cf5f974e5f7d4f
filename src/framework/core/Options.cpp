// The options store over the Lua table `options` of the program's Lua state.
#include "framework/core/Options.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <lua.hpp>
#include <string>

#include "framework/core/Log.h"
#include "framework/core/LuaHandles.h"
#include "framework/core/ProcessContext.h"

namespace {

// Options live in the Lua global table `options`, as one table of key and value pairs per section.
// Typed reads go through GetOptionRaw, which turns the stored value into text in one shared
// buffer. SetOptionString and RemoveOption write with raw access and raise a changed flag, which
// other code can query and reset. Enumerating a section calls a Lua function in protected mode
// instead, and the table walkers hand each entry to a callback on the Lua stack.
bool g_optionsChanged = false;
// Backs the pointer GetOptionRaw returns: the next lookup that finds a value overwrites it, so
// callers must copy text they want to keep.
std::string g_scratch;

// Pushes options[section] (raw access: a metatable set by a script must not
// run inside these unprotected lookups). Leaves two values: `options` (or
// nil) and the section (or nil).
void PushSection(lua_State* L, const char* section) {
  lua_getglobal(L, "options");
  if (lua_istable(L, -1)) {
    lua_pushstring(L, section);
    lua_rawget(L, -2);
  } else {
    // The nil keeps the depth at two values, so callers can pop 2 whatever was found.
    lua_pushnil(L);
  }
}

// The text conversion of the value at `index`, without metamethods.
void CopyText(lua_State* L, int index, std::string& out) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      lua_pushvalue(L, index);  // convert a copy, not the table's number
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      // Copied before the pop, because Lua may collect the string once it leaves the stack.
      out.assign(text, length);
      lua_pop(L, 1);
      break;
    }
    case LUA_TBOOLEAN:
      out = lua_toboolean(L, index) ? "true" : "false";
      break;
    default: {
      char text[64];
      snprintf(text, sizeof text, "%s: %p", lua_typename(L, lua_type(L, index)), lua_topointer(L, index));
      out = text;
      break;
    }
  }
}

}  // namespace

// `def` stands in only for a missing value: "12abc" reads as 12, while "abc" or a stored true
// reads as 0.
int32_t GetOptionInt(const char* section, const char* key, int32_t def) {
  const char* text = GetOptionRaw(section, key);
  if (text == nullptr) return def;
  // atoi's reading, without its undefined overflow: out of range saturates.
  errno = 0;
  long value = strtol(text, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(value);
}

char* GetOptionString(const char* section, const char* key, const char* def, char* buffer, size_t size) {
  if (buffer == nullptr || size == 0) return buffer;
  const char* text = GetOptionRaw(section, key);
  if (text == nullptr) text = def != nullptr ? def : "";
  // Cuts the text to fit with its terminator: "hello" in a buffer of 4 becomes "hel".
  snprintf(buffer, size, "%s", text);
  return buffer;
}

const char* GetLanguageOption() {
  if (const char* code = GetOptionRaw(kLanguageSection, kLanguageKey)) return code;
  // Second try with section and key swapped, for a value stored the other way round.
  return GetOptionRaw(kLanguageKey, kLanguageSection);
}

const char* GetOptionRaw(const char* section, const char* key) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return nullptr;
  PushSection(L, section);
  const char* answer = nullptr;
  if (lua_istable(L, -1)) {
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    // Only nil counts as missing; a stored false comes back as the text "false".
    if (!lua_isnil(L, -1)) {
      CopyText(L, -1, g_scratch);
      answer = g_scratch.c_str();
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  return answer;
}

void SetOptionString(const char* section, const char* key, const char* value) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr || section == nullptr || key == nullptr || value == nullptr) return;
  lua_getglobal(L, "options");
  if (!lua_istable(L, -1)) {
    // A script replaced the table; start a new one rather than lose the write.
    vortan::LogWarn("options is not a table; starting an empty one");
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, "options");
  }
  lua_pushstring(L, section);
  lua_rawget(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushstring(L, section);
    lua_pushvalue(L, -2);
    // The stack is options, new section, name, new section, so -4 is `options`; the new section
    // stays on top for the write below.
    lua_rawset(L, -4);
  }
  if (lua_istable(L, -1)) {
    lua_pushstring(L, key);
    lua_pushstring(L, value);
    lua_rawset(L, -3);
  } else {
    vortan::LogWarn("options[\"%s\"] is not a table; \"%s\" not stored", section, key);
  }
  lua_pop(L, 2);
  g_optionsChanged = true;
}

void RemoveOption(const char* section, const char* key) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  PushSection(L, section);
  if (lua_istable(L, -1)) {
    lua_pushstring(L, key);
    lua_pushnil(L);
    // Storing nil deletes the key; the section table stays, even if empty.
    lua_rawset(L, -3);
    g_optionsChanged = true;
  }
  lua_pop(L, 2);
}

void EnumOptionsSection(const char* section, void (*callback)(const char*, const char*, void*), void* context) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr || callback == nullptr) return;
  int top = lua_gettop(L);
  lua_getglobal(L, "getOptionsSection");
  if (!lua_isfunction(L, -1)) {
    vortan::LogError("getOptionsSection is not a function; section \"%s\" not read", section);
    lua_settop(L, top);
    return;
  }
  lua_pushstring(L, section);
  vortan::PushSectionCallback(L, callback, context);
  lua_pushvalue(L, -1);
  // With `top` 4, the handle lands at 5, the function at 6 and its three arguments at 7 to 9, so
  // the handle outlives the call whether it succeeds or fails.
  lua_insert(L, top + 1);  // keep the handle below the call to close it after
  lua_pushnil(L);
  if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    vortan::LogError("getOptionsSection(\"%s\"): %s", section, message != nullptr ? message : "(error)");
  }
  vortan::CloseSectionCallback(L, top + 1);
  lua_settop(L, top);
}

const char* EnsureOptionDefault(const char* section, const char* key, const char* def) {
  if (const char* current = GetOptionRaw(section, key)) return current;
  SetOptionString(section, key, def);
  // Null tells the caller that no value existed before.
  return nullptr;
}

void ForEachLuaTableEntry(const char* globalName, LuaTableEntryCallback callback, void* context) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  lua_getglobal(L, globalName);
  parseTableObj(callback, context);
  lua_pop(L, 1);
}

// Expects the table on top of the stack and leaves it there.
void parseTableObj(LuaTableEntryCallback callback, void* context) {
  lua_State* L = vortan::LuaState();
  if (L == nullptr) return;
  if (!lua_istable(L, -1)) {
    vortan::LogError("Expected table on stack before calling parseTableObj");
    return;
  }
  int table = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    int top = lua_gettop(L);
    // The callback finds the key at -2 and the value at -1. It must not convert the key in place
    // with lua_tolstring or add new keys to the table, as either can derail lua_next.
    if (callback != nullptr) callback(L, context);
    lua_settop(L, top);  // a callback that left values behind must not break the walk
    // Drops the value but keeps the key, from which lua_next continues.
    lua_pop(L, 1);
  }
}

namespace vortan {

bool OptionsChanged() { return g_optionsChanged; }
void SetOptionsChanged(bool changed) { g_optionsChanged = changed; }

}  // namespace vortan
