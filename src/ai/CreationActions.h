// The base actions that make creatures from creature files at a point, at or near an object, or out of the player's sight.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::creation {

// Actions 7, 228, 231, 246 and 323: 0xFFFF done, 0xFFFE without the
// creature file or when it cannot be built.
uint16_t CreateCreatureAtPoint(CScriptedObject& self, CAreaObject* target);
// Actions 227, 232, 233, 238, 250, 252 and 295: 0xFFFF done, 0xFFFE
// failed; 0 or 1 while action 238 waits for an unseen spot.
uint16_t CreateCreatureAtObject(CScriptedObject& self, CAreaObject* target);

// The visual effect where 231 and 232 make a creature.
inline constexpr const char* kArrivalVisual = "SPDIMNDR";
// A container named "ACT" and two digits gives what it makes two game days.
inline constexpr uint32_t kContainerSpawnLifetime = 6 * 36000;

}  // namespace vortan::creation
