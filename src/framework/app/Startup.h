// Program start-up: the process-wide state it creates and the steps from the entry to the main loop.
#pragma once

#include <cstdint>
#include <string>

#include "framework/core/CString.h"
#include "framework/core/ProcessRoots.h"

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

// The install root and the user folder (Documents folder + "/" + the
// application name current at the call), as new texts.
CString GetUserFolder();
CString GetInstallFolder();
// The fixed name "Meridian Engine - Renewal Cut" (the crash folder's name),
// whatever engine_name says.
CString GetApplicationName();

// The application object; the same object as g_pKestra.
extern CVortanKestra* g_pVortanKestra;

namespace vortan {

// The default application name until engine_name replaces it.
inline constexpr const char* kDefaultApplicationName = "Meridian Engine - Renewal Cut";

// The program's Lua state (null before LuaStartup).
lua_State* LuaState();
// The application name of this moment (names the user folder).
const char* ApplicationName();
void SetApplicationName(const char* name);
// engine_mode (0 unless the engine settings set it) and standalone.
int32_t EngineMode();
void SetEngineMode(int32_t mode);
uint8_t StandaloneFlag();

// Computes the roots "install:/" and "home:/" (framework/core/ProcessRoots.h,
// the one copy that dimmResolvePath reads too) for the application name of
// this moment; the resource manager computes them again when it starts.
void ComputeRoots();

// Closes the Lua state and puts every value above back to its start value,
// so a test can build the process context again.
void ResetProcessContext();

}  // namespace vortan
