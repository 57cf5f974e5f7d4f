// Fuzzes the subtitle walk over random `movies` tables: values of every Lua type, nested tables, metatables and odd numbers.
#include <lua.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "../FuzzReader.h"
#include "screens/frontend/movies/MovieSubtitles.h"

namespace {

using vortan::fuzz::Reader;

int Raise(lua_State* L) { return luaL_error(L, "metamethod ran"); }

// Pushes one value read from the input: 0 nil, 1 a small integer, 2 a
// double of any bits (NaN, infinities, huge), 3 a string, 4 a table,
// 5 a boolean, 6 a table whose metatable raises on every access, 7 a
// function.
void PushValue(lua_State* L, Reader& r, int depth) {
  const uint8_t kind = r.U8() % 8;
  switch (kind) {
    case 1:
      lua_pushinteger(L, r.I32());
      return;
    case 2: {
      uint64_t bits = uint32_t(r.I32());
      bits |= uint64_t(uint32_t(r.I32())) << 32;
      double d;
      std::memcpy(&d, &bits, sizeof d);
      lua_pushnumber(L, d);
      return;
    }
    case 3: {
      const uint8_t length = r.U8() % 16;
      std::string text;
      for (uint8_t i = 0; i < length; ++i) text.push_back(char(r.U8()));
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case 4:
    case 6: {
      lua_newtable(L);
      if (depth < 3) {
        const uint8_t count = r.U8() % 8;
        for (uint8_t i = 0; i < count; ++i) {
          // Mostly the array part, sometimes any key.
          if (r.U8() % 4 != 0) lua_pushinteger(L, r.U8() % 8);
          else PushValue(L, r, depth + 1);
          if (lua_isnil(L, -1) || (lua_type(L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1)))) {
            lua_pop(L, 1);
            continue;
          }
          PushValue(L, r, depth + 1);
          lua_rawset(L, -3);
        }
      }
      if (kind == 6) {
        lua_newtable(L);
        lua_pushcfunction(L, Raise);
        lua_setfield(L, -2, "__index");
        lua_pushcfunction(L, Raise);
        lua_setfield(L, -2, "__len");
        lua_setmetatable(L, -2);
      }
      return;
    }
    case 5:
      lua_pushboolean(L, r.U8() & 1);
      return;
    case 7:
      lua_pushcfunction(L, Raise);
      return;
    default:
      lua_pushnil(L);
      return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) size = 4096;
  Reader r{data, size};
  lua_State* L = luaL_newstate();
  if (L == nullptr) return 0;
  const int32_t frame = r.I32();
  const char* names[] = {"intro", "", "a", "\x01"};
  const char* name = names[r.U8() % 4];
  const bool raisingGlobals = (r.U8() & 1) != 0;
  PushValue(L, r, 0);
  lua_setglobal(L, "movies");
  if (raisingGlobals) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_newtable(L);
    lua_pushcfunction(L, Raise);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_pop(L, 1);
  }
  const int top = lua_gettop(L);
  const auto first = vortan::FindMovieSubtitles(L, name, frame);
  if (lua_gettop(L) != top) __builtin_trap();
  for (const vortan::MovieSubtitle& s : first)
    if (s.strref == 0) __builtin_trap();
  // The walk changes nothing: a second one finds the same.
  if (vortan::FindMovieSubtitles(L, name, frame) != first) __builtin_trap();
  lua_close(L);
  return 0;
}
