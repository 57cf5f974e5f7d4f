// Calls that only the automation mode offers to its scripts, named as test hooks.
#pragma once

struct lua_State;

namespace vortan {

// Registers, in the automation mode only:
// - TestHook_SetOption(section, key, value): SetOptionString, so the options
//   file is written again after the next drawn frame;
// - TestHook_Quit(): leaves as the quit menu would (options saved and
//   written, exit code 0).
void RegisterTestHooks(lua_State* L);

}  // namespace vortan
