// Fuzz target: every Meridian_ function called with Lua values from the input (nil, NaN, infinities, huge numbers, long strings, tables, stale and forged light userdata, 0 to 10 arguments) over a small set of menus.
#include <SDL.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "../ui/MenuFuzzLua.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"

using namespace vortan::ui;

namespace {

// Menus with an item of every kind the API looks at: lists with rows, a
// template, an edit, a movie, a slider, and the dialog menu.
constexpr char kMenus[] = R"(
`function t(k) return k end rows = { 'a', 'b', 'c' } people = { { name = 'A', bam = 'B' }, { name = ' ' } }`
menu { name 'WORLD_DIALOG' list { column { width 50 label { area 0 0 -1 -1 text lua 'rows[rowNumber]' } }
  name 'replies' area 10 10 200 100 rowheight 20 table 'rows' var 'choice' } }
menu { name 'M' offset 5 7
  list { column { width 60 label { area 0 0 -1 -1 text lua 'people[rowNumber].name' } }
         column { width 40 button { area 0 0 10 10 bam lua 'people[rowNumber].bam' } }
         name 'l' area 0 0 300 90 rowheight 30 table 'people' scrollbar clunkyScroll 25 }
  list { column { width 100 label { area 0 0 -1 -1 text 'x' } } name 'dyn' area 0 100 100 50 rowheight dynamic
         table 'rows' }
  template { button { area 0 0 5 5 bam 'B' } name 'TPL' }
  edit { name 'e' area 0 200 50 10 var 'ev' }
  movie { name 'mv' area 0 220 10 10 }
  slider { name 's' area 0 240 50 10 }
  button { name 'b' area 0 260 10 10 text 'Go' bam 'B' clickable 1 }
}
menu { name 'N' label { name 'n' area 1 1 1 1 text 'n' } }
)";

const char* const kNames[] = {"l", "dyn", "TPL", "e", "mv", "s", "b", "n", "M", "N", "WORLD_DIALOG", "replies",
                              "ev", "choice", "menu", "B", "escape", "space", "en_US", ""};

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool Done() const { return at >= size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};

int g_forged = 0;

// Pushes one value chosen by the input.
void PushValue(lua_State* L, Input& in, void* live, void* stale) {
  const uint8_t kind = in.Next() % 18;
  switch (kind) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()); break;
    case 2: lua_pushnumber(L, HUGE_VAL); break;
    case 3: lua_pushnumber(L, -HUGE_VAL); break;
    case 4: lua_pushnumber(L, 1e300); break;
    case 5: lua_pushnumber(L, -1e300); break;
    case 6: lua_pushnumber(L, double(int8_t(in.Next()))); break;
    case 7: lua_pushnumber(L, double(int8_t(in.Next())) + 0.5); break;
    case 8: {
      const std::string s(size_t(in.Next()) * 256, char('a' + in.Next() % 26));
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case 9: lua_pushstring(L, kNames[in.Next() % (sizeof kNames / sizeof kNames[0])]); break;
    case 10: {
      // A few raw bytes of the input as a text.
      const size_t n = in.Next() % 16;
      std::string s;
      for (size_t i = 0; i < n; ++i) s.push_back(char(in.Next()));
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case 11: lua_newtable(L); break;
    case 12:
      lua_newtable(L);
      lua_pushstring(L, "l");
      lua_rawseti(L, -2, 1);
      break;
    case 13: lua_pushlightuserdata(L, stale); break;
    case 14: lua_pushlightuserdata(L, &g_forged); break;
    case 15: lua_pushlightuserdata(L, static_cast<char*>(live) + 1 + in.Next() % 64); break;
    case 16: lua_pushlightuserdata(L, live); break;
    default: lua_pushboolean(L, in.Next() & 1); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("VORTAN_HEADLESS", "1", 1);
  SDL_LogSetOutputFunction(vortan::fuzzing::QuietLog, nullptr);
  SDL_InitSubSystem(SDL_INIT_EVENTS);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vortan::fuzzing::CappedLua cap;
  lua_State* L = vortan::fuzzing::NewCappedLua(cap);
  if (!L) return 0;
  SetMenuLua(L);
  ClearMenus();
  InputState() = UiInputState{};
  RegisterMeridianApi(L);
  if (!LoadMenuText(L, kMenus, sizeof kMenus - 1)) __builtin_trap();
  PushMenuByName("M");
  PushMenuByName("N");
  // A destroyed instance's address stays a stale light userdata.
  void* stale = CreateTemplateInstance("TPL", 77, 0, 0);
  DestroyTemplateInstance("TPL", 77);
  UiItem* live = FindMenuByName("M", 0, 0)->firstItem;

  Input in{data, size};
  const int count = vortan::MeridianApiCount();
  for (int calls = 0; calls < 64 && !in.Done(); ++calls) {
    const char* name = vortan::MeridianApiName(in.Next() % count);
    // Ending the program is what this function is for.
    if (std::strcmp(name, "Meridian_ShutdownGame") == 0) continue;
    // A sentinel under the call shows that nothing below its frame moved.
    lua_settop(L, 0);
    lua_pushliteral(L, "sentinel");
    lua_getglobal(L, name);
    if (!lua_isfunction(L, -1)) __builtin_trap();
    const int args = in.Next() % 11;
    for (int i = 0; i < args; ++i) PushValue(L, in, live, stale);
    cap.instructions = 0;
    lua_pcall(L, args, LUA_MULTRET, 0);
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TSTRING || std::strcmp(lua_tostring(L, 1), "sentinel") != 0)
      __builtin_trap();
    lua_settop(L, 0);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  ClearMenus();
  InputState() = UiInputState{};
  ReleaseMenuPool();
  SetMenuLua(nullptr);
  lua_close(L);
  return 0;
}
