// The walk over the `movies` subtitle table.
#include "screens/frontend/movies/MovieSubtitles.h"

#include <cmath>
#include <cstring>

#include <lua.hpp>

namespace vortan {
namespace {

// Field `index` of the table at `at` as an integer, without metamethods.
bool RawInteger(lua_State* L, int at, int index, int64_t& out) {
  lua_rawgeti(L, at, index);
  bool ok = lua_type(L, -1) == LUA_TNUMBER;
  if (ok) {
    const lua_Number n = lua_tonumber(L, -1);
    // Script numbers are doubles: NaN and values past 32 bits would make
    // the conversion undefined, so they do not count as frame numbers.
    ok = std::isfinite(n) && n >= -2147483648.0 && n <= 4294967295.0;
    if (ok) out = static_cast<int64_t>(n);
  }
  lua_pop(L, 1);
  return ok;
}

bool NameMatches(lua_State* L, int at, const char* lowerName) {
  lua_rawgeti(L, at, 1);
  size_t length = 0;
  // lua_tolstring would turn a number into a string in the table itself.
  const char* name = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
  const bool match = name != nullptr && length == std::strlen(lowerName) && std::memcmp(name, lowerName, length) == 0;
  lua_pop(L, 1);
  return match;
}

}  // namespace

std::vector<MovieSubtitle> FindMovieSubtitles(lua_State* L, const char* lowerName, int32_t frame) {
  std::vector<MovieSubtitle> found;
  if (L == nullptr || lowerName == nullptr) return found;
  if (!lua_checkstack(L, 5)) return found;
  // Raw reads all the way: a metatable a script put on the globals would
  // otherwise run (and could raise an error) outside a protected call.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushliteral(L, "movies");
  lua_rawget(L, -2);
  lua_remove(L, -2);
  if (lua_type(L, -1) != LUA_TTABLE) {
    lua_pop(L, 1);
    return found;
  }
  const int movies = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, movies) != 0) {
    const int entry = lua_gettop(L);
    int64_t first = 0, last = 0, strref = 0, place1 = 0, place2 = 0;
    if (lua_type(L, entry) == LUA_TTABLE && NameMatches(L, entry, lowerName) && RawInteger(L, entry, 2, first) &&
        RawInteger(L, entry, 3, last) && first <= frame && frame <= last && RawInteger(L, entry, 4, strref) &&
        strref > 0 && strref <= 0xFFFFFFFF) {
      RawInteger(L, entry, 5, place1);
      RawInteger(L, entry, 6, place2);
      found.push_back({static_cast<uint32_t>(strref), static_cast<int32_t>(place1), static_cast<int32_t>(place2)});
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return found;
}

}  // namespace vortan
