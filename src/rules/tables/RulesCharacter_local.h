// Helpers the character-number rules share: cell readings, class splits and the dual-class view of an identity (internal).
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "framework/core/C2DATable.h"
#include "rules/tables/CGameRules.h"
#include "rules/tables/RulesCreatureSeam.h"
#include "rules/tables/detail/RulesLocal.h"

namespace vortan::rules {

inline int32_t IntAt(const C2DATable& t, const char* column, const CString& row) {
  return RuleInt(t.GetAt(CString(column), row));
}
inline int32_t IntAt(const C2DATable& t, const CString& column, const CString& row) {
  return RuleInt(t.GetAt(column, row));
}
inline int32_t IntAt(const C2DATable& t, int32_t x, int32_t y) { return RuleInt(t.GetAt(CPoint(x, y))); }

// A wide intermediate held inside the 32-bit range: sums and products of
// cells saturate rather than overflow.
inline int32_t Narrow(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The base classes of a class as the saving throw and THAC0 rules split it:
// the splitter's answer, except that a shaman stands for itself.
inline int SplitOwnShaman(uint8_t cls, uint8_t (&out)[3]) {
  if (cls == 21) {
    out[0] = 21;
    return 1;
  }
  return CGameRules::GetBaseClasses(cls, out);
}

// The class pair of an identity and whether the former class of a
// dual-classed creature still counts.
struct DualView {
  uint8_t current = 0;
  uint8_t former = 0;
  bool dual = false;
  bool formerActive = false;
};
inline DualView ViewOf(const CScriptObjectSpec& identity) {
  DualView v;
  identity.GetClassPair(v.current, v.former);
  v.dual = v.current != v.former;
  v.formerActive = v.dual && identity.IsClass(v.former, 0);
  return v;
}

// The creature the identity stands for, or null.
inline const CGameSprite* FindCreature(const CScriptObjectSpec& identity) {
  return GetCreatureRuleReader().FindCreature(identity.m_Instance);
}

// The creature and statistics reads, through the creature's seam.
inline const CreatureRuleReader& Reader() { return GetCreatureRuleReader(); }
inline const CScriptObjectSpec& IdentityOf(const CGameSprite& creature) { return Reader().Identity(creature); }
inline uint32_t KitWordOf(const CGameSprite& creature) { return Reader().KitWord(creature); }
inline uint32_t KitOf(const CGameSprite& creature) { return Reader().Kit(creature); }
inline int32_t Level(const CCreatureStats& stats, uint8_t cls, uint8_t baseClass) {
  return Reader().ClassLevel(stats, cls, baseClass);
}
inline int32_t StatOf(const CCreatureStats& stats, int32_t id) { return Reader().Stat(stats, id); }
inline uint8_t LevelOfKind(const CCreatureStats& stats, CreatureRuleReader::LevelKind kind, uint8_t cls) {
  return Reader().LevelOfKind(stats, kind, cls);
}
inline uint8_t MageLevel(const CCreatureStats& s, uint8_t cls) {
  return LevelOfKind(s, CreatureRuleReader::LevelKind::kMage, cls);
}
inline uint8_t PriestLevel(const CCreatureStats& s, uint8_t cls) {
  return LevelOfKind(s, CreatureRuleReader::LevelKind::kPriest, cls);
}
inline uint8_t ThiefLevel(const CCreatureStats& s, uint8_t cls) {
  return LevelOfKind(s, CreatureRuleReader::LevelKind::kThief, cls);
}
inline uint8_t WarriorLevel(const CCreatureStats& s, uint8_t cls) {
  return LevelOfKind(s, CreatureRuleReader::LevelKind::kWarrior, cls);
}

// Statistic numbers the character rules read.
inline constexpr uint32_t kStatIntelligence = 38;
inline constexpr uint32_t kStatWisdom = 39;
inline constexpr uint32_t kStatDexterity = 40;
inline constexpr uint32_t kStatKit = 152;
// The three level fields.
inline constexpr int32_t kStatLevel1 = 34;
inline constexpr int32_t kStatLevel2 = 68;
inline constexpr int32_t kStatLevel3 = 69;
inline constexpr uint32_t kNoKitWord = 0x4000;

}  // namespace vortan::rules
