// Tests of the options store, the options file, its older INI form and the safe rewrite.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <lua.hpp>

#include "AppTestSupport.h"
#include "framework/app/Options.h"
#include "framework/core/ReplacingFile.h"
#include "scripting/ScriptApi.h"

namespace vortan::testing {
namespace {

// A printIni of the kind the interface scripts provide: one
// SetPrivateProfileString line per value, sections and keys sorted so the
// output is stable.
const char kPrintIni[] = R"(
function printIni(file)
  local sections = {}
  for s in pairs(options) do sections[#sections + 1] = s end
  table.sort(sections)
  for _, s in ipairs(sections) do
    local keys = {}
    for k in pairs(options[s]) do keys[#keys + 1] = k end
    table.sort(keys)
    for _, k in ipairs(keys) do
      Meridian_WriteINILine(file, string.format("SetPrivateProfileString(%q, %q, %q)\n", s, k, options[s][k]))
    end
  end
end
)";

// Fixture for the tests that need the running Lua state. They change the `options` table through
// the C++ calls or through script text, then look at the values, the log lines and the real files
// under `UserFolder()`. The script functions are registered on top of the base set-up, on the same
// state the tests use.
class OptionsTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    RegisterMeridianApi(LuaState());
  }
  std::string OptionsPath() const { return UserFolder() + "/Vortan.lua"; }
  // The temporary files of writers beside the options file.
  int TemporaryFiles() const {
    int count = 0;
    // `rfind` with position 0 matches at the start of the name and nowhere else, so it works as a
    // prefix test: `Vortan.lua.tmp.dead01` counts, `Vortan.lua` itself does not.
    for (const auto& e : std::filesystem::directory_iterator(UserFolder()))
      if (e.path().filename().string().rfind("Vortan.lua.tmp", 0) == 0) ++count;
    return count;
  }
};

// A Lua C function registered by name gets no context pointer, so the pipe's write end reaches
// `SignalParent` through this global. It stays -1 until the forked child sets it.
int g_readyFd = -1;
// Called from the child's `printIni` in the kill test. The one byte ends the parent's blocking
// `read`, which proves that the child is in the middle of a save. Returning 0 hands no results to
// Lua.
int SignalParent(lua_State*) {
  (void)!write(g_readyFd, "x", 1);
  return 0;
}

TEST_F(OptionsTest, GetOptionIntReadsLeadingDigitsOrDefault) {
  // The table is filled from Lua because `SetOptionString` takes text, while these cases also need
  // a real number and a section that is a plain string.
  Run("options['P'] = {abc='abc', num='12x', neg='-7', big='99999999999', real=3.9, t=true}; options['S'] = 'x'");
  struct Case {
    const char* section;
    const char* key;
    int32_t expected;
  } cases[] = {
      {"P", "abc", 0},  // a text without digits is 0, not the default
      {"P", "num", 12},
      {"P", "neg", -7},
      {"P", "big", INT32_MAX},  // out of range saturates instead of wrapping
      {"P", "real", 3},
      {"P", "missing", 15},
      {"Missing", "abc", 15},
      {"S", "abc", 15},  // a section that is not a table reads as missing
  };
  // The default, 15, differs from every converted value in the table, so a 15 can only mean that
  // the default was used. That is how `abc` giving 0 is told apart from a missing key.
  for (const Case& c : cases) EXPECT_EQ(GetOptionInt(c.section, c.key, 15), c.expected) << c.section << "/" << c.key;
}

TEST_F(OptionsTest, StringsAreCutToTheBufferAndAlwaysTerminated) {
  SetOptionString("Program Options", "Font Name", "ABCDEFGH");
  // Filled with non-zero bytes so that a missing terminator would show up instead of being hidden
  // by a zero that was already there.
  char buffer[4] = {'x', 'x', 'x', 'x'};
  // Four bytes hold three characters and the terminator, so `ABCDEFGH` comes back as `ABC`. The
  // default on the next line, `def`, fills the buffer exactly.
  EXPECT_STREQ(GetOptionString("Program Options", "Font Name", "d", buffer, sizeof buffer), "ABC");
  EXPECT_STREQ(GetOptionString("Program Options", "Missing", "def", buffer, sizeof buffer), "def");
  // Cutting affects the copy in the buffer, not the stored value. The raw call also has no
  // default: it gives null for a missing key.
  EXPECT_STREQ(GetOptionRaw("Program Options", "Font Name"), "ABCDEFGH");
  EXPECT_EQ(GetOptionRaw("Program Options", "Missing"), nullptr);
}

TEST_F(OptionsTest, ChangedFlagFollowsWritesAndRemovals) {
  SetOptionsChanged(false);
  SetOptionString("A", "k", "1");
  EXPECT_TRUE(OptionsChanged());
  SetOptionsChanged(false);
  SetOptionString("A", "k", "1");  // the same value again still counts
  EXPECT_TRUE(OptionsChanged());

  SetOptionsChanged(false);
  // Removing from a section that does not exist must neither set the flag nor create an empty
  // section along the way, hence the check for `nil` below.
  RemoveOption("Missing", "k");
  EXPECT_FALSE(OptionsChanged());
  EXPECT_EQ(Eval("options.Missing"), "nil");
  RemoveOption("A", "k");
  EXPECT_TRUE(OptionsChanged());
  EXPECT_EQ(GetOptionRaw("A", "k"), nullptr);
}

// The return value tells the two outcomes apart: the existing text when the key was there, null
// when the default was just stored. A caller that wants the value in force after a null must use
// its own default or read the option again.
TEST_F(OptionsTest, EnsureOptionDefaultNeverChangesAnExistingValue) {
  SetOptionString("S", "k", "old");
  // The write above has set the flag, so it is cleared here; otherwise the next check could not
  // show that finding an existing value changes nothing.
  SetOptionsChanged(false);
  EXPECT_STREQ(EnsureOptionDefault("S", "k", "new"), "old");
  EXPECT_FALSE(OptionsChanged());
  EXPECT_EQ(EnsureOptionDefault("S", "other", "new"), nullptr);
  EXPECT_TRUE(OptionsChanged());
  EXPECT_STREQ(GetOptionRaw("S", "other"), "new");
}

TEST_F(OptionsTest, MetatablesOnTheOptionsTableDoNotRunInLookups) {
  // A script's __index that raises would otherwise hit the panic handler.
  Run("setmetatable(options, {__index = function() error('boom') end, __newindex = function() error('boom') end})");
  EXPECT_EQ(GetOptionInt("Nowhere", "k", 5), 5);
  // The section `New` is absent, so an ordinary assignment would trigger `__newindex`. Both the
  // lookup of the section and its creation have to bypass metamethods.
  SetOptionString("New", "k", "v");
  EXPECT_STREQ(GetOptionRaw("New", "k"), "v");
}

// Enumeration callback shared by several tests. `context` must point to a vector of strings that
// outlives the enumeration. Key and value are copied into a new string, so no pointer from Lua is
// kept.
void Collect(const char* key, const char* value, void* context) {
  static_cast<std::vector<std::string>*>(context)->push_back(std::string(key) + "=" + value);
}

TEST_F(OptionsTest, EnumOptionsSectionVisitsEveryTextEntry) {
  // The numeric key 7 is expected as the text `7`, and the entry whose value is a table is
  // expected to be left out.
  Run("options.MOVIES = {intro='1', outro='0', [7]='x', bad={}}");
  std::vector<std::string> seen;
  EnumOptionsSection("MOVIES", Collect, &seen);
  // Lua gives no order for table traversal, so the result is sorted before it is compared. The
  // digit sorts ahead of the letters.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"7=x", "intro=1", "outro=0"}));
  seen.clear();
  EnumOptionsSection("Missing", Collect, &seen);
  EXPECT_TRUE(seen.empty());
}

TEST_F(OptionsTest, SectionCallbackRefusesForgedOrStaleHandles) {
  LogCapture log;
  // Assigning `pcall` to one name keeps just its first result, so `false` means that the call
  // raised an error rather than accepting the number as a handle.
  Run("ok1 = pcall(Kestra_GetSectionCallback, 12345, 'k', 'v', nil)");
  EXPECT_EQ(Eval("ok1"), "false");
  // A handle kept by a script after the enumeration is closed.
  Run("options.S = {k='v'}; local real = getOptionsSection;"
      "function getOptionsSection(s, h, b) kept = h; return real(s, h, b) end");
  std::vector<std::string> seen;
  EnumOptionsSection("S", Collect, &seen);
  // The wrapper still passes the handle on to the real function, so the enumeration itself works
  // and delivers `k=v` once. The count of 1 is the baseline for the checks after it: a refused
  // call must not add to it.
  EXPECT_EQ(seen.size(), 1u);
  Run("ok2 = pcall(Kestra_GetSectionCallback, kept, 'k', 'v', nil)");
  EXPECT_EQ(Eval("ok2"), "false");
  EXPECT_EQ(seen.size(), 1u);
  // The handle's metatable moved onto another userdata (through the whole
  // debug library, which only the automation mode offers) does not make that
  // userdata a handle.
  struct Forged {
    // Holds a working callback and context on purpose. If a matching metatable were enough, a call
    // could reach `Collect` and grow `seen`, which the size check below would notice.
    void (*callback)(const char*, const char*, void*);
    void* context;
  };
  *static_cast<Forged*>(lua_newuserdata(LuaState(), sizeof(Forged))) = Forged{Collect, &seen};
  lua_setglobal(LuaState(), "foreign");
  // The registry's `_LOADED` table holds the loaded modules, so the full library is found there
  // whatever the global `debug` is.
  lua_getfield(LuaState(), LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(LuaState(), -1, "debug");
  lua_setglobal(LuaState(), "fulldebug");
  // `lua_setglobal` has already popped the library; this removes the `_LOADED` table. Without it
  // the empty-stack check at the end of the test would fail.
  lua_pop(LuaState(), 1);
  Run("fulldebug.setmetatable(foreign, fulldebug.getmetatable(kept));"
      "ok3 = pcall(Kestra_GetSectionCallback, foreign, 'k', 'v', nil)");
  EXPECT_EQ(Eval("ok3"), "false");
  EXPECT_EQ(seen.size(), 1u);
  // A missing or failing getOptionsSection is logged; the program goes on.
  Run("getOptionsSection = function() error('broken') end");
  // The error raised in the script must be caught inside the call, leaving a log line and an empty
  // Lua stack.
  EnumOptionsSection("S", Collect, &seen);
  EXPECT_TRUE(log.Has("broken"));
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

TEST_F(OptionsTest, LoadsTheLuaFileSkippingAHashLine) {
  ASSERT_TRUE(WriteFile(OptionsPath(), "#!first line is not Lua\nSetPrivateProfileString('Graphics','Width','800')\n"));
  LogCapture log;
  LoadOptionsFile("Vortan");
  // Status 0 is `LUA_OK`: the chunk was loaded and run although its first line is not valid Lua.
  EXPECT_TRUE(log.Has("status: 0"));
  EXPECT_EQ(GetOptionInt("Graphics", "Width", 0), 800);
  // The chunk's line numbers stay right after the skipped line.
  ASSERT_TRUE(WriteFile(OptionsPath(), "#x\n\nerror('here')\n"));
  LoadOptionsFile("Vortan");
  EXPECT_TRUE(log.Has("file pointer:3:"));
}

TEST_F(OptionsTest, RefusesAPrecompiledOptionsFile) {
  lua_State* L = LuaState();
  // Compiles the text without running it, so `A`/`b` is not set by the preparation. The last check
  // can then show whether the loader ran the chunk.
  ASSERT_EQ(luaL_loadstring(L, "SetPrivateProfileString('A','b','c')"), LUA_OK);
  std::string bytes;
  lua_dump(
      L,
      [](lua_State*, const void* p, size_t n, void* out) {
        // `lua_dump` may deliver the chunk in several pieces, so each is appended. Returning 0
        // tells it to go on.
        static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
        return 0;
      },
      &bytes);
  // `lua_dump` leaves the function on the stack, so it is popped here.
  lua_pop(L, 1);
  ASSERT_TRUE(WriteFile(OptionsPath(), bytes));
  LogCapture log;
  LoadOptionsFile("Vortan");
  EXPECT_TRUE(log.Has("status: 1"));
  EXPECT_EQ(GetOptionRaw("A", "b"), nullptr);
}

TEST_F(OptionsTest, MissingLuaFileFallsBackToTheOlderFileAsData) {
  ASSERT_TRUE(WriteFile(UserFolder() + "/Vortan.ini",
                        "[Program Options]\n"
                        "'Program Options','Cucumber','1',\n"
                        "'Graphics', 'Width', '800'\n"
                        "'Game Options','Name','it\\'s',\n"
                        "'A','B',os.exit(3),\n"
                        "'Evil','x','y'); os.exit(4); (''\n"
                        "no quote here, at, all\n"));
  LogCapture log;
  LoadOptionsFile("Vortan");
  EXPECT_TRUE(log.Has("status: 1"));
  EXPECT_TRUE(log.Has("error: cannot open file pointer: No such file or directory"));
  EXPECT_FALSE(log.Has("no options file yet")) << log.All();
  // This line ends in a comma and the `Width` line has spaces after its commas and no trailing
  // comma; both forms are accepted.
  EXPECT_EQ(GetOptionInt("Program Options", "Cucumber", 0), 1);
  EXPECT_EQ(GetOptionInt("Graphics", "Width", 0), 800);
  EXPECT_STREQ(GetOptionRaw("Game Options", "Name"), "it's");
  // Lines holding code are skipped, not run (the process is still here).
  EXPECT_EQ(GetOptionRaw("A", "B"), nullptr);
  // This line starts with three valid items and continues with code. It is dropped as a whole, so
  // not even the section is created.
  EXPECT_EQ(Eval("options.Evil"), "nil");
}

// A first start (neither file there) is no error: one line says the
// defaults are used. A file that is there but cannot be read or run still
// says why.
TEST_F(OptionsTest, OnlyAFirstStartSaysThatTheDefaultsAreUsed) {
  struct Case {
    const char* what;
    const char* luaFile;  // nullptr: none; "/": a folder in its place; "!": the user folder is a file
    bool firstStart;
    const char* error;  // the "error: " line's start, nullptr for none
  } cases[] = {
      {"neither file", nullptr, true, nullptr},
      {"a good file", "SetPrivateProfileString('A','b','c')\n", false, nullptr},
      {"a file that fails", "error('broken')\n", false, "error: file pointer:1: broken"},
      {"a folder in the file's place", "/", false, "error: cannot read file pointer"},
      {"a file in the user folder's place", "!", false, "error: cannot open file pointer: Not a directory"},
  };
  for (const Case& c : cases) {
    // Each case starts from nothing. `remove_all` works whether the previous case left a folder or
    // a plain file at this path.
    std::filesystem::remove_all(UserFolder());
    // A `std::string` must not be built from a null pointer, so "none" becomes an empty kind and
    // the pointer itself is tested again below.
    const std::string kind = c.luaFile != nullptr ? c.luaFile : "";
    if (kind == "!") {
      // With a plain file as the parent, opening the options file fails with "Not a directory"
      // instead of "No such file or directory", so this must not pass for a first start.
      ASSERT_TRUE(WriteFile(UserFolder(), "not a folder"));
    } else {
      std::filesystem::create_directories(UserFolder());
      if (kind == "/") {
        // A folder can be opened for reading but not read, which is why this case expects "cannot
        // read" where the next one expects "cannot open".
        std::filesystem::create_directory(OptionsPath());
      } else if (c.luaFile != nullptr) {
        ASSERT_TRUE(WriteFile(OptionsPath(), c.luaFile));
      }
    }
    LogCapture log;
    LoadOptionsFile("Vortan");
    // Compares whole lines and counts them, so a message logged twice fails as well as a missing
    // one.
    const auto said = std::count_if(log.lines.begin(), log.lines.end(), [](const std::string& line) {
      return line == "no options file yet; using defaults";
    });
    EXPECT_EQ(said, c.firstStart ? 1 : 0) << c.what << "\n" << log.All();
    // Status 1 must appear in exactly the cases that expect an error. A first start therefore logs
    // the defaults line without a failure status.
    EXPECT_EQ(log.Has("status: 1"), c.error != nullptr) << c.what << "\n" << log.All();
    if (c.error != nullptr) {
      EXPECT_TRUE(log.Has(c.error)) << c.what << "\n" << log.All();
    }
  }
  // The last case leaves a plain file where the user folder belongs; it is removed before the
  // tear-down.
  std::filesystem::remove_all(UserFolder());
}

// Needs no fixture, as the parser works on a line of text without a Lua state. Either kind of
// quote, a bare number and one trailing comma are accepted; a missing or fourth item, a second
// comma, an open quote, `nil`, a call or trailing code is refused.
TEST(IniOptionLine, ParsesThreeItemsOnly) {
  struct Case {
    const char* line;
    bool ok;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"'S','K','V',\n", true, "S", "K", "V"},
      {"'S', 'K', 'V'\r\n", true, "S", "K", "V"},
      {"\"S\",'K',42", true, "S", "K", "42"},
      {"'S','K','a\\nb'", true, "S", "K", "a\nb"},
      {"'S','K',''", true, "S", "K", ""},
      {"'S','K'", false, "", "", ""},
      {"'S','K','V','W'", false, "", "", ""},
      {"'S','K','V',,", false, "", "", ""},
      {"'S','K','V", false, "", "", ""},
      {"'S','K',nil", false, "", "", ""},
      {"'S','K',f()", false, "", "", ""},
      {"'S','K','V'; x", false, "", "", ""},
  };
  for (const Case& c : cases) {
    IniOptionLine out;
    EXPECT_EQ(ParseIniOptionLine(c.line, out), c.ok) << c.line;
    // The fields are compared for accepted lines alone; nothing is promised here about what a
    // refused line leaves in `out`.
    if (c.ok && ParseIniOptionLine(c.line, out)) {
      EXPECT_EQ(out.section, c.section) << c.line;
      EXPECT_EQ(out.key, c.key) << c.line;
      EXPECT_EQ(out.value, c.value) << c.line;
    }
  }
}

TEST_F(OptionsTest, RoundTripRestoresTheSameTable) {
  Run(kPrintIni);
  SetOptionString("Program Options", "Maximum Frame Rate", "60");
  SetOptionString("Window", "x", "-12");
  // Quotes, a line break and a backslash are the characters that would break a written Lua string
  // if `%q` in `printIni` did not escape them.
  SetOptionString("Odd \"Section\"", "key\nwith line", "value 'quoted' \\ back");
  SaveOptionsIfChanged();
  EXPECT_FALSE(OptionsChanged());
  // Flattens the table into `section|key|value` items and sorts them, because two tables with
  // equal contents may be traversed in different orders.
  std::string before = Eval("(function() local t = {} for s, v in pairs(options) do for k, x in pairs(v) do "
                            "t[#t+1] = s .. '|' .. k .. '|' .. x end end table.sort(t) return table.concat(t, ';') end)()");

  // Lua is restarted before the load so that `after` reflects what the file restores, not the
  // values set above.
  ResetProcessContext();
  LuaStartup();
  LoadOptionsFile("Vortan");
  std::string after = Eval("(function() local t = {} for s, v in pairs(options) do for k, x in pairs(v) do "
                           "t[#t+1] = s .. '|' .. k .. '|' .. x end end table.sort(t) return table.concat(t, ';') end)()");
  EXPECT_EQ(after, before);
  // Two empty tables would also compare equal; this shows that the saved text really held the
  // options.
  EXPECT_NE(before.find("Window|x|-12"), std::string::npos);
}

TEST_F(OptionsTest, AFailedRewriteLeavesTheOldFile) {
  ASSERT_TRUE(WriteFile(OptionsPath(), "SetPrivateProfileString('Keep','me','1')\n"));
  struct Case {
    const char* printIni;
    const char* logged;
    // The first three cases leave this at its default, which sets no limit, and fail in the script
    // instead. A room of 8 fails after part of the text is written, a room of 0 at the first byte.
    size_t room = SIZE_MAX;  // bytes the disk takes before it is full
  } cases[] = {
      {"printIni = nil", "printIni is not a function"},
      {"function printIni(f) Meridian_WriteINILine(f, 'half') error('disk on fire') end", "disk on fire"},
      {"function printIni(f) Meridian_WriteINILine('not a file', 'x') end", "not an open options file"},
      {kPrintIni, "No space left on device", 8},
      {kPrintIni, "No space left on device", 0},
  };
  for (const Case& c : cases) {
    Run(c.printIni);
    // Needed in each round: a failed save also clears the changed flag, so without a new write the
    // next round would save nothing and log nothing.
    SetOptionString("New", "k", "v");
    LogCapture log;
    // The limit is set just around the save, so that it does not affect the test's own file work.
    SetWriteFaultAfter(c.room);
    SaveOptionsIfChanged();
    SetWriteFaultAfter(SIZE_MAX);
    EXPECT_TRUE(log.Has(c.logged)) << log.All();
    // The flag is cleared even though nothing was saved, so a failed save is not tried again until
    // an option is next written.
    EXPECT_FALSE(OptionsChanged());
    auto text = ReadFile(OptionsPath());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(std::string(text->begin(), text->end()), "SetPrivateProfileString('Keep','me','1')\n");
    EXPECT_EQ(TemporaryFiles(), 0);
    EXPECT_EQ(lua_gettop(LuaState()), 0);
  }
}

TEST_F(OptionsTest, FileHandleIsClosedAfterTheWrite) {
  // The global `kept` holds the handle beyond the end of `printIni`, so that the script can try it
  // again after the save.
  Run("function printIni(f) kept = f; Meridian_WriteINILine(f, '-- ok\\n') end");
  SetOptionString("A", "b", "c");
  SaveOptionsIfChanged();
  Run("late = pcall(Meridian_WriteINILine, kept, 'late')");
  EXPECT_EQ(Eval("late"), "false");
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  // The exact comparison shows that the refused late write did not reach the file either.
  EXPECT_EQ(std::string(text->begin(), text->end()), "-- ok\n");
}

TEST_F(OptionsTest, AKillDuringTheWriteLeavesAReadableFile) {
  const std::string old = "SetPrivateProfileString('Keep','me','1')\n";
  ASSERT_TRUE(WriteFile(OptionsPath(), old));
  int ready[2];
  // Made before the fork so that parent and child share the two ends.
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writes part of the file, tells the parent, then waits to be killed.
    close(ready[0]);
    Run("function printIni(f) Meridian_WriteINILine(f, 'SetPrivateProfileString(\"Cut\",') signal_parent() "
        "while true do end end");
    // Both the descriptor and the Lua name must be in place before the save, since `printIni`
    // looks up `signal_parent` when it runs.
    g_readyFd = ready[1];
    lua_register(LuaState(), "signal_parent", SignalParent);
    SetOptionString("A", "b", "c");
    SaveOptionsIfChanged();
    // The endless loop in `printIni` keeps the save from returning. Should it return after all,
    // `_exit` stops the child from running the parent's checks and the test program's exit
    // handlers.
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies early makes `read` return 0
  // and the assertion fail, instead of blocking for good.
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  // `SIGKILL` cannot be caught, so no clean-up code runs in the child.
  kill(child, SIGKILL);
  int status = 0;
  // Waiting reaps the child and makes sure it has ended before the files are examined. The status
  // then confirms that the signal ended it, not `_exit(0)`.
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  auto text = ReadFile(OptionsPath());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string(text->begin(), text->end()), old);
  // The text is made in memory: a writer killed while it makes it leaves
  // no temporary file at all.
  EXPECT_EQ(TemporaryFiles(), 0);
  // One killed while the file was on its way to the disk left its
  // temporary file; the next start removes it.
  ASSERT_TRUE(WriteFile(OptionsPath() + ".tmp.dead01", std::string("SetPrivateProfileString(\"Cut\",")));
  LoadOptionsFile("Vortan");
  EXPECT_EQ(TemporaryFiles(), 0);
  EXPECT_EQ(GetOptionInt("Keep", "me", 0), 1);
  // The child's `printIni` was defined in its own copy of the memory, so the parent has to define
  // one before it can save.
  Run(kPrintIni);
  SetOptionString("A", "b", "c");
  SaveOptionsIfChanged();
  EXPECT_EQ(TemporaryFiles(), 0);
  EXPECT_EQ(GetOptionInt("Keep", "me", 0), 1);
}

TEST_F(OptionsTest, TableWalkVisitsEntriesAndReportsNonTables) {
  Run("fontcolors = {a = 1, b = 2}; notatable = 5");
  int count = 0;
  // The callback finds the current value on top of the stack. A lambda without captures converts
  // to a plain function pointer, so the total travels through the context argument: 1 + 2 = 3
  // shows that both entries were visited.
  ForEachLuaTableEntry(
      "fontcolors", [](lua_State* L, void* c) { *static_cast<int*>(c) += static_cast<int>(lua_tointeger(L, -1)); },
      &count);
  EXPECT_EQ(count, 3);
  LogCapture log;
  ForEachLuaTableEntry("notatable", [](lua_State*, void*) {}, nullptr);
  EXPECT_TRUE(log.Has("Expected table on stack before calling parseTableObj"));
  // Neither the full walk nor the refused one may leave anything on the Lua stack.
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

}  // namespace
}  // namespace vortan::testing
