// The object functions of a script object specifier: resolving it for a scripted object and finding the object it names.
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"

class CAreaObject;
class CScriptedObject;

namespace vortan {

// Turns the specifier, for the scripted object, into the identity of the
// object it names with that object's ID, or into NOONE.
void Resolve(CScriptObjectSpec& spec, CScriptedObject& object);
// The object the specifier names as the observer sees it: its instance
// when it has one, else the nearest match (with anyMatch, the first in
// range); null for NOONE or a General byte the object does not have.
CAreaObject* FindNearest(const CScriptObjectSpec& spec, CScriptedObject& observer, bool anyMatch);
// FindNearest filtered by type byte: 0 any, 1 any with bit 0x01 (objects
// that run scripts), else exactly that type.
CAreaObject* FindNearestOfType(const CScriptObjectSpec& spec, CScriptedObject& observer, uint8_t type,
                               bool anyMatch);

}  // namespace vortan
