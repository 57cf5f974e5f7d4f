// The base actions that send a creature to another area or next to an object, hand an area transition to the host, and make every player wait for the others.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::travel {

uint16_t MoveTargetToArea(CScriptedObject& self, CAreaObject* target);          // 197
uint16_t MoveTargetToObject(CScriptedObject& self, CAreaObject* target);        // 234, 291
uint16_t RequestTransition(CScriptedObject& self, CAreaObject* target);         // 189
uint16_t RequestTransitionToEntry(CScriptedObject& self, CAreaObject* target);  // 351
uint16_t SynchronizePlayers(CScriptedObject& self, CAreaObject* target);        // 183

// The "Entries" cell "x.y" split at its first '.', each side a decimal
// number (0 where it is none).
void ParseEntryPoint(const char* text, int32_t& x, int32_t& y);
// ((facing + 8) × 360 / 16) mod 360, for any script number.
int16_t EntryAngle(int32_t facing);

}  // namespace vortan::travel
