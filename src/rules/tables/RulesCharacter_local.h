// Helpers the character-number rules share: cell readings, class splits and the dual-class view of an identity (internal).
#pragma once

#include <cstdint>

#include "ai/ScriptObjectSpec.h"
#include "creature/GameSprite.h"
#include "framework/core/C2DATable.h"
#include "game/ObjectRegistrySeam.h"
#include "rules/tables/CGameRules.h"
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
inline CGameSprite* FindCreature(const CScriptObjectSpec& identity) { return ResolveCreature(identity.m_Instance); }

// Statistic numbers the character rules read.
inline constexpr uint32_t kStatIntelligence = 38;
inline constexpr uint32_t kStatWisdom = 39;
inline constexpr uint32_t kStatDexterity = 40;
inline constexpr uint32_t kStatKit = 152;
inline constexpr uint32_t kNoKitWord = 0x4000;

}  // namespace vortan::rules
