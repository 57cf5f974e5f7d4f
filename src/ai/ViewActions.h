// The base actions that move the area view, press the world screen's mouse buttons for a script and fade the screen.
#pragma once

#include <cstdint>

class CAreaObject;
class CScriptedObject;

namespace vortan::view {

// One step of the view towards the view position (x, y) at `speed` (a
// negative speed moves by its magnitude): 1 while moving, 0xFFFF once close
// enough or, when the action's first number is 0, after jumping there.
uint16_t MoveViewTowards(CScriptedObject& self, int32_t x, int32_t y, int32_t speed);

uint16_t MoveViewToPoint(CScriptedObject& self, CAreaObject* target);           // 59
uint16_t LeftClickPoint(CScriptedObject& self, CAreaObject* target);            // 51
uint16_t LeftClickObject(CScriptedObject& self, CAreaObject* target);           // 52
uint16_t RightClickPoint(CScriptedObject& self, CAreaObject* target);           // 53
uint16_t RightClickObject(CScriptedObject& self, CAreaObject* target);          // 54
uint16_t LeftDoubleClickPoint(CScriptedObject& self, CAreaObject* target);      // 55
uint16_t LeftDoubleClickObject(CScriptedObject& self, CAreaObject* target);     // 56
uint16_t RightDoubleClickPoint(CScriptedObject& self, CAreaObject* target);     // 57
uint16_t RightDoubleClickObject(CScriptedObject& self, CAreaObject* target);    // 58
uint16_t FadeAction(CScriptedObject& self, CAreaObject* target);                // 202, 203

}  // namespace vortan::view
