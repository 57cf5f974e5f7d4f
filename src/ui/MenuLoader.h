// Loading, reloading and saving the menu text, rewriting its item areas, and running Lua resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/UiRecords.h"

struct lua_State;
class CResource;
class CSound;

// Runs the Lua resource "<name>" (type 1033) as the text chunk "<name>.lua";
// a missing resource does nothing. Failures open a message box and log
// "Err: %s" (compile) or "Error [%s] in %s" (run). The Lua stack is left as
// it was.
void RunLuaFile(lua_State* L, const char* name);

namespace vortan::ui {

// Scans, parses and builds one menu text, appending its menus, then rebuilds
// nameToItem and the sizes. False when a generated function did not compile:
// the last compile error is then left on top of the Lua stack.
bool LoadMenuText(lua_State* L, const char* text, size_t length);
// LoadMenuText of the resource's text; the resource is kept for reloads and
// saves. False also when the resource cannot be read (with a message pushed).
bool LoadMenuFile(lua_State* L, CResource* menu);
// Reloads the kept resource from its source, keeping the open menus without
// their onopen and onclose.
void ReloadMenuResource();
// Writes the kept text back with the items' current areas, into the folder
// it was found in (or "install:/override"), through a temporary file; the
// resource takes the new text only once the file is in place. False (logged)
// leaves file and resource as they were.
bool SaveMenuText();
// Copies `text` into `out`, the four area numbers of every item of every
// menu's item list written anew; answers the new length.
size_t RewriteMenuAreas(std::string& out, const char* text, size_t length);

void SetMenuDebugMode(bool on);
bool MenuDebugMode();
CResource* LoadedMenuResource();
// The background and overlay menus (drawn below and above the stack); a load
// clears both.
UiMenu*& BackgroundMenu();
UiMenu*& OverlayMenu();
// The tooltip sound made by the last load ("PAPER", channel 5), or null.
CSound* TooltipSound();

}  // namespace vortan::ui
