// Fuzz target: running engine.lua or the options file (the first byte picks) under the sandbox, budget and cap; the start goes on with a safe name and a clean stack.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <lua.hpp>
#include <string>

#include <SDL.h>

#include "FuzzTemp.h"
#include "framework/core/LuaSandbox.h"
#include "framework/app/Options.h"
#include "framework/app/Startup.h"

namespace {

bool WriteWhole(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
    const std::string& root = FuzzTempFolder();
    if (root.empty()) return false;
    std::filesystem::create_directories(root + "/install");
    setenv("HOME", (root + "/home").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    // Short enough for many runs a second, long enough for any real file.
    vortan::SetScriptBudgetMs(20);
    return true;
  }();
  if (!ready || size == 0) return 0;
  const bool engine = (data[0] & 1) == 0;
  ++data;
  --size;
  // The installation is the current folder while the run lasts; the fuzzer
  // gets its own back afterwards (it reads its corpus by relative paths).
  char previous[4096];
  if (getcwd(previous, sizeof previous) == nullptr) return 0;
  if (chdir((FuzzTempFolder() + "/install").c_str()) != 0) return 0;
  vortan::ResetProcessContext();
  LuaStartup();
  lua_State* L = vortan::LuaState();
  if (L == nullptr) {
    (void)!chdir(previous);
    return 0;
  }
  vortan::SetLuaMemoryLimit(L, size_t(32) << 20);
  vortan::ComputeRoots();
  if (engine) {
    if (!WriteWhole(FuzzTempFolder() + "/install/engine.lua", data, size)) {
      (void)!chdir(previous);
      return 0;
    }
    LoadEngineSettings();
    const std::string name = vortan::ApplicationName();
    if (name != vortan::kDefaultApplicationName && !vortan::IsSafeFolderName(name)) __builtin_trap();
  } else {
    const std::string folder = GetUserFolder().GetString();
    std::filesystem::create_directories(folder);
    if (!WriteWhole(folder + "/Vortan.lua", data, size)) {
      (void)!chdir(previous);
      return 0;
    }
    LoadOptionsFile("Vortan");
    GetOptionInt("Program Options", "Cucumber", 0);
    // The globals keep no metatable, whatever the file did.
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (lua_getmetatable(L, -1)) __builtin_trap();
    lua_pop(L, 1);
  }
  if (lua_gettop(L) != 0) __builtin_trap();
  vortan::ResetProcessContext();
  (void)!chdir(previous);
  return 0;
}
