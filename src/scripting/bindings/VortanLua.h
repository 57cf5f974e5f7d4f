// The binding module "VortanLUA": the engine's classes, screens and the start-up globals in the program's Lua state.
#pragma once

#include <lua.hpp>

namespace vortan {

// Opens the module once, after the application object and its screens
// exist: registers every bound class, runs the start-up chunk that fills
// the screen and game globals (its errors are dropped), then takes the
// run time's cast and ownership functions out of the table `tolua`
// (through them data's Lua could re-type the one box of any object or hand
// a screen or the game object to the collector), and drops the classes'
// null collector entries. The console's start-up is its one caller.
void OpenBindingModule(lua_State* L);

}  // namespace vortan
