// Whole-program tests of hostile data: installations and options files that try to escape, hang or exhaust the program, and two copies sharing one user folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "support/Fixtures.h"
#include "support/ProgramRun.h"
#include "support/Progress.h"
#include "support/TempDir.h"

namespace vortan::testing {
namespace {

namespace fs = std::filesystem;

const char kDefaultName[] = "Meridian Engine - Renewal Cut";

// Says "alive" once the main loop has run a few ticks.
const std::string kAlive = std::string(kFixturePrintIni) +
                           "n = 0\nfunction tick_cucumber() n = n + 1 if n == 3 then print('alive') end end\n";

// Pulls the unrestricted loader out of `load` when it can and runs a
// precompiled chunk with it; says which happened.
const char kEscape[] =
    "local ok, raw = pcall(debug.getupvalue, load, 2)\n"
    "local loader = (ok and type(raw) == 'function') and raw or load\n"
    "local chunk = loader(string.dump(function() print('escaped') end), 'x', 'b')\n"
    "if chunk then chunk() else print('refused') end\n";

const std::vector<std::string> kAutomation = {"--set", "Program Options", "Cucumber", "1"};

struct Case {
  std::string what = {};
  std::string engineLua = {};
  std::string optionsLua = {};  // Vortan.lua in the default user folder ("" = none)
  std::string cucumber = kAlive;
  std::vector<std::string> args = kAutomation;
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
  std::string until = "LPRINT: alive";     // shows the program runs
  std::vector<std::string> expect = {};  // log texts that must appear
  std::vector<std::string> absent = {};  // log texts that must not
  bool nativeModule = false;               // a Lua C module copied into the installation
};

// Every path below `root`, relative to it.
std::vector<std::string> Tree(const fs::path& root) {
  std::vector<std::string> out;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    out.push_back(it->path().lexically_relative(root).string());
  }
  return out;
}

// One case: its own folder with the installation and HOME side by side, so a
// write that climbs out of the Documents folder lands where it is seen.
struct Running {
  const Case* c = nullptr;
  std::unique_ptr<TempDir> root;
  std::unique_ptr<ProgramRun> run;
  bool reached = false;
  long ms = 0;
};

class SandboxProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveDisplay()) GTEST_SKIP() << "needs an X display (run under xvfb-run)";
  }
};

void StartCase(Running& r) {
  const Case& c = *r.c;
  r.root = std::make_unique<TempDir>();
  const std::string install = *r.root / "install";
  const std::string home = *r.root / "home";
  ASSERT_EQ(RunFixtureGen({"install", install, "--engine-lua", c.engineLua, "--cucumber", c.cucumber}), 0);
  if (!c.optionsLua.empty()) {
    ASSERT_TRUE(WriteFile(home + "/Documents/" + kDefaultName + "/Vortan.lua", c.optionsLua));
  }
  if (c.nativeModule) {
    fs::copy_file("/usr/lib/x86_64-linux-gnu/liblua5.2-lpeg.so.2", install + "/x-lpeg.so");
  }
  ProgramRunOptions o;
  o.installFolder = install;
  o.home = home;
  o.args = c.args;
  o.env = c.env;
  o.env.push_back({"CUCUMBER_TEST_ROOT", install});
  r.run = std::make_unique<ProgramRun>();
  ASSERT_TRUE(r.run->Start(o)) << c.what;
}

void FinishCase(Running& r) {
  const Case& c = *r.c;
  auto start = std::chrono::steady_clock::now();
  r.reached = r.run->WaitForLog(c.until, 60000);
  r.ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  r.run->Signal(SIGKILL);
  r.run->Wait();
}

void CheckCase(const Running& r) {
  const Case& c = *r.c;
  const std::string& log = r.run->log();
  EXPECT_TRUE(r.reached) << c.what << ": never saw " << c.until << "\n" << log;
  for (const std::string& text : c.expect) EXPECT_NE(log.find(text), std::string::npos) << c.what << ": " << text << "\n" << log;
  for (const std::string& text : c.absent) EXPECT_EQ(log.find(text), std::string::npos) << c.what << ": " << text << "\n" << log;
  // Nothing outside the Documents folder but the installation and what
  // libraries keep in HOME's hidden folders.
  for (const std::string& path : Tree(r.root->path())) {
    bool inside = path == "install" || path.rfind("install/", 0) == 0 || path == "home" ||
                  path.rfind("home/Documents", 0) == 0 || path.rfind("home/.", 0) == 0;
    EXPECT_TRUE(inside) << c.what << ": " << path;
  }
}

std::string EngineName(const std::string& name) { return "engine_name = \"" + name + "\"\n"; }

TEST_F(SandboxProgramTest, HostileDataIsRefusedAndTheProgramRunsOn) {
  std::vector<Case> cases;
  cases.push_back({.what = "bytecode in the options file", .optionsLua = kEscape,
                   .expect = {"LPRINT: refused"}, .absent = {"LPRINT: escaped"}});
  cases.push_back({.what = "bytecode in engine.lua", .engineLua = kEscape,
                   .expect = {"LPRINT: refused"}, .absent = {"LPRINT: escaped"}});
  for (const std::string& name : {std::string("../x"), std::string("a/b"), std::string(".."), std::string(""),
                                  std::string(300, 'n'), std::string("../../x")}) {
    Case c{.what = "engine_name \"" + name.substr(0, 20) + "\"", .engineLua = EngineName(name)};
    c.args.insert(c.args.end(), {"--set", "Test", "Key", "written"});
    c.expect = {"engine_name is not one folder name", std::string(kDefaultName) + " v"};
    cases.push_back(c);
  }
  cases.push_back({.what = "engine.lua turning the automation mode on",
                   .engineLua = "engine_name = 'AutoTry'\nSetPrivateProfileString('Program Options', 'Cucumber', '1')\n",
                   .cucumber = "print('automation on')\n",
                   .args = {},
                   .until = "AutoTry v",
                   .expect = {"not set: options come from the user"},
                   .absent = {"LPRINT: automation on"}});
  cases.push_back({.what = "a native module in the installation",
                   .cucumber = "package.cpath = './?.so;' .. contentPath .. '?.so;' .. package.cpath\n"
                               "print('native from the installation: ' .. tostring(pcall(require, 'x-lpeg')))\n" +
                               kAlive,
                   .expect = {"LPRINT: native from the installation: false"},
                   .nativeModule = true});
  cases.push_back({.what = "a metatable on the globals in the options file",
                   .optionsLua = "setmetatable(_G, {__index = function(t, k) error('no global ' .. k) end,\n"
                                 "  __newindex = function() error('read only') end})\n",
                   .expect = {"status: 1", "the globals table takes no metatable"}});
  cases.push_back({.what = "an endless loop in engine.lua",
                   .engineLua = "engine_name = 'Loop' while true do end\n",
                   .env = {{"VORTAN_LUA_BUDGET_MS", "500"}},
                   .expect = {"engine.lua:1: stopped: ran longer than 500 ms", std::string(kDefaultName) + " v"}});
  cases.push_back({.what = "an allocation loop in the options file",
                   .optionsLua = "hoard = {}\nfor i = 1, 1e9 do hoard[i] = string.rep('x', 1048576) .. i end\n",
                   .env = {{"VORTAN_LUA_MEMORY_MB", "64"}},
                   .expect = {"not enough memory", "status: 1"}});

  cases.push_back({.what = "a window far larger than the display",
                   .optionsLua = "SetPrivateProfileString('Window', 'Full Screen', '0')\n"
                                 "SetPrivateProfileString('Window', 'w', '100000')\n"
                                 "SetPrivateProfileString('Window', 'h', '99999999999')\n"
                                 "SetPrivateProfileString('Graphics', 'Width', '99999999')\n",
                   .expect = {"is larger than the display"}});

  // A few programs at a time: each case is its own process and folder.
  constexpr size_t kParallel = 4;
  std::vector<Running> runs(cases.size());
  for (size_t i = 0; i < cases.size(); ++i) runs[i].c = &cases[i];
  for (size_t first = 0; first < runs.size(); first += kParallel) {
    size_t last = std::min(runs.size(), first + kParallel);
    for (size_t i = first; i < last; ++i) StartCase(runs[i]);
    for (size_t i = first; i < last; ++i) FinishCase(runs[i]);
  }
  for (const Running& r : runs) CheckCase(r);
  // The engine_name cases wrote their options where the default name says.
  for (const Running& r : runs) {
    if (r.c->what.rfind("engine_name", 0) != 0) continue;
    auto text = ReadFile(r.root->path() / "home/Documents" / kDefaultName / "Vortan.lua");
    ASSERT_TRUE(text.has_value()) << r.c->what << "\n" << r.run->log();
    EXPECT_NE(std::string(text->begin(), text->end()).find("\"written\""), std::string::npos) << r.c->what;
  }
}

// The options file read back as its writer meant it: every line a call of
// SetPrivateProfileString, nothing else.
bool ParseOptions(const std::string& text, std::string& who, std::string& pad) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  bool ok = luaL_loadbufferx(L, text.data(), text.size(), "=Vortan.lua", "t") == LUA_OK;
  if (ok) {
    luaL_dostring(L, "seen = {} function SetPrivateProfileString(s, k, v) seen[s .. '/' .. k] = v end");
    lua_insert(L, -1);
    ok = lua_pcall(L, 0, 0, 0) == LUA_OK;
  }
  if (ok) {
    luaL_dostring(L, "return seen['Test/Who'], seen['Test/Pad']");
    who = lua_isstring(L, -2) ? lua_tostring(L, -2) : "";
    pad = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  }
  lua_close(L);
  return ok;
}

// Two programs on one user folder write the options file at every frame and
// quit together; whenever the test reads the file, during the run and at the
// end, it is one writer's whole file, and no temporary file is left.
TEST_F(SandboxProgramTest, TwoCopiesNeverMixTheOptionsFile) {
  constexpr size_t kPad = 300000;
  const std::string script = std::string(kFixturePrintIni) +
                             "local who = options.Test.Who\n"
                             "local pad = string.rep(who, " + std::to_string(kPad) + ")\n"
                             "n = 0\n"
                             "function tick_cucumber()\n"
                             "  n = n + 1\n"
                             "  TestHook_SetOption('Test', 'Pad', pad)\n"
                             "  if n == 16 then print('quitting') TestHook_Quit() end\n"
                             "end\n";
  // True when the file is missing (not written yet) or is one whole file.
  auto whole = [&](const fs::path& file, std::string* whoOut) {
    auto bytes = ReadFile(file);
    if (!bytes.has_value()) return true;
    std::string who, pad;
    if (!ParseOptions(std::string(bytes->begin(), bytes->end()), who, pad)) return false;
    if (whoOut != nullptr) *whoOut = who;
    if (who != "A" && who != "B") return false;
    return pad.empty() || pad == std::string(kPad, who[0]);  // empty: written before the first tick
  };
  constexpr int kRounds = 20;
  constexpr int kParallelRounds = 2;
  for (int first = 0; first < kRounds; first += kParallelRounds) {
    struct Round {
      std::unique_ptr<TempDir> root;
      ProgramRun a, b;
      fs::path folder;
    };
    std::vector<std::unique_ptr<Round>> rounds;
    for (int i = first; i < first + kParallelRounds && i < kRounds; ++i) {
      auto round = std::make_unique<Round>();
      round->root = std::make_unique<TempDir>();
      round->folder = round->root->path() / "home/Documents" / kDefaultName;
      const std::string install = *round->root / "install";
      ASSERT_EQ(RunFixtureGen({"install", install, "--cucumber", script}), 0);
      for (auto [run, who] : {std::pair{&round->a, "A"}, std::pair{&round->b, "B"}}) {
        ProgramRunOptions o;
        o.installFolder = install;
        o.home = *round->root / "home";
        o.args = {"--set", "Program Options", "Cucumber", "1", "--set", "Test", "Who", who};
        o.env.push_back({"CUCUMBER_TEST_ROOT", install});
        ASSERT_TRUE(run->Start(o));
      }
      rounds.push_back(std::move(round));
    }
    // Reads the files while the programs write them.
    ProgressDeadline deadline(120000);
    for (bool running = true; running && !deadline.Passed();) {
      running = false;
      for (auto& round : rounds) {
        for (ProgramRun* run : {&round->a, &round->b}) {
          run->ReadFor(1);
          if (run->log().find("LPRINT: quitting") == std::string::npos) running = true;
        }
        ASSERT_TRUE(whole(round->folder / "Vortan.lua", nullptr)) << "a mixed or cut file was seen";
      }
    }
    for (auto& round : rounds) {
      for (ProgramRun* run : {&round->a, &round->b}) {
        ASSERT_TRUE(run->Wait(60000)) << run->log();
        EXPECT_EQ(run->exitCode(), 0) << run->log();
      }
      std::string who, pad;
      auto bytes = ReadFile(round->folder / "Vortan.lua");
      ASSERT_TRUE(bytes.has_value());
      ASSERT_TRUE(ParseOptions(std::string(bytes->begin(), bytes->end()), who, pad));
      ASSERT_TRUE(who == "A" || who == "B") << who;
      EXPECT_EQ(pad, std::string(kPad, who[0]));  // the last write of a quitting program
      for (const auto& entry : fs::directory_iterator(round->folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
      }
    }
  }
}

}  // namespace
}  // namespace vortan::testing
