// What every status-trigger case shares: the object a trigger names, value comparisons and scoped variables.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/Geometry.h"

class CAreaObject;
class CGameVariableTable;
class CScriptTrigger;
class CScriptedObject;
struct CGameVariable;

namespace vortan {

// The status ids the base test answers; ids outside have no case.
inline constexpr int16_t kFirstStatusTrigger = 0x400A;
inline constexpr int16_t kLastStatusTrigger = 0x410C;

// Numeric questions come as three consecutive ids: equal, greater, less,
// always read as "the value compared with the argument". The offset is the
// id minus the first id of its three.
inline bool CompareTriggerValue(int offset, int32_t value, int32_t argument) {
  switch (offset) {
    case 0: return value == argument;
    case 1: return value > argument;
    case 2: return value < argument;
    default: return false;
  }
}

// Search-map cell distances between two pixel positions (cells 16 pixels
// wide, 12 high, each position's cell taken separately): the squared
// distance, and the larger of the column and row differences.
inline int64_t CellDistanceSquared(const CPoint& a, const CPoint& b) {
  const int64_t dx = int64_t(a.x / 16) - b.x / 16;
  const int64_t dy = int64_t(a.y / 12) - b.y / 12;
  return dx * dx + dy * dy;
}
inline int64_t ChebyshevCellDistance(const CPoint& a, const CPoint& b) {
  const int64_t dx = int64_t(a.x / 16) - b.x / 16;
  const int64_t dy = int64_t(a.y / 12) - b.y / 12;
  return std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
}

// The ways a case finds the object its trigger names. Every lookup works on
// a copy of the trigger's specifier (resolving rewrites the specifier it is
// applied to), so the script's own record never changes.
enum class TriggerLookup : uint8_t {
  NamedCreature,        // the object's GetSpecifiedCreature: none for the placeholder identity
  NamedObject,          // the nearest object of any kind that runs scripts
  NamedCreatureByType,  // the nearest object of the creature type
  NearestMatch,         // the nearest object of any kind (doors, containers)
  TargetedCreature,     // GetObjectOfType with the creature type, as actions target one
};

// The specifier resolved for the object: its object functions replaced by
// the identity (and ID) of the object they name. No search follows.
CScriptObjectSpec ResolveTriggerObject(CScriptedObject& self, const CScriptTrigger& trigger);
// The object the trigger names, or null.
CAreaObject* FindTriggerObject(CScriptedObject& self, const CScriptTrigger& trigger, TriggerLookup how);

// A variable read by a trigger: the table its scope named (null when the
// scope names none, which makes the trigger false) and the variable in it
// (null when missing, which compare-with-number triggers read as 0).
struct TriggerVariable {
  CGameVariableTable* table = nullptr;
  CGameVariable* variable = nullptr;
  int32_t Value() const;
};
// String 1 upper-cased and split: the first six characters the scope, the
// rest the name.
TriggerVariable ReadJoinedVariable(CScriptedObject& self, const CString& joined);
// The name from one string, the scope as the first six characters of the
// other, upper-cased.
TriggerVariable ReadSplitVariable(CScriptedObject& self, const CString& name, const CString& scope);

// The identity, number and state rows: what the object a trigger names is,
// its numbers and its state; 0 for ids without a row here.
int32_t EvaluateIdentityTrigger(CScriptedObject& self, const CScriptTrigger& trigger);
// The game-state rows: the party's size and gold, difficulty and modes,
// the touch interface and the options; 0 for ids without a row here.
int32_t EvaluateGameTrigger(CScriptedObject& self, const CScriptTrigger& trigger);
// The place rows: existence, sight (which records what was seen), distance,
// regions, "between", the screen and the area; 0 for ids without a row.
int32_t EvaluatePlaceTrigger(CScriptedObject& self, const CScriptTrigger& trigger);
// The item rows: what creatures, containers and the party carry, in slots
// and bags; 0 for ids without a row here.
int32_t EvaluateItemTrigger(CScriptedObject& self, const CScriptTrigger& trigger);

}  // namespace vortan
