// Automation-only hook of a two-program dialog: a creature of the host's that both machines know.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_AddSessionTalker(file, x, y)
//       a creature from that creature file beside party member 0, owned
//       by player 1 under remote ID 203 on every machine (not a party
//       member); -> its object ID, or nil when the file or the member is
//       missing
void RegisterSessionDialogTestHooks(lua_State* L);

}  // namespace vortan
