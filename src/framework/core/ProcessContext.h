// The process context: the program's Lua state, its application name and engine settings, and the folders they name.
#pragma once

#include <cstdint>

#include "framework/core/CString.h"
#include "framework/core/ProcessRoots.h"

struct lua_State;

// The install root and the user folder (Documents folder + "/" + the
// application name current at the call), as new texts.
CString GetUserFolder();
CString GetInstallFolder();
// The fixed name "Meridian Engine - Renewal Cut" (the crash folder's name),
// whatever engine_name says.
CString GetApplicationName();

namespace vortan {

// The default application name until engine_name replaces it.
inline constexpr const char* kDefaultApplicationName = "Meridian Engine - Renewal Cut";

// The program's Lua state (null before start-up makes one).
lua_State* LuaState();
// Start-up hands over the state it made and the function that closes it
// (the state's allocator belongs to whoever made it); ResetProcessContext
// and the next SetLuaState close the old state through it.
using LuaStateCloser = void (*)(lua_State* L);
void SetLuaState(lua_State* L, LuaStateCloser close);
// The application name of this moment (names the user folder).
const char* ApplicationName();
void SetApplicationName(const char* name);
// engine_mode (0 unless the engine settings set it) and standalone.
int32_t EngineMode();
void SetEngineMode(int32_t mode);
uint8_t StandaloneFlag();
void SetStandaloneFlag(uint8_t standalone);

// Computes the roots "install:/" and "home:/" (framework/core/ProcessRoots.h,
// the one copy that dimmResolvePath reads too) for the application name of
// this moment; the resource manager computes them again when it starts.
void ComputeRoots();

// Closes the Lua state and puts every value above back to its start value,
// so a test can build the process context again.
void ResetProcessContext();

}  // namespace vortan
