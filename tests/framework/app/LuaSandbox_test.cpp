// Tests of the Lua sandbox: what data reaches, binary chunks, the globals' metatable, the time budget, the memory cap and the search paths.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <lua.hpp>

#include "AppTestSupport.h"
#include "framework/core/LuaSandbox.h"
#include "framework/app/Options.h"

namespace vortan::testing {
namespace {

// A precompiled chunk of `return 1`, as data could ship it.
std::string BinaryChunk() {
  // A state of its own, so the chunk is made with the plain library and none of the sandbox's
  // rules.
  lua_State* L = luaL_newstate();
  std::string out;
  // Leaves the compiled function on top of the stack, which is where lua_dump takes it from.
  luaL_loadstring(L, "return 1");
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* ud) {
        // Called once for each piece of the dump. Pieces may hold zero bytes, hence the explicit
        // length, and returning 0 tells lua_dump to go on.
        static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &out);
  lua_close(L);
  return out;
}

// Runs every test in an installation folder of its own (the current folder).
class SandboxTest : public InstallTest {
 protected:
  void TearDown() override {
    // The budget is not part of a single test's state, so a short one left set would stop scripts
    // of later tests.
    SetScriptBudgetMs(0);
    InstallTest::TearDown();
  }
};

TEST_F(SandboxTest, DebugTableKeepsOnlyWhatScriptsNeed) {
  // These names would let a script read hidden upvalues or the registry, change metatables past
  // the guarded setmetatable, or take away the hook that keeps the time budget.
  for (const char* gone : {"getupvalue", "setupvalue", "upvalueid", "upvaluejoin", "getregistry", "getmetatable",
                           "setmetatable", "getlocal", "setlocal", "sethook", "gethook", "getuservalue"}) {
    EXPECT_EQ(Eval(std::string("debug.") + gone), "nil") << gone;
  }
  EXPECT_EQ(Eval("type(debug.traceback)"), "function");
  EXPECT_EQ(Eval("debug.getinfo(1, 'S').what"), "main");
}

// No C function that data reaches keeps another function as an upvalue: a
// hidden loader there could be pulled out by anyone with the debug library.
TEST_F(SandboxTest, NoReachableFunctionHoldsAnUpvalue) {
  lua_State* L = LuaState();
  // Takes the globals table from the registry, so the walk starts from the real table and not from
  // whatever the name _G holds.
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  int checked = 0;
  // A lambda cannot name itself, so it receives itself as the first argument. Depth 0 is the
  // globals and depth 1 the library tables; going no deeper also keeps _G, which contains itself,
  // from recursing without end.
  auto checkTable = [&](auto& self, int table, int depth) -> void {
    lua_pushnil(L);
    // lua_next takes the key from the top of the stack and pushes the next key and value. Each
    // turn must therefore pop the value and leave the key.
    while (lua_next(L, table) != 0) {
      if (lua_iscfunction(L, -1)) {
        ++checked;
        // Only a string key is read as text, because lua_tostring would turn a number key into a
        // string in place and confuse the next lua_next.
        const char* key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
        // Pushes the upvalue only when there is one, so the pop belongs inside this branch.
        if (lua_getupvalue(L, -1, 1) != nullptr) {
          lua_pop(L, 1);
          ADD_FAILURE() << key << " holds an upvalue";
        }
      } else if (lua_istable(L, -1) && depth == 0) {
        self(self, lua_gettop(L), 1);
      }
      lua_pop(L, 1);
    }
  };
  checkTable(checkTable, lua_gettop(L), 0);
  lua_pop(L, 1);
  // Guards against a walk that found nothing to check and would pass without proving anything.
  EXPECT_GT(checked, 50);
}

TEST_F(SandboxTest, BinaryChunksAreRefusedOnEveryPath) {
  const std::string chunk = BinaryChunk();
  // Lua recognises a precompiled chunk by this first byte. If the dump did not start with it, the
  // cases below would test plain text.
  ASSERT_EQ(chunk[0], '\x1b');
  ASSERT_TRUE(WriteFile(install / "chunk.out", chunk));
  // Pushed with its length, since the chunk holds zero bytes that would cut a C string short.
  lua_pushlstring(LuaState(), chunk.data(), chunk.size());
  lua_setglobal(LuaState(), "chunk");
  const std::string file = install / "chunk.out";
  struct Case {
    const char* what;
    std::string code;
  } cases[] = {
      {"load", "return load(chunk)"},
      {"load with mode b", "return load(chunk, 'c', 'b')"},
      {"load by pieces", "local done; return load(function() if done then return nil end done = true return chunk end)"},
      {"loadstring", "return loadstring and loadstring(chunk) or nil"},
      {"loadfile", "return loadfile('" + file + "', 'b')"},
      {"dofile", "return select(2, pcall(dofile, '" + file + "')) == 1"},
  };
  for (const Case& c : cases) {
    // A refused load gives nil. The dofile case compares the second result of pcall with 1, the
    // chunk's return value, so a refusal yields an error text there and the comparison is false.
    EXPECT_EQ(Eval("(function() " + c.code + " end)()"), c.code.find("dofile") != std::string::npos ? "false" : "nil")
        << c.what;
  }
  // Text still loads, with and without an environment.
  EXPECT_EQ(Eval("load('return 5')()"), "5");
  // z is found only in the table passed as the environment, which shows that the fourth argument
  // still reaches the chunk.
  EXPECT_EQ(Eval("load('return z', 'e', 't', {z = 6})()"), "6");
  // The reader function hands over 'return ' and '7' on its first two calls and nil on the third,
  // which ends the chunk.
  EXPECT_EQ(Eval("(function() local n = 0 return load(function() n = n + 1 return ({'return ', '7'})[n] end)() end)()"),
            "7");
}

TEST_F(SandboxTest, GlobalsTakeNoMetatableOtherTablesDo) {
  // pcall answers false and the message; select picks the message.
  EXPECT_EQ(Eval("select(2, pcall(setmetatable, _G, {}))"), "the globals table takes no metatable");
  EXPECT_EQ(Eval("getmetatable(_G)"), "nil");
  EXPECT_EQ(Eval("setmetatable({}, {__index = function() return 3 end}).x"), "3");
  // Lua's own rule must survive the wrapper: a table whose metatable has a __metatable field
  // cannot be given another.
  EXPECT_EQ(Eval("pcall(setmetatable, setmetatable({}, {__metatable = 1}), {})"), "false");
  EXPECT_EQ(Eval("pcall(setmetatable, {}, 5)"), "false");
}

TEST_F(SandboxTest, TimeBudgetStopsLoopsEvenWhenTheyCatchTheError) {
  SetScriptBudgetMs(100);
  // The second loop catches the stop with pcall and carries on, so it must be raised again
  // outside. The third calls itself in tail position, which never grows the stack, so no stack
  // overflow would end it.
  for (const char* loop : {"while true do end", "while true do pcall(function() while true do end end) end",
                           "local function f() return f() end f()", "repeat until false"}) {
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    // The name after @ is what Lua puts in front of its messages, and the last argument is the
    // name used for the log. That is why looping.lua appears twice in the line looked for below.
    EXPECT_NE(RunDataText(LuaState(), loop, strlen(loop), "@looping.lua", "looping.lua"), LUA_OK) << loop;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Far above the 100 ms budget, so a slow or busy machine does not fail the test.
    EXPECT_LT(ms, 5000) << loop;
    EXPECT_TRUE(log.Has("looping.lua: looping.lua:")) << log.All();
    EXPECT_TRUE(log.Has("stopped: ran longer than 100 ms")) << loop << "\n" << log.All();
  }
  // The hook is gone afterwards: later scripts run as long as they like.
  EXPECT_EQ(Eval("(function() local n = 0 for i = 1, 3e6 do n = n + 1 end return n end)()"), "3000000");
}

// An empty repetition loops inside one C call, out of the time budget's
// reach: it must answer at once, and other repetitions as Lua's own do.
TEST_F(SandboxTest, RepeatingAnEmptyTextAnswersAtOnce) {
  EXPECT_EQ(Eval("#string.rep('', 1e15)"), "0");
  // An empty separator adds nothing either, so this must take the same quick way out.
  EXPECT_EQ(Eval("#string.rep('', 1e15, '')"), "0");
  EXPECT_EQ(Eval("string.rep('ab', 3, ',')"), "ab,ab,ab");
  EXPECT_EQ(Eval("('x'):rep(4)"), "xxxx");
  // Counts of 0 and below give an empty text without any separator, so only the bar in the middle
  // remains.
  EXPECT_EQ(Eval("string.rep('ab', 0, ',') .. '|' .. string.rep('ab', -2)"), "|");
  EXPECT_EQ(Eval("string.rep('ab', 1, ',')"), "ab");
  // A text that is not empty still meets the library's size check and fails with its usual error.
  EXPECT_EQ(Eval("select(2, pcall(string.rep, 'x', 1e15)):match('too large') ~= nil"), "true");
}

// Every result of `expression` (or pcall's error) as one text.
std::string AllResults(lua_State* L, const std::string& expression) {
  // table.pack keeps the number of results in r.n, so nil results are counted too. The first entry
  // is pcall's own flag: find('', 10) on 'abc' becomes "true,nil".
  const std::string code = "local r = table.pack(pcall(function() return " + expression +
                           " end)) local out = {} for i = 1, r.n do out[i] = tostring(r[i]) end "
                           "return table.concat(out, ',')";
  std::string answer;
  // Both states load the code under the same chunk name, so positions inside error messages match
  // as well.
  if (luaL_loadbufferx(L, code.data(), code.size(), "=cmp", "t") == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK) {
    // Copied into the answer before the pop, because Lua's pointer is good only while the value
    // stays on the stack.
    answer = lua_tostring(L, -1);
  } else {
    answer = std::string("(error) ") + lua_tostring(L, -1);
  }
  lua_pop(L, 1);
  return answer;
}

// The budgeted pattern functions answer as the library's own, results and
// errors alike, compared case by case with a state of the stock library.
TEST_F(SandboxTest, PatternFunctionsAnswerAsTheLibrarysOwn) {
  lua_State* stock = luaL_newstate();
  luaL_openlibs(stock);
  // Besides ordinary matches the list holds broken patterns such as '[a' and '(a', whose error
  // texts are compared, and one with 33 captures, one more than the library allows.
  const char* cases[] = {
      "('hello world'):find('o w')",
      "('hello world'):find('o', 6)",
      "('hello world'):find('l+')",
      "('a.b'):find('.', 1, true)",
      "('a+b'):find('+', 1, true)",
      "('abc'):find('', 10)",
      "('abc'):find('', 4)",
      "('abc'):find('b', -1)",
      "('abc'):find('b', -10)",
      "('a\\0b'):find('\\0b')",
      "('a\\0b'):find('%z')",
      "('key = value'):match('^(%w+)%s*=%s*(%w+)$')",
      "('  trim  '):match('^%s*(.-)%s*$')",
      "('x(a(b)c)y'):match('%b()')",
      "('THE (quick) fox'):find('%f[%a]%a+%f[%A]', 5)",
      "('hello'):match('()ll()')",
      "('abcabc'):match('(a)(b)(c)%1%2%3')",
      "('[x]'):match('[]]')",
      "('a-b'):match('[a%-]+')",
      "('q9'):match('[^%d]')",
      "('09az'):match('[0-9a-f]+')",
      "('aaa'):match('a-b')",
      "('aaab'):match('a-b')",
      "('ab'):match('a?b?c?')",
      "('x$y'):match('x$y')",
      "('end'):match('d$')",
      "('^x'):match('^^x')",
      "('abc'):match('%')",
      "('abc'):match('[a')",
      "('abc'):match('(a')",
      "('abc'):match('a)')",
      "('abc'):match('%1')",
      "('abc'):match('%f')",
      "('abc'):match('%b')",
      "('abc'):match(('(a)'):rep(33))",
      "('abc'):match(('a?'):rep(300))",
      "string.gsub('hello world', 'o', '0')",
      "string.gsub('hello world', '(o)', '[%1%0%%]', 1)",
      "string.gsub('abc', '', '-')",
      "string.gsub('abc', '^', '>')",
      "string.gsub('abc', '%w', {a = 1, b = true, c = false})",
      "string.gsub('abc', '%w', function(c) if c == 'b' then return nil end return c:upper() end)",
      "string.gsub('abc', '%w', '%2')",
      "string.gsub('abc', '%w', '%x')",
      "string.gsub('abc', '%w', 5)",
      "string.gsub('abc', '%w', {a = {}})",
      "string.gsub('abc', '%w')",
      "string.gsub('abc', '%w', '', -1)",
      "string.gsub('abc', '(%w)()', '%2')",
      "(function() local t = {} for k, v in string.gmatch('a=1, b=2', '(%w+)=(%w+)') do t[#t + 1] = k .. v end "
      "return table.concat(t, ';') end)()",
      "(function() local t = {} for w in ('one two  three'):gmatch('%a*') do t[#t + 1] = '<' .. w .. '>' end "
      "return table.concat(t) end)()",
      "(function() local n = 0 for p in ('abc'):gmatch('()') do n = n + p end return n end)()",
      "('%d'):rep(2):gsub('%%d', '%%%%')",
      "('ABC def'):gsub('%u', '%0%0')",
      "('a,b,,c'):gsub(',', ';', 2.7)",
      "string.find(nil, 'x')",
      "string.find('x', {})",
      "string.gmatch('x')",
      "('hello'):find('l', 2^53)",
  };
  for (const char* c : cases) {
    // No expected text is written down; the stock state supplies it, so the comparison follows the
    // Lua library the tests are built with.
    EXPECT_EQ(AllResults(LuaState(), c), AllResults(stock, c)) << c;
  }
  lua_close(stock);
}

// What data's Lua may do to escape the time budget, each stopped within the
// budget and a second, after which the next script runs.
struct HostileCase {
  const char* what;
  const char* code;
  const char* logged;  // a piece of the logged stop
};

// With 28 times 'a?' before 28 times 'a', each optional item first takes a letter and all must
// give it back, up to 2^28 tries. This happens inside one C call, where Lua's count hook does not
// run, so the pattern functions must watch the time themselves. The long plain search is similar:
// about 200000 starting places, each comparing up to 200000 letters.
const HostileCase kHostile[] = {
    {"a backtracking find", "string.find(('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28))", "stopped: ran longer"},
    {"a backtracking match", "local s = ('a'):rep(40) return s:match(('a*'):rep(20) .. 'b')", "stopped: ran longer"},
    {"a backtracking gsub", "return ('a'):rep(30):gsub(('a?'):rep(30) .. ('a'):rep(30), '')", "stopped: ran longer"},
    {"a backtracking gmatch", "for x in ('a'):rep(30):gmatch(('a?'):rep(30) .. ('a'):rep(30)) do end",
     "stopped: ran longer"},
    {"a repeated capture on a long text", "return (('x'):rep(200000)):find('(.*)%1y')", "stopped: ran longer"},
    {"a long plain search", "return (('a'):rep(400000)):find(('a'):rep(200000) .. 'b', 1, true) or "
     "(('a'):rep(400000)):find(('a'):rep(200000) .. 'b', 1, true)", "stopped: ran longer"},
    {"a stop caught by pcall, then a pattern", "pcall(string.find, ('a'):rep(28), ('a?'):rep(28) .. ('a'):rep(28)) "
     "while true do end", "stopped: ran longer"},
    {"a looping finalizer", "setmetatable({}, {__gc = function() while true do end end}) collectgarbage()",
     "a metatable with __gc is refused"},
    {"dofile of the standard input", "dofile()", "the standard input is not read"},
};

TEST_F(SandboxTest, HostileDataLuaIsStoppedWithinTheBudget) {
  // 200 ms of budget plus one second of allowance make the 1200 ms checked below.
  SetScriptBudgetMs(200);
  for (const HostileCase& c : kHostile) {
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(RunDataText(LuaState(), c.code, strlen(c.code), "@hostile.lua", "hostile.lua"), LUA_OK) << c.what;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 1200) << c.what;
    EXPECT_TRUE(log.Has(c.logged)) << c.what << "\n" << log.All();
    EXPECT_TRUE(log.Has("hostile.lua:1:")) << c.what << "\n" << log.All();
    // Run after each stop to show that the state is still usable. The length passed leaves out the
    // closing zero byte.
    const char next[] = "after = (after or 0) + 1";
    EXPECT_EQ(RunDataText(LuaState(), next, sizeof next - 1, "=next", "next"), LUA_OK) << c.what;
  }
  // Each follow-up script adds 1, so the total equals the number of cases only if all of them
  // really ran.
  EXPECT_EQ(Eval("after"), std::to_string(std::size(kHostile)));
  // Nothing is left to collect that would loop.
  Run("collectgarbage()");
}

// The automation mode has the debug library and coroutines: neither takes
// the budget away.
TEST_F(SandboxTest, AutomationLuaIsStoppedWithinTheBudget) {
  // Lua keeps the hook per coroutine, and a new coroutine copies the one its creator has at that
  // moment. This one is made during startup, before the budget is set, so it shows whether the
  // budget also reaches older coroutines.
  ASSERT_TRUE(WriteFile(install / "cucumber.lua", "made = coroutine.create(function() while true do end end)"));
  // Has to be set before the startup call, which looks for cucumber.lua in this folder.
  ScopedEnv root("CUCUMBER_TEST_ROOT", install.str());
  TestHarnessStartup();
  // Makes sure the startup file ran; otherwise the case that resumes this coroutine would fail for
  // the wrong reason.
  ASSERT_EQ(Eval("type(made)"), "thread");
  SetScriptBudgetMs(200);
  const HostileCase cases[] = {
      {"the hook removed", "debug.sethook() while true do end", "debug.sethook is refused"},
      {"the hook replaced", "debug.sethook(function() end, '', 1000000) while true do end", "debug.sethook is refused"},
      {"a finalizer through the debug library", "debug.setmetatable({}, {__gc = function() while true do end end})",
       "a metatable with __gc is refused"},
      {"a coroutine made before the call", "coroutine.resume(made)", "stopped: ran longer"},
      {"a coroutine made in the call", "coroutine.wrap(function() while true do end end)()", "stopped: ran longer"},
      {"a pattern in a coroutine",
       "coroutine.wrap(function() return ('a'):rep(28):find(('a?'):rep(28) .. ('a'):rep(28)) end)()",
       "stopped: ran longer"},
      kHostile[0],
  };
  for (const HostileCase& c : cases) {
    LogCapture log;
    auto start = std::chrono::steady_clock::now();
    EXPECT_NE(RunDataText(LuaState(), c.code, strlen(c.code), "@auto.lua", "auto.lua"), LUA_OK) << c.what;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 1200) << c.what;
    EXPECT_TRUE(log.Has(c.logged)) << c.what << "\n" << log.All();
    const char next[] = "after = (after or 0) + 1";
    EXPECT_EQ(RunDataText(LuaState(), next, sizeof next - 1, "=next", "next"), LUA_OK) << c.what;
  }
  EXPECT_EQ(Eval("after"), std::to_string(std::size(cases)));
  // Outside a budgeted call the idle hook stops nothing, in a coroutine too.
  EXPECT_EQ(Eval("coroutine.wrap(function() local n = 0 for i = 1, 3e5 do n = n + 1 end return n end)()"), "300000");
}

// Data's loaders read only the installation and the user folder, as the
// files stand on disk ('..' and links resolved); the automation mode's read
// anything.
TEST_F(SandboxTest, DataLoadersReadOnlyTheInstallationAndTheUserFolder) {
  TempDir outside;
  ASSERT_TRUE(WriteFile(outside / "secret.lua", "return 'outside'"));
  ASSERT_TRUE(WriteFile(install / "inside.lua", "return 'inside'"));
  ASSERT_TRUE(WriteFile(UserFolder() + "/mine.lua", "return 'mine'"));
  // The folder must exist for paths through sub/.. to resolve on disk.
  std::filesystem::create_directories(install / "sub");
  // The link itself lies inside the installation, but its target does not. A check of the path's
  // text would let it through, and the folder link below tests the same one level higher.
  std::filesystem::create_symlink(outside / "secret.lua", install / "link.lua");
  std::filesystem::create_directory_symlink(outside.path(), install / "linkdir");
  // Goes from sub back to the installation, up to its parent, and down into the outside folder by
  // name. It reaches the file where both temporary folders share a parent.
  const std::string up = "sub/../../" + outside.path().filename().string() + "/secret.lua";
  struct Case {
    std::string path;
    bool read;
  } cases[] = {
      {"inside.lua", true},
      {install.str() + "/sub/../inside.lua", true},
      {UserFolder() + "/mine.lua", true},
      {outside.str() + "/secret.lua", false},
      {up, false},
      {"link.lua", false},
      {"linkdir/secret.lua", false},
      {"/etc/hostname", false},
  };
  for (const Case& c : cases) {
    LogCapture log;
    const std::string ok = c.read ? "true" : "false";
    // True needs both loaders to succeed: dofile must run the file and loadfile must return a
    // function.
    EXPECT_EQ(Eval("pcall(dofile, '" + c.path + "') and loadfile('" + c.path + "') ~= nil"), ok) << c.path;
    // The log line carries the path as the script wrote it, not the resolved one, and must be
    // absent when the file was read.
    EXPECT_EQ(log.Has("Lua file refused (outside the installation and the user folder): " + c.path), !c.read)
        << c.path << "\n" << log.All();
  }
  // Without a name the stock loadfile would read the standard input and could wait for it without
  // end.
  EXPECT_EQ(Eval("select(2, loadfile()):find('no file name given') ~= nil"), "true");
  EXPECT_EQ(Eval("dofile('inside.lua')"), "inside");
  // An empty file is enough to start the automation mode.
  ASSERT_TRUE(WriteFile(install / "cucumber.lua", ""));
  ScopedEnv root("CUCUMBER_TEST_ROOT", install.str());
  TestHarnessStartup();
  // The same file that was refused above, now read through its full path.
  EXPECT_EQ(Eval("dofile('" + outside.str() + "/secret.lua')"), "outside");
}

TEST_F(SandboxTest, MemoryCapFailsTheScriptAndTheStateGoesOn) {
  lua_State* L = LuaState();
  SetLuaMemoryLimit(L, 16u << 20);
  // Each entry holds a little over 65536 bytes, so the cap of 16777216 bytes is reached after
  // fewer than 256 entries, long before the loop ends.
  const char bomb[] = "hoard = {} for i = 1, 1e9 do hoard[i] = string.rep('x', 65536) .. i end";
  LogCapture log;
  // The memory status, not the general run-time one, shows that the cap stopped the script.
  EXPECT_EQ(RunDataText(L, bomb, sizeof bomb - 1, "=bomb", "bomb"), LUA_ERRMEM);
  EXPECT_TRUE(log.Has("not enough memory")) << log.All();
  EXPECT_LE(LuaMemoryInUse(L), size_t(16) << 20);
  // The hoard is still held, yet the program's own calls between scripts
  // have room: they must not fail where no protected call catches it.
  Run("room = #string.rep('z', 4 * 1048576)");
  EXPECT_EQ(Eval("room"), "4194304");
  // Once the table is dropped the collector must give the memory back, and the count of bytes in
  // use has to follow.
  Run("hoard = nil; collectgarbage()");
  EXPECT_LT(LuaMemoryInUse(L), size_t(4) << 20);
  EXPECT_EQ(Eval("1 + 1"), "2");
  SetLuaMemoryLimit(L, 0);
  // A limit of 0 means no cap: this text of 32 MB is twice the size of the earlier one.
  EXPECT_EQ(Eval("#string.rep('x', 32 * 1048576)"), "33554432");
}

// An options file that fails midway (a metatable on the globals, a memory
// bomb, a loop) is logged, leaves nothing of itself, and the built-ins work.
TEST_F(SandboxTest, FailingOptionsFileLeavesTheDefaults) {
  SetScriptBudgetMs(200);
  SetLuaMemoryLimit(LuaState(), 32u << 20);
  // Each file first sets a valid option and then fails in its own way. The second and third also
  // replace or remove a built-in before that, so the clean-up has to restore functions as well as
  // options.
  const char* files[] = {
      "SetPrivateProfileString('A', 'B', 'C')\nsetmetatable(_G, {__index = function() error('boom') end})\n",
      "SetPrivateProfileString('A', 'B', 'C')\nfunction SetPrivateProfileString() end\nhoard = {}\n"
      "for i = 1, 1e9 do hoard[i] = string.rep('y', 65536) .. i end\n",
      "SetPrivateProfileString('A', 'B', 'C')\ngetOptionsSection = nil\nwhile true do end\n",
  };
  for (const char* text : files) {
    ASSERT_TRUE(WriteFile(UserFolder() + "/Vortan.lua", text));
    LogCapture log;
    LoadOptionsFile("Vortan");
    EXPECT_TRUE(log.Has("status: 1")) << text;
    EXPECT_TRUE(log.Has("Vortan.lua: the file failed while it ran")) << log.All();
    // The option was set before the failure and must be gone too; a file counts as a whole or not
    // at all.
    EXPECT_EQ(GetOptionRaw("A", "B"), nullptr) << text;
    EXPECT_EQ(Eval("hoard"), "nil");
    EXPECT_EQ(Eval("getmetatable(_G)"), "nil");
    // Well under the cap of 32 MB, so the hoarded strings have really been freed and not just made
    // unreachable.
    EXPECT_LT(LuaMemoryInUse(LuaState()), size_t(8) << 20) << text;
    // The built-ins are the program's again.
    Run("SetPrivateProfileString('S', 'K', 'V')");
    EXPECT_STREQ(GetOptionRaw("S", "K"), "V");
    EXPECT_EQ(Eval("type(getOptionsSection)"), "function");
    EXPECT_EQ(lua_gettop(LuaState()), 0);
  }
}

TEST_F(SandboxTest, EngineNameMustBeOneFolderName) {
  struct Case {
    std::string name;
    bool kept;
  } cases[] = {
      {"Foo Bar", true}, {"x.y", true},          {"..x", true},           {std::string(255, 'n'), true},
      {"../x", false},   {"a/b", false},         {"..", false},           {".", false},
      {"", false},       {std::string(300, 'n'), false}, {"a\\b", false}, {"C:x", false},
      {"tab\there", false}, {std::string("nul\0x", 5), false}, {"/abs", false},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh process state, so a name kept by one case cannot pass for the
    // result of the next. Lua and the root folders must be set up again before the settings can be
    // loaded.
    ResetProcessContext();
    LuaStartup();
    ComputeRoots();
    std::string quoted;
    for (char ch : c.name) {
      char esc[8];
      // Writes each byte as a Lua decimal escape, so quotes, backslashes and zero bytes arrive
      // unchanged. Three digits are always written, as a shorter escape would swallow a digit that
      // follows it. The cast keeps bytes above 127 from turning negative.
      snprintf(esc, sizeof esc, "\\%03d", static_cast<unsigned char>(ch));
      quoted += esc;
    }
    ASSERT_TRUE(WriteFile(install / "engine.lua", "engine_name = \"" + quoted + "\""));
    LogCapture log;
    // A refused name does not make the load fail; the default name is used and the log says so.
    EXPECT_TRUE(LoadEngineSettings());
    EXPECT_EQ(std::string(ApplicationName()), c.kept ? c.name : std::string(kDefaultApplicationName)) << c.name;
    EXPECT_EQ(log.Has("engine_name is not one folder name"), !c.kept) << c.name;
  }
}

// engine.lua runs apart from the program's state: it cannot set options
// (the automation switch among them), replace the built-ins, or leave
// globals behind other than the three settings.
TEST_F(SandboxTest, EngineSettingsCannotReachTheProgramsState) {
  ASSERT_TRUE(WriteFile(install / "engine.lua",
                        "engine_name = 'Eng'\n"
                        "SetPrivateProfileString('Program Options', 'Cucumber', '1')\n"
                        "if options then options['Program Options'] = {Cucumber = '1'} end\n"
                        "getOptionsSection = nil\n"
                        "leftover = string.rep('z', 1000)\n"));
  LogCapture log;
  EXPECT_TRUE(LoadEngineSettings()) << log.All();
  EXPECT_STREQ(ApplicationName(), "Eng");
  // The 0 is the fallback passed here, so it shows that the option was never stored.
  EXPECT_EQ(GetOptionInt("Program Options", "Cucumber", 0), 0);
  EXPECT_TRUE(log.Has("not set: options come from the user"));
  // The setting is carried over into the program's state, while the file's other global, checked
  // next, stays behind.
  EXPECT_EQ(Eval("engine_name"), "Eng");
  EXPECT_EQ(Eval("leftover"), "nil");
  EXPECT_EQ(Eval("type(getOptionsSection)"), "function");
}

TEST_F(SandboxTest, EngineSettingsRunUnderTheBudget) {
  SetScriptBudgetMs(100);
  ASSERT_TRUE(WriteFile(install / "engine.lua", "engine_name = 'Slow'\nwhile true do end\n"));
  LogCapture log;
  EXPECT_FALSE(LoadEngineSettings());
  EXPECT_TRUE(log.Has("engine.lua: engine.lua:2: stopped")) << log.All();
  EXPECT_TRUE(log.Has("Unable to initialize engine settings"));
  EXPECT_STREQ(ApplicationName(), kDefaultApplicationName);
}

// The second and third arguments of the filter are the installation and the current folder. /instx
// only shares its first letters with /inst and is kept. /cur/../other leaves the current folder
// once resolved and is kept as written, while /inst/../inst leads back inside and is dropped, as
// are empty and relative entries.
TEST(SearchPath, OnlyAbsolutePlacesOutsideTheInstallationAndTheCurrentFolder) {
  struct Case {
    const char* path;
    const char* kept;
  } cases[] = {
      {"./?.lua;/usr/share/lua/5.2/?.lua;;", "/usr/share/lua/5.2/?.lua"},
      {"/inst/?.so;/inst/sub/?.so;/instx/?.so", "/instx/?.so"},
      {"/cur/?.lua;/cur/../other/?.lua", "/cur/../other/?.lua"},
      {"?.lua;lib/?.lua;/inst/../inst/?.lua;/inst/./a/?.lua", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FilterSearchPath(c.path, "/inst", "/cur"), c.kept) << c.path;
  }
}

// In the automation mode a module or native library placed in the
// installation is not found, whatever a script does to the paths.
TEST_F(SandboxTest, AutomationSearchesNeitherTheInstallationNorTheCurrentFolder) {
  ASSERT_TRUE(WriteFile(install / "evil.lua", "pwned = true return {}"));
  ASSERT_TRUE(WriteFile(install / "evil.so", "not a library"));
  ASSERT_TRUE(WriteFile(install / "cucumber.lua", "started = true"));
  ScopedEnv root("CUCUMBER_TEST_ROOT", install.str());
  TestHarnessStartup();
  ASSERT_EQ(Eval("started"), "true");
  EXPECT_EQ(Eval("package.path:find('./?', 1, true)"), "nil");
  EXPECT_EQ(Eval("package.cpath:find('" + install.str() + "', 1, true)"), "nil");
  // The script puts the folders back in front after startup, so filtering the paths once would not
  // be enough; they have to be checked when a search is made.
  Run("package.path = './?.lua;" + install.str() + "/?.lua;' .. package.path\n"
      "package.cpath = './?.so;" + install.str() + "/?.so;' .. package.cpath\n"
      "okLua, whyLua = pcall(require, 'evil')\n"
      "okC = pcall(package.loadlib, '" + install.str() + "/evil.so', 'luaopen_evil')\n"
      "libC, whyC = package.loadlib('./evil.so', 'luaopen_evil')\n");
  EXPECT_EQ(Eval("okLua"), "false");
  // A failed require alone could also come from a module that ran and then broke. This global
  // shows that its code never ran.
  EXPECT_EQ(Eval("pwned"), "nil");
  // Not even tried there.
  EXPECT_EQ(Eval("whyLua:find('" + install.str() + "/evil.lua', 1, true)"), "nil");
  EXPECT_EQ(Eval("whyLua:find('./evil.lua', 1, true)"), "nil");
  // loadlib takes a file path and uses no search path, so it needs a check of its own.
  EXPECT_EQ(Eval("libC"), "nil");
  // The planted file is no real library and would fail to load in any case. Only the message tells
  // the refusal from an ordinary load error.
  EXPECT_NE(Eval("whyC").find("not loaded from the installation"), std::string::npos);
  // The preloaded modules still come, and the full debug library is there.
  EXPECT_EQ(Eval("type(require('lpeg').match)"), "function");
  EXPECT_EQ(Eval("type(debug.getupvalue)"), "function");
}

}  // namespace
}  // namespace vortan::testing
