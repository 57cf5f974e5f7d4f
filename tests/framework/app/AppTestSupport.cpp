// The bodies of the framework tests' helpers.
#include "AppTestSupport.h"

#include <lua.hpp>

namespace vortan::testing {

// Runs Lua text in the state that LuaState() hands out, loaded in text-only mode so that
// precompiled chunks are refused. Run turns a Lua error into a test failure, Eval into answer
// text, and both put the stack back to its earlier height afterwards.
void ProcessTest::Run(const std::string& code) {
  lua_State* L = LuaState();
  ASSERT_NE(L, nullptr);
  int top = lua_gettop(L);
  if (luaL_loadbufferx(L, code.data(), code.size(), "=test", "t") != LUA_OK || lua_pcall(L, 0, 0, 0) != LUA_OK) {
    ADD_FAILURE() << "Lua error: " << lua_tostring(L, -1) << "\nin: " << code;
  }
  lua_settop(L, top);
}

std::string ProcessTest::Eval(const std::string& expression) {
  lua_State* L = LuaState();
  if (L == nullptr) return "(no state)";
  int top = lua_gettop(L);
  std::string code = "return tostring(" + expression + ")";
  std::string answer;
  if (luaL_loadbufferx(L, code.data(), code.size(), "=eval", "t") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK) {
    answer = lua_tostring(L, -1);
  } else {
    answer = std::string("(error) ") + lua_tostring(L, -1);
  }
  lua_settop(L, top);
  return answer;
}

}  // namespace vortan::testing
