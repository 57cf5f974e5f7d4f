// The console's start-up: the binding module, the console object C and the optional "luaAuto.cfg".
#include "scripting/console/LuaConsole.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/LuaSandbox.h"
#include "framework/core/Paths.h"
#include "scripting/ScriptApi.h"
#include "scripting/bindings/VortanLua.h"

namespace vortan {

namespace {

// Lua never gives these back (no class of the module has a collector);
// they live until the run ends.
std::vector<std::unique_ptr<CLUAConsole>>& ConsoleObjects() {
  static std::vector<std::unique_ptr<CLUAConsole>> objects;
  return objects;
}

std::vector<std::unique_ptr<CLUACheats>>& CheatsObjects() {
  static std::vector<std::unique_ptr<CLUACheats>> objects;
  return objects;
}

// Runs a chunk of text (never precompiled code) through the program's
// protected call; any failure is dropped, the stack is left as it was.
void RunQuietly(lua_State* L, const std::string& code, const char* chunk) {
  const int top = lua_gettop(L);
  if (luaL_loadbufferx(L, code.data(), code.size(), chunk, "t") == LUA_OK) CallProtected(L, 0, 0, nullptr, true);
  lua_settop(L, top);
}

}  // namespace

CLUAConsole* NewConsoleObject() { return ConsoleObjects().emplace_back(std::make_unique<CLUAConsole>()).get(); }
CLUACheats* NewCheatsObject() { return CheatsObjects().emplace_back(std::make_unique<CLUACheats>()).get(); }

void ReleaseConsoleObjects() {
  ConsoleObjects().clear();
  CheatsObjects().clear();
}

}  // namespace vortan

// The module opens here and nowhere else, once the application object and
// its screens exist. "luaAuto.cfg" in the installation folder is optional:
// a missing file, a syntax error or a failing statement changes nothing
// and says nothing.
void InitLuaConsole(lua_State* L) {
  if (L == nullptr) return;
  vortan::OpenBindingModule(L);
  vortan::RunQuietly(L, "C = CLUAConsole:new()", "=console");
  std::ifstream in(vortan::ResolvePath("luaAuto.cfg"), std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  vortan::RunQuietly(L, text, "=luaAuto.cfg");
}
