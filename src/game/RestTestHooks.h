// Automation-only calls that rest the party and export a party member (the whole-program tests use them).
#pragma once

struct lua_State;

namespace vortan {
// TestHook_RestParty(hours): the Lua rest's arguments with that many hours;
// logs "Rest: rounds R ticks T". TestHook_ExportCharacter(index, name):
// exports the party member at that portrait index; logs the outcome.
void RegisterRestTestHooks(lua_State* L);
}  // namespace vortan
