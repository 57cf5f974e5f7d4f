// Lua resources run by the start-up (the interface's "includes"): text only, protected, errors logged, the stack kept.
#include <lua.hpp>

#include "AppTestSupport.h"
#include "framework/resources/CResource.h"
#include "framework/resources/KeyFile.h"
#include "scripting/ScriptApi.h"
#include "support/ResourceFixtures.h"

namespace vortan::testing {
namespace {

class LuaFilesTest : public ProcessTest {
 protected:
  void TearDown() override {
    dimmResetResourceTable();
    ProcessTest::TearDown();
  }
};

TEST_F(LuaFilesTest, RunsTextScriptsAndLogsTheirFailures) {
  const struct {
    const char* name;
    std::string text;
    const char* logged;  // a line that must appear, or null for none at all
  } cases[] = {
      {"GOOD", "ran = (ran or 0) + 1 return 1, 2, 3", nullptr},
      {"BROKEN", "function (", "Err: BROKEN.lua:1:"},
      {"FAILS", "error('script failed')", "Error [FAILS.lua:1: script failed] in FAILS.lua"},
      {"BINARY", std::string("\x1bLua\x52\x00", 6), "Err: attempt to load a binary chunk (mode is 't')"},
  };
  lua_State* L = LuaState();
  lua_pushinteger(L, 7);  // what a caller left on the stack stays
  for (const auto& c : cases) {
    RegisterResource(c.name, 1033, Bytes(c.text.begin(), c.text.end()));
    LogCapture log;
    RunLuaFile(L, c.name);
    if (c.logged == nullptr) {
      EXPECT_TRUE(log.lines.empty()) << c.name << ": " << (log.lines.empty() ? "" : log.lines[0]);
    } else {
      EXPECT_TRUE(log.Has(c.logged)) << c.name << ": " << (log.lines.empty() ? "(nothing)" : log.lines[0]);
    }
    EXPECT_EQ(lua_gettop(L), 1) << c.name;
  }
  EXPECT_EQ(Eval("ran"), "1");
  // A missing script is no error.
  LogCapture quiet;
  RunLuaFile(L, "MISSING");
  EXPECT_TRUE(quiet.lines.empty());
  lua_settop(L, 0);
}

}  // namespace
}  // namespace vortan::testing
