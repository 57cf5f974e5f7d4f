// The automation mode's own calls for scripts: test hooks that exist only while that mode is on.
#pragma once

struct lua_State;

namespace vortan {

// Registers the test hooks in the program's Lua state. Called by the
// automation mode's start, before its script runs; nothing else registers
// them, so a normal run has none of them.
//   TestHook_SetOption(section, key, value)  sets an option as the program
//                    does, so the options file is written again after the
//                    next drawn frame.
//   TestHook_Quit()  leaves the program in order, as the quit menu's choice
//                    does: the options are saved, the options file written
//                    when it changed, and the process ends with code 0.
void RegisterAutomationHooks(lua_State* L);

}  // namespace vortan
