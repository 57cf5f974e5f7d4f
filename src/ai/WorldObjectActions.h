// The base actions that signal other objects, lock, open and disarm doors, containers and regions, and hand a cut-scene script's responses to their actors.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::world {

// Each answers 0xFFFF when done and 0xFFFE for a missing target or one of
// the wrong kind. Changes of shared state go out as object messages; the
// triggers as CNetMessageAddTrigger with the acting object as caller.

uint16_t SendTrigger6(CScriptedObject& self, CAreaObject* target);   // 16: trigger 0x0006, int1
uint16_t SendTrigger36(CScriptedObject& self, CAreaObject* target);  // 62: trigger 0x0024, int1
// 106 (within the acting object's audible range), 212 (at any range):
// trigger 0x002F with int1 to every object of the area in range.
uint16_t Shout(CScriptedObject& self, CAreaObject* target);
// 195, 196: a door's bit 0x2 or a container's bit 0x1, after a script-pass
// request; trigger 0x0057 and the flags message only when the bit changes.
uint16_t LockObject(CScriptedObject& self, CAreaObject* target);
uint16_t UnlockObject(CScriptedObject& self, CAreaObject* target);
// 143: a closed door opens here (trigger 0x0052), or on the machine that
// controls it in a session.
uint16_t OpenDoorAction(CScriptedObject& self, CAreaObject* target);
// 28: the trap of a door, a container, or a region without the 0x900 bits.
uint16_t DisarmObject(CScriptedObject& self, CAreaObject* target);
// 177: a region's 0x100 := (int1 = 0).
uint16_t SetRegionActive(CScriptedObject& self, CAreaObject* target);
// 120: each block of script string 1 (every block, or with int1's low byte
// only those whose condition holds) hands its first response, less the
// first action that names the actor, to that actor.
uint16_t StartCutsceneScript(CScriptedObject& self, CAreaObject* target);

// Spawn points (SpawnAnimationActions.cpp): 209 enables a disabled one,
// 210 disables an enabled one, 211 makes an enabled one spawn at the acting
// object's position, each by message; a target of another kind fails.
uint16_t EnableSpawnPoint(CScriptedObject& self, CAreaObject* target);
uint16_t DisableSpawnPoint(CScriptedObject& self, CAreaObject* target);
uint16_t SpawnNow(CScriptedObject& self, CAreaObject* target);
// Static animations: 213 shows and 214 hides (the hidden bit 0x8), 340 the
// sequence number 1, 341 the palette bitmap string 1, each posted only when
// it changes something.
uint16_t SetAnimationShown(CScriptedObject& self, CAreaObject* target);
uint16_t SetAnimationSequence(CScriptedObject& self, CAreaObject* target);
uint16_t SetAnimationPalette(CScriptedObject& self, CAreaObject* target);

// Whether the registry knows the object by its ID (a door that is not live
// is neither opened nor closed here).
bool IsLive(int32_t id);

}  // namespace vortan::world
