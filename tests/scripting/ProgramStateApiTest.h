// A menu test whose Lua state is also the program's, with the script API registered and a host standing in for the application.
#pragma once

#include <lua.hpp>

#include <string>

#include "framework/core/Options.h"
#include "framework/core/ProcessContext.h"
#include "scripting/ScriptApi.h"
#include "support/TestAppHost.h"
#include "ui/RecordedMenuTest.h"

namespace vortan::testing {

class ProgramStateApiTest : public RecordedMenuTest {
 protected:
  void SetUp() override {
    RecordedMenuTest::SetUp();
    // The options store and the API's callers reach the program's state.
    SetLuaState(L, [](lua_State*) {});
    RegisterMeridianApi(L);
  }
  void TearDown() override {
    SetLuaState(nullptr, nullptr);
    SetOptionsChanged(false);
    RecordedMenuTest::TearDown();
  }
  // The values a Lua expression list yields, each as tostring shows it,
  // joined with ","; "" when there are none.
  std::string Values(const std::string& call) {
    const std::string code = "local r = table.pack(" + call +
                             ") local t = {} for i = 1, r.n do t[i] = tostring(r[i]) end return table.concat(t, ',')";
    if (luaL_dostring(L, code.c_str()) != LUA_OK) {
      std::string m = lua_tostring(L, -1);
      lua_pop(L, 1);
      return "error: " + m;
    }
    std::string out = lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }

  TestAppHost host;
};

}  // namespace vortan::testing
