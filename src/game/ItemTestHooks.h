// Automation-only hooks of the item moves: a party member, an item on the cursor, swaps with a container and the backpack, and a log of where the items are; a thief's skills and a container's trap and state.
#pragma once

struct lua_State;

namespace vortan {

// Registers (the automation mode only):
//   TestHook_ItemMember(x, y)       a party member standing at (x, y) of the
//                                   visible area; its party index, or -1
//   TestHook_HandItem(name, count)  a new identified item of that name on the
//                                   cursor (the one there leaves play)
//   TestHook_ContainerSwap(container, slot, count)
//                                   the cursor against a slot of the visible
//                                   area's container of that script name
//                                   (32767 appends); the result
//   TestHook_ContainerFind(container, item)
//                                   the first entry of that item name, or -1
//   TestHook_BackpackSwap(slot, count, autoStack, moveAside)
//                                   the cursor against the first member's
//                                   backpack slot; the result and the
//                                   refusal strref
//   TestHook_LogItems(container)    logs one "Items:" line: the container's
//                                   entries, the backpack, the cursor, gold
//   TestHook_SetThiefSkills(index, locks, traps, pockets)
//                                   a member's three thief skills
//   TestHook_ContainerId(container) its object ID, or -1
//   TestHook_SearchContainerTrap(container)
//                                   a find-traps effect of member 0 on it
//   TestHook_ContainerState(container)
//                                   logs "Container NAME: ..." (flags, trap,
//                                   highlight, open, the world screen's last
//                                   call); flags, trapped, highlight, open
//   TestHook_HoldHighlightKey(on)   the world screen's highlight key held
void RegisterItemTestHooks(lua_State* L);

}  // namespace vortan
