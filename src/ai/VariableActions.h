// The base actions that write a script variable by its joined name (scope and name in string 1).
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::vars {

// 30 writes int1, 307 writes int1 in "GLOBAL" whatever scope string 1
// names, 364 writes a dice roll (int1 throws of 1..int2, plus int3). A
// missing variable is created; a scope without a table (locals of an object
// that is not a creature, an area not loaded) writes nothing. Every write is
// announced to the other players. Always finished.
uint16_t SetVariableNumber(CScriptedObject& self, CAreaObject* target);

}  // namespace vortan::vars
