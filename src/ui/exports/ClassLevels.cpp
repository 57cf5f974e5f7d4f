// The class level table and the per-class level texts, through the talk table's tokens.
#include "ui/exports/ClassLevels.h"

#include <lua.hpp>

#include <algorithm>

#include "creature/GameSprite.h"
#include "framework/core/CTalkTable.h"
#include "framework/core/ProcessContext.h"
#include "ui/exports/detail/ExportText.h"

namespace vortan {

using namespace exports_detail;

namespace {

// Turns a creature's class into level texts and the matching Lua figures. ExportClassLevels asks
// for the class pair: two different classes take the dual-class branch, while an equal pair is
// split into components through kClassRows. For each class FormatClassLevelText makes the text,
// Figures gathers the numbers and StoreClassEntry writes both. The texts depend on tokens in the
// application's shared talk table, so the tokens must be set before a text is fetched.
struct ClassRow {
  // How many leading elements of parts are valid; the others are zero and are not read.
  uint8_t count;
  uint8_t parts[3];
};
// Indexed by class id; row 0 is no class.
constexpr ClassRow kClassRows[22] = {
    {0, {}},          {1, {1}},         {1, {2}},        {1, {3}},        {1, {4}},     {1, {5}},
    {1, {6}},         {2, {2, 1}},      {2, {2, 3}},     {2, {2, 4}},     {3, {2, 1, 4}}, {1, {11}},
    {1, {12}},        {2, {1, 4}},      {2, {3, 1}},     {2, {3, 4}},     {2, {2, 11}}, {3, {2, 1, 3}},
    {2, {3, 12}},     {1, {19}},        {1, {20}},       {1, {21}},
};

constexpr uint32_t kDualHeading = 0xF003C8;
constexpr uint32_t kMultiHeading = 0xF0045B;
constexpr uint32_t kWithNextLevel = 0xF003D0;
constexpr uint32_t kWithoutNextLevel = 0xF003D1;
constexpr uint32_t kNoNextLevelNote = 0xF00447;
constexpr uint32_t kOldClassActive = 0xF00403;
constexpr uint32_t kOldClassInactive = 0xF004CB;
constexpr uint32_t kLastLevel = 0xF00534;
// An effect with this opcode in the creature's timed list keeps the next level out of the text.
constexpr uint32_t kNoNextLevelOpcode = 216;

// Does nothing without a talk table. A token keeps its value until it is set again, so a text must
// set the ones it uses before it is fetched.
void SetToken(const char* name, const CString& value) {
  if (CTalkTable* table = ApplicationTalkTable()) table->m_tokens.SetAt(name, value.GetString());
}

// One class's figures as the tables show them.
struct ClassFigures {
  int32_t level = 0;
  uint32_t xp = 0;
  uint32_t nextLvlXp = 0;
};

// nextLvlXp is the total needed for the level after the current one, not the amount still missing.
// It is 0 without rules.
ClassFigures Figures(const CGameSprite& c, uint8_t cls, uint8_t component, uint8_t first, uint8_t second) {
  ClassFigures f;
  f.level = R1(c).GetClassLevel(cls, component);
  f.xp = R1(c).GetClassExperience(cls, component, first, second);
  const CGameRules* rules = Rules();
  f.nextLvlXp = rules ? rules->GetXPForLevel(component, uint32_t(f.level + 1)) : 0;
  return f;
}

// {details, xp, nextLvlXp[, active]} stored under key of the table on top.
void StoreClassEntry(lua_State* L, const char* key, const CString& details, const ClassFigures& f, int active) {
  lua_newtable(L);
  lua_pushstring(L, details.GetString());
  lua_setfield(L, -2, "details");
  lua_pushnumber(L, f.xp);
  lua_setfield(L, -2, "xp");
  lua_pushnumber(L, f.nextLvlXp);
  lua_setfield(L, -2, "nextLvlXp");
  // A negative value means that the key is left out. The test is needed because lua_pushboolean
  // would turn -1 into true.
  if (active >= 0) {
    lua_pushboolean(L, active);
    lua_setfield(L, -2, "active");
  }
  lua_setfield(L, -2, key);
}

}  // namespace

int ClassLevelComponents(uint8_t cls, uint8_t (&out)[3]) {
  // Keeps the index inside the 22 rows. On this path out is left untouched, so callers must go by
  // the returned count.
  if (cls < 1 || cls > 21) return 0;
  const ClassRow& row = kClassRows[cls];
  // Class 10, for example, fills out with 2, 1, 4 and returns 3.
  for (int i = 0; i < row.count; ++i) out[i] = row.parts[i];
  return row.count;
}

CString FormatClassLevelText(CGameSprite& creature, uint8_t k) {
  const CScriptObjectSpec& identity = creature.GetAIType();
  const uint8_t c = identity.m_Class;
  uint8_t p1 = 0, p2 = 0;
  identity.GetClassPair(p1, p2);
  const bool dual = p1 != p2;
  uint32_t flags = creature.m_baseStats.U32(CCreatureFileHeader::kFlags);
  // When the pair is equal and either bit of 0x600 is set, the name shown is that of the whole
  // class id, not of the component.
  const uint8_t named = (!dual && (flags & 0x600) != 0) ? c : k;
  // Clears the bits in the local copy alone, so that the name lookup for the other class of the
  // pair does not see them. The creature's record is unchanged.
  if (dual && (p2 == 6 || p2 == 12) && k != p2) flags &= ~0x600u;
  CString name;
  const CGameRules* rules = Rules();
  if (rules) rules->GetClassNameMixed(named, creature.GetKitWord(), flags, name, &creature);
  const ClassFigures f = Figures(creature, c, k, p1, p2);
  SetToken("CLASS", name);
  SetToken("LEVEL", Fmt("%d", f.level).c_str());
  SetToken("EXPERIENCE", Fmt("%d", int32_t(f.xp)).c_str());
  // The first of the pair is the current class, so asking for the second one means the old class.
  const bool oldClass = dual && k != p1;
  if (!creature.TimedEffectList().HasOpcode(kNoNextLevelOpcode)) {
    if (oldClass) return GetStrrefText(identity.IsClass(k, 1) ? kOldClassActive : kOldClassInactive);
    CString next(Fmt("%d", int32_t(f.nextLvlXp)).c_str());
    // In engine mode 2 a threshold of exactly 99999999 is shown as the last-level text instead of
    // a number.
    if (EngineMode() == 2 && next.CompareNoCase("99999999") == 0) next = GetStrrefText(kLastLevel);
    SetToken("NEXTLEVEL", next);
    return GetStrrefText(kWithNextLevel);
  }
  if (oldClass && identity.IsClass(k, 1)) return GetStrrefText(kOldClassActive) + "\n";
  return GetStrrefText(kWithoutNextLevel) + "\n" + GetStrrefText(kNoNextLevelNote);
}

CString ExportClassLevels(lua_State* L, CGameSprite& creature) {
  CString result;
  const uint8_t c = creature.GetAIType().m_Class;
  uint8_t p1 = 0, p2 = 0;
  creature.GetAIType().GetClassPair(p1, p2);
  lua_pushstring(L, "classlevel");
  lua_newtable(L);
  // lua_settable takes both the key and the new table off the stack, hence the lookup that follows
  // to bring the table back on top.
  lua_settable(L, -3);
  lua_getfield(L, -1, "classlevel");
  ClassFigures level;
  if (p1 != p2) {
    result = GetStrrefText(kDualHeading) + "\n \n" + FormatClassLevelText(creature, p1) + "\n \n" +
             FormatClassLevelText(creature, p2) + "\n";
    const ClassFigures old = Figures(creature, c, p2, p2, p2);
    // "second" is written before "first", so the last text formatted is that of the current class
    // and the talk table's tokens are left describing it.
    StoreClassEntry(L, "second", FormatClassLevelText(creature, p2), old, 0);
    const ClassFigures now = Figures(creature, c, p1, p1, p2);
    StoreClassEntry(L, "first", FormatClassLevelText(creature, p1), now, -1);
    level = now;
  } else {
    uint8_t parts[3] = {};
    const int n = ClassLevelComponents(c, parts);
    if (n >= 2) result = GetStrrefText(kMultiHeading) + "\n \n";
    ClassFigures all[3];
    int highest = -1, leastNeeded = -1;
    uint32_t leastNeed = 0;
    for (int i = 0; i < n; ++i) {
      if (i > 0) result += "\n";
      result += FormatClassLevelText(creature, parts[i]) + "\n ";
      all[i] = Figures(creature, c, parts[i], p1, p2);
      // On equal levels the earlier component stays.
      if (highest < 0 || all[i].level > all[highest].level) highest = i;
      const uint32_t need = all[i].nextLvlXp - all[i].xp;
      // On equal needs the later component wins, unlike the choice of the highest level above.
      if (leastNeeded < 0 || need <= leastNeed) leastNeeded = i, leastNeed = need;
    }
    static const char* const kKeys[3] = {"first", "second", "third"};
    if (n == 0) {
      // An id outside the table still gets a "first" entry, with empty details and zero figures.
      StoreClassEntry(L, "first", CString(), ClassFigures{}, -1);
    }
    for (int i = 0; i < n; ++i) StoreClassEntry(L, kKeys[i], FormatClassLevelText(creature, parts[i]), all[i], i > 0 ? 1 : -1);
    if (n > 0) {
      // The three summary figures may come from different components. With levels 5 and 7,
      // experience 9000 and 12000 and thresholds 10000 and 20000, the needs are 1000 and 8000: the
      // result is level 7, experience 9000, next level 10000.
      level.level = all[highest].level;
      level.xp = all[leastNeeded].xp;
      level.nextLvlXp = all[0].nextLvlXp;
      for (int i = 1; i < n; ++i) level.nextLvlXp = std::min(level.nextLvlXp, all[i].nextLvlXp);
    }
  }
  // Takes "classlevel" off, so that the character's table is on top again and "level" is stored
  // beside it.
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushnumber(L, level.level);
  lua_setfield(L, -2, "current");
  lua_pushnumber(L, level.xp);
  lua_setfield(L, -2, "xp");
  lua_pushnumber(L, level.nextLvlXp);
  lua_setfield(L, -2, "nextLvlXp");
  lua_setfield(L, -2, "level");
  return result;
}

}  // namespace vortan
