// CScriptObjectSpec: a creature's identity specifier, as far as the rule tables read it.
#pragma once

#include <cstdint>

// The identity of a scripted object: its allegiance, general kind, race,
// class, specific, gender and alignment bytes and the object ID it stands
// for. The class queries consult the creature behind the ID (through the
// object registry) for the dual-class marks and levels; the script engine's
// matching arrives with its own work.
class CScriptObjectSpec {
 public:
  CScriptObjectSpec() = default;
  CScriptObjectSpec(uint8_t ea, uint8_t general, uint8_t race, uint8_t cls, uint8_t specific, uint8_t gender,
                    uint8_t alignment, int32_t instance)
      : m_EnemyAlly(ea), m_General(general), m_Race(race), m_Class(cls), m_Specifics(specific), m_Gender(gender),
        m_Alignment(alignment), m_Instance(instance) {}

  // Both answers are the class byte, except for a dual-classed creature of a
  // two-class combination: then the first is the class it changed to and the
  // second its former class.
  void GetClassPair(uint8_t& first, uint8_t& second) const;
  // True when the class includes classId: equal for a single class, a
  // component of a multi-class; of a dual-classed creature the new class
  // always counts and the former one only once the new class's level is
  // above it (a creature missing from the registry then gives false).
  bool IsClass(uint8_t classId, int32_t flag) const;

  // --- Side and pattern tests the spell protection rules ask
  // (ScriptObjectSpecMore.cpp). Same side: both EA values below 31 or both
  // at least 200; opposite: one below 31 and the other at least 200.
  bool IsSameSide(const CScriptObjectSpec& other) const;
  bool IsOppositeSide(const CScriptObjectSpec& other) const;
  // Whether this identity matches a pattern: every pattern byte that is not
  // 0 must equal this identity's. A class group (202 to 209) is asked of
  // the installed class-group test, which the script engine provides; until
  // then no identity belongs to a group.
  bool Match(const CScriptObjectSpec& pattern, int32_t flag1, int32_t flag2, int32_t flag3) const;

  uint8_t m_EnemyAlly = 0;
  uint8_t m_General = 0;
  uint8_t m_Race = 0;
  uint8_t m_Class = 0;
  uint8_t m_Specifics = 0;
  uint8_t m_Gender = 0;
  uint8_t m_Alignment = 0;
  int32_t m_Instance = -1;
};

namespace vortan {

// The base classes of a class number in the order of its name
// (FIGHTER_MAGE: 2 then 1); a base class gives itself, an unknown number
// nothing. Answers the count (0 to 3).
int ClassComponents(uint8_t cls, uint8_t (&out)[3]);

// The script engine's class-group membership (group 202 to 209); null: none.
using ClassGroupTest = bool (*)(const CScriptObjectSpec& identity, uint8_t group);
void SetClassGroupTest(ClassGroupTest test);

}  // namespace vortan
