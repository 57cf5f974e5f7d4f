// Program start-up: the process-wide state it creates and the steps from the entry to the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/CString.h"
// The process context (the Lua state, the application name, the engine
// settings, the user and install folders) that these steps fill.
#include "framework/core/ProcessContext.h"

struct lua_State;
class CVortanKestra;

// The program's main: runs every start-up step in its binding order and
// enters the main loop, which ends the process.
[[noreturn]] void ApplicationMain(int argc, char** argv);

// Creates the one Lua state: the base library (with `print` replaced by
// LuaPrint), table, string, bit32, math and debug; the panic handler; the
// built-in options, section and languages chunks. Closes a state left from
// an earlier call first, so tests can start over.
void LuaStartup();

// Runs "install:/engine.lua" as text and takes engine_name, engine_mode and
// standalone from it. False (after logging) when it is missing or fails.
bool LoadEngineSettings();

// The automation mode: LPeg and LuaSocket preloaded, package and coroutine
// opened, small io and os stand-ins, and the test script cucumber.lua of
// CUCUMBER_TEST_ROOT or of the user folder's "tests" folder.
void TestHarnessStartup();

// Lua's `print`: each string or number argument as "LPRINT: %s", anything
// else as "Unable to convert arg %d a %s to string".
int LuaPrint(lua_State* L);
// Logs "LUA ERROR: %s"; Lua then ends the process.
int LuaPanic(lua_State* L);

// The application object; the same object as g_pKestra.
extern CVortanKestra* g_pVortanKestra;
