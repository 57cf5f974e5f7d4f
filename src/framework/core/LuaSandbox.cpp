// The Lua sandbox: text-only chunk loaders, the reduced debug table, guarded search paths, the memory cap and the time budget.
#include "framework/core/LuaSandbox.h"

#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <vector>

#include "framework/core/Log.h"
#include "framework/core/LuaSandbox_local.h"
#include "framework/core/Paths.h"
#include "framework/core/ProcessRoots.h"

namespace vortan {
namespace {

constexpr size_t kDefaultMemoryLimit = size_t(512) << 20;
constexpr uint32_t kDefaultBudgetMs = 10000;
// Instructions between two looks at the clock. One instruction can take a
// millisecond (a concatenation or repetition of megabytes), so the look comes
// often; the clock read costs far less than the 64 instructions between.
constexpr int kHookInterval = 64;

const char kGlobalsSnapshot[] = "vortan.globals";
const char kFullSearchers[] = "vortan.searchers";
const char kFullLoadlib[] = "vortan.loadlib";
// Set in the automation mode: its scripts load files from anywhere.
const char kAnyFile[] = "vortan.anyfile";

// The allocator's bookkeeping: what the state holds and what it may hold.
// While data's scripts run (CallProtected) the limit holds exactly; the
// program's own calls between them may go a reserve beyond it, so a script
// that hoarded up to the limit cannot make an unprotected allocation of the
// program fail (which would end the process through the panic handler).
struct CappedAllocator {
  size_t used = 0;
  size_t limit = kDefaultMemoryLimit;
  bool strict = false;
  size_t Allowed() const {
    if (strict) return limit;
    size_t reserve = std::max(limit / 8, size_t(16) << 20);
    return limit > SIZE_MAX - reserve ? SIZE_MAX : limit + reserve;
  }
};

void* CappedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* a = static_cast<CappedAllocator*>(ud);
  if (ptr == nullptr) osize = 0;  // Lua then passes the object's type here
  if (nsize == 0) {
    free(ptr);
    a->used -= osize;
    return nullptr;
  }
  if (nsize > osize) {
    const size_t allowed = a->Allowed();
    size_t grow = nsize - osize;
    if (grow > allowed || a->used > allowed - grow) return nullptr;
  }
  void* p = realloc(ptr, nsize);
  if (p == nullptr) return nullptr;
  a->used = a->used - osize + nsize;
  return p;
}

CappedAllocator* AllocatorOf(lua_State* L) {
  void* ud = nullptr;
  lua_Alloc f = lua_getallocf(L, &ud);
  return f == CappedAlloc ? static_cast<CappedAllocator*>(ud) : nullptr;
}

uint32_t g_budgetOverride = 0;

struct Budget {
  bool active = false;
  bool spent = false;  // the last armed call was stopped by its budget
  uint32_t ms = 0;
  int64_t deadline = 0;
};
Budget g_budget;

int64_t NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void BudgetHook(lua_State* L, lua_Debug*);

// After a stop every instruction fails, on this thread and on the main one
// (a coroutine's stop ends its resume; the caller must not go on).
void StopEveryInstruction(lua_State* L) {
  g_budget.spent = true;
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, 1);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  if (main != nullptr && main != L) lua_sethook(main, BudgetHook, LUA_MASKCOUNT, 1);
}

// Stays installed on the state between budgeted calls: threads copy their
// creator's hook when they are made, so every coroutine is counted too,
// whenever it was made and whichever call resumes it.
void BudgetHook(lua_State* L, lua_Debug*) {
  if (!g_budget.active) return;
  if (NowMs() < g_budget.deadline) {
    // A thread made after a stop inherited the every-instruction count.
    if (lua_gethookcount(L) != kHookInterval) lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookInterval);
    return;
  }
  // From now on every instruction fails, so a script that catches the error
  // with pcall and goes on looping is stopped at its next instruction.
  StopEveryInstruction(L);
  luaL_where(L, 0);  // the running function's file and line name the script
  lua_pushfstring(L, "stopped: ran longer than %d ms", int(g_budget.ms));
  lua_concat(L, 2);
  lua_error(L);
}

// The answer of load and loadfile: the function (with `envIndex`, when not
// 0, as its first upvalue) or nil and the message.
int LoadResult(lua_State* L, int status, int envIndex) {
  if (status == LUA_OK) {
    if (envIndex != 0) {
      lua_pushvalue(L, envIndex);
      if (lua_setupvalue(L, -2, 1) == nullptr) lua_pop(L, 1);
    }
    return 1;
  }
  lua_pushnil(L);
  lua_insert(L, -2);
  return 2;
}

// Slot that keeps the piece a reader function returned alive while Lua
// parses it.
constexpr int kReaderSlot = 5;

const char* ReadByFunction(lua_State* L, void*, size_t* size) {
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, 1);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
  lua_replace(L, kReaderSlot);
  return lua_tolstring(L, kReaderSlot, size);
}

// load (chunk [, chunkname [, mode [, env]]]): the mode asked for is ignored,
// every chunk is read as text.
int TextLoad(lua_State* L) {
  size_t length = 0;
  const char* text = lua_tolstring(L, 1, &length);
  const int envIndex = lua_isnone(L, 4) ? 0 : 4;
  int status;
  if (text != nullptr) {
    const char* name = luaL_optstring(L, 2, text);
    status = luaL_loadbufferx(L, text, length, name, "t");
  } else {
    const char* name = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
    lua_settop(L, kReaderSlot);
    status = lua_load(L, ReadByFunction, nullptr, name, "t");
  }
  return LoadResult(L, status, envIndex);
}

std::string RealOrSame(const std::string& folder);
bool IsInside(const std::string& path, std::string_view folder);

// The file a loader may read, as it stands on disk ('..' and links
// resolved): without the automation mode only one inside the installation
// or the user folder, and never the standard input (no name), which would
// wait for a terminal. Null after pushing the refusal's text (also logged).
// `resolved` is a buffer of PATH_MAX (not a string: dofile raises errors,
// whose jump would leak it).
const char* AllowedLuaFile(lua_State* L, const char* name, char* resolved) {
  lua_getfield(L, LUA_REGISTRYINDEX, kAnyFile);
  const bool anyFile = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (anyFile) return name;
  if (name == nullptr) {
    luaL_where(L, 1);
    LogError("%sLua file refused: no file name (the standard input is not read)", lua_tostring(L, -1));
    lua_pushliteral(L, "no file name given");
    lua_concat(L, 2);
    return nullptr;
  }
  if (realpath(name, resolved) == nullptr) {
    lua_pushfstring(L, "cannot open %s", name);
    return nullptr;
  }
  bool inside = false;
  {
    const std::string file = resolved;
    for (const std::string* root : {&InstallRoot(), &HomeRoot()}) {
      if (!root->empty() && IsInside(file, RealOrSame(*root))) inside = true;
    }
  }
  if (inside) return resolved;
  luaL_where(L, 1);
  LogError("%sLua file refused (outside the installation and the user folder): %s", lua_tostring(L, -1), name);
  lua_pushfstring(L, "%s: outside the installation and the user folder", name);
  lua_concat(L, 2);
  return nullptr;
}

int TextLoadFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  const int envIndex = lua_isnone(L, 3) ? 0 : 3;
  char resolved[PATH_MAX];
  const char* file = AllowedLuaFile(L, name, resolved);
  if (file == nullptr) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  return LoadResult(L, luaL_loadfilex(L, file, "t"), envIndex);
}

int TextDoFile(lua_State* L) {
  const char* name = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  char resolved[PATH_MAX];
  const char* file = AllowedLuaFile(L, name, resolved);
  if (file == nullptr) return lua_error(L);
  if (luaL_loadfilex(L, file, "t") != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

// A finalizer runs inside the collector, where Lua runs no hooks: a __gc
// that loops would hang the program past every budget. Scripts get
// metatables without one.
bool RefuseFinalizer(lua_State* L, int metatable) {
  if (!lua_istable(L, metatable)) return false;
  lua_pushliteral(L, "__gc");
  lua_rawget(L, metatable);
  const bool has = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (!has) return false;
  luaL_error(L, "a metatable with __gc is refused");
  return true;
}

// The base library's setmetatable, except on the globals table: a metatable
// there would run data's code inside every global read and write of the
// program, most of which are not protected calls.
int GuardedSetMetatable(lua_State* L) {
  const int type = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const bool globals = lua_rawequal(L, 1, -1);
  lua_pop(L, 1);
  if (globals) return luaL_error(L, "the globals table takes no metatable");
  if (luaL_getmetafield(L, 1, "__metatable")) return luaL_error(L, "cannot change a protected metatable");
  RefuseFinalizer(L, 2);
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

std::string g_installRoot;
std::string g_currentFolder;

// The folder a template names, as it stands on disk when its part before
// the first '?' exists (links resolved), else folded lexically.
std::string TemplateFolder(std::string_view entry) {
  std::string text(entry.substr(0, entry.find('?')));
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? text : text.substr(0, slash);
  // assign(1, c), not = "/": GCC 12 warns of an overlap (-Wrestrict) that
  // cannot happen when a literal is assigned to a string here.
  if (folder.empty()) folder.assign(1, '/');
  char real[PATH_MAX];
  if (realpath(folder.c_str(), real) != nullptr) return real;
  auto absolute = AbsolutePath(folder);
  return absolute ? *absolute : folder;
}

bool IsInside(const std::string& path, std::string_view folder) {
  if (folder.empty()) return false;
  std::string f(folder);
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  if (f == "/") return true;
  return path == f || (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/');
}

std::string RealOrSame(const std::string& folder) {
  char real[PATH_MAX];
  return !folder.empty() && realpath(folder.c_str(), real) != nullptr ? std::string(real) : folder;
}

bool IsRefusedPlace(std::string_view entry, std::string_view installRoot, std::string_view currentFolder) {
  if (entry.empty() || entry[0] != '/') return true;
  std::string folder = TemplateFolder(entry);
  return IsInside(folder, RealOrSame(std::string(installRoot))) ||
         IsInside(folder, RealOrSame(std::string(currentFolder)));
}

// The package table the searchers were made with (scripts may replace the
// global `package`, not this one).
void PushPackage(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, LUA_LOADLIBNAME);
  lua_remove(L, -2);
}

std::string PackageField(lua_State* L, const char* field) {
  PushPackage(L);
  lua_getfield(L, -1, field);
  std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
  lua_pop(L, 2);
  return value;
}

// Lua modules: the searcher of package.path, loading text only.
int TextLuaSearcher(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  std::string moduleFile = name;
  for (char& c : moduleFile)
    if (c == '.') c = '/';
  std::string path = FilterSearchPath(PackageField(L, "path"), g_installRoot, g_currentFolder);
  std::string tried;
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string file = path.substr(start, end - start);
    start = end + 1;
    for (size_t q; (q = file.find('?')) != std::string::npos;) file.replace(q, 1, moduleFile);
    FILE* probe = fopen(file.c_str(), "r");
    if (probe == nullptr) {
      tried += "\n\tno file '" + file + "'";
      continue;
    }
    fclose(probe);
    if (luaL_loadfilex(L, file.c_str(), "t") != LUA_OK) {
      return luaL_error(L, "error loading module '%s' from file '%s':\n\t%s", name, file.c_str(), lua_tostring(L, -1));
    }
    lua_pushstring(L, file.c_str());
    return 2;
  }
  lua_pushstring(L, tried.c_str());
  return 1;
}

// Native modules: Lua's own searcher (upvalue 1 says which), run over the
// filtered package.cpath and given the script's own path back afterwards.
int FilteredNativeSearcher(lua_State* L) {
  luaL_checkstring(L, 1);
  const lua_Integer which = lua_tointeger(L, lua_upvalueindex(1));
  std::string own = PackageField(L, "cpath");
  std::string filtered = FilterSearchPath(own, g_installRoot, g_currentFolder);
  PushPackage(L);
  const int package = lua_gettop(L);
  lua_pushstring(L, filtered.c_str());
  lua_setfield(L, package, "cpath");
  lua_getfield(L, LUA_REGISTRYINDEX, kFullSearchers);
  lua_rawgeti(L, -1, which);
  lua_remove(L, -2);
  lua_pushvalue(L, 1);
  const int base = lua_gettop(L) - 2;
  const int status = lua_pcall(L, 1, LUA_MULTRET, 0);
  lua_pushstring(L, own.c_str());
  lua_setfield(L, package, "cpath");
  if (status != LUA_OK) return lua_error(L);
  return lua_gettop(L) - base;
}

// package.loadlib, refusing the installation and the current folder.
int GuardedLoadlib(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  luaL_checkstring(L, 2);
  if (IsRefusedPlace(path, g_installRoot, g_currentFolder)) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: native code is not loaded from the installation or the current folder", path);
    lua_pushliteral(L, "open");
    return 3;
  }
  lua_getfield(L, LUA_REGISTRYINDEX, kFullLoadlib);
  lua_insert(L, 1);
  lua_settop(L, 3);
  lua_call(L, 2, LUA_MULTRET);
  return lua_gettop(L);
}

// debug.sethook of the automation mode: the count hook is the time budget,
// and a script that replaced or removed it would run unbounded.
int RefusedSetHook(lua_State* L) { return luaL_error(L, "debug.sethook is refused: the hook keeps the time budget"); }

// debug.setmetatable of the automation mode, refusing finalizers as the
// base library's does.
int GuardedDebugSetMetatable(lua_State* L) {
  const int type = lua_type(L, 2);
  luaL_argcheck(L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");
  RefuseFinalizer(L, 2);
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

void OpenLibrary(lua_State* L, const char* name, lua_CFunction open, bool global) {
  luaL_requiref(L, name, open, global ? 1 : 0);
  lua_pop(L, 1);
}

}  // namespace

lua_State* NewLuaState() {
  auto* allocator = new CappedAllocator;
  allocator->limit = DefaultLuaMemoryLimit();
  lua_State* L = lua_newstate(CappedAlloc, allocator);
  if (L == nullptr) delete allocator;
  return L;
}

void CloseLuaState(lua_State* L) {
  if (L == nullptr) return;
  CappedAllocator* allocator = AllocatorOf(L);
  lua_close(L);
  delete allocator;
}

void SetLuaMemoryLimit(lua_State* L, size_t bytes) {
  if (CappedAllocator* a = L != nullptr ? AllocatorOf(L) : nullptr) a->limit = bytes != 0 ? bytes : DefaultLuaMemoryLimit();
}

size_t LuaMemoryInUse(lua_State* L) {
  CappedAllocator* a = L != nullptr ? AllocatorOf(L) : nullptr;
  return a != nullptr ? a->used : 0;
}

size_t DefaultLuaMemoryLimit() {
  const char* text = getenv("VORTAN_LUA_MEMORY_MB");
  if (text != nullptr) {
    char* end = nullptr;
    unsigned long long mb = strtoull(text, &end, 10);
    if (end != text && *end == '\0' && mb > 0 && mb < (uint64_t(1) << 40)) return size_t(mb) << 20;
  }
  return kDefaultMemoryLimit;
}

uint32_t ScriptBudgetMs() {
  if (g_budgetOverride != 0) return g_budgetOverride;
  const char* text = getenv("VORTAN_LUA_BUDGET_MS");
  if (text != nullptr) {
    char* end = nullptr;
    unsigned long ms = strtoul(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= UINT32_MAX) return uint32_t(ms);
  }
  return kDefaultBudgetMs;
}

void SetScriptBudgetMs(uint32_t ms) { g_budgetOverride = ms; }

// string.rep of an empty text loops once per count inside one C call, where
// no time budget can stop it ("string.rep('', 1e15)" would hang the start);
// this one answers "" at once for an empty result and builds any other in
// one buffer, whose size the memory cap bounds.
static int CheckedRep(lua_State* L) {
  size_t length = 0, separatorLength = 0;
  const char* text = luaL_checklstring(L, 1, &length);
  const lua_Integer count = luaL_checkinteger(L, 2);
  const char* separator = luaL_optlstring(L, 3, "", &separatorLength);
  if (count <= 0 || (length == 0 && separatorLength == 0)) {
    lua_pushliteral(L, "");
    return 1;
  }
  const size_t n = size_t(count);
  const size_t limit = size_t(INT32_MAX);
  if (length > limit || separatorLength > limit - length || length + separatorLength > limit / n) {
    return luaL_error(L, "resulting string too large");
  }
  const size_t total = length * n + separatorLength * (n - 1);
  luaL_Buffer buffer;
  char* out = luaL_buffinitsize(L, &buffer, total);
  for (size_t i = 0; i < n; ++i) {
    std::memcpy(out, text, length);
    out += length;
    if (i + 1 < n && separatorLength > 0) {
      std::memcpy(out, separator, separatorLength);
      out += separatorLength;
    }
  }
  luaL_pushresultsize(&buffer, total);
  return 1;
}

void OpenDataLibraries(lua_State* L) {
  OpenLibrary(L, "_G", luaopen_base, true);
  OpenLibrary(L, LUA_TABLIBNAME, luaopen_table, true);
  OpenLibrary(L, LUA_STRLIBNAME, luaopen_string, true);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, LUA_STRLIBNAME);
  lua_pushcfunction(L, CheckedRep);
  lua_setfield(L, -2, "rep");
  detail::InstallBudgetedPatterns(L, lua_gettop(L));
  lua_pop(L, 2);
  OpenLibrary(L, LUA_BITLIBNAME, luaopen_bit32, true);
  OpenLibrary(L, LUA_MATHLIBNAME, luaopen_math, true);
  // The whole debug library stays among the loaded modules for the
  // automation mode; data sees only what it needs to report errors.
  OpenLibrary(L, LUA_DBLIBNAME, luaopen_debug, false);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, LUA_DBLIBNAME);
  lua_newtable(L);
  for (const char* keep : {"traceback", "getinfo"}) {
    lua_getfield(L, -2, keep);
    lua_setfield(L, -2, keep);
  }
  SetGlobalRaw(L, LUA_DBLIBNAME);
  lua_pop(L, 2);

  // Each loader is a C function of its own with no upvalue: nothing that
  // data can reach holds a loader that would take a precompiled chunk.
  lua_pushcfunction(L, TextLoad);
  SetGlobalRaw(L, "load");
  GetGlobalRaw(L, "loadstring");
  const bool hasLoadstring = !lua_isnil(L, -1);
  lua_pop(L, 1);
  if (hasLoadstring) {
    lua_pushcfunction(L, TextLoad);
    SetGlobalRaw(L, "loadstring");
  }
  lua_pushcfunction(L, TextLoadFile);
  SetGlobalRaw(L, "loadfile");
  lua_pushcfunction(L, TextDoFile);
  SetGlobalRaw(L, "dofile");
  lua_pushcfunction(L, GuardedSetMetatable);
  SetGlobalRaw(L, "setmetatable");
  lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookInterval);
}

void OpenAutomationLibraries(lua_State* L, const std::string& installRoot) {
  g_installRoot = installRoot;
  char buffer[PATH_MAX];
  g_currentFolder = getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
  OpenLibrary(L, LUA_LOADLIBNAME, luaopen_package, true);
  OpenLibrary(L, LUA_COLIBNAME, luaopen_coroutine, true);
  lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
  lua_getfield(L, -1, LUA_DBLIBNAME);
  lua_pushcfunction(L, RefusedSetHook);
  lua_setfield(L, -2, "sethook");
  lua_pushcfunction(L, GuardedDebugSetMetatable);
  lua_setfield(L, -2, "setmetatable");
  SetGlobalRaw(L, LUA_DBLIBNAME);
  lua_pop(L, 1);
  lua_pushboolean(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kAnyFile);

  PushPackage(L);
  const int package = lua_gettop(L);
  for (const char* field : {"path", "cpath"}) {
    lua_getfield(L, package, field);
    std::string filtered = FilterSearchPath(lua_isstring(L, -1) ? lua_tostring(L, -1) : "", g_installRoot,
                                            g_currentFolder);
    lua_pop(L, 1);
    lua_pushstring(L, filtered.c_str());
    lua_setfield(L, package, field);
  }
  lua_getfield(L, package, "searchers");
  if (lua_istable(L, -1)) {
    const int searchers = lua_gettop(L);
    // Lua's own native searchers (3: the module's file, 4: its root's) are
    // kept where only the program reaches them.
    lua_newtable(L);
    for (int i = 3; i <= 4; ++i) {
      lua_rawgeti(L, searchers, i);
      lua_rawseti(L, -2, i);
    }
    lua_setfield(L, LUA_REGISTRYINDEX, kFullSearchers);
    lua_pushcfunction(L, TextLuaSearcher);
    lua_rawseti(L, searchers, 2);
    for (int i = 3; i <= 4; ++i) {
      lua_pushinteger(L, i);
      lua_pushcclosure(L, FilteredNativeSearcher, 1);
      lua_rawseti(L, searchers, i);
    }
  }
  lua_pop(L, 1);
  lua_getfield(L, package, "loadlib");
  lua_setfield(L, LUA_REGISTRYINDEX, kFullLoadlib);
  lua_pushcfunction(L, GuardedLoadlib);
  lua_setfield(L, package, "loadlib");
  lua_pop(L, 1);
}

std::string FilterSearchPath(std::string_view path, std::string_view installRoot, std::string_view currentFolder) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view entry = path.substr(start, end - start);
    start = end + 1;
    if (entry.empty() || IsRefusedPlace(entry, installRoot, currentFolder)) continue;
    if (!out.empty()) out += ';';
    out += entry;
  }
  return out;
}

int CallProtected(lua_State* L, int nargs, int nresults, const char* what, bool budgeted) {
  // A call inside a budgeted one stays under the outer deadline.
  const bool arm = budgeted && !g_budget.active;
  if (arm) {
    g_budget.active = true;
    g_budget.spent = false;
    g_budget.ms = ScriptBudgetMs();
    g_budget.deadline = NowMs() + g_budget.ms;
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookInterval);
  }
  CappedAllocator* allocator = AllocatorOf(L);
  const bool wasStrict = allocator != nullptr && allocator->strict;
  if (allocator != nullptr) allocator->strict = true;
  const int status = lua_pcall(L, nargs, nresults, 0);
  if (allocator != nullptr) allocator->strict = wasStrict;
  if (arm) {
    // Idle until the next budgeted call (the hook answers at once then).
    lua_sethook(L, BudgetHook, LUA_MASKCOUNT, kHookInterval);
    g_budget.active = false;
  }
  if (status != LUA_OK && what != nullptr) {
    const char* message = lua_tostring(L, -1);
    LogError("%s: %s", what, message != nullptr ? message : "(error object is not a text)");
    lua_pop(L, 1);
  }
  return status;
}

bool LastCallRanOutOfBudget() { return g_budget.spent; }

namespace detail {
void CheckScriptBudget(lua_State* L) {
  if (!g_budget.active || NowMs() < g_budget.deadline) return;
  StopEveryInstruction(L);
  luaL_error(L, "stopped: ran longer than %d ms", int(g_budget.ms));
}
}  // namespace detail

int RunDataText(lua_State* L, const char* text, size_t length, const char* chunkName, const char* what) {
  const int top = lua_gettop(L);
  int status = luaL_loadbufferx(L, text, length, chunkName, "t");
  if (status != LUA_OK) {
    const char* message = lua_tostring(L, -1);
    LogError("%s: %s", what != nullptr ? what : "Lua", message != nullptr ? message : "(error)");
  } else {
    status = CallProtected(L, 0, 0, what != nullptr ? what : "Lua", true);
  }
  lua_settop(L, top);
  return status;
}

void GetGlobalRaw(lua_State* L, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

void SetGlobalRaw(lua_State* L, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushstring(L, name);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

void RememberGlobals(lua_State* L) {
  lua_newtable(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -5);
  }
  lua_pop(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kGlobalsSnapshot);
}

void ForgetNewGlobals(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kGlobalsSnapshot);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  const int snapshot = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  const int globals = lua_gettop(L);
  lua_pushnil(L);
  lua_setmetatable(L, globals);  // none can be set from data; this is a second line
  lua_pushnil(L);
  // Clearing a field that exists is allowed while lua_next walks the table.
  while (lua_next(L, globals) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_rawget(L, snapshot);
    const bool known = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!known) {
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, globals);
    }
  }
  // Globals that were there before take their values back (a script may
  // have replaced a built-in function).
  lua_pushnil(L);
  while (lua_next(L, snapshot) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, globals);
  }
  lua_pop(L, 2);
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kGlobalsSnapshot);
  lua_gc(L, LUA_GCCOLLECT, 0);
}

void DropGlobalsSnapshot(lua_State* L) {
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, kGlobalsSnapshot);
}

bool IsSafeFolderName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

}  // namespace vortan
