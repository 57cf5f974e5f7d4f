// Automation-only calls of the action bar.
#pragma once

struct lua_State;

namespace vortan {

// TestHook_ActionBarState(): one line over the game's action bar and the
// first selected creature: "bar S sel T types a,b,...; icons A,B,...; off
// i,j; current i; counts i:n/m,...; member ID class C modal M; targeting K
// override O;
// doing A(TARGET,SPELL) queue A(TARGET,SPELL) ...; chose RES" (the
// creature's chosen button's resource; lists empty when nothing is there;
// "member -" without a selection).
void RegisterActionBarTestHooks(lua_State* L);

}  // namespace vortan
