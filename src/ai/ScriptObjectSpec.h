// CScriptObjectSpec: the script object specifier, every area object's identity and every script pattern (the script records).
#pragma once

#include <cstdint>
#include <string_view>

#include "framework/core/CString.h"

// One object named by its script name, its seven identity bytes (EA,
// General, Race, Class, Specific, Gender, Alignment), an instance ID and up
// to five object functions applied in order by Resolve. As an identity it
// describes a real object; as a pattern a 0 byte and an empty name mean
// "any". The class queries consult the creature behind the instance ID
// (through vortan::IdentityCreatureLookup) for its dual-class marks and
// levels. Resolving a specifier against the world is the AI engine's part
// (ai/ScriptResolve.h).
class CScriptObjectSpec {
 public:
  static const CScriptObjectSpec ANYONE;       // identity bytes 0, instance -1: matches everything
  static const CScriptObjectSpec NOONE;        // identity bytes 255, instance -1: nobody
  static const CScriptObjectSpec AREA_OBJECT;  // EA 127, the rest 255, instance 0x80000000

  CScriptObjectSpec() = default;
  CScriptObjectSpec(uint8_t ea, uint8_t general, uint8_t race, uint8_t cls, uint8_t specific, uint8_t gender,
                    uint8_t alignment, int32_t instance)
      : m_EnemyAlly(ea), m_General(general), m_Race(race), m_Class(cls), m_Instance(instance), m_Specifics(specific),
        m_Gender(gender), m_Alignment(alignment) {}
  // The same with five identifiers (null: all 0) and a name.
  static CScriptObjectSpec CScriptObjectSpecFull(uint8_t ea, uint8_t general, uint8_t race, uint8_t cls,
                                                 uint8_t specific, uint8_t gender, uint8_t alignment,
                                                 int32_t instance, const uint8_t* identifiers, const char* name);
  void SetIdentifiers(uint8_t i1, uint8_t i2, uint8_t i3, uint8_t i4, uint8_t i5);

  // --- Identity comparisons (ScriptObjectSpecMore.cpp).
  bool IsSameIdentity(const CScriptObjectSpec& other) const;       // seven bytes and instance id
  bool IsSameIdentityBytes(const CScriptObjectSpec& other) const;  // seven bytes only
  bool NameEquals(const char* text) const { return m_name.Compare(text) == 0; }
  bool CStringNotEqualsText(const char* text) const { return !NameEquals(text); }
  int CompareNameNoCase(const char* text) const { return m_name.CompareNoCase(text); }
  // Same side: both EA values below 31 or both at least 200; opposite: one
  // below 31 and the other at least 200.
  bool IsSameSide(const CScriptObjectSpec& other) const;
  bool IsOppositeSide(const CScriptObjectSpec& other) const;
  // ANYONE with EA 200 for a good or neutral EA, 30 for an evil one.
  void GetEnemySpec(CScriptObjectSpec& out) const;

  // --- Matching (ScriptObjectSpecMore.cpp): whether this identity fits the
  // pattern, with its EA, class and alignment groups and names compared
  // without blanks. flag1 lets a plain area object match ANYONE, flag2
  // excludes plain area objects, flag3 narrows an EA of 253.
  bool Match(const CScriptObjectSpec& pattern, int32_t flag1, int32_t flag2, int32_t flag3) const;
  // Both answers are the class byte, except for a dual-classed creature of
  // a two-class combination: then the first is the class it changed to and
  // the second its former class.
  void GetClassPair(uint8_t& first, uint8_t& second) const;
  // Whether the class includes classId. Every caller passes dual = 1.
  bool IsClass(uint8_t classId, int32_t dual = 1) const;

  // --- Reading: twelve numbers and a quoted name.
  void ReadCompiled(std::string_view text);

  CString m_name;
  uint8_t m_EnemyAlly = 0;
  uint8_t m_General = 0;
  uint8_t m_Race = 0;
  uint8_t m_Class = 0;
  int32_t m_Instance = -1;
  uint8_t m_Identifiers[5] = {};
  uint8_t m_Specifics = 0;
  uint8_t m_Gender = 0;
  uint8_t m_Alignment = 0;
};

namespace vortan {

// The base classes of a class number in the order of its name
// (FIGHTER_MAGE: 2 then 1); a base class gives itself, an unknown number
// nothing. Answers the count (0 to 3).
int ClassComponents(uint8_t cls, uint8_t (&out)[3]);

// A script name as both tables of named objects key it and as names are
// matched: every blank removed, a-z upper-cased.
CString NormalizeScriptName(std::string_view name);

// What an identity's class queries read of the creature its instance ID
// names. The creature implements it (creature/CreatureRules.cpp) and puts
// it in place before the program's main runs; this null object knows no
// creature, as a process without a world would: every class query answers
// from the class byte alone.
class IdentityCreatureLookup {
 public:
  virtual ~IdentityCreatureLookup() = default;
  // The creature's former-class marks; false when the ID names no creature.
  virtual bool FormerClassMarks(int32_t id, uint32_t& marks) const {
    (void)id, (void)marks;
    return false;
  }
  // The creature's live level in a base class of its class; false when the
  // ID names no creature.
  virtual bool ClassLevel(int32_t id, uint8_t cls, uint8_t baseClass, int32_t& level) const {
    (void)id, (void)cls, (void)baseClass, (void)level;
    return false;
  }
};
// The lookup in use: the installed one, else the null object.
const IdentityCreatureLookup& GetIdentityCreatureLookup();
// Installs a lookup (null: back to the null object); not owned. Answers
// the one it replaces.
const IdentityCreatureLookup* SetIdentityCreatureLookup(const IdentityCreatureLookup* lookup);

}  // namespace vortan
