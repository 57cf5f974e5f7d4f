// The Lua sandbox: what scripts from data may reach, the memory cap of a Lua state and the time budget of a script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace vortan {

// A state whose allocator refuses to grow past a limit, so a script that
// allocates without end fails with Lua's memory error instead of exhausting
// the machine. The limit starts at DefaultLuaMemoryLimit(). Close it with
// CloseLuaState (the allocator's bookkeeping is freed with it). Null when
// even the empty state does not fit. The limit holds exactly inside
// CallProtected; between data's scripts the program's own calls may use a
// reserve of an eighth (at least 16 MiB) beyond it.
lua_State* NewLuaState();
void CloseLuaState(lua_State* L);
// Bytes; 0 puts the default back. A limit below what the state holds only
// stops it from growing.
void SetLuaMemoryLimit(lua_State* L, size_t bytes);
size_t LuaMemoryInUse(lua_State* L);
// 512 MiB, or VORTAN_LUA_MEMORY_MB (a positive number of MiB) when set.
size_t DefaultLuaMemoryLimit();

// How long one script from data may run at start-up before it is stopped:
// 10 s, or VORTAN_LUA_BUDGET_MS when set. SetScriptBudgetMs(0) puts the
// default back.
uint32_t ScriptBudgetMs();
void SetScriptBudgetMs(uint32_t ms);

// Opens what scripts from data may use: the base library (with its chunk
// loaders replaced by text-only ones that hold no other loader and read
// only files inside the installation or the user folder, and a setmetatable
// that leaves the globals table alone and takes no __gc), table, string
// (whose pattern functions count their steps against the budget), bit32,
// math, and a debug table of traceback and getinfo only. Installs the
// budget's count hook, which every thread made later inherits.
void OpenDataLibraries(lua_State* L);

// The automation mode on top of that: the debug library (its sethook
// refused, its setmetatable taking no __gc), loaders that read any file,
// coroutine,
// and package, whose searchers load Lua files as text only and look only in
// the templates of package.path and package.cpath that are absolute and lie
// outside `installRoot` and the current folder (checked at every search, so
// a script that edits the paths gains nothing). package.loadlib refuses the
// same places.
void OpenAutomationLibraries(lua_State* L, const std::string& installRoot);

// The templates of a ';'-separated search path that may be searched: absolute
// ones outside both folders (compared after folding "." and ".."). ";;"
// (Lua's default marker) is dropped.
std::string FilterSearchPath(std::string_view path, std::string_view installRoot, std::string_view currentFolder);

// Runs the function at the top of the stack (under its `nargs` arguments) in
// protected mode; with `budgeted` it is stopped once it has run longer than
// ScriptBudgetMs(). On failure logs "<what>: <message>", pops the message and
// answers Lua's status (with `what` null the message stays on the stack,
// unlogged); on success leaves `nresults` results.
int CallProtected(lua_State* L, int nargs, int nresults, const char* what, bool budgeted);

// True when the last budgeted call (the outermost one) was stopped by its
// budget: callers that would run the same function again each frame leave
// it alone instead.
bool LastCallRanOutOfBudget();

// Loads `text` as a text chunk named `chunkName` and runs it protected and
// budgeted; logs as CallProtected. The stack is as before.
int RunDataText(lua_State* L, const char* text, size_t length, const char* chunkName, const char* what);

// The globals table's fields, read and written without metamethods.
void GetGlobalRaw(lua_State* L, const char* name);
void SetGlobalRaw(lua_State* L, const char* name);  // pops the value

// Remembers which globals exist now; ForgetNewGlobals then removes every
// global made since (and collects the garbage), so a script that failed
// midway leaves neither its half-made values nor the memory they hold.
void RememberGlobals(lua_State* L);
void ForgetNewGlobals(lua_State* L);
// Drops what RememberGlobals kept, when the script succeeded.
void DropGlobalsSnapshot(lua_State* L);

// True when `name` can be one folder name below the Documents folder: not
// empty, at most 255 bytes, not "." or "..", and without '/', '\', ':', NUL
// or control characters.
bool IsSafeFolderName(std::string_view name);

}  // namespace vortan
