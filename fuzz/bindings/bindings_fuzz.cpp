// Fuzz target: every bound method and member of the binding module called, read and written with Lua values from the input (nil, NaN, infinities, huge and negative numbers, numeric and other texts, booleans, tables, objects of every bound class and class tables) on a real application object.
#include <SDL.h>
#include <lua.hpp>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "framework/core/ProcessContext.h"
#include "HeadlessApp.h"
#include "scripting/ScriptApi.h"
#include "scripting/console/LuaConsole.h"

namespace {

CVortanKestra* g_app = nullptr;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Done() const { return at >= size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

// The objects and class tables a call may be made on (the start-up
// globals, the console object and the class tables).
const char* const kHolders[] = {
    "e", "startEngine", "createCharScreen", "characterScreen", "connectionScreen", "mageScreen", "priestScreen",
    "worldScreen", "mapScreen", "worldMapScreen", "journalScreen", "inventoryScreen", "optionsScreen",
    "multiplayerScreen", "chapterScreen", "loadScreen", "saveScreen", "storeScreen", "moviesScreen",
    "createPartyScreen", "projector", "mixer", "game", "buttonArray", "timer", "gameOptions", "C",
    "CVortanKestra", "CLUAConsole", "CLUACheats", "CTimerWorld", "CGameOptions", "CVortanEngine", "CScreenWorld",
    "CMerToolTip", "CMerGame", "CScreenStore", "CScreenStart",
};
constexpr size_t kHolderCount = sizeof kHolders / sizeof kHolders[0];

void PushValue(lua_State* L, Input& in) {
  switch (in.Next() % 16) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()); break;
    case 2: lua_pushnumber(L, HUGE_VAL); break;
    case 3: lua_pushnumber(L, -HUGE_VAL); break;
    case 4: lua_pushnumber(L, std::ldexp(double(int8_t(in.Next())), in.Next() % 70)); break;
    case 5: lua_pushnumber(L, double(int8_t(in.Next())) + 0.9); break;
    case 6: lua_pushnumber(L, -2147483648.0 - double(in.Next())); break;
    case 7: lua_pushnumber(L, 4294967295.0 + double(in.Next())); break;
    case 8: lua_pushstring(L, std::to_string(int(in.Next()) - 128).c_str()); break;
    case 9: {
      const size_t n = in.Next() % 24;
      std::string s;
      for (size_t i = 0; i < n; ++i) s.push_back(char(in.Next()));
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case 10: lua_pushboolean(L, in.Next() & 1); break;
    case 11: lua_newtable(L); break;
    default: lua_getglobal(L, kHolders[in.Next() % kHolderCount]); break;
  }
}

// Every member name of every bound class, from the class tables: methods
// (functions) and variables (the ".get" tables). WorkshopUpload is left to
// the console's tests: given "." it packs the fuzzer's whole folder, its
// earlier archives included, on every input.
std::vector<std::string> MemberNames(lua_State* L) {
  const char* code =
      "local names = {} "
      "for _, c in ipairs({'CLUAConsole','CLUACheats','CTimerWorld','CMerButtonArray','CMerGame','CKestra',"
      "'CVortanKestra','CWarp','CVortanEngine','CGameOptions','CSoundMixer','CVortanProjector','CScreenWorld',"
      "'CMerToolTip','CScreenChapter','CScreenCharacter','CScreenConnection','CScreenCreateChar','CScreenCreateParty',"
      "'CScreenStore','CScreenWizSpell','CScreenPriestSpell','CScreenMap','CScreenWorldMap','CScreenJournal',"
      "'CScreenInventory','CScreenStart','CScreenLoad','CScreenSave','CScreenOptions','CScreenMultiPlayer',"
      "'CScreenMovies'}) do "
      "  local t = _G[c] "
      "  if type(t) == 'table' then "
      "    for k, v in pairs(t) do if type(k) == 'string' and type(v) == 'function' and k:sub(1, 2) ~= '__' "
      "      and k ~= 'WorkshopUpload' then names[#names + 1] = k end end "
      "    local get = rawget(t, '.get') "
      "    if type(get) == 'table' then for k in pairs(get) do names[#names + 1] = k end end "
      "  end "
      "end "
      "names[#names + 1] = 'g_pVortanKestra' "
      "return table.concat(names, ' ')";
  std::vector<std::string> names;
  if (luaL_dostring(L, code) == LUA_OK && lua_isstring(L, -1)) {
    std::string all = lua_tostring(L, -1);
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find(' ', start);
      if (end == std::string::npos) end = all.size();
      names.push_back(all.substr(start, end - start));
      start = end + 1;
    }
  }
  lua_settop(L, 0);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_app = vortan::fuzzing::StartHeadlessApplication("/tmp/vortan-bindings-fuzz-XXXXXX");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = luaL_newstate();
  if (L == nullptr) return 0;
  luaL_openlibs(L);
  InitLuaConsole(L);
  static const std::vector<std::string> names = MemberNames(L);
  if (names.empty()) __builtin_trap();
  // o[k](...), o[k] and o[k] = v, each under pcall with the value list.
  luaL_dostring(L, "function fuzzCall(o, k, ...) return o[k](...) end "
                   "function fuzzGet(o, k) return o[k] end "
                   "function fuzzSet(o, k, v) o[k] = v end");
  Input in{data, size};
  for (int calls = 0; calls < 48 && !in.Done(); ++calls) {
    lua_settop(L, 0);
    lua_pushliteral(L, "sentinel");
    const uint8_t what = in.Next() % 3;
    lua_getglobal(L, what == 0 ? "fuzzCall" : what == 1 ? "fuzzGet" : "fuzzSet");
    const uint8_t holder = in.Next();
    if (holder % 8 == 0) lua_pushglobaltable(L);
    else lua_getglobal(L, kHolders[holder % kHolderCount]);
    const std::string& name = names[in.Next() % names.size()];
    lua_pushlstring(L, name.data(), name.size());
    int args = 2;
    const int extra = what == 0 ? in.Next() % 6 : what == 2 ? 1 : 0;
    for (int i = 0; i < extra; ++i) PushValue(L, in);
    args += extra;
    if (getenv("VORTAN_FUZZ_TRACE") != nullptr) {
      fprintf(stderr, "%s %s.%s", what == 0 ? "call" : what == 1 ? "get" : "set",
              holder % 8 == 0 ? "_G" : kHolders[holder % kHolderCount], name.c_str());
      for (int i = 5; i <= lua_gettop(L); ++i) fprintf(stderr, " %s", luaL_typename(L, i));
      fprintf(stderr, "\n");
    }
    lua_pcall(L, args, LUA_MULTRET, 0);
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TSTRING || std::strcmp(lua_tostring(L, 1), "sentinel") != 0)
      __builtin_trap();
    // The application pointer only ever names the application.
    if (g_pVortanKestra != g_app) __builtin_trap();
  }
  lua_close(L);
  vortan::ReleaseConsoleObjects();
  return 0;
}
