// Tests of the Lua state's set-up, the engine settings, the user folder, the automation mode and the argument parsers.
#include <unistd.h>

#include <lua.hpp>

#include "AppTestSupport.h"
#include "framework/app/Kestra.h"
#include "framework/core/Options.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/ResourceServices.h"
#include "framework/resources/ResourceSources.h"
#include "framework/resources/ResourceZip.h"
#include "support/Fixtures.h"

namespace vortan::testing {
namespace {

TEST_F(ProcessTest, OnlyTheListedLibrariesAreOpen) {
  for (const char* closed : {"io", "os", "package", "coroutine", "require"}) {
    EXPECT_EQ(Eval(closed), "nil") << closed;
  }
  for (const char* open : {"table.concat", "string.format", "bit32.band", "math.floor", "debug.traceback"}) {
    EXPECT_EQ(Eval("type(" + std::string(open) + ")"), "function") << open;
  }
  Run("SetPrivateProfileString('S', 'K', 'V'); setLanguageVisible('de_DE')");
  EXPECT_EQ(Eval("options.S.K"), "V");
  EXPECT_EQ(Eval("languages.de_DE[1] .. languages.de_DE[2] .. languages.de_DE[3]"), "00de_DE");
  EXPECT_EQ(Eval("type(getOptionsSection)"), "function");
}

TEST_F(ProcessTest, ChunkLoadersTakeTextOnly) {
  Run("local dumped = string.dump(function() return 1 end)\n"
      "binaryLoad = tostring(load(dumped, 'x', 'b'))\n"
      "textLoad = load('return 7')()\n"
      "envLoad = load('return y', 'e', 't', {y = 8})()\n"
      "globalsSeen = load('return type(print)')()\n");
  EXPECT_EQ(Eval("binaryLoad"), "nil");
  EXPECT_EQ(Eval("textLoad"), "7");
  EXPECT_EQ(Eval("envLoad"), "8");
  EXPECT_EQ(Eval("globalsSeen"), "function");  // no environment given: the globals, not nil
}

TEST_F(ProcessTest, PrintLogsEachArgumentInOrder) {
  LogCapture log;
  Run("print(nil, 3, 'a')");
  int first = log.Find("Unable to convert arg 1 a nil to string");
  int second = log.Find("LPRINT: 3", first + 1);
  int third = log.Find("LPRINT: a", second + 1);
  EXPECT_GE(first, 0) << log.All();
  EXPECT_GT(second, first);
  EXPECT_GT(third, second);
}

// An error raised outside any protected call cannot be recovered: the panic
// handler logs it and the process ends.
using ProcessDeathTest = ProcessTest;
TEST_F(ProcessDeathTest, UnprotectedErrorIsLoggedAndEndsTheProcess) {
  EXPECT_DEATH(
      {
        lua_getglobal(LuaState(), "buildQuestsTable");
        lua_call(LuaState(), 0, 0);
      },
      "LUA ERROR: attempt to call a nil value");
}

TEST_F(InstallTest, MissingEngineSettingsKeepTheDefaults) {
  LogCapture log;
  EXPECT_FALSE(LoadEngineSettings());
  EXPECT_TRUE(log.Has("can't open engine.lua!!"));
  EXPECT_TRUE(log.Has("Unable to initialize engine settings"));
  EXPECT_STREQ(ApplicationName(), "Meridian Engine - Renewal Cut");
  EXPECT_EQ(HomeRoot(), home.str() + "/Documents/Meridian Engine - Renewal Cut");
  EXPECT_EQ(std::string(GetUserFolder()), HomeRoot());
  EXPECT_EQ(InstallRoot(), std::filesystem::canonical(install.path()).string());
}

TEST_F(InstallTest, EngineSettingsTakeOnlyValuesOfTheRightType) {
  struct Case {
    const char* text;
    bool ok;
    const char* name;
    int32_t mode;
    uint8_t standalone;
  } cases[] = {
      {"engine_name = 'Foo'; engine_mode = '2'; standalone = 1", true, "Foo", 2, 0},
      {"engine_name = 42; engine_mode = 1; standalone = true", true, "42", 1, 1},
      {"engine_name = {}; engine_mode = 'two'; standalone = 'yes'", true, "Meridian Engine - Renewal Cut", 0, 0},
      {"engine_mode = 1e300", true, "Meridian Engine - Renewal Cut", INT32_MAX, 0},
      {"engine_name = 'Bar' error('late')", false, "Meridian Engine - Renewal Cut", 0, 0},
      {"engine_name = 'Io'; io.write('x')", false, "Meridian Engine - Renewal Cut", 0, 0},
  };
  for (const Case& c : cases) {
    ResetProcessContext();
    LuaStartup();
    ComputeRoots();
    ASSERT_TRUE(WriteFile(install / "Engine.LUA", c.text));
    LogCapture log;
    EXPECT_EQ(LoadEngineSettings(), c.ok) << c.text << "\n" << log.All();
    EXPECT_STREQ(ApplicationName(), c.name) << c.text;
    EXPECT_EQ(EngineMode(), c.mode) << c.text;
    EXPECT_EQ(StandaloneFlag(), c.standalone) << c.text;
    if (!c.ok) {
      EXPECT_TRUE(log.Has("Unable to initialize engine settings"));
    }
    EXPECT_EQ(lua_gettop(LuaState()), 0);
  }
}

TEST_F(InstallTest, EngineNameRenamesTheUserFolderButNotTheFixedName) {
  ASSERT_TRUE(WriteFile(install / "engine.lua", "engine_name = 'Foo'"));
  ASSERT_TRUE(LoadEngineSettings());
  EXPECT_EQ(std::string(GetUserFolder()), home.str() + "/Documents/Foo");
  EXPECT_EQ(std::string(GetApplicationName()), "Meridian Engine - Renewal Cut");
  // The roots follow only when they are computed again.
  EXPECT_EQ(HomeRoot(), home.str() + "/Documents/Meridian Engine - Renewal Cut");
  ComputeRoots();
  EXPECT_EQ(HomeRoot(), home.str() + "/Documents/Foo");
}

// Start-up's roots are the ones every "install:/" and "home:/" path resolves
// against, long before the resource manager starts.
TEST_F(InstallTest, RootsAreOneCopyForStartUpAndThePaths) {
  const std::string install = std::filesystem::canonical(this->install.path()).string();
  EXPECT_EQ(InstallRoot(), install);
  EXPECT_EQ(std::string(dimmResolvePath("install:/engine.lua")), install + "/engine.lua");
  EXPECT_EQ(std::string(dimmResolvePath("home:/save")), home.str() + "/Documents/Meridian Engine - Renewal Cut/save");
  EXPECT_EQ(std::string(GetInstallFolder()), install);
  // The resource manager's computation lands in the same copy.
  InMemoryResourceServices services;
  services.applicationName = "Other";
  SetResourceServices(&services);
  dimmSetRoots();
  SetResourceServices(nullptr);
  EXPECT_EQ(HomeRoot(), home.str() + "/Documents/Other");
  EXPECT_EQ(std::string(dimmResolvePath("home:/save")), home.str() + "/Documents/Other/save");
  ResetProcessContext();
  // Without roots a path names a file under the current folder, never one
  // at the file system's root.
  EXPECT_EQ(std::string(dimmResolvePath("install:/engine.lua")), "engine.lua");
  EXPECT_EQ(std::string(dimmResolvePath("home:/characters/a.chr")), "characters/a.chr");
}

// The install root counts the current folder's length in UTF-16 units, as
// the system's wide form has it: 260 are kept, 261 are too long, and a folder
// of two-byte letters is measured by its letters, not its bytes.
TEST_F(InstallTest, InstallRootLengthIsCountedInUnits) {
  const std::string base = std::filesystem::canonical(install.path()).string();
  // Folders under the base whose whole path has `units` units, made of
  // components of at most 100 letters `letter`.
  auto deep = [&](int units, const std::string& letter) {
    std::string path = base;
    int left = units - int(base.size());
    while (left > 0) {
      int n = std::min(left - 1, 100);
      if (left - (n + 1) == 1) --n;  // no empty last component
      std::string part;
      for (int i = 0; i < n; ++i) part += letter;
      path += "/" + part;
      left -= n + 1;
    }
    std::filesystem::create_directories(path);
    return path;
  };
  struct Case {
    int units;
    const char* letter;
    bool kept;
  } cases[] = {{260, "a", true}, {261, "b", false}, {250, "\xc3\xa9", true}};
  for (const Case& c : cases) {
    const std::string folder = deep(c.units, c.letter);
    ASSERT_EQ(chdir(folder.c_str()), 0) << folder;
    ComputeRoots();
    EXPECT_EQ(InstallRoot(), c.kept ? folder : std::string()) << c.units << " units, " << folder.size() << " bytes";
    EXPECT_EQ(std::string(dimmResolvePath("install:/x")), c.kept ? folder + "/x" : std::string("x"));
  }
  ASSERT_EQ(chdir(base.c_str()), 0);
}

// engine.lua is an installation file: an archive entry or a language
// folder's copy is read before the loose file in the install root.
TEST_F(InstallTest, EngineSettingsAreFoundInArchivesAndLanguageFolders) {
  const std::string base = std::filesystem::canonical(install.path()).string();
  struct Case {
    const char* what;
    std::vector<std::string> loose;    // relative path=text
    std::vector<std::string> archive;  // zip entry=text
    const char* name;
  } cases[] = {
      {"loose only", {"engine.lua=engine_name = 'Loose'"}, {}, "Loose"},
      {"language folder over the loose file",
       {"engine.lua=engine_name = 'Loose'", "lang/en_US/engine.lua=engine_name = 'Language'"}, {}, "Language"},
      {"archive entry alone", {}, {"engine.lua=engine_name = 'Zipped'"}, "Zipped"},
      {"archive language entry over every loose file",
       {"engine.lua=engine_name = 'Loose'", "lang/en_US/engine.lua=engine_name = 'Language'"},
       {"lang/en_US/engine.lua=engine_name = 'ZippedLanguage'"}, "ZippedLanguage"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = base + "/case" + std::to_string(n++);
    std::vector<std::string> files = {"files", folder};
    files.insert(files.end(), c.loose.begin(), c.loose.end());
    ASSERT_EQ(RunFixtureGen(files), 0);
    if (!c.archive.empty()) {
      std::vector<std::string> zip = {"zip", folder + "/e.zip"};
      zip.insert(zip.end(), c.archive.begin(), c.archive.end());
      ASSERT_EQ(RunFixtureGen(zip), 0);
    }
    ASSERT_EQ(chdir(folder.c_str()), 0);
    ResetProcessContext();
    LuaStartup();
    ComputeRoots();
    if (!c.archive.empty()) {
      dimmMountArchive((folder + "/e.zip").c_str(), "e.zip", true);
      dimmSortArchiveEntries();
    }
    LogCapture log;
    EXPECT_TRUE(LoadEngineSettings()) << c.what << "\n" << log.All();
    EXPECT_STREQ(ApplicationName(), c.name) << c.what;
    dimmShutdownResources();
  }
  ASSERT_EQ(chdir(base.c_str()), 0);
}

TEST_F(InstallTest, AutomationRunsTheUserFoldersScriptWithModules) {
  ASSERT_TRUE(WriteFile(UserFolder() + "/tests/cucumber.lua",
                        "ran = contentPath\n"
                        "lpegType = type(require('lpeg').match)\n"
                        "socketType = type(require('socket.core').tcp)\n"
                        "mimeType = type(require('mime.core').b64)\n"
                        "co = type(coroutine.create)\n"
                        "io.output(); envHome = tostring(os.getenv('HOME'))\n"
                        "hookAtLoad = type(TestHook_Quit)\n"));
  ScopedEnv root("CUCUMBER_TEST_ROOT", std::nullopt);
  LogCapture log;
  EXPECT_EQ(Eval("type(TestHook_Quit)"), "nil");  // test hooks exist only in this mode
  TestHarnessStartup();
  EXPECT_EQ(Eval("hookAtLoad"), "function");
  EXPECT_EQ(Eval("ran"), UserFolder() + "/tests/") << log.All();
  EXPECT_EQ(Eval("lpegType"), "function");
  EXPECT_EQ(Eval("socketType"), "function");
  EXPECT_EQ(Eval("mimeType"), "function");
  EXPECT_EQ(Eval("co"), "function");
  EXPECT_EQ(Eval("envHome"), "nil");
}

TEST_F(InstallTest, AutomationRootIsAValueNeverCode) {
  // A folder name that would close the string and run code if it were
  // pasted into a chunk.
  std::string root = install / "r']] os = nil; x = ('";
  ASSERT_TRUE(WriteFile(root + "/cucumber.lua", "seen = contentPath"));
  ScopedEnv env("CUCUMBER_TEST_ROOT", root);
  TestHarnessStartup();
  EXPECT_EQ(Eval("seen"), root + "/");
  EXPECT_EQ(Eval("type(os)"), "table");
}

TEST_F(InstallTest, AutomationScriptErrorsAreLoggedAndStartUpGoesOn) {
  ScopedEnv env("CUCUMBER_TEST_ROOT", install.str());
  ASSERT_TRUE(WriteFile(install / "cucumber.lua", "error('scripted failure')"));
  LogCapture log;
  TestHarnessStartup();
  EXPECT_TRUE(log.Has("Error [")) << log.All();
  EXPECT_TRUE(log.Has("scripted failure"));
  EXPECT_EQ(lua_gettop(LuaState()), 0);
}

TEST(ProcessArguments, SetTakesThreeValuesOrNothing) {
  struct Case {
    std::vector<const char*> argv;
    size_t sets;
    bool exitOnError;
  } cases[] = {
      {{"vortan", "--SET", "Graphics", "Width", "800"}, 1, false},
      {{"vortan", "--set", "A", "b", "1", "--exitonerror", "--set", "C", "d", "2"}, 2, true},
      {{"vortan", "--set", "Graphics", "Width"}, 0, false},
      {{"vortan", "--exitonerror", "--set"}, 0, true},
      // An incomplete --set never eats the flag or the next --set.
      {{"vortan", "--set", "a", "b", "--exitonerror"}, 0, true},
      {{"vortan", "--set", "a", "--exitonerror", "x", "y"}, 0, true},
      {{"vortan", "--set", "--exitonerror"}, 0, true},
      {{"vortan", "--set", "a", "--SET", "B", "c", "3"}, 1, false},
      {{"vortan", "--set", "a", "b", "c", "--exitonerror", "extra"}, 1, true},
      {{"vortan", "unknown", "--EXITONERROR"}, 0, false},
  };
  for (const Case& c : cases) {
    ProcessArguments parsed = ParseProcessArguments(static_cast<int>(c.argv.size()), c.argv.data());
    EXPECT_EQ(parsed.sets.size(), c.sets) << c.argv.size();
    EXPECT_EQ(parsed.exitOnError, c.exitOnError) << c.argv.size();
  }
  const char* argv[] = {"vortan", "--SET", "Graphics", "Width", "800"};
  ProcessArguments parsed = ParseProcessArguments(5, argv);
  ASSERT_EQ(parsed.sets.size(), 1u);
  EXPECT_EQ(parsed.sets[0].section, "Graphics");
  EXPECT_EQ(parsed.sets[0].key, "Width");
  EXPECT_EQ(parsed.sets[0].value, "800");
  // The --set after a cut-short one is read whole.
  const char* cut[] = {"vortan", "--set", "a", "--set", "B", "c", "3"};
  parsed = ParseProcessArguments(7, cut);
  ASSERT_EQ(parsed.sets.size(), 1u);
  EXPECT_EQ(parsed.sets[0].section, "B");
  EXPECT_EQ(parsed.sets[0].value, "3");
}

// The arguments other than "--set" triples and "--exitonerror" are the
// game options' text; a value holding a blank stays one value.
TEST(ProcessArguments, TheOtherArgumentsAreTheGameOptionsText) {
  const char* argv[] = {"vortan", "+host", "My Game", "--set", "A", "b", "1", "+name", "Hal", "--exitonerror",
                        "+maxplayers", "3"};
  const ProcessArguments parsed = ParseProcessArguments(12, argv);
  EXPECT_EQ(parsed.sets.size(), 1u);
  EXPECT_TRUE(parsed.exitOnError);
  EXPECT_EQ(parsed.gameText, "+host \"My Game\" +name Hal +maxplayers 3");
  GameCommandLine line;
  ParseGameCommandLine(parsed.gameText, line);
  EXPECT_TRUE(line.hostRequested);
  EXPECT_EQ(line.hostOrPort, "My Game");
  EXPECT_EQ(line.playerName, "Hal");
  EXPECT_EQ(line.maxPlayers, 3);
  const char* connect[] = {"vortan", "+connect", "10.0.0.2:5000"};
  ParseGameCommandLine(ParseProcessArguments(3, connect).gameText, line = GameCommandLine());
  EXPECT_TRUE(line.connectRequested);
  EXPECT_EQ(line.connectAddress, "10.0.0.2");
  EXPECT_EQ(line.hostOrPort, "5000");
}

TEST(GameCommandLine, ParsesTheGameOptions) {
  GameCommandLine a;
  ParseGameCommandLine("  +host 7000 +connect 1.2.3.4:99 +name \"Ann Lee\" +hostname srv +crx x +maxplayers 4 "
                       "+newgame +loadgame y",
                       a);
  EXPECT_TRUE(a.hostRequested);
  EXPECT_FALSE(a.connectRequested);  // hosting came first
  EXPECT_EQ(a.hostOrPort, "7000");
  EXPECT_EQ(a.playerName, "Ann Lee");
  EXPECT_EQ(a.hostName, "srv");
  EXPECT_TRUE(a.expansion);
  EXPECT_EQ(a.maxPlayers, 4);
  EXPECT_TRUE(a.newGame);
  EXPECT_FALSE(a.loadGame);
  EXPECT_EQ(a.text, " x y");

  GameCommandLine b;
  ParseGameCommandLine("+connect host:12 +hostname ignored +password \"open quote", b);
  EXPECT_TRUE(b.connectRequested);
  EXPECT_EQ(b.connectAddress, "host");
  EXPECT_EQ(b.hostOrPort, "12");
  EXPECT_EQ(b.hostName, "");  // only stored when hosting
  EXPECT_EQ(b.password, "");  // a missing closing quote drops the option
  EXPECT_EQ(b.maxPlayers, 6);

  GameCommandLine empty;
  ParseGameCommandLine("", empty);
  EXPECT_EQ(empty.text, "");
}

}  // namespace
}  // namespace vortan::testing
