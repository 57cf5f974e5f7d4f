// The base actions that close and reveal doors, link a door's region, switch polygon objects and container flags, and empty a target's queue.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::objects {

// Each answers 0xFFFF, or 0xFFFE without a target of its kind.
uint16_t CloseDoorAction(CScriptedObject& self, CAreaObject* target);         // 144
uint16_t RevealDoorAction(CScriptedObject& self, CAreaObject* target);        // 201
uint16_t LinkDoorRegion(CScriptedObject& self, CAreaObject* target);          // 302
uint16_t SetPolygonObjectState(CScriptedObject& self, CAreaObject* target);   // 172
uint16_t SetContainerFlagAction(CScriptedObject& self, CAreaObject* target);  // 253
uint16_t ClearTargetActions(CScriptedObject& self, CAreaObject* target);      // 133's first half

}  // namespace vortan::objects
