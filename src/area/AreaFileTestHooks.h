// Automation-only hook of the area-file writer: a script stores the visible area's file and writes it out.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_SaveAreaFile(folder) -> true when written
// which stores the visible area's area file as its resource in the save
// folder's working set (CGameArea::SaveAreaFile) and writes that resource
// into `folder` ("home:/..." allowed) as the save does, logging
// "Area file: NAME, N bytes".
void RegisterAreaFileTestHooks(lua_State* L);

}  // namespace vortan
