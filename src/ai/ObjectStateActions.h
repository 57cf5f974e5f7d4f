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
// 133 whole: the target's queue emptied, then action 0 queued on it.
uint16_t ClearTargetActionsAndIdle(CScriptedObject& self, CAreaObject* target);
// 60: script string 1 (an empty one when missing) at the level in number
// 1's low 16 bits of the acting object.
uint16_t ChangeScriptAction(CScriptedObject& self, CAreaObject* target);
// 123: every other plain scripted object, script runner and creature (not
// one whose dead body ends its update) of the area gets an empty queue and
// action 0; doors, containers and regions are left alone.
uint16_t ClearAllActionsAction(CScriptedObject& self, CAreaObject* target);

}  // namespace vortan::objects
