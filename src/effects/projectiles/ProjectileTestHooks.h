// The automation mode's projectile calls: a launch between two creatures of the shown area, the flying projectiles logged, the save test and the world clock held.
#pragma once

struct lua_State;

namespace vortan {
// TestHook_FireProjectile(source, target, type[, effect[, x, y]]): the
// factory's projectile of the type from the creature of that script name
// (first moved to (x, y) when given) to the other, carrying the EFF
// resource's effect; the target's id, or nil.
// TestHook_WalkNamed(name, x, y[, fromX, fromY]): the creature of that
// script name (first stepped to the second point when given) asks for a
// path to (x, y); true when there is one of that name.
// TestHook_ProtectNamed(name, opcode, p1, p2, seconds): the creature of that
// script name takes an effect of the opcode with those parameters; false
// without such a creature or class. TestHook_ProjectilesFrom(name): how
// many projectiles of the shown area that creature sent.
// TestHook_ContingencyNamed(name, trigger, spell): that creature keeps a
// contingency casting the spell at itself when the event trigger is raised
// at it (added again while a rebuild has emptied it); the record count.
// TestHook_LogProjectiles(): one line per projectile of the shown area
// (world and screen point). TestHook_CanSaveGame(): the game's save test,
// its answer and the reason's text reference. TestHook_HoldWorldTime(on):
// the world clock stopped or started again. TestHook_FileExists(path).
void RegisterProjectileTestHooks(lua_State* L);
}  // namespace vortan
