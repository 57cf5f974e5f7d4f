// Fuzz target: every Meridian_ function called with any Lua values (nil, NaN, infinities, huge numbers, long texts, tables, live, stale and forged items) and 0 to 10 arguments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "../ui/MenuFuzzLua.h"
#include "framework/core/Options.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/ProcessContext.h"
#include "scripting/ScriptApi.h"
#include "ui/MenuDraw.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuMouse.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"
#include "ui/MenuTemplates.h"

using namespace vortan::ui;

namespace {

// Menus of every kind the functions look for: buttons, an edit, a slider, a
// list with its table, a template, a movie item, offsets.
const char kMenus[] = R"(
`rows = { 'a', 'b', 'c' } value = 0 typed = ''`
menu { name 'A' offset 3 4
  button { name 'btn' area 10 10 50 20 text 'Press' bam 'BTN' clickable lua 'true' action 'value = value + 1' }
  edit { name 'ed' area 10 40 100 20 var 'typed' }
  slider { name 'sl' area 10 70 100 20 position 'value' settings 5 }
  list { column { width 100 label { area 0 0 -1 -1 text lua 'rows[rowNumber]' } }
    name 'lst' area 10 100 200 90 rowheight 30 table 'rows' var 'picked' scrollbar clunkyScroll 30 }
  template { button { area 0 0 20 20 } name 'TPL' area 0 0 0 0 }
  movie { name 'mov' area 0 0 10 10 }
}
menu { name 'B' ignoreEsc label { name 'lbl' area 0 0 10 10 text 'Label' } }
menu { name 'WORLD_DIALOG' list { column { width 100 label { area 0 0 -1 -1 text 'x' } }
  name 'replies' area 0 0 100 100 rowheight 10 table 'rows' } }
)";

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
  uint64_t u64() {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= uint64_t(u8()) << (8 * i);
    return bits;
  }
  double f64() {
    const uint64_t bits = u64();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }
  std::string text(size_t n) {
    std::string s;
    while (n-- > 0 && !done()) s += char(u8());
    return s;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

void PushValue(lua_State* L, Reader& in, const std::vector<void*>& live, void* stale) {
  switch (in.u8() % 18) {
    case 0: lua_pushnil(L); break;
    case 1: lua_pushboolean(L, in.u8() & 1); break;
    case 2: lua_pushnumber(L, std::numeric_limits<double>::quiet_NaN()); break;
    case 3: lua_pushnumber(L, HUGE_VAL); break;
    case 4: lua_pushnumber(L, -HUGE_VAL); break;
    case 5: lua_pushnumber(L, (in.u8() & 1) ? 1e300 : -1e300); break;
    case 6: lua_pushnumber(L, double(int8_t(in.u8()))); break;
    case 7: lua_pushnumber(L, in.f64()); break;
    case 8: lua_pushnumber(L, double(int8_t(in.u8())) + 0.5); break;
    case 9: {
      const std::string s = in.text(in.u8() % 24);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case 10: lua_pushstring(L, std::string(size_t(in.u8()) * 64 + 600, 'a').c_str()); break;
    case 11: {
      static const char* const kNames[] = {"A", "B", "btn", "ed", "sl", "lst", "TPL", "mov", "lbl", "typed",
                                           "Press", "Escape", "enter", "space", "WORLD_DIALOG", "replies",
                                           "Program Options", "Cucumber", "en_US", "menu", "BTN", ""};
      lua_pushstring(L, kNames[in.u8() % (sizeof kNames / sizeof kNames[0])]);
      break;
    }
    case 12: lua_newtable(L); break;
    case 13:
      lua_newtable(L);
      lua_pushnumber(L, 1);
      lua_setfield(L, -2, "x");
      break;
    case 14:
      lua_pushlightuserdata(L, live.empty() ? nullptr : live[in.u8() % live.size()]);
      break;
    case 15: lua_pushlightuserdata(L, stale); break;
    case 16: {
      // An address no record has: inside a live record, or made up.
      uintptr_t p = live.empty() ? 0x1000 : reinterpret_cast<uintptr_t>(live[0]) + 1 + in.u8();
      if (in.u8() & 1) p = uintptr_t(in.u64());
      lua_pushlightuserdata(L, reinterpret_cast<void*>(p));
      break;
    }
    default: lua_pushnumber(L, double(in.u8()) * 37.0); break;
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
  vortan::SetLuaState(L, [](lua_State*) {});
  SetMenuLua(L);
  ClearMenus();
  InputState() = UiInputState{};
  RegisterMeridianApi(L);
  if (!LoadMenuText(L, kMenus, sizeof kMenus - 1)) __builtin_trap();
  PushMenuByName("A");
  PushMenuByName("B");
  std::vector<void*> live;
  for (int32_t m = 0; m < MenuCount(); ++m) {
    for (UiItem* item = MenuAt(m)->firstItem; item; item = item->next) live.push_back(item);
  }
  void* stale = CreateTemplateInstance("TPL", 9, 0, 0);
  DestroyTemplateInstance("TPL", 9);

  Reader in(data, size);
  for (int calls = 0; calls < 64 && !in.done(); ++calls) {
    const char* name = vortan::MeridianApiName(in.u8() % vortan::MeridianApiCount());
    // Writing option lines needs the options store's file handle; the
    // program leaves for good through shutdown.
    if (std::strcmp(name, "Meridian_ShutdownGame") == 0) continue;
    // A sentinel under the call shows whether anything below the call's
    // own frame was touched.
    lua_settop(L, 0);
    lua_pushliteral(L, "sentinel");
    lua_getglobal(L, name);
    const int argc = in.u8() % 11;
    for (int a = 0; a < argc; ++a) PushValue(L, in, live, stale);
    const int status = lua_pcall(L, argc, LUA_MULTRET, 0);
    if (lua_gettop(L) < 1) __builtin_trap();
    const char* sentinel = lua_tostring(L, 1);
    if (!sentinel || std::strcmp(sentinel, "sentinel") != 0) __builtin_trap();
    // Only the options file writer raises errors of its own (its handle is
    // checked); any other error comes from Lua running the menus' code.
    (void)status;
    // Synthetic input goes through the menus as the frame loop would.
    SDL_Event e;
    while (SDL_PollEvent(&e)) DispatchMouseToMenus(e, CRect(0, 0, g_nVirtualWidth, g_nVirtualHeight));
  }
  lua_settop(L, 0);
  MenuTransition() = UiMenuTransition{};
  SetBackgroundMenu(nullptr);
  SetOverlayMenu(nullptr);
  SetHighlightColors(0xCC000088u, 0x88000088u, 0x00000088u);
  ClearMenus();
  ReleaseMenuPool();
  SetMenuLua(nullptr);
  vortan::SetLuaState(nullptr, nullptr);
  lua_close(L);
  return 0;
}
