// A fresh Lua state, an empty menu engine and the captured log for each menu test.
#pragma once

#include <gtest/gtest.h>
#include <lua.hpp>
#include <SDL.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "ui/MenuBuilder.h"
#include "ui/MenuInput.h"
#include "ui/MenuLoader.h"
#include "ui/MenuStack.h"
#include "ui/MenuTable.h"

namespace vortan::testing {

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    ui::SetMenuLua(L);
    ui::ClearMenus();
    ui::InputState() = ui::UiInputState{};
    lines.clear();  // the lines of the set-up above are no test's business
  }
  void TearDown() override {
    ui::ClearMenus();
    ui::InputState() = ui::UiInputState{};
    ui::SetMenuLua(nullptr);
    lua_close(L);
  }

  // Loads a menu text; false keeps the error the loader left in `error`.
  bool Load(const std::string& text) {
    bool ok = ui::LoadMenuText(L, text.data(), text.size());
    if (!ok) {
      error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
    }
    return ok;
  }
  void Run(const std::string& code) {
    ASSERT_EQ(luaL_dostring(L, code.c_str()), LUA_OK) << lua_tostring(L, -1);
  }
  double Number(const char* expression) {
    std::string code = std::string("return ") + expression;
    EXPECT_EQ(luaL_dostring(L, code.c_str()), LUA_OK);
    double d = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return d;
  }
  int LogCount(const std::string& needle) const { return log_.Count(needle); }
  std::string Log() const { return log_.All(); }
  ui::UiMenu* Menu(const char* name, int32_t panel = 0, int32_t state = 0) {
    return ui::FindMenuByName(name, panel, state);
  }
  // The item of that name in the menu's item list.
  ui::UiItem* Item(const char* menu, const char* name) {
    ui::UiMenu* m = Menu(menu);
    for (ui::UiItem* i = m ? m->firstItem : nullptr; i; i = i->next) {
      if (i->name && std::string(i->name) == name) return i;
    }
    return nullptr;
  }

  // The log is captured for the fixture's whole life; SetUp drops what the
  // set-up itself logged.
 private:
  LogCapture log_;

 protected:
  lua_State* L = nullptr;
  // The lines logged since SetUp.
  std::vector<std::string>& lines = log_.lines;
  std::string error;
};

}  // namespace vortan::testing
