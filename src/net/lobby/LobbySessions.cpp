// What the lobby writes into the Lua session list and its JID index, through the Lua C API only.
#include "net/lobby/LobbySessions.h"

#include <lua.hpp>

#include "framework/core/LuaSandbox.h"
#include "framework/core/ProcessContext.h"
#include "net/transport/SessionList.h"

namespace vortan::lobby {
namespace {

constexpr const char* kIndex = "mp_sessions_jid";

// A number field of entry n (tick counts beyond 32 bits stay whole).
void SetNumber(lua_State* L, int32_t n, const char* key, double value) {
  // Every path pops exactly what it pushed, so the stack ends as it began. A missing list or an
  // entry that is not a table makes the call do nothing.
  GetGlobalRaw(L, "mp_sessions");
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, n);
    if (lua_istable(L, -1)) {
      lua_pushstring(L, key);
      lua_pushnumber(L, value);
      // Key and value above the entry put it at -3. The raw store takes both off and runs no
      // metamethod.
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
}

// Takes over the nargs arguments the caller has already pushed, whether or not the global can be
// called. With one argument and no such function, two values are popped: the lookup's result and
// the argument.
void CallGlobal(lua_State* L, const char* name, int nargs) {
  GetGlobalRaw(L, name);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1 + nargs);
    return;
  }
  // A call needs the function below its arguments. With one argument the stack holds cutoff,
  // function; inserting at -2 turns that into function, cutoff. With none, the insert at -1
  // changes nothing.
  lua_insert(L, -1 - nargs);
  CallProtected(L, nargs, 0, name, true);
}

}  // namespace

int32_t JidIndex(const std::string& jid) {
  lua_State* L = LuaState();
  if (L == nullptr) return 0;
  GetGlobalRaw(L, kIndex);
  int32_t n = 0;
  if (lua_istable(L, -1)) {
    lua_pushlstring(L, jid.data(), jid.size());
    lua_rawget(L, -2);
    // An unknown JID gives nil, which is no number, so n stays 0. Lua lists count from 1, so 0
    // cannot be mistaken for an entry.
    if (lua_isnumber(L, -1)) n = int32_t(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return n;
}

int32_t ListRoom(const std::string& jid, const std::string& name, const std::string& version, uint64_t now) {
  lua_State* L = LuaState();
  if (L == nullptr) return 0;
  int32_t n = JidIndex(jid);
  if (n == 0) {
    // Appends behind the last entry: with four rooms listed the new one gets index 5. The index
    // table must then learn the same number, or the next listing of this JID would append it
    // again.
    n = sessions::Length() + 1;
    sessions::NewEntry(n);
    sessions::SetString(n, "jid", jid);
    GetGlobalRaw(L, kIndex);
    if (!lua_istable(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      // SetGlobalRaw uses up this second reference; the first stays on the stack for the store
      // that follows.
      lua_pushvalue(L, -1);
      SetGlobalRaw(L, kIndex);
    }
    lua_pushlstring(L, jid.data(), jid.size());
    lua_pushinteger(L, n);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  sessions::SetString(n, "name", name);
  sessions::SetInt(n, "type", 2);
  sessions::SetString(n, "version", version);
  // A double holds whole numbers exactly up to 2 to the 53rd.
  SetNumber(L, n, "updated_at", double(now));
  return n;
}

void UpdateRoomInfo(const std::string& jid, const std::string& description, int32_t occupants, bool password) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  const int32_t n = JidIndex(jid);
  if (n != 0) {
    sessions::SetString(n, "description", description);
    sessions::SetInt(n, "players", occupants);
    int32_t flags = 0;
    // An entry without flags counts as 0, so a password gives 2; one holding 1 gets 3, its other
    // bits being kept.
    if (!sessions::GetInt(n, "flags", flags)) flags = 0;
    sessions::SetInt(n, "flags", password ? flags | 2 : flags);
    sessions::SetString(n, "sessionIDString", jid);
  }
  CallGlobal(L, "connectionBuildGameList", 0);
}

void UpdatePlayers(const std::string& jid, int32_t count) {
  // JidIndex answers 0 without a Lua state, so this needs no check of its own.
  const int32_t n = JidIndex(jid);
  if (n > 0) sessions::SetInt(n, "players", count);
}

void ClearSessionsBefore(int64_t cutoff) {
  lua_State* L = LuaState();
  if (L == nullptr) return;
  // Pushed before the function is looked up, as CallGlobal expects; it also removes the number
  // when the scripts define no such function.
  lua_pushnumber(L, double(cutoff));
  CallGlobal(L, "clearSessionsBefore", 1);
}

}  // namespace vortan::lobby
