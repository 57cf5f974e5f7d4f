// The application's piece of the process context: the Lua state, the framework and application objects with the video and mixer sources they install, and the values the application spreads.
#include <lua.hpp>

#include <algorithm>
#include <vector>

#include "ai/ScriptCache.h"
#include "audio/ProcessSoundMixer.h"
#include "screens/EngineLinks.h"
#include "framework/app/Kestra.h"
#include "framework/core/ScreenMetrics.h"
#include "framework/core/Options.h"
#include "framework/app/Startup.h"
#include "framework/app/VortanKestra.h"
#include "render/draw/ProcessVideo.h"
#include "support/ContextCheck.h"

namespace vortan::testing {
namespace {

// The stack's top and every global's name with its type: a value left on
// the stack, or a global set or dropped, reaches the next test.
std::string DescribeLua() {
  lua_State* L = LuaState();
  if (L == nullptr) return "state: none\n";
  std::string text = "state: " + PointerText(L) + "\n";
  const int top = lua_gettop(L);
  text += "stack top: " + std::to_string(top) + "\n";
  std::vector<std::string> globals;
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // The key is read as it is: lua_tostring would turn a number key into a
    // string and break the walk.
    if (lua_type(L, -2) == LUA_TSTRING) {
      globals.push_back(std::string("global ") + lua_tostring(L, -2) + ": " + luaL_typename(L, -1));
    } else {
      globals.push_back(std::string("global of key type ") + luaL_typename(L, -2) + ": " + luaL_typename(L, -1));
    }
    lua_pop(L, 1);
  }
  lua_settop(L, top);
  std::sort(globals.begin(), globals.end());
  for (const std::string& line : globals) text += line + "\n";
  return text;
}

std::string DescribeApplication() {
  std::string text;
  text += "framework object: " + PointerText(g_pKestra) + "\n";
  text += "application object: " + PointerText(g_pVortanKestra) + "\n";
  text += "process mixer: " + PointerText(ProcessSoundMixer()) + "\n";
  text += "process video: " + PointerText(ProcessVideo()) + "\n";
  const ScreenBaseLinks& links = GetScreenBaseLinks();
  text += "screen links: game " + PointerText(links.game) + ", world " + PointerText(links.world) + ", cursor " +
          PointerText(links.cursor) + "\n";
  text += "script cache: " + PointerText(GetScriptCache()) + "\n";
  text += "frame rate: " + std::to_string(g_nMaxFrameRate) + "\n";
  const AppProcessValues& values = GetAppProcessValues();
  text += "process values: strref " + std::to_string(values.strrefOn) + ", logging " + std::to_string(values.loggingOn) +
          ", local IP " + std::to_string(values.forceLocalIP) + ", mirror " + std::to_string(values.spriteMirror) +
          ", shadows " + std::to_string(values.translucentShadows) + ", blur " + std::to_string(values.spriteBlur) +
          ", path nodes " + std::to_string(values.pathSearchNodes) + "\n";
  text += std::string("application name: ") + ApplicationName() + "\n";
  text += "engine mode: " + std::to_string(EngineMode()) + "\n";
  return text;
}

std::string DescribeScreenAndOptions() {
  return "virtual screen: " + std::to_string(g_nVirtualWidth) + "x" + std::to_string(g_nVirtualHeight) +
         "\noptions changed: " + (OptionsChanged() ? "yes" : "no") + "\n";
}

// Whether a Lua state is open at all (a test that opens one and leaves it
// hands its globals to the next).
std::string DescribeLuaState() { return std::string("state: ") + (LuaState() != nullptr ? "open" : "none") + "\n"; }

const bool g_added = (AddContextProbe("Lua stack and globals", DescribeLua, ContextRule::kSameFirstLine),
                      AddContextProbe("Lua state", DescribeLuaState, ContextRule::kNoneStaysNone),
                      AddContextProbe("framework/app", DescribeApplication),
                      AddContextProbe("virtual screen and options flag", DescribeScreenAndOptions,
                                      ContextRule::kStrictOnly),
                      true);

}  // namespace
}  // namespace vortan::testing
