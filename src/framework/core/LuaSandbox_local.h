// What the sandbox's own files share: the budget check of C functions that loop on data, and the pattern functions that use it.
#pragma once

struct lua_State;

namespace vortan::detail {

// Raises the budget's stop (a Lua error naming the calling script's line)
// once the running budgeted call is past its deadline; returns otherwise.
// For C functions whose loops the count hook cannot see.
void CheckScriptBudget(lua_State* L);

// Puts find, match, gmatch and gsub into the table at `stringTable`: the
// same pattern language, with the matcher's steps counted against the
// budget.
void InstallBudgetedPatterns(lua_State* L, int stringTable);

}  // namespace vortan::detail
