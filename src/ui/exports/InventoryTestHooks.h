// Automation-only calls of the inventory demo: items put into a party member's slots and at its feet, a member selected alone (test hooks).
#pragma once

struct lua_State;

namespace vortan {

// TestHook_PutItem(member, slot, resref [, count [, flags]]): a new item of
// the resource (charge word 0 = count, default 0; instance flags, default
// 1 = identified) in equipment slot 0..38 of party member `member` (its
// portrait index), replacing what was there; answers true, or false when
// the member or the slot does not exist.
// TestHook_DropPile(member, resref, count, ...): items (identified, charge
// word 0 = count) added to the ground pile at party member `member`'s feet,
// made when there is none; answers the pile's ID (-1 without the member).
// TestHook_SelectMember(n): selects party member n alone, as a click on its
// portrait on the world screen does.
// Registered only in the automation mode.
void RegisterInventoryTestHooks(lua_State* L);

}  // namespace vortan
